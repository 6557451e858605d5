// Callbacks, classes by name, type tests and conversions, properties from a
// dictionary, and the display-tree helpers of Tool_Function.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "FakeDisplayTree.h"
#include "ToolsTestFixture.h"
#include "core/tools/ClassValue.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"

namespace {

using pf::Fn;
using pf::Value;
using test::FakeNode;
using Kind = GpuDisplayHooks::Kind;

// An instance made by name, keeping its constructor arguments.
class Made : public pf::Host {
public:
    // The initialisers read the parameters, which hide the members of the same names, so both
    // values are moved into the instance.
    Made(std::string cls, std::vector<Value> args) : cls(std::move(cls)), args(std::move(args)) {}
    // Reports whatever name the factory was given, so one C++ type can stand for many registered
    // classes.
    std::string_view className() const override { return cls; }
    std::string cls;
    std::vector<Value> args;
};
// Differs from Made in its C++ type alone, which lets a test tell a match by type from a match by
// class name.
class MadeChild : public Made {
public:
    using Made::Made;
};

// A host with one writable property "a"; with `withSetValue` it also takes
// other keys through setValue.
class Settable : public pf::Host {
public:
    explicit Settable(bool withSetValue) : withSetValue(withSetValue) {}
    std::string_view className() const override { return "Settable"; }
    // Returning false is how the host refuses a key. onChangeValuesByDic reacts to that by trying
    // setValue or writing a log line.
    bool setProperty(std::string_view name, const Value& v) override {
        if (name != "a") return false;
        a = v;
        return true;
    }
    Value getProperty(std::string_view name) const override {
        // Reading the property shows that the method exists. The function itself does nothing,
        // because the real call arrives through callMethod below.
        if (name == "setValue" && withSetValue) return Value(Fn::make([] {}));
        return Value();
    }
    Value callMethod(std::string_view name, std::span<const Value> args) override {
        if (name == "setValue" && withSetValue) {
            // Key and value are kept as one text, so setValue("b", 2) is recorded as "b=2".
            viaSetValue.emplace_back(args[0].toString() + "=" + args[1].toString());
            return Value();
        }
        // Without withSetValue even "setValue" ends up here and is handled like any other name the
        // class does not know.
        return pf::Host::callMethod(name, args);
    }
    bool withSetValue;
    Value a;
    std::vector<std::string> viaSetValue;
};

// A callback object that is not a function: it answers "runWith" and leaves other names to the
// base class.
class RunWithHost : public pf::Host {
public:
    std::string_view className() const override { return "Runner"; }
    Value callMethod(std::string_view name, std::span<const Value> args) override {
        if (name != "runWith") return pf::Host::callMethod(name, args);
        // Keeps the first argument alone, since the whole argument list is expected to arrive
        // packed in it.
        received = args[0];
        return Value("ran");
    }
    Value received;
};

// Registers a small set of classes for the lookup and creation tests: ones that can be made, one
// whose constructor throws, one without a factory, and one with its own instance test.
class ToolFunctionTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        // Returns a factory for the given name. The inner lambda captures the name by value
        // because the parameter is gone once factoryOf returns, and it copies the arguments
        // because a span does not own them.
        auto factoryOf = [](std::string name) {
            return [name](std::span<const Value> a) {
                return Value(std::make_shared<Made>(name, std::vector<Value>(a.begin(), a.end())));
            };
        };
        // The class is registered with dots, but its instances report the "::" form, so matching
        // an instance to its class has to treat both spellings as the same name.
        module->add("com.test.Thing").factory(factoryOf("com.test::Thing"));
        module->add("com.test.Sibling").factory(factoryOf("com.test::Sibling"));
        module->add("com.other.Widget").factory(factoryOf("com.other::Widget"));
        // The text "boom" reappears at the end of the log line that a failed creation writes.
        module->add("com.test.Broken").factory([](std::span<const Value>) -> Value {
            throw std::runtime_error("boom");
        });
        // Has no factory, so the class can be found by name but creating an instance of it fails.
        module->add("com.test.Abstract");
        module->add("com.test.Base").factory(factoryOf("com.test::Base"));
        // Accepts any host that is a Made, whatever its class name. Of the classes registered here
        // only Base has such a test; the others are matched by name.
        ClassValue::setInstanceTest("com.test.Base", [](const Value& v) { return bool(v.asHost<Made>()); });
    }
    void TearDown() override {
        // The instance test is set through a static function and does not belong to the fixture,
        // so it has to be taken away here or it would still apply in later tests.
        ClassValue::setInstanceTest("com.test.Base", nullptr);
        ToolsTest::TearDown();
    }
};

// ----- callbacks -----

TEST_F(ToolFunctionTest, runFunctionCallsFunctionsWithTheArgumentsAndIgnoresNull) {
    std::vector<Value> got;
    // Storing both arguments shows their order, which the sum alone could not: 1 + 2 and 2 + 1
    // both give 3.
    Value f(Fn::make([&got](const Value& a, const Value& b) {
        got = {a, b};
        return a.toNumber() + b.toNumber();
    }));
    EXPECT_EQ(Tool_Function::onRunFunction(f, 1, 2), Value(3));
    EXPECT_EQ(got, (std::vector<Value>{Value(1), Value(2)}));

    // Nothing to call is not an error, and an unset callback gives null just as a null one does.
    EXPECT_TRUE(Tool_Function::onRunFunction(Value::null(), 1, 2).isNull());
    EXPECT_TRUE(Tool_Function::onRunFunction(Value(), 1, 2).isNull());
}

TEST_F(ToolFunctionTest, runFunctionHandsCallbackObjectsTheWholeListAsOneArray) {
    auto host = std::make_shared<RunWithHost>();
    EXPECT_EQ(Tool_Function::onRunFunction(Value(host), 1, 2), Value("ran"));
    // The call passed 1 and 2 separately, yet the host got one argument, the array [1, 2], so
    // index 1 holds 2.
    ASSERT_TRUE(host->received.isArray());
    EXPECT_EQ(host->received.length(), 2u);
    EXPECT_EQ(host->received.at(1), Value(2));

    Value seen;
    // A plain object with a function under "runWith" is treated like the host above. A single
    // argument is wrapped too: "x" arrives as a list whose element 0 is "x".
    Value object = Value::object({{"runWith", Value(Fn::make([&seen](const Value& list) {
                                       seen = list;
                                       return 7;
                                   }))}});
    EXPECT_EQ(Tool_Function::onRunFunction(object, "x"), Value(7));
    EXPECT_EQ(seen.at(0), Value("x"));
}

TEST_F(ToolFunctionTest, runFunctionRaisesForValuesThatCannotRunAndPassesInnerErrorsOn) {
    // A number cannot run, and neither can an object without "runWith". Both raise a ScriptError,
    // unlike null, which is passed over.
    EXPECT_THROW(Tool_Function::onRunFunction(Value(5), 1), pf::ScriptError);
    EXPECT_THROW(Tool_Function::onRunFunction(Value::object(), 1), pf::ScriptError);
    // The thrown type differs from ScriptError on purpose: the check below fails if the error is
    // caught and wrapped on its way out.
    Value failing(Fn::make([]() -> Value { throw std::out_of_range("inner"); }));
    EXPECT_THROW(Tool_Function::onRunFunction(failing), std::out_of_range);
}

// ----- types and conversions -----

TEST_F(ToolFunctionTest, typeWordsFollowTheirTable) {
    test::FakeDisplayScope display;
    auto image = FakeNode::make(Kind::Image);
    auto sprite = FakeNode::make(Kind::Sprite);
    // For "int" the value must be a whole number within 32 bits: 5.0 passes, 5.5 does not, and
    // 2147483648 is one above the largest signed value. Texts are not converted, so "5" fails. For
    // "obj" texts, numbers, booleans, arrays and unset values are refused, while dictionaries,
    // functions and display objects count.
    const struct {
        Value value;
        const char* word;
        bool expected;
    } cases[] = {
        {Value(5.0), "int", true},
        {Value(5.5), "int", false},
        {Value(2147483648.0), "int", false},
        {Value("5"), "int", false},
        {Value(5.5), "num", true},
        {Value("a"), "str", true},
        {Value::null(), "str", false},
        {Value(), "obj", false},
        {Value("a"), "obj", false},
        {Value(3), "obj", false},
        {Value(true), "obj", false},
        {Value::array(), "obj", false},
        {Value::object(), "obj", true},
        {Value::dictionary(), "obj", true},
        {Value(Fn::make([] {})), "obj", true},
        {image->value(), "obj", true},
        {Value::array(), "arr", true},
        {image->value(), "img", true},
        {image->value(), "spr", false},
        {sprite->value(), "spr", true},
        {Value::object(), "img", false},
        {Value(5), "bool", false},
    };
    // The value and the word are added to the message because a failure would otherwise not tell
    // which row it came from.
    for (const auto& c : cases)
        EXPECT_EQ(Tool_Function::isTypeOf(c.value, Value(c.word)), c.expected) << c.value.toString() << " " << c.word;
}

TEST_F(ToolFunctionTest, aClassAsTypeTestsForInstancesOfItAndItsSubclasses) {
    Value base = Tool_Function::getDefinationByName(Value("com.test.Base"));
    Value thing = Tool_Function::getDefinationByName(Value("com.test.Thing"));
    // "com.test::Child" is not a registered name, so the match with Base below can come only from
    // Base's instance test and not from comparing names.
    Value child(std::make_shared<MadeChild>("com.test::Child", std::vector<Value>{}));
    Value madeThing = Tool_Function::onNewClass(Value("com.test.Thing"));
    EXPECT_TRUE(Tool_Function::isTypeOf(child, base));
    EXPECT_TRUE(Tool_Function::isTypeOf(madeThing, thing));  // by its class name
    // Thing has no instance test, and the names "com.test::Child" and "com.test.Thing" differ, so
    // there is no match.
    EXPECT_FALSE(Tool_Function::isTypeOf(child, thing));
    EXPECT_FALSE(Tool_Function::isTypeOf(Value::null(), base));
    // A type that is neither a word nor a class gives false and does not raise an error.
    EXPECT_FALSE(Tool_Function::isTypeOf(child, Value(5)));
}

TEST_F(ToolFunctionTest, forcedConversionsFollowTheirTable) {
    // Conversion to "int" cuts towards zero, so -3.9 becomes -3, and wraps at 32 bits: 4294967297
    // is 2^32 + 1 and becomes 1. The texts "true" and "false" count as 1 and 0, and a text that is
    // no number gives 0. Null becomes 0 as a number but the text "null" as a text.
    const struct {
        Value value;
        const char* word;
        Value expected;
    } cases[] = {
        {Value("true"), "int", Value(1)},     {Value("false"), "int", Value(0)},
        {Value("3.9"), "int", Value(3)},      {Value("-3.9"), "int", Value(-3)},
        {Value("abc"), "int", Value(0)},      {Value::null(), "int", Value(0)},
        {Value(4294967297.0), "int", Value(1)}, {Value(true), "int", Value(1)},
        {Value::null(), "num", Value(0)},     {Value("2.5"), "num", Value(2.5)},
        {Value::null(), "str", Value("null")}, {Value(1.5), "str", Value("1.5")},
    };
    for (const auto& c : cases) {
        Value got = Tool_Function::onForceConvertType(c.value, c.word);
        EXPECT_EQ(got, c.expected) << c.value.toString() << " as " << c.word;
        // The kind is compared as well, so a result that merely compares equal but has the wrong
        // kind still fails.
        EXPECT_EQ(got.kindName(), c.expected.kindName()) << c.value.toString() << " as " << c.word;
    }
    // Stands outside the table because NaN is not equal to itself and needs isnan. The same text
    // gives 0 under "int".
    EXPECT_TRUE(std::isnan(Tool_Function::onForceConvertType(Value("abc"), "num").toNumber()));
    EXPECT_TRUE(logLines.empty());
}

TEST_F(ToolFunctionTest, anUnknownConversionWordIsLoggedAndPassesTheValueThrough) {
    // "bool" is not among the conversion words, so 7 comes back as it was, and the single log line
    // ends with the word that was asked for.
    EXPECT_EQ(Tool_Function::onForceConvertType(Value(7), "bool"), Value(7));
    EXPECT_EQ(logLines, std::vector<std::string>{"强制转化位置类型：bool"});
}

TEST_F(ToolFunctionTest, shortClassNames) {
    // An object that carries class traits is named after them, not "Object": "a.b::Record" is
    // shortened to "Record".
    auto typed = std::make_shared<pf::Object>();
    typed->traits = std::make_shared<pf::ClassTraits>(pf::ClassTraits{"a.b::Record", {}, true, false});
    // The short name is what follows the last "::" or dot. A whole number is "int" and a
    // fractional one "Number", a text has no class name and gives null, and a class value gives
    // the name of the class it stands for.
    const std::pair<Value, Value> cases[] = {
        {Value::object(), Value("Object")},
        {Value("text"), Value::null()},
        {Value::array(), Value("Array")},
        {Value::dictionary(), Value("Dictionary")},
        {Value(5), Value("int")},
        {Value(5.5), Value("Number")},
        {Value(typed), Value("Record")},
        {Value(std::make_shared<Made>("parser::DY", std::vector<Value>{})), Value("DY")},
        {Value(std::make_shared<Made>("com.a.Widget", std::vector<Value>{})), Value("Widget")},
        {Tool_Function::getDefinationByName(Value("com.test.Thing")), Value("Thing")},
    };
    for (const auto& [v, expected] : cases) EXPECT_EQ(Tool_Function::getLastClassName(v), expected) << v.toString();
}

// ----- classes by name -----

TEST_F(ToolFunctionTest, classesAreFoundByEitherQualifiedFormAsOneValue) {
    Value dotted = Tool_Function::getDefinationByName(Value("com.test.Thing"));
    ASSERT_TRUE(dotted.asHost<ClassValue>());
    // Both spellings must lead to equal values, since callers may compare classes they looked up
    // in different ways.
    EXPECT_EQ(dotted, Tool_Function::getDefinationByName(Value("com.test::Thing")));
    // An unknown package, an unknown class in a known package and a null name all give null
    // without an error.
    EXPECT_TRUE(Tool_Function::getDefinationByName(Value("com.nope.Thing")).isNull());
    EXPECT_TRUE(Tool_Function::getDefinationByName(Value("com.test.Nope")).isNull());
    EXPECT_TRUE(Tool_Function::getDefinationByName(Value::null()).isNull());
}

TEST_F(ToolFunctionTest, shortNamesAreCompletedFromTheContextOrByWalkingThePackages) {
    Value thing = Tool_Function::getDefinationByName(Value("com.test.Thing"));
    Value sibling = Tool_Function::getDefinationByName(Value("com.test.Sibling"));
    Value widget = Tool_Function::getDefinationByName(Value("com.other.Widget"));
    // The context is put in front of the short name, giving "com.test.Thing"; a trailing dot on
    // the context makes no difference. "com.elsewhere" has no such class, so that lookup falls
    // back to walking the packages, as does the one without a context.
    EXPECT_EQ(Tool_Function::getDefinationByName(Value("Thing"), Value("com.test")), thing);
    EXPECT_EQ(Tool_Function::getDefinationByName(Value("Thing"), Value("com.test.")), thing);
    EXPECT_EQ(Tool_Function::getDefinationByName(Value("Thing"), Value("com.elsewhere")), thing);
    EXPECT_EQ(Tool_Function::getDefinationByName(Value("Widget")), widget);
    // The package of an instance's class completes the name.
    Value instance = Tool_Function::onNewClass(thing);
    EXPECT_EQ(Tool_Function::getDefinationByName(Value("Sibling"), instance), sibling);
    // A class value serves as context in the same way as an instance of it.
    EXPECT_EQ(Tool_Function::getDefinationByName(Value("Sibling"), thing), sibling);
}

TEST_F(ToolFunctionTest, thePackageWalkTakesPackagesInTheOrderTheyBecameKnown) {
    // Makes pkg.a known before pkg.b. Although pkg.b.Item is then registered before pkg.a.Item,
    // the walk goes by package and reaches pkg.a first.
    module->add("pkg.a.Other");
    module->add("pkg.b.Item");
    module->add("pkg.a.Item");
    Value found = Tool_Function::getDefinationByName(Value("Item"));
    ASSERT_TRUE(found.asHost<ClassValue>());
    EXPECT_EQ(found.asHost<ClassValue>()->qualifiedName(), "pkg.a.Item");
}

TEST_F(ToolFunctionTest, onlyTheProgramsOwnClassesAreFound) {
    // A second module with its own name. Its class is registered, yet it must stay out of reach by
    // full name, by short name and for creation.
    pf::ModuleClasses movie("movie");
    movie.add("lesson.anim.Movie");
    EXPECT_TRUE(Tool_Function::getDefinationByName(Value("lesson.anim.Movie")).isNull());
    EXPECT_TRUE(Tool_Function::getDefinationByName(Value("Movie")).isNull());
    EXPECT_TRUE(Tool_Function::onNewClass(Value("Movie")).isNull());
}

TEST_F(ToolFunctionTest, newClassPassesUpToSevenArguments) {
    // Seven is the largest number of arguments that still creates an instance; with eight the
    // result is null, not an instance with the list cut short.
    const Value seven[] = {1, 2, 3, 4, 5, 6, 7};
    const Value eight[] = {1, 2, 3, 4, 5, 6, 7, 8};
    auto made = Tool_Function::onNewClass(Value("Thing"), seven).asHost<Made>();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->args.size(), 7u);
    EXPECT_TRUE(Tool_Function::onNewClass(Value("Thing"), eight).isNull());
    // Arguments may also be written out one by one, and the "::" spelling works for creation too.
    EXPECT_EQ(Tool_Function::onNewClass(Value("com.test::Thing"), 1, "b").asHost<Made>()->args,
              (std::vector<Value>{Value(1), Value("b")}));

    // A class value can take the place of the name, so a class looked up once can be used again.
    Value cls = Tool_Function::getDefinationByName(Value("Widget"));
    EXPECT_EQ(Tool_Function::onNewClass(cls).asHost<Made>()->cls, "com.other::Widget");
    EXPECT_TRUE(Tool_Function::onNewClass(Value("Nope")).isNull());
    EXPECT_TRUE(Tool_Function::onNewClass(Value(5)).isNull());
    // This variant takes its arguments as one array value. Null stands for no arguments, and [9]
    // passes a single one.
    EXPECT_TRUE(Tool_Function::onNewClass_NoVer(Value("Thing"), Value::null()).asHost<Made>()->args.empty());
    EXPECT_EQ(Tool_Function::onNewClass_NoVer(Value("Thing"), Value::array({9})).asHost<Made>()->args.size(), 1u);
    // Too many arguments, an unknown name and a value that is no class all give null silently. A
    // log line is kept for classes that were found but could not be built.
    EXPECT_TRUE(logLines.empty());
}

TEST_F(ToolFunctionTest, aFailingConstructorGivesNullAndALogLine) {
    EXPECT_TRUE(Tool_Function::onNewClass(Value("Broken")).isNull());
    EXPECT_TRUE(Tool_Function::onNewClass(Value("Abstract")).isNull());
    // The log shows the name as the caller wrote it, not the qualified one, followed by the
    // exception's text or, for a class without a factory, a fixed phrase.
    EXPECT_EQ(logLines, (std::vector<std::string>{"初始化【Broken】类失败！boom", "初始化【Abstract】类失败！无法新建"}));
}

TEST_F(ToolFunctionTest, downloadedClassScriptsAddClassesButNeverStandInForCompiledOnes) {
    std::vector<std::string> asked;
    // Stands in for the maker of script classes. It notes each name it is asked for, so the test
    // can see when it was consulted as well as what it returned.
    Tool_Function::FunNewScriptClass = [&asked](std::string_view name, std::span<const Value> args) {
        asked.emplace_back(name);
        // The "script::" prefix marks instances that came from this function, as the compiled
        // factories use package names.
        return Value(std::make_shared<Made>("script::" + std::string(name), std::vector<Value>(args.begin(), args.end())));
    };
    auto scripted = Tool_Function::onNewClass(Value("Scripted"), 4).asHost<Made>();
    ASSERT_TRUE(scripted);
    EXPECT_EQ(scripted->cls, "script::Scripted");
    EXPECT_EQ(scripted->args, std::vector<Value>{Value(4)});

    // "Thing" exists as a compiled class, so the script maker is not asked and the list of names
    // still holds just "Scripted".
    EXPECT_EQ(Tool_Function::onNewClass(Value("Thing")).asHost<Made>()->cls, "com.test::Thing");
    EXPECT_EQ(asked, std::vector<std::string>{"Scripted"});
}

// ----- properties from a dictionary -----

TEST_F(ToolFunctionTest, changeValuesSetsEveryKeyAndRoutesRefusedOnesToSetValueOrTheLog) {
    Value plain = Value::object();
    // The key "a" is one that Settable accepts and "b" one that it refuses, so the same dictionary
    // serves both the plain object and the hosts.
    Value dic = Value::object({{"b", Value(2)}, {"a", Value(1)}});
    Tool_Function::onChangeValuesByDic(plain, dic);
    EXPECT_EQ(plain.get("a"), Value(1));
    EXPECT_EQ(plain.get("b"), Value(2));

    // Here "a" is set directly, while the refused "b" goes on to setValue with its key and value.
    // Because setValue takes it, nothing is logged.
    auto withSetValue = std::make_shared<Settable>(true);
    Tool_Function::onChangeValuesByDic(Value(withSetValue), dic);
    EXPECT_EQ(withSetValue->a, Value(1));
    EXPECT_EQ(withSetValue->viaSetValue, std::vector<std::string>{"b=2"});
    EXPECT_TRUE(logLines.empty());

    auto without = std::make_shared<Settable>(false);
    // With no setValue to fall back on, the refused "x" is logged, and "a" is still set to 5: one
    // refused key does not end the run.
    Tool_Function::onChangeValuesByDic(Value(without), Value::object({{"x", Value(1)}, {"a", Value(5)}}));
    EXPECT_EQ(without->a, Value(5));
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("  执行【on修改属性ByDic】出错：x"), std::string::npos) << logLines[0];

    // A null target or a null dictionary is passed over; an exception from either call would fail
    // the test.
    Tool_Function::onChangeValuesByDic(Value::null(), dic);
    Tool_Function::onChangeValuesByDic(plain, Value::null());
}

// ----- display helpers -----

TEST_F(ToolFunctionTest, touchabilityClimbsToTheFirstTouchableAncestorAndDescendsEverywhere) {
    test::FakeDisplayScope display;
    auto root = FakeNode::make(Kind::Sprite);
    auto outer = FakeNode::make(Kind::Sprite), outerSibling = FakeNode::make(Kind::Sprite);
    auto inner = FakeNode::make(Kind::Sprite), innerSibling = FakeNode::make(Kind::Image);
    auto clip = FakeNode::make(Kind::Other);
    auto shown = FakeNode::make(Kind::Image), cachedFrame = FakeNode::make(Kind::Sprite);
    auto deep = FakeNode::make(Kind::Image);
    auto label = FakeNode::make(Kind::TextField), labelPart = FakeNode::make(Kind::Image);
    // The climb ends at the first ancestor that is already touchable, which is root here. On the
    // way it switches on inner and outer but leaves their siblings alone.
    root->touchable = true;
    root->addChild(outer);
    root->addChild(outerSibling);
    outer->addChild(inner);
    outer->addChild(innerSibling);
    inner->addChild(clip);
    clip->addChild(shown);
    // A cached frame is kept apart from the children, so the descent has to visit this list as
    // well; otherwise a frame shown later would not react to touches.
    clip->cached.push_back(cachedFrame);
    cachedFrame->addChild(deep);
    clip->addChild(label);
    // The descent switches on a text field itself but does not go into its parts, so labelPart
    // stays untouchable.
    label->addChild(labelPart);

    Tool_Function::onTouchable(clip->value());
    for (auto* n : {outer.get(), inner.get(), clip.get(), shown.get(), cachedFrame.get(), deep.get(), label.get()})
        EXPECT_TRUE(n->touchable);
    EXPECT_FALSE(outerSibling->touchable);
    EXPECT_FALSE(innerSibling->touchable);
    EXPECT_FALSE(labelPart->touchable);

    auto alone = FakeNode::make(Kind::Sprite), below = FakeNode::make(Kind::Image);
    alone->addChild(below);
    // With false as the last argument the descent is left out, so the child below keeps its state.
    Tool_Function::onTouchable(alone->value(), true, false);
    EXPECT_TRUE(alone->touchable);
    EXPECT_FALSE(below->touchable);
}

TEST_F(ToolFunctionTest, addChildShowsAScriptObjectByItsBase) {
    test::FakeDisplayScope display;
    auto parent = FakeNode::make(Kind::Sprite);
    auto base = FakeNode::make(Kind::Sprite);
    auto plain = FakeNode::make(Kind::Image);
    // Is no display object itself; it hands one out through its "base" property, and addChildF has
    // to add that one in its place.
    class ScriptObject : public pf::Host {
    public:
        explicit ScriptObject(Value base) : base(std::move(base)) {}
        std::string_view className() const override { return "parser::DY"; }
        Value getProperty(std::string_view n) const override { return n == "base" ? base : Value(); }
        Value base;
    };
    Tool_Function::addChildF(parent->value(), Value(std::make_shared<ScriptObject>(base->value())));
    Tool_Function::addChildF(parent->value(), plain->value());
    // A null child and a null parent are both passed over, which is why the parent ends up with
    // two children after four calls.
    Tool_Function::addChildF(parent->value(), Value::null());
    Tool_Function::addChildF(Value::null(), plain->value());
    ASSERT_EQ(parent->children.size(), 2u);
    EXPECT_EQ(parent->children[0], base);
    EXPECT_EQ(parent->children[1], plain);
}

TEST_F(ToolFunctionTest, rotationTakesDegreesUnlessToldOtherwise) {
    test::FakeDisplayScope display;
    auto n = FakeNode::make(Kind::Sprite);
    // Without a unit the angle is in degrees and is stored in radians, so 90 becomes pi / 2. With
    // "rad" the number is stored unchanged.
    Tool_Function::onRotationF(n->value(), 90);
    EXPECT_DOUBLE_EQ(n->rotation, std::numbers::pi / 2);
    Tool_Function::onRotationF(n->value(), 1.5, "rad");
    EXPECT_DOUBLE_EQ(n->rotation, 1.5);
    Tool_Function::onRotationF(Value::null(), 1);
}

TEST_F(ToolFunctionTest, windowFitModeFourLetterboxesTheWindowAndStretchesItsBackdrop) {
    test::FakeDisplayScope display;
    Config::stageW = 1280;
    Config::stageH = 640;
    auto window = FakeNode::make(Kind::Sprite);
    auto backdrop = FakeNode::make(Kind::Image);
    window->addChild(backdrop);

    // Design proportions: nothing changes, and 4.1 acts as 4.
    Config::stageRealW = 1280;
    Config::stageRealH = 640;
    Tool_Function::onWindowFitScreen(window->value(), 4.1);
    EXPECT_EQ(window->scaleX, 1);
    EXPECT_EQ(window->y, 0);

    Config::stageRealW = 1136;
    Tool_Function::onWindowFitScreen(window->value(), 4);
    // 1136 / 1280 = 0.8875 is used for both axes, so the window keeps its proportions. It is then
    // 568 high on a 640 stage, and half of the remaining 72 gives y = 36.
    const double scale = 1136.0 / 1280.0;
    EXPECT_DOUBLE_EQ(window->scaleX, scale);
    EXPECT_DOUBLE_EQ(window->scaleY, scale);
    EXPECT_DOUBLE_EQ(window->y, 640 * (1 - scale) / 2);
    // The backdrop is a child of the window, so its values are in the window's scaled units.
    // Moving it by -36 / 0.8875 brings it back to the top of the stage, and the scale 1 / 0.8875
    // restores its full height. Its width already follows the window.
    EXPECT_DOUBLE_EQ(backdrop->y, -window->y / scale);
    EXPECT_DOUBLE_EQ(backdrop->scaleY, 1 / scale);
    EXPECT_EQ(backdrop->scaleX, 1);
}

TEST_F(ToolFunctionTest, windowFitModeZeroScalesByTheVisibleArea) {
    test::FakeDisplayScope display;
    Config::stageW = 1280;
    Config::stageH = 640;
    // Mode 0 reads the visible size from this object. Each axis gets its own factor, 1136 / 1280 =
    // 0.8875 and 720 / 640 = 1.125, so proportions are not kept.
    Config::stageScaleInfo = Value::object({{"屏幕w", Value(1136)}, {"屏幕h", Value(720)}});
    auto window = FakeNode::make(Kind::Sprite);
    Tool_Function::onWindowFitScreen(window->value(), 0);
    EXPECT_DOUBLE_EQ(window->scaleX, 1136.0 / 1280);
    EXPECT_DOUBLE_EQ(window->scaleY, 720.0 / 640);
}

TEST_F(ToolFunctionTest, pointConversionsUseTheDisplayObjectAndPassWithoutOne) {
    test::FakeDisplayScope display;
    auto parent = FakeNode::make(Kind::Sprite), child = FakeNode::make(Kind::Image);
    parent->x = 10;
    child->x = 5;
    parent->addChild(child);
    // The offsets of the child and its parent add up: 1 + 5 + 10 = 16. The way back takes 15 off
    // again and gives 1.
    Value global = Tool_Function::localToGlobal(child->value(), 1, 2);
    EXPECT_EQ(global.get("x"), Value(16));
    EXPECT_EQ(global.get("y"), Value(2));
    EXPECT_EQ(Tool_Function::globalToLocal(child->value(), 16, 2).get("x"), Value(1));
    // Without a display object there is nothing to convert by, so the point comes back with the
    // same coordinates.
    Value same = Tool_Function::localToGlobal(Value::null(), 3, 4);
    EXPECT_EQ(same.get("x"), Value(3));
    EXPECT_EQ(same.get("y"), Value(4));
}

}  // namespace
