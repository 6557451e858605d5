// The main module's root: product statics, start-up on the stage, and the
// uncaught-error path.
#include "app/Main.h"

#include <cstdio>
#include <stdexcept>

#include "app/MainClass.h"
#include "app/ModuleClips.h"
#include "bundle/layers/LayerManager.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/swf/Swf.h"
#include "core/AppStage.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/MainManager.h"
#include "core/MySceneManager.h"
#include "core/Strings.h"
#include "core/tools/Tool_StringBuild.h"
#include "engine/foundation/DebugWindow.h"
#include "hall/HallScenes.h"
#include "net/MgsSocket.h"
#include "net/MyErrorSend.h"
#include "net/MyH5View.h"
#include "net/MyResourceVersion.h"
#include "net/MyStatisticManager.h"
#include "net/PlayerDefault.h"
#include "net/PlayerMain.h"
#include "platform/classic/KeyboardEvent.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/Stage.h"
#include "platform/dyn/ScriptError.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/FontLibrary.h"
#include "platform/io/Files.h"
#include "script/Script.h"
#include "ui/AlertSmall.h"
#include "ui/AlertWindow.h"
#include "ui/ClassicOverlayLayer.h"
#include "ui/ImageNum.h"
#include "ui/LoadingSmall.h"
#include "ui/LoadingView.h"
#include "ui/MyDebugInfo.h"
#include "ui/WindowPointerEvents.h"

// Brings the root object up in two steps and handles errors nobody caught. The constructor fills
// the statics other layers read (fonts, clip classes, socket flags, stage size) while there is no
// stage yet. Being added to the stage then runs onAddedToStage, which sets up Config::mStage,
// hooks the stage's input and creates MainClass. An uncaught error comes back through
// CoreHooks::uncaughtError and the current pointer, and ends in an alert, a statistic event and an
// error report. detach takes the listeners off again, for the destructor and for closeMainModule
// alike.
Main* Main::current = nullptr;

namespace {

// An announcement (drawn on the classic top layer, over everything) stands
// over the hall's home screen and course maps alone, and only while nothing
// stands over them: it gives way while a window stands in the GPU top layer
// (an alert, the back key's question, a toast, the busy indicator, a dragged
// copy), while the screen is busy or has a window of its own open (the
// profile, account settings, the exit and service windows, a move), and
// over every other screen (customer service, the writing list, a lesson,
// whose whole stage is the child's to watch and touch).
bool announcementGivesWay() {
    // An unset hook counts as an empty top layer, and a child that is present but hidden does not
    // count, so the scene test below decides in both cases.
    if (const auto top = CoreHooks::gpuTopLayer ? CoreHooks::gpuTopLayer() : nullptr)
        for (int i = 0; i < top->numChildren(); ++i)
            if (top->getChildAt(i)->visible()) return true;
    return !HallScenes::standsBare(MySceneManager::Scene());
}

void registerPackagedFont() {
    const auto& files = pf::io::Files::instance();
    const std::filesystem::path packaged = files.roots().application() / Main::kFontFile;
    // Both attempts register under the same name, so text asking for myFont need not know which
    // file was loaded. The second runs when the packaged file fails to register; a font already
    // known by that name skips both.
    if (!pf::gpu::FontLibrary::hasFont(Main::myFont) &&
        !pf::gpu::FontLibrary::registerFont(Main::myFont, packaged))
        pf::gpu::FontLibrary::registerFont(Main::myFont, pf::gpu::FontLibrary::kDefaultFontFile);
}

}  // namespace

// The object has to be owned by a shared_ptr, because onUncaughtError calls shared_from_this.
std::shared_ptr<Main> Main::create() { return std::make_shared<Main>(); }

Main::Main() {
    current = this;
    registerPackagedFont();
    pf::Value fonts = pf::Value::object();
    fonts.set("default", myFont);
    fonts.set("快乐体", myFont);
    Swf::DicFont = fonts;
    // The web-view bridge is reached by name by the launcher's platform
    // object; its registration comes with the module's classes.
    (void)&MyH5View::registerClass;

    Swf::canShowColorFilter = false;
    AlertSmall::Class_AlertMc = ModuleClips::classValue(ModuleClips::kAlertForGet);
    AlertWindow::classOrg = ModuleClips::classValue(ModuleClips::kAlert);
    MgsSocket::useWebSocket = true;
    MgsSocket::websocket_useJson = true;
    MgsSocket::needAutoBadResult = true;
    MgsSocket::needCloseEvent = true;
    MySourceManager::NEWManager = true;
    LayerManager::fit = true;
    LoadingView::Need外部背景图 = true;
    LoadingView::ArrBack = {ModuleClips::classValue(ModuleClips::kLoadingBack)};
    LoadingSmall::class_org = ModuleClips::classValue(ModuleClips::kLoadingSmall);
    Config::TypeFit = 2;
    Config::stageW = 1280;
    Config::stageH = 640;
    Config::playSpeedTrue = 30;
    Config::VerSecond = 1;
    Config::VerMain = 0;
    Config::NameProgram = "Ziver拼音";
    Config::ClassLostContext = ModuleClips::classValue(ModuleClips::kTextureRecover);
    PlayerMain::MC_GonggaoAni = ModuleClips::classValue(ModuleClips::kAnnouncement);
    // Passed as a function, so the answer reflects the screen at the moment it is asked for.
    PlayerMain::announcementsGiveWay = announcementGivesWay;
    ImageNum::SWFDefault = Strings::SWF_Default;

    // The id is kept so that either the first start or detach can remove the listener, whichever
    // comes first.
    addedListener_ = addEventListener(pf::gpu::Event::kAddedToStage, [this](pf::gpu::Event&) { onAddedToStage(); });
}

Main::~Main() {
    detach();
    // Another Main may have taken over current since, and its pointer must survive this
    // destructor.
    if (current == this) current = nullptr;
}

// Runs twice on a normal close, from closeMainModule and then from the destructor. The id, the
// list and the stage pointer are all reset, so the second call finds nothing to do.
void Main::detach() {
    if (addedListener_ != pf::gpu::EventListenerId{}) {
        removeEventListener(pf::gpu::Event::kAddedToStage, addedListener_);
        addedListener_ = {};
    }
    // The stage is held weakly; if it is already gone there is nothing to remove from, and the
    // list is just cleared.
    if (auto stage = stage_.lock())
        for (const auto& [type, id] : stageListeners_) stage->removeEventListener(type, id);
    stageListeners_.clear();
    stage_.reset();
}

void Main::onAddedToStage() {
    // Being taken off the stage and added again must not start the program a second time.
    if (started_) return;
    started_ = true;
    removeEventListener(pf::gpu::Event::kAddedToStage, addedListener_);
    addedListener_ = {};
    pf::classic::Stage* classicStage = stage();
    // Must come before connectInput, whose first size call does nothing while Config::mStage is
    // null. A stage object that is already set is kept.
    if (!Config::mStage && classicStage) Config::mStage = std::make_shared<AppStage>(classicStage->runtime());
    if (classicStage) connectInput(*classicStage);
    Config::playSpeedTrue = 30;
    Config::initF();
    if (Config::OS.find("Windows") != std::string::npos) MyResourceVersion::VerStatic = 998;

    // Goes through current instead of capturing this, so an error raised after the root is gone is
    // dropped and no dead object is called.
    CoreHooks::uncaughtError = [](std::exception_ptr error) {
        if (current) current->onUncaughtError(error);
    };

    MyErrorSend::netURL = std::string();
    MyResourceVersion::NotUpdateGroup = {201, 202};
    // Comes last, so the stage, the input listeners and the error hook are in place when the
    // controller starts.
    MainClass::create();
}

void Main::connectInput(pf::classic::Stage& stage) {
    auto shared = std::static_pointer_cast<pf::classic::Stage>(stage.sharedFromThis());
    stage_ = shared;
    // The classic layers and the on-screen debug log stand on this stage.
    LayerManager::makeLayer = ClassicOverlayLayer::maker(shared);
    MyDebugInfo::stage = shared;
    DebugWindow::stage = shared;
    auto size = [](pf::classic::Stage& s) {
        if (!Config::mStage) return;
        const int w = static_cast<int>(s.stageWidth());
        const int h = static_cast<int>(s.stageHeight());
        // Width 0 marks the full-screen size as not yet taken. If the first call sees 1280 by 640,
        // that is stored; a later change to 1600 by 800 skips this block and goes to resize alone.
        if (Config::mStage->fullScreenWidth == 0) {
            Config::mStage->fullScreenWidth = w;
            Config::mStage->fullScreenHeight = h;
        }
        Config::mStage->resize(w, h);
    };
    // Called once by hand, since the listener below reports later changes, not the present size.
    size(stage);
    pf::classic::Stage* raw = &stage;
    // Each listener is recorded with its type, which is what detach needs to remove it; one added
    // to the stage directly would outlast detach.
    auto add = [this, raw](std::string_view type, pf::gpu::EventDispatcher::Listener listener) {
        stageListeners_.emplace_back(type, raw->addEventListener(type, std::move(listener)));
    };
    // The raw pointer is enough, because the stage itself holds this listener.
    add(pf::gpu::Event::kResize, [raw, size](pf::gpu::Event&) { size(*raw); });
    // Builds the listener for a press or a release. The event's default action is cancelled when
    // dispatchKey returns true; otherwise it goes ahead.
    auto key = [](bool down) {
        return [down](pf::gpu::Event& e) {
            auto* k = dynamic_cast<pf::classic::KeyboardEvent*>(&e);
            if (!k || !Config::mStage) return;
            if (Config::mStage->dispatchKey(down, static_cast<int>(k->keyCode))) k->preventDefault();
        };
    };
    add(pf::classic::KeyboardEvent::kKeyDown, key(true));
    add(pf::classic::KeyboardEvent::kKeyUp, key(false));
    add(pf::classic::MouseEvent::kMouseWheel, [](pf::gpu::Event& e) {
        if (auto* m = dynamic_cast<pf::classic::MouseEvent*>(&e))
            WindowPointerEvents::dispatchWheel(m->stageX, m->stageY, m->delta);
    });
    add(pf::classic::MouseEvent::kRightMouseDown, [](pf::gpu::Event& e) {
        if (auto* m = dynamic_cast<pf::classic::MouseEvent*>(&e))
            WindowPointerEvents::dispatchRightClick(m->stageX, m->stageY);
    });
    add(pf::classic::MouseEvent::kMouseUp, [](pf::gpu::Event&) {
        if (Config::mStage) Config::mStage->dispatchMouseUp();
    });
}

// ----- uncaught errors -----

Main::ErrorText Main::describe(std::exception_ptr error) {
    // Rethrowing is how the type behind the exception_ptr is recovered. Handlers are tried in
    // order, so ScriptError must stay first. A ScriptError "bad id" gives type "bad id" and trace
    // "ArgumentError: bad id"; a std::runtime_error "bad id" gives type "0" and trace "Error: bad
    // id".
    ErrorText text;
    try {
        // std::rethrow_exception must not be given a null pointer, so null falls through to the
        // unknown-error text.
        if (error) std::rethrow_exception(error);
        text.type = "0";
        text.trace = "Error: 未知错误";
    } catch (const pf::ScriptError& e) {
        // Raised by the app's own checks (Config.onThrowError): an argument
        // error without a number, reported by its message.
        text.type = e.what();
        text.trace = std::string("ArgumentError: ") + e.what();
    } catch (const std::exception& e) {
        text.type = "0";
        text.trace = std::string("Error: ") + e.what();
    } catch (...) {
        text.type = "0";
        text.trace = "Error: 未知错误";
    }
    return text;
}

std::string Main::cutTrace(const std::string& trace) {
    // Counts line breaks: a trace with fewer than kTraceFrames of them is returned whole. Just the
    // alert uses the cut text; the error report sends the full trace.
    if (Tool_StringBuild::haveCharNum(trace, "\n") >= kTraceFrames)
        return Tool_StringBuild::sliceStrWithChar(trace, "\n", kTraceFrames);
    return trace;
}

void Main::onUncaughtError(std::exception_ptr error) {
    parser::Script::init(pf::Value(std::static_pointer_cast<pf::Host>(shared_from_this())));
    if (isErroring) return;
    // Set before the clean-up and the alert, so a further error raised by either, or while the
    // alert is open, stops at the test above. The alert's button clears it.
    isErroring = true;
    if (MainManager::_instence) MainManager::_instence->clearF();

    const ErrorText text = describe(error);
    AlertWindow::Request request;
    request.str = std::string(Strings::ALERT_ErrorTitle) + "\n" + cutTrace(text.trace);
    // This object keeps the alert in errorAlert_, so a strong pointer in the alert's callback
    // could keep both alive. The restart runs even when the root is gone.
    std::weak_ptr<Main> weak = std::static_pointer_cast<Main>(shared_from_this());
    request.fok = pf::Value(pf::Fn::make([weak] {
        if (auto self = weak.lock()) self->isErroring = false;
        Config::onRestart();
    }));
    // Outside the alert queue nothing else holds it.
    errorAlert_ = AlertWindow::showSimpleF(request, true);

    // An error can come before there is a player; it is then reported with id 0 and an empty login
    // name.
    const std::shared_ptr<PlayerDefault>& player = PlayerDefault::player;
    const int uid = player ? player->ID : 0;
    pf::Value status = pf::Value::object();
    status.set("UID", std::to_string(uid));
    status.set("DC", Config::Platform);
    // The type becomes part of the event name: an ordinary exception counts under "Error_0", a
    // ScriptError under its own message.
    MyStatisticManager::customEvent("Error_" + text.type, status);
    MyErrorSend::onSendObject(text.type, uid, player && player->LoginName ? *player->LoginName : std::string(),
                              Config::Platform, text.trace);
}
