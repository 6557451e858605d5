// The dynamic value: reference semantics, keys, equality and kind names.
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"
#include "platform/dyn/Value.h"

namespace pf {
namespace {

TEST(Value, containersAreSharedReferences) {
    Value a = Value::object({{"n", 1}});
    Value b = a;
    b.set("n", 2);
    EXPECT_EQ(a["n"], Value(2));
    EXPECT_TRUE(strictEquals(a, b));
    EXPECT_FALSE(strictEquals(a, Value::object({{"n", 2}})));
    EXPECT_TRUE(deepEquals(a, Value::object({{"n", 2}})));
}

TEST(Value, objectKeysKeepInsertionOrderAndIntegerKeysShareSlots) {
    Value o = Value::object();
    o.set("b", 1);
    o.set("a", 2);
    o.set(Value(5), "five");
    o.set("b", 3);  // overwriting keeps the first position
    EXPECT_EQ(o.get("5"), Value("five"));
    EXPECT_EQ(o.get(Value(5.0)), Value("five"));
    std::vector<std::string> keys;
    for (const auto& [k, v] : *o.asObject()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "5"}));
    EXPECT_EQ(o["b"], Value(3));
    EXPECT_TRUE(o.remove("a"));
    EXPECT_FALSE(o.has("a"));
    EXPECT_EQ(o.length(), 2u);
}

TEST(Value, arrayIndicesAndNamedProperties) {
    Value a = Value::array();
    a.set(Value(2), "x");
    EXPECT_EQ(a.length(), 3u);
    EXPECT_TRUE(a.at(0).isUndefined());
    EXPECT_EQ(a.get("2"), Value("x"));
    a.set("02", "named");  // not a canonical index
    a.set("name", 1);
    EXPECT_EQ(a.length(), 3u);
    EXPECT_EQ(a.get("02"), Value("named"));
    EXPECT_EQ(a.asArray()->named().size(), 2u);
    a.set(Value(4000000000.0), "far");  // a stray huge index stays sparse
    EXPECT_EQ(a.length(), 3u);
    EXPECT_EQ(a.get(Value(4000000000.0)), Value("far"));
}

// Large element storage outlives its array on the thread and serves the next
// arrays that grow that large; whatever storage they get, every growth path
// (push, a write past the end, a new length) keeps the elements in order,
// and what is kept stays within its bound.
TEST(Value, largeArrayStorageIsKeptAndReusedWithinItsBound) {
    constexpr std::size_t n = Array::kSpareFromElements * 4 + 3;
    auto fill = [](Array& a, int how) {
        for (std::size_t i = 0; i < n; ++i) {
            Value v = i % 3 == 0 ? Value(static_cast<double>(i)) : i % 3 == 1 ? Value(std::to_string(i)) : Value(true);
            if (how == 0)
                a.push(std::move(v));
            else
                a.set(i, std::move(v));
        }
        if (how == 2) a.setLength(n + Array::kSpareFromElements * 2);
    };
    auto check = [](const Array& a) {
        for (std::size_t i = 0; i < n; i += 997) {
            const Value& v = a.items()[i];
            if (i % 3 == 0)
                ASSERT_EQ(v.toNumber(), static_cast<double>(i));
            else if (i % 3 == 1)
                ASSERT_EQ(v.toString(), std::to_string(i));
            else
                ASSERT_TRUE(v.toBoolean());
        }
    };
    {
        Array first;
        fill(first, 0);
        check(first);
    }
    const std::size_t kept = Array::spareBytes();
    EXPECT_GE(kept, n * sizeof(Value));
    EXPECT_LE(kept, Array::kSpareBytes);
    for (int how = 0; how < 3; ++how) {
        Array again;
        fill(again, how);
        check(again);
        EXPECT_EQ(again.length(), how == 2 ? n + Array::kSpareFromElements * 2 : n);
        EXPECT_LE(Array::spareBytes(), Array::kSpareBytes);
    }
    EXPECT_LE(Array::spareBytes(), Array::kSpareBytes);
    // Arrays nested in a kept array's elements are freed with it.
    auto inner = std::make_shared<Array>();
    std::weak_ptr<Array> watch = inner;
    {
        Array outer;
        for (std::size_t i = 0; i < Array::kSpareFromElements * 2; ++i) outer.push(Value(i));
        outer.push(Value(std::move(inner)));
    }
    EXPECT_TRUE(watch.expired());
}

TEST(Value, dictionaryKeysPrimitivesByValueAndReferencesByIdentity) {
    Value d = Value::dictionary();
    Value k1 = Value::object(), k2 = Value::object();
    d.set(k1, "first");
    d.set(k2, "second");
    d.set(Value(1), "int");
    d.set(Value(1.0), "number");  // the same key as int 1
    d.set(Value("1"), "text");
    d.set(Value(std::nan("")), "nan");
    EXPECT_EQ(d.get(k1), Value("first"));
    EXPECT_EQ(d.get(k2), Value("second"));
    EXPECT_EQ(d.get(Value(1)), Value("number"));
    EXPECT_EQ(d.get(Value("1")), Value("text"));
    EXPECT_EQ(d.get(Value(std::nan(""))), Value("nan"));
    EXPECT_EQ(d.length(), 5u);
    EXPECT_TRUE(d.get(Value::object()).isUndefined());
}

TEST(Value, strictAndLooseEquality) {
    struct Case {
        Value a, b;
        bool strict, loose;
    };
    Value obj = Value::object();
    const Case cases[] = {
        {Value(1), Value(1.0), true, true},
        {Value(1), Value("1"), false, true},
        {Value(0), Value(""), false, true},
        {Value(0), Value(false), false, true},
        {Value("1"), Value(true), false, true},
        {Value(), Value(nullptr), false, true},
        {Value(nullptr), Value(0), false, false},
        {Value(), Value(false), false, false},
        {Value(std::nan("")), Value(std::nan("")), false, false},
        {Value("a"), Value("a"), true, true},
        {obj, obj, true, true},
        {obj, Value::object(), false, false},
        {obj, Value("[object Object]"), false, true},
        {Value::array({1, 2}), Value("1,2"), false, true},
        {Value(-0.0), Value(0), true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strictEquals(c.a, c.b), c.strict) << c.a.toString() << " === " << c.b.toString();
        EXPECT_EQ(looseEquals(c.a, c.b), c.loose) << c.a.toString() << " == " << c.b.toString();
        EXPECT_EQ(looseEquals(c.b, c.a), c.loose) << c.b.toString() << " == " << c.a.toString();
    }
}

// Copies of a text share it: each copy keeps it whole when the others go or
// change, decoded texts met many times included.
TEST(Value, textsOutliveTheValuesTheyWereCopiedFrom) {
    const std::string longText = "a text longer than a short string's room";
    Value copy;
    {
        Value original(longText);
        copy = original;
        original = Value(7);
    }
    EXPECT_EQ(copy.toString(), longText);
    EXPECT_TRUE(strictEquals(copy, Value(longText)));

    Value rows = Value::array();
    for (int i = 0; i < 3; ++i) rows.asArray()->push(Value::object({{"name", Value(longText)}, {"n", i}}));
    std::optional<Value> back = amf3::decode(amf3::encode(rows));
    ASSERT_TRUE(back);
    Value first = back->at(0).get("name");
    back->at(1).set("name", "changed");
    EXPECT_EQ(back->at(2).get("name").toString(), longText);
    back.reset();
    EXPECT_EQ(first.toString(), longText);

    const Value empty{std::string()};
    EXPECT_TRUE(empty.isString());
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_FALSE(empty.toBoolean());
    EXPECT_TRUE(strictEquals(empty, Value("")));
}

// Texts short enough to live in the value and texts in a block of their own
// behave alike: lengths about the bound, in bytes of UTF-8, read, copy,
// compare, key and travel through both codecs the same.
TEST(Value, textsOfEveryLengthAboutTheValuesRoomReadAlike) {
    const std::string texts[] = {
        "", "a", std::string(14, 'x'), std::string(15, 'y'), std::string(16, 'z'), std::string(17, 'w'),
        "课程名称五", "课程名称五个", "12345678901234\u00e9", std::string(1000, 'q'),
    };
    Value dictionary = Value::dictionary();
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        Value v(text);
        EXPECT_TRUE(v.isString());
        EXPECT_EQ(v.toString(), text);
        EXPECT_EQ(v.length(), text.size());
        EXPECT_EQ(v.toBoolean(), !text.empty());
        EXPECT_EQ(*v.asText(), text);
        Value copy = v;
        Value moved = std::move(copy);
        EXPECT_TRUE(strictEquals(moved, v));
        EXPECT_TRUE(strictEquals(Value(std::string_view(text)), Value(text.c_str())));
        EXPECT_EQ(keyHash(moved), keyHash(Value(text)));
        // One letter more or less is another text.
        EXPECT_FALSE(strictEquals(v, Value(text + "a")));
        if (!text.empty()) {
            EXPECT_FALSE(strictEquals(v, Value(text.substr(0, text.size() - 1))));
        }
        dictionary.set(v, Value(static_cast<int>(text.size())));
        EXPECT_TRUE(deepEquals(*Json::parse(*Json::stringify(v)), v));
        EXPECT_TRUE(deepEquals(*amf3::decode(amf3::encode(v)), v));
    }
    EXPECT_EQ(dictionary.length(), std::size(texts));
    for (const std::string& text : texts) EXPECT_EQ(dictionary.get(Value(text)).toInt32(), static_cast<int>(text.size()));
    EXPECT_FALSE(Value(5).asText());
    EXPECT_FALSE(Value::array().asText());
}

// Appending grows a text in place where no other value holds it, inside the
// value or in its block, and leaves every copy as it was.
TEST(Value, appendingToATextLeavesItsCopiesAsTheyWere) {
    Value grown("abc");
    Value copies[4];
    std::string expected = "abc";
    for (int i = 0; i < 40; ++i) {
        if (i % 10 == 0) copies[i / 10] = grown;
        const std::string tail = i % 3 == 0 ? "é" : std::to_string(i);
        grown.appendText(tail);
        expected += tail;
        ASSERT_EQ(grown.toString(), expected);
    }
    EXPECT_EQ(copies[0].toString(), "abc");
    EXPECT_EQ(copies[1].toString().size(), 17u);
    EXPECT_TRUE(copies[2].toString().starts_with(copies[1].toString()));
    // A text appended to itself, short and long.
    for (std::size_t n : {3u, 7u, 20u}) {
        Value self(std::string(n, 's'));
        Value held = self;
        self.appendText(*self.asText());
        self.appendText(*held.asText());
        EXPECT_EQ(self.toString(), std::string(3 * n, 's'));
        EXPECT_EQ(held.toString(), std::string(n, 's'));
    }
    Value number(5);
    number.appendText("x");
    EXPECT_TRUE(strictEquals(number, Value(5)));
}

class Sprite : public Host {
public:
    std::string_view className() const override { return "Sprite"; }
};

TEST(Value, typeOfAndKindNames) {
    struct Case {
        Value v;
        const char* type;
        const char* kind;
    };
    const Case cases[] = {
        {Value(), "undefined", "void"},
        {Value(nullptr), "object", "null"},
        {Value(true), "boolean", "Boolean"},
        {Value(3), "number", "int"},
        {Value(3.0), "number", "int"},
        {Value(3.5), "number", "Number"},
        {Value("s"), "string", "String"},
        {Value::array(), "object", "Array"},
        {Value::object(), "object", "Object"},
        {Value::dictionary(), "object", "Dictionary"},
        {Value::byteArray(), "object", "ByteArray"},
        {Value(Fn::make([] {})), "function", "Function"},
        {Value(std::make_shared<Sprite>()), "object", "Sprite"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.typeOf(), c.type) << c.kind;
        EXPECT_EQ(c.v.kindName(), c.kind);
    }
}

TEST(Value, absentMeansNullOrUndefinedOnly) {
    EXPECT_TRUE(Value().isNullish());
    EXPECT_TRUE(Value(nullptr).isNullish());
    EXPECT_TRUE(Value::object()["missing"].isNullish());
    EXPECT_FALSE(Value(0).isNullish());
    EXPECT_FALSE(Value("").isNullish());
    EXPECT_FALSE(Value(false).isNullish());
    // A null reference becomes null, not an empty container.
    EXPECT_TRUE(Value(std::shared_ptr<Object>()).isNull());
}

TEST(Value, propertyAccessOnPrimitivesIsHarmless) {
    Value n = 5;
    n.set("x", 1);
    EXPECT_TRUE(n["x"].isUndefined());
    EXPECT_FALSE(Value().has("x"));
    EXPECT_TRUE(Value(nullptr).call().isUndefined());
}

TEST(Value, deepEqualsFollowsCyclesAndOrder) {
    Value a = Value::array({1}), b = Value::array({1});
    a.asArray()->push(a);
    b.asArray()->push(b);
    EXPECT_TRUE(deepEquals(a, b));
    a.asArray()->items().clear();  // break the cycles
    b.asArray()->items().clear();
    EXPECT_FALSE(deepEquals(Value::object({{"x", 1}, {"y", 2}}), Value::object({{"y", 2}, {"x", 1}})));
    EXPECT_FALSE(deepEquals(Value(1), Value(1.0)));  // the kinds differ
}

// A chain `inner = wrap(inner)` of the given depth.
Value nested(std::size_t depth, const std::function<Value(Value)>& wrap) {
    Value v = 1;
    for (std::size_t i = 0; i < depth; ++i) v = wrap(std::move(v));
    return v;
}

struct Wrapper {
    const char* name;
    std::function<Value(Value)> wrap;
};
const Wrapper kWrappers[] = {
    {"array element", [](Value v) { return Value::array({std::move(v)}); }},
    {"array named property",
     [](Value v) {
         Value a = Value::array();
         a.asArray()->named().set("p", std::move(v));
         return a;
     }},
    {"object member", [](Value v) { return Value::object({{"p", std::move(v)}}); }},
    {"dictionary value",
     [](Value v) {
         Value d = Value::dictionary();
         d.set(Value("p"), std::move(v));
         return d;
     }},
    {"dictionary key",
     [](Value v) {
         Value d = Value::dictionary();
         d.set(std::move(v), Value(true));
         return d;
     }},
};

TEST(Value, deeplyNestedValuesAreFreedWithoutRecursing) {
    for (const Wrapper& w : kWrappers) {
        SCOPED_TRACE(w.name);
        Value deep = nested(200'000, w.wrap);
        // Overwriting the last reference frees the whole chain.
        deep = Value();
        // Mixed kinds, and a chain freed from inside a member write.
        Value outer = Value::array({nested(100'000, [](Value v) {
            return v.isArray() ? Value::object({{"o", std::move(v)}}) : Value::array({std::move(v)});
        })});
        outer.asArray()->set(0, Value(2));
        EXPECT_EQ(outer.at(0).toInt32(), 2);
    }
    // A chain that other holders still reach stays whole.
    Value inner = nested(1000, kWrappers[0].wrap);
    Value keep = inner;
    inner = Value::array({inner});
    inner = Value();
    std::size_t depth = 0;
    for (Value v = keep; v.isArray(); v = v.at(0)) ++depth;
    EXPECT_EQ(depth, 1000u);
}

TEST(Value, deepValuesWhoseLevelsAreHeldTwiceAreFreedWithoutRecursing) {
    // Each level holds the one below in two places, as `a = [a, a]` builds.
    const Wrapper twice[] = {
        {"array elements", [](Value v) { return Value::array({v, v}); }},
        {"array element and named property",
         [](Value v) {
             Value a = Value::array({v});
             a.asArray()->named().set("p", std::move(v));
             return a;
         }},
        {"object members", [](Value v) { return Value::object({{"p", v}, {"q", v}}); }},
        {"dictionary key and value",
         [](Value v) {
             Value d = Value::dictionary();
             d.set(v, v);
             return d;
         }},
    };
    for (const Wrapper& w : twice) {
        SCOPED_TRACE(w.name);
        Value deep = nested(200'000, w.wrap);
        deep = Value();
    }
}

TEST(Value, deepArraysPrintAndCompareWithoutRecursing) {
    Value deep = nested(200'000, kWrappers[0].wrap);
    EXPECT_EQ(deep.toString(), "1");
    EXPECT_EQ(deep.asArray()->join("-"), "1");
    for (const Wrapper& w : kWrappers) {
        SCOPED_TRACE(w.name);
        EXPECT_TRUE(deepEquals(nested(200'000, w.wrap), nested(200'000, w.wrap)));
        Value other = 2;
        for (int i = 0; i < 200'000; ++i) other = w.wrap(std::move(other));
        EXPECT_FALSE(deepEquals(nested(200'000, w.wrap), other));
    }
    // Texts of nested arrays and of an array inside itself, as before.
    Value mixed = Value::array({1, Value::array({2, Value::array({3, Value()})}), Value(nullptr), "x"});
    EXPECT_EQ(mixed.asArray()->join("-"), "1-2,3,--x");
    EXPECT_EQ(mixed.toString(), "1,2,3,,,x");
    Value self = Value::array({1});
    self.asArray()->push(self);
    EXPECT_EQ(self.toString(), "1,");
    EXPECT_EQ(self.asArray()->join("-"), "1-1,");
    self.asArray()->items().clear();  // break the cycle
}

TEST(Value, writersRefuseNestingDeeperThanTheReadersTake) {
    for (const Wrapper& w : kWrappers) {
        SCOPED_TRACE(w.name);
        // JSON: 512 levels are written and read back; deeper is no JSON.
        // (JSON writes neither dictionary keys nor an array's named part.)
        if (std::string_view(w.name) != "dictionary key" && std::string_view(w.name) != "array named property") {
            auto text = Json::stringify(nested(Json::kMaxDepth, w.wrap));
            ASSERT_TRUE(text);
            EXPECT_TRUE(Json::parse(*text));
            EXPECT_FALSE(Json::stringify(nested(Json::kMaxDepth + 1, w.wrap)));
            EXPECT_FALSE(Json::stringify(nested(200'000, w.wrap)));
        }
        // AMF 3 writes what its reader takes and stops with an error past it.
        EXPECT_TRUE(amf3::decode(amf3::encode(nested(500, w.wrap))));
        EXPECT_THROW(amf3::encode(nested(200'000, w.wrap)), ScriptError);
    }
}

// A reader's memo lives while the object's members stand where they are:
// every road that changes or moves them drops it, a copy starts without one.
struct CountMemo : ObjectMemo {
    static constexpr char kTag = 0;
    explicit CountMemo(int n) : ObjectMemo(&kTag), n(n) {}
    int n;
};
struct OtherMemo : ObjectMemo {
    static constexpr char kTag = 0;
    OtherMemo() : ObjectMemo(&kTag) {}
};

TEST(Value, anObjectsMemoIsDroppedByEveryChangeOfItsMembers) {
    const std::vector<std::pair<const char*, std::function<void(Value&, Object&)>>> changes = {
        {"set of a new key", [](Value&, Object& o) { o.set("b", 2); }},
        {"set of a key it holds", [](Value&, Object& o) { o.set("a", 5); }},
        {"remove", [](Value&, Object& o) { o.remove("a"); }},
        {"a member written through props()", [](Value&, Object& o) { *o.props().find("a") = Value(7); }},
        {"an object assigned over it", [](Value&, Object& o) { o = Object(); }},
        {"a set through a value holding it", [](Value& held, Object&) { held.set("a", 9); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        Value held = Value::object({{"a", 1}});
        Object& o = *held.objectPtr();
        o.keepMemo(std::make_unique<CountMemo>(3));
        ASSERT_NE(o.memo<CountMemo>(), nullptr);
        EXPECT_EQ(o.memo<OtherMemo>(), nullptr);  // another kind's tag
        // Reading leaves it.
        EXPECT_EQ(o.get("a").toInt32(), 1);
        EXPECT_TRUE(o.has("a"));
        static_cast<const Object&>(o).props().find("a");
        EXPECT_EQ(o.memo<CountMemo>()->n, 3);
        change(held, o);
        EXPECT_EQ(o.memo<CountMemo>(), nullptr);
    }
    Object o;
    o.set("a", 1);
    o.keepMemo(std::make_unique<CountMemo>(4));
    const Object copy = o;
    EXPECT_EQ(copy.memo<CountMemo>(), nullptr);
    Object assigned;
    assigned = o;
    EXPECT_EQ(assigned.memo<CountMemo>(), nullptr);
    EXPECT_EQ(o.memo<CountMemo>()->n, 4);
    // A move may put the entries elsewhere (out of an object's own block):
    // neither side keeps the memo.
    Object moved = std::move(o);
    EXPECT_EQ(moved.memo<CountMemo>(), nullptr);
    EXPECT_EQ(o.memo<CountMemo>(), nullptr);
    moved.keepMemo(std::make_unique<CountMemo>(5));
    Object target;
    target.keepMemo(std::make_unique<CountMemo>(6));
    target = std::move(moved);
    EXPECT_EQ(target.memo<CountMemo>(), nullptr);
    EXPECT_EQ(moved.memo<CountMemo>(), nullptr);
    target.keepMemo(std::make_unique<CountMemo>(7));
    target.reserve(40);
    EXPECT_EQ(target.memo<CountMemo>(), nullptr) << "room made may move the entries";
}

}  // namespace
}  // namespace pf
