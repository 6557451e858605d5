#pragma once
// TextBox: the engine's off-screen text field. It lays a plain or marked-up
// text (the classic field's HTML subset: b, i, u, font colour/face/size, br,
// p) out in one default format, at a wrapping width or on one line, gives
// its line count, line texts and sizes, and draws it with its glows into a
// transparent bitmap. Every engine text (pages, rich text, text elements)
// measures and draws through it, so layout and drawing agree.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classic/GlowFilter.h"
#include "platform/classic/TextField.h"
#include "platform/classic/TextFormat.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class BitmapData;
}

class TextBox {
public:
    // The font engine texts use when none is named (a setting).
    static inline std::string defaultFontName = "Verdana";

    // A format with every field set: the default font, size 12, black.
    static pf::classic::TextFormat baseFormat();
    // Sets one format field by its name ("size", "color", "bold", "font",
    // "leading", "italic", "underline", "align", "letterSpacing"); numbers
    // may come as text. False for a name that is no format field, which
    // leaves the format unchanged.
    static bool setFormatValue(pf::classic::TextFormat& format, std::string_view name, const pf::Value& value);

    // Fonts packaged with the app (registered from files), in name order.
    static std::vector<std::string> packagedFonts();

    TextBox();

    void setFormat(const pf::classic::TextFormat& format);
    const pf::classic::TextFormat& format() const { return format_; }
    // Wrapping at `width` (several lines); NaN or less than 1: one line
    // that grows to its text.
    void setWidth(double width) { setBox(width, true); }
    // A box `width` wide that wraps, or holds one line without growing; NaN:
    // one line that grows to its text.
    void setBox(double width, bool wrap);
    // A fixed box height; NaN fits the height to the text.
    void setHeight(double height);
    void setText(std::string_view text);
    void setHtmlText(std::string_view html);
    void setGlows(std::vector<pf::classic::GlowFilter> glows) { glows_ = std::move(glows); }

    int numLines();
    std::string lineText(int index);
    // Where each line starts in the text set (plain text).
    std::vector<std::size_t> lineStarts();
    // The laid-out text's size (without the field's 2-pixel gutters).
    double textWidth();
    double textHeight();
    // The box size (with the gutters).
    double width();
    double height();
    // Narrows or widens the box to its text (the gutters kept).
    void fitWidth();

    // The box drawn with its glows into a new transparent bitmap of its
    // whole-pixel size; null for a box under one pixel.
    std::shared_ptr<pf::gpu::BitmapData> draw();

private:
    void apply();

    std::shared_ptr<pf::classic::TextField> field_;
    pf::classic::TextFormat format_ = baseFormat();
    double width_;
    double height_;
    bool wrap_ = true;
    bool html_ = false;
    std::string text_;
    std::vector<pf::classic::GlowFilter> glows_;
};
