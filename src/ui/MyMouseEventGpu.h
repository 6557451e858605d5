#pragma once
// MyMouseEventGpu: the pointer tracker of the GPU layer. It turns the touch
// events of one display object (its target) into what controls and screens
// want: press, release and click (a release whose travel stayed within a
// threshold), drag steps with a flick speed at the end, wheel turns and right
// clicks of the window, and the modal "tap outside" role for the whole layer.
//
// Coordinates are the GPU stage's (design pixels), so thresholds mean the
// same distance on every device. A tracker follows one touch at a time, the
// `TouchID`-th of those on its target.
//
// The move record handed to a slide handler is one object per tracker,
// overwritten at every move, so a drag allocates nothing per move; a handler
// that keeps it must copy it. End records are new objects.
//
// Handlers may destroy the tracker or its target; the tracker checks after
// every call and stops there.
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Point.h"

namespace pf::gpu {
class DisplayObject;
class Touch;
class TouchEvent;
}  // namespace pf::gpu

class MyMouseEventGpu : public pf::Host, public IDestroyable {
public:
    // Default travel, in stage pixels, beyond which a press counts as moved.
    static constexpr int kMoveThreshold = 10;
    // Frames without a move after which a drag's speed falls to 0.
    static constexpr int kRestFrames = 3;
    // Flick speeds below this magnitude end a drag as 0.
    static constexpr double kMinFlickSpeed = 1;

    // Makes the target, its untouchable ancestors and all its descendants
    // touchable and listens to its touches.
    static std::shared_ptr<MyMouseEventGpu> create(const std::shared_ptr<pf::gpu::DisplayObject>& target);
    ~MyMouseEventGpu() override;
    MyMouseEventGpu(const MyMouseEventGpu&) = delete;
    MyMouseEventGpu& operator=(const MyMouseEventGpu&) = delete;

    // The tracker holding the stage-click role, or null.
    static std::shared_ptr<MyMouseEventGpu> mmeStage();

    // The target; null after destroyF.
    std::shared_ptr<pf::gpu::DisplayObject> MC() const { return target_.lock(); }

    int TouchID = 0;
    bool isDown = false;
    bool pausing = false;
    bool stop冒泡 = false;
    bool needHoverEvent = false;
    int _开始移动距离 = kMoveThreshold;
    pf::gpu::Point startXY;
    pf::gpu::Point worldXY;
    pf::gpu::Point nowLocalXY;

    // Handlers take exactly one argument (see setValue's keys).
    void addDownHandler(const pf::Value& f) { setValue("down事件", f); }
    void addUpHandler(const pf::Value& f) { setValue("up事件", f); }
    void addClickHandler(const pf::Value& f) { setValue("点击", f); }
    void addSlideHandler(const pf::Value& f) { setValue("滑动", f); }
    void addWheelHandler(const pf::Value& f) { setValue("滚轮", f); }
    void addRollHandler(const pf::Value& f) { setValue("滚轮", f); }
    void addRightClickHandler(const pf::Value& f) { setValue("右键", f); }

    // "点击", "down事件", "up事件", "滑动", "停止本次", "暂停", "停止冒泡", "滚轮",
    // "右键"; any other key sets the public field of that name.
    void setValue(std::string_view key, const pf::Value& value = pf::Value::null());

    // f given: this tracker takes the role and, the first time, a tracker on
    // the GPU stage whose click calls f with the stage point; null gives it up.
    void addStageClickHandler(const pf::Value& f);
    void onStageClick();
    void onForceClick();

    void destroyF() override;

    std::string_view className() const override { return "MyMouseEventGpu"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    struct ClickRecord {
        bool down = false;   // pressed mark
        bool moved = false;  // moved mark
        pf::Value fun_click, fun_down, fun_up;
    };
    struct SlideRecord {
        bool started = false;
        int startDistance = kMoveThreshold;
        pf::Value fun;
        double xSpeed = 0, ySpeed = 0;
        int countdown = 0;
        double lastX = 0, lastY = 0;
    };

    MyMouseEventGpu() = default;

    void onTouch(pf::gpu::TouchEvent& event);
    void press(const pf::gpu::Touch& touch, const pf::gpu::DisplayObject& target);
    void move(const pf::gpu::Touch& touch, const pf::gpu::DisplayObject& target);
    // touch null: a cancel.
    void endPress(const pf::gpu::Touch* touch, const pf::gpu::DisplayObject* target);
    void countdownStep();
    void registerCountdown();
    void unregisterCountdown();
    void onWheel(double x, double y, int delta);
    void onRightClick(double x, double y);
    pf::gpu::Point toLocal(double x, double y) const;
    // Calls a handler with one argument; false when that destroyed the tracker.
    bool call(const pf::Value& f, const pf::Value& arg);

    std::weak_ptr<pf::gpu::DisplayObject> target_;
    pf::gpu::EventListenerId touchListener_{};
    bool destroyed_ = false;
    std::optional<ClickRecord> click_;
    std::optional<SlideRecord> slide_;
    pf::Value moveRecord_ = pf::Value::object();
    pf::Fn countdownFn_;
    bool countdownRegistered_ = false;
    pf::Value wheelHandler_;
    std::uint64_t wheelListener_ = 0;
    pf::Value rightClickHandler_;
    std::uint64_t rightClickListener_ = 0;
    pf::Value stageClickHandler_;
    std::shared_ptr<MyMouseEventGpu> stageTracker_;
};
