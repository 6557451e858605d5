// The stored-file wrapper: its byte layout, its filler kinds, and refusal of
// truncated or malformed files.
#include <gtest/gtest.h>

#include <deque>

#include "platform/classic/StoredFile.h"
#include "platform/dyn/Amf3.h"

namespace pf::classic {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks both directions of the stored-file wrapper against one small payload and byte sequences
// spelled out by hand. A file is a big-endian 16-bit word length, the word, a filler whose size
// depends on that word, and the payload as an AMF 3 byte array. Several tests glue a hand-made
// head to amfPayload() with concat and pass the result to the reader; the others write a file
// first, damage it, or feed the filler generator a fixed list of draws.
const Bytes kPayload = {0x7F, 'E', 'L', 'F', 0x00, 0xFF, 0x10};

// The AMF 3 byte array of kPayload: marker 0x0C, length 7 as (7 << 1) | 1, the bytes.
Bytes amfPayload() {
    Bytes out = {0x0C, 0x0F};
    out.insert(out.end(), kPayload.begin(), kPayload.end());
    return out;
}

Bytes concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(StoredFileTest, eachKindWritesItsWordAndFillerBeforeTheByteArray) {
    struct Case {
        StoredFile::Filler filler;
        Bytes head;
    };
    // A Byte number takes one byte and an Int number four, high byte first: 49999 is 0xC34F, hence
    // 00 00 C3 4F. A Utf filler carries its own 16-bit byte length, 00 01 before the single M.
    const Case cases[] = {
        {{StoredFile::Kind::Byte, 42, ""}, {0x00, 0x04, 'b', 'y', 't', 'e', 42}},
        {{StoredFile::Kind::Int, 49999, ""}, {0x00, 0x03, 'i', 'n', 't', 0x00, 0x00, 0xC3, 0x4F}},
        {{StoredFile::Kind::Utf, 0, "M"}, {0x00, 0x03, 'U', 'T', 'F', 0x00, 0x01, 'M'}},
    };
    for (const Case& c : cases) {
        const Bytes file = StoredFile::write(kPayload, c.filler);
        EXPECT_EQ(file, concat(c.head, amfPayload())) << StoredFile::kindWord(c.filler.kind);
        EXPECT_EQ(StoredFile::read(file), kPayload) << StoredFile::kindWord(c.filler.kind);
    }
}

TEST(StoredFileTest, readerSkipsExactlyTheFillerOfItsKindAndNothingForOtherWords) {
    struct Case {
        const char* what;
        Bytes head;
    };
    // The int filler is two copies of the array's opening bytes 0C 0F, so a reader that searched
    // for the marker instead of counting four bytes would start too early. The UTF filler stops
    // inside a character, which must not matter: only its length of 3 counts.
    const Case cases[] = {
        {"int skips four bytes", {0x00, 0x03, 'i', 'n', 't', 0x0C, 0x0F, 0x0C, 0x0F}},
        {"UTF skips a string", {0x00, 0x03, 'U', 'T', 'F', 0x00, 0x03, 'M', 0xE4, 0xB8}},
        {"an unknown word skips nothing", {0x00, 0x04, 'w', 'o', 'r', 'd'}},
        {"an empty word skips nothing", {0x00, 0x00}},
    };
    for (const Case& c : cases) EXPECT_EQ(StoredFile::read(concat(c.head, amfPayload())), kPayload) << c.what;
}

TEST(StoredFileTest, bytesAfterTheByteArrayAreIgnored) {
    const Bytes file = concat(StoredFile::write(kPayload, {StoredFile::Kind::Byte, 1, ""}), {0x06, 0x03, 'x'});
    EXPECT_EQ(StoredFile::read(file), kPayload);
}

TEST(StoredFileTest, everyTruncationFailsWithAReason) {
    for (auto kind : {StoredFile::Kind::Byte, StoredFile::Kind::Int, StoredFile::Kind::Utf}) {
        const Bytes file = StoredFile::write(kPayload, {kind, 7, "Mxyz"});
        // Each proper prefix is tried, from the empty file to one byte short. For Byte that makes
        // 16 cuts: 2 + 4 for the word, 1 of filler, 9 of array.
        for (std::size_t length = 0; length < file.size(); ++length) {
            std::string error;
            const auto payload = StoredFile::read(std::span(file).first(length), &error);
            EXPECT_FALSE(payload) << StoredFile::kindWord(kind) << " cut at " << length;
            EXPECT_EQ(error.rfind("stored file: ", 0), 0u) << error;
        }
    }
}

TEST(StoredFileTest, aPayloadThatIsNoByteArrayIsRefused) {
    const Bytes text = amf3::encode(Value("not a module"));
    std::string error;
    EXPECT_FALSE(StoredFile::read(concat({0x00, 0x04, 'b', 'y', 't', 'e', 0}, text), &error));
    EXPECT_EQ(error, "stored file: the payload is String, not a byte array");
}

TEST(StoredFileTest, aCyclicPayloadIsRefusedWithoutLeaking) {
    // An array holding 7 and itself; LeakSanitizer sees it if the refusal keeps the cycle.
    std::string error;
    // After the byte filler 0 come 09 05 (array of two), 01 (no named part), 04 07 (the int 7) and
    // 0A 00, a reference to object 0, the array itself.
    EXPECT_FALSE(StoredFile::read(Bytes{0x00, 0x04, 'b', 'y', 't', 'e', 0, 0x09, 0x05, 0x01, 0x04, 0x07, 0x0A, 0x00},
                                  &error));
    EXPECT_EQ(error, "stored file: the payload is Array, not a byte array");
}

TEST(StoredFileTest, anEmptyByteArrayReadsAsNoBytes) {
    const auto payload = StoredFile::read(StoredFile::write({}, {StoredFile::Kind::Byte, 0, ""}));
    // An empty payload is still a result, distinct from the missing one that a refusal gives.
    ASSERT_TRUE(payload);
    EXPECT_TRUE(payload->empty());
}

TEST(StoredFileTest, randomFillerFollowsTheWritersDraws) {
    struct Case {
        std::deque<double> draws;
        StoredFile::Kind kind;
        std::int32_t number;
        std::string text;
    };
    // The numbers fit scaling and cutting off the fraction: 0.505 * 100 gives 50, 0.99999 * 50000
    // gives 49999, and 0.00655 * 10000 gives the character code 65.
    const Case cases[] = {
        {{0.2, 0.505}, StoredFile::Kind::Byte, 50, ""},
        {{0.5, 0.3, 0.99999}, StoredFile::Kind::Int, 49999, ""},
        {{0.5, 0.7, 0.4}, StoredFile::Kind::Utf, 0, "M"},
        // Two more characters, codes 65 and 1000, then a draw of 0.5 ends it.
        {{0.9, 0.9, 0.6, 0.00655, 0.51, 0.10001, 0.5}, StoredFile::Kind::Utf, 0, "MA\xCF\xA8"},
    };
    for (const Case& c : cases) {
        auto draws = c.draws;
        const auto filler = StoredFile::randomFiller([&] {
            const double d = draws.front();
            draws.pop_front();
            return d;
        });
        // No draw may be left over, so the count of draws is checked along with their order.
        EXPECT_TRUE(draws.empty());
        EXPECT_EQ(filler.kind, c.kind);
        if (c.kind == StoredFile::Kind::Utf)
            EXPECT_EQ(filler.text, c.text);
        else
            EXPECT_EQ(filler.number, c.number);
    }
}

TEST(StoredFileTest, aWrittenFileWithARandomFillerReadsBack) {
    for (int i = 0; i < 20; ++i) EXPECT_EQ(StoredFile::read(StoredFile::write(kPayload)), kPayload);
}

}  // namespace
}  // namespace pf::classic
