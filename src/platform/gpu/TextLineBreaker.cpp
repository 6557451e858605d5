// Line breaking for word-wrapped text: the break rules of Chinese and
// Latin text and the greedy filling of lines.
#include "platform/gpu/TextLineBreaker.h"

#include <map>
#include <string>
#include <utility>

namespace pf::gpu {

namespace {

// Measured widths are sums of rounded glyph advances; this much over the
// line's width still fits.
constexpr double kFitTolerance = 0.01;

// Punctuation that closes a phrase stays with the text before it, so no line
// starts with it; Latin marks are included because they follow CJK text too.
constexpr std::u32string_view kClosing = U"，。、；：？！”’）》」』】〉〕〗〙〛｝］．・,.;:?!)]}%";
// Punctuation that opens a phrase stays with the text after it.
constexpr std::u32string_view kOpening = U"“‘（《「『【〈〔〖〘〚｛［([{";

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

// Scripts written without spaces between words: CJK ideographs, kana,
// hangul, CJK punctuation and full-width forms.
bool isCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// One code point of a paragraph and where its bytes are.
struct Glyph {
    char32_t cp;
    std::size_t run;
    std::size_t begin;
    std::size_t end;
};

// Reads the code point at `i`; a malformed byte reads as one U+FFFD of one
// byte, so the bytes themselves stay as they are.
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char b0 = byte(0);
    length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (length == 1) return b0;
    bool valid = length != 0 && i + length <= s.size();
    for (std::size_t k = 1; valid && k < length; ++k) valid = (byte(k) & 0xC0) == 0x80;
    if (!valid) {
        length = 1;
        return U'\uFFFD';
    }
    char32_t cp = b0 & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (byte(k) & 0x3F);
    return cp;
}

}  // namespace

bool TextLineBreaker::mayBreakBetween(char32_t before, char32_t after) {
    if (kClosing.find(after) != std::u32string_view::npos) return false;
    if (kOpening.find(before) != std::u32string_view::npos) return false;
    // Spaces hang at the end of the line they follow.
    if (isSpace(after)) return false;
    if (isSpace(before)) return true;
    return isCjk(before) || isCjk(after);
}

std::vector<TextLineBreaker::Line> TextLineBreaker::breakLines(const std::vector<std::string_view>& runs,
                                                               double maxWidth, const Measure& measure) {
    std::vector<Glyph> glyphs;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        for (std::size_t i = 0; i < runs[r].size();) {
            std::size_t length = 1;
            const char32_t cp = decodeAt(runs[r], i, length);
            glyphs.push_back({cp, r, i, i + length});
            i += length;
        }
    }
    const std::size_t n = glyphs.size();

    auto spansOf = [&](std::size_t from, std::size_t to) {
        Line line;
        for (std::size_t k = from; k < to; ++k) {
            const Glyph& g = glyphs[k];
            if (!line.empty() && line.back().run == g.run && line.back().end == g.begin) line.back().end = g.end;
            else line.push_back({g.run, g.begin, g.end});
        }
        return line;
    };
    if (!(maxWidth > 0) || n == 0) return {spansOf(0, n)};

    // Lines are filled by the sum of their glyphs' widths (each glyph measured
    // once); the width of the line as drawn then has the last word.
    std::map<std::pair<std::size_t, std::string_view>, double> glyphWidths;
    auto glyphWidth = [&](std::size_t k) {
        const Glyph& g = glyphs[k];
        const std::pair key{g.run, runs[g.run].substr(g.begin, g.end - g.begin)};
        auto it = glyphWidths.find(key);
        if (it == glyphWidths.end()) it = glyphWidths.emplace(key, measure(key.first, key.second)).first;
        return it->second;
    };
    auto drawnWidth = [&](std::size_t from, std::size_t to) {
        double w = 0;
        for (const Span& s : spansOf(from, to)) w += measure(s.run, runs[s.run].substr(s.begin, s.end - s.begin));
        return w;
    };
    auto visibleEnd = [&](std::size_t from, std::size_t to) {
        while (to > from && isSpace(glyphs[to - 1].cp)) --to;
        return to;
    };
    std::vector<bool> breakBefore(n, false);
    for (std::size_t k = 1; k < n; ++k) breakBefore[k] = mayBreakBetween(glyphs[k - 1].cp, glyphs[k].cp);

    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < n) {
        // Where this line may end, in order: after whole words, or after
        // single glyphs of a word too wide for any line.
        std::vector<std::size_t> ends;
        double width = 0;
        for (std::size_t k = pos; k < n;) {
            std::size_t wordEnd = k + 1;
            while (wordEnd < n && !breakBefore[wordEnd]) ++wordEnd;
            double full = 0, visible = 0;
            for (std::size_t j = k; j < wordEnd; ++j) {
                full += glyphWidth(j);
                if (!isSpace(glyphs[j].cp)) visible = full;
            }
            if (width + visible <= maxWidth + kFitTolerance) {
                width += full;
                ends.push_back(wordEnd);
                k = wordEnd;
                continue;
            }
            if (ends.empty()) {
                double w = 0;
                std::size_t c = k;
                do {
                    w += glyphWidth(c++);
                    ends.push_back(c);
                } while (c < wordEnd && w + glyphWidth(c) <= maxWidth + kFitTolerance);
            }
            break;
        }
        std::size_t end = ends.back();
        while (drawnWidth(pos, visibleEnd(pos, end)) > maxWidth + kFitTolerance) {
            if (ends.size() > 1) {
                ends.pop_back();
                end = ends.back();
                continue;
            }
            // Even one word is wider as drawn than its glyphs' sum: give up
            // glyphs, keeping at least one.
            const std::size_t visible = visibleEnd(pos, end);
            if (visible <= pos + 1) break;
            end = visible - 1;
        }
        lines.push_back(spansOf(pos, visibleEnd(pos, end)));
        pos = end;
    }
    return lines;
}

}  // namespace pf::gpu
