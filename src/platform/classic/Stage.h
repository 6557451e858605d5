#pragma once
// The classic stage: the root of the classic display list, drawn over the
// GPU tree in each frame through the GPU layer's painter (the GPU runtime's
// overlay drawer, so one renderer draws both, the classic list last). Its
// coordinates are window pixels, whatever the GPU stage's design size.
//
// It is driven by the process's frame loop:
//   Input       SDL's mouse and key events (through the GPU runtime's event
//               observer) become classic mouse and key events;
//   EnterFrame  playing timelines move on, parents before nested clips, and
//               frame scripts run; then "enterFrame" goes to every object on
//               the list that listens;
//   activation  pf::Runtime's activation sends "activate"/"deactivate";
//   resize      a new window size sends "resize" from the stage.
// Without a GPU runtime (tests, tools) the stage runs the same way and its
// input comes from the inject calls below.
//
// The stage must be dropped before the GPU runtime it draws on.
#include <cstdint>
#include <functional>
#include <memory>
#include "platform/classic/DisplayObjectContainer.h"
#include "platform/runtime/Runtime.h"

union SDL_Event;

namespace pf::gpu {
class GpuRuntime;
}

namespace pf::classic {

class KeyboardEvent;
class MovieClip;

class Stage : public DisplayObjectContainer {
public:
    static std::shared_ptr<Stage> create(pf::Runtime& runtime, gpu::GpuRuntime* gpu = nullptr);
    ~Stage() override;

    pf::Runtime& runtime() const { return runtime_; }
    double stageWidth() const { return width_; }
    double stageHeight() const { return height_; }
    // Sends "resize" when the size changes.
    void setStageSize(double width, double height);

    // Where key events go first (they bubble up to the stage from there);
    // the stage itself when null or off the list.
    DisplayObject* focus() const;
    void setFocus(DisplayObject* object);

    // What the phone's back key does when no listener prevents it; leaving
    // the app (pf::Runtime's exit request) by default.
    void setBackKeyDefault(std::function<void()> action) { backDefault_ = std::move(action); }

    // Forgets the focus and the objects under a press or the pointer, and
    // ends the GPU layer's touches (which hold their targets). A
    // module's objects must not be referred to, even weakly, once its code
    // is gone: the launcher calls this before it unloads one.
    void forgetInputTargets();

    // Forgets the focus, press and hover targets at or below `root`, which
    // is leaving the stage: the stage keeps no reference to anything off it
    // (a loaded module's objects must all be gone when its code unmaps).
    void forgetTargetsWithin(const DisplayObject& root);

    // ----- input, in window pixels -----
    void injectMouseDown(double x, double y);
    void injectMouseUp(double x, double y);
    void injectMouseMove(double x, double y);
    void injectMouseWheel(double x, double y, int delta);
    void injectRightMouseDown(double x, double y);
    void injectRightMouseUp(double x, double y);
    // Dispatches a key event; answers whether a listener prevented its
    // default (the back key's default runs otherwise, on key down).
    bool injectKeyDown(std::uint32_t keyCode, std::uint32_t charCode = 0, bool ctrl = false);
    bool injectKeyUp(std::uint32_t keyCode, std::uint32_t charCode = 0, bool ctrl = false);
    // An SDL event as the GPU runtime polled it.
    void handleSdlEvent(const SDL_Event& e);

    // One enter-frame of the classic list (the EnterFrame phase calls it).
    void enterFrame();
    // Draws the list with the painter in the GPU stage's space.
    void draw(gpu::Painter& painter);

    DisplayObject* hitTest(const gpu::Point& local) override;
    std::string_view className() const override { return "Stage"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;

private:
    Stage(pf::Runtime& runtime, gpu::GpuRuntime* gpu);
    void attach();
    DisplayObject* targetAt(double x, double y);
    void sendMouse(DisplayObject* target, std::string_view type, double x, double y, bool bubbles, int delta = 0);
    void updateHover(DisplayObject* target, double x, double y);
    bool sendKey(std::string_view type, std::uint32_t keyCode, std::uint32_t charCode, bool ctrl);
    void broadcast(std::string_view type);

    pf::Runtime& runtime_;
    gpu::GpuRuntime* gpu_;
    double width_ = 0, height_ = 0;
    std::weak_ptr<DisplayObject> focus_;
    std::weak_ptr<DisplayObject> pressed_;
    std::weak_ptr<DisplayObject> rightPressed_;
    std::weak_ptr<DisplayObject> hovered_;
    bool buttonDown_ = false;
    bool ctrlDown_ = false;
    std::function<void()> backDefault_;
    pf::HookId frameHook_{};
    pf::ListenerId activationListener_{};
    gpu::EventListenerId resizeListener_{};
};

}  // namespace pf::classic
