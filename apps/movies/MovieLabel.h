#pragma once
// MovieLabel: the white, bold, centred title line the app's own movie
// modules (the logo, the placeholder lesson movies) draw on their stage.
#include <memory>
#include <string>

#include "platform/classic/TextField.h"

namespace movies {

inline std::shared_ptr<pf::classic::TextField> label(const std::string& text, double size, double y, double width) {
    auto field = std::make_shared<pf::classic::TextField>();
    pf::classic::TextFormat format;
    format.size = size;
    format.color = 0xFFFFFF;
    format.bold = true;
    format.align = "center";
    field->setDefaultTextFormat(format);
    field->setBoxSize(width, size * 1.5);
    field->setText(text);
    field->setSelectable(false);
    field->setY(y);
    return field;
}

}  // namespace movies
