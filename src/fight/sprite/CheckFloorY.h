#pragma once
// CheckFloorY: a game sprite's floor finder (`cfy`): which floor record of
// the scene's named areas the sprite stands on, its offset on a moving
// one, and the fall through a hole. This is the least the scene's areas
// need until the full floor search comes: over an enabled floor record of
// its line the sprite stands on the record's top edge (the bottom edge on
// line 1 for an unlined floor) and is carried with it; over a hole with no
// floor under it the sprite falls, and one that falls below the scene
// sends "EVENT_FALL_DIE", "eventDie" and the scene's "EVENT_DIE_PERSON"
// and is disposed. Anywhere else it keeps its walking line.
#include <limits>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"

class KGameSprite;

class CheckFloorY : public pf::Host, public pf::gpu::Animatable {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

    explicit CheckFloorY(KGameSprite* sprite) : sprite_(sprite) {}
    ~CheckFloorY() override;
    void dispose();
    KGameSprite* sprite() const { return sprite_; }

    // Finds the floor under the sprite (leaving out `except`).
    void check(const pf::Value& except = pf::Value::null());
    // Leaves the current floor record and searches again without fallObj.
    void fall(const pf::Value& fallObj = pf::Value::null());
    // Keeps a sprite on a moving floor record at its offset.
    void updateX(bool isTurnDir = false);
    // The sprite's floor level on the record's top, its height kept.
    void updateY(const pf::Value& record, double floorY = NaN, bool isAutoCheckAction = true);
    bool isFalling() const { return falling_; }
    void advanceTime(double seconds) override;

    // While true the finder does not move the sprite to its floor offset.
    bool isNoUpdateX = false;
    // Set while the walking line changes.
    bool isModifyFloor = false;
    // x of the sprite relative to the floor box it stands on.
    double offsetX = 0;

    std::string_view className() const override { return "CheckFloorY"; }

private:
    void leave();
    void startFall(const pf::Value& hole);
    void stopFall();
    KGameSprite* sprite_;
    bool falling_ = false;
    double speed_ = 0;
};
