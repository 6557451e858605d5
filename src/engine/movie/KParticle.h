#pragma once
// KParticle: the engine's own particle emitter, a mesh batch on the
// renderer's animation clock. Every update clears the batch and adds each
// living particle's image with its current transformation and alpha, so
// particle images never enter the display tree.
//
// A config (an object of ranges, counts and flags: num, textures, libObj,
// initAl/endAl, fps, color, blend, xmin..ymax, xnmin..ynmax, fmin/fmax,
// gmin/gmax, lmin/lmax, smin/smax, rmin/rmax, rminadd/rmaxadd, minf/maxf,
// odf, loop, mindelay/maxdelay, moveType, endType, sound, soundv, bind, x,
// y, dns, fld, finDispose) drives it; each particle draws its values from
// the ranges when it is spawned. Motion kinds: the default (speed,
// friction, gravity, life, spin, sway, floor bounce), "收缩" and "弹性收缩"
// (toward the origin) and "旋转浮动" (swinging until the bound clip leaves
// its label, then falling).
//
// An emitter that spawned nothing (num 0, no texture found) finishes at the
// next clock call instead of running on empty, and a particle of end type 1
// without a target to fly to ends like any other, so an emitter never stays
// on the clock with nothing left to show.
//
// Times are wall-clock milliseconds (the runtime's clock: virtual in tests).
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/movie/LayerElements.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Point.h"

namespace pf::gpu {
class Tween;
}
class KMovieClip;

class KParticle : public KQuadBatch, public pf::gpu::Animatable {
public:
    static constexpr std::string_view EVENT_PLAY_FIN = "EVENT_PLAY_FIN";
    static constexpr std::string_view EVENT_MC_DISPOSE = "EVENT_MC_DISPOSE";

    // The burst preset (parsed once).
    static const pf::Value& bombObj();

    KParticle();
    ~KParticle() override;

    // (Re)starts with the config, replacing every particle; false when
    // nothing started (same clip on the recorded label, disposed, dns).
    bool start(const pf::Value& config, KMovieClip* km = nullptr);
    void restart();
    // One more batch at the config's point of the clip, beside the running
    // particles.
    void addStart(const pf::Value& config, KMovieClip* km);
    void startPlay();
    void advanceTime(double seconds) override;
    void bomb();
    void stop() { isStop_ = true; }
    void play() { isStop_ = false; }
    bool isStop() const { return isStop_; }
    void dispose() override;

    int numParticles() const { return static_cast<int>(imgCatch_.size()); }
    // The image of living particle i, or null.
    const KImage* particleImage(int i) const {
        return i >= 0 && i < numParticles() ? imgCatch_[static_cast<std::size_t>(i)].img.get() : nullptr;
    }
    bool onClock() const { return onClock_; }

    // The fight scene's lights, which the fight layer installs: an emitter
    // whose config has isLight is drawn as a scene light. `add` registers
    // the emitter as a light under its former parent (false without a
    // scene), `inLightLayer` tells whether the scene draws it in its light
    // layer now, `byName` finds a registered light by display name.
    struct SceneLights {
        std::function<bool(const std::shared_ptr<KParticle>& emitter,
                           const std::shared_ptr<pf::gpu::DisplayObject>& parent)>
            add;
        std::function<bool(const KParticle& emitter)> inLightLayer;
        std::function<std::shared_ptr<KParticle>(const std::string& name)> byName;
        std::function<bool()> hasScene;
    };
    static inline SceneLights sceneLights;
    // The container the emitter left to become a scene light.
    std::weak_ptr<pf::gpu::DisplayObject> srcDC;
    // Takes the emitter out of its parent into the scene's lights when it
    // is not drawn there yet; true when it is a scene light now.
    bool becomeSceneLight();
    int lightScale() const { return lightScale_; }

    double floorY = std::numeric_limits<double>::quiet_NaN();
    bool completeDispose = false;
    std::shared_ptr<pf::gpu::DisplayObject> disposeTo;
    bool isDispose = false;
    pf::Value pobj = pf::Value::null();
    double fpsBl = std::numeric_limits<double>::quiet_NaN();
    double alNum = std::numeric_limits<double>::quiet_NaN();
    std::shared_ptr<pf::gpu::Tween> t;
    int downType = 0;
    bool isLabelModifyDispose = false;
    bool isBomb = false;
    bool isPlayFin = true;
    bool isNoLoop = false;

    std::string_view className() const override { return "KParticle"; }

private:
    struct Particle {
        std::shared_ptr<KImage> img;
        pf::Value obj;
        std::optional<pf::gpu::Point> sp;
        std::optional<int> endType;
        double delay = std::numeric_limits<double>::quiet_NaN();
        double xp = 0, yp = 0, friction = 1, gravity = 0, life = 0, ct = 0;
        double addr = 0, initr = 0, df = 0, dfd = 1, cdf = 0;
        bool odf = false, loop = false;
        double jl = 0, srcxp = 0, srcyp = 0;
        bool hiddenDispose = false;
        int dnum = 0;
        bool endMove = false;
        double endToTime = 0;
    };

    static double now();
    void initParticle(Particle& p, bool withImage);
    bool spawn(const pf::Value& config, const std::optional<pf::gpu::Point>& sp, bool copyEndType);
    void prepare(const pf::Value& config);
    // "敌人血" is the blood colour of the sprite the clip last hit.
    void parseColors(const pf::Value& config, KMovieClip* km);
    void playSound(const pf::Value& config);
    void subscribe(KMovieClip* km);
    void unsubscribe();
    void labelModify();
    void joinClock();
    void leaveClock();
    // Removes particle i; true when the emitter finished with it.
    bool removeAt(std::size_t i);
    void finish(bool disposeIt);
    void disposeImages();
    // One motion step; false when the particle is not drawn.
    bool moveDefault(std::size_t& i, double nowMs, const std::optional<pf::gpu::Point>& target, bool& ended);
    bool moveShrink(std::size_t& i, bool elastic, bool& ended);
    bool moveFloat(std::size_t& i, bool& ended);

    std::vector<Particle> imgCatch_;
    bool isStop_ = false;
    std::weak_ptr<pf::gpu::DisplayObject> kmRef_;
    KMovieClip* km_ = nullptr;
    std::optional<std::string> kmLabel_;
    // The library of the clip that started the emitter: textures are looked
    // up in the config's libObj, then here, then in "粒子库".
    pf::Value clipLib_ = pf::Value::null();
    double initAl_ = 1, endAl_ = 0;
    std::string moveType_;
    int lightScale_ = 0;
    bool isRestart_ = false;
    double addTime_ = 0;
    bool onClock_ = false;
    bool registered_ = false;
    pf::gpu::EventListenerId labelListener_{};
    pf::gpu::EventListenerId disposeListener_{};
};
