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
    // Ends the move and lets go of the sprite.
    void dispose() {
        stop();
        sprite_ = nullptr;
    }
    KGameSprite* sprite() const { return sprite_; }

    double gravity = 0;
    double force = 0;
    double xp = 0;
    bool isMoving = false;

    std::string_view className() const override { return "KMoveLogic"; }

private:
    KGameSprite* sprite_;
};
