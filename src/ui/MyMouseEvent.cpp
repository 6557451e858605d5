// The classic-list pointer tracker.
#include "ui/MyMouseEvent.h"

#include <cmath>

#include "core/MainManager.h"
#include "core/MyTweenerManager.h"
#include "core/tools/Point.h"
#include "core/tools/Tool_Function.h"
#include "platform/classic/DisplayObjectContainer.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/Stage.h"
#include "platform/dyn/Object.h"

namespace {

// Follows one press at a time on a classic display object and calls the handlers set through
// setValue. onDown opens the press, onMove measures travel and feeds the slide, and a release on
// the target, a roll-out, a release on the window or a forced stop leads to endPress, which closes
// it with a click or a slide's end record. open_ lets only the first of these endings count.
// Handlers may destroy the tracker, so the methods that call them hold a shared reference and stop
// once call returns false.
pf::Value eventValue(pf::classic::MouseEvent* e) {
    if (!e) return pf::Value::null();
    return pf::Value(std::static_pointer_cast<pf::Host>(e->shared_from_this()));
}

// A step in the direction the speed already has averages with it; any
// other step counts half.
double stepSpeed(double speed, double step) {
    // From rest, steps of 8, 8 and -8 give speeds of 4, 6 and -4; a step of 0 gives 0.
    const bool same = (speed > 0 && step > 0) || (speed < 0 && step < 0);
    return same ? (speed + step) / 2 : step / 2;
}

}  // namespace

std::shared_ptr<MyMouseEvent> MyMouseEvent::create(const std::shared_ptr<pf::classic::DisplayObjectContainer>& target) {
    std::shared_ptr<MyMouseEvent> self(new MyMouseEvent());
    self->target_ = target;
    if (!target) return self;
    target->setMouseChildren(false);
    // The listeners hold the tracker weakly, so being registered on the target does not keep it
    // alive.
    std::weak_ptr<MyMouseEvent> weak = self;
    auto mouse = [weak](void (MyMouseEvent::*handler)(pf::classic::MouseEvent&)) {
        return [weak, handler](pf::gpu::Event& e) {
            auto s = weak.lock();
            auto* m = dynamic_cast<pf::classic::MouseEvent*>(&e);
            if (s && m) ((*s).*handler)(*m);
        };
    };
    self->downId_ = target->addEventListener(pf::classic::MouseEvent::kMouseDown, mouse(&MyMouseEvent::onDown));
    self->upId_ = target->addEventListener(pf::classic::MouseEvent::kMouseUp, mouse(&MyMouseEvent::onTargetUp));
    self->moveId_ = target->addEventListener(pf::classic::MouseEvent::kMouseMove, mouse(&MyMouseEvent::onMove));
    self->outId_ = target->addEventListener(pf::classic::MouseEvent::kRollOut, [weak](pf::gpu::Event&) {
        if (auto s = weak.lock()) s->onRollOut();
    });
    // The window's mouse-up comes from the stage, which the target may reach later.
    self->addedId_ = target->addEventListener(pf::gpu::Event::kAddedToStage, [weak](pf::gpu::Event&) {
        if (auto s = weak.lock()) s->listenToStage();
    });
    self->listenToStage();
    return self;
}

// destroyF also runs here, where no shared owner is left, so it must not call shared_from_this.
MyMouseEvent::~MyMouseEvent() { destroyF(); }

void MyMouseEvent::listenToStage() {
    auto target = target_.lock();
    pf::classic::Stage* stage = target ? target->stage() : nullptr;
    // Runs at creation and again at each added-to-stage event. The same stage is skipped, which
    // keeps a single mouse-up listener; on a change of stage the old listener goes first, while
    // stageUpId_ still belongs to it.
    if (!stage || stage_.lock().get() == stage) return;
    if (auto old = stage_.lock()) old->removeEventListener(pf::classic::MouseEvent::kMouseUp, stageUpId_);
    stage_ = std::static_pointer_cast<pf::classic::Stage>(stage->sharedFromThis());
    std::weak_ptr<MyMouseEvent> weak = std::static_pointer_cast<MyMouseEvent>(shared_from_this());
    stageUpId_ = stage->addEventListener(pf::classic::MouseEvent::kMouseUp, [weak](pf::gpu::Event&) {
        if (auto s = weak.lock()) s->onWindowUp();
    });
}

// After false, click_ and slide_ are already reset, so a caller must return without touching them.
bool MyMouseEvent::call(const pf::Value& f, const pf::Value& arg) {
    if (f.isNullish()) return !destroyed_;
    const pf::Value args[] = {arg};
    Tool_Function::onRunFunction(f, args);
    return !destroyed_;
}

void MyMouseEvent::onDown(pf::classic::MouseEvent& e) {
    if (pausing_ || open_) return;
    auto keep = shared_from_this();
    auto target = target_.lock();
    if (target && MainManager::_instence && MainManager::_instence->MTM)
        MainManager::_instence->MTM->newTween(target.get(), nullptr);
    open_ = true;
    LocalXY = {e.localX, e.localY};
    if (click_) click_->down = true;
    if (!call(down_, eventValue(&e))) return;
    // Done after the down handler, so a slide which that handler installs still gets its start
    // point from this press.
    if (slide_) {
        slide_->startX = slide_->lastX = e.stageX;
        slide_->startY = slide_->lastY = e.stageY;
        slide_->started = false;
        slide_->xSpeed = slide_->ySpeed = 0;
    }
    if (stops()) e.stopPropagation();
}

void MyMouseEvent::onMove(pf::classic::MouseEvent& e) {
    if (pausing_ || !open_) return;
    auto keep = shared_from_this();
    if (!call(move_, eventValue(&e)) || !slide_) return;
    // Taken after the move handler has run, since that handler may replace or clear the slide.
    SlideRecord& s = *slide_;
    const double gx = std::trunc(e.stageX), gy = std::trunc(e.stageY);
    const double dx = gx - s.startX, dy = gy - s.startY;
    // Both the squared distance and its root are cut to integers: travel of (4, 4) gives 32, then
    // 5, which is not beyond the default start distance of 5, while (6, 0) is.
    const int d = static_cast<int>(std::trunc(std::sqrt(std::trunc(dx * dx + dy * dy))));
    if (!s.started && d > s.startDistance) s.started = true;
    if (s.started) {
        // Between the start distance and 20 pixels a press can slide and still click. Once
        // cleared, the flag stays off for this press, even if the pointer comes back.
        if (click_ && click_->down && d > kCloseClickDistance) click_->down = false;
        // The last position is still the press point when a slide starts, so the first record
        // carries the whole travel: pressed at x 100 and moved to 107, it reports 7.
        const double stepX = gx - s.lastX, stepY = gy - s.lastY;
        s.xSpeed = stepSpeed(s.xSpeed, stepX);
        s.ySpeed = stepSpeed(s.ySpeed, stepY);
        s.lastX = gx;
        s.lastY = gy;
        GlobalXY = {gx, gy};
        LocalXY = {e.localX, e.localY};
        const pf::Value record =
            pf::Value::object({{"类型", pf::Value("移动")}, {"x", pf::Value(stepX)}, {"y", pf::Value(stepY)}});
        if (!call(s.fun, record)) return;
    }
    if (stops()) e.stopPropagation();
}

void MyMouseEvent::onTargetUp(pf::classic::MouseEvent& e) {
    auto keep = shared_from_this();
    endPress(&e);
}

void MyMouseEvent::onRollOut() {
    // A started slide goes on outside the target and is ended by the window's mouse-up. Any other
    // press ends here and can still click.
    if (!open_ || (slide_ && slide_->started)) return;
    auto keep = shared_from_this();
    if (!call(move_, pf::Value::null())) return;
    endPress(nullptr);
}

void MyMouseEvent::onWindowUp() {
    auto keep = shared_from_this();
    // This call comes before endPress checks open_, so the move handler gets null at a window
    // release even when no press is open.
    if (!call(move_, pf::Value::null())) return;
    endPress(nullptr);
}

void MyMouseEvent::endPress(pf::classic::MouseEvent* e) {
    if (pausing_ || !open_) return;
    // Closed before any handler runs, so a forced stop from inside one returns at once instead of
    // ending the press twice.
    open_ = false;
    if (e) LocalXY = {e->localX, e->localY};
    if (!call(up_, eventValue(e))) return;
    if (e && stops()) e->stopPropagation();
    // A click takes the place of the end record: a slide that stayed within the click distance
    // gets its move records but no "滑动" record.
    if (click_ && click_->down) {
        click_->down = false;
        call(click_->fun_click, eventValue(e));
        return;
    }
    if (slide_ && slide_->started) {
        // Slow ends count as standing still: a speed of 0.6 is reported as 0, one of -3 stays -3.
        auto speed = [](double v) { return std::abs(v) >= kMinFlickSpeed ? v : 0.0; };
        call(slide_->fun, pf::Value::object({{"类型", pf::Value("滑动")},
                                             {"x", pf::Value(speed(slide_->xSpeed))},
                                             {"y", pf::Value(speed(slide_->ySpeed))}}));
    }
}

void MyMouseEvent::setValue(std::string_view key, const pf::Value& value) {
    if (destroyed_) return;
    // The new record starts with down false, so a click handler set during a press first fires for
    // the next one.
    if (key == "点击") click_ = ClickRecord{false, value};
    else if (key == "down事件") down_ = value;
    else if (key == "up事件") up_ = value;
    else if (key == "move事件") move_ = value;
    else if (key == "滑动") {
        // The record is replaced as a whole and takes MinMove as it is now; a later change of
        // MinMove reaches only the next slide set.
        slide_ = SlideRecord{};
        slide_->fun = value;
        slide_->startDistance = MinMove;
    } else if (key == "停止本次滑动") {
        auto keep = shared_from_this();
        endPress(nullptr);
    } else if (key == "暂停") pausing_ = value.toBoolean();
}

void MyMouseEvent::destroyF() {
    if (destroyed_) return;
    // Set first, so a second call returns at once and a handler that called this makes call return
    // false. Target and stage are held weakly and may be gone already, in which case there is
    // nothing to unregister.
    destroyed_ = true;
    click_.reset();
    slide_.reset();
    down_ = up_ = move_ = pf::Value::null();
    if (auto target = target_.lock()) {
        target->removeEventListener(pf::classic::MouseEvent::kMouseDown, downId_);
        target->removeEventListener(pf::classic::MouseEvent::kMouseUp, upId_);
        target->removeEventListener(pf::classic::MouseEvent::kMouseMove, moveId_);
        target->removeEventListener(pf::classic::MouseEvent::kRollOut, outId_);
        target->removeEventListener(pf::gpu::Event::kAddedToStage, addedId_);
    }
    if (auto stage = stage_.lock()) stage->removeEventListener(pf::classic::MouseEvent::kMouseUp, stageUpId_);
    target_.reset();
    stage_.reset();
    open_ = false;
}

// ----- by name -----

bool MyMouseEvent::hasProperty(std::string_view name) const {
    return name == "type冒泡" || name == "MinMove" || name == "GlobalXY" || name == "LocalXY";
}

pf::Value MyMouseEvent::getProperty(std::string_view name) const {
    if (name == "type冒泡") return pf::Value(type冒泡);
    if (name == "MinMove") return pf::Value(MinMove);
    if (name == "GlobalXY") return Point::make(GlobalXY.x, GlobalXY.y);
    if (name == "LocalXY") return Point::make(LocalXY.x, LocalXY.y);
    return pf::Value();
}

// GlobalXY and LocalXY are readable by name only; setting them returns false.
bool MyMouseEvent::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "type冒泡") type冒泡 = value.isNullish() ? std::string() : value.toString();
    else if (name == "MinMove") MinMove = value.toInt32();
    else return false;
    return true;
}

pf::Value MyMouseEvent::callMethod(std::string_view name, std::span<const pf::Value> args) {
    if (name == "setValue") {
        setValue(args.empty() ? std::string() : args[0].toString(), args.size() > 1 ? args[1] : pf::Value::null());
        return pf::Value();
    }
    if (name == "destroyF") {
        destroyF();
        return pf::Value();
    }
    return pf::Host::callMethod(name, args);
}
