#pragma once
// MovieLabel: the centred line of text the app's own movie modules (the
// logo, the lesson movies) draw on their stage, white and bold unless asked
// otherwise.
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
    field->setSelectable(false);
    field->setY(y);
    return field;
}

}  // namespace movies
