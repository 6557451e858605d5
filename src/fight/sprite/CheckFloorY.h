#pragma once
// CheckFloorY: a game sprite's floor finder (`cfy`). It decides what the
// sprite stands on: the walking line of its lane, a floor area of the scene
// (an area whose id holds "地面"), or a floor box of another sprite (a
// platform or a lift); it lets the sprite fall into holes (areas whose id
// holds "沟") and keeps a rider at its place on a moving floor.
//
// Floor records are {x, x2, y, y2, line, disable, isFloor, hollow, parr}
// for scene areas and {x, x2, y, y2, w, parr, kg} for sprite boxes; `parr`
// lists the sprites standing there. Among floors of the same height the
// first one met wins: scene areas (groups from the last to the first, ids
// in the order the scene added them, records from the last to the first)
// before sprite boxes (sprites from the last to the first).
#include <limits>
#include <vector>

#include "platform/dyn/Host.h"
#include "platform/dyn/Members.h"
#include "platform/dyn/Value.h"

class KGameSprite;

class CheckFloorY : public pf::Host {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    explicit CheckFloorY(KGameSprite* sprite);

    // The floor search; isCheckHollow false makes it tolerant (a floor top
    // up to checkOffsetY above the feet still counts) and skips holes.
    void check(bool isCheckFloor = false, bool isAbsFall = false, bool isCheckHollow = true);
    // Drops the sprite off its floor record (that record left out of the
    // scene-area search).
    void fall(const pf::Value& fallObj = pf::Value::null());
    // Keeps the sprite at its offset on its floor record; box: the record
    // in its new place (the current record when none).
    void updateX(bool isTurnDir = false, const pf::Value& box = pf::Value::null());
    void updateY(const pf::Value& ao = pf::Value::null(), double floorY = NaN, bool isAutoCheckAction = true);
    void dispose();
    KGameSprite* sprite() const { return kg; }
    // The sprite falls into a hole (no floor under it).
    bool isFalling() const;

    double checkOffsetY;
    bool isNoSetOffsetX = false;
    bool isNoUpdateX = false;
    pf::Value fallObj = pf::Value::null();
    double currFloorY = NaN;
    double offsetX = NaN;
    bool ischeckFloorYing = false;
    bool isModifyFloor = false;

    std::string_view className() const override { return "CheckFloorY"; }
    static const pf::Members<CheckFloorY>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    // The nearest floor under the feet; null when none.
    pf::Value search(bool tolerant, double& floorY);
    void leave();
    void fallAction(bool forced);
    double floorYOf(const pf::Value& record) const;
    // The scene's area records in search order: floors (isFloor) or holes.
    std::vector<pf::Value> sceneRecords(bool holes) const;
    bool holds(const pf::Value& record) const;
    KGameSprite* kg;
};
