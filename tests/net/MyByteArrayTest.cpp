// Tagged values: the tag each number takes, exact bytes, every tag and
// count size round-tripping, and hostile input read without harm.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/CoreHooks.h"
#include "net/MyByteArray.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"

namespace {

using pf::Value;
using Bytes = std::vector<std::uint8_t>;

// Gives the bytes of a single write into an empty buffer.
Bytes written(const Value& v) {
    MyByteArray out;
    out.writeF(v);
    return out.bytes();
}

// Arr_val holds the top-level values in the order they were read, so its size tells how many the
// bytes contained.
pf::ValueList readBack(const Bytes& bytes) {
    MyByteArray in;
    in.readF(pf::ByteArray(bytes));
    return in.Arr_val;
}

TEST(MyByteArrayTest, numbersTakeTheTagOfTheirMagnitude) {
    struct Case {
        Value number;
        std::uint8_t tag;
        std::size_t size;
    };
    // The limits lie one below those of the integer types and are the same for both signs: up to
    // 126 one byte, up to 32766 two, up to 2147483646 four. Larger numbers and fractions travel as
    // eight-byte doubles. The size includes the tag byte.
    const Case cases[] = {
        {126, 1, 2},         {127, 2, 3},        {-126, 1, 2},
        {-127, 2, 3},        {32766, 2, 3},      {32767, 3, 5},
        {-32767, 3, 5},      {2147483646, 3, 5}, {2147483647, 5, 9},
        {std::numeric_limits<std::int32_t>::min(), 5, 9},
        {1.5, 5, 9},         {4294967296.0, 5, 9}, {0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toString());
        const Bytes b = written(c.number);
        ASSERT_EQ(b.size(), c.size);
        EXPECT_EQ(b[0], c.tag);
        const auto back = readBack(b);
        ASSERT_EQ(back.size(), 1u);
        // Compared as numbers, because what was written as an integer beyond the limits is read
        // from a double.
        EXPECT_EQ(back[0].toNumber(), c.number.toNumber());
    }
}

TEST(MyByteArrayTest, mapWritesItsCountThenKeyAndValuePairs) {
    // 09 opens the map and 01 01 is its count, itself a tagged number. 04 00 01 61 is the key "a"
    // with a two-byte length, and 07 01 is true.
    EXPECT_EQ(written(Value::object({{"a", true}})), (Bytes{0x09, 0x01, 0x01, 0x04, 0x00, 0x01, 0x61, 0x07, 0x01}));
}

TEST(MyByteArrayTest, everyTagRoundTrips) {
    auto bytes = std::make_shared<pf::ByteArray>(Bytes{0, 1, 2, 255});
    auto dictionary = std::make_shared<pf::Dictionary>();
    dictionary->set(Value(5), Value("five"));
    dictionary->set(Value("k"), Value(false));
    // Holds null inside a list and lists and maps within each other, since a wrong length in an
    // inner value would shift all that follows it.
    const Value value = Value::object({
        {"small", 5}, {"short", 300}, {"int", 70000}, {"real", 2.25}, {"text", "拼音 text"},
        {"list", Value::array({1, "b", Value::null(), Value::array({true})})},
        {"yes", true}, {"no", false}, {"none", Value::null()}, {"bytes", Value(bytes)},
        {"nested", Value::object({{"deeper", Value::object({{"x", -1}})}})},
    });
    const auto back = readBack(written(value));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(deepEquals(back[0], value));

    // A dictionary reads back as a plain object with its keys as texts.
    const auto fromDictionary = readBack(written(Value(dictionary)));
    // The number key 5 is found under the text "5"; the kind of the key is lost on the way.
    EXPECT_EQ(fromDictionary.at(0).get("5").toString(), "five");
    EXPECT_FALSE(fromDictionary.at(0).get("k").toBoolean());
    // Undefined and values of kinds the encoding does not know travel as null.
    EXPECT_EQ(written(Value()), Bytes{0x08});
    EXPECT_EQ(written(Value(pf::Fn::make([] {}))), Bytes{0x08});
}

TEST(MyByteArrayTest, countsOfEverySizeTheWriterUsesReadBack) {
    // 126 and 127 lie on both sides of the step from a one-byte to a two-byte count, 32766 and
    // 32767 on both sides of the step to four bytes.
    for (std::size_t n : {126u, 127u, 32766u, 32767u, 40000u}) {
        SCOPED_TRACE(n);
        std::vector<Value> items(n, Value(1));
        // The outer list is needed because a top-level list is written as its bare elements.
        // Without it n values would come back instead of one list.
        const Value list = Value::array({Value::array(std::move(items))});
        const auto back = readBack(written(list));
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].length(), n);

        Value map = Value::object();
        for (std::size_t i = 0; i < n; ++i) map.set(std::string_view(std::to_string(i)), Value(static_cast<int>(i)));
        const auto mapBack = readBack(written(map));
        ASSERT_EQ(mapBack.size(), 1u);
        EXPECT_EQ(mapBack[0].length(), n);
        // The last entry is checked because a count read too small would lose it first.
        EXPECT_EQ(mapBack[0].get(std::string_view(std::to_string(n - 1))).toInt32(), static_cast<int>(n - 1));
    }
}

TEST(MyByteArrayTest, writesAccumulateAndATopLevelListIsItsElements) {
    MyByteArray out;
    out.writeF(Value(1));
    out.writeF(Value::array({"a", 2}));
    // The list adds no 06 tag and no count: after 01 01 for the number 1 come only the text "a"
    // and 01 02 for the number 2.
    EXPECT_EQ(out.bytes(), (Bytes{0x01, 0x01, 0x04, 0x00, 0x01, 'a', 0x01, 0x02}));
    // The buffer is source and reader at once, so reading must not disturb the bytes it still has
    // to read.
    out.readF(out);
    ASSERT_EQ(out.Arr_val.size(), 3u);
    EXPECT_EQ(out.Arr_val[1].toString(), "a");
}

TEST(MyByteArrayTest, escapedLineBreaksInTextsReadAsLineBreaks) {
    // The source text holds a backslash and an n, two characters, which come back as one line
    // break. Such a text does not survive a round trip unchanged.
    const auto back = readBack(written(Value("one\\ntwo")));
    EXPECT_EQ(back.at(0).toString(), "one\ntwo");
}

TEST(MyByteArrayTest, mapKeyThatIsNeitherTextNorNumberThrowsAndWritesNothing) {
    auto dictionary = std::make_shared<pf::Dictionary>();
    dictionary->set(Value(true), Value(1));
    MyByteArray out;
    out.writeF(Value(7));
    // The 1 in front of the dictionary could be written, yet it must not stay: a failed write
    // takes back all of its bytes and keeps those of earlier writes.
    EXPECT_THROW(out.writeF(Value::array({1, Value(dictionary)})), pf::ScriptError);
    EXPECT_EQ(out.bytes(), (Bytes{0x01, 0x07}));
}

TEST(MyByteArrayTest, hostileInputReadsAsNullWithoutHarm) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t values;
        bool lastIsNull;
    };
    Bytes deep;
    // Each 06 01 01 is a list of one element whose element is the next list, 100000 deep. Reading
    // must give up at some depth instead of exhausting the stack.
    for (int i = 0; i < 100000; ++i) deep.insert(deep.end(), {0x06, 0x01, 0x01});
    // The third field is the number of top-level values expected. The last case gives two: 04 is
    // no number tag, so the list is empty, and 01 01 is then read as the number 1.
    const Case cases[] = {
        {"int32 cut short", {0x03, 0x00, 0x01}, 1, true},
        {"text longer than the data", {0x04, 0x10, 0x00, 'a'}, 1, true},
        {"huge array count over few bytes", {0x06, 0x03, 0x7F, 0xFF, 0xFF, 0xFF, 0x01, 0x01}, 1, true},
        {"huge byte length", {0x0A, 0x03, 0x7F, 0xFF, 0xFF, 0xFF, 0x00}, 1, true},
        // A length beyond any size (2.4e24, as a double), and an infinite one.
        {"byte length beyond a size", {0x0A, 0x05, 0x44, 0xFF, 0xC3, 0x84, 0x2B, 0xD1, 0xF0, 0x72, 0x00}, 1, true},
        {"infinite byte length", {0x0A, 0x05, 0x7F, 0xF0, 0, 0, 0, 0, 0, 0, 0x00}, 1, true},
        {"not-a-number byte length reads as empty", {0x0A, 0x05, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0}, 1, false},
        {"map cut after a key", {0x09, 0x01, 0x01, 0x04, 0x00, 0x01, 'a'}, 1, true},
        {"nesting far too deep", deep, 1, true},
        {"count of another tag reads as empty", {0x06, 0x04, 0x01, 0x01}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto back = readBack(c.bytes);
        // The count shows that reading ends at a broken value: the 01 01 behind the huge array
        // count must not appear as a value of its own.
        ASSERT_EQ(back.size(), c.values);
        EXPECT_EQ(back.back().isNull(), c.lastIsNull);
    }

    // An unknown tag reads as null and reading goes on with the next byte.
    const auto back = readBack({0x0B, 0x01, 0x05});
    // Unlike a broken length, 0B costs only its own byte, so 01 05 still reads as the number 5.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back[0].isNull());
    EXPECT_EQ(back[1].toInt32(), 5);
}

TEST(MyByteArrayTest, arbitraryBytesReadWithoutHarm) {
    // Tags weighted towards the containers, so that counts and nesting get
    // their share of nonsense.
    std::mt19937 random(20240601);
    // Counts the trace calls, to show at the end that the random bytes did reach the branch for
    // unknown tags.
    int unknownTags = 0;
    CoreHooks::trace = [&](const std::string&) { ++unknownTags; };
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes(random() % 64);
        // About a third of the bytes are drawn from 6 to 10, the others from the whole byte range.
        for (auto& b : bytes) b = random() % 3 == 0 ? static_cast<std::uint8_t>(6 + random() % 5) : random() & 0xFF;
        const auto values = readBack(bytes);
        // A top-level value takes at least one byte, so there can never be more values than bytes,
        // and empty input gives none.
        EXPECT_LE(values.size(), bytes.size());
    }
    // The trace is shared by the whole program and refers to a local counter, so it must be
    // cleared before the test returns.
    CoreHooks::trace = nullptr;
    EXPECT_GT(unknownTags, 0);
}

}  // namespace
