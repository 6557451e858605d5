// The engine's off-screen text field over the classic text field.
#include "engine/text/TextBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/FontLibrary.h"
#include "platform/gpu/TextLayout.h"

namespace {

// Lays text out in a classic text field and draws it into a bitmap, with glows added beneath the
// picture afterwards. The setters store their value and then run apply, which sets the field up
// again from all the stored values, so they can be called in any order. NaN as the stored width or
// height means that side follows the text. Measurements read the field as the last apply left it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// An unbounded one-line box is laid out this wide, then fitted.
constexpr double kOneLineWidth = 100000;

std::optional<double> numberOf(const pf::Value& v) {
    if (v.isNumber()) return v.toNumber();
    if (v.isString()) {
        const double n = v.toNumber();
        if (!std::isnan(n)) return n;
    }
    return std::nullopt;
}

// Of the strings only "true" and "1" count as true, so "false" and "0" are false although they
// aren't empty.
bool truthOf(const pf::Value& v) {
    if (v.isString()) return v.toString() == "true" || v.toString() == "1";
    return v.toBoolean();
}

// One glow under the picture: its alpha blurred (box blur, `passes` times),
// scaled by the strength, in the glow's colour.
void glowUnder(pf::gpu::BitmapData& bd, const pf::classic::GlowFilter& g) {
    const int w = bd.width(), h = bd.height();
    std::vector<double> a(std::size_t(w) * h);
    auto& px = bd.pixels();
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = px[i * 4 + 3];
    // Samples beyond the edge are skipped but the divisor stays the full window, so outside counts
    // as transparent. With radius 1, a row starting 255, 255 gets (255 + 255) / 3 = 170 at its
    // first pixel.
    auto blur = [&](int radius, bool horizontal) {
        if (radius <= 0) return;
        std::vector<double> out(a.size());
        const int n = horizontal ? w : h, m = horizontal ? h : w;
        for (int j = 0; j < m; ++j) {
            for (int i = 0; i < n; ++i) {
                double sum = 0;
                for (int k = i - radius; k <= i + radius; ++k) {
                    if (k < 0 || k >= n) continue;
                    sum += horizontal ? a[std::size_t(j) * w + k] : a[std::size_t(k) * w + j];
                }
                (horizontal ? out[std::size_t(j) * w + i] : out[std::size_t(i) * w + j]) = sum / (2 * radius + 1);
            }
        }
        a.swap(out);
    };
    for (int q = 0; q < std::max(1, g.quality); ++q) {
        // The blur size is a full width, so half of it is the radius: 5 gives radius 2, and
        // anything below 2 leaves that direction unblurred.
        blur(static_cast<int>(g.blurX / 2), true);
        blur(static_cast<int>(g.blurY / 2), false);
    }
    const double rgb[3] = {double((g.color >> 16) & 0xFF), double((g.color >> 8) & 0xFF), double(g.color & 0xFF)};
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Strength is capped at full cover before the glow's alpha is applied, so a high strength
        // hardens the glow but never exceeds that alpha.
        const double ga = std::min(1.0, a[i] * g.strength / 255.0) * g.alpha;
        const double ta = px[i * 4 + 3] / 255.0;
        const double oa = ta + ga * (1 - ta);
        if (oa <= 0) continue;
        // Colours are stored without alpha multiplied in, so the weighted sum is divided by the
        // combined alpha. An opaque pixel keeps its colour; a clear one under a glow of 0.5 takes
        // the pure glow colour at alpha 128.
        for (int c = 0; c < 3; ++c)
            px[i * 4 + c] = static_cast<std::uint8_t>(std::lround((px[i * 4 + c] * ta + rgb[c] * ga * (1 - ta)) / oa));
        px[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(oa * 255));
    }
}

}  // namespace

pf::classic::TextFormat TextBox::baseFormat() {
    pf::classic::TextFormat f = pf::classic::TextFormat::defaults();
    f.font = defaultFontName;
    f.size = 12;
    f.color = 0;
    f.bold = false;
    f.italic = false;
    f.underline = false;
    f.align = "left";
    f.leading = 0;
    f.letterSpacing = 0;
    return f;
}

// The result tells whether the name is known, not whether the value was usable: an unreadable
// number returns true and leaves the slot as it was.
bool TextBox::setFormatValue(pf::classic::TextFormat& f, std::string_view name, const pf::Value& v) {
    auto num = [&](std::optional<double>& slot) {
        if (auto n = numberOf(v)) slot = *n;
        return true;
    };
    if (name == "size") return num(f.size);
    if (name == "leading") return num(f.leading);
    if (name == "letterSpacing") return num(f.letterSpacing);
    if (name == "color") {
        // Going through a signed 64-bit integer lets negative colours wrap: -1 becomes 0xFFFFFF.
        if (auto n = numberOf(v)) f.color = static_cast<std::uint32_t>(static_cast<std::int64_t>(*n)) & 0xFFFFFF;
        return true;
    }
    if (name == "bold") return f.bold = truthOf(v), true;
    if (name == "italic") return f.italic = truthOf(v), true;
    if (name == "underline") return f.underline = truthOf(v), true;
    if (name == "font") return f.font = v.toString(), true;
    if (name == "align") return f.align = v.toString(), true;
    return false;
}

std::vector<std::string> TextBox::packagedFonts() {
    std::vector<std::string> out;
    for (auto& name : pf::gpu::FontLibrary::fontNames())
        if (name != pf::gpu::FontLibrary::kDefaultFont) out.push_back(name);
    return out;
}

TextBox::TextBox() : field_(std::make_shared<pf::classic::TextField>()), width_(kNaN), height_(kNaN) { apply(); }

void TextBox::setFormat(const pf::classic::TextFormat& format) {
    // Merging starts from a fresh base, so nothing carries over from the format set before.
    format_ = baseFormat().mergedWith(format);
    apply();
}

void TextBox::setBox(double width, bool wrap) {
    // Zero, negative and NaN widths all fail this test and make the box unbounded, where wrapping
    // has no effect.
    width_ = width >= 1 ? width : kNaN;
    wrap_ = wrap;
    apply();
}

void TextBox::setHeight(double height) {
    height_ = height;
    apply();
}

void TextBox::setText(std::string_view text) {
    html_ = false;
    text_ = std::string(text);
    apply();
}

void TextBox::setHtmlText(std::string_view html) {
    html_ = true;
    text_ = std::string(html);
    apply();
}

void TextBox::apply() {
    const bool bounded = !std::isnan(width_);
    const bool wrap = bounded && wrap_;
    field_->setDefaultTextFormat(format_);
    field_->setWordWrap(wrap);
    field_->setMultiline(wrap);
    // Auto-size is off while the box is set, so the layout starts from exactly this width; the
    // height of 100 is provisional.
    field_->setAutoSize("none");
    field_->setBoxSize(bounded ? width_ : kOneLineWidth, 100);
    if (html_) field_->setHtmlText(text_);
    else field_->setText(text_);
    if (!bounded) {
        field_->setAutoSize("left");
        fitWidth();
    } else if (std::isnan(height_)) {
        // The height follows the text; the width stays.
        field_->setAutoSize("left");
        // Without word wrap, auto-size fits the width as well, so only its height is taken and the
        // requested width is put back.
        if (!wrap) {
            const double h = field_->boxHeight();
            field_->setAutoSize("none");
            field_->setBoxSize(width_, h);
        }
    }
    if (!std::isnan(height_)) field_->setBoxSize(field_->boxWidth(), height_);
}

int TextBox::numLines() { return text_.empty() ? 0 : field_->numLines(); }
std::string TextBox::lineText(int index) { return field_->getLineText(index); }
std::vector<std::size_t> TextBox::lineStarts() {
    // Line texts lack the spaces a wrapped line ended at, so each is found
    // in turn.
    std::vector<std::size_t> starts;
    std::size_t pos = 0;
    for (int i = 0; i < numLines(); ++i) {
        const std::string line = lineText(i);
        // For "ab cd" wrapped after "ab", the search for "cd" starts at 2 and finds 3, stepping
        // over the space. A line that isn't found starts at the current position, so there is
        // still one entry per line.
        std::size_t at = line.empty() ? pos : text_.find(line, pos);
        if (at == std::string::npos) at = pos;
        starts.push_back(at);
        pos = at + line.size();
    }
    return starts;
}

double TextBox::textWidth() { return field_->textWidth(); }
double TextBox::textHeight() { return field_->textHeight(); }
double TextBox::width() { return field_->boxWidth(); }
double TextBox::height() { return field_->boxHeight(); }

void TextBox::fitWidth() {
    // The width is rounded up and a gutter added on both sides, so the line still fits the
    // narrower box.
    const double w = std::ceil(field_->textWidth()) + 2 * pf::gpu::TextLayout::kGutter;
    field_->setAutoSize("none");
    const double h = field_->boxHeight();
    field_->setBoxSize(w, h);
    if (std::isnan(height_)) field_->setAutoSize("left");
}

std::shared_ptr<pf::gpu::BitmapData> TextBox::draw() {
    auto bd = field_->drawToBitmap();
    if (!bd) return nullptr;
    // Each glow takes its shape from the alpha the previous one left, so the order of the list
    // affects the picture.
    for (const auto& g : glows_) glowUnder(*bd, g);
    return bd;
}
