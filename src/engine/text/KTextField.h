#pragma once
// KTextField: the engine's text element. It lays its text out with the
// engine's text box, draws it into a bitmap and shows that as one image of
// a texture (drawn again from its settings after a lost GPU context).
// Modes: pixel-size (the font size is the ink height of reference glyphs and
// the texture is cropped to the ink), rich (markup with images and links,
// through ImgTextField), paged (a fixed height, through HtmlPageView) and
// box mode (movie texts: the whole text box). A number replacing a number
// counts towards it in steps of a 20 ms engine interval.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/movie/IDisplay.h"
#include "engine/movie/KSprite.h"
#include "platform/classic/BitmapFilter.h"
#include "platform/classic/TextFormat.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class BitmapData;
class ConcreteTexture;
class Image;
}  // namespace pf::gpu
class HtmlPageView;
class ImgTextField;
class TextBox;
struct RichScript;

class KTextField : public KSprite, public IDisplay {
public:
    static constexpr std::string_view EVENT_UPDATE_NUM = "EVENT_UPDATE_NUM";
    static constexpr std::string_view EVENT_UPDATE_SIZE = "EVENT_UPDATE_SIZE";
    static constexpr double kCountIntervalMs = 20;
    static constexpr double kFirstPageDelayMs = 100;
    using Filters = std::vector<std::shared_ptr<pf::classic::BitmapFilter>>;

    struct Settings {
        double color = std::nan("");
        double _w = std::nan("");
        bool bold = false;
        std::string fontName;
        Filters filters;
        double lend = std::nan("");
        double _h = std::nan("");
        bool isPixelSize = true;
        pf::Value textObj;
        double letterSpacing = std::nan("");
        std::string res_path;
        std::shared_ptr<RichScript> scriptObj;
    };

    static std::shared_ptr<KTextField> create(const std::string& text, double fontSize, const Settings& s);
    static std::shared_ptr<KTextField> create(const std::string& text, double fontSize);
    // The element an engine movie clip builds for a frame's text record
    // (val, w, h, ml, autoSize, farr, tf): box mode, the record's size,
    // colour, bold, font and leading.
    static std::shared_ptr<KTextField> fromMovieRecord(const pf::Value& record);
    KTextField();
    ~KTextField() override;

    const std::string& textRaw() const { return text_; }
    std::string text() const;
    void text(const std::string& s);
    // Replaces the settings and redraws, without counting or events; a
    // running count stops.
    void setText(const std::string& text, double fontSize, double color = std::nan(""), double _w = std::nan(""),
                 bool bold = false, const std::string& fontName = {}, Filters filters = {},
                 double lend = std::nan(""), double _h = std::nan(""), double letterSpacing = std::nan(""),
                 const std::string& res_path = {}, std::shared_ptr<RichScript> scriptObj = nullptr);
    void setBeforeText(const std::string& s);
    std::uint32_t color() const { return color_; }
    void color(double c);
    bool italic() const { return italic_; }
    void italic(bool b);
    // Rich mode with a centred or right-aligned line: the layout width;
    // otherwise the bounds of the children.
    double width();
    // Movie texts take a new layout width and redraw; others scale.
    void setWidth(double v) override;
    std::shared_ptr<pf::gpu::DisplayObject> getChildByName(std::string_view name) const;
    double size() const;
    int fontSize() const { return fontSize_; }
    void flush(bool isUpdateResize = false);
    void showPage(int p);
    const std::optional<std::vector<std::string>>& paperArr() const { return _paperArr; }
    void paperArr(std::vector<std::string> list);
    const Filters& getFilter() const { return filters_; }
    void setFilter(Filters arr) { filters_ = std::move(arr); }
    int animationNum() const { return shown_; }
    bool isCounting() const { return counting_; }
    std::shared_ptr<KTextField> recreate();
    // True when a packaged font draws the format (which may then name the
    // packaged bold face).
    static bool isEmbedFont(pf::classic::TextFormat* format);

    // What the element shows: its image (null when nothing), its page view.
    const std::shared_ptr<pf::gpu::Image>& image() const { return image_; }
    const std::shared_ptr<HtmlPageView>& pageView() const { return pageView_; }
    ImgTextField* imgTextField() const { return itf_.get(); }

    int img_depth() const override { return depth; }
    void img_depth(int d) override { depth = d; }
    std::optional<std::string> displayLibName() const override { return std::nullopt; }
    void displayLibName(const std::string&) override {}
    std::optional<std::string> displaySrcLibName() const override { return std::nullopt; }
    void setDisplayLinkName(const std::string&, const pf::Value&) override {}

    void dispose() override;
    bool isDisposed() const { return disposed_; }

    bool isAnimationNum = true;
    bool isAutoSize = false;
    bool isCutEmpty = false;
    int fontScale = 1;
    int depth = 0;
    pf::Value obj, op;

    std::string_view className() const override { return "KTextField"; }

private:
    enum class SingleLine { No, Yes };
    void redraw();
    std::shared_ptr<pf::gpu::BitmapData> drawRich();
    std::shared_ptr<pf::gpu::BitmapData> drawPlain(int drawSize, bool pixel);
    // Lays the text out at `size` (step by step as the movie record asks).
    void setTfText(TextBox& box, int size, const std::string& text);
    std::shared_ptr<pf::gpu::BitmapData> getBitmapData(TextBox& box, bool crop, const std::string& shown);
    void drawPaged(int drawSize);
    void showBitmap(std::shared_ptr<pf::gpu::BitmapData> bd);
    void releaseImage();
    void stopCount();
    void countStep();
    void sizeReport();
    void setAgain();
    bool richText() const;

    std::string text_;
    int fontSize_ = 12;
    std::uint32_t color_ = 0;
    double _w = std::nan(""), _h = std::nan("");
    bool bold_ = false;
    std::string fontName_;
    Filters filters_;
    double lend_ = std::nan(""), letterSpacing_ = std::nan("");
    std::string res_path_;
    std::shared_ptr<RichScript> scriptObj_;
    bool isPixelSize_ = true;
    pf::Value textObj_;
    bool italic_ = false;
    std::string prefix_;
    std::optional<std::vector<std::string>> _paperArr;

    std::shared_ptr<pf::gpu::ConcreteTexture> texture_;
    std::shared_ptr<pf::gpu::Image> image_;
    int shown_ = 0, target_ = 0, step_ = 0;
    double intervalId_ = 0;
    bool counting_ = false;
    std::shared_ptr<HtmlPageView> pageView_;
    int currPage_ = -1;
    double firstPageCheck_ = 0;
    std::unique_ptr<ImgTextField> itf_;
    bool richShown_ = false;
    bool pending_ = false;
    bool disposed_ = false;
};
