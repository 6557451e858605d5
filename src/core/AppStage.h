#pragma once
// AppStage: the main module's stage (`Config.mStage`) as the core sees it. It
// turns the process runtime into the stage events the framework listens to:
// the enter-frame event (the runtime's EnterFrame phase, 30 times a second,
// also while the app is in the background), the stage's mouse-up, activation
// and deactivation, the runtime's exiting event, the stage's resize and its
// key events. It also holds the display switches that `Config.initF` sets,
// for the display platform to apply, and the device size the platform reports.
//
// Listeners follow the runtime's rule for changes during a pass: one added
// while its event runs first hears the next one; one removed is not called
// again, not even later in the same pass. The runtime must outlive the stage.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/dyn/Host.h"
#include "platform/runtime/CallbackList.h"
#include "platform/runtime/Runtime.h"

class AppStage : public pf::Host {
public:
    enum class Event : std::uint8_t { EnterFrame, MouseUp, Activate, Deactivate, Exiting, Resize };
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

    // ----- size (reported by the display platform) -----
    // The stage in device pixels, and the device's full screen.
    int stageWidth = 0;
    int stageHeight = 0;
    int fullScreenWidth = 0;
    int fullScreenHeight = 0;
    // Takes a new stage size and raises the resize event.
    void resize(int width, int height);

    // ----- keys -----
    struct KeyEvent {
        int keyCode = 0;
        bool defaultPrevented = false;
        // Keeps the runtime from its own handling of the key (the back key
        // would otherwise leave the app).
        void preventDefault() { defaultPrevented = true; }
    };
    using KeyListener = std::function<void(KeyEvent&)>;
    ListenerId addKeyListener(bool down, KeyListener listener);
    bool removeKeyListener(ListenerId id);
    // The input layer calls this for each key event; true when a listener
    // prevented the default handling.
    bool dispatchKey(bool down, int keyCode);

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
    static constexpr std::size_t kEventCount = 6;
    using List = pf::CallbackList<ListenerId>;

    List& listOf(Event event) { return lists_[static_cast<std::size_t>(event)]; }
    void afterFrame();

    pf::Runtime& runtime_;
    List lists_[kEventCount];
    std::map<ListenerId, std::pair<bool, KeyListener>> keyListeners_;
    ListenerId nextId_ = 1;
    pf::HookId enterFrameHook_{};
    pf::HookId afterFrameHook_{};
    pf::ListenerId activationListener_{};
    bool exitingRaised_ = false;
};
