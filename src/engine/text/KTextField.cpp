// The engine's text element.
#include "engine/text/KTextField.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/KTexture.h"
#include "engine/text/DisplayLoading.h"
#include "engine/text/HtmlPageView.h"
#include "engine/text/ImgTextField.h"
#include "engine/text/RichMarkup.h"
#include "platform/dyn/NumberConversion.h"
#include "engine/text/TextBox.h"
#include "platform/classic/GlowFilter.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"

namespace {

// Stands for "not set" in widths, heights and colours throughout this class, where 0 is a real
// value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using rich::logError;

// A text read as a number: "" is 0, anything else that is no number NaN.
double numberOfText(const std::string& s) {
    return pf::stringToNumber(s);
}

int wholeOf(double v) { return std::isfinite(v) ? static_cast<int>(static_cast<std::int64_t>(v)) : 0; }

// Cuts the size to a whole number and raises an odd one by one: 13.9 becomes 13, then 14. NaN
// gives 0.
int evenSize(double size) {
    int s = wholeOf(size);
    if (s % 2 != 0) s += 1;
    return s;
}

std::vector<pf::classic::GlowFilter> glowsOf(const KTextField::Filters& filters) {
    std::vector<pf::classic::GlowFilter> out;
    for (const auto& f : filters)
        if (auto* g = dynamic_cast<pf::classic::GlowFilter*>(f.get())) out.push_back(*g);
    return out;
}

// The one text box that plain and box drawings share.
TextBox& sharedBox() {
    // Its state carries over from one text to the next, so a drawing sets up what it needs, and
    // drawPlain clears glows and text when it is done.
    static TextBox box;
    return box;
}

}  // namespace

// Values in the settings win over the movie record, which fills in only what is NaN. A record with
// "ml" drops any height so the text can grow. The object must already be held by a shared pointer
// when setText runs, because showBitmap takes a weak pointer to it.
std::shared_ptr<KTextField> KTextField::create(const std::string& text, double fontSize, const Settings& s) {
    auto t = std::make_shared<KTextField>();
    double w = s._w, h = s._h, color = s.color;
    t->isPixelSize_ = s.isPixelSize;
    t->textObj_ = s.textObj;
    if (s.textObj.isObject()) {
        if (std::isnan(w) && s.textObj.has("w")) w = s.textObj.get("w").toNumber();
        if (std::isnan(h) && s.textObj.has("h")) h = s.textObj.get("h").toNumber();
        if (s.textObj.get("ml").toBoolean()) {
            h = kNaN;
            t->isAutoSize = true;
        }
        const pf::Value tf = s.textObj.get("tf");
        if (std::isnan(color) && tf.isObject() && tf.has("color")) color = tf.get("color").toNumber();
    }
    if (std::isnan(color)) color = 0;
    KTextField* raw = t.get();
    // The registered callback holds a bare pointer, so both dispose and the destructor have to
    // take it off the list.
    Util::addTurnStageDispose(raw, [raw] { raw->dispose(); });
    t->setText(text, fontSize, color, w, s.bold, s.fontName, s.filters, s.lend, h, s.letterSpacing, s.res_path,
               s.scriptObj);
    return t;
}

std::shared_ptr<KTextField> KTextField::create(const std::string& text, double fontSize) {
    return create(text, fontSize, Settings{});
}

std::shared_ptr<KTextField> KTextField::fromMovieRecord(const pf::Value& record) {
    const pf::Value tf = record.get("tf");
    // A missing entry becomes NaN, which create and the drawing code treat as not set.
    auto num = [](const pf::Value& v) { return v.isNullish() ? kNaN : v.toNumber(); };
    Settings s;
    s.color = num(tf.get("color"));
    s._w = num(record.get("w"));
    s.bold = tf.get("bold").toBoolean();
    s.fontName = tf.get("font").isNullish() ? std::string() : tf.get("font").toString();
    s.filters = Util::getFilterArr(record.get("farr"));
    s.lend = num(tf.get("leading"));
    s._h = num(record.get("h"));
    s.isPixelSize = false;
    s.textObj = record;
    const pf::Value val = record.get("val");
    return create(val.isNullish() ? std::string() : val.toString(), num(tf.get("size")), s);
}

KTextField::KTextField() = default;

KTextField::~KTextField() {
    if (!disposed_) Util::removeTurnStageDispose(this);
    stopCount();
    if (firstPageCheck_ != 0)
        if (KSetTimeout* st = KSetTimeout::instance()) st->clearTimeout(firstPageCheck_);
}

std::string KTextField::text() const { return counting_ ? std::to_string(target_) : text_; }

// Decides between ImgTextField and the plain text box. The search is case-sensitive, and a text
// whose only tags are others, such as "<b>" or "<font>", stays with the text box.
bool KTextField::richText() const {
    for (const char* tag : {"<img ", "<div", "<span", "<title", "<a "})
        if (text_.find(tag) != std::string::npos) return true;
    return false;
}

// Replaces text and settings and redraws at once. Setting currPage_ to -1 makes drawPaged split
// the text again and start at page 0. A NaN colour keeps the present one. Any running count ends
// first, or its next step would overwrite the new text.
void KTextField::setText(const std::string& text, double fontSize, double color, double w, bool bold,
                         const std::string& fontName, Filters filters, double lend, double h, double letterSpacing,
                         const std::string& res_path, std::shared_ptr<RichScript> scriptObj) {
    if (disposed_) return;
    stopCount();
    fontName_ = fontName.empty() ? TextBox::defaultFontName : fontName;
    currPage_ = -1;
    text_ = text;
    fontSize_ = evenSize(fontSize);
    lend_ = lend;
    letterSpacing_ = letterSpacing;
    res_path_ = res_path;
    scriptObj_ = std::move(scriptObj);
    if (!std::isnan(color)) color_ = static_cast<std::uint32_t>(static_cast<std::int64_t>(color)) & 0xFFFFFF;
    bold_ = bold;
    filters_ = std::move(filters);
    _w = w;
    _h = h;
    if (texture_) texture_->dispose();
    texture_.reset();
    pending_ = true;
    flush();
}

void KTextField::text(const std::string& s) {
    if (disposed_) return;
    // While pages are on show, a string equal to one of them turns to that page instead of
    // replacing the text; the search runs from the last page.
    if (pageView_ && pageView_->parent() && _paperArr) {
        for (int i = static_cast<int>(_paperArr->size()) - 1; i >= 0; --i)
            if ((*_paperArr)[static_cast<std::size_t>(i)] == s) {
                showPage(i);
                return;
            }
    }
    stopCount();
    if (s == text_) return;
    const double oldN = numberOfText(text_), newN = numberOfText(s);
    // Counting needs two readable numbers. An empty old text reads as 0 and counts up from there,
    // whereas an empty new text is set directly. So are values with the same whole part, such as
    // 1.2 and 1.8.
    if (isAnimationNum && !std::isnan(oldN) && !std::isnan(newN) && !s.empty()) {
        const int from = wholeOf(oldN), to = wholeOf(newN);
        if (from != to) {
            shown_ = from;
            target_ = to;
            // A tenth of the distance, at least 1 either way. From 0 to 95 the step is 9, and the
            // eleventh tick is cut back from 99 to 95; from 3 to 7 it is 1 and takes four ticks.
            step_ = (target_ - shown_) / 10;
            if (step_ == 0) step_ = target_ > shown_ ? 1 : -1;
            counting_ = true;
            auto weak = std::weak_ptr<KTextField>(std::static_pointer_cast<KTextField>(sharedFromThis()));
            intervalId_ = KSetTimeout::getInstance().setInterval(
                [weak] {
                    if (auto self = weak.lock()) self->countStep();
                },
                kCountIntervalMs);
            return;
        }
    }
    const bool notify = isAnimationNum && (std::isnan(oldN) || std::isnan(newN) || oldN != newN);
    setText(s, fontSize_, color_, _w, bold_, fontName_, filters_, lend_, _h, letterSpacing_, res_path_, scriptObj_);
    if (notify) {
        dispatchEventWith(EVENT_UPDATE_NUM);
        sizeReport();
    }
}

// Leaves text_ at the number last shown, and with counting_ false text() returns that number and
// no longer the target.
void KTextField::stopCount() {
    if (intervalId_ != 0)
        if (KSetTimeout* st = KSetTimeout::instance()) st->clearInterval(intervalId_);
    intervalId_ = 0;
    counting_ = false;
}

void KTextField::countStep() {
    if (disposed_ || !counting_) return;
    shown_ += step_;
    if (step_ > 0) shown_ = std::min(shown_, target_);
    else shown_ = std::max(shown_, target_);
    // Stopped before the events go out, so a listener that sets a new number can start a count
    // that is not cancelled here afterwards.
    if (shown_ == target_) stopCount();
    text_ = std::to_string(shown_);
    if (texture_) texture_->dispose();
    texture_.reset();
    flush();
    sizeReport();
    dispatchEventWith(EVENT_UPDATE_NUM);
}

void KTextField::setAgain() {
    // The current text (a count's target) set again: it always redraws, and
    // it notifies as a change from 0 would.
    const std::string current = text();
    // The text was read before this call because stopping makes text() give the number shown
    // instead of the target.
    stopCount();
    setText(current, fontSize_, color_, _w, bold_, fontName_, filters_, lend_, _h, letterSpacing_, res_path_,
            scriptObj_);
    const double n = numberOfText(current);
    if (isAnimationNum && (std::isnan(n) || n != 0)) {
        dispatchEventWith(EVENT_UPDATE_NUM);
        sizeReport();
    }
}

void KTextField::color(double c) {
    if (static_cast<double>(color_) == c) return;
    color_ = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::isnan(c) ? 0 : c)) & 0xFFFFFF;
    setAgain();
}

void KTextField::italic(bool b) {
    if (b == italic_) return;
    italic_ = b;
    if (pageView_) pageView_->italic(b);
    // Also written to the record, since setTfText reads italic back from there and would otherwise
    // undo the change.
    if (textObj_.isObject() && textObj_.get("tf").isObject()) textObj_.get("tf").set("italic", pf::Value(b));
    setAgain();
}

// The prefix is added only when the text box is filled, so text() does not contain it, and neither
// rich nor paged drawing shows it.
void KTextField::setBeforeText(const std::string& s) {
    prefix_ = s;
    setAgain();
}

double KTextField::width() {
    // The rich bitmap ends at its rightmost item, so for aligned text its width depends on the
    // content; the set width is reported instead.
    if (richShown_ && itf_ && itf_->isHCenter) return _w;
    return pf::gpu::Sprite::width();
}

void KTextField::setWidth(double v) {
    // A text made from a record is laid out anew at the new width; others pass the width on to the
    // sprite.
    if (textObj_.isObject()) {
        _w = v;
        flush();
        return;
    }
    pf::gpu::Sprite::setWidth(v);
}

std::shared_ptr<pf::gpu::DisplayObject> KTextField::getChildByName(std::string_view name) const {
    if (richShown_ && itf_) return itf_->getChildByName(name);
    return nullptr;
}

double KTextField::size() const {
    if (textObj_.isObject() && textObj_.get("tf").isObject()) return textObj_.get("tf").get("size").toNumber();
    return fontSize_;
}

// Redraws from the stored fields and picks the way: pages when isPixelSize_ is on and a height is
// set, rich drawing when such a text has no height but holds one of the known tags, the plain text
// box otherwise. Old placeholders, link areas and page content are cleared first. If drawing
// throws, the error is logged, the image is dropped and the size is still reported.
void KTextField::flush(bool isUpdateResize) {
    if (disposed_) return;
    pending_ = false;
    if (itf_) itf_->clearShowKM();
    if (pageView_) pageView_->clear();
    const bool paged = isPixelSize_ && !std::isnan(_h);
    if (!paged) _paperArr.reset();
    richShown_ = false;
    try {
        const int drawSize = fontSize_ * fontScale;
        if (paged) {
            releaseImage();
            drawPaged(drawSize);
        } else if (isPixelSize_ && richText()) {
            richShown_ = true;
            showBitmap(drawRich());
        } else {
            showBitmap(drawPlain(drawSize, isPixelSize_));
        }
    } catch (const std::exception& e) {
        logError(std::string("KTextField:") + e.what());
        releaseImage();
    }
    if (isUpdateResize) sizeReport();
}

std::shared_ptr<pf::gpu::BitmapData> KTextField::drawRich() {
    if (!itf_) itf_ = std::make_unique<ImgTextField>();
    return itf_->getImgTextFieldBitmapData(text_, color_, bold_, fontName_, fontSize_ * fontScale, _w, lend_,
                                           letterSpacing_, res_path_, scriptObj_);
}

std::shared_ptr<pf::gpu::BitmapData> KTextField::drawPlain(int drawSize, bool pixel) {
    TextBox& box = sharedBox();
    std::shared_ptr<pf::gpu::BitmapData> bd;
    if (!pixel) {
        box.setGlows(glowsOf(filters_));
        setTfText(box, drawSize, text_);
        bd = getBitmapData(box, false, text_);
    } else {
        // Glows are off while measuring, as they would add to the height of the ink.
        box.setGlows({});
        setTfText(box, drawSize, text_);
        if (box.numLines() == 1) {
            // One-line text is scaled so that the ink of a fixed sample, not of the text itself,
            // is drawSize high; different words thus get the same size. If the sample drawn at 20
            // is 16 high, the ratio is 1.25 and the text is set at 25.
            const std::string ref = std::isnan(numberOfText(text_)) ? "观亮" : "0";
            setTfText(box, drawSize, ref);
            auto refBd = getBitmapData(box, true, ref);
            if (!refBd) {
                box.setText("");
                return nullptr;
            }
            const double ratio = double(drawSize) / refBd->height();
            setTfText(box, wholeOf(drawSize * ratio), text_);
        }
        box.setGlows(glowsOf(filters_));
        bd = getBitmapData(box, true, text_);
    }
    box.setGlows({});
    box.setText("");
    return bd;
}

// May change the format: for bold text, a packaged font whose name starts with the wanted one and
// contains "bold" replaces it, as "FooBold" would for "Foo". setTfText calls it for this effect.
// The name is not empty where substr(1) runs, because it starts with a non-empty font.
bool KTextField::isEmbedFont(pf::classic::TextFormat* format) {
    if (!format) return false;
    const std::string font = format->font.value_or("");
    for (const auto& name : TextBox::packagedFonts()) {
        if (name == font) return true;
        if (format->bold.value_or(false) && !font.empty() && name.starts_with(font) &&
            rich::lower(name.substr(1)).find("bold") != std::string::npos) {
            format->font = name;
            return true;
        }
    }
    return false;
}

// Fills the box from the record when there is one, else from the fields. Size and colour are set
// after the record's entries and override them. Width and height are multiplied by fontScale, and
// NaN leaves a side open.
void KTextField::setTfText(TextBox& box, int size, const std::string& text) {
    pf::classic::TextFormat f = TextBox::baseFormat();
    const bool record = textObj_.isObject();
    bool singleAuto = false;
    double h = _h;
    if (record) {
        const pf::Value tf = textObj_.get("tf");
        if (tf.isObject()) {
            if (tf.has("italic")) italic_ = tf.get("italic").toBoolean();
            for (const auto& [key, value] : *tf.asObject()) {
                // An unknown key is no format setting: it is left out.
                if (!TextBox::setFormatValue(f, key, value)) logError("KTextField: no format setting " + key);
            }
        }
        f.size = size;
        if (isAutoSize && f.align.value_or("left") == "left" && !textObj_.get("ml").toBoolean()) singleAuto = true;
        if (std::isnan(h) && !textObj_.get("ml").toBoolean() && textObj_.has("h")) h = textObj_.get("h").toNumber();
    } else {
        f.size = size;
        f.bold = bold_;
        f.font = fontName_;
        f.align = "left";
        f.leading = std::isnan(lend_) ? 0 : lend_;
        f.letterSpacing = std::isnan(letterSpacing_) ? 0 : letterSpacing_;
        f.italic = italic_;
    }
    f.color = color_;
    f.italic = italic_ || f.italic.value_or(false);
    isEmbedFont(&f);
    box.setFormat(f);
    const bool wrap = !std::isnan(_w) && !singleAuto;
    box.setWidth(wrap ? _w * fontScale : kNaN);
    box.setHeight(record && !singleAuto && !std::isnan(h) ? h * fontScale : kNaN);
    box.setHtmlText(prefix_ + text);
    const std::string autoSize = record ? textObj_.get("autoSize").toString() : "left";
    const bool fits = !record || (autoSize != "none" && autoSize != "undefined" && autoSize != "null");
    // A single line shrinks to its own width unless the record's autoSize forbids it; then the set
    // width is kept, without wrapping, so alignment has room to act.
    if (box.numLines() == 1) {
        if (fits || std::isnan(_w)) box.setWidth(kNaN);
        else box.setBox(_w * fontScale, false);
    } else if (record && textObj_.get("ml").toBoolean()) {
        // Wrapped centred or right-aligned text is set to the left here. Two lines of which the
        // second is blank count as one and keep their alignment.
        const bool blankSecond = box.numLines() == 2 && rich::trim(box.lineText(1)).empty();
        const std::string align = f.align.value_or("left");
        if (!blankSecond && (align == "center" || align == "right")) {
            f.align = "left";
            box.setFormat(f);
        }
    }
}

// shown must be the text already in the box, because italic text is set again from it with a
// trailing space, which gives the last slanted letter room on the right. A crop can return a
// smaller bitmap than the box.
std::shared_ptr<pf::gpu::BitmapData> KTextField::getBitmapData(TextBox& box, bool crop, const std::string& shown) {
    if (isCutEmpty) box.fitWidth();
    if (italic_ && !shown.empty() && shown.back() != ' ') {
        box.setHtmlText(prefix_ + shown + " ");
        if (box.format().align.value_or("left") != "center") box.fitWidth();
    }
    auto bd = box.draw();
    if (!bd || !crop) return bd;
    return Util::cutEmptyImage(bd);
}

// Splits the text only when no page is current; otherwise the page view draws its current page
// again, which flush has just cleared.
void KTextField::drawPaged(int drawSize) {
    if (!pageView_) pageView_ = std::make_shared<HtmlPageView>();
    if (currPage_ == -1) {
        _paperArr = pageView_->show(text_, _w, _h, drawSize, bold_, fontName_, color_, lend_, letterSpacing_,
                                    nullptr, this, italic_);
        currPage_ = 0;
    } else {
        pageView_->flushCurr();
        addChild(pageView_);
    }
}

void KTextField::showPage(int p) {
    if (!pageView_) return;
    if (firstPageCheck_ != 0)
        if (KSetTimeout* st = KSetTimeout::instance()) st->clearTimeout(firstPageCheck_);
    firstPageCheck_ = 0;
    pageView_->showPage(p);
    addChild(pageView_);
    currPage_ = p;
}

// Takes ready-made pages. Nothing is drawn yet: a timer shows page 0 later, unless showPage has
// chosen a page and cancelled it. A timer left from an earlier call is replaced.
void KTextField::paperArr(std::vector<std::string> list) {
    _paperArr = list;
    if (!pageView_) pageView_ = std::make_shared<HtmlPageView>();
    pageView_->paperArr(std::move(list));
    currPage_ = -1;
    KSetTimeout& st = KSetTimeout::getInstance();
    if (firstPageCheck_ != 0) st.clearTimeout(firstPageCheck_);
    auto weak = std::weak_ptr<KTextField>(std::static_pointer_cast<KTextField>(sharedFromThis()));
    firstPageCheck_ = st.setTimeout(
        [weak] {
            auto self = weak.lock();
            if (!self || self->disposed_) return;
            self->firstPageCheck_ = 0;
            if (self->_paperArr && self->currPage_ == -1) self->showPage(0);
        },
        kFirstPageDelayMs);
}

void KTextField::showBitmap(std::shared_ptr<pf::gpu::BitmapData> bd) {
    if (texture_) texture_->dispose();
    texture_.reset();
    if (!bd) {
        releaseImage();
        return;
    }
    texture_ = KTexture::fromBitmapData(bd);
    if (!texture_) {
        releaseImage();
        return;
    }
    // No bitmap is kept for a lost context; the restore callback draws the text again through
    // flush.
    texture_->setRestoreSource(nullptr);
    auto weak = std::weak_ptr<KTextField>(std::static_pointer_cast<KTextField>(sharedFromThis()));
    texture_->setOnRestore([weak](pf::gpu::ConcreteTexture&) {
        if (auto self = weak.lock()) self->flush();
    });
    if (!image_) {
        image_ = std::make_shared<pf::gpu::Image>(texture_);
        addChildAt(image_, 0);
    } else {
        image_->setTexture(texture_);
        image_->readjustSize();
        if (!image_->parent()) addChildAt(image_, 0);
    }
    // The bitmap was drawn fontScale times as large, so the image is shrunk by the same factor: 2
    // gives a scale of 0.5.
    image_->setScale(1.0 / fontScale);
    // The image sits at index 0 and these are added after it, so placeholders and touch areas lie
    // above the picture.
    if (richShown_ && itf_) {
        for (auto& e : itf_->showKM) {
            e.d->setX(e.x);
            e.d->setY(e.y);
            addChild(e.d);
        }
    }
}

void KTextField::releaseImage() {
    if (texture_) texture_->dispose();
    texture_.reset();
    if (image_) {
        image_->removeFromParent();
        image_->dispose();
        image_.reset();
    }
}

void KTextField::sizeReport() {
    // The parent clip updates its size first, so listeners of the event find it current.
    if (auto* clip = dynamic_cast<KMovieClip*>(parent())) clip->flushWH();
    dispatchEventWith(EVENT_UPDATE_SIZE);
}

// Builds a plain copy with the present measured width and height, puts it in the same parent,
// hands over the text (a count's target if one runs) and disposes this one.
std::shared_ptr<KTextField> KTextField::recreate() {
    Settings s;
    s.color = color_;
    s._w = width();
    s._h = height();
    s.bold = bold_;
    s.fontName = fontName_;
    s.filters = filters_;
    s.lend = lend_;
    s.isPixelSize = false;
    auto t = create("", fontSize_, s);
    t->setName(name());
    t->setX(x());
    t->setY(y());
    if (auto* p = parent()) p->addChild(t);
    t->text(text());
    dispose();
    return t;
}

void KTextField::dispose() {
    if (disposed_) return;
    // Set before anything is released, so a repeated dispose returns at once, and setText, flush
    // and countStep do nothing from here on.
    disposed_ = true;
    if (texture_) texture_->dispose();
    texture_.reset();
    Util::removeTurnStageDispose(this);
    stopCount();
    if (firstPageCheck_ != 0)
        if (KSetTimeout* st = KSetTimeout::instance()) st->clearTimeout(firstPageCheck_);
    firstPageCheck_ = 0;
    releaseImage();
    if (pageView_) pageView_->dispose();
    pageView_.reset();
    removeFromParent();
    if (itf_) {
        itf_->clearShowKM();
        itf_->dispose();
    }
    KSprite::dispose();
}
