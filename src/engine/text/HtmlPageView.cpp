// The rich-text page view and its image boxes.
#include "engine/text/HtmlPageView.h"

#include <cmath>

#include <pugixml.hpp>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/KTexture.h"
#include "engine/text/RichMarkup.h"
#include "platform/dyn/NumberConversion.h"
#include "engine/text/TextBox.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Quad.h"

namespace {

using rich::half;
// Drops the fraction, so positions and font sizes come out whole.
double whole(double v) { return double(pf::toInt32(v)); }

}  // namespace

// ----- HtmlImg -----

HtmlImg::HtmlImg(const pugi::xml_node& xml, double width, double height, int fontSize) {
    src = xml.attribute("src").value();
    for (auto& ch : src)
        if (ch == '\\') ch = '/';
    mcName = xml.attribute("mcName").value();
    // Missing or zero sizes become the font size, and the result is capped to the page: on a page
    // 300 wide, a width of 500 gives 300.
    auto dim = [&](const char* key, double ref) {
        auto v = rich::sizeOf(xml.attribute(key).value(), ref);
        return v && *v != 0 ? *v : double(fontSize);
    };
    w_ = std::min(dim("width", width), width);
    h_ = std::min(dim("height", height), height);
}

// Kept apart from the constructor because the weak pointer below needs an object already owned by
// a shared one. The box size is known beforehand, so the page can be laid out while the library
// still loads. An empty src leaves a blank box.
void HtmlImg::start() {
    if (src.empty()) return;
    auto source = rich::imageSource(src);
    if (!source) {
        rich::logError("HtmlImg: refused src " + src);
        return;
    }
    KAssetManager& am = KAssetManager::getInstance();
    pf::Value held = am.getLibObj(source->fileName);
    if (!held.isNullish()) {
        showClip(held);
        return;
    }
    auto weak = std::weak_ptr<HtmlImg>(std::static_pointer_cast<HtmlImg>(sharedFromThis()));
    am.addLoad(source->fileName, pf::Value(source->folder), pf::Fn::make([weak](const pf::Value& lib, const pf::Value&) {
                   auto self = weak.lock();
                   // The page may have been redrawn or closed during the load; then the library is
                   // ignored.
                   if (self && !self->disposed_ && !lib.isNullish()) self->showClip(lib);
               }));
    am.loadStart();
}

void HtmlImg::showClip(const pf::Value& lib) {
    if (lib.asHost<pf::Host>()) return;  // a picture, not a library
    clip_ = KMovieClip::create(lib, mcName);
    addChild(clip_);
    // Stretched to the box on both axes, whatever the clip's own proportions.
    clip_->setWidth(w_);
    clip_->setHeight(h_);
    if (clip_->isMovie()) clip_->play();
}

void HtmlImg::dispose() {
    if (disposed_) return;
    disposed_ = true;
    if (clip_) clip_->dispose();
    clip_.reset();
    KSprite::dispose();
}

// ----- HtmlPageView -----

std::vector<std::string> HtmlPageView::show(const std::string& _text, double w, double h, int fontSize, bool bold,
                                            const std::string& fontName, double fontColor, double lend,
                                            double letterSpacing, const std::function<void()>&,
                                            pf::gpu::DisplayObjectContainer* rootSp, bool italic) {
    _w = w;
    _h = h;
    fontSize_ = fontSize;
    bold_ = bold;
    fontName_ = fontName;
    fontColor_ = fontColor;
    lend_ = std::isnan(lend) ? 5 : lend;
    letterSpacing_ = std::isnan(letterSpacing) ? 0 : letterSpacing;
    italic_ = italic;
    // Without this, showPage(0) would take a new text for the page already shown when page 0 was
    // open before.
    currPage = -1;
    if (!hp) hp = std::make_unique<HtmlPage>();
    paperArr_ = hp->getTextFieldPageArr(_text, w, h, fontSize, bold, fontName, fontColor, lend, letterSpacing);
    hasList_ = true;
    // Without a parent only the page list is made and returned; nothing is drawn.
    if (rootSp) {
        showPage(0);
        rootSp->addChild(sharedFromThis());
    }
    return paperArr_;
}

// Takes pages split earlier. The old picture stays until the next showPage, which draws even if
// the index is the same as before.
void HtmlPageView::paperArr(std::vector<std::string> list) {
    paperArr_ = std::move(list);
    hasList_ = true;
    currPage = -1;
}

// An index out of range, or the page already shown, changes nothing.
void HtmlPageView::showPage(int p) {
    if (!hasList_ || p < 0 || p >= static_cast<int>(paperArr_.size()) || p == currPage) return;
    currPage = p;
    showHTML(paperArr_[static_cast<std::size_t>(p)]);
}

// Lays the current page out anew from its stored markup. showHTML then assigns currHTML to itself,
// which leaves the string as it is.
void HtmlPageView::flushCurr() {
    if (disposed_) return;
    showHTML(currHTML);
}

void HtmlPageView::clearContent() {
    while (numChildren() > 0) {
        // The local pointer keeps the child alive between its removal and its disposal.
        auto child = getChildAt(numChildren() - 1);
        removeChildAt(numChildren() - 1);
        if (auto* img = dynamic_cast<pf::gpu::Image*>(child.get())) {
            // Each text image has a texture of its own, made in drawText, so it is released along
            // with the image.
            if (auto t = img->texture()) t->dispose();
        }
        child->dispose();
    }
}

void HtmlPageView::clear() {
    clearContent();
    removeFromParent();
}

void HtmlPageView::dispose() {
    if (disposed_) return;
    // Set before the content goes, so a texture restored afterwards cannot start a redraw through
    // flushCurr.
    disposed_ = true;
    clear();
    KSprite::dispose();
}

void HtmlPageView::showHTML(const std::string& str) {
    currHTML = str;
    clearContent();
    if (_w < 1) return;
    const rich::Document doc = rich::read(str);
    pf::classic::TextFormat f = TextBox::baseFormat();
    f.bold = bold_;
    f.size = fontSize_;
    f.font = fontName_;
    f.color = std::isnan(fontColor_) ? 0u : static_cast<std::uint32_t>(fontColor_) & 0xFFFFFF;
    f.leading = lend_;
    f.letterSpacing = letterSpacing_;
    if (italic_) f.italic = true;
    // Starts true, so the first text takes an indent if its context has one.
    isDuanluo = true;
    currX = currY = currH = currW = 0;
    lineDisplay.clear();
    Context top;
    for (auto child : doc.root.children()) drawXML(child, f, top);
    // Items become children only when their line ends, so without this last call the final line
    // would not appear.
    enter(f, top);
}

// Records the pen position as it is now, so callers advance currX only afterwards. The item waits
// because its height on the line depends on the tallest neighbour, which is not known yet.
void HtmlPageView::wait(std::shared_ptr<pf::gpu::DisplayObject> d, double w, double h, double ls) {
    lineDisplay.push_back({std::move(d), currX, w, h, ls});
}

// Ends the line: places the waiting items by the alignment in c, adds them as children and moves
// the pen down.
void HtmlPageView::enter(const pf::classic::TextFormat& f, const Context& c) {
    if (currH == 0) currH = fontSize_;
    double prevX = 0, prevW = 0, prevLs = 0;
    for (std::size_t i = 0; i < lineDisplay.size(); ++i) {
        Waiting& it = lineDisplay[i];
        double x = it.x;
        if (c.align == "center" || c.align == "right") {
            // The first item is placed from the line's total width and the others follow it. With
            // a page 300 wide and a line of 100, centring starts at 100 and right alignment at
            // 200.
            x = i == 0 ? (c.align == "center" ? half(_w - currW) : whole(_w - currW)) : prevX + prevW + prevLs;
        }
        double y = currY + currH - it.h;
        if (c.valign == "top") y = currY;
        else if (c.valign == "middle") y = currY + half(whole(currH - it.h));
        it.d->setX(x);
        it.d->setY(y);
        addChild(it.d);
        prevX = x;
        prevW = it.w;
        prevLs = it.letterSpacing;
    }
    lineDisplay.clear();
    currX = 0;
    currY += currH + f.leading.value_or(0) + 5;
    currH = 0;
    currW = 0;
}

// Each turn makes at most one bitmap: a block of full lines, the first line of a wrapped run, or a
// single line that leaves the line open.
void HtmlPageView::drawText(std::string text, const pf::classic::TextFormat& f, const Context& c) {
    const double ls = f.letterSpacing.value_or(0);
    while (!text.empty()) {
        if (isDuanluo && c.indent && *c.indent > 0) {
            // The indent is an invisible item in the line, so centred and right-aligned lines
            // count it like any other.
            auto spacer = std::make_shared<pf::gpu::Quad>(*c.indent, 1, 0);
            spacer->setAlpha(0);
            wait(spacer, *c.indent, 1, ls);
            currX = *c.indent;
            currW += *c.indent + ls;
        }
        isDuanluo = false;
        const double room = _w - currX;
        if (room < 1) {
            enter(f, c);
            continue;
        }
        TextBox box;
        box.setFormat(f);
        box.setWidth(room);
        box.setText(text);
        std::string rest;
        const int lines = box.numLines();
        if (lines > 1) {
            const auto starts = box.lineStarts();
            if (currX == 0) {
                // From the start of a line, all lines but the last form one bitmap. The last one
                // comes round again alone, so the next run can continue behind it.
                rest = text.substr(starts.back());
                text = text.substr(0, starts.back());
            } else if (room < box.textWidth()) {
                // Even wrapped, the text is wider than the room left, so it is tried again on a
                // full line.
                enter(f, c);
                continue;
            } else {
                // Only the first line fills the room behind the earlier items; the rest is wrapped
                // anew at full width.
                rest = text.substr(starts[1]);
                text = text.substr(0, starts[1]);
            }
            box.setText(text);
        } else if (currX != 0 && room < box.textWidth()) {
            enter(f, c);
            continue;
        }
        // The text bitmap: trimmed to its ink unless it is one line that
        // begins with a space (which keeps its room).
        auto bd = box.draw();
        const std::string first = box.numLines() == 1 ? box.lineText(0) : std::string();
        const bool keep = box.numLines() == 1 && (first.starts_with(" ") || first.starts_with("\xE3\x80\x80"));
        if (bd && !keep) bd = Util::cutEmptyImage(bd);
        std::shared_ptr<pf::gpu::Image> image;
        if (bd) {
            auto texture = KTexture::fromBitmapData(bd);
            if (texture) {
                // The texture keeps no source to restore from. When it must be restored, the whole
                // page is drawn again from its markup, and the weak pointer keeps the texture from
                // holding the view alive.
                texture->setRestoreSource(nullptr);
                auto weak = std::weak_ptr<HtmlPageView>(std::static_pointer_cast<HtmlPageView>(sharedFromThis()));
                texture->setOnRestore([weak](pf::gpu::ConcreteTexture&) {
                    if (auto self = weak.lock()) self->flushCurr();
                });
                image = std::make_shared<pf::gpu::Image>(texture);
            }
        }
        // No bitmap counts as zero size, and a trimmed one moves the pen by its trimmed width.
        const double bw = bd ? bd->width() : 0, bh = bd ? bd->height() : 0;
        if (image) {
            currH = std::max(currH, bh);
            wait(image, bw, bh, ls);
        }
        // A wrapped run ends its line here, while a single line only moves the pen and leaves the
        // line open for the next element.
        if (lines > 1) {
            currW += bw;
            enter(f, c);
            text = rest;
            continue;
        }
        currW += bw + ls;
        currX += bw + ls;
        return;
    }
}

void HtmlPageView::showImg(const pugi::xml_node& node, const pf::classic::TextFormat& f) {
    const double ls = f.letterSpacing.value_or(0);
    auto img = std::make_shared<HtmlImg>(node, _w, _h, fontSize_);
    img->start();
    // An image as wide as the page stays put at the start of a line, where breaking would gain
    // nothing.
    if (img->boxWidth() > _w - currX && currX != 0) enter(f, {});
    currH = std::max(currH, img->boxHeight());
    wait(img, img->boxWidth(), img->boxHeight(), ls);
    currW += img->boxWidth() + ls;
    currX += img->boxWidth() + ls;
    // A blank image across the full width acts as a paragraph break: the next text is indented
    // again.
    if (img->boxWidth() >= _w && img->src.empty()) isDuanluo = true;
}

// Elements without a branch here, such as div or span, only pass their children on with the format
// unchanged.
void HtmlPageView::drawXML(const pugi::xml_node& node, const pf::classic::TextFormat& f, const Context& c) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        drawText(node.value(), f, c);
        return;
    }
    if (node.type() != pugi::node_element) return;
    const std::string name = rich::lower(node.name());
    if (name == "img") return showImg(node, f);
    if (name == "br") {
        enter(f, c);
        isDuanluo = true;
        return;
    }
    pf::classic::TextFormat cf = f;
    Context cc = c;
    // True when the line already has something on it, so a block element does not open with an
    // empty line.
    const bool holds = currH != 0 || currX != 0;
    if (name == "text") {
        if (holds) enter(f, c);
        if (std::string(node.attribute("start").value()) != "false") isDuanluo = true;
        // Two characters of the page's font size: 12 gives 24.
        cc.indent = 2.0 * fontSize_;
    } else if (name == "p" || name == "textformat") {
        if (holds) {
            enter(f, c);
            isDuanluo = true;
        }
        // Empty attributes keep the alignment inherited from the parent.
        if (*node.attribute("align").value()) cc.align = node.attribute("align").value();
        if (*node.attribute("valign").value()) cc.valign = node.attribute("valign").value();
        if (auto n = rich::numberOf(node.attribute("indent").value())) cc.indent = *n;
    } else if (name == "i" || name == "b" || name == "u") {
        cf = HtmlPage::cloneTextformat(f);
        (name == "i" ? cf.italic : name == "b" ? cf.bold : cf.underline) = true;
    } else if (name == "font") {
        cf = HtmlPage::cloneTextformat(f);
        std::string col = node.attribute("color").value();
        if (!col.empty()) {
            if (col.starts_with('#')) col.erase(0, 1);
            else if (col.starts_with("0x")) col.erase(0, 2);
            // Read as hexadecimal after a leading # or 0x is removed; text that is no number gives
            // black.
            cf.color = static_cast<std::uint32_t>(std::strtoul(col.c_str(), nullptr, 16)) & 0xFFFFFF;
        }
        // A size that is missing or becomes 0 keeps the inherited one; 14.6 becomes 14.
        if (auto n = rich::numberOf(node.attribute("size").value()); n && whole(*n) != 0) cf.size = whole(*n);
    }
    for (auto child : node.children()) drawXML(child, cf, cc);
    if (name == "text" || name == "p" || name == "textformat") {
        // Closed with the element's own format and context, since its last line must take its own
        // alignment and not the parent's.
        enter(cf, cc);
        isDuanluo = true;
    }
}
