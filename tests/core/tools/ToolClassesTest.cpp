// The helper classes by name, as scripts reach them: every public static is
// callable through the class registry with the defaults its member declares.
#include <gtest/gtest.h>

#include "ToolsTestFixture.h"
#include "core/tools/ClassValue.h"
#include "core/tools/MyPools.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ScriptError.h"

namespace {

using pf::Value;

// Reaches the helpers the way scripts do: a class is looked up by name, and a method is then
// called by name with a list of dynamic values. Results are compared as dynamic values too, so the
// tests cover argument passing, default arguments and return values along with the helpers
// themselves. The later tests go on to callbacks and to instances, where the object a script
// receives must be the one that C++ code uses.
class ToolClassesTest : public ToolsTest {
protected:
    // Arguments left out here are also missing from the scripted call, which is how the declared
    // defaults get tested.
    Value call(const char* cls, const char* method, std::vector<Value> args = {}) {
        Value c = Tool_Function::getDefinationByName(Value(cls));
        EXPECT_TRUE(c.asHost<ClassValue>()) << cls;
        return c.asHost()->callMethod(method, args);
    }
};

TEST_F(ToolClassesTest, scriptsCallTheHelpersStaticsByName) {
    // A Latin letter counts 1 and a Chinese character 2, so "ab中" is 1 + 1 + 2 = 4.
    EXPECT_EQ(call("Tool_StringBuild", "getLength", {Value("ab中")}), Value(4));
    EXPECT_TRUE(call("Tool_StringBuild", "getLength", {Value::null()}).isNull());
    // The text is 4 wide and the limit is 3, yet with true as the last argument it comes back
    // uncut.
    EXPECT_EQ(call("Tool_StringBuild", "rebuild_by_length", {Value("中中"), Value(3), Value(true)}), Value("中中"));
    EXPECT_EQ(call("Tool_Function", "onForceConvertType", {Value("3.9")}), Value(3));  // "int" by default
    // The name with its package finds the class just as the short name does.
    EXPECT_EQ(call("com.MyClass.Tools::Tool_Function", "isTypeOf", {Value(5), Value("int")}), Value(true));
    // The colour bytes FF 00 00 turn into 00 FF FF, and the answer also has the bit above them
    // set.
    EXPECT_EQ(call("Tool_Function", "onColor_计算反色", {Value(0xFF0000)}), Value(0x0100FFFF));
    EXPECT_EQ(call("Tool_Function", "getLastClassName", {Value::object()}), Value("Object"));
    EXPECT_EQ(call("Tool_ObjUtils", "destroyF_One", {Value(5)}), Value(0));
    EXPECT_EQ(call("Tool_ArrayUtils", "onNumber_SmallToBig", {Value(1), Value(2)}), Value(-1));
    Value box = Value::object({{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}});
    EXPECT_EQ(call("Tool_RectangleUtils", "isHit", {box, box}), Value(true));
    Value dic = call("Tool_DictionUtils", "生成Dic_FromObj", {Value::object({{"a", 1}})});
    EXPECT_TRUE(dic.isDictionary());
    EXPECT_EQ(Tool_Function::getDefinationByName(Value("Tool_Function")).get("localTimeZone"), Value(-8));
    // An unknown member raises a script error and does not quietly answer null.
    EXPECT_THROW(call("Tool_Function", "noSuchMember"), pf::ScriptError);
}

TEST_F(ToolClassesTest, callbacksRunFromScriptsWithTheirArguments) {
    Value got;
    // Stores its arguments and returns 1, so the test sees both what reached the callback and that
    // its result is passed back.
    Value f(pf::Fn::make([&got](const Value& a, const Value& b) {
        got = Value::array({a, b});
        return 1;
    }));
    EXPECT_EQ(call("Tool_Function", "onRunFunction", {f, Value("x"), Value(2)}), Value(1));
    EXPECT_EQ(got.at(0), Value("x"));
    EXPECT_EQ(got.at(1), Value(2));
}

TEST_F(ToolClassesTest, theInstancesOfferTheirOperationsAndKindNames) {
    Value objUtils = call("Tool_ObjUtils", "getInstance");
    EXPECT_EQ(objUtils.get("Color滤镜Type_灰度"), Value("灰度"));
    EXPECT_TRUE(Tool_ObjUtils::hasFunction(objUtils, "CopyF"));
    const Value args[] = {Value(1), Value("1")};
    // This comparison is loose: the number 1 and the text "1" count as equal.
    EXPECT_EQ(objUtils.asHost()->callMethod("isEqual", args), Value(true));
    EXPECT_TRUE(Tool_Function::isTypeOf(objUtils, Tool_Function::getDefinationByName(Value("Tool_ObjUtils"))));

    Value pools = call("MyPools", "getInstance");
    // Scripts get the singleton itself, so the pool registered through it below is visible from
    // C++.
    EXPECT_EQ(pools.identity(), MyPools::getInstance().get());
    const Value name[] = {Value("p")};
    pools.asHost()->callMethod("registF", name);
    EXPECT_TRUE(MyPools::getInstance()->hasPool("p"));
    pools.asHost()->callMethod("destroyF", {});
    // getInstance gives a new instance after destroyF, and that one knows no pool "p".
    EXPECT_FALSE(MyPools::getInstance()->hasPool("p"));
    // Creating the class by name makes a separate pool set, not the shared one.
    Value privatePools = Tool_Function::onNewClass(Value("MyPools"));
    EXPECT_TRUE(privatePools.asHost<MyPools>());
    EXPECT_NE(privatePools.identity(), MyPools::getInstance().get());
}

}  // namespace
