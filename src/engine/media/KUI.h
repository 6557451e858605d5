#pragma once
// KUI: the engine clip of user-interface symbols. It takes any width and
// height and lays its children out for that size instead of scaling:
//   stage fit   a symbol with a design screen (screenW, screenH) is scaled to
//               fit the stage; "R" and "B" elements take up the spare length;
//   layout      the frame's uiObj entry names children (and area records)
//               that stretch ("stretchW", "stretchH", "stretchWH"), keep to
//               the right or bottom ("R", "B"), centre ("C" after the first
//               letter, with "H" and/or "V") or follow another element;
//   families    piece grids (uiType 9 or 8) and three-piece bars (uiType 3);
//   sliced      a symbol with uiObj9 is one image cut into pieces whose
//               corners keep their size (KUINine.cpp).
// Layout data is read once, at construction, from the frame shown then.
// Area records are the library's own, shared by every clip of the symbol:
// the UI writes its layout into them, so hit areas see the laid-out boxes.
//
// Integer cuts go through pf::toInt32 (NaN and infinities give 0). Follow
// chains stop where they meet an element already placed in the same pass.
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/movie/KMovieClip.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Matrix.h"

namespace pf::gpu {
class Quad;
class Texture;
class Tween;
}  // namespace pf::gpu
class KImage;

class KUI : public KMovieClip {
public:
    static constexpr std::string_view EVENT_RESIZE = "EVENT_RESIZE";
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    static constexpr std::uint32_t kMaskColor = 16711680;

    // libObj: a loaded library or its name; an empty mcName means "root".
    static std::shared_ptr<KUI> create(const pf::Value& libObj, const std::string& mcName = {},
                                       bool isInSkeleton = true, double set_libScale = 1, bool set_blendMode = true,
                                       KMovieClip* parentKM = nullptr);
    explicit KUI(const Options& options);
    ~KUI() override;

    // Lays the UI out for its width and height, then sends EVENT_RESIZE.
    void resize();
    void setWidth(double v) override;
    void setHeight(double v) override;
    // The size set, for a symbol with layout data; else the measured size.
    double width() override;
    double height() override;
    // What is drawn, at the current scale.
    double contentW() { return KMovieClip::width(); }
    double contentH() { return KMovieClip::height(); }
    double getScreenW() const { return screenW; }
    double getScreenH() const { return screenH; }
    // Position from the translation; width and height from the box of the
    // built size under the matrix (two layouts). Scale, rotation and skew
    // of the UI stay.
    void transformationMatrix(const pf::gpu::Matrix& m);
    // actionType 0 slides in from above the UI's height; others tween from
    // where the UI stands; to (0, 0) over 0.5 s "easeOut".
    void initAction(int actionType = 0, std::function<void()> actionComplete = {});
    void dispose() override;

    // Clips a piece to (0, 0, width, height) from its top-left corner; NaN
    // for both takes the clip away. A missing side is the piece's own.
    void setMask(double width, double height, const std::shared_ptr<pf::gpu::DisplayObject>& piece);

    // For subclasses: the options create() gives a symbol, and the binding
    // and layout it does after making the clip.
    static Options optionsFor(const pf::Value& lib, const std::string& mcName, bool isInSkeleton = true,
                              double set_libScale = 1, bool set_blendMode = true, KMovieClip* parentKM = nullptr);
    static pf::Value libraryOf(const pf::Value& libObj);
    static void setUp(const std::shared_ptr<KUI>& ui, const pf::Value& lib, const std::string& mcName,
                      const Options& options);

    // ----- state open to tests and subclasses -----
    double srcW = 0, srcH = 0;
    double screenW = kNaN, screenH = kNaN;
    int u_type = 0;
    double cutW = 0, cutH = 0;
    int ro9Type = 0;
    double srcWNum = kNaN, srcHNum = kNaN;
    // 'x' or 'y' after a stage fit, and the spare length in library units.
    char spareAxis = 0;
    double spare = 0;
    // The pieces of a sliced image as yxArr[column][row].
    std::vector<std::vector<std::shared_ptr<pf::gpu::DisplayObject>>> yxArr;
    const std::unordered_map<const pf::gpu::DisplayObject*, std::shared_ptr<pf::gpu::Quad>>& maskCatch() const {
        return maskCatch_;
    }

    std::string_view className() const override { return "KUI"; }

private:
    // A child display or an area record.
    struct Element {
        std::shared_ptr<pf::gpu::DisplayObject> d;
        pf::Value area;
        const void* key() const;
        std::string name() const;
        double x() const;
        double y() const;
        double width() const;
        double height() const;
        void setX(double v) const;
        void setY(double v) const;
        void setWidth(double v) const;
        void setHeight(double v) const;
        // An area record copies width and height into w and h.
        void copyBack() const;
    };
    struct LayoutRecord {
        Element d;
        pf::Value p;  // the layout entry; for an area record, the record
        double x = 0, y = 0, w = 0, h = 0;
        std::shared_ptr<pf::gpu::Texture> trimmed;
    };

    void initLayout();
    LayoutRecord* recordFor(const Element& e, const pf::Value& entry);
    void place(LayoutRecord* r);
    void checkFollow(LayoutRecord& r, std::unordered_set<const LayoutRecord*>& visited);
    void checkStretch(LayoutRecord& r, double cx, double cy);
    double childX(int i);
    double childY(int i);
    double childW(int i);
    double childH(int i);
    double now() const;

    void initObj9();
    void resizeObj9();
    double centreShare() const;

    double _w = kNaN, _h = kNaN;
    bool hasLayoutData_ = false;
    bool hasProperty_ = false;
    std::vector<std::unique_ptr<LayoutRecord>> records_;
    std::vector<LayoutRecord*> property_;
    std::map<std::string, std::vector<LayoutRecord*>> follow_;
    std::unordered_map<const void*, LayoutRecord*> initDisplayObj_;
    std::unordered_map<const void*, double> checkFollowTimeCatch_;
    pf::Value uiType_ = pf::Value::null();
    std::unordered_map<const pf::gpu::DisplayObject*, std::shared_ptr<pf::gpu::Quad>> maskCatch_;
    std::shared_ptr<pf::gpu::Tween> actionTween_;
    // The image the cut was made from: the clip base still holds it as its
    // first layer's element, so it is hidden and left to the clip base.
    std::shared_ptr<KImage> cutSource_;
};

// The middle piece of a three-piece bar: stretches the piece when it grows
// and clips it when it shrinks.
class ResizeUISprite : public KSprite {
public:
    // Wraps d: takes its place (topmost in d's parent) and its position.
    static std::shared_ptr<ResizeUISprite> create(const std::shared_ptr<pf::gpu::DisplayObject>& d);
    void setWidth(double value) override;
    void setHeight(double value) override;
    double width() const { return w; }
    double height() const { return h; }
    // Passes a tint to every child that takes one.
    void color(std::uint32_t value);

    std::shared_ptr<pf::gpu::DisplayObject> d;
    double _w = 0, _h = 0, w = 0, h = 0;

    std::string_view className() const override { return "ResizeUISprite"; }
};
