#pragma once
// HtmlPageView: shows one page of a paged rich text at a time. `show` has
// the splitter cut the text into page strings; drawing a page reads its
// string and lays it out line by line: each text run is drawn into a
// bitmap trimmed to its ink and shown as an image, each `img` element is an
// HtmlImg (a box showing a symbol of an engine movie library), and
// paragraph elements align and indent their lines. After a lost GPU
// context the page is drawn again from its page string.
//
// HtmlImg: the box of an `img` element (its size from width and height,
// in pixels or percent of the page, narrowed to the page) showing the
// symbol `mcName` of the library its src names, stretched to the box, once
// the library is held. A src outside the resource roots stays empty.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/movie/KSprite.h"
#include "engine/text/HtmlPage.h"
#include "platform/classic/TextFormat.h"

namespace pugi {
class xml_node;
}
class KMovieClip;

class HtmlImg : public KSprite {
public:
    HtmlImg(const pugi::xml_node& xml, double width, double height, int fontSize = 14);
    // Starts showing the symbol (at once when its library is held).
    void start();
    double boxWidth() const { return w_; }
    double boxHeight() const { return h_; }
    const std::shared_ptr<KMovieClip>& clip() const { return clip_; }
    void dispose() override;
    std::string src;
    std::string mcName;

    std::string_view className() const override { return "HtmlImg"; }

private:
    void showClip(const pf::Value& lib);
    double w_ = 0, h_ = 0;
    std::shared_ptr<KMovieClip> clip_;
    bool disposed_ = false;
};

class HtmlPageView : public KSprite {
public:
    HtmlPageView() = default;
    // Stores the settings and splits the text; with `rootSp` shows page 0 and
    // joins it. Throws std::runtime_error when the text does not read.
    std::vector<std::string> show(const std::string& _text, double _w, double _h, int fontSize, bool bold,
                                  const std::string& fontName, double fontColor, double lend, double letterSpacing,
                                  const std::function<void()>& flush = nullptr,
                                  pf::gpu::DisplayObjectContainer* rootSp = nullptr, bool italic = false);
    const std::vector<std::string>& paperArr() const { return paperArr_; }
    void paperArr(std::vector<std::string> list);
    bool hasPaperArr() const { return hasList_; }
    void showPage(int p);
    void showHTML(const std::string& str);
    void flushCurr();
    void clearContent();
    void clear();
    void dispose() override;
    bool italic() const { return italic_; }
    void italic(bool v) { italic_ = v; }

    int currPage = -1;
    std::string currHTML;

    std::string_view className() const override { return "HtmlPageView"; }

private:
    struct Context {
        std::string align, valign;
        std::optional<double> indent;
    };
    struct Waiting {
        std::shared_ptr<pf::gpu::DisplayObject> d;
        double x = 0, w = 0, h = 0;
        double letterSpacing = 0;
    };
    void drawXML(const pugi::xml_node& node, const pf::classic::TextFormat& f, const Context& c);
    void drawText(std::string text, const pf::classic::TextFormat& f, const Context& c);
    void showImg(const pugi::xml_node& node, const pf::classic::TextFormat& f);
    void enter(const pf::classic::TextFormat& f, const Context& c);
    void wait(std::shared_ptr<pf::gpu::DisplayObject> d, double w, double h, double ls);

    double _w = 0, _h = 0;
    int fontSize_ = 12;
    bool bold_ = false;
    std::string fontName_;
    double fontColor_ = 0, lend_ = 5, letterSpacing_ = 0;
    bool italic_ = false;
    std::unique_ptr<HtmlPage> hp;
    std::vector<std::string> paperArr_;
    bool hasList_ = false;
    double currX = 0, currY = 0, currH = 0, currW = 0;
    std::vector<Waiting> lineDisplay;
    bool isDuanluo = false;
    bool disposed_ = false;
};
