// Byte order, cursor rules, texts, code pages, zlib and AMF 3 in place.
#include "platform/dyn/ByteArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"

namespace pf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The new array starts at position 0, which tests such as the readUTF one rely on when they read
// without calling setPosition first.
ByteArray bytesOf(Bytes b) { return ByteArray(std::move(b)); }

// Runs `f` and returns the ScriptError text it throws ("" when it throws none).
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ScriptError& e) {
        return e.what();
    }
    return "";
}

// One row per value width. Only the big-endian bytes are listed, because the loop derives the
// little-endian form from them.
struct WidthCase {
    const char* name;
    std::function<void(ByteArray&)> write;
    Bytes big;
    // Every reader returns double so that all widths fit one table; double holds each expected
    // value exactly, even 4294967294, so plain equality is enough.
    std::function<double(ByteArray&)> read;
    double expected;
};

TEST(ByteArrayTest, everyWidthWritesAndReadsInBothByteOrders) {
    // The byte rows pin truncation and sign: 0x1FF keeps its low eight bits, 0xFF, which readByte
    // gives back as -1, while the same stored byte comes back as 255 from readUnsignedByte.
    const std::vector<WidthCase> cases = {
        {"boolean", [](ByteArray& b) { b.writeBoolean(true); }, {0x01},
         [](ByteArray& b) { return b.readBoolean() ? 1.0 : 0.0; }, 1},
        {"byte", [](ByteArray& b) { b.writeByte(0x1FF); }, {0xFF}, [](ByteArray& b) { return b.readByte(); }, -1},
        {"unsigned byte", [](ByteArray& b) { b.writeByte(-1); }, {0xFF},
         [](ByteArray& b) { return b.readUnsignedByte(); }, 255},
        {"short", [](ByteArray& b) { b.writeShort(-2); }, {0xFF, 0xFE}, [](ByteArray& b) { return b.readShort(); },
         -2},
        {"unsigned short", [](ByteArray& b) { b.writeShort(0x1234); }, {0x12, 0x34},
         [](ByteArray& b) { return b.readUnsignedShort(); }, 0x1234},
        {"int", [](ByteArray& b) { b.writeInt(-2); }, {0xFF, 0xFF, 0xFF, 0xFE},
         [](ByteArray& b) { return b.readInt(); }, -2},
        {"unsigned int", [](ByteArray& b) { b.writeUnsignedInt(0xFFFFFFFEu); }, {0xFF, 0xFF, 0xFF, 0xFE},
         [](ByteArray& b) { return b.readUnsignedInt(); }, 4294967294.0},
        {"float", [](ByteArray& b) { b.writeFloat(1.5); }, {0x3F, 0xC0, 0x00, 0x00},
         [](ByteArray& b) { return b.readFloat(); }, 1.5},
        {"double", [](ByteArray& b) { b.writeDouble(-2.5); }, {0xC0, 0x04, 0, 0, 0, 0, 0, 0},
         [](ByteArray& b) { return b.readDouble(); }, -2.5},
    };
    for (const auto& c : cases) {
        for (Endian endian : {Endian::Big, Endian::Little}) {
            SCOPED_TRACE(std::string(c.name) + (endian == Endian::Big ? " big" : " little"));
            ByteArray b;
            b.setEndian(endian);
            c.write(b);
            Bytes expected = c.big;
            // Reversing the whole buffer is right only because each row writes a single value:
            // 0x12 0x34 becomes 0x34 0x12, and one-byte rows stay as they are.
            if (endian == Endian::Little) std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(b.bytes(), expected);
            EXPECT_EQ(b.position(), expected.size());
            // The write left the cursor at the end, so it must be rewound before the value can be
            // read back.
            b.setPosition(0);
            EXPECT_EQ(c.read(b), c.expected);
            EXPECT_EQ(b.bytesAvailable(), 0u);
        }
    }
}

TEST(ByteArrayTest, bigEndianIsTheDefault) {
    ByteArray b;
    EXPECT_EQ(b.endian(), Endian::Big);
    // Four different bytes make the order visible; little-endian would give 4, 3, 2, 1.
    b.writeInt(0x01020304);
    EXPECT_EQ(b.bytes(), (Bytes{1, 2, 3, 4}));
}

TEST(ByteArrayTest, readPastTheEndFailsAndKeepsThePosition) {
    // Each reader must raise the same end-of-file text and leave the cursor where it was, so a
    // caller can retry once more data has arrived.
    const std::vector<std::pair<const char*, std::function<void(ByteArray&)>>> reads = {
        {"readBoolean", [](ByteArray& b) { b.readBoolean(); }},
        {"readByte", [](ByteArray& b) { b.readByte(); }},
        {"readShort", [](ByteArray& b) { b.readShort(); }},
        {"readUnsignedShort", [](ByteArray& b) { b.readUnsignedShort(); }},
        {"readInt", [](ByteArray& b) { b.readInt(); }},
        {"readUnsignedInt", [](ByteArray& b) { b.readUnsignedInt(); }},
        {"readFloat", [](ByteArray& b) { b.readFloat(); }},
        {"readDouble", [](ByteArray& b) { b.readDouble(); }},
        {"readUTF", [](ByteArray& b) { b.readUTF(); }},
        {"readUTFBytes", [](ByteArray& b) { b.readUTFBytes(2); }},
        {"readMultiByte", [](ByteArray& b) { b.readMultiByte(2, "gbk"); }},
        {"readBytes", [](ByteArray& b) {
             ByteArray target;
             b.readBytes(target, 0, 2);
         }},
        {"readObject", [](ByteArray& b) { b.readObject(); }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        // Position 2 of 3: one byte left, and for readUTF a length byte that
        // claims more than is there.
        ByteArray b = bytesOf({0x00, 0x00, 0x09});
        b.setPosition(2);
        // One byte is left at position 2, enough for these two readers to succeed, so they start
        // at 3, exactly at the end.
        if (std::string(name) == "readBoolean" || std::string(name) == "readByte") b.setPosition(3);
        std::size_t before = b.position();
        EXPECT_EQ(errorOf([&] { read(b); }), "End of file was encountered.");
        EXPECT_EQ(b.position(), before);
    }
}

TEST(ByteArrayTest, readUTFWithTooShortBodyKeepsPositionBeforeItsLength) {
    // The length 5 can be read, but only two body bytes follow. The failure therefore comes after
    // the prefix was decoded, and the cursor must still be back at 0, not at 2.
    ByteArray b = bytesOf({0x00, 0x05, 'a', 'b'});
    EXPECT_EQ(errorOf([&] { b.readUTF(); }), "End of file was encountered.");
    EXPECT_EQ(b.position(), 0u);
}

TEST(ByteArrayTest, writesOverwriteAtThePositionAndZeroFillPastTheEnd) {
    ByteArray b = bytesOf({1, 2, 3, 4});
    b.setPosition(1);
    // Overwrites the 2 and the 3 in place; the length stays 4.
    b.writeShort(0x0909);
    EXPECT_EQ(b.bytes(), (Bytes{1, 9, 9, 4}));
    // A position beyond the length is allowed and doesn't grow the buffer by itself. The available
    // count has to be 0 here, where an unsigned 4 - 6 would wrap to a huge number.
    b.setPosition(6);
    EXPECT_EQ(b.bytesAvailable(), 0u);
    // The write at index 6 first fills indexes 4 and 5 with zeros, giving length 7.
    b.writeByte(7);
    EXPECT_EQ(b.bytes(), (Bytes{1, 9, 9, 4, 0, 0, 7}));
    EXPECT_EQ(b.position(), 7u);
}

TEST(ByteArrayTest, growthBeyondTheLargestLengthFailsInsteadOfWrapping) {
    // Chosen so that adding a small size wraps: huge + 4 is 2 in size_t, which equals the current
    // length, so a check on the wrapped sum would believe that the int fits.
    constexpr std::size_t huge = std::numeric_limits<std::size_t>::max() - 1;
    ByteArray b = bytesOf({1, 2});
    b.setPosition(huge);
    EXPECT_NE(errorOf([&] { b.writeInt(5); }), "");
    EXPECT_NE(errorOf([&] { b.setLength(huge); }), "");
    EXPECT_EQ(b.bytes(), (Bytes{1, 2}));
    b.setPosition(0);
    ByteArray target;
    // The source does hold two bytes, so the failure comes from the target range, where huge + 2
    // wraps to 0. Neither the source cursor nor the target may change.
    EXPECT_NE(errorOf([&] { b.readBytes(target, huge, 2); }), "");
    EXPECT_EQ(b.position(), 0u);
    EXPECT_EQ(target.length(), 0u);
}

TEST(ByteArrayTest, settingLengthGrowsWithZerosOrTruncatesAndClampsPosition) {
    ByteArray b = bytesOf({1, 2, 3});
    b.setPosition(3);
    // Growing leaves the cursor at 3; the later cut to length 1 pulls it back to 1.
    b.setLength(5);
    EXPECT_EQ(b.bytes(), (Bytes{1, 2, 3, 0, 0}));
    EXPECT_EQ(b.position(), 3u);
    b.setLength(1);
    EXPECT_EQ(b.bytes(), (Bytes{1}));
    EXPECT_EQ(b.position(), 1u);
    b.clear();
    EXPECT_EQ(b.length(), 0u);
    EXPECT_EQ(b.position(), 0u);
}

TEST(ByteArrayTest, readBytesWritesAtTheTargetOffsetAndLeavesItsPosition) {
    ByteArray source = bytesOf({1, 2, 3, 4, 5});
    source.setPosition(1);
    ByteArray target = bytesOf({9, 9});
    target.setPosition(1);
    // Takes 2 and 3 from the source cursor and puts them at target index 3. Index 2 lies in the
    // gap beyond the old length and becomes 0. Only the source cursor moves.
    source.readBytes(target, 3, 2);
    EXPECT_EQ(target.bytes(), (Bytes{9, 9, 0, 2, 3}));
    EXPECT_EQ(target.position(), 1u);
    EXPECT_EQ(source.position(), 3u);
    // Length 0 takes everything that remains.
    ByteArray rest;
    source.readBytes(rest);
    EXPECT_EQ(rest.bytes(), (Bytes{4, 5}));
    EXPECT_EQ(source.bytesAvailable(), 0u);
}

TEST(ByteArrayTest, writeBytesClampsOffsetAndLengthAndMayCopyItself) {
    ByteArray source = bytesOf({1, 2, 3, 4});
    ByteArray out;
    out.writeBytes(source, 1, 2);
    EXPECT_EQ(out.bytes(), (Bytes{2, 3}));
    // Only one byte exists from offset 3, so the requested 100 is cut to 1. An offset beyond the
    // end, as in the next call, copies nothing and raises no error.
    out.writeBytes(source, 3, 100);
    EXPECT_EQ(out.bytes(), (Bytes{2, 3, 4}));
    out.writeBytes(source, 100);
    EXPECT_EQ(out.bytes(), (Bytes{2, 3, 4}));
    // Source and destination are the same growing buffer: the count must be fixed at 3 before the
    // growth, and the bytes must survive a reallocation.
    out.writeBytes(out);
    EXPECT_EQ(out.bytes(), (Bytes{2, 3, 4, 2, 3, 4}));
}

TEST(ByteArrayTest, utfTextsCarryA16BitLengthAndRefuseMoreThan65535Bytes) {
    ByteArray b;
    // The prefix counts bytes, not characters: two characters of three UTF-8 bytes each give 0x00
    // 0x06.
    b.writeUTF("拼音");
    EXPECT_EQ(b.bytes(), (Bytes{0x00, 0x06, 0xE6, 0x8B, 0xBC, 0xE9, 0x9F, 0xB3}));
    b.setPosition(0);
    EXPECT_EQ(b.readUTF(), "拼音");

    ByteArray big;
    big.writeUTF(std::string(65535, 'x'));
    EXPECT_EQ(big.length(), 65537u);
    // 65536 no longer fits 16 bits. The unchanged length shows that the refusal comes before even
    // the prefix is written.
    EXPECT_NE(errorOf([&] { big.writeUTF(std::string(65536, 'x')); }), "");
    EXPECT_EQ(big.length(), 65537u);
}

TEST(ByteArrayTest, readUTFBytesSkipsAByteOrderMarkAndEndsAtNulButTakesAllBytes) {
    ByteArray b = bytesOf({0xEF, 0xBB, 0xBF, 'a', 'b', 0x00, 'c', 'd'});
    // Of the seven bytes, three are the mark, "ab" is kept, and the NUL ends the text. The 'c'
    // behind it is dropped but still consumed, so the next read starts at 'd'.
    EXPECT_EQ(b.readUTFBytes(7), "ab");
    EXPECT_EQ(b.position(), 7u);
    EXPECT_EQ(b.readUTFBytes(1), "d");
}

TEST(ByteArrayTest, malformedUtf8BecomesReplacementCharacters) {
    // 0xC3 lacks its continuation byte and becomes one replacement, while 'b' survives. 0xED 0xA0
    // 0x80 encodes a surrogate, which UTF-8 forbids, and gives one replacement per byte; 0xFF adds
    // the last.
    ByteArray b = bytesOf({'a', 0xC3, 'b', 0xED, 0xA0, 0x80, 0xFF});
    EXPECT_EQ(b.readUTFBytes(7), "a\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD");
}

TEST(ByteArrayTest, multiByteReadsAndWritesTheChineseCodePages) {
    const Bytes gbk = {0xD6, 0xD0, 0xCE, 0xC4, 0xE9, 0x46};  // 中文镕; 镕 is GBK beyond GB 2312
    // The GB 2312 names must also handle the third character, so all four names behave as GBK, and
    // the case of the name doesn't matter.
    for (const char* charset : {"gb2312", "cn-gb", "gbk", "GBK"}) {
        SCOPED_TRACE(charset);
        ByteArray b = bytesOf(gbk);
        EXPECT_EQ(b.readMultiByte(6, charset), "中文镕");
        ByteArray out;
        out.writeMultiByte("中文镕", charset);
        EXPECT_EQ(out.bytes(), gbk);
    }
    ByteArray utf = bytesOf({0xE4, 0xB8, 0xAD});
    EXPECT_EQ(utf.readMultiByte(3, "utf-8"), "中");
    utf.setPosition(0);
    // An unknown charset name falls back to UTF-8 instead of failing.
    EXPECT_EQ(utf.readMultiByte(3, "no-such-charset"), "中");
}

TEST(ByteArrayTest, multiByteReplacesWhatTheCodePageLacks) {
    // 0xFF is no lead byte, 0x81 has an invalid trail byte, and 0xCE has none at all. The 0x20
    // after 0x81 is kept as a space, so a bad lead doesn't swallow the next character.
    ByteArray bad = bytesOf({0xD6, 0xD0, 0xFF, 0x81, 0x20, 0xCE});
    EXPECT_EQ(bad.readMultiByte(6, "gbk"), "中\uFFFD\uFFFD \uFFFD");
    ByteArray out;
    // The emoji becomes a single '?', though it takes four bytes in UTF-8.
    out.writeMultiByte("a😀中", "cn-gb");
    EXPECT_EQ(out.bytes(), (Bytes{'a', '?', 0xD6, 0xD0}));
}

TEST(ByteArrayTest, compressAndUncompressRoundTripInBothForms) {
    for (auto algorithm : {CompressionAlgorithm::Zlib, CompressionAlgorithm::Deflate}) {
        ByteArray b;
        for (int i = 0; i < 1000; ++i) b.writeUTFBytes("拼音 pinyin ");
        Bytes original = b.bytes();
        b.compress(algorithm);
        EXPECT_LT(b.length(), original.size());
        // compress leaves the cursor at the end and uncompress puts it at 0. No rewind is needed
        // in between, because uncompress works on the whole buffer.
        EXPECT_EQ(b.position(), b.length());
        if (algorithm == CompressionAlgorithm::Zlib) {
            // 0x78 opens the zlib header; raw deflate has no header, so its first byte isn't
            // checked.
            EXPECT_EQ(b.bytes()[0], 0x78);
        }
        b.uncompress(algorithm);
        EXPECT_EQ(b.bytes(), original);
        EXPECT_EQ(b.position(), 0u);
    }
}

TEST(ByteArrayTest, uncompressOfBadOrTruncatedDataFailsAndKeepsTheBytes) {
    ByteArray good;
    good.writeUTFBytes(std::string(5000, 'z'));
    good.compress();
    // A zlib stream ends in a four-byte checksum, so cutting three bytes leaves the compressed
    // data whole. The input must still be refused because the stream never finishes.
    Bytes truncated(good.bytes().begin(), good.bytes().end() - 3);
    for (const Bytes& input : {Bytes{1, 2, 3, 4, 5}, truncated, Bytes{}}) {
        ByteArray b(input);
        // A cursor in the middle, 2 for the five-byte input, shows that a failure neither rewinds
        // it nor moves it to the end.
        b.setPosition(input.size() / 2);
        EXPECT_NE(errorOf([&] { b.uncompress(); }), "");
        EXPECT_EQ(b.bytes(), input);
        EXPECT_EQ(b.position(), input.size() / 2);
    }
}

TEST(ByteArrayTest, objectsAreWrittenAndReadInPlaceOneAfterAnother) {
    ByteArray b;
    b.writeUTF("byte");
    // Objects share the buffer with plain writes, so readObject must consume exactly one value;
    // otherwise the string after it would be misread.
    b.writeObject(Value::object({{"ver", 3}}));
    b.writeObject(Value("tail"));
    b.setPosition(0);
    EXPECT_EQ(b.readUTF(), "byte");
    Value first = b.readObject();
    EXPECT_EQ(first.get("ver").toInt32(), 3);
    EXPECT_EQ(b.readObject().toString(), "tail");
    EXPECT_EQ(b.bytesAvailable(), 0u);
}

TEST(ByteArrayTest, readObjectOfMalformedDataFailsAndKeepsThePosition) {
    // From position 1 this is an AMF 3 array of two elements (0x05 >> 1) with an empty key list,
    // whose first integer has no data. From position 0 the marker 0xAA is unknown, so only some
    // error is required.
    ByteArray b = bytesOf({0xAA, 0x09, 0x05, 0x01, 0x04});
    b.setPosition(1);
    EXPECT_EQ(errorOf([&] { b.readObject(); }), "End of file was encountered.");
    EXPECT_EQ(b.position(), 1u);
    b.setPosition(0);
    EXPECT_NE(errorOf([&] { b.readObject(); }), "");
    EXPECT_EQ(b.position(), 0u);
}

TEST(ByteArrayTest, toStringReadsTheWholeBufferAsUtf8) {
    ByteArray b = bytesOf({0xEF, 0xBB, 0xBF, 'o', 'k'});
    // A read from the cursor would give only "k"; toString ignores the position and also drops the
    // byte order mark.
    b.setPosition(4);
    EXPECT_EQ(b.toString(), "ok");
}

}  // namespace
}  // namespace pf
