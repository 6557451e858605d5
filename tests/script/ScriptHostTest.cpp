/*
 * Checks which texts the host takes as names and which registered classes its allow list lets
 * scripts find. The name checks need no set-up, while the lookups run in a fixture that registers
 * three classes in two packages and one nested package. A lookup succeeds here only when the class
 * is registered and an allow entry covers it, so the test widens the list step by step and looks
 * again after each change.
 */
#include "script/ScriptHost.h"

#include <gtest/gtest.h>

#include "platform/dyn/ClassRegistry.h"

namespace {

class ScriptHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::ClassRegistry::instance().add("test.scripthost.Allowed");
        pf::ClassRegistry::instance().add("test.scripthost.inner.Deeper");
        pf::ClassRegistry::instance().add("test.other.Hidden");
    }
    void TearDown() override {
        // Registry and host are process-wide singletons, so entries left here would reach later
        // tests.
        ScriptHost::instance().clearAllowList();
        pf::ClassRegistry::instance().remove("test.scripthost.Allowed");
        pf::ClassRegistry::instance().remove("test.scripthost.inner.Deeper");
        pf::ClassRegistry::instance().remove("test.other.Hidden");
    }
};

TEST(ScriptHostNames, identifiersAndQualifiedNames) {
    struct Case {
        const char* text;
        bool identifier;
        bool qualified;
    } cases[] = {
        {"Config", true, true},        {"_x$1", true, true},         {"拼音", true, true},
        {"1abc", false, false},        {"", false, false},           {"a-b", false, false},
        {"com.MyClass.Config", false, true}, {"com.MyClass::Config", false, true},
        {"com..Config", false, false}, {"../etc/passwd", false, false}, {"a.b.", false, false},
        {"a b", false, false},         {"a/b", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptHost::isIdentifier(c.text), c.identifier) << c.text;
        EXPECT_EQ(ScriptHost::isQualifiedName(c.text), c.qualified) << c.text;
    }
}

TEST_F(ScriptHostTest, onlyAllowedClassesAreFound) {
    ScriptHost& host = ScriptHost::instance();
    EXPECT_EQ(host.findClass("test.scripthost.Allowed"), nullptr);
    // Two of the three entries are counted, yet Hidden stays unfound until allow() names it in
    // full.
    EXPECT_EQ(host.setAllowList({"test.scripthost.*", "not a name", "test.other::Hidden.*x"}), 2);
    EXPECT_NE(host.findClass("test.scripthost.Allowed"), nullptr);
    EXPECT_NE(host.findClass("test.scripthost::Allowed"), nullptr);
    // A package entry covers that package only, not the ones below it.
    EXPECT_EQ(host.findClass("test.scripthost.inner.Deeper"), nullptr);
    EXPECT_EQ(host.findClass("test.other.Hidden"), nullptr);
    EXPECT_TRUE(host.allow("test.other.Hidden"));
    // Once allowed by its full name, the class is also found by its last part alone; a slash is
    // still no separator.
    EXPECT_NE(host.findClass("Hidden"), nullptr);
    EXPECT_EQ(host.findClass("test/other/Hidden"), nullptr);
}

}  // namespace
