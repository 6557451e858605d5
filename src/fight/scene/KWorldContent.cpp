// KWorldContent: the camera-moved content container of the scene.
#include "fight/scene/KWorldContent.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/Util.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KBackground.h"
#include "fight/scene/KWorld.h"

// Passes camera moves on to the container's children. setX, setY and setScaleX first give the
// KBackground groups their new parallax figures, then store the value in the underlying Sprite,
// and the two moves end with EVENT_CAMERA_MOVE. setY and shakeY each keep one part of the vertical
// offset, and placeOthers adds the two for the plain children. setY measures against maxD_ and
// srcOverHeight_, so cameraUpdate has to run before its figures mean anything.
KWorldContent::KWorldContent(KWorld* scene) : scene_(scene) {}

KWorldContent::~KWorldContent() = default;

bool KWorldContent::takesOffset(const pf::gpu::DisplayObject& child) {
    return !dynamic_cast<const KBackground*>(&child) && !dynamic_cast<const FloorSprite*>(&child) &&
           child.name() != "touchQuad";
}

void KWorldContent::setX(double v) {
    if (v == x() || !scene_) return;
    // The position in the container's own units, counted from the pivot: v 100 at scale 0.5 with
    // pivot 50 gives 150.
    const double offset = v / scaleX() - pivotX();
    for (const auto& child : children())
        if (auto* group = dynamic_cast<KBackground*>(child.get())) group->updateX(offset);
    // Stored before the event goes out, so a listener that reads x() gets the new position.
    pf::gpu::Sprite::setX(v);
    dispatchEventWith(EVENT_CAMERA_MOVE, false, pf::Value(sharedFromThis()));
}

void KWorldContent::setScaleX(double v) {
    if (!scene_) return;
    // x() stays as it is while the scale changes, so the offset must be worked out with the new
    // scale: x 100 and pivot 0 give 100 at scale 1 but 200 at scale 0.5.
    const double offset = x() / v - pivotX();
    for (const auto& child : children())
        if (auto* group = dynamic_cast<KBackground*>(child.get())) group->updateCameraX(v, offset);
    pf::gpu::Sprite::setScaleX(v);
}

void KWorldContent::setY(double v) {
    if (v == y() || !scene_) return;
    // With maxD_ 300, a v of 340 is 40 over, and 300 or less is 0.
    const double over = std::max(v - maxD_, 0.0);
    setOtherY_ = over * floorScale;
    // A stage no taller than the view has nowhere to go below it: no share.
    const double span = srcOverHeight_ * scaleY();
    // An overshoot of 40 with 200 units below the view at scale 0.5 gives 40 / 100 = 0.4. The NaN
    // test covers moves made before cameraUpdate has measured the stage.
    const double ratio = span != 0 && !std::isnan(span) ? over / span : 0;
    const double zoom = std::max(1 - scaleY(), 0.0);
    for (const auto& child : children())
        if (auto* group = dynamic_cast<KBackground*>(child.get())) group->updateYScale(zoom, ratio);
    placeOthers();
    pf::gpu::Sprite::setY(v);
    dispatchEventWith(EVENT_CAMERA_MOVE, false, pf::Value(sharedFromThis()));
}

// Sets y outright instead of adding to it, so repeated calls do not pile up and a child's own y is
// lost.
void KWorldContent::placeOthers() {
    for (const auto& child : children())
        if (takesOffset(*child)) child->setY(setOtherY_ + shakeY_);
}

void KWorldContent::shakeY(double v) {
    if (!scene_) return;
    shakeY_ = v;
    placeOthers();
}

void KWorldContent::cameraUpdate(double, double, double, double down) {
    maxD_ = down;
    // NaN marks the reach as not yet measured, so later calls renew maxD_ alone.
    if (std::isnan(srcOverHeight_) && scene_) srcOverHeight_ = scene_->backgroundHeight() - scene_->height();
}

void KWorldContent::dispose() {
    if (isDisposed()) return;
    // Leaving the parent may drop the last owner.
    const std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
    Util::clearDisposeDisplay(this);
    // From here on the position setters return at once, so a late camera call changes nothing.
    scene_ = nullptr;
    removeFromParent();
    pf::gpu::Sprite::dispose();
}

const pf::Members<KWorldContent>& KWorldContent::members() {
    using C = KWorldContent;
    // Writing x, y or scaleX by name runs the parallax setters, while superX and superY move the
    // container alone.
    static const auto table =
        pf::Members<C>()
            .field("x", [](const C& c) { return pf::Value(c.x()); }, [](C& c, const pf::Value& v) { c.setX(v.toNumber()); })
            .field("y", [](const C& c) { return pf::Value(c.y()); }, [](C& c, const pf::Value& v) { c.setY(v.toNumber()); })
            .field("scaleX", [](const C& c) { return pf::Value(c.scaleX()); },
                   [](C& c, const pf::Value& v) { c.setScaleX(v.toNumber()); })
            .field("superX", [](const C& c) { return pf::Value(c.superX()); },
                   [](C& c, const pf::Value& v) { c.superX(v.toNumber()); })
            .field("superY", [](const C& c) { return pf::Value(c.superY()); },
                   [](C& c, const pf::Value& v) { c.superY(v.toNumber()); })
            .field("shakeY", [](const C& c) { return pf::Value(c.shakeY_); },
                   [](C& c, const pf::Value& v) { c.shakeY(v.toNumber()); })
            .field("floorScale", [](const C& c) { return pf::Value(c.floorScale); })
            .field("maxD", [](const C& c) { return pf::Value(c.maxD_); })
            .field("srcOverHeight", [](const C& c) { return pf::Value(c.srcOverHeight_); })
            .method("cameraUpdate", [](C& c, const pf::Args& a) {
                c.cameraUpdate(a.num(0), a.num(1), a.num(2), a.num(3));
                return pf::Value::null();
            });
    return table;
}

PF_MEMBERS_HOST(KWorldContent, pf::gpu::Sprite)
