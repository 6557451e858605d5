// Text helpers: positions and lengths in 16-bit units, widths with wide units
// counted double, searching, cutting, trimming and building.
#include <gtest/gtest.h>

#include <cmath>

#include "ToolsTestFixture.h"
#include "core/tools/Tool_StringBuild.h"

namespace {

using pf::Value;
using S = Tool_StringBuild;

// U+1F600, outside the basic plane: two units, each from code 10000 up.
const std::string kSmile = "\xF0\x9F\x98\x80";

class ToolStringBuildTest : public ToolsTest {};

TEST_F(ToolStringBuildTest, widthsCountUnitsFromCode10000AsTwo) {
    const std::pair<std::string, int> cases[] = {
        {"ab中", 4},
        {"", 0},
        {"\xE2\x9C\x8F", 1},  // U+270F (9999) counts one
        {"\xE2\x9C\x90", 2},  // U+2710 (10000) counts two
        {"a" + kSmile, 5},    // a surrogate pair is two wide units
    };
    for (const auto& [text, width] : cases) EXPECT_EQ(S::getLength(text), width) << text;
}

TEST_F(ToolStringBuildTest, cuttingByLengthOrByWidth) {
    const struct {
        std::string text;
        double length;
        bool byWidth;
        std::string expected;
    } cases[] = {
        {"中中", 3, true, "中中"},  // the last unit may overshoot by one
        {"a中b", 1, true, "a"},
        {"a中b", 2, true, "a中"},
        {"中中中", 2, false, "中中"},
        {"abc", 0, false, ""},
        {"abc", 10, false, "abc"},
        {"a" + kSmile + "b", 2, false, "a"},  // half a pair is dropped, never left dangling
        {"a" + kSmile + "b", 3, false, "a" + kSmile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::rebuild_by_length(c.text, c.length, c.byWidth), c.expected) << c.text << " " << c.length;
}

TEST_F(ToolStringBuildTest, countingAndSlicingAtASeparator) {
    EXPECT_EQ(S::haveCharNum("a,b", ","), 2);
    EXPECT_EQ(S::haveCharNum("ab", ","), 1);
    EXPECT_EQ(S::haveCharNum("a,,b", ","), 3);
    EXPECT_EQ(S::haveCharNum("ab", ""), 1);
    EXPECT_EQ(S::sliceStrWithChar("a,b,c", ",", 0), "a");
    EXPECT_EQ(S::sliceStrWithChar("a,b,c", ",", 1), "a,b");
    EXPECT_EQ(S::sliceStrWithChar("a,b,c", ",", 2), "a,b,c");
    // The stack-trace limit: at most six lines.
    std::string trace = "Error: x\n at 1\n at 2\n at 3\n at 4\n at 5\n at 6\n at 7";
    ASSERT_GE(S::haveCharNum(trace, "\n"), 5);
    EXPECT_EQ(S::sliceStrWithChar(trace, "\n", 5), "Error: x\n at 1\n at 2\n at 3\n at 4\n at 5");
}

TEST_F(ToolStringBuildTest, textBetweenTwoPlaces) {
    const std::string code = "x = new Foo( 1 )";
    EXPECT_EQ(S::getStringBetweenTwoPlace(code, Value("new "), Value("(")), Value("Foo"));
    EXPECT_TRUE(S::getStringBetweenTwoPlace(code, Value("none"), Value("(")).isNull());
    EXPECT_TRUE(S::getStringBetweenTwoPlace(code, Value("new "), Value("(["), Value::array({"o"})).isNull());
    EXPECT_TRUE(S::getStringBetweenTwoPlace(code, Value("new "), Value("("), Value::array({"o"})).isNull());
    EXPECT_EQ(S::getStringBetweenTwoPlace(code, Value(4), Value(7)), Value("new"));
    EXPECT_EQ(S::getStringBetweenTwoPlace(code, Value(7), Value(4)), Value("new"));  // either order
    EXPECT_TRUE(S::getStringBetweenTwoPlace(code, Value(-1), Value(4)).isNull());
    // An end text right at the start position is skipped.
    EXPECT_EQ(S::getStringBetweenTwoPlace("a((b(c", Value("a"), Value("(")), Value("("));
    // Positions count units, so wide characters before the places do not shift them.
    EXPECT_EQ(S::getStringBetweenTwoPlace("中中[x]", Value(3), Value(4)), Value("x"));
}

TEST_F(ToolStringBuildTest, nearestOccurrencesBeforeAndBehindAPosition) {
    const Value finds = Value::array({";", "="});
    EXPECT_EQ(S::minIndexBehind("a=b;c", finds, 0), 1);
    EXPECT_EQ(S::minIndexBehind("a=b;c", finds, 2), 3);
    EXPECT_EQ(S::minIndexBehind("a=b;c", finds, -5), 1);
    EXPECT_EQ(S::minIndexBehind("abc", finds), -1);
    EXPECT_EQ(S::minIndexBefore("a=b;c", finds, 4), 3);
    EXPECT_EQ(S::minIndexBefore("a=b;c", finds, 2), 1);
    EXPECT_EQ(S::minIndexBefore("a=b;c", finds), 3);
    EXPECT_EQ(S::minIndexBefore("中=", Value("="), 5), 1);
}

TEST_F(ToolStringBuildTest, replacingInsertingAndRemoving) {
    EXPECT_EQ(S::replaceSTR("aaa", "a", "b"), "bbb");
    EXPECT_EQ(S::replaceSTR("abc", "", "x"), "abc");
    EXPECT_EQ(S::getNewSTRBySlip("a-b-c", "-"), "abc");
    EXPECT_EQ(S::insertInto("中文", "x", 1), "中x文");
    EXPECT_EQ(S::insertInto("abc", "x", -1), "abxc");
    EXPECT_EQ(S::insertInto("abc", "x", 99), "abcx");
    EXPECT_EQ(S::onInsertF("abc", 0, "x"), "xabc");
    EXPECT_EQ(S::removeStrFromStr("abcdef", 1, 2, ""), "adef");
    EXPECT_EQ(S::removeStrFromStr("abcdef", 1, 2, "XY"), "aXYdef");
    EXPECT_EQ(S::removeStrFromStr("中文字", 1, 1, ""), "中字");
}

TEST_F(ToolStringBuildTest, splittingWithConversions) {
    Value texts = S::getArr_By_split("1,x,2.5", ",");
    EXPECT_EQ(texts.at(1), Value("x"));
    Value ints = S::getArr_By_split("1,x,2.5", ",", "int");
    EXPECT_EQ(ints.at(0), Value(1));
    EXPECT_EQ(ints.at(1), Value(0));
    EXPECT_EQ(ints.at(2), Value(2));
    Value numbers = S::getArr_By_split("1,x,2.5", ",", "Number");
    EXPECT_EQ(numbers.at(2), Value(2.5));
    EXPECT_TRUE(std::isnan(numbers.at(1).toNumber()));
    EXPECT_EQ(S::getArr_By_split("a中" + kSmile, "").length(), 3u);
}

TEST_F(ToolStringBuildTest, trimmingAndFilteringKnowOnlyTheirBlanks) {
    EXPECT_EQ(S::trim(" \t\r\nab c\n "), "ab c");
    EXPECT_EQ(S::onRemoveEnterSpace("\xE3\x80\x80x"), "\xE3\x80\x80x");  // the ideographic space is no blank
    EXPECT_EQ(S::on去除空格回车(" a b\tc\r\n"), "abc");
    EXPECT_EQ(S::on仅数字英文("a1-中B2"), "a1B2");
    EXPECT_EQ(S::on仅数字("a1-中B2"), "12");
    EXPECT_EQ(S::on仅英文("a1-中B2"), "aB");
}

TEST_F(ToolStringBuildTest, numberMathAndLetterTests) {
    const std::pair<const char*, bool> numbers[] = {{"0", true},  {"0.0", false}, {"00", false}, {"", false},
                                                    {"-2", true}, {" 5", true},   {"1e3", true}, {"abc", false}};
    for (const auto& [text, expected] : numbers) EXPECT_EQ(S::isNumberStr(text), expected) << text;
    for (const char* sign : {"+", "-", ".", ","}) EXPECT_TRUE(S::isMathStr(sign));
    EXPECT_FALSE(S::isMathStr("++"));
    EXPECT_TRUE(S::isEnglishChar("b1"));
    EXPECT_FALSE(S::isEnglishChar("1b"));
    EXPECT_FALSE(S::isEnglishChar(""));
}

TEST_F(ToolStringBuildTest, buildingMarkupCodesAndPermissions) {
    EXPECT_EQ(S::getHTMLText("a<b", 255, 0), "<FONT SIZE='20'COLOR='#ff'>a&lt;b</FONT>");
    EXPECT_EQ(S::getHTMLText("x>&", 0xABCDEF, 12, true), "<FONT SIZE='12'COLOR='#abcdef'><b>x&gt;&</b></FONT>");
    EXPECT_EQ(S::getStringFromCharcodes("97,20013,98.9"), "a中b");
    EXPECT_EQ(S::getStringFromCharcodes("55357,56832"), kSmile);
    EXPECT_EQ(S::getTypeOfPermission("写存储"), "android.permission.WRITE_EXTERNAL_STORAGE");
    EXPECT_EQ(S::getTypeOfPermission("相机"), "相机");
}

TEST_F(ToolStringBuildTest, wideCharactersRoundTripThroughTheMarkedForm) {
    EXPECT_EQ(S::get中文替换("a中"), "a##20013##");
    EXPECT_EQ(S::get中文替换("a##20013##", false), "a中");
    EXPECT_EQ(S::get中文替换("x##20013", false), "x##20013");
    EXPECT_EQ(S::get中文替换("plain", false), "plain");
    EXPECT_EQ(S::get中文替换("##x##!", false), std::string("\0!", 2));  // not a number gives code 0
    const std::string mixed = "拼音 a" + kSmile + "b";
    EXPECT_EQ(S::get中文替换(S::get中文替换(mixed), false), mixed);
}

}  // namespace
