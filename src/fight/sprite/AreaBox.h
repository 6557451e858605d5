#pragma once
// The boxes of the hit pass in the coordinates of a walking-line layer, and
// the records of an attacker's pass list.
#include <limits>
#include <memory>

#include "platform/dyn/Value.h"

class KGameSprite;

// A frame box normalised into the sprite's parent: x <= x2, y <= y2; `o` is
// the raw record it came from.
struct AreaBox {
    double x = 0, y = 0, x2 = 0, y2 = 0, w = 0, h = 0;
    pf::Value o;
};

// One entry of an attacker's pass list: a landed hit carries its wall-clock
// time, a tested miss only the count of earlier hits.
struct HitRecord {
    std::weak_ptr<KGameSprite> kgs;
    pf::Value o = pf::Value::null();
    double hitTime = std::numeric_limits<double>::quiet_NaN();
    int hitNum = 0;
    bool landed() const { return hitTime == hitTime; }
};
