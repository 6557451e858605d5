#pragma once
// KWorldBackground: one layer of the scene symbol, shown in one of the
// scene's background groups. A layer shows exactly one thing: a still
// picture (LargeImage), a movie (KMovieClip) or a particle system
// (KPDParticleSystem). Options stored with the scene symbol tint it, blend
// it, filter its colours, make it drift (a moving strip on the frame
// clock), tile it beside the strip, or mark it for an endless strip that
// the scene wraps in a LoopDisplayLogic. It follows the camera at its own
// parallax: horizontally by its width (a layer as wide as the floor moves
// with the content, a narrower one slower, one no wider than the view
// stays put on the screen) and vertically by its `som` amount.
//
// Building never fails outward: a broken entry leaves the layer with what
// was made (a missing picture shows nothing).
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "engine/movie/KSprite.h"
#include "platform/dyn/Members.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"

class KMovieClip;
class Dust;
class KDisplacementMapFilter;
class KWorld;

class KWorldBackground : public KSprite, public pf::gpu::Animatable {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    // layer: the frame entries of one scene-symbol layer (entry 0 is used).
    static std::shared_ptr<KWorldBackground> create(const pf::Value& libObj, const pf::Value& layer, KWorld* scene);
    KWorldBackground();
    ~KWorldBackground() override;

    // ----- public fields -----
    pf::Value op = pf::Value::null();          // display options, null without
    pf::Value areaObject = pf::Value::null();  // area registry of the layer's movie
    double loopH = NaN;                        // endless-strip speed, NaN without
    std::shared_ptr<pf::gpu::DisplayObject> loopSp;  // the strip the scene made
    std::string scriptName;                    // layer name + "_" + symbol name
    bool isFloorMax = false;                   // vertical parallax by the floor overshoot
    double xp = 0, yp = 0;                     // drift per frame tick, layer units
    double max_width = NaN;                    // the scene floor's width, units
    double moveXScale = 1;                     // horizontal parallax ratio
    double moveYScale = 0;                     // vertical factor given by the group

    // The one display the layer shows (movie, picture or particles), or null.
    const std::shared_ptr<pf::gpu::DisplayObject>& content() const { return display_; }
    KMovieClip* movie() const;
    bool mayFlatten() const { return canFlatten_; }
    // The dust emitters of the layer's "灰尘" areas, disposed with it.
    const std::vector<std::shared_ptr<Dust>>& dustEmitters() const { return dustV_; }
    bool scrollsByWidth() const { return isScroll_; }
    // The drifting strip's container, null for a layer that does not drift.
    const std::shared_ptr<KSprite>& moveStrip() const { return moveSp_; }

    void resize(double w, double h, double maxWidth, double moveYScale);
    void updateCameraX(double scale, double num);
    // NaN: the last value.
    void updateX(double value = NaN);
    void updateYScale(double scale = NaN, double dScale = NaN);
    void updateY(double uy, double scale);
    // The base y; the drawn y is base + shake + parallax.
    double baseY() const { return std::isnan(baseY_) ? pf::gpu::DisplayObject::y() : baseY_; }
    void setBaseY(double v);
    void shakeY(double v);
    double getMoveWidth() const { return moveWidth_; }
    void setMoveWidth(double num);
    double getMoveHeight() const { return som_; }
    void setMoveHeight(double num);
    void color(double value);
    double color() const { return tint_; }
    void stop();
    // Nothing: the layer starts its movies itself while it is built.
    void play() {}
    void isLoop(bool value);
    void advanceTime(double seconds) override;
    void dispose() override;

    // ----- named areas (KWorld_Areas.cpp) -----
    // Files the areas of the clip km (last first, each under its own guard).
    void areaHandle(const pf::Value& km, const pf::Value& areas);
    // Renews one record from the clip that holds its area: state, corners
    // in the scene floor layer's units, debug box, sprites standing on it.
    static void updateObj(const pf::Value& record, const pf::Value& km);
    // Every record, or only the first one whose area clip is km.
    void updateFloor(const pf::Value& km = pf::Value::null());

    std::string_view className() const override { return "KWorldBackground"; }
    static const pf::Members<KWorldBackground>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    void build(const pf::Value& libObj, const pf::Value& layer, KWorld* scene);
    void fileArea(const pf::Value& km, const pf::Value& area);
    void buildContent(const pf::Value& entry);
    void applyOptions();
    void readDisplayScript(const pf::Value& symbol);
    void makeStrip();
    void tile();
    void onNamedElement(const pf::Value& element);
    void placeY();
    void takeBaseY();
    void joinClock();
    void leaveClock();
    std::shared_ptr<pf::gpu::DisplayObject> makeCopy() const;

    pf::Value entry_ = pf::Value::null();
    KWorld* scene_ = nullptr;
    pf::Value libObj_ = pf::Value::null();
    std::string libName_;
    std::shared_ptr<pf::gpu::DisplayObject> display_;
    std::shared_ptr<KSprite> moveSp_;
    std::shared_ptr<KDisplacementMapFilter> ripple_;
    double moveWidth_ = 0;
    bool hasDrw_ = false;
    double som_ = 0;
    double baseY_ = NaN;
    double shakeOffset_ = 0;
    double parallaxOffset_ = 0;
    double lastScale_ = 1;
    double lastCameraX_ = 0;
    double lastYScale_ = NaN;
    double lastDScale_ = NaN;
    double viewW_ = NaN;
    double viewH_ = NaN;
    bool isScroll_ = false;
    bool isTile_ = false;
    double tint_ = 0xFFFFFF;
    bool canFlatten_ = true;
    std::vector<std::shared_ptr<Dust>> dustV_;
    void makeDust(const pf::Value& km, const pf::Value& area, pf::Value& record);
    void makeParticles(const pf::Value& km, const pf::Value& area);
    bool onClock_ = false;
};
