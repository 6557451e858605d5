// Text fields: layout on demand, drawn as one tinted image.
#include "platform/gpu/TextField.h"

#include <cctype>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/TextLayout.h"
#include "platform/gpu/Texture.h"

namespace pf::gpu {

// Keeps a text, its format and a box, and turns them into a single image child as late as
// possible. Setters store the new value and mark the layout stale; recompose() does the work when
// the field is rendered or when its text bounds, font size or lines are asked for. One layout thus
// serves several changes in a row. Bounds and hit tests use the box, not the glyphs.
TextField::TextField(double width, double height, std::string text, TextFormat format)
    : text_(std::move(text)), format_(std::move(format)), boxW_(width > 0 ? width : 0), boxH_(height > 0 ? height : 0) {}

TextField::~TextField() = default;

void TextField::invalidate() {
    dirty_ = true;
    setRequiresRedraw();
}

void TextField::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    invalidate();
}

// Compares a copy that has the old colour put in: if it then equals the old format, only the
// colour differs and the present image just needs a new tint. With a layout already pending the
// full path is taken, and recompose() sets the colour.
void TextField::setFormat(const TextFormat& format) {
    if (format == format_) return;
    const bool onlyColor = [&] {
        TextFormat f = format;
        f.color = format_.color;
        return f == format_;
    }();
    format_ = format;
    if (onlyColor && !dirty_) {
        if (image_) image_->setColor(format_.color);
        setRequiresRedraw();
        return;
    }
    invalidate();
}

void TextField::setAutoScale(bool v) {
    if (v == autoScale_) return;
    autoScale_ = v;
    invalidate();
}

void TextField::setAutoSize(AutoSize v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    invalidate();
}

void TextField::setWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    invalidate();
}

void TextField::setIsHtmlText(bool v) {
    if (v == isHtml_) return;
    isHtml_ = v;
    invalidate();
}

double TextField::boxWidth() const { return boxW_; }
double TextField::boxHeight() const { return boxH_; }

// The width asked for includes the field's own scale, so that is divided out: 300 at a scaleX of
// -2 gives a box of 150. A scale of 0 counts as 1, and a negative width becomes 0.
void TextField::setWidth(double v) {
    const double sx = scaleX() != 0 ? std::abs(scaleX()) : 1;
    boxW_ = std::max(0.0, v / sx);
    invalidate();
}

void TextField::setHeight(double v) {
    const double sy = scaleY() != 0 ? std::abs(scaleY()) : 1;
    boxH_ = std::max(0.0, v / sy);
    invalidate();
}

std::string TextField::plainText() const {
    if (!isHtml_) return text_;
    std::string out;
    bool inTag = false;
    std::string tag;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        const char c = text_[i];
        if (inTag) {
            if (c == '>') {
                inTag = false;
                // Tags are gathered in lower case without inner spaces, so "<BR />" arrives here
                // as "br/". A break tag with attributes doesn't match and adds no line.
                if (tag == "br" || tag == "br/" || tag == "/p") out.push_back('\n');
            } else if (c != ' ' || tag.empty()) {
                tag.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
            }
            continue;
        }
        if (c == '<') {
            inTag = true;
            tag.clear();
            continue;
        }
        if (c == '&') {
            static const std::pair<const char*, char> entities[] = {
                {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&nbsp;", ' '}};
            bool matched = false;
            for (const auto& [name, ch] : entities)
                if (text_.compare(i, std::char_traits<char>::length(name), name) == 0) {
                    out.push_back(ch);
                    // One less than the entity's length, as the loop steps once more. Decoded text
                    // isn't read again: "&amp;lt;" becomes "&lt;", not "<".
                    i += std::char_traits<char>::length(name) - 1;
                    matched = true;
                    break;
                }
            if (matched) continue;
        }
        out.push_back(c);
    }
    return out;
}

void TextField::recompose() {
    const GpuRuntime* rt = GpuRuntime::current();
    const double scale = rt ? rt->contentScaleFactor() : 1.0;
    // A new content scale also forces a layout, since the bitmap is made for one scale.
    // composedScale_ starts at 0.
    if (!dirty_ && scale == composedScale_) return;
    dirty_ = false;
    composedScale_ = scale;
    const bool growW = autoSize_ == AutoSize::Horizontal || autoSize_ == AutoSize::Both;
    const bool growH = autoSize_ == AutoSize::Vertical || autoSize_ == AutoSize::Both;
    // A side that grows is passed as 0 and set from the text afterwards. Wrapping needs a fixed
    // width, and shrinking the font needs both sides fixed.
    TextLayout::Result r = TextLayout::layout(plainText(), format_, growW ? 0 : boxW_, growH ? 0 : boxH_,
                                              wordWrap_ && !growW, autoScale_ && !growW && !growH, scale);
    if (growW) boxW_ = r.textBounds.width + 2 * TextLayout::kGutter;
    if (growH) boxH_ = r.textBounds.height + 2 * TextLayout::kGutter;
    textBounds_ = r.textBounds;
    usedSize_ = r.fontSize;
    lines_ = r.lines;

    std::shared_ptr<ConcreteTexture> texture;
    if (r.bitmap) texture = Texture::fromBitmapData(r.bitmap, false, scale);
    // With nothing to draw the old image must go, or the former text would stay on screen. A later
    // layout that has a bitmap makes a new one.
    if (!texture) {
        if (image_) {
            removeChild(image_.get(), true);
            image_.reset();
        }
        return;
    }
    if (!image_) {
        image_ = std::make_shared<Image>(texture);
        image_->setTouchable(false);
        addChildQuietly(image_);
    } else {
        image_->setTexture(texture);
    }
    image_->readjustSize();
    // Also picks up a colour that was changed while the layout was stale.
    image_->setColor(format_.color);
    image_->setX(textBounds_.x);
    image_->setY(textBounds_.y);
}

Rectangle TextField::textBounds() {
    recompose();
    return textBounds_;
}

double TextField::usedFontSize() {
    recompose();
    return usedSize_;
}

std::vector<std::string> TextField::lines() {
    recompose();
    return lines_;
}

Rectangle TextField::getBounds(const DisplayObject* targetSpace) const {
    return getTransformationMatrix(targetSpace).transformRect(Rectangle{0, 0, boxW_, boxH_});
}

bool TextField::containsShapePoint(const Point& local) const { return Rectangle{0, 0, boxW_, boxH_}.contains(local); }

// Answers with the field itself and never its image, so blank parts of the box take hits too.
DisplayObject* TextField::hitTest(const Point& local) {
    if (!visible() || !touchable() || !hitTestMask(local)) return nullptr;
    return containsShapePoint(local) ? this : nullptr;
}

void TextField::render(Painter& painter) {
    // Has to come before the children are drawn, as it may replace the image or its texture.
    recompose();
    DisplayObjectContainer::render(painter);
}

void TextField::dispose() {
    image_.reset();
    DisplayObjectContainer::dispose();
}

bool TextField::hasProperty(std::string_view n) const {
    return n == "text" || n == "color" || n == "fontSize" || DisplayObject::hasProperty(n);
}

pf::Value TextField::getProperty(std::string_view n) const {
    if (n == "text") return text_;
    if (n == "color") return static_cast<double>(format_.color);
    if (n == "fontSize") return format_.size;
    return DisplayObject::getProperty(n);
}

bool TextField::setProperty(std::string_view n, const pf::Value& v) {
    // A null or undefined value clears the text.
    if (n == "text") return setText(v.isNullish() ? std::string() : v.toString()), true;
    if (n == "color") {
        // Edits a copy, because setFormat() compares with format_ and would see no change if that
        // were altered in place.
        TextFormat f = format_;
        // Keeps the low 24 bits: 0xFF112233 becomes 0x112233.
        f.color = v.toUint32() & 0xFFFFFF;
        setFormat(f);
        return true;
    }
    if (n == "fontSize") {
        TextFormat f = format_;
        f.size = v.toNumber();
        setFormat(f);
        return true;
    }
    return DisplayObject::setProperty(n, v);
}

}  // namespace pf::gpu
