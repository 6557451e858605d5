// CameraLogic: the scene camera's motion and limits.
#include "fight/scene/CameraLogic.h"

#include <cmath>
#include <exception>

#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/KWorldContent.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/TouchEvent.h"

namespace {

// Half of a view or stage size as a whole number (an arithmetic shift).
double half(double v) { return std::isnan(v) ? 0 : static_cast<double>(static_cast<int>(v) >> 1); }

// Whether v has reached or passed target coming from the side of `from`.
bool reached(double v, double target, double step) { return step > 0 ? v >= target : v <= target; }

}  // namespace

// Cameras have to be owned by a shared_ptr: joinClock(), advanceTime() and touchStart() call
// shared_from_this(), which fails on an object that has no such owner.
std::shared_ptr<CameraLogic> CameraLogic::create(KWorldContent* d) { return std::make_shared<CameraLogic>(d); }

CameraLogic::CameraLogic(KWorldContent* d) : stageW(Util::stageW), setageH(Util::stageH), d_(d) {}

CameraLogic::~CameraLogic() = default;

// Drops the fraction but gives at least one step. Callers divide by the count, and moveTo() takes
// 0 to mean an eased move without a fixed end.
int CameraLogic::stepsOf(double ms) {
    const int steps = static_cast<int>(ms / 1000 * kStepsPerSecond);
    return steps < 1 ? 1 : steps;
}

// ----- limits -----

void CameraLogic::updateLimits() {
    if (!d_) return;
    const double s = d_->scaleX();
    // The limits are positions of the container, not of the view, so they scale with it. With a
    // view 800 wide, a stage of 2000, scale 1 and no pivot or left offset, x runs from maxLeft =
    // 800 - 2000 = -1200 to maxRight = 0. At scale 0.5 maxLeft is -200.
    maxRight = (d_->pivotX() + sleft) * s;
    maxLeft = _w - stageWidth * s + maxRight;
    maxUp = (stageUp + d_->pivotY()) * s;
    maxDown = _h - stageDown * s + d_->pivotY() * s;
    // The callback runs after the limits are worked out and before the position is clamped. A
    // standard exception from it is dropped so that the clamping still takes place.
    if (cameraUpdateFun_) {
        try {
            cameraUpdateFun_(maxLeft, maxRight, maxUp, maxDown);
        } catch (const std::exception&) {
        }
    }
    if (d_->x() > maxRight) d_->setX(maxRight);
    else if (d_->x() < maxLeft) d_->setX(maxLeft);
    if (d_->y() > maxUp) d_->setY(maxUp);
    else if (d_->y() < maxDown) d_->setY(maxDown);
    // While a zoom has a destination, each change of limits aims the move again, since a point
    // clamped at the old scale may be wrong at the new one. scaleToX and scaleToY hold the point
    // without the deviation, so moveTo() adds it just once.
    if (!std::isnan(scaleToX) || !std::isnan(scaleToY)) {
        int steps = 0;
        if (!std::isnan(scaleMoveTime)) {
            // Only the time still left is turned into steps, so aiming again does not lengthen a
            // timed move. Once the time is over, steps stays 0 and the rest is eased.
            const double remaining = scaleMoveTime - (Util::timestamp() - startScaleMoveTime);
            if (remaining > 0) steps = stepsOf(remaining);
        }
        moveTo(scaleToX, scaleToY, scaleMoveSpeed, targetScale, steps);
    }
}

void CameraLogic::resize(double w, double h, double sw, double sh, double up, double down, CameraUpdate fun) {
    _w = w;
    _h = h;
    stageWidth = sw;
    stageHeight = sh;
    stageUp = up;
    stageDown = down;
    cameraUpdateFun_ = std::move(fun);
    // A stage of no extent sets no minimum (no division by zero).
    const double byHeight = sh > 0 ? h / sh : 0;
    const double byWidth = sw > 0 ? w / sw : 0;
    // The larger ratio is the smallest scale at which the stage still fills the view both ways. A
    // view of 800 by 600 on a stage of 2000 by 1000 gives 0.4 and 0.6, and at 0.6 the stage
    // measures 1200 by 600.
    minCameraScale = std::max(byHeight, byWidth);
    updateLimits();
}

// Narrows the horizontal range to sw units from left. With left 200, sw 1000, a view of 800, scale
// 1 and no pivot, maxRight is -200 and maxLeft is 800 - 1000 - 200 = -400, which shows 200 to
// 1200.
void CameraLogic::updateMaxRightLeft(double left, double sw) {
    sleft = -left;
    stageWidth = sw;
    updateLimits();
    // A move still under way keeps to the new range as well: its next step
    // would otherwise carry the view back out of it (a lock whose zoom has
    // just ended still has the zoom's move pending).
    if (!std::isnan(targetX)) {
        if (targetX > maxRight) targetX = maxRight;
        else if (targetX < maxLeft) targetX = maxLeft;
    }
}

// NaN keeps that axis as it was. The offset moves nothing by itself and counts from the next
// moveTo() on.
void CameraLogic::cameraDeviation(double x, double y) {
    if (!std::isnan(x)) cdx = x;
    if (!std::isnan(y)) cdy = y;
}

// ----- requests -----

void CameraLogic::moveTo(double x, double y, double speed, double scale, double moveNum) {
    // A NaN coordinate stays NaN through the offset. It then becomes the target, which means that
    // axis gets no move and one under way there is dropped.
    x += cdx;
    y += cdy;
    // A plain move gives up the zoom's destination, so updateLimits() no longer pulls the view
    // back to it. The change of scale itself goes on.
    if (std::isnan(scale)) {
        scaleToX = NaN;
        scaleToY = NaN;
    }
    moveSpeed = speed;
    if (!std::isnan(x)) {
        // The second test wins if the limits cross, which happens when the scaled stage is smaller
        // than the view.
        if (x > maxRight) x = maxRight;
        if (x < maxLeft) x = maxLeft;
    }
    if (!std::isnan(y)) {
        if (y > maxUp) y = maxUp;
        if (y < maxDown) y = maxDown;
    }
    targetX = x;
    targetY = y;
    // A step count fixes the speed per clock step: from 0 to -300 in 30 steps is -10 each. A NaN
    // speed tells advanceTime() to ease by moveSpeed instead.
    if (moveNum != 0 && d_) {
        speedX = (x - d_->x()) / moveNum;
        speedY = (y - d_->y()) / moveNum;
    } else {
        speedX = NaN;
        speedY = NaN;
    }
    joinClock();
}

// Starts a zoom to cs together with a move to (tx, ty). Without moveTime both are eased, the scale
// by time and the position by speed.
void CameraLogic::cameraScale(double cs, double tx, double ty, double time, double speed, double moveTime) {
    if (cs < minCameraScale) cs = minCameraScale;
    cameraScaleNum = cs;
    cameraTime = time;
    int steps = 0;
    scaleMoveTime = moveTime;
    if (!std::isnan(moveTime)) {
        startScaleMoveTime = Util::timestamp();
        steps = stepsOf(moveTime);
    }
    // The limits are brought up to date before moveTo() clamps against them below.
    updateLimits();
    scaleToX = tx;
    scaleToY = ty;
    scaleMoveSpeed = speed;
    targetScale = cs;
    // Scale and position share one step count so that they arrive together. From 1 to 0.5 in 25
    // steps the scale changes by -0.02 a step.
    speedS = steps == 0 || !d_ ? NaN : (cs - d_->scaleX()) / steps;
    // Passing cs keeps moveTo() from clearing the destination stored just above.
    moveTo(tx, ty, speed, cs, steps);
    // An eased move at speed 1 covers its whole distance in one step. That step is taken at once
    // instead of waiting for the clock, though at most once for each whole timestamp.
    if (speed == 1 && (std::isnan(moveTime) || moveTime == 0)) {
        const double now = std::floor(Util::timestamp());
        if (now != parentAdvTime) {
            parentAdvTime = now;
            advanceTime(0);
        }
    }
}

// ----- the clock -----

void CameraLogic::joinClock() {
    // Called for every request, so it does nothing if already on the clock. If there is no clock
    // or the clock refuses, onClock_ stays false and the next request tries again.
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (onClock_ || !clock) return;
    auto self = std::dynamic_pointer_cast<pf::gpu::Animatable>(shared_from_this());
    onClock_ = self && clock->add(self) != 0;
}

void CameraLogic::leaveClock() {
    if (!onClock_) return;
    onClock_ = false;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
}

// Clears what marks a zoom as running, so updateLimits() stops aiming at its destination. A move
// still under way goes on by itself and is therefore clamped to the limits here.
void CameraLogic::completeZoom() {
    targetScale = NaN;
    speedS = NaN;
    scaleToX = NaN;
    scaleToY = NaN;
    if (!std::isnan(targetX)) {
        if (targetX > maxRight) targetX = maxRight;
        else if (targetX < maxLeft) targetX = maxLeft;
    }
    if (!std::isnan(targetY)) {
        if (targetY > maxUp) targetY = maxUp;
        else if (targetY < maxDown) targetY = maxDown;
    }
}

void CameraLogic::advanceTime(double t) {
    if (!d_) return;
    auto self = shared_from_this();  // a listener may drop the camera
    t = std::min(t, kMaxAdvanceSeconds);
    // Elapsed time in frames of a 60th of a second: 1/30 s gives 2. Only the eased zoom uses it,
    // while the position moves a fixed share or amount per call.
    const double f = t * 1000 / 16.666666666666668;

    // Moves one axis by one step, or leaves it alone when its target is NaN. Reaching the target
    // sets it to NaN, which marks the axis as at rest.
    auto axis = [this](double& target, double& speed, double now, auto set) {
        if (std::isnan(target)) return;
        if (std::isnan(speed)) {
            // Easing covers a share of what is left: from 0 to 100 at moveSpeed 0.2 it goes to 20,
            // then 36. It would only creep closer, so within kMoveRest it is set on the target.
            const double diff = target - now;
            if (std::fabs(diff) < kMoveRest) {
                set(target);
                target = NaN;
            } else {
                set(now + diff * moveSpeed);
            }
        } else {
            const double next = now + speed;
            // A fixed step may pass the target: from 95 by 10 towards 100 it would reach 105, so
            // it is set to 100. Speed 0 means the axis was already there when the move was asked
            // for.
            if (speed == 0 || reached(next, target, speed)) {
                set(target);
                target = NaN;
                speed = NaN;
            } else {
                set(next);
            }
        }
        dropCentre();
    };
    axis(targetX, speedX, d_->x(), [this](double v) { d_->setX(v); });
    axis(targetY, speedY, d_->y(), [this](double v) { d_->setY(v); });

    if (!std::isnan(targetScale)) {
        const double target = targetScale;
        auto setBoth = [this](double v) {
            d_->setScaleX(v);
            d_->setScaleY(v);
        };
        if (std::isnan(speedS)) {
            const double diff = target - d_->scaleX();
            if (std::fabs(diff) < kScaleRest) {
                setBoth(target);
                completeZoom();
            } else {
                // From scale 1 towards 2 with cameraTime 0.05 and one frame, the step is 0.05. A
                // long frame can make the step larger than what is left, which the test below
                // catches.
                const double step = diff * cameraTime * f;
                const double next = d_->scaleX() + step;
                d_->setScaleX(next);
                if (reached(next, target, step)) {
                    setBoth(target);
                    // The limits must be renewed at the final scale before completeZoom() clamps
                    // the remaining move against them.
                    updateLimits();
                    completeZoom();
                } else {
                    // The vertical scale takes the same step rather than the same value, so the
                    // two axes may differ until the end sets both.
                    d_->setScaleY(d_->scaleY() + step);
                    updateLimits();
                }
            }
        } else {
            const double next = d_->scaleX() + speedS;
            if (speedS == 0 || reached(next, target, speedS)) {
                setBoth(target);
                completeZoom();
            } else {
                setBoth(next);
                // Besides clamping the container at the new scale, this aims the accompanying move
                // again with the steps left.
                updateLimits();
            }
        }
        dropCentre();
        // Sent on each step of a zoom, the last one included.
        dispatchEventWith(EVENT_CAMERA_SCALE);
    }
    if (std::isnan(targetX) && std::isnan(targetY) && std::isnan(targetScale)) {
        // Leaves the clock before the event, so a listener that asks for a new move can join it
        // again.
        leaveClock();
        dispatchEventWith(EVENT_CAMERA_FIN);
    }
}

// Only halts the stepping. The targets stay, so a zoom cut short here goes on once a later
// moveTo() joins the clock.
void CameraLogic::stop() { leaveClock(); }

// ----- view edges -----

pf::gpu::Point CameraLogic::cameraPoint() {
    // The middle of the stage in the container's own coordinates, worked out on first use and kept
    // until the cache is reset.
    if (!centre_) {
        centre_ = d_ ? d_->globalToLocal({half(stageW), half(setageH)}) : pf::gpu::Point{0, 0};
    }
    return *centre_;
}

void CameraLogic::cacheEdges() {
    if (edges_) return;
    const pf::gpu::Point c = cameraPoint();
    const double sx = d_ ? d_->scaleX() : 1, sy = d_ ? d_->scaleY() : 1;
    // Dividing by the scale gives the extent in container units. An 800 wide stage at scale 0.5
    // shows 1600 units, so around a centre at x 500 the edges are -300 and 1300.
    const double hw = half(Util::stageW) / sx, hh = half(Util::stageH) / sy;
    edges_ = Edges{c.x - hw, c.x + hw, c.y - hh, c.y + hh, Util::stageW / sx, Util::stageH / sy};
}

// The comma fills the cache first and then reads it, as do the getters below.
double CameraLogic::left() { return cacheEdges(), edges_->left; }
double CameraLogic::right() { return cacheEdges(), edges_->right; }
double CameraLogic::top() { return cacheEdges(), edges_->top; }
double CameraLogic::bottom() { return cacheEdges(), edges_->bottom; }
double CameraLogic::cameraWidth() { return cacheEdges(), edges_->width; }
double CameraLogic::cameraHeight() { return cacheEdges(), edges_->height; }
// The centre goes too: a clamp outside a clock step moves the container.
void CameraLogic::cameraMove() {
    edges_.reset();
    centre_.reset();
}

// ----- drag and wheel -----

void CameraLogic::touchStart(KWorld* scene) {
    // A later call can change the scene the wheel works on, but the touch listener is added only
    // once.
    wheelScene_ = scene;
    if (dragging_ || !d_) return;
    dragging_ = true;
    // A weak reference, so the listener on the container does not keep the camera alive. It is
    // tested before any member is used.
    std::weak_ptr<pf::Host> weak = shared_from_this();
    d_->addEventListener(pf::gpu::Event::kTouch, [this, weak](pf::gpu::Event& e) {
        if (weak.expired() || !d_) return;
        auto* te = dynamic_cast<pf::gpu::TouchEvent*>(&e);
        if (!te) return;
        auto touch = te->getTouch(d_);
        if (!touch) return;
        const int gx = static_cast<int>(touch->globalX()), gy = static_cast<int>(touch->globalY());
        if (touch->phase() == pf::gpu::TouchPhase::Began) {
            isBegin_ = true;
            beginX_ = gx;
            beginY_ = gy;
            srcX_ = static_cast<int>(d_->x());
            srcY_ = static_cast<int>(d_->y());
        } else if (touch->phase() == pf::gpu::TouchPhase::Moved && isBegin_) {
            // The target is measured from where the drag began, not from the last event, so
            // clamping and easing add no drift. A finger going from 100 to 160 with the container
            // at -200 aims for -140.
            moveTo(srcX_ + (gx - beginX_), srcY_ + (gy - beginY_), 0.2);
        } else if (touch->phase() == pf::gpu::TouchPhase::Ended) {
            isBegin_ = false;
        }
    });
}

// Works only after touchStart() has given it a scene. A delta of 0 or more zooms in.
void CameraLogic::wheel(double delta, double stageX, double stageY) {
    if (!wheelScene_) return;
    // Steps add to the requested scale rather than the current one, so quick turns of the wheel
    // add up while the zoom is still running.
    cameraScaleNum += delta < 0 ? -kWheelStep : kWheelStep;
    // The pointer is converted to the coordinates of mosterSp, or passed on as stage coordinates
    // if there is none.
    const pf::gpu::Point p = wheelScene_->mosterSp ? wheelScene_->mosterSp->globalToLocal({stageX, stageY})
                                                    : pf::gpu::Point{stageX, stageY};
    wheelScene_->cameraMoveToP(p.x, p.y, cameraScaleNum, 0.1);
}

void CameraLogic::dispose() {
    stop();
    wheelScene_ = nullptr;
    // A null container is what makes updateLimits(), advanceTime() and the touch listener return
    // early from now on.
    d_ = nullptr;
    cameraUpdateFun_ = nullptr;
    removeEventListeners();
}

const pf::Members<CameraLogic>& CameraLogic::members() {
    using C = CameraLogic;
    auto n = [](double v) { return pf::Value(v); };
    // Built once and shared by all cameras. cameraX and cameraY give the target of the move, so
    // they read NaN when that axis is at rest. The edge getters need the const_cast because
    // reading them may fill the cache.
    static const auto table =
        pf::Members<C>()
            .field("cameraX", [n](const C& c) { return n(c.targetX); })
            .field("cameraY", [n](const C& c) { return n(c.targetY); })
            .field("cameraScaleNum", [n](const C& c) { return n(c.cameraScaleNum); },
                   [](C& c, const pf::Value& v) { c.cameraScaleNum = v.toNumber(); })
            .field("minCameraScale", [n](const C& c) { return n(c.minCameraScale); })
            .field("maxLeft", [n](const C& c) { return n(c.maxLeft); })
            .field("maxRight", [n](const C& c) { return n(c.maxRight); })
            .field("maxUp", [n](const C& c) { return n(c.maxUp); })
            .field("maxDown", [n](const C& c) { return n(c.maxDown); })
            .field("left", [](const C& c) { return pf::Value(const_cast<C&>(c).left()); })
            .field("right", [](const C& c) { return pf::Value(const_cast<C&>(c).right()); })
            .field("top", [](const C& c) { return pf::Value(const_cast<C&>(c).top()); })
            .field("bottom", [](const C& c) { return pf::Value(const_cast<C&>(c).bottom()); })
            .field("cameraWidth", [](const C& c) { return pf::Value(const_cast<C&>(c).cameraWidth()); })
            .field("cameraHeight", [](const C& c) { return pf::Value(const_cast<C&>(c).cameraHeight()); })
            .field("cameraPoint",
                   [](const C& c) {
                       const pf::gpu::Point p = const_cast<C&>(c).cameraPoint();
                       return pf::Value::object({{"x", p.x}, {"y", p.y}});
                   })
            .method("moveTo",
                    [](C& c, const pf::Args& a) {
                        // Left out, speed is 0.2 and moveNum 0, so a call with just a point gives
                        // an eased move.
                        c.moveTo(a.num(0), a.num(1), a.num(2, 0.2), a.num(3), a.num(4, 0));
                        return pf::Value::null();
                    })
            .method("cameraScale",
                    [](C& c, const pf::Args& a) {
                        c.cameraScale(a.num(0), a.num(1), a.num(2), a.num(3, 0.05), a.num(4, 0.2), a.num(5));
                        return pf::Value::null();
                    })
            .method("cameraDeviation",
                    [](C& c, const pf::Args& a) {
                        c.cameraDeviation(a.num(0), a.num(1));
                        return pf::Value::null();
                    })
            .method("updateMaxRightLeft",
                    [](C& c, const pf::Args& a) {
                        c.updateMaxRightLeft(a.num(0), a.num(1));
                        return pf::Value::null();
                    })
            .method("cameraMove",
                    [](C& c, const pf::Args&) {
                        c.cameraMove();
                        return pf::Value::null();
                    })
            .method("stop",
                    [](C& c, const pf::Args&) {
                        c.stop();
                        return pf::Value::null();
                    })
            .method("touchStart", [](C& c, const pf::Args& a) {
                auto scene = a.at(0).asHost<KWorld>();
                c.touchStart(scene.get());
                return pf::Value::null();
            });
    return table;
}

PF_MEMBERS_HOST(CameraLogic, pf::gpu::EventDispatcher)
