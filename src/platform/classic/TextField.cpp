// Classic text fields: text and markup, layout through the GPU text layout,
// drawing and "event:" links.
#include "platform/classic/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/classic/HtmlText.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/TextEvent.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/TextLayout.h"
#include "platform/gpu/TextLineBreaker.h"
#include "platform/gpu/Texture.h"

namespace pf::classic {

namespace {

// A line with no text (an empty paragraph) is this many times its font size
// high, about what a line of text of that size takes.
constexpr double kEmptyLineFactor = 1.25;
// An underline's thickness and its place below the text, per pixel of size.
constexpr double kUnderlineThickness = 1.0 / 14;
// Taken upwards from the bottom edge of the piece: 2.4 pixels above it at size 20.
constexpr double kUnderlineDrop = 0.12;
constexpr std::string_view kEventLinkPrefix = "event:";
// A wrapped field narrower than its gutters still puts a glyph on each line.
constexpr double kMinWrapWidth = 1;

// Fills each unset field with a default, such as size 12 and black. layoutParagraph() passes false
// for `aligned`, because it lays out single spans and shifts the finished line itself.
gpu::TextFormat toGpu(const TextFormat& f, bool aligned) {
    gpu::TextFormat g;
    g.font = f.font.value_or("");
    g.size = f.size.value_or(12);
    g.color = f.color.value_or(0);
    g.bold = f.bold.value_or(false);
    g.italic = f.italic.value_or(false);
    g.horizontalAlign = aligned ? f.align.value_or("left") : "left";
    g.verticalAlign = "top";
    g.leading = f.leading.value_or(0);
    g.letterSpacing = f.letterSpacing.value_or(0);
    return g;
}

// Works byte by byte, which is fine for UTF-8: these three characters are ASCII and never occur
// inside a longer sequence.
std::string escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

}  // namespace

TextField::TextField() {
    addEventListener(MouseEvent::kClick, [this](gpu::Event& e) {
        auto* m = dynamic_cast<MouseEvent*>(&e);
        // localX and localY are in the target's coordinates, so they fit the pieces only when this
        // field is the target. An event of another class named "click" has no such fields and is
        // passed over.
        if (m != nullptr && e.target() == this) onClick(m->localX, m->localY);
    });
}

TextField::~TextField() = default;

// Only marks the layout as stale. The work is done in relayout(), which measuring, hit testing and
// drawing call first, so several setters in a row cost one layout.
void TextField::invalidate() {
    dirty_ = true;
    changed();
}

std::string TextField::text() const { return HtmlText::plainText(runs_); }

// Cuts the text into runs, each line break being a run of its own: "a\r\n\nb" becomes "a", "\n",
// "\n", "b". relayout() relies on this to find the paragraphs.
void TextField::setText(std::string_view text) {
    runs_.clear();
    std::string line;
    auto flush = [&] {
        // No run is made for an empty line; the two breaks next to each other are what mark it.
        if (!line.empty()) runs_.push_back({line, defaultFormat_});
        line.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            flush();
            runs_.push_back({"\n", defaultFormat_});
            // A CR LF pair is one break, so its LF is stepped over.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            continue;
        }
        line += c;
    }
    flush();
    // Keeps htmlText in step with the text: "a<b" reads back as "a&lt;b".
    html_ = escape(text);
    invalidate();
}

void TextField::setHtmlText(std::string_view html) {
    html_ = std::string(html);
    // The default format is applied at parse time, so it has to be set before the markup.
    runs_ = HtmlText::parse(html, defaultFormat_);
    invalidate();
}

// Existing runs keep the format they were made with, so no new layout is asked for; the next
// setText() or setHtmlText() picks this one up.
void TextField::setDefaultTextFormat(const TextFormat& format) {
    defaultFormat_ = defaultFormat_.mergedWith(format);
}

// Changes the runs present now, but neither defaultFormat_ nor html_: text set later starts from
// the default again.
void TextField::setTextFormat(const TextFormat& format) {
    for (auto& r : runs_) r.format = r.format.mergedWith(format);
    invalidate();
}

void TextField::setBoxSize(double width, double height) {
    // setProperty() passes on whatever number a dynamic value gives, and a NaN here would spread
    // through the wrap width and every position.
    if (!std::isfinite(width) || !std::isfinite(height)) return;
    boxW_ = std::max(0.0, width);
    boxH_ = std::max(0.0, height);
    invalidate();
}

void TextField::setWordWrap(bool v) {
    wordWrap_ = v;
    invalidate();
}

void TextField::setAutoSize(std::string mode) {
    // An unknown mode leaves the old one in place. relayout() takes anything but "none" as a
    // request to grow, so a stray word must not get in.
    if (mode != "none" && mode != "left" && mode != "center" && mode != "right") return;
    autoSize_ = std::move(mode);
    invalidate();
}

void TextField::setBackground(bool on, std::uint32_t color) {
    background_ = on;
    // Drops any alpha bits: 0xFF102030 is kept as 0x102030.
    backgroundColor_ = color & 0xFFFFFF;
    invalidate();
}

void TextField::setBorder(bool on, std::uint32_t color) {
    border_ = on;
    borderColor_ = color & 0xFFFFFF;
    invalidate();
}

// Like the other measuring calls, this may run a layout, which can also resize and move an
// auto-sized field.
double TextField::textWidth() {
    relayout();
    return textRect_.width;
}

double TextField::textHeight() {
    relayout();
    return textRect_.height;
}

int TextField::numLines() {
    relayout();
    return static_cast<int>(lines_.size());
}

std::string TextField::getLineText(int index) {
    relayout();
    // The sign is tested before the cast, since a negative index would turn into a huge one.
    if (index < 0 || static_cast<std::size_t>(index) >= lines_.size()) return {};
    return lines_[static_cast<std::size_t>(index)].text;
}

std::optional<TextLineMetrics> TextField::getLineMetrics(int index) {
    relayout();
    if (index < 0 || static_cast<std::size_t>(index) >= lines_.size()) return std::nullopt;
    return lines_[static_cast<std::size_t>(index)].metrics;
}

// Breaks one paragraph into lines and adds its pieces and lines. `runs` holds no breaks and is not
// empty; wrapWidth is 0 for a field without word wrap. `cursor` is the top of the next line,
// without the top gutter, and moves on by height plus leading for each line.
void TextField::layoutParagraph(const std::vector<const TextRun*>& runs, const TextFormat& format,
                                double wrapWidth, bool aligned, double& cursor) {
    const double g = gpu::TextLayout::kGutter;
    const double leading = format.leading.value_or(0);
    // Used both to measure for the line breaker and to make the pieces, so a span is drawn with
    // the same layout it was measured by.
    auto layoutOne = [&](std::size_t run, std::string_view text) {
        return gpu::TextLayout::layout(std::string(text), toGpu(runs[run]->format, false), 0, 0, false, false, 1.0);
    };
    std::vector<std::string_view> texts;
    // These views point into the runs' own text, so runs_ must not change until the lines are
    // done.
    for (const auto* r : runs) texts.push_back(r->text);
    const auto lines = gpu::TextLineBreaker::breakLines(
        texts, wrapWidth, [&](std::size_t run, std::string_view text) { return layoutOne(run, text).textBounds.width; });

    for (const auto& spans : lines) {
        Line line;
        double x = g, height = 0;
        // Where this line's pieces begin. A span may yield no piece, so the number of spans cannot
        // stand in for it.
        const std::size_t first = pieces_.size();
        for (const auto& span : spans) {
            const TextRun& run = *runs[span.run];
            const std::string_view text = std::string_view(run.text).substr(span.begin, span.end - span.begin);
            const auto res = layoutOne(span.run, text);
            // The gutter comes off y here and is added to all pieces at the end of relayout().
            makePiece(res, run, x, cursor + res.textBounds.y - g);
            x += res.textBounds.width;
            height = std::max(height, res.textBounds.height);
            line.text += text;
        }
        // A line of spaces only, or of nothing the fonts can draw, still
        // takes a line's height.
        if (height <= 0) height = format.size.value_or(12) * kEmptyLineFactor;
        const double width = x - g;
        const std::string align = format.align.value_or("left");
        // Space left between the gutters. With 60 left over, a centred line shifts by 30 and a
        // right-aligned one by 60; a line too wide for the box stays at the left gutter. A field
        // that grows in width is not aligned here, as boxW_ is still its old width.
        const double room = boxW_ - 2 * g - width;
        const double shift = !aligned || room <= 0 ? 0
                             : align == "center"   ? room / 2
                             : align == "right"    ? room
                                                   : 0;
        for (std::size_t k = first; k < pieces_.size(); ++k) pieces_[k].rect.x += shift;
        line.metrics = {g + shift, width, height, leading};
        lines_.push_back(std::move(line));
        cursor += height + leading;
    }
}

void TextField::makePiece(const gpu::TextLayout::Result& r, const TextRun& run, double x, double y) {
    // No bitmap means nothing to draw, yet the caller still moves on by the measured width.
    if (!r.bitmap) return;
    Piece p;
    // Without a drawing context (tools, tests) the text still has its
    // place, so sizes and links work; it just shows nothing.
    if (auto texture = gpu::Texture::fromBitmapData(r.bitmap, false, 1.0)) {
        p.image = std::make_shared<gpu::Image>(texture);
        p.image->readjustSize(r.textBounds.width, r.textBounds.height);
        p.image->setColor(run.format.color.value_or(0));
    }
    p.rect = {x, y, r.textBounds.width, r.textBounds.height};
    // Kept for drawToBitmap(), which composes from the bitmap's alpha and needs no texture.
    p.glyphs = r.bitmap;
    p.color = run.format.color.value_or(0);
    // Empty when there is no link, which fails onClick()'s prefix test.
    p.url = run.format.url.value_or("");
    if (run.format.underline.value_or(false)) {
        const double size = run.format.size.value_or(12);
        // Never thinner than a pixel: size 28 gives 2, while size 12 would give 0.86 and gets 1.
        p.underline = std::make_shared<gpu::Quad>(r.textBounds.width, std::max(1.0, size * kUnderlineThickness),
                                                  run.format.color.value_or(0));
    }
    pieces_.push_back(std::move(p));
}

// Rebuilds everything derived from the runs and the box: pieces, lines, text rectangle, the
// auto-sized box, border and background. Pieces are placed from y = 0 first, and the top gutter is
// added once the sizes are known.
void TextField::relayout() {
    if (!dirty_) return;
    // Cleared before the work, so that a bounds query made while the field is being moved below
    // returns at once instead of starting over. The box fields are also set directly further down,
    // since setBoxSize() would mark the layout stale again.
    dirty_ = false;
    pieces_.clear();
    lines_.clear();
    const double g = gpu::TextLayout::kGutter;
    // With word wrap on, the width stays as set and only the height follows the text.
    const bool growWidth = autoSize_ != "none" && !wordWrap_;
    const double wrapWidth = wordWrap_ ? std::max(kMinWrapWidth, boxW_ - 2 * g) : 0;

    // Paragraphs: the runs between breaks.
    std::vector<std::vector<const TextRun*>> paragraphs(1);
    // Runs parallel to `paragraphs`, one format for each. It starts with the default for text that
    // opens with a break.
    std::vector<const TextFormat*> paragraphFormat{&defaultFormat_};
    for (const auto& r : runs_) {
        if (r.isBreak()) {
            paragraphs.emplace_back();
            // The break's own format holds for the paragraph after it until a text run turns up,
            // so an empty paragraph still has a size. "a\n" ends in such a paragraph and counts as
            // two lines.
            paragraphFormat.push_back(&r.format);
            continue;
        }
        if (paragraphs.back().empty()) paragraphFormat.back() = &r.format;
        paragraphs.back().push_back(&r);
    }
    // The list starts with one paragraph to collect into; without this, a field with no text would
    // report one line.
    if (runs_.empty()) paragraphs.clear();

    double cursor = 0;  // top of the next line, below the top gutter
    for (std::size_t pi = 0; pi < paragraphs.size(); ++pi) {
        const TextFormat& pf = *paragraphFormat[pi];
        if (!paragraphs[pi].empty()) {
            layoutParagraph(paragraphs[pi], pf, wrapWidth, !growWidth, cursor);
            continue;
        }
        // At size 12 an empty paragraph is 12 * 1.25 = 15 pixels high, plus its leading.
        const double height = pf.size.value_or(12) * kEmptyLineFactor;
        const double leading = pf.leading.value_or(0);
        // Adds a line but no piece, so numLines() and the line metrics still count it.
        lines_.push_back({{g, 0, height, leading}, {}});
        cursor += height + leading;
    }

    textRect_ = {};
    for (std::size_t i = 0; i < pieces_.size(); ++i)
        textRect_ = i == 0 ? pieces_[i].rect : textRect_.unionWith(pieces_[i].rect);
    textRect_.width = std::max(textRect_.width, 0.0);
    // Empty paragraphs and leading have no pieces, so the union alone would miss them; the cursor
    // includes both.
    textRect_.height = std::max(textRect_.height, cursor);
    if (autoSize_ != "none") {
        boxH_ = cursor + 2 * g;
        if (growWidth) {
            // Piece positions already include the left gutter, so only the right one is added.
            const double newW = textRect_.right() + g;
            // The box grows from its left, centre or right edge as asked.
            if (autoSize_ == "center") setX(x() + (boxW_ - newW) / 2);
            // Needs the old width, so it comes before boxW_ is replaced. A box 100 wide at x = 10
            // that shrinks to 60 moves to x = 50 and keeps its right edge at 110; centred, it
            // would move to 30.
            if (autoSize_ == "right") setX(x() + boxW_ - newW);
            boxW_ = newW;
        }
    }
    // Pieces and textRect_ move together; boxH_ has counted both gutters already.
    for (auto& p : pieces_) p.rect.y += g;
    textRect_.y += g;
    // A border is a one-pixel frame around the box, the background inside it.
    borderEdges_.clear();
    if (border_) {
        // Top, bottom, left and right edges. A 100 by 20 box has its bottom edge at y = 19 and its
        // right edge at x = 99; the clamp keeps them at 0 in a box under a pixel.
        const double w = boxW_, h = boxH_;
        borderEdges_.push_back({std::make_shared<gpu::Quad>(w, 1, borderColor_), {0, 0}});
        borderEdges_.push_back({std::make_shared<gpu::Quad>(w, 1, borderColor_), {0, std::max(0.0, h - 1)}});
        borderEdges_.push_back({std::make_shared<gpu::Quad>(1, h, borderColor_), {0, 0}});
        borderEdges_.push_back({std::make_shared<gpu::Quad>(1, h, borderColor_), {std::max(0.0, w - 1), 0}});
    }
    // One pixel on each side for the frame: 100 by 20 leaves 98 by 18, which render() draws from
    // (1, 1).
    const double inset = border_ ? 2 : 0;
    backgroundQuad_ = background_ ? std::make_shared<gpu::Quad>(std::max(0.0, boxW_ - inset),
                                                               std::max(0.0, boxH_ - inset), backgroundColor_)
                                  : nullptr;
}

namespace {

// Straight-alpha "over" of one pixel of colour `rgb` at coverage `a` (0-255).
void blendOver(std::vector<std::uint8_t>& px, std::size_t i, std::uint32_t rgb, int a) {
    // Also keeps the division below sound: with a above 0, oa is above 0 too.
    if (a <= 0) return;
    const double sa = a / 255.0, da = px[i + 3] / 255.0;
    // Over an empty pixel da is 0, so oa equals sa and the colour comes out as `rgb` unchanged; a
    // = 128 then stores alpha 128.
    const double oa = sa + da * (1 - sa);
    const double src[3] = {double((rgb >> 16) & 0xFF), double((rgb >> 8) & 0xFF), double(rgb & 0xFF)};
    for (int c = 0; c < 3; ++c)
        px[i + c] = static_cast<std::uint8_t>(std::lround((src[c] * sa + px[i + c] * da * (1 - sa)) / oa));
    px[i + 3] = static_cast<std::uint8_t>(std::lround(oa * 255));
}

}  // namespace

// Composes the text on the CPU, so it works without a drawing context. Only glyphs and underlines
// are drawn, not the background or border.
std::shared_ptr<gpu::BitmapData> TextField::drawToBitmap() {
    relayout();
    const int w = static_cast<int>(boxW_), h = static_cast<int>(boxH_);
    // The size is cut to whole pixels, so a box under one pixel either way gives null, which
    // callers must expect.
    if (w < 1 || h < 1) return nullptr;
    auto out = std::make_shared<gpu::BitmapData>(w, h, 0x00000000);
    auto& px = out->pixels();
    for (const auto& p : pieces_) {
        // Glyph bitmaps are copied pixel for pixel, so each piece is moved to the nearest whole
        // pixel.
        const int x0 = static_cast<int>(std::lround(p.rect.x)), y0 = static_cast<int>(std::lround(p.rect.y));
        if (p.glyphs) {
            const auto& g = p.glyphs->pixels();
            for (int y = 0; y < p.glyphs->height(); ++y) {
                const int ty = y0 + y;
                // Clips to the box, as the clip rectangle does in render().
                if (ty < 0 || ty >= h) continue;
                for (int x = 0; x < p.glyphs->width(); ++x) {
                    const int tx = x0 + x;
                    if (tx < 0 || tx >= w) continue;
                    // Four bytes a pixel, the last being alpha. Only that is read; the colour
                    // comes from the piece.
                    const std::size_t si = (std::size_t(y) * p.glyphs->width() + x) * 4;
                    blendOver(px, (std::size_t(ty) * w + tx) * 4, p.color, g[si + 3]);
                }
            }
        }
        if (p.underline) {
            // A piece does not store its font size, so it is estimated from the height: 15 / 1.25
            // = 12. render() does the same, and the two must agree for underlines to match.
            const double size = p.rect.height / kEmptyLineFactor;
            const int uy = static_cast<int>(p.rect.bottom() - size * kUnderlineDrop);
            const int uh = std::max(1, static_cast<int>(size * kUnderlineThickness));
            // The ranges are clamped up front, so no pixel needs its own test.
            for (int y = std::max(0, uy); y < std::min(h, uy + uh); ++y)
                for (int x = std::max(0, x0); x < std::min(w, x0 + static_cast<int>(p.rect.width)); ++x)
                    blendOver(px, (std::size_t(y) * w + x) * 4, p.color, 255);
        }
    }
    return out;
}

gpu::Rectangle TextField::localBounds() const {
    // Layout is put off until someone asks, so even this const call may run it and change the box.
    const_cast<TextField*>(this)->relayout();
    return {0, 0, boxW_, boxH_};
}

DisplayObject* TextField::hitTest(const gpu::Point& local) {
    if (!visible() || !mouseEnabled()) return nullptr;
    // The whole box counts, not just the glyphs.
    return localBounds().contains(local) ? this : nullptr;
}

void TextField::onClick(double lx, double ly) {
    relayout();
    for (const auto& p : pieces_) {
        // Searching back from position 0 tests only the start of the url. "event:go" passes and
        // sends "go"; other links and plain text are skipped.
        if (!p.rect.contains(lx, ly) || p.url.rfind(kEventLinkPrefix, 0) != 0) continue;
        // A listener may drop the last reference to this field; this one keeps it alive until the
        // dispatch returns.
        auto keep = sharedFromThis();
        dispatchEvent(
            std::make_shared<TextEvent>(std::string(TextEvent::kLink), p.url.substr(kEventLinkPrefix.size())));
        // A listener may also have caused a new layout, which clears pieces_, so the loop must not
        // go on. It also means one click sends at most one event.
        return;
    }
}

void TextField::render(gpu::Painter& painter) {
    relayout();
    auto drawAt = [&](gpu::DisplayObject& o, double x, double y) {
        painter.pushState();
        painter.setStateTo(gpu::Matrix::translation(x, y), 1.0, "auto");
        o.render(painter);
        painter.popState();
    };
    // Background and border are drawn before the clip is set; the clip is for the text.
    if (backgroundQuad_) drawAt(*backgroundQuad_, border_ ? 1 : 0, border_ ? 1 : 0);
    for (const auto& [edge, at] : borderEdges_) drawAt(*edge, at.x, at.y);
    // Only a push that succeeded is paired with the pop at the end.
    if (!painter.pushClipRect({0, 0, boxW_, boxH_})) return;
    for (const auto& p : pieces_) {
        if (p.image) drawAt(*p.image, p.rect.x, p.rect.y);
        if (p.underline) {
            const double size = p.rect.height / kEmptyLineFactor;
            drawAt(*p.underline, p.rect.x, p.rect.bottom() - size * kUnderlineDrop);
        }
    }
    painter.popClipRect();
}

// Draws just the glyphs in one colour, without underlines, background or border.
void TextField::renderSilhouette(gpu::Painter& painter, std::uint32_t color, double alpha) {
    relayout();
    for (auto& p : pieces_) {
        if (!p.image) continue;
        if (!p.silhouette) {
            // A second image over the same texture, so that the piece's own image keeps its
            // colour. It is made on first use and goes with the piece at the next layout.
            p.silhouette = std::make_shared<gpu::Image>(p.image->texture());
            p.silhouette->readjustSize(p.rect.width, p.rect.height);
        }
        if (p.silhouette->color() != (color & 0xFFFFFF)) p.silhouette->setColor(color & 0xFFFFFF);
        painter.pushState();
        painter.setStateTo(gpu::Matrix::translation(p.rect.x, p.rect.y), alpha, "auto");
        p.silhouette->render(painter);
        painter.popState();
    }
}

bool TextField::hasProperty(std::string_view n) const {
    return n == "text" || n == "htmlText" || n == "wordWrap" || n == "multiline" || n == "selectable" ||
           n == "autoSize" || n == "textWidth" || n == "textHeight" || n == "numLines" ||
           DisplayObject::hasProperty(n);
}

pf::Value TextField::getProperty(std::string_view n) const {
    // The measuring getters may have to run a layout first, hence the cast.
    auto* self = const_cast<TextField*>(this);
    if (n == "text") return text();
    if (n == "htmlText") return html_;
    if (n == "wordWrap") return wordWrap_;
    if (n == "multiline") return multiline_;
    if (n == "selectable") return selectable_;
    if (n == "autoSize") return autoSize_;
    if (n == "textWidth") return self->textWidth();
    if (n == "textHeight") return self->textHeight();
    if (n == "numLines") return self->numLines();
    if (n == "width") return boxW_ * scaleX();
    if (n == "height") return boxH_ * scaleY();
    return DisplayObject::getProperty(n);
}

bool TextField::setProperty(std::string_view n, const pf::Value& v) {
    if (n == "text") setText(v.toString());
    else if (n == "htmlText") setHtmlText(v.toString());
    else if (n == "wordWrap") setWordWrap(v.toBoolean());
    else if (n == "multiline") setMultiline(v.toBoolean());
    else if (n == "selectable") setSelectable(v.toBoolean());
    else if (n == "autoSize") setAutoSize(v.toString());
    // A text field's width and height set its box, not its scale.
    else if (n == "width") setBoxSize(v.toNumber(), boxH_);
    else if (n == "height") setBoxSize(boxW_, v.toNumber());
    else return DisplayObject::setProperty(n, v);
    // Means the name was handled, not that the value was taken: an unknown autoSize word also ends
    // here.
    return true;
}

}  // namespace pf::classic
