// Array helpers: copies, equality, random picks and order, compare
// functions, removal, and the name order for Chinese and Latin texts.
#include <gtest/gtest.h>

#include <algorithm>

#include "ToolsTestFixture.h"
#include "core/tools/MathRandom.h"
#include "core/tools/Tool_ArrayUtils.h"
#include "platform/dyn/Array.h"

namespace {

using pf::Value;
using A = Tool_ArrayUtils;

// Runs the array helpers on dynamic arrays and compares the outcome as lists of texts. That
// conversion shows order and content but loses the type, so the number 1 and the text "1" look
// alike; where this matters, a test also checks the type or the identity. Tests with random
// results assert only what must hold for any outcome, and the naming tests pin exact orders.
std::vector<std::string> texts(const Value& array) {
    std::vector<std::string> out;
    for (const auto& v : array.asArray()->items()) out.push_back(v.toString());
    return out;
}

class ToolArrayUtilsTest : public ToolsTest {};

TEST_F(ToolArrayUtilsTest, copiesAreFullAndEqualityIsPairwise) {
    Value inner = Value::object({{"a", 1}});
    Value source = Value::array({inner, "t"});
    Value copy = A::copyArr(source);
    // The nested object is copied as well. The copy still equals the source below, so objects are
    // compared by content and not by identity.
    EXPECT_NE(copy.at(0).identity(), inner.identity());
    EXPECT_TRUE(A::isEqual(copy, source));
    // Unequal lengths are not equal, and neither is a value that is no array, as the next line
    // shows.
    EXPECT_FALSE(A::isEqual(copy, Value::array({inner})));
    EXPECT_FALSE(A::isEqual(copy, Value::object()));
    EXPECT_TRUE(A::copyArr(Value::null()).isNull());
}

TEST_F(ToolArrayUtilsTest, randomPicksAndOrderKeepTheElements) {
    MathRandom::seed(11);
    EXPECT_TRUE(A::getRandomOneFromArray(Value::array()).isNull());
    EXPECT_TRUE(A::getRandomOneFromArray(Value::null()).isNull());
    EXPECT_TRUE(A::getRadomOneFromArray(Value::array()).isNull());
    Value one = A::getRandomOneFromArray(Value::array({1, 2, 3}));
    EXPECT_TRUE(one == Value(1) || one == Value(2) || one == Value(3));

    Value list = Value::array({1, 2, 3, 4, 5, 6, 7, 8});
    A::onRadomSort(list);
    std::vector<std::string> sorted = texts(list);
    // Sorting undoes the shuffle, so the check proves that no element was lost or doubled. With
    // single digits, text order and number order agree.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
}

TEST_F(ToolArrayUtilsTest, compareFunctionsNeverAnswerZero) {
    EXPECT_EQ(A::onNumber_SmallToBig(1, 2), -1);
    EXPECT_EQ(A::onNumber_SmallToBig(2, 1), 1);
    // Equal numbers answer 1, whichever way round they are given, so the result cannot be used to
    // test for equality.
    EXPECT_EQ(A::onNumber_SmallToBig(2, 2), 1);
    EXPECT_EQ(A::onNumber_BigToSmall(2, 1), -1);
    EXPECT_EQ(A::onNumber_BigToSmall(1, 1), 1);
}

TEST_F(ToolArrayUtilsTest, removalsInPlace) {
    Value list = Value::array({1, "1", 1, 2, 2});
    A::onRemoveLoopNumber(list);
    // The first of each value stays in place. The text "1" is not a repeat of the number 1, so
    // five elements become three.
    EXPECT_EQ(texts(list), (std::vector<std::string>{"1", "1", "2"}));
    EXPECT_TRUE(list.at(1).isString());

    Value obj = Value::object();
    Value items = Value::array({1, obj, obj});
    EXPECT_TRUE(A::onSerchAndRemove(items, obj));
    // One call removes one match: obj was in the list twice, so three elements become two.
    EXPECT_EQ(items.length(), 2u);
    // Objects are matched by identity here; a new empty object does not match the empty one still
    // in the list.
    EXPECT_FALSE(A::onSerchAndRemove(items, Value::object()));
    EXPECT_FALSE(A::onSerchAndRemove(Value::null(), obj));
}

TEST_F(ToolArrayUtilsTest, theNameOrderPutsLatinFirstAndChineseByPinyin) {
    // 阿 a, 波 bo, 中 zhong: GB2312 orders the common characters by pinyin.
    Value names = Value::array({"中", "abc", "波", "ab", "阿", "B", "a中", "a1"});
    A::on按名字排序(names);
    // Digits come before letters, so "a1" precedes "ab"; "a中" follows "abc" because a Chinese
    // character ranks after Latin ones. "B" comes after the texts starting with "a", so case does
    // not count.
    EXPECT_EQ(texts(names), (std::vector<std::string>{"a1", "ab", "abc", "a中", "B", "阿", "波", "中"}));

    EXPECT_LT(A::compareNames("ab", "abc"), 0);  // a prefix first
    EXPECT_LT(A::compareNames("z", "阿"), 0);    // Latin before Chinese, in either position
    EXPECT_GT(A::compareNames("阿", "z"), 0);
    EXPECT_EQ(A::compareNames("same", "same"), 0);
}

TEST_F(ToolArrayUtilsTest, textsEqualButForCaseKeepTheirOrder) {
    Value names = Value::array({"b", "Ab", "aB", "AB", "a"});
    A::on按名字排序(names);
    // The three spellings of "ab" compare as equal and stay in input order, which needs a stable
    // sort. "a" goes first as their prefix.
    EXPECT_EQ(texts(names), (std::vector<std::string>{"a", "Ab", "aB", "AB", "b"}));
}

TEST_F(ToolArrayUtilsTest, withoutARegisteredPoolTheFactoryMakesNewArrays) {
    const Value items[] = {1, "two"};
    Value a = A::getNewArrayFromPool(items);
    Value b = A::getNewArrayFromPool();
    EXPECT_EQ(texts(a), (std::vector<std::string>{"1", "two"}));
    EXPECT_NE(a.identity(), b.identity());
    A::returnArrayToPool(a);
    EXPECT_EQ(a.length(), 2u);  // dropped, not emptied, when no pool takes it
    // Null is accepted too; reaching the end of the test without an exception is the check.
    A::returnArrayToPool(Value::null());
}

}  // namespace
