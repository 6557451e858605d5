#pragma once
// DisplayLoading: holds a box in a layout for an image file or an engine
// movie library that may still be loading. It shows the loading animation
// (the root symbol of "maskloading.kmc" in "ui", half the box, centred) until
// the content arrives, then the content fitted to the box (a movie clipped
// to it) and sends EVENT_LOADING_FIN. Libraries a placeholder loaded itself
// are counted by file name across all placeholders and freed 1000 ms after
// the last one showing them goes; a load that arrives when no placeholder
// holds it any more is freed the same way.
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/movie/KSprite.h"
#include "platform/dyn/Value.h"

namespace pugi {
class xml_node;
}
class KMovieClip;

class DisplayLoading : public KSprite {
public:
    static constexpr std::string_view EVENT_LOADING_FIN = "EVENT_LOADING_FIN";
    static constexpr double kReleaseDelayMs = 1000;
    static constexpr const char* kLoadingLib = "maskloading.kmc";
    // Use count per file name of the loads started with automatic release.
    static inline std::map<std::string, int> libObjCatch;

    static std::shared_ptr<DisplayLoading> create();
    DisplayLoading();
    ~DisplayLoading() override;

    // Reads an image element's src, autoScale, blendMode, playLabel and
    // mcName. A src that would leave the resource roots loads nothing.
    void showXML(const pugi::xml_node& xml, const std::string& res_path = {});
    void showLib(const std::string& fileName, const std::string& fileDir, const std::string& mcName = {},
                 bool isAutoDisposeLib = true);

    double color() const { return _color; }
    void color(double c);
    double width() const { return _w; }
    double height() const { return _h; }
    void setWidth(double v) override;
    void setHeight(double v) override;
    void touchable(bool v);
    void dispose() override;
    bool isDispose() const { return isDispose_; }

    std::shared_ptr<pf::gpu::DisplayObject> sd;
    int autoScaleType = 0;
    std::string blendMode, playLabel, mcName;
    pf::Value obj;

    std::string_view className() const override { return "DisplayLoading"; }

private:
    void onLoading(const pf::Value& lib);
    void onContent(const pf::Value& content, const std::string& fileName);
    void fit();
    static void releaseCheck(const std::string& fileName);
    static void scheduleRelease(const std::string& fileName);

    double _w = 100, _h = 100;
    double _color = std::nan("");
    double srcW = 0, srcH = 0;
    bool isAutoDisposeLib = true;
    std::string loadFileName;
    bool isDispose_ = false;
    std::shared_ptr<KMovieClip> km;
    std::shared_ptr<pf::gpu::Quad> maskQ;
};
