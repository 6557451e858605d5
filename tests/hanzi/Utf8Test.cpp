// Stepping through UTF-8 text: whole code points, or single bad bytes.
#include "hanzi/Utf8.h"

#include <gtest/gtest.h>

using hanzi::Utf8;

namespace {

// Decodes one step at the start of each sample and checks its validity, length and code point,
// then encodes single units and decodes them back. The second test relies on the same Utf8::next
// that the first one pins down, so a fault in decoding shows up in both.
struct StepCase {
    std::string_view text;
    char32_t codePoint;
    std::size_t length;
    bool valid;
};

TEST(Utf8, stepsOverOneCodePointOrOneBadByte) {
    // The first row gives its length because a view made from the bare literal would end before
    // the zero byte.
    const StepCase cases[] = {
        {{"\0", 1}, 0, 1, true},
        {"a", U'a', 1, true},
        {"\xC3\xA9", U'é', 2, true},
        {"中", U'中', 3, true},
        {"\xF0\xA0\x80\x80", U'\U00020000', 4, true},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, true},
        {"\x80", 0, 1, false},              // a stray continuation byte
        {"\xC0\x80", 0, 1, false},          // overlong
        {"\xE0\x80\x80", 0, 1, false},      // overlong
        {"\xED\xA0\x80", 0, 1, false},      // an encoded surrogate half
        {"\xF4\x90\x80\x80", 0, 1, false},  // above U+10FFFF
        {"\xE4\xB8", 0, 1, false},          // cut short
        {"\xE4\x41\x41", 0, 1, false},      // continuation missing
        {"\xFF", 0, 1, false},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        const Utf8::Step step = Utf8::next(c.text, 0);
        EXPECT_EQ(step.valid, c.valid);
        EXPECT_EQ(step.length, c.length);
        // Rows for bad bytes carry 0 only as a filler, so the code point is not compared there.
        if (c.valid) {
            EXPECT_EQ(step.codePoint, c.codePoint);
        }
    }
}

TEST(Utf8, appendsBasicPlaneUnitsThatDecodeBack) {
    // The units stand on both sides of each change in length: 0x7F takes one byte, 0x80 and 0x7FF
    // two, 0x800 three.
    for (char16_t unit : {u'\0', u'a', u'\x7f', u'\x80', u'é', u'\x7ff', u'\x800', u'中', u'\xFFFD', u'\xFFFF'}) {
        std::string out;
        Utf8::appendBasic(out, unit);
        const Utf8::Step step = Utf8::next(out, 0);
        EXPECT_TRUE(step.valid);
        EXPECT_EQ(step.length, out.size());
        EXPECT_EQ(step.codePoint, unit);
    }
}

}  // namespace
