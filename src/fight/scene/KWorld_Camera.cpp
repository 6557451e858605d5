// KWorld: the scene's camera operations in scene coordinates. A request
// names the scene point that is to stand at the view's centre and the
// scale; these turn it into targets of the content container for the
// camera (CameraLogic), keep the standing scale, and relay the camera's
// moves and zoom steps to the rest of the scene.
#include <algorithm>
#include <cmath>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/CameraLogic.h"
#include "fight/effect/Dust.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/KWorldContent.h"
#include "fight/scene/MutilePersonCamera.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/scene/SceneNumbers.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Tween.h"

namespace {

// Half of a view size as a whole number (an arithmetic shift).
double half(double v) { return std::isnan(v) ? 0 : static_cast<double>(static_cast<int>(v) >> 1); }

// The record a camera tween animates: the centre and the scale.
class CameraTweenRecord : public pf::Host {
public:
    double tx = 0, ty = 0, ts = 1;
    std::string_view className() const override { return "Object"; }
    bool hasProperty(std::string_view n) const override { return n == "tx" || n == "ty" || n == "ts"; }
    pf::Value getProperty(std::string_view n) const override {
        return pf::Value(n == "tx" ? tx : n == "ty" ? ty : n == "ts" ? ts : fight_detail::kNaN);
    }
    bool setProperty(std::string_view n, const pf::Value& v) override {
        double* slot = n == "tx" ? &tx : n == "ty" ? &ty : n == "ts" ? &ts : nullptr;
        if (!slot) return false;
        *slot = v.toNumber();
        return true;
    }
};

// Flooring makes two readings within the same timestamp unit compare equal, which is what
// onCameraMove relies on to relay once per reading.
double engineNow() { return std::floor(Util::timestamp()); }

}  // namespace

// Solves for the container position that puts scene point (x, y) at the view's centre. A point
// shows at position + (point - pivot) * scale, so with pivot 500, x 700, scale 2 and _w 1000 the
// target is (500 - 700) * 2 + 500 = 100. A NaN coordinate keeps the camera's present one.
void KWorld::moveTo(double x, double y, double moveSpeed, double moveTime) {
    if (std::isnan(y)) y = cameraY;
    if (std::isnan(x)) x = cameraX;
    cameraX = x;
    cameraY = y;
    // Added after cameraY is stored, so the offset stays out of the remembered centre and cannot
    // pile up when a later call reuses cameraY.
    y += addCameraY;
    if (!cl || !kwc) return;
    const double tx = (kwc->pivotX() - x) * kwc->scaleX() + half(_w);
    const double ty = (kwc->pivotY() - y) * kwc->scaleY() + half(_h);
    const double steps = std::isnan(moveTime) ? 0 : CameraLogic::stepsOf(moveTime);
    cl->moveTo(tx, ty, moveSpeed, NaN, steps);
}

void KWorld::cameraMoveTo(const pf::gpu::DisplayObject& d) { moveTo(d.x(), d.y()); }

void KWorld::cameraMoveToP(double x, double y, double scale, double moveSpeed, double moveTime) {
    // A running tween calls cameraScale on each update and would overwrite the target set here.
    stopCameraTween();
    if (std::isnan(scale)) moveTo(x, y, moveSpeed, moveTime);
    else cameraScale(scale, x, y, moveSpeed, moveSpeed, moveTime);
}

// Limits apply in order: a locked scale replaces the requested one, then the minimum scale and the
// border width may still raise it. The remembered centre and scale are updated even when there is
// no content container yet.
void KWorld::cameraScale(double cs, double tx, double ty, double time, double moveSpeed, double moveTime) {
    // Any new scale request cancels the pending automatic return, which would otherwise undo this
    // zoom later.
    if (KSetTimeout* timeouts = KSetTimeout::instance()) timeouts->clearTimeout(autoDelayBackCamera);
    autoDelayBackCamera = 0;
    if (!std::isnan(lockScaleNum)) cs = lockScaleNum;
    if (std::isnan(tx)) tx = cameraX;
    if (std::isnan(ty)) ty = cameraY;
    cameraX = tx;
    cameraY = ty;
    ty += addCameraY;
    cs = checkScale(cs);
    // Borders that meet (or cross) set no minimum.
    const double span = rightBorder - leftBorder;
    // Keeps the view from being wider than the span between the borders: with borders 0 and 2000
    // and _w 1000, the scale is at least 0.5.
    if (span > 0 && cs < _w / span) cs = _w / span;
    _cameraScaleNum = cs;
    if (!kwc) return;
    // Re-pivot about the requested point without moving anything on screen.
    kwc->superX(kwc->superX() + (tx - kwc->pivotX()) * kwc->scaleX());
    // Moving the pivot alone would shift the picture, so the position takes up the difference;
    // with pivot 400, ty 500 and scale 2 it grows by 200. This must come before the pivot setters
    // because it reads the old pivot.
    kwc->superY(kwc->superY() + (ty - kwc->pivotY()) * kwc->scaleY());
    kwc->setPivotX(tx);
    kwc->setPivotY(ty);
    if (!cl) return;
    // The pivot is now the requested point, so the container's target is simply the view's centre.
    // A negative moveSpeed passes NaN instead.
    const double targetX = moveSpeed < 0 ? NaN : half(_w);
    const double targetY = moveSpeed < 0 ? NaN : half(_h);
    cl->cameraScale(cs, targetX, targetY, time, moveSpeed, moveTime);
}

// Zooms on the followed display and does nothing without one. The stopCameraScale flag set here
// stays on until something such as backCamerScale clears it.
void KWorld::cameraScale2(double scale, double time, double moveTime, double delayBack, bool isAutoCameraY) {
    if (!followDisplay) return;
    followDisplay->stopCameraScale = true;
    // The view centre rises by 0.7 of a standing sprite's height.
    auto* gs = dynamic_cast<KGameSprite*>(followDisplay->mainDisplay().get());
    // waitHeight is an unscaled height; when it is NaN, the current height is divided by the scale
    // to get one, with 1e-9 keeping the divisor off zero. A waitHeight of 100 at scale 1.5 gives
    // -105. The offset remains in force for later moveTo and cameraScale calls.
    if (scale > 1 && isAutoCameraY && gs && !Util::checkIsHold())
        addCameraY = -((std::isnan(gs->waitHeight) ? gs->height() / std::max(std::abs(gs->scaleY()), 1e-9) : gs->waitHeight) * gs->scaleY() * 0.7);
    else
        addCameraY = 0;
    cameraScale(scale, followDisplay->x(), followDisplay->y(), time, moveTime);
    // The timer has to be set after cameraScale, which clears autoDelayBackCamera.
    if (!std::isnan(delayBack)) {
        // The weak pointer lets the world be destroyed while the timer is pending; the callback
        // then does nothing.
        std::weak_ptr<KWorld> weak = std::static_pointer_cast<KWorld>(sharedFromThis());
        autoDelayBackCamera = KSetTimeout::getInstance().setTimeout(
            [weak] {
                if (auto self = weak.lock(); self && !self->isDisposed()) self->backCamerScale();
            },
            delayBack);
    }
}

// Returns to srcCameraScale. A nonzero delayTime only schedules a second call without that
// argument, and every call first cancels both kinds of pending return, so the latest request wins.
void KWorld::backCamerScale(double time, double x, double y, double delayTime) {
    if (KSetTimeout* timeouts = KSetTimeout::instance()) {
        timeouts->clearTimeout(autoDelayBackCamera);
        if (!std::isnan(delayBackCamera)) timeouts->clearTimeout(delayBackCamera);
    }
    autoDelayBackCamera = 0;
    if (delayTime != 0) {
        std::weak_ptr<KWorld> weak = std::static_pointer_cast<KWorld>(sharedFromThis());
        delayBackCamera = KSetTimeout::getInstance().setTimeout(
            [weak, time, x, y] {
                if (auto self = weak.lock(); self && !self->isDisposed()) self->backCamerScale(time, x, y);
            },
            delayTime);
        return;
    }
    delayBackCamera = NaN;
    // One missing coordinate replaces both with the followed display's position. With nothing
    // followed, NaN goes on to cameraScale, which keeps the present centre.
    if ((std::isnan(x) || std::isnan(y)) && followDisplay) {
        x = followDisplay->x();
        y = followDisplay->y();
    }
    if (followDisplay) followDisplay->stopCameraScale = false;
    cameraScale(srcCameraScale, x, y, time);
}

// Picks the scale at which a height h fills the view: 600 * 1 / 300 gives 2, still subject to
// cameraScale's limits. The negated test rejects NaN as well as zero and negative heights.
void KWorld::cameraScaleFromHeight(double h, double tx, double ty, double time, double moveTime) {
    if (!(h > 0)) return;
    cameraScale(screenH_ * bgScale_ / h, tx, ty, time, moveTime);
}

void KWorld::stopCameraTween() {
    if (!cameraTween_) return;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(cameraTween_.get());
    cameraTween_.reset();
}

void KWorld::cameraMoveToTween(double tx, double ty, double ts, double time, const std::string& tra) {
    if (std::isnan(time)) {
        cameraScale(ts, tx, ty, 1, 1);
        return;
    }
    auto record = std::make_shared<CameraTweenRecord>();
    // The tween starts from the remembered centre, without addCameraY, because cameraScale adds
    // that offset again on each update.
    record->tx = cameraX;
    record->ty = cameraY;
    record->ts = _cameraScaleNum;
    stopCameraTween();
    cameraTweenRecord_ = record;
    cameraTween_ = std::make_shared<pf::gpu::Tween>(record, time / 1000, tra.empty() ? "easeOut" : tra);
    cameraTween_->animate("tx", tx);
    cameraTween_->animate("ty", ty);
    cameraTween_->animate("ts", ts);
    // The world owns the tween and the tween holds the callbacks, so strong captures of the world
    // would form a cycle and keep it alive.
    std::weak_ptr<KWorld> weak = std::static_pointer_cast<KWorld>(sharedFromThis());
    std::weak_ptr<CameraTweenRecord> weakRecord = record;
    cameraTween_->setOnUpdate([weak, weakRecord] {
        auto self = weak.lock();
        auto r = weakRecord.lock();
        if (self && r && !self->isDisposed()) self->cameraScale(r->ts, r->tx, r->ty, 1, 1);
    });
    cameraTween_->setOnComplete([weak] {
        auto self = weak.lock();
        if (!self || self->isDisposed()) return;
        // Cleared before the event goes out, so a tween started by a listener is not dropped here
        // afterwards.
        self->cameraTween_.reset();
        if (self->cl) self->cl->dispatchEventWith(CameraLogic::EVENT_CAMERA_FIN);
    });
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->add(cameraTween_);
}

void KWorld::cameraDeviation(double x, double y) {
    if (cl) cl->cameraDeviation(x, y);
}

// Locks at the scale the camera has now, not the one it may be heading for; NaN means unlocked.
void KWorld::cameraScaleLock(bool b) {
    lockScaleNum = b ? (cl ? cl->cameraScaleNum : _cameraScaleNum) : NaN;
}

double KWorld::checkScale(double cs) const { return cs < minCameraScale ? minCameraScale : cs; }

void KWorld::setSrcCameraScale(double num, double time) {
    // srcCamera is the base that moveCameraHandle falls back to outside its rectangles, while
    // srcCameraScale is what backCamerScale restores. Both take the raw number, before any limit.
    srcCamera = num;
    if (followDisplay) cameraScale2(num, time, time);
    else cameraScale(num, 0, _h, time, time);
    srcCameraScale = num;
}

void KWorld::setSrcCamerScale(double num, bool) { srcCameraScale = num; }

double KWorld::getCameraX() { return cl ? cl->cameraPoint().x : 0; }
double KWorld::getCameraY() { return cl ? cl->cameraPoint().y : 0; }
double KWorld::getCameraWidth() { return cl ? cl->cameraWidth() : 0; }
double KWorld::getCameraHeight() { return cl ? cl->cameraHeight() : 0; }
double KWorld::getCameraLeft() { return cl ? cl->left() : 0; }
double KWorld::getCameraRight() { return cl ? cl->right() : 0; }
double KWorld::getCameraTop() { return cl ? cl->top() : 0; }
double KWorld::getCameraBottom() { return cl ? cl->bottom() : 0; }
double KWorld::getCameraScale() const { return cl ? cl->cameraScaleNum : _cameraScaleNum; }
// Width of the visible part in scene units: _w 1000 at scale 2 gives 500.
double KWorld::cameraWidth() const { return kwc && kwc->scaleX() != 0 ? _w / kwc->scaleX() : _w; }

// ----- relays -----

void KWorld::onCameraMove() {
    if (!cl) return;
    cl->cameraMove();
    const double now = engineNow();
    if (now == pCameraMoveTime) return;
    // Stored before the relays run, so a camera move they cause within the same reading updates
    // the camera logic but does not relay again.
    pCameraMoveTime = now;
    dispatchEventWith(EVENT_CAMERA_MOVE, false, pf::Value(std::static_pointer_cast<pf::gpu::DisplayObject>(kwc)));
    Dust::checkDust();
    modityAroundSound();
    fireCameraListeners();
}

void KWorld::onCameraScale() {
    dispatchEventWith(EVENT_CAMERA_SCALE);
    if (!followDisplay || followDisplay->isFollowCamera()) flushCamera();
}
