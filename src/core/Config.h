#pragma once
// Config: the configuration statics that every part of the app reads. There is
// no settings file: the launcher, `Main` and `MainClass` write these fields
// before and during start, and the rest of the system reads them. Beside the
// fields it holds the runtime set-up (`initF`), the log line and the text form
// of values, the pending error note, error raising, restart and exit, and the
// handling of the app going into and out of the background.
//
// Scripts receive the class as a global, so every public member here is also
// reachable by name through the class registry ("com.MyClass.Config").
//
// The subsystems above the core take part in restart, exit and resumption
// through CoreHooks; the GPU display layer through the GpuLayer interface.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"
#include "platform/runtime/Runtime.h"

namespace pf {
class ModuleClasses;
}
class AppStage;
class GpuLayer;

class Config {
public:
    Config() = delete;

    // ----- geometry and timing -----
    // The design stage every screen is laid out for, in pixels.
    static unsigned stageW;
    static unsigned stageH;
    // 0 uniform scale with centred letterbox, 1 separate x and y scales,
    // 2 uniform scale that covers the device.
    static int TypeFit;
    static int deviceWidth;
    static int deviceHeight;
    // Device pixels per design pixel: a number, or [sx, sy] for fit type 1.
    static pf::Value stageScale;
    // {屏幕w, 屏幕h}: the visible size in design pixels (fit type 2 only).
    static pf::Value stageScaleInfo;
    // The visible size in design pixels, unrounded: stageScaleInfo's, or the
    // design stage where that holds no usable size.
    static std::pair<double, double> visibleSize();
    static int stageRealW;
    static int stageRealH;
    // The GPU layer's view port in device pixels (a rectangle).
    static pf::Value stageRec;
    static std::shared_ptr<AppStage> mStage;
    // Frames per second of the stage and the frame loop; every framework
    // delay counts these frames.
    static unsigned playSpeedTrue;
    // 1000 / playSpeedTrue, set by initF.
    static double frameMS;
    static int swfFPS;
    static bool canMutiTouch;
    static bool iSWakongping;

    // ----- device, channel and versions -----
    // "AND", "IOS" or "WIN": the first three characters of the runtime's version text.
    static std::string MainDevice;
    static std::string OS;
    static std::string AIRVer;
    // The distribution channel; "_TV" in it selects the TV drawing profile.
    static std::string Platform;
    // The launcher's platform object.
    static pf::Value PF;
    // The device record sent with the login.
    static pf::Value DeviceInfos;
    static std::string NameProgram;
    static double VerMain;
    static int VerSecond;

    // ----- state and switches -----
    // False while the app is in the background.
    static bool Active;
    // The running GPU display layer; null before its start and after closeGpu.
    static std::shared_ptr<GpuLayer> NowGpu;
    static bool is4096;
    static bool isLowphone;
    static bool canLoadAsync;
    // Stops of the GPU layer made for the native extension since the last
    // recovery that restarted it.
    static int isStopByANE;
    // On iOS, hold back received server commands while in the background.
    static bool Set_pauseCMDonBack;
    static pf::Value ClassLostContext;
    // Log lines also go to the on-screen debug log.
    static bool Debug;
    static constexpr std::string_view Event_StageSizeChange = "Stage尺寸改变";
    static pf::Value mainClassInstance;
    static bool isOriginalSWF;
    static bool isRestarted;
    static pf::Value globalData;

    // ----- error note and hooks -----
    static bool canErrorMessage;
    // The pending error note the next error report appends to the control trail.
    static std::optional<std::string> nowErrorMessage;
    // When set, a restart calls it instead of tearing down here.
    static pf::Fn FunRestart;
    // The launcher's unload-and-reload of the main module.
    static pf::Fn FunReloadSwf;
    // When set, exit tears down and calls it instead of ending the process.
    static pf::Fn FunClose;
    // Receives every log line.
    static pf::Fn FunLog;
    // Replaces raising in onThrowError; receives the message.
    static pf::Fn FunThrowError;

    // ----- runtime set-up and device tests -----
    // Sets up the runtime once per module start, after mStage and playSpeedTrue.
    static void initF();
    // The operating-system text contains "Win".
    static bool isPC();
    // The visible area is at most 4.1 : 3 (and not square); logs the size when it is.
    static bool isPad();

    // ----- log and text forms -----
    // Writes one line: the text forms of the values joined by two blanks. No
    // values, no line.
    template <class... A>
    static void Log(const A&... values) {
        if constexpr (sizeof...(A) > 0) {
            const pf::Value list[] = {pf::Value(values)...};
            LogValues(list);
        }
    }
    static void LogValues(std::span<const pf::Value> values);
    // The text form of one value, with secrets masked (LogRedaction).
    static std::string toStringF(const pf::Value& value);

    // The pending error note: cleared, then set to the values' line.
    template <class... A>
    static void addErrorMessage(const A&... values) {
        if constexpr (sizeof...(A) == 0) {
            addErrorMessageValues({});
        } else {
            const pf::Value list[] = {pf::Value(values)...};
            addErrorMessageValues(list);
        }
    }
    static void addErrorMessageValues(std::span<const pf::Value> values);
    static void clearErrorMessage();

    // Hands the message to FunThrowError, else throws pf::ScriptError with it.
    static void onThrowError(const std::string& message);

    // ----- restart and exit -----
    // Restarts the application; while in the background the restart waits on
    // the activation list, and several requests give one restart.
    static void onRestart();
    static void on重启() { onRestart(); }
    // Ends the application.
    static void onCloseProgram();

    // ----- display start-up and fit -----
    // Starts the GPU display layer and calls `f` once its root has started;
    // with the layer already made, calls `f` at once. `s3d` is a 3D stage to
    // share (none in this system; with one the low-end test is skipped).
    static void initGpu(const pf::Fn& f, const pf::Value& s3d = pf::Value::null());
    // Recomputes the device size and the fit. Null only computes the numbers;
    // any other value (the resize event, initGpu's marker) also applies them.
    static void onResizeF(const pf::Value& e);
    // Throws the drawing context away and asks for a new one.
    static void onForceCreateNewContext();
    // One texture restoration without arguments; a forced full one with any.
    static void onRecoverTextureF(std::span<const pf::Value> args = {});

    // ----- background and resumption -----
    static void addActiveFun(const pf::Fn& f);
    static void removeActiveFun(const pf::Fn& f);
    static void addDeActiveFun(const pf::Fn& f);
    static void removeDeActiveFun(const pf::Fn& f);
    // The stage's deactivation and activation handlers (connected by initF).
    static void deactF();
    static void actiF();
    // Resumes sounds, held commands and clips, then runs the activation list.
    static void doActiveFun();
    // Stops the GPU layer; `isANE` counts the stop as one for the native extension.
    static void stopGpuF(bool isANE);
    // Asks for a recovery of the GPU layer; `f` (may be empty) is called after
    // the next recovery check that finds nothing pending.
    static void onRecoverGpuFromANE(const pf::Fn& f);
    // True, after asking for a new drawing context, when the context is lost.
    static bool checkIsContextLosted();
    // True while reported texture losses wait for their restoration.
    static bool isRecoveringGpu();
    // Ends the GPU layer (restart and exit teardown).
    static void closeGpu();

    // The early restart (a resize in the first second after the GPU layer
    // started) has run in this process. A second early resize refits
    // instead, so a device that resizes after every start cannot restart
    // forever; restoreDefaults leaves it alone on purpose.
    static bool earlyRestartDone;

    // Back to the state of a freshly loaded module: every field at its
    // default, the lists empty, nothing waiting.
    static void restoreDefaults();

    static void registerClass(pf::ModuleClasses& module);

    // Time the resumption waits after an activation before it checks the GPU
    // layer and resumes, so the layer has a moment to bring its context back.
    static constexpr double kRecoverCheckMs = 500;
    // Longer : shorter side ratio up to which a screen counts as a tablet: the
    // double nearest 4.1 / 3.
    static constexpr double kPadRatio = 1.3666666666666665;

    // Frames between two loads and two releases of the resource manager on a
    // low-end GPU profile, where uploads stall the frame.
    static constexpr int kLowEndPacingFrames = 10;
    // Seconds after the first partial texture restoration at which the GPU
    // root is shown whatever the count says, so a lost "纹理恢复" never
    // leaves the screen blank.
    static constexpr unsigned kForcedRestoreSeconds = 5;

private:
    static void gpuStartOK();
    static const pf::Fn& startedListener();
    static const pf::Fn& lossListener();
    static const pf::Fn& restoreListener();
    static const pf::Fn& forcedRestore();
    static void on纹理丢失F();
    static void on强制恢复();
    static void realRestart();
    static void tearDown();
    static void recoverGpuF();
    static void startTimeToCheckRecover();
    static const pf::Fn& restartStep();
    static pf::Runtime& stageRuntime();

    static bool needActiveFun;
    static std::vector<pf::Fn> Arr_actFun;
    static std::vector<pf::Fn> Arr_deactFun;
    static bool isRecovering;
    static bool isWaiteRecoverANE;
    static pf::Fn funStartStat;
    static int count丢失;
    static std::uint64_t activateListener;
    static std::uint64_t deactivateListener;
    static pf::TimerId recoverTimer;
    static bool gpuFinish;
    static pf::Fn gpuStartFun;
    static bool gpuWith3D;
    static pf::Value mc丢失;
    static bool is恢复计时;
    static std::uint64_t resizeListener;
};
