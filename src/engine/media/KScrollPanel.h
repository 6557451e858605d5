#pragma once
// KScrollPanel: a clipped window onto a content container that the finger
// drags, flings and pulls past its edges, and that springs back into its
// range. One transparent touch surface above the content takes every touch;
// a tap sends "EVENT_SCROLL_PANEL_CLICK" with the ended touch, a touch held
// still for 1000 ms "EVENT_SCROLL_PANEL_HOLD" with the touch that began it.
//
// Per axis: L the visible length, C the content length, M the overscroll
// limit (0.3 L) and P the content position; the resting span of P runs from
// L - C to 0. Distances and speeds scale with Util::powerScale.
//
// Timing: the hold is an engine timeout (pauses with the engine), the 200 ms
// fling window is measured on the runtime's clock, a fling steps once per
// call of the animation clock, the settle is a 0.3 s "easeOut" tween.
// dispose ends all three, so none of them acts on a disposed panel.
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/movie/KSprite.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"
#include "platform/gpu/Matrix.h"
#include "platform/gpu/Point.h"

namespace pf::gpu {
class Quad;
class Touch;
class Tween;
class Event;
}  // namespace pf::gpu

class KScrollPanel : public KSprite, public pf::gpu::Animatable {
public:
    static constexpr std::string_view EVENT_SCROLL_PANEL_CLICK = "EVENT_SCROLL_PANEL_CLICK";
    static constexpr std::string_view EVENT_SCROLL_PANEL_HOLD = "EVENT_SCROLL_PANEL_HOLD";
    static constexpr double kHoldMs = 1000;
    static constexpr double kFlingWindowMs = 200;
    static constexpr double kSettleSeconds = 0.3;

    // scrollType: 0 horizontal, 1 vertical, 3 both, any other value moves no
    // axis. scrollPage has no effect.
    static std::shared_ptr<KScrollPanel> create(int scrollType = 1, bool scrollPage = false);
    explicit KScrollPanel(int scrollType = 1);
    ~KScrollPanel() override;

    // ----- the content's children (the panel's own two stay hidden) -----
    std::shared_ptr<pf::gpu::DisplayObject> addChild(std::shared_ptr<pf::gpu::DisplayObject> child);
    std::shared_ptr<pf::gpu::DisplayObject> removeChild(pf::gpu::DisplayObject* child, bool dispose = false);
    std::shared_ptr<pf::gpu::DisplayObject> removeChildAt(int index, bool dispose = false);
    std::shared_ptr<pf::gpu::DisplayObject> getChildAt(int index) const;
    std::shared_ptr<pf::gpu::DisplayObject> getChildByName(std::string_view name) const;
    int getChildIndex(const pf::gpu::DisplayObject* child) const;
    int numChildren() const;

    // ----- size -----
    // The visible size; NaN until set.
    double width() const { return _w; }
    double height() const { return _h; }
    void setWidth(double v) override;
    void setHeight(double v) override;
    // Places and sizes the panel from the box of a unit square under m; the
    // panel itself is never scaled, rotated or skewed.
    void transformationMatrix(const pf::gpu::Matrix& m);

    double scrollX() const;
    double scrollY() const;
    void scrollX(double v);
    void scrollY(double v);
    double contentWidth() const { return _cw; }
    double contentHeight() const { return _ch; }
    void addContentWidth(double num) { acw = num; }
    void addContentHeight(double num) { ach = num; }
    void clear(bool isDispose = true);
    void flushContentNum();
    // p in stage coordinates: inside the stage box of some content child.
    bool checkClickItem(const pf::gpu::Point& p) const;

    // One fling step; the time is not used.
    void advanceTime(double time) override;
    void dispose() override;

    // 1: the panel takes its touches exclusively (and ignores them while the
    // content is shorter than the panel).
    int touchType = 0;

    // ----- state open to tests and subclasses -----
    bool isScrollX() const { return isScrollX_; }
    bool isScrollY() const { return isScrollY_; }
    double speedX() const { return speedX_; }
    double speedY() const { return speedY_; }
    double maxMoveXNum() const { return maxMoveXNum_; }
    double maxMoveYNum() const { return maxMoveYNum_; }
    bool isFlinging() const { return onClock_; }
    bool isSettling() const;
    const std::shared_ptr<KSprite>& content() const { return content_; }
    const std::shared_ptr<pf::gpu::Quad>& touchSurface() const { return touchQ_; }

    std::string_view className() const override { return "KScrollPanel"; }

    // The data of the click and hold events: {id, globalX, globalY}.
    static pf::Value touchValue(const pf::gpu::Touch& t);

private:
    void resize();
    void measure();
    void onTouch(pf::gpu::Event& e);
    void began(const pf::gpu::Touch& t);
    void moved(const pf::gpu::Touch& t);
    void ended(const pf::gpu::Touch& t);
    void holdFired();
    void cancelHold();
    void setupFling(const pf::gpu::Touch& t);
    void settle();
    void stopSettle();
    void joinClock();
    void leaveClock();
    double dragTo(double raw, double L, double C, double M, bool canScroll) const;
    // One axis of a fling step; false when the axis has no speed.
    void flingAxis(double& P, double& speed, int roll, double back, double L, double C, double M) const;
    double stageScale(double px, double py) const;

    int scrollType_ = 1;
    std::shared_ptr<KSprite> content_;
    std::shared_ptr<pf::gpu::Quad> touchQ_;
    bool isScrollY_ = false, isScrollX_ = false;
    double minNum = 0, checkMoveNum = 0;
    double dx = 0, dy = 0, dcx = 0, dcy = 0;
    pf::gpu::Point beginPoint;
    double beginTime = 0;
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    double speedY_ = kNaN, speedX_ = kNaN;
    int rollYType = 1, rollXType = 1;
    double backYSpeed = 0, backXSpeed = 0;
    double holdID = 0;
    bool isClearHold = false;
    std::shared_ptr<pf::gpu::Touch> touchBegin;
    std::shared_ptr<pf::gpu::Tween> backTXY;
    double addX = 0, addY = 0;
    double _cw = 0, _ch = 0, acw = 0, ach = 0;
    double _w = kNaN, _h = kNaN;
    double maxMoveYNum_ = kNaN, maxMoveXNum_ = kNaN;
    bool onClock_ = false;
    bool disposed_ = false;
};
