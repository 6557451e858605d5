#pragma once
// A stretch of classic text in one format. A run whose text is "\n" is a
// line break (from <br>, a paragraph's end or a newline in the source).
#include <string>
#include "platform/classic/TextFormat.h"

namespace pf::classic {

struct TextRun {
    std::string text;
    TextFormat format;
    bool isBreak() const { return text == "\n"; }
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

}  // namespace pf::classic
