#pragma once
// InterfaceWorldFloorDisplay: what a display standing on the scene floor
// offers to those that follow it (a speech bubble is placed above it):
// its place in its line layer, its floor y without the jump height, its
// size, the scene it stands in, its events and its facing. Game sprites
// implement it.
#include <string_view>

#include "platform/dyn/Fn.h"

class KWorld;

class InterfaceWorldFloorDisplay {
public:
    virtual ~InterfaceWorldFloorDisplay() = default;
    virtual double x() const = 0;
    // The walking line or floor box the display stands on.
    virtual double floorY() const = 0;
    virtual double displayWidth() const = 0;
    virtual double displayHeight() const = 0;
    // Height above the floor y, negative upward: drawn at y + jumpY.
    virtual double jumpY() const = 0;
    virtual KWorld* world() const = 0;
    virtual void addFloorListener(std::string_view type, const pf::Fn& listener) = 0;
    virtual void removeFloorListener(std::string_view type, const pf::Fn& listener) = 0;
    // 1 facing right, -1 facing left.
    virtual int gameDirection() const = 0;
};
