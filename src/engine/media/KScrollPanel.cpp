// The touch-scrolled panel.
#include "engine/media/KScrollPanel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/media/KHitCheck.h"
#include "engine/media/MatrixBox.h"
#include "engine/movie/KMovieClip.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Touch.h"
#include "platform/gpu/TouchEvent.h"
#include "platform/gpu/Tween.h"

using pf::gpu::DisplayObject;

namespace {
// An unset powerScale is NaN and counts as 1, so sizes stay usable before it is set; with
// powerScale 2, 50 becomes 100.
double scaled(double px) { return px * (std::isnan(Util::powerScale) ? 1 : Util::powerScale); }
// The smaller of a tenth of v and the limit; an unset limit limits nothing.
double damp(double v, double M) { return std::isnan(M) ? 0.1 * v : std::min(0.1 * v, M); }
}  // namespace

pf::Value KScrollPanel::touchValue(const pf::gpu::Touch& t) {
    return pf::Value::object({{"id", t.id()}, {"globalX", t.globalX()}, {"globalY", t.globalY()}});
}

// The listener is attached here and not in the constructor because it needs a weak pointer to a
// panel already owned by a shared_ptr. A strong one would let the panel's own touch surface keep
// it alive.
std::shared_ptr<KScrollPanel> KScrollPanel::create(int scrollType, bool) {
    auto panel = std::make_shared<KScrollPanel>(scrollType);
    std::weak_ptr<KScrollPanel> weak = panel;
    panel->touchQ_->addEventListener(pf::gpu::Event::kTouch, [weak](pf::gpu::Event& e) {
        if (auto self = weak.lock()) self->onTouch(e);
    });
    return panel;
}

KScrollPanel::KScrollPanel(int scrollType) : scrollType_(scrollType) {
    checkMoveNum = scaled(50);
    minNum = scaled(50);
    content_ = std::make_shared<KSprite>();
    // Content takes no touches, so they fall to touchQ_, which is added last and lies on top. It
    // starts at 1 by 1 and gets its real size in resize.
    content_->setTouchable(false);
    touchQ_ = std::make_shared<pf::gpu::Quad>(1, 1, 0xFFFFFF);
    touchQ_->setAlpha(0);
    // The base method is named explicitly because the panel's own addChild puts children into
    // content_.
    KSprite::addChild(content_);
    KSprite::addChild(touchQ_);
}

KScrollPanel::~KScrollPanel() = default;

// ----- children -----

std::shared_ptr<DisplayObject> KScrollPanel::addChild(std::shared_ptr<DisplayObject> child) {
    if (!child) return child;
    if (scrollType_ == 0) {
        child->setX(addX);
        child->setY(0);
        addX += child->width();
    } else if (scrollType_ == 1) {
        child->setX(0);
        child->setY(addY);
        addY += child->height();
    }
    content_->addChild(child);
    measure();
    return child;
}

void KScrollPanel::measure() {
    // Measured in the content's own space, so the current scroll position does not change the
    // result. An empty container counts as 0 before the extra acw and ach are added.
    const pf::gpu::Rectangle box = content_->getBounds(content_.get());
    _cw = (content_->numChildren() ? box.width : 0) + acw;
    _ch = (content_->numChildren() ? box.height : 0) + ach;
    // Adding never clears a flag; a comparison with an unset size is false.
    if (_ch > _h) isScrollY_ = true;
    if (_cw > _w) isScrollX_ = true;
}

std::shared_ptr<DisplayObject> KScrollPanel::removeChild(DisplayObject* child, bool dispose) {
    return content_->removeChild(child, dispose);
}
std::shared_ptr<DisplayObject> KScrollPanel::removeChildAt(int index, bool dispose) {
    return content_->removeChildAt(index, dispose);
}
std::shared_ptr<DisplayObject> KScrollPanel::getChildAt(int index) const { return content_->getChildAt(index); }
std::shared_ptr<DisplayObject> KScrollPanel::getChildByName(std::string_view name) const {
    return content_->getChildByName(name);
}
int KScrollPanel::getChildIndex(const DisplayObject* child) const { return content_->getChildIndex(child); }
int KScrollPanel::numChildren() const { return content_->numChildren(); }

// ----- size -----

void KScrollPanel::setWidth(double v) {
    _w = v;
    resize();
}

void KScrollPanel::setHeight(double v) {
    _h = v;
    resize();
}

void KScrollPanel::resize() {
    // Waits until both sizes are known, so the first of setWidth and setHeight only stores its
    // value.
    if (std::isnan(_w) || std::isnan(_h)) return;
    clipRect(pf::gpu::Rectangle{0, 0, _w, _h});
    touchQ_->readjustSize(_w, _h);
    maxMoveYNum_ = 0.3 * _h;
    maxMoveXNum_ = 0.3 * _w;
    // Unlike measure, this can also clear the flags. An axis that no longer scrolls goes back to
    // 0, so its content cannot stay shifted out of view.
    isScrollY_ = _ch > _h;
    if (!isScrollY_) content_->setY(0);
    isScrollX_ = _cw > _w;
    if (!isScrollX_) content_->setX(0);
}

void KScrollPanel::transformationMatrix(const pf::gpu::Matrix& m) {
    const pf::gpu::Rectangle box = boxUnderMatrix(m, 1, 1);
    setX(m.tx);
    setY(m.ty);
    setWidth(box.width);
    setHeight(box.height);
}

double KScrollPanel::scrollX() const { return content_->x(); }
double KScrollPanel::scrollY() const { return content_->y(); }
// The value is not clamped to the resting span; one outside it stands until a settle, a fling, a
// drag or resize moves the content.
void KScrollPanel::scrollX(double v) { content_->setX(v); }
void KScrollPanel::scrollY(double v) { content_->setY(v); }

void KScrollPanel::clear(bool isDispose) {
    if (isDispose) {
        Util::clearDisposeDisplay(content_.get());
    } else {
        content_->removeChildren();
    }
    // The extra sizes acw and ach are kept and count again at the next measure.
    addX = addY = _cw = _ch = 0;
    isScrollX_ = isScrollY_ = false;
    content_->setX(0);
    content_->setY(0);
}

// Lays the same children out again from their present sizes, for use after some have grown or
// shrunk. The list holds them while clear(false) empties the container without disposing them; the
// scroll position returns to 0.
void KScrollPanel::flushContentNum() {
    std::vector<std::shared_ptr<DisplayObject>> children;
    for (int i = 0; i < content_->numChildren(); ++i) children.push_back(content_->getChildAt(i));
    clear(false);
    for (auto& child : children) addChild(child);
}

bool KScrollPanel::checkClickItem(const pf::gpu::Point& p) const {
    for (int i = 0; i < content_->numChildren(); ++i) {
        if (KHitCheck::checkHitDisplay(content_->getChildAt(i).get(), p.x, p.y)) return true;
    }
    return false;
}

// ----- touches -----

void KScrollPanel::onTouch(pf::gpu::Event& e) {
    if (disposed_) return;
    auto* te = dynamic_cast<pf::gpu::TouchEvent*>(&e);
    if (!te) return;
    if (touchType == 1) {
        // With an unset height the comparison is false, so the panel still takes the touch.
        if (contentHeight() < height()) return;
        e.stopImmediatePropagation();
    }
    std::shared_ptr<pf::gpu::Touch> t = te->getTouch(touchQ_.get());
    if (!t) return;
    switch (t->phase()) {
    case pf::gpu::TouchPhase::Began: began(*t); break;
    case pf::gpu::TouchPhase::Moved:
        // touchBegin is empty before the first touch and after a hold has fired, so a held touch
        // neither drags nor clicks until a new one begins.
        if (touchBegin) moved(*t);
        break;
    case pf::gpu::TouchPhase::Ended:
        if (touchBegin) ended(*t);
        break;
    default: break;
    }
}

// Freezes whatever motion is under way and records the start of the drag. The touch is copied, so
// a later hold event can report where it began.
void KScrollPanel::began(const pf::gpu::Touch& t) {
    touchBegin = std::make_shared<pf::gpu::Touch>(t);
    beginPoint = {t.globalX(), t.globalY()};
    // dx and dy are in panel units, beginPoint in stage units: the first pair drives the drag, the
    // second the thresholds and the fling.
    const pf::gpu::Point local = t.getLocation(this);
    dx = local.x;
    dy = local.y;
    dcx = content_->x();
    dcy = content_->y();
    beginTime = KMovieClip::nowMs();
    stopSettle();
    leaveClock();
    cancelHold();
    isClearHold = false;
    // Held weakly, so a pending timeout does not keep the panel alive.
    std::weak_ptr<KScrollPanel> weak = std::static_pointer_cast<KScrollPanel>(sharedFromThis());
    holdID = KSetTimeout::getInstance().setTimeout(
        [weak] {
            if (auto self = weak.lock()) self->holdFired();
        },
        kHoldMs);
}

// Inside the resting span the content follows the finger exactly; past an edge it moves a tenth of
// the excess, up to M. With L 300, C 1000 and M 90 the lower edge is -700, so raw -760 gives -706
// and raw -2000 stops at -790. An axis that cannot scroll is damped around 0 both ways.
double KScrollPanel::dragTo(double raw, double L, double C, double M, bool canScroll) const {
    if (raw > 0) return damp(raw, M);
    if (raw < L - C) return canScroll ? (L - C) - damp((L - C) - raw, M) : -damp(-raw, M);
    return raw;
}

void KScrollPanel::moved(const pf::gpu::Touch& t) {
    // Once the finger has strayed past checkMoveNum the hold is off for good, even if it comes
    // back. The drag below has no such threshold and starts with the first move.
    if (!isClearHold && Util::getDist(beginPoint.x, beginPoint.y, t.globalX(), t.globalY()) > checkMoveNum) {
        cancelHold();
        isClearHold = true;
    }
    const pf::gpu::Point local = t.getLocation(this);
    // The start position plus the finger's travel, not a sum of steps, so damping does not build
    // up from move to move.
    if (scrollType_ == 1 || scrollType_ == 3)
        content_->setY(dragTo(local.y - dy + dcy, _h, _ch, maxMoveYNum_, isScrollY_));
    if (scrollType_ == 0 || scrollType_ == 3)
        content_->setX(dragTo(local.x - dx + dcx, _w, _cw, maxMoveXNum_, isScrollX_));
}

void KScrollPanel::ended(const pf::gpu::Touch& t) {
    cancelHold();
    const double D = Util::getDist(beginPoint.x, beginPoint.y, t.globalX(), t.globalY());
    // The straight distance from start to end decides between drag and click, whatever path lay
    // between.
    if (D > checkMoveNum) {
        if (isScrollX_ || isScrollY_) setupFling(t);
    } else {
        dispatchEventWith(EVENT_SCROLL_PANEL_CLICK, false, touchValue(t));
    }
    // Runs after setupFling because it may overrule it: content released outside its span springs
    // back and leaves the clock.
    settle();
}

void KScrollPanel::holdFired() {
    if (disposed_) return;
    // The timeout is spent, so its id is dropped before listeners run and cancelHold has nothing
    // to clear.
    holdID = 0;
    isClearHold = true;
    // Moving the touch out ends the gesture for onTouch, while the local pointer keeps it alive
    // for the event.
    std::shared_ptr<pf::gpu::Touch> t = std::move(touchBegin);
    dispatchEventWith(EVENT_SCROLL_PANEL_HOLD, false, touchValue(*t));
}

void KScrollPanel::cancelHold() {
    if (holdID == 0) return;
    if (KSetTimeout* timers = KSetTimeout::instance()) timers->clearTimeout(holdID);
    holdID = 0;
}

// ----- fling and settle -----

double KScrollPanel::stageScale(double px, double py) const {
    const pf::gpu::Point a = localToGlobal({0, 0});
    const pf::gpu::Point b = localToGlobal({px, py});
    return Util::getDist(a.x, a.y, b.x, b.y) / 100;
}

void KScrollPanel::setupFling(const pf::gpu::Touch& t) {
    double deltaX = 0, deltaY = 0;
    // A slower gesture leaves both deltas at 0, which is below the threshold in fling, so no axis
    // gets a speed.
    if (KMovieClip::nowMs() - beginTime < kFlingWindowMs) {
        deltaX = t.globalX() - beginPoint.x;
        deltaY = t.globalY() - beginPoint.y;
    }
    // NaN marks an axis at rest. Speeds left from an earlier fling must go, or joining the clock
    // for one axis would revive the other.
    speedX_ = speedY_ = kNaN;
    // One axis: the pull-back and the speed from the panel's stage scale
    // along it (the stage distance of 100 panel units, over 100).
    auto fling = [this](double delta, double px, double py, double& back, double& speed, int& roll) {
        if (std::abs(delta) <= minNum) return;
        const double s = stageScale(px, py);
        back = scaled(5) * s;
        // Longer swipes start faster. At powerScale 1 and stage scale 1, a delta of -150 gives 20
        // * 3 = 60, turned into -60, with a pull-back of 5 per step.
        speed = scaled(20) * s * (std::abs(delta) / minNum);
        roll = delta > 0 ? 1 : -1;
        if (roll < 0) speed = -speed;
        joinClock();
    };
    if (scrollType_ == 1 || scrollType_ == 3) fling(deltaY, 0, 100, backYSpeed, speedY_, rollYType);
    if (scrollType_ == 0 || scrollType_ == 3) fling(deltaX, 100, 0, backXSpeed, speedX_, rollXType);
}

// Starts the spring back when the content rests outside its span. With L 300 and C 1000, P 40 goes
// to 0, P -750 goes to -700 and P -200 has no target.
void KScrollPanel::settle() {
    // An axis that cannot scroll and already stands at 0 gets no target, so
    // that the fling of the other axis runs.
    auto target = [](double P, double L, double C, bool canScroll) -> std::optional<double> {
        if (canScroll) {
            if (P > 0) return 0.0;
            if (P < L - C) return L - C;
            return std::nullopt;
        }
        if (P != 0) return 0.0;
        return std::nullopt;
    };
    const std::optional<double> ty = target(content_->y(), _h, _ch, isScrollY_);
    const std::optional<double> tx = target(content_->x(), _w, _cw, isScrollX_);
    if (!ty && !tx) return;
    stopSettle();
    backTXY = std::make_shared<pf::gpu::Tween>(content_, kSettleSeconds, "easeOut");
    // One tween drives both axes; the one without a target is animated to where it already stands.
    backTXY->animate("x", tx.value_or(content_->x()));
    backTXY->animate("y", ty.value_or(content_->y()));
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) {
        clock->add(backTXY);
    } else {
        // Without an animation clock nothing would advance the tween, so the content jumps to its
        // targets.
        content_->setX(tx.value_or(content_->x()));
        content_->setY(ty.value_or(content_->y()));
    }
    // A fling still on the clock would write the same positions as the tween.
    leaveClock();
}

void KScrollPanel::stopSettle() {
    if (!backTXY) return;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(backTXY.get());
    backTXY.reset();
}

bool KScrollPanel::isSettling() const {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    // The clock is asked because backTXY stays set after a tween has run out.
    return backTXY && clock && clock->contains(backTXY.get());
}

void KScrollPanel::joinClock() {
    // Both axes of one fling may call this; the flag keeps the panel from being added twice.
    if (onClock_ || disposed_) return;
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (!clock) return;
    clock->add(std::static_pointer_cast<KScrollPanel>(sharedFromThis()));
    onClock_ = true;
}

void KScrollPanel::leaveClock() {
    if (!onClock_) return;
    onClock_ = false;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
}

// Moves one axis a step and then adjusts its speed. Within the span the speed loses 5% a step and
// ends below scaled(5); outside it, back pulls towards the nearer edge. At back 5, a speed of 12
// past the top edge becomes 7, 2, -3 on successive steps.
void KScrollPanel::flingAxis(double& P, double& speed, int roll, double back, double L, double C, double M) const {
    if (std::isnan(speed)) return;
    P += speed;
    if (roll == 1) {
        // The content has been pulled back over the edge it overshot: it is pinned there and the
        // axis stops.
        if (P < 0 && speed < 0) {
            P = 0;
            speed = kNaN;
        } else if (P > M && speed > 0) {
            // Past the overscroll limit the outward speed is cut to 0, not NaN, so the pull-back
            // below can still bring the content home.
            speed = 0;
        }
    } else {
        if (P > L - C && speed > 0) {
            P = L - C;
            speed = kNaN;
        } else if ((L - C) - P > M && speed < 0) {
            speed = 0;
        }
    }
    if (std::isnan(speed)) return;
    if (P > 0) {
        speed -= back;
    } else if (P < L - C) {
        speed += back;
    } else {
        speed *= 0.95;
        if (std::abs(speed) < scaled(5)) speed = kNaN;
    }
}

void KScrollPanel::advanceTime(double) {
    if (disposed_) return;
    double P = content_->y();
    flingAxis(P, speedY_, rollYType, backYSpeed, _h, _ch, maxMoveYNum_);
    content_->setY(P);
    P = content_->x();
    flingAxis(P, speedX_, rollXType, backXSpeed, _w, _cw, maxMoveXNum_);
    content_->setX(P);
    // The panel stays on the clock until both axes are at rest.
    if (std::isnan(speedX_) && std::isnan(speedY_)) leaveClock();
}

void KScrollPanel::dispose() {
    if (disposed_) return;
    cancelHold();
    stopSettle();
    leaveClock();
    // Set after the three stops and before the removal, so a touch, hold or clock step arriving
    // from here on returns at once.
    disposed_ = true;
    touchBegin.reset();
    removeFromParent();
    KSprite::dispose();
}
