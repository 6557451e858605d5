#pragma once
// CoreHooks: the seams through which the layers above the core take part in
// what the core drives. The configuration, the frame loop and the activation
// handling call into subsystems that are built on top of the core (layers,
// sockets, sounds, text inputs, clip wrappers, tweens, the uncaught-error
// screen); rather than point an include upward, the core calls these hooks,
// and each upper layer sets the ones it serves when it starts. A hook left
// empty is a step skipped.
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "core/RuntimeDescription.h"
#include "platform/dyn/Value.h"

class AppStage;
class TemporaryTween;
namespace pf::gpu {
class DisplayObject;
class DisplayObjectContainer;
}

class CoreHooks {
public:
    // ----- log output (`Config.Log`) -----
    // The runtime's trace output; empty writes the line to standard output.
    static inline std::function<void(const std::string& line)> trace;
    // The on-screen debug log (`MyDebugInfo.Trace`), used while `Config.Debug` is on.
    static inline std::function<void(const std::string& text)> debugTrace;

    // ----- teardown of restart and exit, in the order they run -----
    static inline std::function<void()> removeLoadingSmall;   // `LoadingSmall.removeF` with its default count
    static inline std::function<void()> destroyLayers;        // `LayerManager.destroyF`
    static inline std::function<void()> destroyGpuLayers;     // `LayerGpuManager.instance.destroyF`
    static inline std::function<void()> destroyTextInputs;    // `MyTextInput.DestroyALL`
    static inline std::function<void()> destroySocket;        // `MgsSocket.getInstance().destroyF`
    static inline std::function<void()> destroySoundManager;  // `MySoundManager.destroyF`
    // What `Config.closeGpu` ends before it disposes `NowGpu`: the sound and
    // resource managers.
    static inline std::function<void()> closeGpu;

    // ----- frame loop -----
    static inline std::function<void(AppStage& stage)> initLayers;  // `LayerManager.init`
    static inline std::function<void()> destroyServerTable;          // `NetMessageModel.getInstance().destroyF`
    static inline std::function<void()> destroyTextGlyphs;           // `MyTextfield.destroyF`
    // Makes a temporary GPU-layer tween (`TmpTween`) for `MainManagerOne.addTmpTween`;
    // the tween hands itself to the tween driver. Null when none can be made.
    static inline std::function<std::shared_ptr<TemporaryTween>(const pf::Value& target, double seconds,
                                                                const pf::Value& properties)>
        makeTmpTween;
    // Fades `target` to `alpha` over `seconds` of frame-loop time, without
    // easing, on a `TmpTween`; `onEnd` (may be empty) runs when it completes.
    // False when no fade could be made.
    static inline std::function<bool(const pf::Value& target, double seconds, double alpha, std::function<void()> onEnd)>
        fadeTo;

    // ----- background and resumption -----
    static inline std::function<void()> pauseClips;                 // `MyMC.pauseF`
    static inline std::function<void()> resumeClips;                // `MyMC.resumeF`
    static inline std::function<void()> pauseSounds;                // `MySoundManager.instance.pauseAll`
    static inline std::function<void()> resumeSounds;               // `MySoundManager.instance.resumeAll`
    static inline std::function<void(bool hold)> holdServerCommands;  // `MgsSocket` `pause`

    // ----- display start-up and GPU-context recovery -----
    // Makes the GPU root (`LayerGpuManager`); the GPU layer calls it once its
    // drawing context is ready. Empty gives the layer no root.
    static inline std::function<std::shared_ptr<pf::gpu::DisplayObject>()> makeGpuRoot;
    // The GPU root's two layers (`LayerGpuManager.instance.LayerView`,
    // `LayerTop`); null while there is no root.
    static inline std::function<std::shared_ptr<pf::gpu::DisplayObjectContainer>()> gpuViewLayer;
    static inline std::function<std::shared_ptr<pf::gpu::DisplayObjectContainer>()> gpuTopLayer;
    // Shows or hides the GPU root, and tells whether it shows (a missing root shows).
    static inline std::function<void(bool visible)> setGpuRootVisible;
    static inline std::function<bool()> gpuRootVisible;
    static inline std::function<void()> refitLayers;            // `LayerManager.onResizeF`
    static inline std::function<void()> createSourceManager;    // `MySourceManager.getInstance`
    // Spaces the resource manager's loads and releases by these frame counts
    // (`MySourceManager.LoadWaite`, `RemoveWaite`).
    static inline std::function<void(int loadWait, int removeWait)> setResourcePacing;
    // Makes the loss overlay from `Config.ClassLostContext` on the classic top
    // layer and returns it (null when none could be made); the second removes it.
    static inline std::function<pf::Value(const pf::Value& overlayClass)> showLossOverlay;
    static inline std::function<void(const pf::Value& overlay)> removeLossOverlay;

    // ----- alerts -----
    // An open alert rebuilds itself for a new size or a restored context
    // (`AlertWindow.onRecoverF`).
    static inline std::function<void()> recoverAlert;
    // The OK / Cancel question (`AlertWindow.showF` without custom texts):
    // `answer` is called with true for OK and false for Cancel.
    static inline std::function<void(const std::string& text, std::function<void(bool ok)> answer)> askAlert;
    // Hands a key to the alert on show (`AlertWindow.onKeyDownF`): true when
    // an alert is showing and so took it.
    static inline std::function<bool(int key)> keyToAlert;
    // The alert with its one OK button (`AlertWindow.showF` (text, null, ok));
    // `ok` runs when it is pressed.
    static inline std::function<void(const std::string& text, std::function<void()> ok)> showAlert;

    // ----- runtime -----
    // Empty reads `RuntimeDescription::ofThisDevice()`.
    static inline std::function<RuntimeDescription()> describeRuntime;
    // The GPU layer's asynchronous bitmap upload switch.
    static inline std::function<void(bool enabled)> setAsyncTextureUpload;

    // ----- errors -----
    // The uncaught-error handling of the main module: shows the error, reports
    // it and restarts. Errors that reach the top of a frame come here.
    static inline std::function<void(std::exception_ptr error)> uncaughtError;

    // Hands an error that nothing caught to `uncaughtError`, or logs it when
    // that is not set; never throws.
    static void reportUncaught(std::exception_ptr error) noexcept;
    // Empties every hook (tests, and a module's teardown).
    static void clearAll();
};
