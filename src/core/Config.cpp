// The configuration statics: defaults, runtime set-up, log line and text
// forms, error note, restart, exit, and background handling.
#include "core/Config.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/AppStage.h"
#include "core/CoreHooks.h"
#include "core/GpuLayer.h"
#include "core/GpuRuntimeLayer.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "core/tools/Rectangle.h"
#include "core/TraceOutput.h"
#include "core/ValueTextForm.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/ScriptError.h"

namespace {

// ----- defaults of a freshly loaded module -----
constexpr unsigned kStageW = 1136;
constexpr unsigned kStageH = 640;
constexpr unsigned kPlaySpeedTrue = 60;
constexpr int kSwfFPS = 30;
constexpr const char* kPlatform = "Local";
constexpr double kVerMain = 1;
constexpr int kVerSecond = 1;
// Marks frameMS as not computed yet: NaN fails every ordered comparison. initF replaces it, at the
// default 60 frames per second with 1000 / 60, about 16.67.
const double kUnsetNumber = std::numeric_limits<double>::quiet_NaN();

// The first runtime major version that uploads textures asynchronously.
constexpr int kAsyncUploadVersion = 24;
// Where the major version sits in the version text: after the three
// characters of the device kind and a blank.
constexpr std::size_t kVersionDigitsAt = 4;
constexpr std::size_t kDeviceKindLength = 3;
constexpr const char* kDefaultDeviceKind = "WIN";

// Hooks are optional; one that was not installed is skipped.
void run(const std::function<void()>& hook) {
    if (hook) hook();
}

// Reads MainDevice, so it is false until initF has filled that in.
bool isIOS() { return Config::MainDevice == "IOS"; }

}  // namespace

// ----- fields -----
unsigned Config::stageW = kStageW;
unsigned Config::stageH = kStageH;
// Chooses the fit in onResizeF: 1 stretches both axes separately, 2 covers the screen and lets the
// design run over the edge, any other value fits the whole design inside and centres it.
int Config::TypeFit = 0;
int Config::deviceWidth = 0;
int Config::deviceHeight = 0;
// Undefined before the first fit, then a number, or an array of the x and y scales when TypeFit is
// 1.
pf::Value Config::stageScale;
// Filled by the covering fit alone; visibleSize falls back to the design size when it is null.
pf::Value Config::stageScaleInfo = pf::Value::null();
// The unit depends on the fit: design units when TypeFit is 2, device pixels otherwise.
int Config::stageRealW = 0;
int Config::stageRealH = 0;
pf::Value Config::stageRec = pf::Value::null();
std::shared_ptr<AppStage> Config::mStage;
unsigned Config::playSpeedTrue = kPlaySpeedTrue;
double Config::frameMS = kUnsetNumber;
int Config::swfFPS = kSwfFPS;
bool Config::canMutiTouch = true;
bool Config::iSWakongping = false;

std::string Config::MainDevice;
std::string Config::OS;
std::string Config::AIRVer;
std::string Config::Platform = kPlatform;
pf::Value Config::PF = pf::Value::null();
pf::Value Config::DeviceInfos = pf::Value::null();
std::string Config::NameProgram;
double Config::VerMain = kVerMain;
int Config::VerSecond = kVerSecond;

bool Config::Active = true;
std::shared_ptr<GpuLayer> Config::NowGpu;
// Assumed true until gpuStartOK has seen the profile.
bool Config::is4096 = true;
bool Config::isLowphone = false;
bool Config::canLoadAsync = true;
// Counts stopGpuF(true) calls since the last recovery. Above 0, the next recovery rebuilds the
// context instead of just starting the layer again.
int Config::isStopByANE = 0;
bool Config::Set_pauseCMDonBack = true;
pf::Value Config::ClassLostContext = pf::Value::null();
bool Config::Debug = false;
pf::Value Config::mainClassInstance = pf::Value::null();
bool Config::isOriginalSWF = true;
bool Config::isRestarted = false;
pf::Value Config::globalData = pf::Value::null();

bool Config::canErrorMessage = true;
std::optional<std::string> Config::nowErrorMessage;
pf::Fn Config::FunRestart;
pf::Fn Config::FunReloadSwf;
pf::Fn Config::FunClose;
pf::Fn Config::FunLog;
pf::Fn Config::FunThrowError;

// Set by deactF and cleared by doActiveFun, so one trip to the background gets one round of resume
// work.
bool Config::needActiveFun = false;
std::vector<pf::Fn> Config::Arr_actFun;
std::vector<pf::Fn> Config::Arr_deactFun;
bool Config::isRecovering = false;
bool Config::isWaiteRecoverANE = false;
pf::Fn Config::funStartStat;
// Losses not yet matched by a restoration; the GPU root comes back when it returns to 0.
int Config::count丢失 = 0;
// Here 0 means "not registered", which works because stage listener ids start at 1.
std::uint64_t Config::activateListener = 0;
std::uint64_t Config::deactivateListener = 0;
pf::TimerId Config::recoverTimer{};
bool Config::gpuFinish = false;
pf::Fn Config::gpuStartFun;
bool Config::gpuWith3D = false;
pf::Value Config::mc丢失 = pf::Value::null();
bool Config::is恢复计时 = false;
std::uint64_t Config::resizeListener = 0;
// restoreDefaults leaves this one alone, so an early restart that restores the defaults cannot
// lead to another one.
bool Config::earlyRestartDone = false;

void Config::restoreDefaults() {
    // Listeners and the timer must go while mStage is still set: their ids belong to that stage,
    // and stageRuntime() finds the timer's runtime through it.
    if (mStage) {
        mStage->removeEventListener(activateListener);
        mStage->removeEventListener(deactivateListener);
        mStage->removeEventListener(resizeListener);
    }
    resizeListener = 0;
    if (recoverTimer != pf::TimerId{}) stageRuntime().cancelTimer(recoverTimer);
    activateListener = deactivateListener = 0;
    recoverTimer = pf::TimerId{};

    stageW = kStageW;
    stageH = kStageH;
    TypeFit = 0;
    deviceWidth = deviceHeight = 0;
    stageScale = pf::Value();
    stageScaleInfo = pf::Value::null();
    stageRealW = stageRealH = 0;
    stageRec = pf::Value::null();
    mStage = nullptr;
    playSpeedTrue = kPlaySpeedTrue;
    frameMS = kUnsetNumber;
    swfFPS = kSwfFPS;
    canMutiTouch = true;
    iSWakongping = false;

    MainDevice.clear();
    OS.clear();
    AIRVer.clear();
    Platform = kPlatform;
    PF = pf::Value::null();
    DeviceInfos = pf::Value::null();
    NameProgram.clear();
    VerMain = kVerMain;
    VerSecond = kVerSecond;

    Active = true;
    // Drops the reference without disposing the layer; disposal belongs to closeGpu.
    NowGpu = nullptr;
    is4096 = true;
    isLowphone = false;
    canLoadAsync = true;
    isStopByANE = 0;
    Set_pauseCMDonBack = true;
    ClassLostContext = pf::Value::null();
    Debug = false;
    mainClassInstance = pf::Value::null();
    isOriginalSWF = true;
    isRestarted = false;
    globalData = pf::Value::null();

    canErrorMessage = true;
    nowErrorMessage.reset();
    FunRestart = FunReloadSwf = FunClose = FunLog = FunThrowError = pf::Fn();

    needActiveFun = false;
    Arr_actFun.clear();
    Arr_deactFun.clear();
    isRecovering = false;
    isWaiteRecoverANE = false;
    funStartStat = pf::Fn();
    count丢失 = 0;
    gpuFinish = false;
    gpuStartFun = pf::Fn();
    gpuWith3D = false;
    mc丢失 = pf::Value::null();
    is恢复计时 = false;
}

// ----- runtime set-up and device tests -----

pf::Runtime& Config::stageRuntime() { return mStage ? mStage->runtime() : pf::Runtime::instance(); }

// Reads the runtime description and sets up the stage from it. MainDevice comes first because
// isIOS depends on it, and playSpeedTrue must have its final value before the call, since the
// frame rate and frameMS are derived from it.
void Config::initF() {
    const RuntimeDescription runtime =
        CoreHooks::describeRuntime ? CoreHooks::describeRuntime() : RuntimeDescription::ofThisDevice();
    const std::string& version = runtime.versionText;
    // For a version text such as "AND 33.1" the device kind is "AND"; a text shorter than three
    // characters gives "WIN".
    MainDevice = version.size() >= kDeviceKindLength ? version.substr(0, kDeviceKindLength) : kDefaultDeviceKind;

    if (mStage) {
        if (isIOS()) mStage->audioPlaybackMode = "ambient";
        mStage->systemIdleMode = "keepAwake";
        mStage->frameRate = playSpeedTrue;
    }
    frameMS = 1000.0 / playSpeedTrue;

    OS = runtime.osText;
    AIRVer = version;
    Log("os==", OS, ",ver==" + version, ",pac==" + runtime.applicationId);

    // Takes two characters after the blank: "AND 33.1" gives "33", which passes the test against
    // 24. The length check keeps substr from throwing on a short text, and a NaN would fail the
    // comparison.
    const std::string digits = version.size() > kVersionDigitsAt ? version.substr(kVersionDigitsAt, 2) : "";
    const double major = pf::Value(digits).toNumber();
    if (major >= kAsyncUploadVersion) {
        canLoadAsync = true;
        if (CoreHooks::setAsyncTextureUpload) CoreHooks::setAsyncTextureUpload(true);
    }

    if (mStage) {
        mStage->scaleMode = "noScale";
        mStage->align = "TL";
    }
    Log("当前平台：", MainDevice);

    if (mStage) {
        // Removing the old listener first keeps a second initF from registering deactF twice; on
        // the first call the id is 0 and matches nothing.
        mStage->removeEventListener(deactivateListener);
        deactivateListener = mStage->addEventListener(AppStage::Event::Deactivate, [] { deactF(); });
        mStage->orientation = "landscape";
    }
}

// A case-sensitive search in OS, so it is false before initF.
bool Config::isPC() { return OS.find("Win") != std::string::npos; }

// Judges by the shape of the screen, whichever way it is held. It needs a fit first: before
// onResizeF both sides are 0 and the answer is false, as it is for a square screen.
bool Config::isPad() {
    const int longer = std::max(stageRealW, stageRealH);
    const int shorter = std::min(stageRealW, stageRealH);
    if (longer == shorter || shorter <= 0) return false;
    // The cast matters: integer division would turn 4:3 into 1.
    if (static_cast<double>(longer) / shorter > kPadRatio) return false;
    Log("判定为pad，分辨率=", std::to_string(stageRealW) + "  x  " + std::to_string(stageRealH));
    return true;
}

// ----- log and text forms -----

std::string Config::toStringF(const pf::Value& value) { return ValueTextForm().of(value); }

// The text is built once and then shared by the trace output, the FunLog listener and, in debug
// mode, the debug trace, which gets its own line break.
void Config::LogValues(std::span<const pf::Value> values) {
    if (values.empty()) return;
    const std::string line = ValueTextForm().line(values);
    TraceOutput::write(line);
    if (FunLog) FunLog(line);
    if (Debug && CoreHooks::debugTrace) CoreHooks::debugTrace(line + "\n");
}

// While notes are switched off the old one stays as it is. When they are on, a call without values
// clears it.
void Config::addErrorMessageValues(std::span<const pf::Value> values) {
    if (!canErrorMessage) return;
    nowErrorMessage.reset();
    if (values.empty()) return;
    nowErrorMessage = ValueTextForm().line(values);
}

void Config::clearErrorMessage() { nowErrorMessage.reset(); }

// With a handler installed this returns normally, so the caller's next statements do run; without
// one it throws.
void Config::onThrowError(const std::string& message) {
    if (FunThrowError) {
        FunThrowError(message);
        return;
    }
    throw pf::ScriptError(message);
}

// ----- restart and exit -----

const pf::Fn& Config::restartStep() {
    // One shared object, because the resume list finds its entries by comparing functions: adding
    // and removing must pass the same one.
    static const pf::Fn step = pf::Fn::make([] { realRestart(); });
    return step;
}

// In the background the restart is queued for the next resumption. Asking several times there
// still queues it once, since addActiveFun ignores duplicates.
void Config::onRestart() {
    Log("调用重启");
    if (!Active) {
        addActiveFun(restartStep());
        return;
    }
    realRestart();
}

void Config::realRestart() {
    // A queued step takes itself off the list, so the following resumption does not restart again.
    removeActiveFun(restartStep());
    // FunRestart takes precedence and gets everything still standing; tearDown runs only on the
    // way to FunReloadSwf. With neither set, nothing happens.
    if (FunRestart) {
        FunRestart();
        return;
    }
    if (!FunReloadSwf) return;
    tearDown();
    FunReloadSwf();
}

// Goes from the users of the display to the display: the layer hooks run while NowGpu is still
// set, and closeGpu disposes it at the very end.
void Config::tearDown() {
    run(CoreHooks::removeLoadingSmall);
    run(CoreHooks::destroyLayers);
    run(CoreHooks::destroyGpuLayers);
    run(CoreHooks::destroyTextInputs);
    if (MainManager::_instence) MainManager::_instence->destroyF();
    run(CoreHooks::destroySocket);
    run(CoreHooks::destroySoundManager);
    closeGpu();
}

void Config::onCloseProgram() {
    // Without a close function the process is asked to exit with code 0 and no teardown is done
    // here.
    if (!FunClose) {
        stageRuntime().requestExit(0);
        return;
    }
    tearDown();
    FunClose();
}

// ----- background and resumption -----

namespace {

// Ignores an empty function and one already listed, so callers may register repeatedly.
void addUnique(std::vector<pf::Fn>& list, const pf::Fn& f) {
    if (!f) return;
    for (const auto& g : list)
        if (g == f) return;
    list.push_back(f);
}

void removeFrom(std::vector<pf::Fn>& list, const pf::Fn& f) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == f) {
            list.erase(it);
            // Returns at once because erase invalidates the iterator; addUnique admits no
            // duplicates that would need a further search.
            return;
        }
}

bool contains(const std::vector<pf::Fn>& list, const pf::Fn& f) {
    for (const auto& g : list)
        if (g == f) return true;
    return false;
}

}  // namespace

void Config::addActiveFun(const pf::Fn& f) { addUnique(Arr_actFun, f); }
void Config::removeActiveFun(const pf::Fn& f) { removeFrom(Arr_actFun, f); }
void Config::addDeActiveFun(const pf::Fn& f) { addUnique(Arr_deactFun, f); }
void Config::removeDeActiveFun(const pf::Fn& f) { removeFrom(Arr_deactFun, f); }

// Going to the background: marks the app inactive, stops drawing, then pauses clips, sounds and,
// on iOS when so configured, server commands, and tells the listed functions last. doActiveFun
// undoes this.
void Config::deactF() {
    if (!Active) return;
    Log("deactive--------------");
    // Set before the work, so a repeated deactivation returns at the top and onRestart called from
    // a listener is queued.
    Active = false;
    // Passing false leaves isStopByANE unchanged, so coming back starts the layer without
    // rebuilding its context.
    if (NowGpu) stopGpuF(false);
    needActiveFun = true;
    run(CoreHooks::pauseClips);
    run(CoreHooks::pauseSounds);
    if (isIOS() && Set_pauseCMDonBack && CoreHooks::holdServerCommands) CoreHooks::holdServerCommands(true);
    // Runs over a copy because a function may change the list. Unlike in doActiveFun, one removed
    // during the pass still gets its turn.
    const std::vector<pf::Fn> list = Arr_deactFun;
    for (const auto& f : list) f();
    // The activation listener exists only while the app is in the background; the test for 0
    // prevents a second one.
    if (mStage && activateListener == 0)
        activateListener = mStage->addEventListener(AppStage::Event::Activate, [] { actiF(); });
}

// Marks the app active and starts the GPU recovery. The resume functions do not run from here but
// from the recovery timer, once the layer has had kRecoverCheckMs to come up.
void Config::actiF() {
    if (Active) return;
    Active = true;
    if (mStage) mStage->removeEventListener(activateListener);
    // Back to 0, or the next deactF would not register the listener again.
    activateListener = 0;
    Log("active--------------");
    if (NowGpu) recoverGpuF();
}

// Restarts the layer and checks on it after kRecoverCheckMs. isRecovering blocks a second round
// until that check has run. A layer that is already running is left alone, but the timer still
// starts, so waiting functions get called.
void Config::recoverGpuF() {
    Log("recoverGpuF..");
    if (!NowGpu || isRecovering) return;
    isRecovering = true;
    if (isStopByANE > 0) {
        // One rebuild answers all the stops counted so far, so the counter drops to 0 however high
        // it was.
        isStopByANE = 0;
        if (NowGpu->hasContext()) NowGpu->disposeContextForRebuild();
        NowGpu->start();
    } else if (!NowGpu->isStarted()) {
        NowGpu->start();
    }
    recoverTimer = stageRuntime().setTimeout(kRecoverCheckMs, [] {
        // Cleared before the check, because the check may start another recovery that stores a new
        // timer id here.
        recoverTimer = pf::TimerId{};
        try {
            startTimeToCheckRecover();
        } catch (...) {
            CoreHooks::reportUncaught(std::current_exception());
        }
    });
}

// The step after the wait: either runs another recovery or hands control back to the waiting
// functions. isRecovering is cleared first, or the nested recoverGpuF would return without doing
// anything.
void Config::startTimeToCheckRecover() {
    isRecovering = false;
    // The layer was stopped with isANE during the wait. Say the counter went from 0 to 1: if
    // onRecoverGpuFromANE has been called since, the flag is set and a new round begins, whose own
    // check calls funStartStat. Otherwise everything waits for that call.
    if (isStopByANE > 0) {
        if (isWaiteRecoverANE) {
            isWaiteRecoverANE = false;
            // Stopped first so that the new round rebuilds from a halted layer.
            if (NowGpu && NowGpu->isStarted()) NowGpu->stop();
            recoverGpuF();
        }
        return;
    }
    if (funStartStat) {
        // Copied and cleared before the call, so the function can ask for another recovery without
        // its request being wiped.
        const pf::Fn f = funStartStat;
        funStartStat = pf::Fn();
        f();
    }
    // A recovery that did not follow a deactivation has needActiveFun false and skips the resume
    // work.
    if (needActiveFun && Active) doActiveFun();
}

void Config::doActiveFun() {
    if (!Active || !needActiveFun) return;
    // Cleared up front, so a nested call from one of the resumed functions does not start a second
    // pass.
    needActiveFun = false;
    run(CoreHooks::resumeSounds);
    if (isIOS() && Set_pauseCMDonBack && CoreHooks::holdServerCommands) CoreHooks::holdServerCommands(false);
    run(CoreHooks::resumeClips);
    // Each function runs once if it is still listed when its turn comes, so one
    // that takes itself out (the restart step, a queued alert) skips no other,
    // and one added meanwhile waits for the next resumption.
    const std::vector<pf::Fn> list = Arr_actFun;
    for (const auto& f : list)
        if (contains(Arr_actFun, f)) f();
    // Checked after the functions have run, as one of them may have changed or closed the layer.
    checkIsContextLosted();
}

void Config::stopGpuF(bool isANE) {
    if (NowGpu && NowGpu->isStarted()) NowGpu->stop();
    // Counted even if the layer was already stopped, so the next recovery still takes the
    // rebuilding path.
    if (isANE) ++isStopByANE;
    Log(std::string("stopGpu，isANE=") + (isANE ? "true" : "false"));
}

// A later function replaces one still waiting. During a running recovery the request is just
// noted, and startTimeToCheckRecover picks it up if the layer was stopped again in the meantime.
void Config::onRecoverGpuFromANE(const pf::Fn& f) {
    funStartStat = f;
    if (isRecovering) {
        isWaiteRecoverANE = true;
        return;
    }
    recoverGpuF();
}

// True means a loss was found and a new context asked for, not that the context is back.
bool Config::checkIsContextLosted() {
    if (!NowGpu || !NowGpu->contextLost()) return false;
    NowGpu->requestNewContext();
    return true;
}

bool Config::isRecoveringGpu() { return count丢失 > 0; }

void Config::closeGpu() {
    run(CoreHooks::closeGpu);
    if (NowGpu) {
        // The local reference keeps the layer alive while NowGpu is already null, so code reached
        // from dispose() sees no layer.
        const std::shared_ptr<GpuLayer> gpu = NowGpu;
        NowGpu = nullptr;
        gpu->dispose();
    }
    // Without a layer there is no view port to keep up with, so resize events are no longer heard
    // until the next initGpu.
    if (mStage) mStage->removeEventListener(resizeListener);
    resizeListener = 0;
    run(CoreHooks::refitLayers);
}

// ----- display start-up and fit -----

namespace {

// The start marker initGpu hands to the fit, so that it applies the numbers.
const pf::Value& startMarker() {
    // Being non-null, it makes onResizeF do more than compute; being recognisable, it excuses the
    // absent layer at that moment.
    static const pf::Value marker("initGpu");
    return marker;
}

// Null without a manager or without its event manager; callers then skip their events.
MyEventManager* bus() {
    return MainManager::_instence && MainManager::_instence->MEM ? MainManager::_instence->MEM.get() : nullptr;
}

double truncated(double v) { return std::trunc(v); }

}  // namespace

// Fits the stage, creates and starts the GPU layer, then waits for "gpu启动" before calling `f`. If
// a layer exists, `f` runs at once and `s3d` is ignored.
void Config::initGpu(const pf::Fn& f, const pf::Value& s3d) {
    if (NowGpu) {
        if (f) f();
        return;
    }
    // Kept until gpuStartOK, since the layer is not ready when this method returns.
    gpuStartFun = f;
    gpuWith3D = !s3d.isNullish();
    // Must precede the options below, which read the device size and stageRec that it works out.
    onResizeF(startMarker());
    if (mStage) {
        mStage->removeEventListener(resizeListener);
        resizeListener = mStage->addEventListener(AppStage::Event::Resize, [] { onResizeF(pf::Value(true)); });
    }

    pf::gpu::GpuRuntime::Options options;
    options.multitouch = canMutiTouch;
    options.profile = Platform.find("_TV") != std::string::npos ? "baselineExtended" : "auto";
    options.stageWidth = stageW;
    options.stageHeight = stageH;
    options.windowWidth = deviceWidth;
    options.windowHeight = deviceHeight;
    // The pointer outlives the temporary because stageRec itself still holds the rectangle.
    if (auto* rec = stageRec.asHost<Rectangle>().get())
        options.viewPort = pf::gpu::Rectangle{rec->x, rec->y, rec->width, rec->height};
    options.skipUnchangedFrames = true;
    pf::gpu::GpuRuntime::RootFactory root;
    if (CoreHooks::makeGpuRoot) root = [] { return CoreHooks::makeGpuRoot(); };
    std::shared_ptr<GpuRuntimeLayer> layer =
        GpuRuntimeLayer::hostRuntime ? GpuRuntimeLayer::adopt(*GpuRuntimeLayer::hostRuntime, std::move(root), options)
                                     : GpuRuntimeLayer::create(stageRuntime(), std::move(root), options);
    if (!layer) {
        Log("gpu启动失败");
        return;
    }
    layer->start();
    NowGpu = layer;

    run(CoreHooks::createSourceManager);

    if (MyEventManager* events = bus()) {
        events->addListenF("gpu启动", startedListener());
        events->addListenF("纹理丢失", lossListener());
        events->addListenF("纹理恢复", restoreListener());
    }
}

const pf::Fn& Config::startedListener() {
    // Shared for the same reason as the restart step: gpuStartOK removes the listener by passing
    // this very function.
    static const pf::Fn f = pf::Fn::make([] { gpuStartOK(); });
    return f;
}

const pf::Fn& Config::lossListener() {
    static const pf::Fn f = pf::Fn::make([] { on纹理丢失F(); });
    return f;
}

const pf::Fn& Config::restoreListener() {
    // Called without arguments, which onRecoverTextureF takes as one restoration.
    static const pf::Fn f = pf::Fn::make([] { onRecoverTextureF(); });
    return f;
}

const pf::Fn& Config::forcedRestore() {
    static const pf::Fn f = pf::Fn::make([] { on强制恢复(); });
    return f;
}

// Runs on "gpu启动": judges the device by its profile, refits the layers, and only then calls the
// function given to initGpu, which can thus rely on is4096 and the layout.
void Config::gpuStartOK() {
    const std::string profile = NowGpu ? NowGpu->profile() : std::string();
    Log("gpu启动成功：", profile);
    // A 3D start skips the low-end verdict whatever the profile. Otherwise a profile outside these
    // three, including the empty text without a layer, lowers the limits.
    if (!gpuWith3D && profile != "baselineExtended" && profile != "standardExtended" && profile != "enhanced") {
        is4096 = false;
        if (CoreHooks::setResourcePacing) CoreHooks::setResourcePacing(kLowEndPacingFrames, kLowEndPacingFrames);
        isLowphone = true;
        Log("判定为低配版本！不支持4096！", profile);
    }
    if (MyEventManager* events = bus()) events->removeListenF("gpu启动", startedListener());
    run(CoreHooks::refitLayers);
    // From here on onResizeF may treat a size change as a reason for an early restart.
    gpuFinish = true;
    const pf::Fn f = gpuStartFun;
    // Emptied before the call, so the function runs once and may itself call initGpu.
    gpuStartFun = pf::Fn();
    if (f) f();
}

// Works out scale, view port and visible size from the device size. With a null `e` it stops after
// the numbers; otherwise it also updates the layer or restarts, and announces the change.
void Config::onResizeF(const pf::Value& e) {
    int width = 0;
    int height = 0;
    if (mStage) {
        if (isIOS()) {
            width = mStage->fullScreenWidth;
            height = mStage->fullScreenHeight;
        } else {
            width = mStage->stageWidth;
            height = mStage->stageHeight;
            // A desktop window of a phone-sized design opens at twice the
            // size the layout needs.
            if (MainDevice != "AND" && mStage->stageHeight > mStage->fullScreenWidth) {
                // Integer halves: a stage of 2272 x 1280 is laid out as 1136 x 640, and an odd
                // pixel is dropped.
                width /= 2;
                height /= 2;
            }
        }
    }
    // An unchanged size ends the call without an event. Without a stage the size is 0 x 0, equal
    // to the defaults, so a first call leaves the scale undefined.
    if (width == deviceWidth && height == deviceHeight) return;
    deviceWidth = width;
    deviceHeight = height;

    // The cast forces floating-point division; both factors are device pixels per design unit.
    const double sx = static_cast<double>(deviceWidth) / stageW;
    const double sy = static_cast<double>(deviceHeight) / stageH;
    if (TypeFit == 1) {
        stageRec = Rectangle::make(0, 0, deviceWidth, deviceHeight);
        stageScale = pf::Value::array({pf::Value(sx), pf::Value(sy)});
        stageRealW = deviceWidth;
        stageRealH = deviceHeight;
    } else if (TypeFit == 2) {
        // The larger factor leaves no margins. With the default 1136 x 640 design on 1024 x 768,
        // sx is about 0.90 and sy 1.2, so the view port is 1363.2 x 768 and reaches past the right
        // edge. Visible are 1024 / 1.2 = 853.33 by 640 design units, stored as 853 x 640.
        const double scale = std::max(sx, sy);
        stageScale = pf::Value(scale);
        stageRec = Rectangle::make(0, 0, stageW * scale, stageH * scale);
        const double visibleW = deviceWidth / scale;
        const double visibleH = deviceHeight / scale;
        stageScaleInfo = pf::Value::object({{"屏幕w", pf::Value(visibleW)}, {"屏幕h", pf::Value(visibleH)}});
        stageRealW = static_cast<int>(truncated(visibleW));
        stageRealH = static_cast<int>(truncated(visibleH));
    } else {
        // The smaller factor keeps the whole design visible. On 2400 x 1280, sx is about 2.11 and
        // sy 2, so the design takes 2272 x 1280 and starts at x = (2400 - 2272) / 2 = 64.
        // stageRealW and stageRealH still give the full 2400 x 1280.
        const double scale = std::min(sx, sy);
        stageScale = pf::Value(scale);
        const double w = truncated(stageW * scale);
        const double h = truncated(stageH * scale);
        stageRec = Rectangle::make(truncated((deviceWidth - w) / 2), truncated((deviceHeight - h) / 2), w, h);
        stageRealW = deviceWidth;
        stageRealH = deviceHeight;
    }
    // For callers who want the numbers alone: no restart, view port change or event.
    if (e.isNullish()) return;

    Log("屏幕宽" + std::to_string(deviceWidth) + "屏幕高" + std::to_string(deviceHeight) + "，屏幕真实占用gpu屏幕的：",
        stageScaleInfo);
    const int framesRun = MainManager::_instence ? MainManager::_instence->Time : 0;
    // Early means the GPU start is done but the manager's Time is still below playSpeedTrue, 60 by
    // default. Without a manager it counts as 0. A PC, an inactive app and a layer stopped with
    // isANE are left out, as their size may change for other reasons.
    const bool early = gpuFinish && !isPC() && Active && isStopByANE == 0 && framesRun < static_cast<int>(playSpeedTrue);
    if (early && !earlyRestartDone) {
        // Set before the restart, so a size change that follows takes the view port branch
        // instead.
        earlyRestartDone = true;
        onRestart();
    } else if (NowGpu) {
        if (auto* rec = stageRec.asHost<Rectangle>().get()) NowGpu->setViewPort(rec->x, rec->y, rec->width, rec->height);
        Log("刷新gpu显示范围：", NowGpu->viewPortText());
    } else if (!(e == startMarker())) {
        // The fit that starts the GPU layer comes before the layer, which
        // takes this view port when it is made; any later fit without a
        // layer has lost it.
        Log("没有NowGpu??", pf::Value::null());
    }
    if (MyEventManager* events = bus()) {
        // Sent after the numbers and the view port are in place, so listeners lay out against the
        // new size.
        events->dispatchF(std::string(Event_StageSizeChange));
        run(CoreHooks::recoverAlert);
    }
}

void Config::onForceCreateNewContext() {
    if (NowGpu) NowGpu->requestNewContext();
}

// Counts each loss, but puts up the overlay for the first alone. The GPU root is hidden until
// onRecoverTextureF brings the count down.
void Config::on纹理丢失F() {
    ++count丢失;
    if (!mc丢失.isNullish()) return;
    if (!ClassLostContext.isNullish() && CoreHooks::showLossOverlay) mc丢失 = CoreHooks::showLossOverlay(ClassLostContext);
    if (CoreHooks::setGpuRootVisible) CoreHooks::setGpuRootVisible(false);
}

// No argument settles one loss; any argument settles them all. After three losses the first
// restoration leaves 2 and starts the countdown to a forced one; two more reach 0, cancel it,
// remove the overlay and show the root.
void Config::onRecoverTextureF(std::span<const pf::Value> args) {
    if (args.empty())
        --count丢失;
    else
        count丢失 = 0;
    if (count丢失 <= 0) {
        // A restoration without a matching loss would leave -1 and swallow the next loss, so the
        // count is pulled back to 0.
        count丢失 = 0;
        if (!mc丢失.isNullish()) {
            if (CoreHooks::removeLossOverlay) CoreHooks::removeLossOverlay(mc丢失);
            mc丢失 = pf::Value::null();
        }
        // Found by function identity, so it must be the same object that was queued below.
        if (MainManager::_instence) MainManager::_instence->remove_delayFunction(pf::Value(forcedRestore()));
        is恢复计时 = false;
        // Alerts are recovered only if the root really was hidden; a missing hook counts as
        // visible.
        const bool hidden = CoreHooks::gpuRootVisible && !CoreHooks::gpuRootVisible();
        if (hidden) {
            if (CoreHooks::setGpuRootVisible) CoreHooks::setGpuRootVisible(true);
            run(CoreHooks::recoverAlert);
        }
        return;
    }
    // The countdown starts at the first partial restoration, and later ones do not extend it.
    if (is恢复计时) return;
    is恢复计时 = true;
    if (MainManager::_instence)
        MainManager::_instence->add_delayFunction(pf::Value(forcedRestore()), playSpeedTrue * kForcedRestoreSeconds);
}

void Config::on强制恢复() {
    // The value itself is not read: its presence makes the argument list non-empty, which clears
    // the whole count.
    const pf::Value force(true);
    onRecoverTextureF(std::span<const pf::Value>(&force, 1));
}
// ----- class registry -----

void Config::registerClass(pf::ModuleClasses& module) {
    using pf::Fn;
    using pf::StaticMember;
    using pf::Value;
    // Members made this way have no setter. It also serves for the methods that scripts read as
    // properties, such as isPC.
    auto getter = [](std::function<Value()> get) { return StaticMember{std::move(get), nullptr, Fn()}; };

    pf::ClassRecord& c = module.add("com.MyClass.Config");
    c.staticVar("stageW", stageW)
        .staticVar("stageH", stageH)
        .staticVar("TypeFit", TypeFit)
        .staticVar("deviceWidth", deviceWidth)
        .staticVar("deviceHeight", deviceHeight)
        .staticVar("stageScale", stageScale)
        .staticVar("stageScaleInfo", stageScaleInfo)
        .staticVar("stageRealW", stageRealW)
        .staticVar("stageRealH", stageRealH)
        .staticVar("stageRec", stageRec)
        .staticMember("mStage", StaticMember{[] { return Value(mStage); },
                                             [](const Value& v) { mStage = v.asHost<AppStage>(); }, Fn()})
        .staticVar("playSpeedTrue", playSpeedTrue)
        .staticVar("frameMS", frameMS)
        .staticVar("swfFPS", swfFPS)
        .staticVar("canMutiTouch", canMutiTouch)
        .staticVar("iSWakongping", iSWakongping)
        .staticVar("MainDevice", MainDevice)
        .staticVar("OS", OS)
        .staticVar("AIRVer", AIRVer)
        .staticVar("Platform", Platform)
        .staticVar("PF", PF)
        .staticVar("DeviceInfos", DeviceInfos)
        .staticVar("NameProgram", NameProgram)
        .staticVar("VerMain", VerMain)
        .staticVar("VerSecond", VerSecond)
        .staticVar("Active", Active)
        .staticMember("NowGpu", StaticMember{[] { return Value(NowGpu); },
                                             [](const Value& v) { NowGpu = v.asHost<GpuLayer>(); }, Fn()})
        .staticVar("is4096", is4096)
        .staticVar("isLowphone", isLowphone)
        .staticVar("canLoadAsync", canLoadAsync)
        .staticVar("isStopByANE", isStopByANE)
        .staticVar("Set_pauseCMDonBack", Set_pauseCMDonBack)
        .staticVar("ClassLostContext", ClassLostContext)
        .staticVar("Debug", Debug)
        .staticMember("Event_StageSizeChange", getter([] { return Value(Event_StageSizeChange); }))
        .staticVar("mainClassInstance", mainClassInstance)
        .staticVar("isOriginalSWF", isOriginalSWF)
        .staticVar("isRestarted", isRestarted)
        .staticVar("globalData", globalData)
        .staticVar("canErrorMessage", canErrorMessage)
        .staticMember("nowErrorMessage",
                      StaticMember{[] { return nowErrorMessage ? Value(*nowErrorMessage) : Value::null(); },
                                   [](const Value& v) {
                                       // Null and undefined both clear the note, while other
                                       // values are stored as their text.
                                       if (v.isNullish())
                                           nowErrorMessage.reset();
                                       else
                                           nowErrorMessage = v.toString();
                                   },
                                   Fn()})
        .staticVar("FunRestart", FunRestart)
        .staticVar("FunReloadSwf", FunReloadSwf)
        .staticVar("FunClose", FunClose)
        .staticVar("FunLog", FunLog)
        .staticVar("FunThrowError", FunThrowError)
        .staticMember("isPC", getter([] { return Value(isPC()); }))
        .staticMember("isPad", getter([] { return Value(isPad()); }))
        .staticMember("isRecoveringGpu", getter([] { return Value(isRecoveringGpu()); }))
        .staticMethod("initF", Fn::make([] { initF(); }))
        .staticMethod("Log", Fn::variadic([](std::span<const Value> args) {
            LogValues(args);
            return Value();
        }))
        .staticMethod("toStringF", Fn::make([](const Value& v) { return toStringF(v); }))
        .staticMethod("addErrorMessage", Fn::variadic([](std::span<const Value> args) {
            addErrorMessageValues(args);
            return Value();
        }))
        .staticMethod("clearErrorMessage", Fn::make([] { clearErrorMessage(); }))
        .staticMethod("onThrowError", Fn::make([](const std::string& message) { onThrowError(message); }))
        .staticMethod("onRestart", Fn::make([] { onRestart(); }))
        .staticMethod("on重启", Fn::make([] { onRestart(); }))
        .staticMethod("onCloseProgram", Fn::make([] { onCloseProgram(); }))
        .staticMethod("addActiveFun", Fn::make([](const Fn& f) { addActiveFun(f); }))
        .staticMethod("removeActiveFun", Fn::make([](const Fn& f) { removeActiveFun(f); }))
        .staticMethod("addDeActiveFun", Fn::make([](const Fn& f) { addDeActiveFun(f); }))
        .staticMethod("removeDeActiveFun", Fn::make([](const Fn& f) { removeDeActiveFun(f); }))
        .staticMethod("stopGpuF", Fn::make([](bool isANE) { stopGpuF(isANE); }))
        .staticMethod("onRecoverGpuFromANE", Fn::make([](const Fn& f) { onRecoverGpuFromANE(f); }))
        .staticMethod("checkIsContextLosted", Fn::make([] { return checkIsContextLosted(); }))
        .staticMethod("closeGpu", Fn::make([] { closeGpu(); }))
        .staticMethod("initGpu", Fn::make([](const Fn& f, const Value& s3d) { initGpu(f, s3d); }))
        .staticMethod("onResizeF", Fn::make([](const Value& e) { onResizeF(e); }))
        .staticMethod("onForceCreateNewContext", Fn::make([] { onForceCreateNewContext(); }))
        .staticMethod("onRecoverTextureF", Fn::variadic([](std::span<const Value> args) {
            // Registered as variadic because the number of arguments carries the meaning: an empty
            // list must arrive empty.
            onRecoverTextureF(args);
            return Value();
        }));
}

// The part of the design the player sees. After the covering fit on 1024 x 768 it is 853.33 x 640,
// untruncated, unlike stageRealW; without that information it is the design size.
std::pair<double, double> Config::visibleSize() {
    double w = stageScaleInfo.get("屏幕w").toNumber();
    double h = stageScaleInfo.get("屏幕h").toNumber();
    // Each side falls back separately; the test catches NaN from a missing entry as well as zero
    // and negative sizes.
    if (!std::isfinite(w) || w <= 0) w = stageW;
    if (!std::isfinite(h) || h <= 0) h = stageH;
    return {w, h};
}
