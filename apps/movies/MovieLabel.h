#pragma once
// MovieLabel: the centred line of text the app's own movie modules (the
// logo, the lesson movies) draw on their stage, white and bold unless asked
// otherwise. A line wider than its box is drawn smaller until it fits, so a
// long title stays whole inside its card.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/classic/TextField.h"

namespace movies {

inline std::shared_ptr<pf::classic::TextField> label(const std::string& text, double size, double y, double width,
                                                     std::uint32_t colour = 0xFFFFFF, bool bold = true) {
    auto field = std::make_shared<pf::classic::TextField>();
    pf::classic::TextFormat format;
    format.size = size;
    format.color = colour;
    format.bold = bold;
    format.align = "center";
    field->setDefaultTextFormat(format);
    field->setBoxSize(width, size * 1.5);
    field->setText(text);
    // Room for the glyphs' own edges inside the box.
    const double room = width - 8;
    if (const double w = field->textWidth(); w > room && room > 0) {
        format.size = std::floor(size * room / w);
        field->setDefaultTextFormat(format);
        field->setText(text);
        // The smaller line keeps the middle of the line it replaces.
        const double smaller = *format.size;
        field->setBoxSize(width, smaller * 1.5);
        y += (size - smaller) * 0.75;
    }
    field->setSelectable(false);
    field->setY(y);
    return field;
}

}  // namespace movies
