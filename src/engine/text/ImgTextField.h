#pragma once
// ImgTextField: draws the engine's rich-text markup into one bitmap: text
// runs with bold, italic, underline, size, colour and glows, inline images
// (loading placeholders that the text element shows above the bitmap),
// alignment, line and block breaks, links and init hooks.
//
// Links open only http, https and the app's own schemes (appSchemes), and
// through the installed opener; a function named by markup ("onclick",
// "oninit") is called only when the host's RichScript lists it. An image
// `src` outside the resource roots loads nothing.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classic/GlowFilter.h"
#include "platform/classic/TextFormat.h"

namespace pf::gpu {
class BitmapData;
class DisplayObject;
class Quad;
}  // namespace pf::gpu
namespace pugi {
class xml_node;
}
class DisplayLoading;

// The functions that markup may call, by name: the host's allow-list. A hook
// gets the element's markup ("" for a click) and the written arguments.
struct RichScript {
    using Hook = std::function<void(const std::string& element, const std::vector<std::string>& args)>;
    std::map<std::string, Hook> hooks;
};

class ImgTextField {
public:
    // Schemes besides http and https that links may open (a setting).
    static inline std::vector<std::string> appSchemes;
    // Hands an allowed address to the system; unset, the platform's opener
    // on the engine's runtime does.
    static inline std::function<bool(const std::string& url)> openUrl;
    static bool isLinkAllowed(std::string_view url);

    struct Context {
        std::string name;
        double w = 0;
        std::string align, valign;
        std::vector<pf::classic::GlowFilter> filter;
        std::string href, onclick, oninit;
        std::vector<std::string> onclick_argas, oninit_argas;
        // Link only: items (indices of the drawing) and its start and end.
        int sd = -1, ed = -1;
        std::optional<double> sx, sy, sh;
        double ex = 0, ey = 0, eh = 0;
    };
    struct KMEntry {
        std::shared_ptr<pf::gpu::DisplayObject> d;
        double x = 0, y = 0;
        std::shared_ptr<DisplayLoading> loading;  // image entries
        std::shared_ptr<Context> o;               // link entries
    };

    ImgTextField() = default;

    // Never null; at least 10 × 10 pixels. Throws std::runtime_error when the
    // text reads neither as markup nor escaped.
    std::shared_ptr<pf::gpu::BitmapData> getImgTextFieldBitmapData(
        const std::string& _text, double fontColor, bool bold, const std::string& fontName, int fontSize, double _w,
        double lend, double letterSpacing, const std::string& res_path, std::shared_ptr<RichScript> scriptObj);
    std::shared_ptr<DisplayLoading> getChildByName(std::string_view name) const;
    void clearShowKM();
    void dispose() { disposed_ = true; }

    // Runs a link's action: an allowed href, else an allowed onclick.
    void startClick(const Context& link);

    bool isHCenter = false;
    std::vector<KMEntry> showKM;

private:
    struct Item {
        std::shared_ptr<pf::gpu::BitmapData> bd;  // null for a slot or spacer
        double x = 0, y = 0, w = 0, h = 0;
        double lineH = 0;
        std::shared_ptr<Context> c;
        std::shared_ptr<DisplayLoading> loading;
    };
    using Ctx = std::shared_ptr<Context>;
    void drawXML(const pugi::xml_node& node, const pf::classic::TextFormat& f, const Ctx& c);
    void drawText(std::string text, const pf::classic::TextFormat& f, const Ctx& c);
    void showImg(const pugi::xml_node& node, const pf::classic::TextFormat& f, const Ctx& c);
    void enter(const pf::classic::TextFormat& f, const Ctx& c);
    int addLineDisplay(Item item, const pf::classic::TextFormat& f, const Ctx& c, std::optional<double> h = {});
    void finishLink(Context& l);
    void showADisplay(const Context& l);
    void callHook(const std::string& name, const std::string& element, const std::vector<std::string>& args);
    static void parseHook(const std::string& value, std::string& name, std::vector<std::string>& args);
    static std::vector<pf::classic::GlowFilter> formatFilter(const std::string& value);

    double _w = 0;
    int fontSize_ = 12;
    double fontColor_ = 0;
    double lend_ = 5, letterSpacing_ = 0;
    std::string res_path_;
    std::shared_ptr<RichScript> scriptObj_;
    double currX = 0, currY = 0, currH = 0;
    std::vector<Item> items_;
    std::vector<int> lineList;
    Ctx check_a_enter;
    bool disposed_ = false;
};
