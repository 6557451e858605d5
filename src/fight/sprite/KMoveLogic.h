#pragma once
// KMoveLogic: a game sprite's motion integrator (`kml`). It moves the sprite
// by a horizontal speed along its facing (through the sprite's moveToX) and
// a vertical speed on its jump height, with gravity in the air and friction
// on the floor, one step per tick of the animation clock while it is on it.
// Speeds are scene lengths per 1/60 s step, gravity and friction lengths
// per step per step; callers scale design values by powerScale first.
//
// The speeds carry the sprite's time scale and the scene's sprite scale;
// gravity and friction are always derived again from the values of the last
// start (srcGravity, srcForce), so re-scaling never compounds.
//
// Long frames: the time-based step (the usual one) counts at most 0.03 s
// per tick (1.8 steps of 1/60 s), and landing tests jumpY >= floorNum rather
// than equality, so a 500 ms hitch moves a sprite no further than a 33 ms
// frame would and cannot carry it through its floor.
#include <cmath>
#include <limits>
#include <memory>

#include "platform/dyn/Host.h"
#include "platform/dyn/Members.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"
#include "platform/gpu/EventDispatcher.h"

class KGameSprite;

class KMoveLogic : public pf::gpu::EventDispatcher, public pf::gpu::Animatable {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    static constexpr std::string_view EVENT_MOVIE = "EVENT_MOVIE";
    // The longest tick the time-based step counts, in seconds.
    static constexpr double maxStepSeconds = 0.03;

    explicit KMoveLogic(KGameSprite* sprite);
    ~KMoveLogic() override;

    // Starts a move; op: the option record (ax, ay, op with the acceleration
    // curves, fr, mr, ap, apx, apxr, minLen) or none.
    void setMovie(double xp, double yp, double gravity, double force, double cameraTime = 1,
                  bool autoRotation = false, const pf::Value& op = pf::Value::null());
    // A frame-script move record {px, py, gravity, force, sx, sy, sye}.
    void setMoveObj(const pf::Value& po, double cameraTime = 1, bool autoRotation = false, bool downRotation = false);
    // An offset apart from the speeds: kept for later (sye) or applied now.
    void setS_xy(double sx, double sy, bool sye = true);
    // Applies a kept offset when no move runs.
    void endS_xy();
    void stopMove();
    void stopMoveX();
    // Ends the horizontal move and its accelerations; the vertical speed
    // and gravity stay, so a sprite in the air goes on falling to its floor.
    void stopMoveKeepFall();
    void stop();
    void play();
    double timeScale() const { return _timeScale; }
    void timeScale(double t);
    double worldScale() const { return _worldScale; }
    void worldScale(double w);
    void advanceTime(double seconds) override;
    pf::Value getObject() const;
    void setObject(const pf::Value& o);
    pf::Value getCurrentObject() const;
    void dispose();
    KGameSprite* sprite() const { return kgs; }
    bool isOnClock() const;

    // Speeds (scaled), gravity and friction (scaled), see the header note.
    double xp = 0, yp = 0;
    double gravity = NaN, force = NaN;
    bool isMoveing = false;
    double autoLen;
    double camera_time = 1;
    bool autoRotation = false;
    double srcXP = 0, srcYP = 0, srcGravity = NaN, srcForce = 0;
    double sx = 0, sy = 0;
    // 0 with a floor under the sprite, NaN over a hole (the floor finder's).
    double floorNum = 0;
    bool isStopMove = true;
    bool isUP = false;
    double srcR = 0;
    double fr = NaN;
    double maxR = 0;
    double targetX = NaN;
    double lenX = 0;
    double targetJscale = NaN, srcJscale = 1;
    pf::Value op = pf::Value::null();
    double ax = 0, ay = 0, aax = 0, aay = 0;
    double parentPlayTime = NaN;
    double ptlen = NaN;
    bool isDispose = false;

    std::string_view className() const override { return "KMoveLogic"; }
    static const pf::Members<KMoveLogic>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    void applyScale();
    void chooseTarget();
    bool stepSkipped();
    void powerFrames();
    // One step of k steps of 1/60 s (k 1 for the fixed step).
    void step(double k, bool fixed);
    void turn(double turnBy);
    void land();
    KGameSprite* kgs;
    double _timeScale = 1, _worldScale = 1, _pscale = 1;
};
