#pragma once
// HitEffectLogic: what follows one landed hit. The attacker halts
// (hit-stop), the target shakes sideways a few steps, the hit clip plays at
// the hit point with its sound and a zoom pulse, and when the target's
// shake is over the caller's callback starts its knock-back. Each hit makes
// a new sequence; a target has at most one current sequence, and a newer
// one finishes the older at once. The attacker's `setStopObj` names the
// sequence that holds it; only that one restarts its playback.
//
// Steps run on the display layer's frame clock, one per `playTime` ms (20 ×
// the time scale) at most once a frame; timers are engine-clock ms. A
// sequence releases itself after its finish and its clip's end, or 5000 ms
// after its start; one whose attacker or target is disposed finishes at
// once without touching the one that went (a target left behind still gets
// its callback).
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/EventDispatcher.h"

class KGameSprite;
class KMovieClip;

class HitEffectLogic : public pf::Host, public pf::gpu::Animatable {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    static constexpr double srcPlayTime = 20;
    static constexpr double kTimeoutMs = 5000;
    using FinFun = std::function<void(const pf::Value& cs)>;

    // A new sequence, alive until released.
    static std::shared_ptr<HitEffectLogic> create();
    // The sequence running on that target, or null.
    static std::shared_ptr<HitEffectLogic> current(const KMovieClip* target);
    static std::size_t liveCount();
    // Releases every sequence; their callbacks are not called.
    static void dispose();

    // The effect clip (placed by the caller), or null.
    std::shared_ptr<KMovieClip> start(KGameSprite* who, const pf::Value& ho, KMovieClip* u_who, const pf::Value& uo,
                                      FinFun hitFinFun = {}, const pf::Value& finCS = pf::Value::null(), int num = 4,
                                      int stopTime = 0, const std::string& mcName = {}, int gsNum = 0,
                                      int shankNum = 15, const pf::Value& p = pf::Value::null());
    void timeScale(double v);
    void stopDelay();
    void advanceTime(double seconds) override;

    int num = 4;
    int gsNum = 0;
    int currNum = 0;
    double moveNum = 0;
    double playTime = srcPlayTime;
    double parTime = 0;
    bool isSetStop = false, isSetMoveStop = false;
    bool isHitFin = false, isWhoFin = false, isUWhoFin = false, isDispose = false;
    // Which sound the sequence chose ("" none): "dus2", "uo.o.dus", "uo.dus",
    // "ho.dus", "property.dus", or "handled" by the target's script.
    std::string soundSource;
    std::shared_ptr<KMovieClip> retEffect;

    std::string_view className() const override { return "HitEffectLogic"; }
    ~HitEffectLogic() override;

private:
    HitEffectLogic() = default;
    void createACP(const pf::Value& value, KGameSprite* owner);
    void delayPlayEffect(const pf::Value& lib, const std::string& symbol, const pf::Value& options, double delay,
                         const pf::Value& p);
    void playStop();
    void hitFin();
    void whoFin();
    void uWhoFin();
    void release();
    void completeHandle();
    static bool gone(const std::weak_ptr<pf::gpu::DisplayObject>& w);
    void moveTarget(double toX);
    KGameSprite* who();
    KGameSprite* targetSprite();
    std::weak_ptr<pf::gpu::DisplayObject> who_, uWho_;
    const KMovieClip* uWhoRaw_ = nullptr;
    FinFun hitFinFun_;
    pf::Value cs_ = pf::Value::null();
    double srcX_ = 0, whoSrcX_ = 0;
    double delayPlayTime_ = 0, timeout_ = 0;
    bool started_ = false;
    bool stoppedPlay_ = false, stoppedMove_ = false;
    pf::gpu::EventListenerId completeListener_{};
};
