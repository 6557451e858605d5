// Rich text with images and links, drawn into one bitmap.
#include "engine/text/ImgTextField.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <pugixml.hpp>
#include <sstream>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "engine/text/DisplayLoading.h"
#include "engine/text/HtmlPage.h"
#include "engine/text/RichMarkup.h"
#include "platform/dyn/NumberConversion.h"
#include "engine/text/TextBox.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/TouchEvent.h"
#include "platform/media/UrlOpener.h"

namespace {

using rich::half;

using rich::logError;

// Straight-alpha "over" of a picture onto another at (x, y).
void drawOver(pf::gpu::BitmapData& dst, const pf::gpu::BitmapData& src, int x0, int y0) {
    auto& d = dst.pixels();
    const auto& s = src.pixels();
    for (int y = 0; y < src.height(); ++y) {
        const int ty = y0 + y;
        // Rows and columns outside dst are skipped, so x0 and y0 may be negative and src may reach
        // past an edge.
        if (ty < 0 || ty >= dst.height()) continue;
        for (int x = 0; x < src.width(); ++x) {
            const int tx = x0 + x;
            if (tx < 0 || tx >= dst.width()) continue;
            const std::size_t si = (std::size_t(y) * src.width() + x) * 4;
            const std::size_t di = (std::size_t(ty) * dst.width() + tx) * 4;
            const double sa = s[si + 3] / 255.0, da = d[di + 3] / 255.0;
            // Pixels are stored unmultiplied, so both colours are weighted by alpha and divided by
            // the joint alpha. A source value 200 with alpha 51 (0.2) over an opaque 100 gives 200
            // * 0.2 + 100 * 0.8 = 120. Where both are clear, oa is 0 and the division is skipped.
            const double oa = sa + da * (1 - sa);
            if (oa <= 0) continue;
            for (int c = 0; c < 3; ++c)
                d[di + c] = static_cast<std::uint8_t>(std::lround((s[si + c] * sa + d[di + c] * da * (1 - sa)) / oa));
            d[di + 3] = static_cast<std::uint8_t>(std::lround(oa * 255));
        }
    }
}

// Takes one to eight hex digits after an optional '#' and gives nullopt for anything else, a "0x"
// prefix included. The digits are read as one number, so "f00" becomes 0x000F00 and is not widened
// to six digits.
std::optional<std::uint32_t> hexColor(std::string v) {
    if (!v.empty() && v[0] == '#') v.erase(0, 1);
    if (v.empty() || v.size() > 8) return std::nullopt;
    for (char ch : v)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return std::nullopt;
    return static_cast<std::uint32_t>(std::strtoul(v.c_str(), nullptr, 16));
}

}  // namespace

// The part before the first colon is lower-cased before it is compared, so entries in appSchemes
// must be in lower case to match. The two web schemes also need "://" right after the name. An
// address without a scheme is refused.
bool ImgTextField::isLinkAllowed(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string scheme = rich::lower(url.substr(0, colon));
    if (scheme == "http" || scheme == "https") return url.substr(colon).starts_with("://");
    return std::find(appSchemes.begin(), appSchemes.end(), scheme) != appSchemes.end();
}

// Works in two passes: drawXML queues placed items while enter settles each line as it ends, then
// the bitmap is sized from the settled items and their pictures are copied in. Images and link
// areas are not painted but appended to showKM, for the caller to place over the bitmap. Earlier
// entries stay, so clearShowKM has to run first when a drawing is to be replaced.
std::shared_ptr<pf::gpu::BitmapData> ImgTextField::getImgTextFieldBitmapData(
    const std::string& _text, double fontColor, bool bold, const std::string& fontName, int fontSize, double w,
    double lend, double letterSpacing, const std::string& res_path, std::shared_ptr<RichScript> scriptObj) {
    _w = w;
    fontSize_ = fontSize;
    fontColor_ = std::isnan(fontColor) ? 0 : fontColor;
    lend_ = std::isnan(lend) ? 5 : lend;
    letterSpacing_ = std::isnan(letterSpacing) ? 0 : letterSpacing;
    res_path_ = res_path;
    scriptObj_ = std::move(scriptObj);
    const rich::Document doc = rich::read(_text);
    pf::classic::TextFormat f = TextBox::baseFormat();
    f.bold = bold;
    f.size = fontSize;
    f.font = fontName;
    f.color = static_cast<std::uint32_t>(fontColor_) & 0xFFFFFF;
    f.leading = lend_;
    f.letterSpacing = letterSpacing_;
    // lineList and a link's sd and ed are indices into items_, so all of them are reset together;
    // an index kept from the last drawing would point at a wrong item.
    items_.clear();
    lineList.clear();
    check_a_enter.reset();
    currX = currY = currH = 0;
    const std::size_t firstEntry = showKM.size();
    auto root = std::make_shared<Context>();
    root->w = _w;
    for (auto child : doc.root.children()) drawXML(child, f, root);
    // The last line may have no break after it, so one more enter settles it and makes the area of
    // a link still waiting for its line to end. The fresh context carries no alignment.
    auto closing = std::make_shared<Context>();
    closing->w = _w;
    enter(f, closing);

    double right = 10, bottom = 10;
    for (const auto& it : items_) {
        right = std::max(right, it.x + it.w);
        bottom = std::max(bottom, it.y + it.h);
    }
    auto out = std::make_shared<pf::gpu::BitmapData>(static_cast<int>(std::ceil(right)),
                                                     static_cast<int>(std::ceil(bottom)), 0x00000000);
    for (const auto& it : items_)
        if (it.bd) drawOver(*out, *it.bd, static_cast<int>(std::lround(it.x)), static_cast<int>(std::lround(it.y)));
    // Placeholders stand where their slots ended up.
    for (std::size_t i = firstEntry; i < showKM.size(); ++i) {
        // An image entry was queued at 0, 0 and enter may have moved its slot since, so the final
        // place is copied from the item holding the same placeholder. Link entries already have
        // their positions from showADisplay.
        auto& e = showKM[i];
        if (!e.loading) continue;
        for (const auto& it : items_)
            if (it.loading == e.loading) {
                e.x = it.x;
                e.y = it.y;
            }
        e.d->setX(e.x);
        e.d->setY(e.y);
    }
    items_.clear();
    lineList.clear();
    return out;
}

std::shared_ptr<DisplayLoading> ImgTextField::getChildByName(std::string_view name) const {
    std::shared_ptr<DisplayLoading> found;
    for (const auto& e : showKM)
        if (e.loading && e.loading->name() == name) found = e.loading;
    return found;
}

// Has to run before the next drawing replaces this one: nothing else in this class empties showKM
// or lowers isHCenter, which enter only raises. For an image, d and loading are the same object,
// so it is disposed through loading alone.
void ImgTextField::clearShowKM() {
    isHCenter = false;
    for (auto& e : showKM) {
        if (e.loading) e.loading->dispose();
        else if (e.d) {
            e.d->removeFromParent();
            e.d->dispose();
        }
    }
    showKM.clear();
}

// Walks the markup depth first. f and c belong to the enclosing element; an element passes its own
// copies, cf and cc, to its children, so its settings end with it. A break before the children
// gets c, because the line it ends belongs to the outer element; a break after them gets cc.
void ImgTextField::drawXML(const pugi::xml_node& node, const pf::classic::TextFormat& f, const Ctx& c) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        drawText(rich::trim(node.value()), f, c);
        return;
    }
    if (node.type() != pugi::node_element) return;
    const std::string name = rich::lower(node.name());
    if (name == "img") return showImg(node, f, c);
    if (name == "br") return enter(f, c);
    if (name == "next") return;

    pf::classic::TextFormat cf = f;
    if (name == "font" || name == "a" || name == "b" || name == "i" || name == "u" || name == "title")
        cf = HtmlPage::cloneTextformat(f);
    if (name == "b") cf.bold = true;
    if (name == "i") cf.italic = true;
    if (name == "u") cf.underline = true;
    if (name == "title") {
        cf.bold = true;
        cf.size = fontSize_ * 1.2;
    }
    if ((name == "div" || name == "title") && currX != 0) enter(f, c);

    auto cc = std::make_shared<Context>(*c);
    cc->name = name;
    // The copied context may come from an enclosing link, so the item range and start are cleared
    // for addLineDisplay and enter to fill in anew.
    if (name == "a") {
        cc->sd = cc->ed = -1;
        cc->sx.reset();
        cc->sy.reset();
        cc->sh.reset();
    }
    if (name == "title" && !node.attribute("align")) cc->align = "center";
    // Attributes take effect one by one from the last written to the first, so of two align values
    // the first written stays. The centred default of a title is set before the loop, which lets a
    // written align replace it.
    for (auto a = node.last_attribute(); a; a = a.previous_attribute()) {
        const std::string an = rich::lower(a.name());
        const std::string v = a.value();
        if (an == "size" && (name == "font" || name == "a")) {
            if (auto n = rich::numberOf(v)) cf.size = *n;
        } else if (an == "color" && (name == "font" || name == "a")) {
            // An unreadable colour falls back to the base colour of the whole drawing, not to that
            // of the enclosing element.
            cf.color = hexColor(v).value_or(static_cast<std::uint32_t>(fontColor_) & 0xFFFFFF) & 0xFFFFFF;
        } else if (an == "href") {
            cc->href = v;
        } else if (an == "onclick") {
            parseHook(v, cc->onclick, cc->onclick_argas);
        } else if (an == "oninit") {
            parseHook(v, cc->oninit, cc->oninit_argas);
            std::ostringstream xml;
            node.print(xml, "", pugi::format_raw);
            callHook(cc->oninit, xml.str(), cc->oninit_argas);
        } else if (an == "align") {
            cc->align = v;
        } else if (an == "valign") {
            cc->valign = v;
        } else if (an == "width") {
            if (auto wv = rich::sizeOf(v, c->w)) {
                cc->w = *wv;
                // With _w 300 and currX 250, a width of 100 ends the line first. An empty line is
                // not broken, since a new one would offer no more room.
                if (currX != 0 && currX + *wv > _w) enter(f, c);
                if (name == "span") {
                    Item spacer;
                    spacer.w = *wv;
                    spacer.h = 1;
                    addLineDisplay(spacer, f, c);
                }
            }
        } else if (an == "height") {
            if (!v.empty() && v.back() != '%') {
                if (auto hv = rich::numberOf(v)) currH = std::max(currH, *hv);
            }
        } else if (an == "filter") {
            cc->filter = formatFilter(v);
        }
    }
    // check_a_enter holds a single link, so when another link opens on the same line, the waiting
    // one gets its area now. Its right edge is that of its last item.
    if (name == "a" && check_a_enter) {
        Context& waiting = *check_a_enter;
        if (waiting.ed >= 0) {
            const Item& last = items_[static_cast<std::size_t>(waiting.ed)];
            if (!waiting.sx && waiting.sd >= 0) {
                waiting.sx = items_[static_cast<std::size_t>(waiting.sd)].x;
                waiting.sy = currY;
                waiting.sh = currH;
            }
            waiting.ex = last.x + last.w;
            waiting.ey = currY;
            waiting.eh = currH;
            showADisplay(waiting);
        }
        check_a_enter.reset();
    }
    for (auto child : node.children()) drawXML(child, cf, cc);
    if (name == "div") enter(f, cc);
    // The first enter ends the title's line with the title's own alignment; the second ends an
    // empty line and so leaves a gap below it.
    if (name == "title") {
        enter(f, cc);
        enter(f, cc);
    }
    // A link that ends in mid-line has to wait, because its place and height are final only once
    // enter has aligned the line. An sd below 0 means no item was recorded for it, and no area is
    // made.
    if (name == "a" && cc->sd >= 0) {
        if (!lineList.empty()) {
            cc->ed = lineList.back();
            check_a_enter = cc;
        } else {
            if (!cc->sx) {
                cc->sx = items_[static_cast<std::size_t>(cc->sd)].x;
                cc->sy = currY;
                cc->sh = currH;
            }
            cc->ex = currX;
            cc->ey = currY;
            cc->eh = currH;
            showADisplay(*cc);
        }
    }
}

// Each pass queues one picture and carries the remainder on in rest. Behind other items only the
// first wrapped line is taken; on an empty line all wrapped lines but the last go into one
// picture, and the last gets its own so that later elements can follow it. With line starts 0, 12
// and 25 the first case cuts at 12, the second at 25.
void ImgTextField::drawText(std::string text, const pf::classic::TextFormat& f, const Ctx& c) {
    const double size = f.size.value_or(fontSize_);
    const double leading = f.leading.value_or(0);
    while (!rich::trim(text).empty()) {
        if (_w - currX < size) enter(f, c);
        const double room = _w - currX;
        TextBox box;
        box.setGlows(c->filter);
        box.setFormat(f);
        box.setWidth(room);
        box.setText(text);
        if (box.numLines() <= 1) {
            box.setWidth(NAN);
            box.setText(text);
        }
        std::string rest;
        if (currX != 0) {
            // Text too wide for the room moves to the next line and is tried again. This cannot
            // repeat without end, since enter sets currX to 0 and the test needs another value.
            if (box.textWidth() > room) {
                enter(f, c);
                continue;
            }
            if (box.numLines() > 1) {
                const auto starts = box.lineStarts();
                rest = text.substr(starts[1]);
                text = text.substr(0, starts[1]);
                box.setText(text);
            }
        }
        if (box.numLines() > 1) {
            const auto starts = box.lineStarts();
            rest = text.substr(starts.back()) + rest;
            text = text.substr(0, starts.back());
            box.setText(text);
        }
        // enter adds the leading itself, so a single line gives it up here to keep it from
        // counting twice.
        const double h = box.numLines() == 1 ? box.textHeight() - leading : box.textHeight();
        Item item;
        item.bd = box.draw();
        item.w = box.width();
        item.h = box.height();
        addLineDisplay(std::move(item), f, c, h);
        if (rich::trim(rest).empty()) return;
        enter(f, c);
        text = rest;
    }
}

// Reserves a slot in the line and queues the placeholder in showKM; both hold the same pointer, by
// which the final position is found later. A width or height that is absent, unreadable or 0
// becomes the current font size.
void ImgTextField::showImg(const pugi::xml_node& node, const pf::classic::TextFormat& f, const Ctx& c) {
    const double size = f.size.value_or(fontSize_);
    auto dim = [&](const char* key) {
        auto v = rich::numberOf(node.attribute(key).value());
        return v && *v != 0 ? *v : size;
    };
    Item slot;
    slot.w = dim("width");
    slot.h = dim("height");
    auto loading = DisplayLoading::create();
    loading->showXML(node, res_path_);
    loading->setWidth(slot.w);
    loading->setHeight(slot.h);
    loading->setName(node.attribute("name").value());
    slot.loading = loading;
    addLineDisplay(std::move(slot), f, c);
    KMEntry e;
    e.d = loading;
    e.loading = loading;
    showKM.push_back(std::move(e));
}

// Puts the item at the end of the current line and at its top; enter may shift it later. If h is
// given, it counts for the line's height in place of the item's own. The first item queued
// directly under a link is noted in the shared context, where drawXML reads it afterwards.
int ImgTextField::addLineDisplay(Item item, const pf::classic::TextFormat& f, const Ctx& c,
                                 std::optional<double> h) {
    const int index = static_cast<int>(items_.size());
    if (c->name == "a" && c->sd < 0) c->sd = index;
    item.x = currX;
    item.y = currY;
    currX += item.w + f.letterSpacing.value_or(0);
    item.lineH = h.value_or(item.h);
    currH = std::max(currH, item.lineH);
    item.c = c;
    items_.push_back(std::move(item));
    lineList.push_back(index);
    return index;
}

// Ends the current line. The order matters: items move to their aligned places, link edges are
// then read from those places and from currY and currH, and only after that is the line emptied
// and currY moved down. An empty line with no height set counts as one base font size high.
void ImgTextField::enter(const pf::classic::TextFormat& f, const Ctx& c) {
    const double ls = f.letterSpacing.value_or(0);
    // The line moves as a block with the spacing addLineDisplay used: with _w 300 and currX 100,
    // right alignment starts it at 200. isHCenter is raised for right alignment too.
    if (c->align == "center" || c->align == "right") {
        isHCenter = true;
        double x = c->align == "center" ? half(_w - currX) : _w - currX;
        for (int i : lineList) {
            Item& it = items_[static_cast<std::size_t>(i)];
            it.x = x;
            x += it.w + ls;
        }
    }
    for (int i : lineList) {
        Item& it = items_[static_cast<std::size_t>(i)];
        if (c->valign == "bottom") it.y = currY + (currH - it.lineH);
        else if (c->valign == "center") it.y = currY + half(currH - it.lineH);
        if (it.c && it.c->name == "span" && !it.c->align.empty()) {
            if (it.c->align == "right") it.x = _w - it.w, isHCenter = true;
            else if (it.c->align == "center") it.x = half(_w - it.w), isHCenter = true;
            else it.x = 0;
        }
    }
    // The line ends inside a link, so its start is kept now; once sx is set, later lines do not
    // replace it.
    if (c->name == "a" && c->sd >= 0 && !c->sx) {
        c->sx = items_[static_cast<std::size_t>(c->sd)].x;
        c->sy = currY;
        c->sh = currH;
    }
    if (check_a_enter && check_a_enter->ed >= 0) {
        Context& l = *check_a_enter;
        if (!l.sx && l.sd >= 0) {
            l.sx = items_[static_cast<std::size_t>(l.sd)].x;
            l.sy = currY;
            l.sh = currH;
        }
        const Item& last = items_[static_cast<std::size_t>(l.ed)];
        l.ex = last.x + last.w;
        l.ey = currY;
        l.eh = currH;
        showADisplay(l);
        check_a_enter.reset();
    }
    lineList.clear();
    currX = 0;
    if (currH == 0) currH = fontSize_;
    currY += currH + f.leading.value_or(0);
    currH = 0;
}

// Makes invisible touch areas: one box for a link on one line, else three, for the rest of the
// first line, the full width between, and the start of the last line. With _w 300, a start at
// (200, 0) 20 high and an end at x 80 on a line at y 44, also 20 high, these measure 100 by 20,
// 300 by 24 and 80 by 20.
void ImgTextField::showADisplay(const Context& l) {
    const double sx = l.sx.value_or(0), sy = l.sy.value_or(0), sh = l.sh.value_or(0);
    struct Box {
        double x, y, w, h;
    };
    std::vector<Box> boxes;
    if (sy == l.ey) {
        boxes.push_back({sx, sy, l.ex - sx, l.eh});
    } else {
        boxes.push_back({sx, sy, _w - sx, sh});
        boxes.push_back({0, sy + sh, _w, l.ey - (sy + sh)});
        boxes.push_back({0, l.ey, l.ex, l.eh});
    }
    // The listener can outlive this object, so it holds a copy of the link and the script, and
    // runs the click through a temporary ImgTextField.
    auto link = std::make_shared<Context>(l);
    auto script = scriptObj_;
    for (const auto& b : boxes) {
        auto area = std::make_shared<pf::gpu::Quad>(std::max(0.0, b.w), std::max(0.0, b.h), 16711680);
        area->setAlpha(0);
        area->setX(b.x);
        area->setY(b.y);
        // Held weakly because the area owns the listener; a shared pointer back would keep the
        // area alive for good.
        std::weak_ptr<pf::gpu::Quad> weak = area;
        area->addEventListener(pf::gpu::Event::kTouch, [weak, link, script](pf::gpu::Event& e) {
            auto self = weak.lock();
            auto* te = dynamic_cast<pf::gpu::TouchEvent*>(&e);
            if (!self || !te || !te->getTouch(self.get(), pf::gpu::TouchPhase::Began)) return;
            ImgTextField runner;
            runner.scriptObj_ = script;
            runner.startClick(*link);
        });
        KMEntry entry;
        entry.d = area;
        entry.x = b.x;
        entry.y = b.y;
        entry.o = link;
        showKM.push_back(std::move(entry));
    }
}

// An href takes precedence: when one is set, onclick is not run, even if the address is refused or
// fails to open.
void ImgTextField::startClick(const Context& link) {
    if (!link.href.empty()) {
        if (!isLinkAllowed(link.href)) {
            logError("ImgTextField: refused link " + link.href);
            return;
        }
        if (openUrl) {
            openUrl(link.href);
            return;
        }
        static std::shared_ptr<pf::media::UrlOpener> opener;
        if (!opener) opener = pf::media::UrlOpener::create(Util::runtime());
        if (opener && !opener->open(link.href)) logError("ImgTextField: could not open " + link.href);
        return;
    }
    if (!link.onclick.empty() && scriptObj_) {
        try {
            callHook(link.onclick, "", link.onclick_argas);
        } catch (const std::exception& e) {
            logError(std::string("ImgTextField: ") + e.what());
        }
    }
}

// A name not listed in hooks is logged and ignored. With element markup, a hook that throws is
// called once more with an empty element, and a second failure is dropped so the drawing goes on;
// such a hook can run twice. With an empty element the exception reaches the caller.
void ImgTextField::callHook(const std::string& name, const std::string& element,
                            const std::vector<std::string>& args) {
    if (!scriptObj_) return;
    auto it = scriptObj_->hooks.find(name);
    if (it == scriptObj_->hooks.end() || !it->second) {
        logError("ImgTextField: no hook " + name);
        return;
    }
    if (element.empty()) {
        it->second(element, args);
        return;
    }
    try {
        it->second(element, args);
    } catch (...) {
        try {
            it->second("", args);
        } catch (...) {
        }
    }
}

// Splits "go('a',2)" into the name go and the arguments a and 2. The last character is dropped as
// the closing bracket. Every comma separates, inside quotes too, and quotes come off only when
// they open the piece, so a space before them keeps them.
void ImgTextField::parseHook(const std::string& value, std::string& name, std::vector<std::string>& args) {
    const auto open = value.find('(', 1);
    if (value.empty() || open == std::string::npos) {
        name = value;
        return;
    }
    name = rich::trim(value.substr(0, open));
    const std::string inner = value.substr(open + 1, value.size() - open - 2);
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const auto comma = inner.find(',', start);
        std::string a = inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if ((a.starts_with('\'') || a.starts_with('"')) && a.size() >= 2) a = a.substr(1, a.size() - 2);
        if (!rich::trim(a).empty()) out.push_back(a);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (!out.empty()) args = std::move(out);
}

// Reads glow descriptions separated by ';' and returns them in reverse of the written order. Blank
// ones and those with a "type" entry are skipped.
std::vector<pf::classic::GlowFilter> ImgTextField::formatFilter(const std::string& value) {
    std::vector<std::string> descriptions;
    std::size_t start = 0;
    while (true) {
        const auto semi = value.find(';', start);
        descriptions.push_back(value.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    std::vector<pf::classic::GlowFilter> out;
    for (auto it = descriptions.rbegin(); it != descriptions.rend(); ++it) {
        if (rich::trim(*it).empty()) continue;
        const pf::Value o = Util::formatParams(std::string_view(*it), ",");
        if (o.isNullish() || o.has("type")) continue;
        auto num = [&](const char* key, double def) {
            if (!o.has(key)) return def;
            auto n = rich::numberOf(o.get(key).toString());
            return n.value_or(def);
        };
        pf::classic::GlowFilter g;
        g.blurX = g.blurY = num("border", 6);
        g.strength = num("strength", 10);
        g.alpha = num("al", 1);
        g.quality = 3;
        g.color = 16711680;
        if (o.has("color")) {
            // Brings "#00ff00", "0x00ff00" and "00ff00" to one form, so that the two characters
            // skipped below are the prefix each time.
            std::string col = rich::trim(o.get("color").toString());
            if (col.starts_with('#')) col = "0x" + col.substr(1);
            if (!col.starts_with("0x")) col = "0x" + col;
            g.color = static_cast<std::uint32_t>(std::strtoul(col.c_str() + 2, nullptr, 16)) & 0xFFFFFF;
        }
        out.push_back(g);
    }
    return out;
}
