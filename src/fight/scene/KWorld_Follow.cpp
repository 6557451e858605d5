// KWorld: the follow camera's operations on the scene and the check list
// of flying sprites whose tops must stay in view.
#include <algorithm>
#include <cmath>

#include "fight/scene/KWorld.h"
#include "fight/scene/KWorldContent.h"
#include "fight/scene/MutilePersonCamera.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"

// Makes the follow camera on first use and ties its move event to moveCameraHandle(). Later calls
// only add a display to it, so the listener is added once for each camera.
void KWorld::addFollowCameraDisplay(const std::shared_ptr<pf::gpu::DisplayObject>& d, double followSpeed,
                                    double tween, bool isSetDefault) {
    if (!d || disposed_) return;
    if (!followDisplay) {
        followDisplay = std::make_shared<MutilePersonCamera>(this);
        std::weak_ptr<KWorld> weak = std::static_pointer_cast<KWorld>(sharedFromThis());
        followDisplay->addEventListener(MutilePersonCamera::EVENT_MOVE, [weak](pf::gpu::Event&) {
            if (auto self = weak.lock(); self && !self->disposed_) self->moveCameraHandle(0.01);
        });
    }
    followDisplay->addDisplayObject(d, followSpeed, isSetDefault, tween);
}

void KWorld::removeFollowCameraDisplay(const pf::gpu::DisplayObject* d) {
    if (!followDisplay) return;
    // A result of 0 drops the camera itself, after which followX() and followY() fall back to the
    // scene's own cameraX and cameraY.
    if (followDisplay->removeDisplayObjec(d) == 0) removeAllFollowCameraDisplay();
}

// Hands the camera's records to the caller and gives null when there was no follow camera. The
// next addFollowCameraDisplay() makes a new one.
pf::Value KWorld::removeAllFollowCameraDisplay() {
    if (!followDisplay) return pf::Value::null();
    pf::Value out = followDisplay->removeAllFollowCameraDisplay();
    // Forgotten, not disposed: parts that took it keep their reference.
    followDisplay.reset();
    return out;
}

// Takes an array of records with kg and isMainFollow, and ignores a value that is no array. Speed
// 0.2 and tween 2 are used for each sprite, whatever it had before.
void KWorld::setAllFollowCameraDisplay(const pf::Value& list) {
    const pf::Array* records = list.arrayPtr();
    if (!records) return;
    const std::vector<pf::Value> items = records->items();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto kg = it->get("kg").asHost<KGameSprite>();
        // Sprites that died or left the stage since the list was made are passed over, so the
        // camera does not chase something out of the scene.
        if (!kg || kg->isDisposing() || kg->isDisposed() || !kg->stage()) continue;
        addFollowCameraDisplay(kg, 0.2, 2, it->get("isMainFollow").toBoolean());
    }
}

void KWorld::flushCamera() {
    if (followDisplay) followDisplay->flushCamera();
}

bool KWorld::getIsMainFollow(const pf::gpu::DisplayObject* d) const {
    return followDisplay && followDisplay->getIsMainFollow(d);
}

double KWorld::followX() const { return followDisplay ? followDisplay->x() : cameraX; }
double KWorld::followY() const { return followDisplay ? followDisplay->y() : cameraY; }

// ----- the check list -----

void KWorld::addCheckCamera(const std::shared_ptr<KGameSprite>& sprite) {
    if (!sprite) return;
    // A sprite already on the list is not added again and triggers no new zoom check. Expired
    // entries may stay here until removeCheckCamera() sweeps them.
    for (const auto& w : checkCameraV)
        if (w.lock() == sprite) return;
    checkCameraV.push_back(sprite);
    checkCameraScale();
}

void KWorld::removeCheckCamera(const KGameSprite* sprite) {
    auto it = std::find_if(checkCameraV.begin(), checkCameraV.end(),
                           [sprite](const auto& w) { return w.lock().get() == sprite; });
    // The null test matters: an expired entry also locks to null, so a null sprite would match it.
    if (!sprite || it == checkCameraV.end()) return;
    checkCameraV.erase(it);
    std::erase_if(checkCameraV, [](const auto& w) { return w.expired(); });
    if (!checkCameraV.empty()) {
        checkCameraScale();
        return;
    }
    // With the list empty the camera goes back, unless the follow camera has been modified or has
    // its scaling stopped, the same condition under which checkCameraScale() holds off.
    if (followDisplay && (followDisplay->isCameraModify() || followDisplay->stopCameraScale)) return;
    backCamerScale();
}

// Zooms out far enough to show the highest sprite on the list. It takes the smallest top, as
// negative values lie above the scene's upper edge.
void KWorld::checkCameraScale() {
    if (followDisplay && (followDisplay->isCameraModify() || followDisplay->stopCameraScale)) return;
    double top = INFINITY;
    for (const auto& w : checkCameraV)
        if (auto s = w.lock()) top = std::min(top, s->getTop());
    // With no living sprite top stays INFINITY and the test fails, so an empty list changes
    // nothing.
    if (!(top < 0)) return;
    // The scale fits the scene height plus the part above it into _h: with _h 600 and top -200 it
    // is 600 / 800 = 0.75.
    const double s = _h / (_h - top);
    // Zooming in is slow.
    const double current = kwc ? kwc->scaleX() : _cameraScaleNum;
    const double easing = current < s ? 0.01 : 0.2;
    cameraScale(s, followX(), followY(), easing, -1);
}

// Zooms out so that h fits into the view: _h 600 and h 800 give 0.75. Heights up to _h, zero,
// negatives and NaN are ignored, so this never zooms in.
void KWorld::setMinCamerHeight(double h, double time, double moveTime) {
    if (!(h > 0)) return;
    const double s = _h / h;
    if (!(s < 1)) return;
    // The scale is stored as the scene's base as well as applied now, and stopCameraScale is
    // lifted so that checkCameraScale() is no longer held off by it.
    srcCameraScale = s;
    if (followDisplay) followDisplay->stopCameraScale = false;
    cameraScale(s, followX(), followY(), time, moveTime);
}
