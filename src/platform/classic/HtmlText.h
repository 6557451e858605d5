#pragma once
// The HTML subset of classic text fields, read into runs: <font size color
// face>, <b>, <i>, <u>, <br>, <p align>, <a href> (the href becomes the run's
// url), character entities, and other tags skipped with their text kept.
// Sizes may be relative ("+2", "-1"); colours are "#RRGGBB". Bad markup
// (unclosed tags, stray ">", unknown entities) reads as well as it can and
// never fails: what a tag cannot say stays text or is dropped.
#include <string>
#include <string_view>
#include <vector>
#include "platform/classic/TextRun.h"

namespace pf::classic {

class HtmlText {
public:
    // Adjacent runs of one format are merged.
    static std::vector<TextRun> parse(std::string_view html, const TextFormat& base);
    // The runs' plain text (breaks as "\n").
    static std::string plainText(const std::vector<TextRun>& runs);
};

}  // namespace pf::classic
