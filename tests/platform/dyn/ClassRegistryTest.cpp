// Reflection through the class registry.
#include <gtest/gtest.h>

#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/ScriptError.h"

namespace pf {
namespace {

// These variables live for the whole process, so a value written through the registry stays until
// a test puts it back.
struct ConfigStatics {
    static inline int stageWidth = 1280;
    static inline std::string productName = "Ziver拼音";
};

class Point : public Host {
public:
    Point(double x, double y) : x(x), y(y) {}
    std::string_view className() const override { return "Point"; }
    // Unknown names give an empty Value instead of an error.
    Value getProperty(std::string_view n) const override { return n == "x" ? Value(x) : n == "y" ? Value(y) : Value(); }
    double x, y;
};

// The registry is one shared instance, so every test registers through its own ModuleClasses.
// Destroying that in TearDown takes its classes out again and keeps names such as "Config" from
// leaking into the next test.
class ClassRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { module = std::make_unique<ModuleClasses>("test"); }
    void TearDown() override { module.reset(); }
    std::unique_ptr<ModuleClasses> module;
};

TEST_F(ClassRegistryTest, findsByBothQualifiedFormsAndShortName) {
    module->add("com.MyClass::Config");
    module->add("flash.geom.Point");
    auto& reg = ClassRegistry::instance();
    const ClassRecord* byDot = reg.find("com.MyClass.Config");
    ASSERT_NE(byDot, nullptr);
    // Equal pointers prove that both spellings and the short name lead to one record, not to
    // copies.
    EXPECT_EQ(byDot, reg.find("com.MyClass::Config"));
    EXPECT_EQ(byDot, reg.find("Config"));
    EXPECT_EQ(byDot->qualifiedName(), "com.MyClass.Config");
    EXPECT_EQ(byDot->packageName(), "com.MyClass");
    EXPECT_EQ(byDot->shortName(), "Config");
    // A qualified name with the wrong package must not fall back to the short name "Config".
    EXPECT_EQ(reg.find("other.Config"), nullptr);
    EXPECT_EQ(reg.find("Nope"), nullptr);
}

TEST_F(ClassRegistryTest, staticsAreReadWrittenAndCalledByName) {
    // The variables are bound by reference: setStatic changes ConfigStatics itself and converts to
    // the type of the variable, so "1440" becomes 1440 and 7 becomes "7".
    auto& rec = module->add("com.MyClass.Config")
                    .staticVar("stageWidth", ConfigStatics::stageWidth)
                    .staticVar("productName", ConfigStatics::productName)
                    .staticMethod("twice", Fn::make([](int v) { return v * 2; }));
    EXPECT_EQ(rec.getStatic("stageWidth"), Value(1280));
    EXPECT_TRUE(rec.setStatic("stageWidth", Value("1440")));
    EXPECT_EQ(ConfigStatics::stageWidth, 1440);
    EXPECT_TRUE(rec.setStatic("productName", Value(7)));
    EXPECT_EQ(ConfigStatics::productName, "7");
    EXPECT_FALSE(rec.setStatic("missing", Value(1)));
    // A method can't be overwritten: setStatic answers false, just as for a missing name. Calling
    // a variable, by contrast, throws.
    EXPECT_FALSE(rec.setStatic("twice", Value(1)));
    const Value args[] = {Value(21)};
    EXPECT_EQ(rec.callStatic("twice", args), Value(42));
    EXPECT_TRUE(rec.getStatic("twice").isFunction());
    EXPECT_THROW(rec.callStatic("stageWidth"), ScriptError);
    // Removing the module doesn't reset the bound variables, so the starting values are restored
    // by hand.
    ConfigStatics::stageWidth = 1280;
    ConfigStatics::productName = "Ziver拼音";
}

TEST_F(ClassRegistryTest, constructsByNameWithArguments) {
    // The factory checks the argument count itself and uses 0 for each missing coordinate.
    module->add("flash.geom.Point").factory([](std::span<const Value> a) {
        return Value(std::make_shared<Point>(a.size() > 0 ? a[0].toNumber() : 0, a.size() > 1 ? a[1].toNumber() : 0));
    });
    // Has no factory, so it can be found but construct throws.
    module->add("Abstract");
    const Value args[] = {Value(3), Value(4)};
    Value p = ClassRegistry::instance().find("flash.geom::Point")->construct(args);
    EXPECT_EQ(p.kindName(), "Point");
    EXPECT_EQ(p["y"], Value(4.0));
    EXPECT_THROW(ClassRegistry::instance().find("Abstract")->construct(), ScriptError);
}

TEST_F(ClassRegistryTest, closingAModuleRemovesExactlyItsClasses) {
    // Added directly, outside any ModuleClasses, so no module destructor removes it; the last line
    // of the test has to.
    ClassRegistry::instance().add("core.Kept");
    // Sizes are compared with this count, not with fixed numbers, because the shared registry may
    // already hold other classes.
    std::size_t before = ClassRegistry::instance().size();
    {
        // The inner block ends the life of this module, and its destructor must remove both lesson
        // classes and nothing else.
        ModuleClasses other("movie");
        other.add("lesson.A");
        other.add("lesson.B");
        EXPECT_EQ(ClassRegistry::instance().classesOf(other.id()).size(), 2u);
        EXPECT_EQ(ClassRegistry::instance().size(), before + 2);
    }
    EXPECT_EQ(ClassRegistry::instance().find("lesson.A"), nullptr);
    EXPECT_NE(ClassRegistry::instance().find("core.Kept"), nullptr);
    EXPECT_EQ(ClassRegistry::instance().size(), before);
    ClassRegistry::instance().remove("core.Kept");
}

}  // namespace
}  // namespace pf
