#pragma once
// KMoveLogic: a game sprite's motion integrator (`kml`): horizontal and
// vertical speed with the scene's gravity and friction, stepped with the
// sprite. The sprite makes one at construction and disposes it last; the
// moves themselves (setMovie and the step) come with the per-frame update,
// so for now it holds the state scripts read and stops.
#include "platform/dyn/Host.h"

class KGameSprite;

class KMoveLogic : public pf::Host {
public:
    explicit KMoveLogic(KGameSprite* sprite) : sprite_(sprite) {}
    // Ends the running move.
    void stop() { isMoving = false; }
    // A push record of a frame (px, py, gravity, force, sx, sy, sye ...).
    void setMoveObj(const pf::Value& o, double cameraTime = 0.5, bool autoRotation = false, bool downRotation = false) {
        moveObj = o;
        (void)cameraTime;
        (void)downRotation;
        isAutoRotation = autoRotation;
        xp = o.get("px").toNumber();
        yp = o.get("py").toNumber();
        gravity = o.get("gravity").toNumber();
        force = o.get("force").toNumber();
        isMoving = true;
        ++moves;
    }
    // A move of a label's start speed.
    void setMovie(double px, double py, double g, double f) {
        xp = px;
        yp = py;
        gravity = g;
        force = f;
        isMoving = true;
        ++moves;
    }
    // An offset of the frame: held for later (isHold) or applied at once.
    void setS_xy(double x, double y, bool isHold) {
        sx = x;
        sy = y;
        isHoldS_xy = isHold;
    }
    // Applies a held offset.
    void endS_xy() { isHoldS_xy = false; }
    // The motion ends (a plain sprite entering a label).
    void stopMove() { stop(); }
    // Ends the move and lets go of the sprite.
    void dispose() {
        stop();
        sprite_ = nullptr;
    }
    KGameSprite* sprite() const { return sprite_; }

    double gravity = 0;
    double force = 0;
    double xp = 0, yp = 0;
    double sx = 0, sy = 0;
    bool isHoldS_xy = false;
    bool isAutoRotation = false;
    bool isMoving = false;
    double timeScale = 1;
    int moves = 0;
    pf::Value moveObj = pf::Value::null();

    std::string_view className() const override { return "KMoveLogic"; }

private:
    KGameSprite* sprite_;
};
