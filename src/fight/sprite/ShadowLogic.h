#pragma once
// ShadowLogic: the shadows a game sprite casts near the scene's light-shadow
// sources, one per source in range: its own shadow image copied, skewed to
// lean away from the source by at least 100° from upright, stretched from
// `minHS` times the sprite's height next to the source to `maxHS` times at
// the edge of its reach, fading from the source's strength to nothing.
// Sources with `ums` shape the sprite's own image instead of a copy. A
// source with flicker keys makes the shadow's length flicker, stepped on the
// animation clock at most every 30 ms while the sprite is visible.
#include <memory>

#include "platform/gpu/Animatable.h"

class KGameSprite;
struct CastShadow;
struct LightShadowRecord;

class ShadowLogic : public pf::gpu::Animatable, public std::enable_shared_from_this<ShadowLogic> {
public:
    static constexpr double kFlickerStepMs = 30;
    static constexpr double kMinLeanDeg = 100;
    explicit ShadowLogic(KGameSprite& kg);
    ~ShadowLogic() override;

    void flushShadowPosition();
    bool visible() const { return visible_; }
    void visible(bool b);
    void advanceTime(double seconds) override;
    void dispose();
    bool flickerStarted() const { return started_; }

    // The lean of a cast shadow: atan2(dx, −drawn y) held at least 100°
    // from upright (0 counts as positive), in radians.
    static double leanAngle(double dx, double drawnY);

private:
    void startFlicker(CastShadow& e, const LightShadowRecord& r, double h);
    void drawTarget(CastShadow& e, const LightShadowRecord& r);
    void applyHeight(CastShadow& e, const LightShadowRecord& r);
    KGameSprite* kg_;
    bool visible_ = true, started_ = false, onClock_ = false, disposed_ = false;
    double lastStep_ = -1;
    void clockOn(bool b);
};
