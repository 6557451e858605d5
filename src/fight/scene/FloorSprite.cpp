// FloorSprite: a floor-standing layer of the scene.
#include "fight/scene/FloorSprite.h"

#include "fight/scene/KBackground.h"

// Keeps a scene layer at a y built from two stored parts, the pivot compensation py_ and the shake
// offset s_y_. Shakes and zoom pulses end in place(), which writes the sum, so neither effect
// wipes out the other.
FloorSprite::FloorSprite(bool noShake) : isNoShake(noShake) {}

FloorSprite::~FloorSprite() = default;

void FloorSprite::place() { pf::gpu::DisplayObject::setY(py_ + s_y_); }

void FloorSprite::shakeY(double v) {
    if (isNoShake) return;
    s_y_ = v;
    place();
}

void FloorSprite::setScale(double num, double time) {
    if (!stage()) return;
    // The pivot goes to mid-stage and py_ takes the same value, so the layer does not shift at
    // scale 1: a half height of 300 gives pivot 300 and y 300 plus the shake.
    if (py_ == 0) {
        setPivotY(fight_detail::halfStageH());
        py_ = pivotY();
        place();
    }
    fight_detail::pulse(*this, num, time, delayBack_);
    // The pulse set the pivot's y as the layer's y; the layer keeps its own.
    place();
}

void FloorSprite::dispose() {
    fight_detail::cancelPulse(delayBack_);
    pf::gpu::Sprite::dispose();
}

const pf::Members<FloorSprite>& FloorSprite::members() {
    // A write to y drops the given value and only applies py_ + s_y_ again.
    static const auto table =
        pf::Members<FloorSprite>()
            .field("y", [](const FloorSprite&) { return pf::Value(0); },
                   [](FloorSprite& s, const pf::Value&) { s.place(); })
            .field("isNoShake", [](const FloorSprite& s) { return pf::Value(s.isNoShake); })
            .field("py", [](const FloorSprite& s) { return pf::Value(s.py_); })
            .field("shakeY", [](const FloorSprite& s) { return pf::Value(s.s_y_); },
                   [](FloorSprite& s, const pf::Value& v) { s.shakeY(v.toNumber()); })
            .method("setScale", [](FloorSprite& s, const pf::Args& a) {
                s.setScale(a.num(0), a.num(1, 200));
                return pf::Value::null();
            });
    return table;
}

PF_MEMBERS_HOST(FloorSprite, pf::gpu::Sprite)
