// The GPU-layer pointer tracker.
#include "ui/MyMouseEventGpu.h"

#include <cmath>
#include <cstdint>

#include "bundle/layers/LayerGpuManager.h"
#include "core/MainManager.h"
#include "core/tools/Point.h"
#include "core/tools/Tool_Function.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/Touch.h"
#include "platform/gpu/TouchEvent.h"
#include "ui/WindowPointerEvents.h"

namespace {

// Follows one touch on a GPU display object and turns it into down, up, click and slide calls.
// onTouch picks the touch and passes it by phase to press, move or endPress; while a slide is set,
// a frame callback clears the speed of a pointer at rest. Wheel and right-click come from the
// window instead. All trackers share the stage owner kept here: while one has claimed the stage
// through addStageClickHandler, trackers outside its target ignore their touches. The reference is
// weak, so a claim ends with its tracker.
std::weak_ptr<MyMouseEventGpu>& stageOwner() {
    static std::weak_ptr<MyMouseEventGpu> owner;
    return owner;
}

// Travel from the press point as the tracker measures it: the squared
// distance and its root are each cut to an integer.
int travel(double gx, double gy, const pf::gpu::Point& start) {
    // Travel of (1, 1) gives 2, then 1.41 cut to 1, so it is not beyond a start distance of 1; (2,
    // 0) is.
    const double dx = gx - start.x, dy = gy - start.y;
    return static_cast<int>(std::trunc(std::sqrt(std::trunc(dx * dx + dy * dy))));
}

// A turn takes the new step in full and a step of 0 stops at once: from rest, steps of 4, 8, -6
// and 0 give speeds of 4, 6, -6 and 0.
double stepSpeed(double speed, double step) {
    if (step == 0) return 0;
    if (speed != 0 && (speed > 0) == (step > 0)) return (speed + step) / 2;
    return step;
}

}  // namespace

std::shared_ptr<MyMouseEventGpu> MyMouseEventGpu::create(const std::shared_ptr<pf::gpu::DisplayObject>& target) {
    std::shared_ptr<MyMouseEventGpu> self(new MyMouseEventGpu());
    self->target_ = target;
    std::weak_ptr<MyMouseEventGpu> weak = self;
    // Kept as a member because the same function value is needed again to take the callback off
    // the frame list. Like the touch listener, it holds the tracker weakly, so neither keeps it
    // alive.
    self->countdownFn_ = pf::Fn::make([weak] {
        if (auto s = weak.lock()) s->countdownStep();
    });
    if (target) {
        Tool_Function::onTouchable(pf::Value(target));
        self->touchListener_ = target->addEventListener(pf::gpu::Event::kTouch, [weak](pf::gpu::Event& e) {
            if (auto s = weak.lock()) s->onTouch(static_cast<pf::gpu::TouchEvent&>(e));
        });
    }
    return self;
}

// Takes back only what was registered outside. The stage claim is weak and expires by itself, and
// stageTracker_ is released with the members.
MyMouseEventGpu::~MyMouseEventGpu() {
    if (auto target = target_.lock()) target->removeEventListener(pf::gpu::Event::kTouch, touchListener_);
    unregisterCountdown();
    if (wheelListener_) WindowPointerEvents::removeListener(wheelListener_);
    if (rightClickListener_) WindowPointerEvents::removeListener(rightClickListener_);
}

std::shared_ptr<MyMouseEventGpu> MyMouseEventGpu::mmeStage() { return stageOwner().lock(); }

// A null handler counts as called. False means the handler destroyed the tracker: click_ and
// slide_ are gone, and the caller must return.
bool MyMouseEventGpu::call(const pf::Value& f, const pf::Value& arg) {
    if (f.isNullish()) return !destroyed_;
    const pf::Value args[] = {arg};
    Tool_Function::onRunFunction(f, args);
    return !destroyed_;
}

pf::gpu::Point MyMouseEventGpu::toLocal(double x, double y) const {
    auto target = target_.lock();
    // Positions on the stage are already in its own coordinates; without a target there is nothing
    // to convert by, so the point is returned as it came.
    if (!target || dynamic_cast<pf::gpu::Stage*>(target.get())) return {x, y};
    return target->globalToLocal({x, y});
}

// ----- touches -----

void MyMouseEventGpu::onTouch(pf::gpu::TouchEvent& event) {
    auto keep = std::static_pointer_cast<MyMouseEventGpu>(shared_from_this());
    auto target = target_.lock();
    if (destroyed_ || !target) return;
    // With the stage claimed, a touch gets through for the owner's own target, for anything inside
    // it and for the owner's stage tracker, which has to hear the clicks elsewhere.
    if (auto owner = stageOwner().lock(); owner && owner->stageTracker_.get() != this) {
        auto ownerTarget = owner->target_.lock();
        auto* container = dynamic_cast<pf::gpu::DisplayObjectContainer*>(ownerTarget.get());
        const bool inside = ownerTarget && (ownerTarget == target || (container && container->contains(target.get())));
        if (!inside) return;
    }
    const auto touches = event.getTouches(target.get());
    // TouchID is a position in the list of touches on the target. When no touch has that position,
    // for example TouchID 1 with a single touch, an open press ends without a touch: no up and no
    // click.
    if (TouchID < 0 || static_cast<std::size_t>(TouchID) >= touches.size()) {
        endPress(nullptr, nullptr);
        return;
    }
    const pf::gpu::Touch& touch = *touches[static_cast<std::size_t>(TouchID)];
    switch (touch.phase()) {
        case pf::gpu::TouchPhase::Began: press(touch, *target); break;
        case pf::gpu::TouchPhase::Moved: move(touch, *target); break;
        case pf::gpu::TouchPhase::Ended: endPress(&touch, target.get()); break;
        case pf::gpu::TouchPhase::Hover:
            if (!isDown && needHoverEvent) nowLocalXY = touch.getLocation(target.get());
            break;
        case pf::gpu::TouchPhase::Stationary: break;
    }
    // The owner is looked up again because a handler may just have claimed or released the stage.
    // While a claim stands, a touch handled here goes no further, whatever stop冒泡 says.
    if (stop冒泡 || stageOwner().lock()) event.stopImmediatePropagation();
}

void MyMouseEventGpu::press(const pf::gpu::Touch& touch, const pf::gpu::DisplayObject& target) {
    if (pausing || isDown) return;
    isDown = true;
    const pf::gpu::Point local = touch.getLocation(&target);
    nowLocalXY = local;
    // Stored before the down handler is called, since handlers read worldXY from the tracker to
    // learn where the press was.
    startXY = worldXY = {touch.globalX(), touch.globalY()};
    if (click_) {
        click_->down = true;
        click_->moved = false;
        if (!call(click_->fun_down, Point::make(local.x, local.y))) return;
    }
    // Comes after the down handler, so a slide installed by it is prepared too, and one that
    // destroyed the tracker leaves no frame callback behind.
    if (slide_) {
        slide_->started = false;
        slide_->xSpeed = slide_->ySpeed = 0;
        slide_->countdown = 0;
        registerCountdown();
    }
}

void MyMouseEventGpu::move(const pf::gpu::Touch& touch, const pf::gpu::DisplayObject& target) {
    if (pausing) return;
    const double gx = std::trunc(touch.globalX()), gy = std::trunc(touch.globalY());
    worldXY = {touch.globalX(), touch.globalY()};
    nowLocalXY = touch.getLocation(&target);
    const int d = travel(gx, gy, startXY);
    // Without a slide, a press stops being a click once it travels beyond _开始移动距离. With one, moved
    // stays as it is and the started slide rules the click out in endPress.
    if (!isDown || !slide_) {
        if (click_ && !click_->moved && d > _开始移动距离) click_->moved = true;
        return;
    }
    SlideRecord& s = *slide_;
    // Refilled by each move of the press, even before the slide starts; countdownStep runs it down
    // when moves stop coming.
    s.countdown = kRestFrames;
    // The last position is set to the current one, so the first record has steps of 0 and the
    // travel up to the start is not reported. With a start distance of 5, a press at x 100 moved
    // to 107 and then 110 reports 0, then 3.
    if (!s.started && d > s.startDistance) {
        s.started = true;
        s.lastX = gx;
        s.lastY = gy;
    }
    if (!s.started) return;
    const double stepX = gx - s.lastX, stepY = gy - s.lastY;
    s.xSpeed = stepSpeed(s.xSpeed, stepX);
    s.ySpeed = stepSpeed(s.ySpeed, stepY);
    s.lastX = gx;
    s.lastY = gy;
    // One record object serves all moves, so a handler that wants to keep the numbers must copy
    // them out before the next move overwrites them.
    auto record = moveRecord_.asObject();
    record->set("类型", pf::Value("移动"));
    record->set("x", pf::Value(stepX));
    record->set("y", pf::Value(stepY));
    record->set("gx", pf::Value(gx));
    record->set("gy", pf::Value(gy));
    call(s.fun, moveRecord_);
}

void MyMouseEventGpu::endPress(const pf::gpu::Touch* touch, const pf::gpu::DisplayObject* target) {
    if (pausing || !isDown) return;
    if (touch) worldXY = {touch->globalX(), touch->globalY()};
    if (touch && click_) {
        const pf::gpu::Point p = touch->getLocation(target);
        // Decided before the flags are cleared and the up handler runs. The handlers are copied
        // for the same reason: the up handler may replace them or destroy the tracker.
        const bool clicks = (!slide_ || !slide_->started) && click_->down && !click_->moved;
        const pf::Value funUp = click_->fun_up, funClick = click_->fun_click;
        click_->down = false;
        click_->moved = false;
        if (!call(funUp, Point::make(p.x, p.y))) return;
        if (clicks && !call(funClick, Point::make(p.x, p.y))) return;
    }
    // A slide handler gets an end record for each press that ends, also after a click. If the
    // slide never started or the touch was lost, both speeds are 0 and gx and gy are absent.
    if (slide_) {
        pf::Value end;
        if (touch && slide_->started) {
            auto speed = [](double v) { return std::abs(v) >= kMinFlickSpeed ? v : 0.0; };
            end = pf::Value::object({{"类型", pf::Value("滑动")},
                                     {"x", pf::Value(speed(slide_->xSpeed))},
                                     {"y", pf::Value(speed(slide_->ySpeed))},
                                     {"gx", pf::Value(std::trunc(touch->globalX()))},
                                     {"gy", pf::Value(std::trunc(touch->globalY()))}});
        } else {
            end = pf::Value::object({{"类型", pf::Value("滑动")}, {"x", pf::Value(0)}, {"y", pf::Value(0)}});
        }
        // Unregistered before the last handler call, so the frame callback is gone even if that
        // handler destroys the tracker.
        unregisterCountdown();
        if (!call(slide_->fun, end)) return;
    }
    // Cleared last, so the up, click and slide handlers still see isDown as true.
    isDown = false;
}

void MyMouseEventGpu::countdownStep() {
    if (pausing || !isDown || !slide_) return;
    // A pointer held still before release must not count as a flick. With countdown at 3, the
    // third frame without a move brings it to 0 and clears both speeds, so the end record reports
    // 0.
    if (--slide_->countdown <= 0) {
        slide_->countdown = 0;
        slide_->xSpeed = slide_->ySpeed = 0;
    }
}

void MyMouseEventGpu::registerCountdown() {
    // The flag keeps the callback on the frame list once at most; without a main manager it stays
    // false, and the next press tries again.
    if (countdownRegistered_ || !MainManager::_instence) return;
    MainManager::_instence->addEnterFrameFun(countdownFn_);
    countdownRegistered_ = true;
}

void MyMouseEventGpu::unregisterCountdown() {
    if (!countdownRegistered_) return;
    countdownRegistered_ = false;
    if (MainManager::_instence) MainManager::_instence->removeEnterFrameFun(countdownFn_);
}

// ----- window events -----

void MyMouseEventGpu::onWheel(double x, double y, int delta) {
    // The listener removes itself at the first wheel event that finds no handler.
    if (wheelHandler_.isNullish()) {
        WindowPointerEvents::removeListener(wheelListener_);
        wheelListener_ = 0;
        return;
    }
    nowLocalXY = toLocal(x, y);
    // Copied because the handler may replace or clear wheelHandler_ while it runs.
    const pf::Value handler = wheelHandler_;
    Tool_Function::onRunFunction(handler, pf::Value(delta));
}

void MyMouseEventGpu::onRightClick(double x, double y) {
    // Once the target is gone the listener takes itself off, at the first right-click that
    // follows.
    if (!target_.lock()) {
        WindowPointerEvents::removeListener(rightClickListener_);
        rightClickListener_ = 0;
        return;
    }
    nowLocalXY = toLocal(x, y);
    call(rightClickHandler_, Point::make(nowLocalXY.x, nowLocalXY.y));
}

// ----- settings -----

void MyMouseEventGpu::setValue(std::string_view key, const pf::Value& value) {
    if (destroyed_) return;
    if (key == "点击") {
        if (!click_) click_ = ClickRecord{};
        click_->fun_click = value;
        // A click handler set during a press waits for the next one. The down and up handlers
        // share this record but leave the flag alone.
        click_->down = false;
    } else if (key == "down事件") {
        if (!click_) click_ = ClickRecord{};
        click_->fun_down = value;
    } else if (key == "up事件") {
        if (!click_) click_ = ClickRecord{};
        click_->fun_up = value;
    } else if (key == "滑动") {
        slide_ = SlideRecord{};
        slide_->fun = value;
        // The distance is copied here, so a later change of _开始移动距离 does not reach a slide already
        // set.
        slide_->startDistance = _开始移动距离;
    } else if (key == "停止本次") {
        // Ends the press as a lost touch does: no up, no click, and a slide end record with speeds
        // of 0.
        endPress(nullptr, nullptr);
    } else if (key == "暂停") {
        pausing = value.toBoolean();
    } else if (key == "停止冒泡") {
        // Only an explicit false turns this off; null, a missing value or 0 turns it on. Setting
        // stop冒泡 by name uses the plain boolean value instead.
        stop冒泡 = !(value.isBoolean() && !value.toBoolean());
    } else if (key == "滚轮") {
        if (value.isNullish()) {
            if (wheelListener_) WindowPointerEvents::removeListener(wheelListener_);
            wheelListener_ = 0;
            wheelHandler_ = pf::Value::null();
            return;
        }
        wheelHandler_ = value;
        // One window listener serves all later handlers, which just replace wheelHandler_.
        if (!wheelListener_) {
            std::weak_ptr<MyMouseEventGpu> weak = std::static_pointer_cast<MyMouseEventGpu>(shared_from_this());
            wheelListener_ = WindowPointerEvents::addWheelListener([weak](double x, double y, int delta) {
                if (auto s = weak.lock()) s->onWheel(x, y, delta);
            });
        }
    } else if (key == "右键") {
        rightClickHandler_ = value;
        // A null handler leaves this listener in place; right-clicks then still update nowLocalXY
        // but call nothing.
        if (!rightClickListener_) {
            std::weak_ptr<MyMouseEventGpu> weak = std::static_pointer_cast<MyMouseEventGpu>(shared_from_this());
            rightClickListener_ = WindowPointerEvents::addRightClickListener([weak](double x, double y) {
                if (auto s = weak.lock()) s->onRightClick(x, y);
            });
        }
    } else {
        // Other keys are tried as property names, and unknown ones are ignored without notice.
        setProperty(key, value);
    }
}

void MyMouseEventGpu::addStageClickHandler(const pf::Value& f) {
    if (f.isNullish()) {
        // Gives up the claim only if it is this tracker's own; one made since by another tracker
        // stays.
        if (stageOwner().lock().get() == this) stageOwner().reset();
        if (stageTracker_) {
            auto tracker = std::move(stageTracker_);
            tracker->destroyF();
        }
        stageClickHandler_ = pf::Value::null();
        return;
    }
    // The latest claim wins: an earlier owner loses the stage without being told.
    stageOwner() = std::static_pointer_cast<MyMouseEventGpu>(shared_from_this());
    if (!stageTracker_ && LayerGpuManager::instance) {
        if (pf::gpu::Stage* stage = LayerGpuManager::instance->stage()) {
            // A second tracker on the stage itself catches clicks outside the target; onTouch
            // exempts it from the owner check.
            stageTracker_ = create(stage->sharedFromThis());
            stageTracker_->addClickHandler(f);
        }
    }
    stageClickHandler_ = f;
}

void MyMouseEventGpu::onStageClick() {
    if (!stageTracker_ || !stageTracker_->click_) return;
    // Runs the stage click handler without a touch, so it gets null where a real click passes a
    // point.
    stageTracker_->call(stageTracker_->click_->fun_click, pf::Value::null());
}

void MyMouseEventGpu::onForceClick() {
    // Runs just the click handler, with null for the point; neither a press nor the pause setting
    // matters, and the down and up handlers are not called.
    if (click_) call(click_->fun_click, pf::Value::null());
}

void MyMouseEventGpu::destroyF() {
    if (destroyed_) return;
    if (auto target = target_.lock()) target->removeEventListener(pf::gpu::Event::kTouch, touchListener_);
    if (rightClickListener_) WindowPointerEvents::removeListener(rightClickListener_);
    rightClickListener_ = 0;
    unregisterCountdown();
    if (wheelListener_) WindowPointerEvents::removeListener(wheelListener_);
    wheelListener_ = 0;
    wheelHandler_ = pf::Value::null();
    // Releases the stage claim and ends the stage tracker. Without this, trackers outside the
    // target would stay silent for as long as something kept this object alive.
    addStageClickHandler(pf::Value::null());
    click_.reset();
    slide_.reset();
    rightClickHandler_ = pf::Value::null();
    target_.reset();
    isDown = false;
    destroyed_ = true;
}

// ----- by name -----

bool MyMouseEventGpu::hasProperty(std::string_view name) const {
    for (std::string_view n : {"MC", "TouchID", "isDown", "pausing", "stop冒泡", "needHoverEvent", "_开始移动距离",
                               "startXY", "worldXY", "nowLocalXY"})
        if (name == n) return true;
    return false;
}

pf::Value MyMouseEventGpu::getProperty(std::string_view name) const {
    if (name == "MC") {
        auto t = target_.lock();
        return t ? pf::Value(t) : pf::Value::null();
    }
    if (name == "TouchID") return pf::Value(TouchID);
    if (name == "isDown") return pf::Value(isDown);
    if (name == "pausing") return pf::Value(pausing);
    if (name == "stop冒泡") return pf::Value(stop冒泡);
    if (name == "needHoverEvent") return pf::Value(needHoverEvent);
    if (name == "_开始移动距离") return pf::Value(_开始移动距离);
    if (name == "startXY") return Point::make(startXY.x, startXY.y);
    if (name == "worldXY") return Point::make(worldXY.x, worldXY.y);
    if (name == "nowLocalXY") return Point::make(nowLocalXY.x, nowLocalXY.y);
    return pf::Value();
}

// MC, isDown and the three points are readable by name only, and setting them returns false. A new
// _开始移动距离 applies at once to the click test in move, but to a slide only when one is next set.
bool MyMouseEventGpu::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "TouchID") TouchID = value.toInt32();
    else if (name == "pausing") pausing = value.toBoolean();
    else if (name == "stop冒泡") stop冒泡 = value.toBoolean();
    else if (name == "needHoverEvent") needHoverEvent = value.toBoolean();
    else if (name == "_开始移动距离") _开始移动距离 = value.toInt32();
    else return false;
    return true;
}

pf::Value MyMouseEventGpu::callMethod(std::string_view name, std::span<const pf::Value> args) {
    // A missing argument counts as null, so addStageClickHandler called with none gives the stage
    // back.
    const pf::Value a0 = args.empty() ? pf::Value::null() : args[0];
    if (name == "setValue") setValue(a0.toString(), args.size() > 1 ? args[1] : pf::Value::null());
    else if (name == "addDownHandler") addDownHandler(a0);
    else if (name == "addUpHandler") addUpHandler(a0);
    else if (name == "addClickHandler") addClickHandler(a0);
    else if (name == "addSlideHandler") addSlideHandler(a0);
    else if (name == "addWheelHandler" || name == "addRollHandler") addWheelHandler(a0);
    else if (name == "addRightClickHandler") addRightClickHandler(a0);
    else if (name == "addStageClickHandler") addStageClickHandler(a0);
    else if (name == "onStageClick") onStageClick();
    else if (name == "onForceClick") onForceClick();
    else if (name == "destroyF") destroyF();
    else return pf::Host::callMethod(name, args);
    return pf::Value();
}
