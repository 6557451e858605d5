#pragma once
// MyMouseEvent: the pointer tracker of the classic display list, which
// delivers mouse events in window pixels rather than touches. It differs
// from the GPU tracker where the classic screens rely on it: the target
// answers for its whole area (its children take no mouse events), a press
// ends however it ends (release on the target, roll-out before a slide,
// release anywhere on the window, a forced stop) and clicks then unless a
// started slide took it more than 20 window pixels from the press point; a
// drag's speed halves a changed direction and never rests to 0; every move
// record is a new object without stage positions.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Point.h"

namespace pf::classic {
class DisplayObjectContainer;
class MouseEvent;
class Stage;
}  // namespace pf::classic

class MyMouseEvent : public pf::Host, public IDestroyable {
public:
    // Travel in window pixels beyond which a started slide no longer clicks.
    static constexpr int kCloseClickDistance = 20;
    static constexpr int kDefaultMinMove = 5;
    static constexpr double kMinFlickSpeed = 1;

    static std::shared_ptr<MyMouseEvent> create(const std::shared_ptr<pf::classic::DisplayObjectContainer>& target);
    ~MyMouseEvent() override;
    MyMouseEvent(const MyMouseEvent&) = delete;
    MyMouseEvent& operator=(const MyMouseEvent&) = delete;

    // "无" stops the tracker's events at the target; anything else bubbles.
    std::string type冒泡;
    int MinMove = kDefaultMinMove;
    pf::gpu::Point GlobalXY;
    pf::gpu::Point LocalXY;

    // "点击", "down事件", "up事件", "move事件", "滑动", "停止本次滑动", "暂停".
    // Handlers get the mouse event, or null where the press ended without one.
    void setValue(std::string_view key, const pf::Value& value = pf::Value::null());
    void destroyF() override;

    bool isOpen() const { return open_; }

    std::string_view className() const override { return "MyMouseEvent"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    struct ClickRecord {
        bool down = false;
        pf::Value fun_click;
    };
    struct SlideRecord {
        pf::Value fun;
        bool started = false;
        int startDistance = kDefaultMinMove;
        double startX = 0, startY = 0, lastX = 0, lastY = 0;
        double xSpeed = 0, ySpeed = 0;
    };

    MyMouseEvent() = default;
    void listenToStage();
    void onDown(pf::classic::MouseEvent& e);
    void onMove(pf::classic::MouseEvent& e);
    void onTargetUp(pf::classic::MouseEvent& e);
    void onRollOut();
    void onWindowUp();
    // e null: the press ends without an event.
    void endPress(pf::classic::MouseEvent* e);
    bool stops() const { return type冒泡 == "无"; }
    // Calls a handler with one argument; false when that destroyed the tracker.
    bool call(const pf::Value& f, const pf::Value& arg);

    std::weak_ptr<pf::classic::DisplayObjectContainer> target_;
    std::weak_ptr<pf::classic::Stage> stage_;
    pf::gpu::EventListenerId downId_{}, upId_{}, moveId_{}, outId_{}, addedId_{}, stageUpId_{};
    std::optional<ClickRecord> click_;
    std::optional<SlideRecord> slide_;
    pf::Value down_, up_, move_;
    bool open_ = false;
    bool pausing_ = false;
    bool destroyed_ = false;
};
