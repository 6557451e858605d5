#pragma once
// Main: the root of the main module, the object the launcher makes and puts
// on the classic stage. Its construction sets the framework's statics for
// this product; once on the stage it finishes the configuration, takes over
// every error that nothing caught, and makes the application controller.
//
// The uncaught-error path shows "游戏出现意外错误" with the error and the
// first lines of its trace, stops all frame work, sends a statistics event
// and an error report, and restarts the app when the user presses OK. While
// one error is shown, further ones are swallowed.
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/classic/Sprite.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/dyn/Value.h"

namespace pf::classic {
class Stage;
}
class AlertWindow;

class Main : public pf::classic::Sprite {
public:
    static constexpr const char* myFont = "hyxl";
    // Where the packaged font lies in the application directory; the
    // system's CJK font stands in when it is missing.
    static constexpr const char* kFontFile = "assets/hyxl.ttf";
    // Lines of the trace the alert keeps after the error line.
    static constexpr int kTraceFrames = 5;

    Main();
    ~Main() override;

    static std::shared_ptr<Main> create();
    std::string_view className() const override { return "Main"; }

    // Stops waiting for the stage; the module is being unloaded.
    void detach();

    // The uncaught-error path for `error`.
    void onUncaughtError(std::exception_ptr error);

    bool isErroring = false;

    // What the path makes of a thrown value: the report's type, the alert's
    // trace and the whole trace.
    struct ErrorText {
        std::string type;
        std::string trace;
    };
    static ErrorText describe(std::exception_ptr error);
    // The trace as the alert shows it: cut before its sixth line break.
    static std::string cutTrace(const std::string& trace);

    static Main* current;

private:
    void onAddedToStage();

    void connectInput(pf::classic::Stage& stage);

    std::shared_ptr<AlertWindow> errorAlert_;
    pf::gpu::EventListenerId addedListener_{};
    std::weak_ptr<pf::classic::Stage> stage_;
    std::vector<std::pair<std::string_view, pf::gpu::EventListenerId>> stageListeners_;
    bool started_ = false;
};
