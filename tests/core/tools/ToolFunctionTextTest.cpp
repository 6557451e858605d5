// The tagged value text, bitmaps as Base64 text and back, and the JSON
// reader, also as scripts reach them by name.
#include <gtest/gtest.h>

#include <string>

#include "ToolsTestFixture.h"
#include "core/MyLoaderBitmap.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"

namespace {

using pf::Value;

// Adds nothing to ToolsTest; it gives these tests a suite name of their own.
class ToolFunctionTextTest : public ToolsTest {};

TEST_F(ToolFunctionTextTest, taggedTextsGiveTheirFirstValue) {
    struct Case {
        const char* name;
        Value text;
        Value expected;
    };
    // A text is a tag, an ampersand and the value. "int" alone has no ampersand and gives null,
    // while "int&" has an empty value and gives 0. For "bool" just "1" is true, so even "true"
    // reads as false. An unknown tag gives an unset value, not null, and "bytes" yields the text
    // "12", not a number.
    const Case cases[] = {
        {"int", Value("int&5"), Value(5)},
        {"int truncated", Value("int&3.9"), Value(3)},
        {"int of no number", Value("int&abc"), Value(0)},
        {"int without its token", Value("int"), Value::null()},  // no "&" at all
        {"int whose token ran out", Value("int&"), Value(0)},
        {"double", Value("double&2.5"), Value(2.5)},
        {"utf with both ampersand stand-ins", Value("utf&a＆b$c"), Value("a&b&c")},
        {"bool 1", Value("bool&1"), Value(true)},
        {"bool other", Value("bool&true"), Value(false)},
        {"null", Value("null&x"), Value::null()},
        {"bytes", Value("bytes&int&12"), Value("12")},
        {"unknown tag", Value("foo&1"), Value()},
        {"trailing tokens ignored", Value("int&1&int&2"), Value(1)},
        {"no ampersand", Value("5"), Value::null()},
        {"empty", Value(""), Value::null()},
        {"null text", Value::null(), Value::null()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(deepEquals(Tool_Function::onDecodeStringToAS(c.text), c.expected))
            << Tool_Function::onDecodeStringToAS(c.text).toString();
    }
}

TEST_F(ToolFunctionTextTest, arraysAndDictionariesReadTheirCountThenTheirValues) {
    // The count is itself a tagged value: "int&2" comes first, then the two elements follow, each
    // with its own tag.
    const Value array = Tool_Function::onDecodeStringToAS(Value("array&int&2&utf&a＆b&bool&1"));
    EXPECT_TRUE(deepEquals(array, Value::array({Value("a&b"), Value(true)})));

    const Value dict = Tool_Function::onDecodeStringToAS(Value("dict&int&1&int&7&utf&x"));
    ASSERT_TRUE(dict.isDictionary());
    EXPECT_EQ(dict.asDictionary()->size(), 1u);
    EXPECT_EQ(dict.asDictionary()->get(Value(7)), Value("x"));
    // The key was tagged "int" and stays a number, so looking it up as the text "7" finds nothing.
    EXPECT_FALSE(dict.asDictionary()->has(Value("7")));

    // The older version store's reading: keys become texts, "utf" stays as it is.
    const Value plain = Tool_Function::decodeTaggedText("dict&int&1&int&7&utf&x＆y", true, true);
    EXPECT_TRUE(deepEquals(plain, Value::object({{"7", Value("x＆y")}})));

    // Values that ran out read as unset; a missing count counts 0.
    EXPECT_TRUE(deepEquals(Tool_Function::onDecodeStringToAS(Value("array&int&2&int&1")),
                           Value::array({Value(1), Value()})));
    EXPECT_TRUE(deepEquals(Tool_Function::onDecodeStringToAS(Value("array&")), Value::array({})));
}

TEST_F(ToolFunctionTextTest, brokenTaggedTextsNeitherFillMemoryNorRunTheStackDown) {
    // The text claims two billion elements but holds one. The reader must not trust the count when
    // it reserves or fills the array; the test sets an upper bound on the length, not an exact
    // one.
    const Value huge = Tool_Function::onDecodeStringToAS(Value("array&int&2000000000&int&1"));
    ASSERT_TRUE(huge.isArray());
    EXPECT_LE(huge.length(), 2u);

    std::string deep;
    // Each round opens another array with one element, so the values nest 100000 deep. Reading
    // them by plain recursion could exhaust the stack; the expected answer is null for the whole
    // text.
    for (int i = 0; i < 100000; ++i) deep += "array&int&1&";
    deep += "int&1";
    EXPECT_TRUE(Tool_Function::onDecodeStringToAS(Value(deep)).isNull());
}

TEST_F(ToolFunctionTextTest, bitmapTextsCarryTheSizeAndArgbPixelsBigEndian) {
    pf::gpu::BitmapData one(1, 1, 0x80FF0000u);
    EXPECT_EQ(Tool_Function::on生成StrByBitmapData(one), "AAAAAQAAAAGA/wAA");

    pf::gpu::BitmapData two(2, 1);
    // The two pixels differ in every channel, so a swapped pixel order or byte order would show up
    // when they are read back.
    two.setPixel32(0, 0, 0xFF102030u);
    two.setPixel32(1, 0, 0x7F405060u);
    const std::string text = Tool_Function::on生成StrByBitmapData(two);
    // Width and height take 4 bytes each and the two pixels 8 more, 16 bytes in all. Base64 turns
    // each started group of 3 bytes into 4 characters: 6 groups, 24 characters.
    EXPECT_EQ(text.size(), 24u);
    const auto back = Tool_Function::on生成BitmapData_From_Str(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 2);
    EXPECT_EQ(back->height(), 1);
    EXPECT_EQ(back->getPixel32(0, 0), 0xFF102030u);
    // The colour has to survive exactly although the pixel is partly transparent, so no rounding
    // through alpha may happen on the way.
    EXPECT_EQ(back->getPixel32(1, 0), 0x7F405060u);
}

TEST_F(ToolFunctionTextTest, unreadableBitmapTextsGiveNull) {
    struct Case {
        const char* name;
        const char* text;
    };
    // The rows fail at different stages: too few bytes for the 8 of width and height, a size that
    // is zero or negative, fewer pixels than the size asks for, and text that is not proper
    // Base64, where "=" may stand only at the end.
    const Case cases[] = {
        {"three bytes", "AAAA"},
        {"width only", "AAAAAQ=="},
        {"zero width", "AAAAAAAAAAGA/wAA"},
        {"negative width", "/////wAAAAGA/wAA"},
        {"pixels cut short", "AAAAAgAAAAGA/wAA"},
        {"size far beyond the text", "f////3////+A/wAA"},
        {"not Base64", "AAAA AQAAAAGA/wAA"},
        {"padding inside", "AA==AQAAAAGA/wAA"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tool_Function::on生成BitmapData_From_Str(c.text), nullptr);
    }
}

TEST_F(ToolFunctionTextTest, jsonThatCannotBeParsedIsUnsetWithALogLine) {
    EXPECT_TRUE(deepEquals(Tool_Function::onJSONParse(R"({"a":[1]})"), Value::object({{"a", Value::array({1})}})));
    EXPECT_TRUE(logLines.empty());
    // The key lacks quotes and the brace is not closed. The reader answers with an unset value and
    // one log line, and no exception reaches the caller.
    EXPECT_TRUE(Tool_Function::onJSONParse("{a:1").isUndefined());
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("解析JSON失败！"), std::string::npos);
}

TEST_F(ToolFunctionTextTest, scriptsReachTheTextMembersByName) {
    // From here on the members are reached through the class registry by their names as texts, the
    // way scripts do it, not through C++ calls.
    const pf::ClassRecord* record = pf::ClassRegistry::instance().find("com.MyClass.Tools.Tool_Function");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getStatic("STR_Enter"), Value("{ENTER}"));
    const Value tagged[] = {Value("int&5")};
    EXPECT_EQ(record->callStatic("onDecodeStringToAS", tagged), Value(5));

    const Value text[] = {Value("AAAAAQAAAAGA/wAA")};
    const Value bitmap = record->callStatic("on生成BitmapData_From_Str", text);
    // By this route the result is a bitmap value, not a BitmapData pointer, so the pixels are
    // fetched from it and the width is read as a property.
    ASSERT_TRUE(MyLoaderBitmap::pixelsOf(bitmap));
    EXPECT_EQ(bitmap.get("width"), Value(1));
    const Value again[] = {bitmap};
    // The bitmap value is accepted as an argument again and gives back the very text it was made
    // from.
    EXPECT_EQ(record->callStatic("on生成StrByBitmapData", again), text[0]);
    const Value broken[] = {Value("AAAA")};
    // The null pointer of the C++ function reaches scripts as a null value.
    EXPECT_TRUE(record->callStatic("on生成BitmapData_From_Str", broken).isNull());
}

}  // namespace
