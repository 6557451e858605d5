// MutilePersonCamera: the follow camera's choice of centre and zoom.
#include "fight/scene/MutilePersonCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Tween.h"

namespace {

// A whole half (an arithmetic shift of the whole part).
double halfWhole(double v) { return std::isfinite(v) ? static_cast<double>(static_cast<long long>(v) >> 1) : 0; }

// The record the speed ramp animates (from 0.01).
using SpeedRecord = fight_detail::TweenNumber;

// Gives null for a null pointer as well as for a display that is no sprite, so callers can pass an
// expired lock straight in.
KGameSprite* spriteOf(pf::gpu::DisplayObject* d) { return dynamic_cast<KGameSprite*>(d); }

// Sprites supply their own camera point, which may differ from their x; other displays are
// followed by plain x.
double camX(pf::gpu::DisplayObject& d) {
    if (auto* gs = spriteOf(&d)) return gs->cameraX();
    return d.x();
}

// The factor applies to sprites only: halfX 40 with times 5 gives 200. A plain display 101 wide
// gives 50 whatever the factor.
double halfWidth(pf::gpu::DisplayObject& d, double times) {
    if (auto* gs = spriteOf(&d)) return times * gs->halfX;
    return halfWhole(d.width());
}

}  // namespace

MutilePersonCamera::MutilePersonCamera(KWorld* scene) : scene_(scene) {
    // Half the scene's width, read once here. flushCamera divides it by the spread of the displays
    // to get the zoom.
    checkW_ = scene ? halfWhole(scene->width()) : 0;
}

// The tween's update callback holds a raw this, so the tween must be off the clock before the
// camera goes away.
MutilePersonCamera::~MutilePersonCamera() { stopSpeedTween(); }

void MutilePersonCamera::stopSpeedTween() {
    if (!speedTween_) return;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(speedTween_.get());
    speedTween_.reset();
}

void MutilePersonCamera::addDisplayObject(const std::shared_ptr<pf::gpu::DisplayObject>& d, double followSpeed,
                                          bool isSetDefault, double tween) {
    if (isDispose_ || !d) return;
    // Ends a running ramp first, so two tweens do not write followSpeed_ in turn. This also
    // happens for a display that is already followed, whose call thereby restarts the ramp.
    stopSpeedTween();
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (tween > 0 && clock) {
        // The follow speed climbs in a straight line from 0.01 to the wanted value, so the camera
        // starts gently. Towards 0.2 it stands at 0.105 halfway through.
        auto record = std::make_shared<SpeedRecord>(0.01);
        speedRecord_ = record;
        followSpeed_ = record->num;
        speedTween_ = std::make_shared<pf::gpu::Tween>(record, tween, "linear");
        speedTween_->animate("num", followSpeed);
        std::weak_ptr<SpeedRecord> weak = record;
        speedTween_->setOnUpdate([this, weak] {
            if (auto r = weak.lock()) followSpeed_ = r->num;
        });
        clock->add(speedTween_);
    } else {
        followSpeed_ = followSpeed;
    }
    for (const auto& w : disV_)
        if (w.lock() == d) {
            // A display already listed is not entered twice and sends no count event; the call can
            // only make it the main one.
            if (isSetDefault && followDisplay_.lock() != d) {
                followDisplay_ = d;
                flushCamera();
            }
            return;
        }
    disV_.push_back(d);
    // Sent before the main display is updated, so a listener still sees the previous one.
    dispatchEventWith(EVENT_MODIFY_CAMERA_NUM);
    // The first display becomes the main one even when isSetDefault is false, since flushCamera
    // does nothing without a main display.
    if (!followDisplay_.lock() || isSetDefault) followDisplay_ = d;
    flushCamera();
}

int MutilePersonCamera::removeDisplayObjec(const pf::gpu::DisplayObject* d) {
    auto it = std::find_if(disV_.begin(), disV_.end(), [d](const auto& w) { return w.lock().get() == d; });
    if (d && it != disV_.end()) {
        // Has to be read before the erase, since it decides whether a successor is needed.
        const bool wasMain = followDisplay_.lock().get() == d;
        disV_.erase(it);
        dispatchEventWith(EVENT_MODIFY_CAMERA_NUM);
        // A single remaining display becomes the main one in any case. With several left, the main
        // one changes only if it was the one removed, and then the longest followed takes over.
        if (disV_.size() == 1) {
            followDisplay_ = disV_.front();
            flushCamera();
        } else if (disV_.size() > 1 && wasMain) {
            followDisplay_ = disV_.front();
            flushCamera();
        }
    } else if (d && followDisplay_.lock().get() == d) {
        followDisplay_.reset();
    }
    return getCameraNum();
}

pf::Value MutilePersonCamera::removeAllFollowCameraDisplay() {
    pf::Value out = pf::Value::array();
    const auto main = followDisplay_.lock();
    // Collects the sprites, last followed first, with a mark on the main one. Other displays get
    // no entry in the result but are dropped from the list too.
    for (auto it = disV_.rbegin(); it != disV_.rend(); ++it) {
        auto d = it->lock();
        auto* gs = spriteOf(d.get());
        if (!gs) continue;
        out.asArray()->push(pf::Value::object(
            {{"kg", pf::Value(std::static_pointer_cast<pf::Host>(d))}, {"isMainFollow", d == main}}));
        gs->isCameraFollow = false;
    }
    disV_.clear();
    dispatchEventWith(EVENT_MODIFY_CAMERA_NUM);
    followDisplay_.reset();
    stopSpeedTween();
    return out;
}

bool MutilePersonCamera::getIsMainFollow(const pf::gpu::DisplayObject* d) const {
    // The null test matters: an expired main display also locks to null and would match a null d.
    return d && followDisplay_.lock().get() == d;
}

KGameSprite* MutilePersonCamera::mainSprite() const { return spriteOf(followDisplay_.lock().get()); }

bool MutilePersonCamera::isCameraModify() const {
    KGameSprite* gs = mainSprite();
    return gs && gs->isCameraModify;
}

bool MutilePersonCamera::isFollowCamera() const {
    KGameSprite* gs = mainSprite();
    return gs && gs->isFollowCamera;
}

// Works out centre and zoom from the displays still alive. One display gives a plain move to the
// main one; several give a zoom that fits their spread, then a shift of the centre to keep the
// nearest and the main one in view. The height comes from the main display alone.
void MutilePersonCamera::flushCamera() {
    if (isDispose_ || !scene_) return;
    const auto main = followDisplay_.lock();
    if (!main) return;
    KGameSprite* mainGs = spriteOf(main.get());
    const double fy = mainGs ? mainGs->cameraY() : main->y();
    // The upper limit for the zoom: the scene's own scale, or minMutileCameraScale when that is
    // set. Despite the names, this one caps the zoom from above and maxMutileCameraScale holds it
    // up from below; NaN means unset.
    double largest = scene_->getSrcCamerScale();
    if (!std::isnan(scene_->minMutileCameraScale)) largest = scene_->minMutileCameraScale;

    // Holds strong pointers for the whole calculation and leaves out displays that are gone.
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> live;
    for (const auto& w : disV_)
        if (auto d = w.lock()) live.push_back(d);
    if (live.size() <= 1) {
        const double fx = mainGs ? mainGs->cameraX() : main->x();
        scene_->cameraMoveToP(fx, fy, NaN, followSpeed_);
        x_ = fx;
        y_ = fy;
        dispatchEventWith(EVENT_MOVE);
        return;
    }
    double lo = INFINITY, hi = -INFINITY;
    for (const auto& d : live) {
        const double cx = camX(*d);
        lo = std::min(lo, cx);
        hi = std::max(hi, cx);
    }
    const double span = hi - lo;
    // The nearest other display by plain x; on equal distances the one met
    // first going from the last followed to the first.
    std::shared_ptr<pf::gpu::DisplayObject> nearest;
    double best = INFINITY;
    for (auto it = live.rbegin(); it != live.rend(); ++it) {
        if (*it == main) continue;
        // Cut to whole units, so 120.9 and 120.2 count as equal, and the strict comparison then
        // keeps the one met first.
        const double dist = std::trunc(std::abs((*it)->x() - main->x()));
        if (dist < best) {
            best = dist;
            nearest = *it;
        }
    }
    // The middle of the spread, with the half cut to a whole number: lo 100 and hi 701 give 100 +
    // 300 = 400.
    double fx = lo + halfWhole(span);
    double s;
    if (stopCameraScale) {
        // With scaling stopped, the scene's current scale still serves to work out how much is in
        // view.
        s = scene_->cameraScaleNum();
    } else {
        // The wider the spread, the smaller the zoom: checkW_ 500 gives 0.625 for a span of 800,
        // and 2.5 for 200, which the limit then cuts. A span of 0 takes the limit directly and
        // avoids the division.
        s = span == 0 ? largest : std::abs(checkW_ / span);
        if (s > largest) s = largest;
        if (!std::isnan(scene_->maxMutileCameraScale) && s < scene_->maxMutileCameraScale)
            s = scene_->maxMutileCameraScale;
        s = scene_->checkScale(s);
    }
    const double stageW = std::isnan(Util::stageW) ? scene_->width() : Util::stageW;
    // Half the visible width in scene units: a stage of 1000 at scale 0.5 shows 1000 to either
    // side of the centre.
    const double hw = s > 0 ? halfWhole(stageW) / s : 0;
    // Shifts fx just enough to bring n with its margin hn inside the view. With fx 400, hw 500, x
    // 850 and hn 100, the right edge 900 is 50 short, so fx becomes 450. On the left, both edges
    // are held at 0 or above, so nothing pulls the view past the scene's start. The changed fx
    // carries over to the next call.
    auto fit = [&](pf::gpu::DisplayObject& n, double hn) {
        const double left = std::max(0.0, fx - hw);
        const double right = fx + hw;
        if (n.x() > fx && n.x() + hn - right > 0) {
            fx += n.x() + hn - right;
        } else if (n.x() < fx) {
            const double l = std::max(0.0, n.x() - hn);
            if (left - l > 0) fx -= left - l;
        }
    };
    if (nearest) fit(*nearest, halfWidth(*nearest, 1));
    // The main display last, with room for it: it wins when both cannot be in view.
    fit(*main, halfWidth(*main, 5));
    if (stopCameraScale) scene_->moveTo(fx, fy);
    else scene_->cameraScale(s, fx, fy, followSpeed_, followSpeed_);
    // Stored before the event, so that listeners read the new centre.
    x_ = fx;
    y_ = fy;
    dispatchEventWith(EVENT_MOVE);
}

// After this, addDisplayObject and flushCamera return at once. The list of followed displays is
// left as it is.
void MutilePersonCamera::dispose() {
    isDispose_ = true;
    stopSpeedTween();
}

const pf::Members<MutilePersonCamera>& MutilePersonCamera::members() {
    using C = MutilePersonCamera;
    static const auto table =
        pf::Members<C>()
            .field("x", [](const C& c) { return pf::Value(c.x()); })
            .field("y", [](const C& c) { return pf::Value(c.y()); })
            .field("stopCameraScale", [](const C& c) { return pf::Value(c.stopCameraScale); },
                   [](C& c, const pf::Value& v) { c.stopCameraScale = v.toBoolean(); })
            .field("isCameraModify", [](const C& c) { return pf::Value(c.isCameraModify()); })
            .field("isFollowCamera", [](const C& c) { return pf::Value(c.isFollowCamera()); })
            .field("followDisplay", [](const C& c) { return pf::hostOrNull(c.mainDisplay()); })
            .method("addDisplayObject",
                    [](C& c, const pf::Args& a) {
                        // A script that passes only the display gets speed 0.2 reached over a ramp
                        // of 2; it must pass 0 as the fourth argument to have the speed at once.
                        c.addDisplayObject(a.at(0).asHost<pf::gpu::DisplayObject>(), a.num(1, 0.2), a.boolean(2),
                                           a.num(3, 2));
                        return pf::Value::null();
                    })
            .method("removeDisplayObjec",
                    [](C& c, const pf::Args& a) {
                        return pf::Value(c.removeDisplayObjec(a.at(0).asHost<pf::gpu::DisplayObject>().get()));
                    })
            .method("removeAllFollowCameraDisplay",
                    [](C& c, const pf::Args&) { return c.removeAllFollowCameraDisplay(); })
            .method("flushCamera",
                    [](C& c, const pf::Args&) {
                        c.flushCamera();
                        return pf::Value::null();
                    })
            .method("getIsMainFollow",
                    [](C& c, const pf::Args& a) {
                        return pf::Value(c.getIsMainFollow(a.at(0).asHost<pf::gpu::DisplayObject>().get()));
                    })
            .method("getCameraNum", [](C& c, const pf::Args&) { return pf::Value(c.getCameraNum()); })
            .method("dispose", [](C& c, const pf::Args&) {
                c.dispose();
                return pf::Value::null();
            });
    return table;
}

PF_MEMBERS_HOST(MutilePersonCamera, pf::gpu::EventDispatcher)
