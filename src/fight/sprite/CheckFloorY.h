#pragma once
// CheckFloorY: a game sprite's floor finder (`cfy`): which floor box of the
// scene the sprite stands on and its offset on a moving one. The sprite
// makes one at construction and disposes it in its disposal; the search
// itself comes with the named areas, so for now it holds the state the
// sprite and scripts read.
#include "platform/dyn/Host.h"

class KGameSprite;

class CheckFloorY : public pf::Host {
public:
    explicit CheckFloorY(KGameSprite* sprite) : sprite_(sprite) {}
    void dispose() { sprite_ = nullptr; }
    KGameSprite* sprite() const { return sprite_; }

    // While true the finder does not move the sprite to its floor offset.
    bool isNoUpdateX = false;
    // x of the sprite relative to the floor box it stands on.
    double offsetX = 0;

    std::string_view className() const override { return "CheckFloorY"; }

private:
    KGameSprite* sprite_;
};
