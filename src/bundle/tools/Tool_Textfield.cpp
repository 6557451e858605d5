// Tool_Textfield: text-field helpers.
#include "bundle/tools/Tool_Textfield.h"

#include <cmath>

#include "platform/gpu/TextField.h"

// Builds text fields for the GPU display tree and edits the format of existing ones. Both
// factories pass their arguments through formatOf, which turns the alignment words into the
// English names that TextFormat holds; one factory then creates the field itself and the other
// calls an installed function. copyTextfield goes back through newTextfield with values read from
// the source field. The change functions copy a field's format, alter one entry and set the whole
// format again, so the other settings survive.
std::string Tool_Textfield::verticalAlign(std::string_view word) {
    if (word == "上" || word == "top") return "top";
    if (word == "下" || word == "bottom") return "bottom";
    return "center";
}

std::string Tool_Textfield::horizontalAlign(std::string_view word) {
    if (word == "左" || word == "left") return "left";
    if (word == "右" || word == "right") return "right";
    return "center";
}

pf::gpu::TextFormat Tool_Textfield::formatOf(const std::string* font, double size, std::uint32_t colour,
                                             std::string_view vertical, std::string_view horizontal, bool italic,
                                             bool bold) {
    // Entries that are not set here keep TextFormat's own defaults: a null font, or a size that is
    // zero or negative, changes nothing.
    pf::gpu::TextFormat format;
    if (font) format.font = *font;
    if (size > 0) format.size = size;
    // The zero test comes before the mask, so 0 keeps the default while 0xFF000000 passes and sets
    // 0x000000. The top byte is dropped: 0xFF336699 becomes 0x336699.
    if (colour > 0) format.color = colour & 0xFFFFFF;
    format.verticalAlign = verticalAlign(vertical);
    format.horizontalAlign = horizontalAlign(horizontal);
    format.italic = italic;
    format.bold = bold;
    return format;
}

std::shared_ptr<pf::gpu::TextField> Tool_Textfield::newTextfield(double width, double height, const std::string& text,
                                                               const std::string* font, double size,
                                                               std::uint32_t colour, std::string_view vertical,
                                                               std::string_view horizontal, bool italic, bool bold) {
    auto field = std::make_shared<pf::gpu::TextField>(
        width, height, text, formatOf(font, size, colour, vertical, horizontal, italic, bold));
    field->setAutoScale(true);
    return field;
}

std::shared_ptr<pf::gpu::TextField> Tool_Textfield::newMyTextfield(double width, double height,
                                                                 const std::string& text, const std::string* font,
                                                                 double size, std::uint32_t colour,
                                                                 std::string_view vertical, std::string_view horizontal,
                                                                 bool italic, bool bold) {
    // Calling an empty std::function would throw std::bad_function_call.
    if (!FunNewMyTextfield) return nullptr;
    // The casts drop fractions, so a width of 99.8 arrives as 99.
    return FunNewMyTextfield(static_cast<int>(width), static_cast<int>(height), text,
                             formatOf(font, size, colour, vertical, horizontal, italic, bold));
}

void Tool_Textfield::onChangeV_UpDown(pf::gpu::TextField& field, std::string_view word) {
    pf::gpu::TextFormat format = field.format();
    format.verticalAlign = word == "上" ? "top" : word == "下" ? "bottom" : "center";
    field.setFormat(format);
}

void Tool_Textfield::onChangeA_LeftRight(pf::gpu::TextField& field, std::string_view word) {
    pf::gpu::TextFormat format = field.format();
    format.horizontalAlign = word == "左" ? "left" : word == "右" ? "right" : "center";
    field.setFormat(format);
}

std::shared_ptr<pf::gpu::TextField> Tool_Textfield::copyTextfield(const pf::gpu::TextField& source) {
    const pf::gpu::TextFormat& f = source.format();
    // Box and font sizes are cut to whole numbers, so a size of 18.6 is copied as 18. The
    // alignments are stored as English words, which verticalAlign and horizontalAlign return
    // unchanged.
    auto copy = newTextfield(std::trunc(source.boxWidth()), std::trunc(source.boxHeight()), source.text(), &f.font,
                             std::trunc(f.size), f.color, f.verticalAlign, f.horizontalAlign, f.italic, f.bold);
    copy->setAutoSize(source.autoSize());
    return copy;
}

void Tool_Textfield::changeTextColor(pf::gpu::TextField* field, std::uint32_t colour) {
    if (!field) return;
    pf::gpu::TextFormat format = field->format();
    // Zero is set as a colour here, unlike in formatOf, where it keeps the default.
    format.color = colour & 0xFFFFFF;
    field->setFormat(format);
}
