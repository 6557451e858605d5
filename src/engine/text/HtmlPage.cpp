// The rich-text page splitter.
#include "engine/text/HtmlPage.h"

#include <algorithm>
#include <cmath>

#include "engine/text/RichMarkup.h"
#include "engine/text/TextBox.h"


// Lays the text out without drawing it. currX_, currY_ and currH_ track the pen and the tallest
// item of the line, while pageStr_ gathers the markup of the current page. All of it is reset
// here, so one object can split many texts.
std::vector<std::string> HtmlPage::getTextFieldPageArr(const std::string& _text, double _w, double _h,
                                                       int fontSize, bool bold, const std::string& fontName,
                                                       double fontColor, double lend, double letterSpacing,
                                                       const std::function<void()>&) {
    pageArr_.clear();
    pageStr_.clear();
    currX_ = currY_ = currH_ = 0;
    isContent_ = false;
    w_ = _w;
    h_ = _h;
    fontSize_ = fontSize;
    letterSpacing_ = std::isnan(letterSpacing) ? 0 : letterSpacing;
    pf::classic::TextFormat f = TextBox::baseFormat();
    f.bold = bold;
    f.size = fontSize;
    f.font = fontName;
    f.color = std::isnan(fontColor) ? 0u : static_cast<std::uint32_t>(fontColor) & 0xFFFFFF;
    f.leading = std::isnan(lend) ? 5 : lend;
    f.letterSpacing = letterSpacing_;
    const rich::Document doc = rich::read(_text);
    Context top;
    top.w = _w;
    for (auto child : doc.root.children()) drawXML(child, f, top);
    // The last page is kept only if text or an image stands on it, so an empty text gives an empty
    // list and a closing page break adds no blank page.
    if (isContent_) turnPage(top);
    return pageArr_;
}

void HtmlPage::enter(const pf::classic::TextFormat& f) {
    currX_ = 0;
    if (currH_ == 0) currH_ = fontSize_;
    currY_ += currH_ + f.leading.value_or(0);
    currH_ = 0;
}

// c must hold the elements open at the cut. With p and b open, the page ends by closing b and then
// p, and the next one starts with the stored start tags of p and then b.
void HtmlPage::turnPage(const Context& c) {
    for (auto it = c.arr.rbegin(); it != c.arr.rend(); ++it) pageStr_ += "</" + it->name + ">";
    pageArr_.push_back(pageStr_);
    currX_ = currY_ = currH_ = 0;
    isContent_ = false;
    pageStr_.clear();
    for (const auto& o : c.arr) pageStr_ += o.top;
}

// Walks the tree depth first. Format and context are passed down as copies, so what an element
// changes ends with it.
void HtmlPage::drawXML(const pugi::xml_node& node, const pf::classic::TextFormat& f, const Context& c) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
        drawText(node.value(), f, c);
        return;
    }
    if (node.type() != pugi::node_element) return;
    const std::string name = rich::lower(node.name());
    if (name == "img") return showImg(node, f, c);
    if (name == "br") {
        enter(f);
        pageStr_ += "<br/>";
        return;
    }
    // An explicit break stores the page even when nothing stands on it.
    if (name == "next") return turnPage(c);

    pf::classic::TextFormat cf = f;
    if (name == "font" || name == "a") {
        cf = cloneTextformat(f);
        // Only the size affects measuring here; other attributes just travel along in the rebuilt
        // tag.
        if (auto size = node.attribute("size")) {
            if (auto n = rich::numberOf(size.value())) cf.size = *n;
        }
    } else if (name == "i" || name == "b" || name == "u") {
        cf = cloneTextformat(f);
        (name == "i" ? cf.italic : name == "b" ? cf.bold : cf.underline) = true;
    } else if (name == "div" || name == "title") {
        if (currX_ != 0) enter(f);
        if (name == "title") {
            cf = cloneTextformat(f);
            cf.bold = true;
            // Based on the page's font size and not the surrounding one: 20 gives 24.
            cf.size = fontSize_ * 1.2;
        }
    }

    Context cc = c;
    std::string top = "<" + name;
    // Read from last to first, so the rebuilt tag lists the attributes in reverse order.
    for (auto a = node.last_attribute(); a; a = a.previous_attribute()) {
        const std::string an = a.name();
        std::string value = a.value();
        if (an == "width") {
            if (auto w = rich::sizeOf(value, c.w)) {
                // The resolved width becomes the reference for widths of nested elements.
                cc.w = *w;
                if (currX_ != 0 && currX_ + *w > w_) enter(f);
                if (name == "span") currX_ = *w;
            }
        } else if (an == "height") {
            const bool percent = !value.empty() && value.back() == '%';
            if (auto hgt = rich::sizeOf(value, h_)) {
                // Written back as a plain number, so the tag no longer depends on a reference
                // height when it is read again.
                if (percent) value = rich::shortNumber(*hgt);
                if (*hgt > currH_) {
                    // Uses c and not cc, because this element is not open yet and must not be
                    // closed on the old page. The height is stored afterwards, since turnPage
                    // clears it.
                    if (currX_ == 0 && h_ - currY_ < *hgt) turnPage(c);
                    currH_ = *hgt;
                }
            }
        }
        top += " " + an + "='" + value + "'";
    }
    top += ">";
    pageStr_ += top;
    cc.arr.push_back({name, top});
    for (auto child : node.children()) drawXML(child, cf, cc);
    pageStr_ += "</" + name + ">";
    if (name == "div") enter(f);
    if (name == "title") {
        // The second call leaves an empty line below the title.
        enter(f);
        enter(f);
    }
}

// Each turn splits the run into `stay` for this page and `rest` for the next turn. A run of blanks
// alone is dropped.
void HtmlPage::drawText(std::string text, const pf::classic::TextFormat& f, const Context& c) {
    TextBox box;
    box.setFormat(f);
    const double size = f.size.value_or(fontSize_);
    const double leading = f.leading.value_or(0);
    // Each turn places what stays of the run and goes on with the rest.
    while (!rich::trim(text).empty()) {
        // Less than one font size is left, for example 10 of 300 at size 12, so the run starts on
        // a new line.
        if (w_ - currX_ < size) enter(f);
        isContent_ = true;
        const double roomW = w_ - currX_, roomH = h_ - currY_;
        box.setWidth(roomW);
        box.setText(text);
        const int lines = box.numLines();
        std::string stay, rest;
        double stayW = 0, stayH = 0;
        bool full = false;
        if (lines > 1) {
            const auto starts = box.lineStarts();
            std::size_t cut = 0;  // the rest starts at line `cut`
            if (currX_ == 0) {
                if (roomH >= box.textHeight()) {
                    cut = starts.size() - 1;
                } else {
                    TextBox trial;
                    trial.setFormat(f);
                    trial.setWidth(roomW);
                    std::string acc;
                    cut = starts.size();
                    for (std::size_t i = 0; i < starts.size(); ++i) {
                        acc += (i ? "\n" : "") + box.lineText(static_cast<int>(i));
                        trial.setText(acc);
                        if (trial.textHeight() > roomH) {
                            cut = i;
                            break;
                        }
                    }
                    full = true;
                    // At the top of a page a line always stays, even when it
                    // is taller than the page.
                    if (cut == 0 && currY_ == 0) cut = 1;
                }
                stayW = roomW;
            } else {
                // The run began in mid-line, so only its first line uses the narrow room; the rest
                // is wrapped again at full width.
                cut = 1;
                stayW = roomW;
            }
            stay = text.substr(0, cut < starts.size() ? starts[cut] : text.size());
            rest = text.substr(stay.size());
            if (!stay.empty()) {
                TextBox part;
                part.setFormat(f);
                part.setWidth(roomW);
                part.setText(stay);
                // A single line is counted without its leading, because enter adds that when the
                // line ends.
                stayH = part.numLines() > 1 ? part.textHeight() : part.textHeight() - leading;
            }
        } else {
            TextBox natural;
            natural.setFormat(f);
            natural.setText(text);
            const double lineH = box.textHeight() - leading;
            if (currX_ == 0) {
                // A single line too tall for what is left goes to the next page whole, except at
                // the top of a page, where moving it would never end.
                if (roomH < lineH && currY_ != 0) {
                    rest = text;
                    full = true;
                } else {
                    stay = text;
                }
            } else if (natural.textWidth() > roomW) {
                // Too wide for the rest of the line: the same text is measured again from the
                // start of the next one.
                enter(f);
                continue;
            } else {
                stay = text;
            }
            stayW = natural.textWidth();
            stayH = lineH;
        }
        if (stay.empty() && !full) {
            // Nothing placed and the page not full: move on all the same.
            if (currX_ != 0) {
                enter(f);
                continue;
            }
            stay = text;
            rest.clear();
        }
        if (!rich::trim(stay).empty()) {
            pageStr_ += stay;
            currH_ = std::max(currH_, stayH);
            currX_ += stayW + letterSpacing_;
        }
        // Turned only after `stay` was written, so it still belongs to the old page.
        if (full) turnPage(c);
        text = rest;
    }
}

void HtmlPage::showImg(const pugi::xml_node& node, const pf::classic::TextFormat& f, const Context& c) {
    // A missing, unreadable or zero size falls back to the font size.
    auto dim = [&](const char* key, double ref) {
        auto v = rich::sizeOf(node.attribute(key).value(), ref);
        return v && *v != 0 ? *v : double(fontSize_);
    };
    const double w = dim("width", w_), h = dim("height", h_);
    // The line break comes before the page check, since it moves currY_. An image taller than the
    // page is placed once it is at the top.
    if (w > w_ - currX_ && currX_ != 0) enter(f);
    if (h_ - currY_ < h && currY_ != 0) turnPage(c);
    currH_ = std::max(currH_, h);
    // Sizes are written out resolved, and the loop below copies the remaining attributes.
    std::string tag = "<img src=\"" + std::string(node.attribute("src").value()) + "\" width=\"" +
                      rich::shortNumber(w) + "\" height=\"" + rich::shortNumber(h) + "\"";
    for (auto a = node.last_attribute(); a; a = a.previous_attribute()) {
        const std::string an = a.name();
        if (an == "src" || an == "width" || an == "height") continue;
        tag += " " + an + "='" + a.value() + "'";
    }
    pageStr_ += tag + "/>";
    isContent_ = true;
    currX_ += w + letterSpacing_;
}
