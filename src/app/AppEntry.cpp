// The main module's open and close entries.
#include "app/AppEntry.h"

#include <optional>
#include <string>

#include "account/AccountClasses.h"
#include "account/AccountSettings.h"
#include "app/Main.h"
#include "app/MainClass.h"
#include "app/ModuleClips.h"
#include "app/OlderUpdateStore.h"
#include "bundle/BundleClasses.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/layers/LayerManager.h"
#include "bundle/sound/MySoundManager.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManager_App.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "bundle/tween/TmpTween.h"
#include "bundle/view/MyMC.h"
#include "core/Config.h"
#include "core/CoreClasses.h"
#include "core/CoreHooks.h"
#include "core/GpuRuntimeLayer.h"
#include "core/MySceneManager.h"
#include "core/Strings.h"
#include "core/tools/SmsSettings.h"
#include "debuglink/DebugLinkHooks.h"
#include "debuglink/DebugLinkSettings.h"
#include "engine/foundation/Util.h"
#include "engine/media/EngineMovieMedia.h"
#include "engine/media/PlaySound.h"
#include "engine/foundation/DebugWindow.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/LibraryWorker.h"
#include "engine/movie/ExecKScript.h"
#include "engine/movie/KMovieClip.h"
#include "fight/FightHooks.h"
#include "hall/HallScenes.h"
#include "hall/HallSettings.h"
#include "hall/Hall_chart.h"
#include "hall/View_Home.h"
#include "lesson/PlayerClips.h"
#include "lesson/View_PinYinWrite.h"
#include "net/MgsSocket.h"
#include "net/MyErrorSend.h"
#include "net/MyH5View.h"
#include "net/MyResourceVersion.h"
#include "net/NetClock.h"
#include "net/NetClasses.h"
#include "net/NetCoreHooks.h"
#include "net/NetSettings.h"
#include "net/VertionVo.h"
#include "net/Net_HttpRequest.h"
#include "net/Net_UpdataSource.h"
#include "net/StatisticSettings.h"
#include "platform/classic/ModuleContext.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/io/Files.h"
#include "script/FrameScriptBridge.h"
#include "pinyin/View_PinYinCard.h"
#include "practice/PracticeClasses.h"
#include "script/GenTree.h"
#include "script/MyAscriptClass.h"
#include "script/ScriptHost.h"
#include "ui/AlertSmall.h"
#include "ui/AlertWindow.h"
#include "ui/LoadingView.h"
#include "ui/UiClasses.h"
#include "ui/UiHooks.h"

namespace {

// The classes content scripts may reach (their globals).
const std::vector<std::string>& scriptAllowList() {
    static const std::vector<std::string> list = {
        "com.MyClass.Config",
        "com.MyClass.MySceneManager",
        "com.MyClass.MySourceManager",
        "com.MyClass.MySourceManagerOne",
        "com.MyClass.MySourceManager_App",
        "com.MyClass.Tools.Tool_Function",
        "com.MyClass.Tools.Tool_Textfield",
        "com.MyClass.Tools.Tool_ObjUtils",
        "com.MyClass.Tools.Tool_ImgUtils",
        "com.MyClass.Tools.Tool_ViewFit",
        "com.MyClass.Tools.Tool_StringBuild",
        "com.MyClass.Tools.TmpTween",
        "com.lumet.radar.game.KWorld",
        "gpu.MeshStyle",
        "gpu.AlphaThresholdStyle",
    };
    return list;
}

void installSeams() {
    LayerGpuManager::installHooks();
    LayerManager::installHooks();
    TmpTween::installHooks();
    Tool_ViewFit::installHooks();
    UiHooks::install();
    MySoundManager::installHooks();
    MySourceManager::installHooks();
    MyMC::installHooks();
    NetCoreHooks::install();
    PlaySound::install();
    LibraryWorker::install();
    // The fight layer answers the engine's scene seams.
    FightHooks::install();

    MyResourceVersion::getInstance();
    MySourceManager_App::updateStore = MyResourceVersion::instance;
    MySourceManager_App::olderStore = [older = std::make_shared<OlderUpdateStore>()] {
        VertionVo::getInstance();
        return older;
    };

    ScriptHost::instance().setAllowList(scriptAllowList());
    MyAscriptClass::httpSender = [](const std::string& url, const pf::Value& data) {
        Net_HttpRequest(url, data, pf::Value::null(), true);
    };
    parser::GenTree::readAppFile = [](const std::string& path) -> std::optional<std::string> {
        auto bytes = pf::io::Files::instance().read(pf::io::Root::Application, path);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    };

    // The launcher's runtime draws the classic list; the GPU layer joins it.
    GpuRuntimeLayer::hostRuntime = pf::gpu::GpuRuntime::current();
}

void readSettings(const pf::CommandLine& options) {
    NetSettings::configure(options);
    SmsSettings::configure(options);
    StatisticSettings::configure(options);
    HallSettings::configure(options);
    AccountSettings::configure(options);
    DebugLinkSettings::configure(options);
}

}  // namespace

int openMainModule(pf::classic::ModuleContext& context) {
    pf::ModuleClasses& classes = context.classes();
    registerCoreClasses(classes);
    registerUiClasses(classes);
    registerBundleClasses(classes);
    registerNetClasses(classes);
    registerHallClasses(classes);
    registerAccountClasses(classes);
    ModuleClips::registerClasses(classes);
    PlayerClips::registerClasses(classes);
    registerPinYinWriteClasses(classes);
    registerPinYinCardClasses(classes);
    registerPracticeClasses(classes);
    FightHooks::registerClasses(classes);
    MainClass::registerClass(classes);
    classes.add("Main").factory([](std::span<const pf::Value>) {
        return pf::Value(std::static_pointer_cast<pf::Host>(Main::create()));
    });
    context.setRootClass("Main");

    installSeams();
    readSettings(context.runtime().options());
    // The debug channel: the stroke recogniser, the debug commands and the
    // blend-mode probe (after the settings: the log keeps lines only with
    // the debug setting on).
    DebugLinkHooks::install();
    // The version facade feeds the loading view, the class sources scripts load
    // (MyAscriptClass::codeStore) and the script class hook.
    VertionVo::install();
    LoadingView::install();
    // Engine clips make their text, UI and book elements through the engine's media layer.
    EngineMovieMedia::install();
    // Frame scripts of engine clips run as class-source instances.
    FrameScriptBridge::install();
    // Stored libraries keep their frame scripts only when their own
    // signature, stored beside them by the update, verifies.
    KAssetManager::storedScriptsTrusted = &MyResourceVersion::storedLibraryIsSigned;
    return 0;
}

void closeMainModule(pf::classic::ModuleContext&) {
    // The controller's teardown, without the reload (the launcher is
    // unloading us already).
    if (MainClass::instance) {
        MainClass::instance->tearDown();
        MainClass::instance.reset();
    }
    // The player service went with the controller's teardown; the version
    // facade and the engine's media layer go now.
    VertionVo::restoreDefaults();
    KMovieClip::installMedia(nullptr);
    FightHooks::uninstall();
    DebugLinkHooks::uninstall();
    ExecKScript::disposeAll();
    FrameScriptBridge::uninstall();
    // The worker's thread runs our code: it ends before we are unloaded.
    Util::workerClear();
    Util::makeWorker = nullptr;
    DebugWindow::disposeInstance();
    DebugWindow::stage.reset();
    KAssetManager::storedScriptsTrusted = nullptr;
    if (Main::current) Main::current->detach();
    Net_HttpRequest::cancelAll();
    Net_UpdataSource::cancelAll();
    AlertSmall::clearAllF();
    AlertSmall::restoreDefaults();
    AlertWindow::restoreDefaults();
    LoadingView::restoreDefaults();
    MySceneManager::restoreDefaults();
    MgsSocket::restoreDefaults();
    // The channel's default clock holds a frame hook of our code: it goes
    // now, not from our static destructors when the launcher unmaps us in
    // the middle of a frame pass (the runtime would drop the hook after our
    // code is gone).
    NetClock::reset();
    MyH5View::restoreDefaults();
    MySourceManager::restoreDefaults();
    MySourceManager_App::updateStore.reset();
    MySourceManager_App::olderStore = nullptr;
    MyResourceVersion::instance.reset();
    MyAscriptClass::codeStore.reset();
    MyAscriptClass::httpSender = nullptr;
    parser::GenTree::readAppFile = nullptr;
    ScriptHost::instance().clearAllowList();
    MyErrorSend::restoreDefaults();
    MainClass::restoreDefaults();
    Hall_chart::restoreDefaults();
    View_Home::restoreDefaults();
    HallSettings::restoreDefaults();
    Strings::restoreDefaults();
    NetSettings::restoreDefaults();
    StatisticSettings::restoreDefaults();
    SmsSettings::restoreDefaults();
    AccountSettings::restoreDefaults();
    DebugLinkSettings::restoreDefaults();
    Config::restoreDefaults();
    Config::mStage.reset();
    CoreHooks::clearAll();
    // The script interpreter's built-in classes are registered process-wide
    // (not under this module), and their code is ours.
    for (const char* builtIn : {"Number", "int", "String", "Math"}) pf::ClassRegistry::instance().remove(builtIn);
    // So are the engine clip classes the resource manager registers on first use.
    for (std::string_view engineClass : {Util::kMovieClipClass, Util::kMovieClipSkeletonClass})
        pf::ClassRegistry::instance().remove(engineClass);
    GpuRuntimeLayer::hostRuntime = nullptr;
}
