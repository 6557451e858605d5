#pragma once
// AppStage: the main module's stage (`Config.mStage`) as the core sees it. It
// turns the process runtime into the stage events the framework listens to:
// the enter-frame event (the runtime's EnterFrame phase, 30 times a second,
// also while the app is in the background), the stage's mouse-up, activation
// and deactivation, and the runtime's exiting event. It also holds the display
// switches that `Config.initF` sets, for the display platform to apply.
//
// Listeners follow the runtime's rule for changes during a pass: one added
// while its event runs first hears the next one; one removed is not called
// again, not even later in the same pass. The runtime must outlive the stage.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dyn/Host.h"
#include "platform/runtime/CallbackList.h"
#include "platform/runtime/Runtime.h"

class AppStage : public pf::Host {
public:
    enum class Event : std::uint8_t { EnterFrame, MouseUp, Activate, Deactivate, Exiting };
    using ListenerId = std::uint64_t;

    explicit AppStage(pf::Runtime& runtime);
    ~AppStage() override;
    AppStage(const AppStage&) = delete;
    AppStage& operator=(const AppStage&) = delete;

    pf::Runtime& runtime() const { return runtime_; }

    // Ids are never 0 and never reused.
    ListenerId addEventListener(Event event, std::function<void()> listener);
    bool removeEventListener(ListenerId id);
    bool hasEventListener(Event event) const;

    // The input layer calls this when a press on the stage ends.
    void dispatchMouseUp();

    std::string_view className() const override { return "Stage"; }

    // ----- display switches (applied by the display platform) -----
    // Frames per second the stage is asked for.
    unsigned frameRate = 30;
    // "noScale" keeps the stage at device pixels; the fit is the app's own.
    std::string scaleMode = "showAll";
    std::string align;
    std::string orientation = "default";
    // "keepAwake" keeps the device from sleeping.
    std::string systemIdleMode = "normal";
    // "ambient" mixes the app's sounds with other apps' on iOS.
    std::string audioPlaybackMode = "media";

private:
    static constexpr std::size_t kEventCount = 5;
    using List = pf::CallbackList<ListenerId>;

    List& listOf(Event event) { return lists_[static_cast<std::size_t>(event)]; }
    void afterFrame();

    pf::Runtime& runtime_;
    List lists_[kEventCount];
    ListenerId nextId_ = 1;
    pf::HookId enterFrameHook_{};
    pf::HookId afterFrameHook_{};
    pf::ListenerId activationListener_{};
    bool exitingRaised_ = false;
};
