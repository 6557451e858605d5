#pragma once
// Where the lines of a word-wrapped paragraph end, for both kinds of text
// field. Chinese is written without spaces, so a line may end between any
// two CJK characters and between CJK and Latin text; Latin words break only
// at spaces. A line never starts with closing punctuation ("，。》" ...) nor
// ends with opening punctuation ("《“" ...), and a word is broken inside only
// when it alone is wider than the line. A paragraph may mix formats, so it
// comes as runs and a line may end inside a run.
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace pf::gpu {

class TextLineBreaker {
public:
    // Bytes [begin, end) of run `run`'s text, all on one line.
    struct Span {
        std::size_t run = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
        friend bool operator==(const Span&, const Span&) = default;
    };
    // The spans of one line, left to right; empty for a line of spaces only.
    using Line = std::vector<Span>;
    // The width in pixels of `text` drawn in the format of run `run`.
    using Measure = std::function<double(std::size_t run, std::string_view text)>;

    // The lines of the paragraph made of `runs` (no line breaks in them), each
    // at most `maxWidth` pixels wide where the text allows it; 0 or less
    // means one line. Spaces where a wrapped line ends are left out of it.
    static std::vector<Line> breakLines(const std::vector<std::string_view>& runs, double maxWidth,
                                        const Measure& measure);

    // Whether a line may end between the code points `before` and `after`.
    static bool mayBreakBetween(char32_t before, char32_t after);
};

}  // namespace pf::gpu
