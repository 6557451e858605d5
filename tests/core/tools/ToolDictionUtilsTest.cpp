// Dictionary helpers and rectangle helpers.
#include <gtest/gtest.h>

#include "ToolsTestFixture.h"
#include "core/tools/Rectangle.h"
#include "core/tools/Tool_DictionUtils.h"
#include "core/tools/Tool_RectangleUtils.h"
#include "platform/dyn/Dictionary.h"

namespace {

using pf::Value;
using D = Tool_DictionUtils;
using R = Tool_RectangleUtils;

class ToolDictionUtilsTest : public ToolsTest {};

TEST_F(ToolDictionUtilsTest, objectsBecomeDictionariesAllTheWayDown) {
    Value list = Value::array({Value::object()});
    Value source = Value::object({{"a", Value::object({{"b", 1}})}, {"list", list}});
    Value dic = D::生成Dic_FromObj(source);
    ASSERT_TRUE(dic.isDictionary());
    EXPECT_TRUE(dic.get(Value("a")).isDictionary());
    EXPECT_EQ(dic.get(Value("a")).get(Value("b")), Value(1));
    EXPECT_EQ(dic.get(Value("list")).identity(), list.identity());  // other values are taken over
    EXPECT_TRUE(D::生成Dic_FromObj(Value(3)).isNull());
}

TEST_F(ToolDictionUtilsTest, copiesOfDictionaries) {
    Value key = Value::object({{"k", 1}});
    Value value = Value::array({1});
    Value dic = Value::dictionary();
    dic.set(key, value);
    Value full = D::copyDic(dic);
    Value simple = D::copyDic_simple(dic);
    ASSERT_EQ(full.length(), 1u);
    EXPECT_NE(full.asDictionary()->entries().at(0).first.identity(), key.identity());
    EXPECT_EQ(simple.get(key).identity(), simple.get(key).identity());
    EXPECT_NE(simple.get(key).identity(), value.identity());  // arrays are always copied
    EXPECT_TRUE(D::copyDic(Value::null()).isNull());
    EXPECT_TRUE(D::isEqual(Value::object({{"a", 1}}), Value::object({{"a", 1.000001}})));
    EXPECT_FALSE(D::isEqual(Value::object({{"a", 1}}), Value::object({{"a", 1}, {"b", 2}})));
}

TEST_F(ToolDictionUtilsTest, keysInTheNameOrder) {
    Value dic = Value::dictionary();
    for (const char* k : {"中", "b", "阿", "a"}) dic.set(Value(k), Value(1));
    Value keys = D::getKey排序(dic);
    EXPECT_EQ(keys.at(0), Value("a"));
    EXPECT_EQ(keys.at(1), Value("b"));
    EXPECT_EQ(keys.at(2), Value("阿"));
    EXPECT_EQ(keys.at(3), Value("中"));
}

TEST_F(ToolDictionUtilsTest, rectanglesCentreFitAndHit) {
    Value r = Rectangle::make(0, 0, 200, 100);
    R::onFitAndScale(r, Rectangle::make(0, 0, 100, 100));
    EXPECT_EQ(r.get("width"), Value(100));
    EXPECT_EQ(r.get("height"), Value(50));
    EXPECT_EQ(r.get("x"), Value(0));
    EXPECT_EQ(r.get("y"), Value(25));

    Value small = Value::object({{"x", 0}, {"y", 0}, {"width", 20}, {"height", 10}});
    R::onFitAndScale(small, Rectangle::make(10, 10, 100, 100));
    EXPECT_EQ(small.get("width"), Value(20));  // it fits: only centred
    EXPECT_EQ(small.get("x"), Value(50));
    EXPECT_EQ(small.get("y"), Value(55));

    EXPECT_TRUE(R::isHit(Rectangle::make(0, 0, 10, 10), Rectangle::make(10, 10, 5, 5)));  // touching corners
    EXPECT_TRUE(R::isHit(Rectangle::make(10, 10, 5, 5), Rectangle::make(0, 0, 10, 10)));
    EXPECT_FALSE(R::isHit(Rectangle::make(0, 0, 10, 10), Rectangle::make(11, 0, 5, 5)));
    EXPECT_FALSE(R::isHit(Rectangle::make(0, 0, 10, 10), Rectangle::make(0, 11, 5, 5)));
}

}  // namespace
