// The application controller: start-up, logo and preload, restart teardown
// and the two lesson commands.
#include "app/MainClass.h"

#include "app/StandInScene.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/layers/LayerManager.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "bundle/view/TmpMovieClip_Ori.h"
#include "core/Config.h"
#include "core/MainManager.h"
#include "core/MySceneManager.h"
#include "core/Strings.h"
#include "core/tools/Tool_Function.h"
#include "engine/foundation/Util.h"
#include "fight/FightHooks.h"
#include "hall/HallScenes.h"
#include "account/AccountClasses.h"
#include "hall/HallScreens.h"
#include "hall/HallSettings.h"
#include "hall/Hall_chart.h"
#include "hall/View_Home.h"
#include "hall/View_Map.h"
#include "lesson/View_Animate.h"
#include "lesson/View_GameMain.h"
#include "net/CMD102.h"
#include "net/MgsSocket.h"
#include "net/MyStatisticManager.h"
#include "net/NetMessageModel.h"
#include "net/NetResult.h"
#include "net/NetSettings.h"
#include "net/PlayerMain.h"
#include "net/SData.h"
#include "net/StatisticSettings.h"
#include "platform/classic/LoadedModule.h"
#include "platform/classic/MovieClip.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Json.h"
#include "platform/runtime/LogOutput.h"
#include "ui/AlertWindow.h"
#include "ui/ClassicClips.h"
#include "ui/LoadingSmall.h"
#include "ui/MyCustomWindow.h"
#include "ui/MyDebugInfo.h"
#include "ui/MyTextInput.h"
#include "ui/MyViewBtnController.h"
#include "bundle/sound/MySoundManager.h"

// An owning reference with static lifetime: the controller lives at least until this is
// reassigned, so its callbacks can hold weak pointers and still find it.
std::shared_ptr<MainClass> MainClass::instance;

namespace {

constexpr int kLessonCommand = 102;

// The preload list: the first screens' bundles and the shared sounds.
pf::Value preloadList() {
    // Each entry is a pair of name and type, for example ["SWF_Default", "swf"]; logoStep() hands
    // the whole list to addTexture().
    pf::Value list = pf::Value::array();
    auto add = [&list](const std::string& name, const char* type) {
        list.asArray()->push(pf::Value::array({pf::Value(name), pf::Value(type)}));
    };
    // The literals are wrapped in std::string because a braced list in a range-for needs one
    // element type, and the Strings entries are not literals.
    for (const std::string& name : {std::string("SWF_Default"), std::string("SWF_xuanzhetouxiang"),
                                    std::string("SWF_denglujiemian"), std::string("SWF_Update"),
                                    std::string("SWF_jiazai"), Strings::SWF_Home, std::string("SWF_GameMain"),
                                    Strings::SWF_HomeTmp})
        add(name, "swf");
    for (const char* sound : {"dianjianniu", "zhengque", "cuowu", "datingyinyue", "youxiyinyue", "tongguanyinyue",
                              "chenggong_01", "chenggong_02", "chenggong_03"})
        add(sound, "mp3");
    return list;
}

void print(const std::string& line) { pf::LogOutput::write(line); }

// A switch with the fade: Effect is set for this switch only.
void fadeTo(const pf::Value& scene) {
    MySceneManager::Effect = pf::Value(true);
    MySceneManager::setScene(scene);
    // The flag is shared by all scene switches. Left set, it would also give the fade to the plain
    // setScene() calls, such as the one that opens the login screen in check().
    MySceneManager::Effect = pf::Value::null();
}

// Installed as HallScenes::fallback by construct(). Only the first argument is kept, as text; with
// no arguments the text is empty and the log line shows the name alone.
pf::Value standIn(std::string_view name, std::span<const pf::Value> args) {
    const std::string argument = args.empty() ? std::string() : args[0].toString();
    print("占位画面：" + std::string(name) + (argument.empty() ? "" : " " + argument));
    return pf::Value(std::static_pointer_cast<pf::Host>(StandInScene::create(std::string(name), argument)));
}

// The screen registered under `name` (made with the argument when there is
// one), or a stand-in when nothing registers that name.
pf::Value scene(const std::string& name, const std::string& argument = {}) {
    // The array lives on this stack frame and the span merely points into it, so it is valid for
    // the duration of the make() call. An empty argument is passed as no argument at all, not as
    // an empty string.
    const pf::Value args[] = {pf::Value(argument)};
    return HallScenes::make(name, argument.empty() ? std::span<const pf::Value>() : std::span<const pf::Value>(args));
}

// A new course map of a subject.
pf::Value courseMap(const std::string& subject) {
    return pf::Value(std::static_pointer_cast<pf::Host>(View_Map::create(subject)));
}

}  // namespace

void MainClass::installHallScreens() {
    // Each link builds its screen when it is called, not here, so the name is looked up at that
    // moment and every call asks for a new screen.
    HallScreens::home = [] { return scene("View_Home"); };
    HallScreens::licence = [](const pf::Value&) { return scene("View_Licence"); };
    HallScreens::customer = [] { return scene("View_customer"); };
    HallScreens::pinyinWrite = [] { return scene("View_PinYinWrite"); };
    HallScreens::pinyinCard = [] { return scene("View_PinYinCard"); };
    HallScreens::practice = [] { return scene("View_Practice"); };
    HallScreens::checkBGM = [] { View_Home::checkBGM(); };
    HallScreens::stopBGM = [] { View_Home::stopBGM(); };
    // The link's signature carries a string, but the answer is the same for every value of it.
    HallScreens::filingNumber = [](const std::string&) { return HallSettings::filingNumber; };
    installAccountScreens();
}

namespace {

// A reply that is not an object counts as a failure; testing that first keeps get() away from null
// or plain values.
bool succeeded(const pf::Value& reply) { return reply.isObject() && reply.get("结果").toBoolean(); }

}  // namespace

// ----- server and names -----

MainClass::Ports MainClass::portsFor(const std::string& productName) {
    // Names are compared whole, and any other name, the empty one included, falls through to the
    // last pair. The braces follow the order of Ports: http first, then ws.
    if (productName == "Ziver算术") return {43001, 43000};
    if (productName == "Ziver拼音") return {40001, 40000};
    return {53001, 53000};
}

// The lesson number is the id counted from base and padded to two digits; the step is not padded.
// With subject "拼音" and base 100, id 103 at step 0 gives "拼音-03-0", and id 112 at step 2 gives
// "拼音-12-2".
std::string MainClass::statisticName(const std::string& subject, int id, int base, int step) {
    const int number = id - base;
    std::string name = subject + (number < 10 ? "-0" : "-") + std::to_string(number);
    return name + "-" + std::to_string(step);
}

// ----- construction and start -----

void MainClass::installLessonRoute() {
    // These links call static functions and capture nothing, so they do not depend on the lifetime
    // of a controller object.
    LessonRoute::startClass = [](int id, const pf::Value& funBad, const pf::Value& funSuc, bool start) {
        onStartClass(id, funBad, funSuc, start);
    };
    LessonRoute::completeStep = [](const pf::Value& fun) { onCompleteStep(fun); };
    LessonRoute::courseMap = [](const std::string& subject) { return courseMap(subject); };
}

std::shared_ptr<MainClass> MainClass::create() {
    instance = std::shared_ptr<MainClass>(new MainClass());
    // A second step after the constructor, because construct() calls shared_from_this(), which
    // works only once a shared_ptr owns the object.
    instance->construct();
    return instance;
}

MainClass::~MainClass() = default;

void MainClass::construct() {
    // The fallback, the lesson route and the hall links are all in place before start(), since
    // start-up ends in a scene() call that relies on them.
    HallScenes::fallback = standIn;
    installLessonRoute();
    SwfMovieClip::FPS_default = 30;
    // The 1000.0 keeps the division in floating point: a speed of 60 gives about 16.67, where
    // whole numbers would give 16.
    SwfMovieClip::TimeFrame = 1000.0 / Config::playSpeedTrue;
    Config::mainClassInstance = pf::Value(std::static_pointer_cast<pf::Host>(shared_from_this()));
    // Config keeps the restart function beyond this call. A weak pointer lets it do nothing once
    // the controller is gone, instead of keeping the controller alive.
    std::weak_ptr<MainClass> weak = std::static_pointer_cast<MainClass>(shared_from_this());
    Config::FunRestart = pf::Fn::make([weak] {
        if (auto self = weak.lock()) self->on重启();
    });
    installHallScreens();
    start();
    // A substring search, so a system string that carries a version after the name matches too.
    if (Config::OS.find("Windows") != std::string::npos) MgsSocket::debug = true;
    // The socket gets a function that logs in again with the player's stored login data and then
    // runs the continuation it was given. The login result is logged but does not decide whether
    // the continuation runs.
    MgsSocket::FunSendWhenClose = pf::Fn::make([](const pf::Value& continuation) {
        print("断网状态下发送指令，先开始重连和登陆");
        NetMessageModel::getInstance().onStaticLogin(
            PlayerMain::getPlayer().getLoginData(), pf::Value(pf::Fn::make([continuation](const pf::Value& result) {
                // stringify() may yield nothing for a value without a JSON form; the log then
                // shows its plain text.
                print("重连" + pf::Json::stringify(result).value_or(result.toString()));
                Tool_Function::onRunFunction(continuation);
            })),
            true);
    });
}

void MainClass::start() {
    // start() runs again after a restart without a reload. Lowering the guard here lets the next
    // tearDown() do its work instead of returning at once.
    tornDown_ = false;
    // The result is dropped; the call makes sure the model exists before its Dic is written below.
    NetMessageModel::getInstance();
    const Ports ports = portsFor(Config::NameProgram);
    // Name, host and both ports are filled in before urlhttp() is read for the client URL, which
    // would otherwise be built from the previous values.
    NetMessageModel::Dic->name = std::string(NetMessageModel::kProductionTable);
    NetMessageModel::Dic->ip = NetSettings::gameHost(Config::NameProgram);
    NetMessageModel::Dic->port_http = NetSettings::gameHttpPort(ports.http);
    NetMessageModel::Dic->port_ws = NetSettings::gameWsPort(ports.ws);
    // The engine's batched game client talks to the same server's "/client".
    Util::clientURL = pf::Value::array({pf::Value(NetMessageModel::Dic->urlhttp() + "/client")});
    Util::updateSaveServerURL("");
    FightHooks::connectGameClient();
    // The player service handles the server's pushes from the first connection on.
    PlayerMain::getPlayer();

    MainManager::getInstence().init(Config::mStage);
    MgsSocket::CMDHeart = kStatisticsHeartbeat;
    MyStatisticManager::init(StatisticSettings::key());
    std::weak_ptr<MainClass> weak = std::static_pointer_cast<MainClass>(shared_from_this());
    // start() does not wait for the GPU layer. Start-up goes on in logoStep() when initGpu() calls
    // back, and stops quietly if the controller has gone by then.
    Config::initGpu(pf::Fn::make([weak] {
        if (auto self = weak.lock()) self->logoStep();
    }));
}

// ----- logo and preload -----

void MainClass::logoStep() {
    MyDebugInfo::Col = 0;
    // Both flags go down before the preload and the logo are set off. A failed logo load reports
    // its end from inside its own callback; lowering a flag after that would lose the report, and
    // check() would never pass.
    isLoaded = false;
    isAniend = false;
    std::weak_ptr<MainClass> weak = std::static_pointer_cast<MainClass>(shared_from_this());
    MySourceManager::getInstance().addTexture(preloadList(), pf::Value(pf::Fn::make([weak] {
                                                  if (auto self = weak.lock()) self->loadedEnd();
                                              })));
    // The sound named here is one of those in preloadList(), so it is requested before any button
    // needs it.
    MyViewBtnController::Dic_BtnSound = pf::Value::object({{"默认", pf::Value("dianjianniu")}});

    Tool_SpriteUtils::getOrgSwfAsMc("LogoAni", [this, weak](const std::shared_ptr<pf::classic::LoadedModule>& movie) {
        // Stays null when the movie did not load, has no usable root class, or fails while being
        // constructed. All these cases meet in the test below and skip the logo, so start-up still
        // reaches the login screen.
        std::shared_ptr<pf::classic::MovieClip> mc;
        if (movie) {
            const pf::ClassRecord* root = movie->rootClass().empty() ? nullptr : movie->findClass(movie->rootClass());
            try {
                if (root && root->constructible()) mc = root->construct().asHost<pf::classic::MovieClip>();
            } catch (...) {
                mc = nullptr;
            }
        }
        if (!mc) {
            // The module was not yet stored in logoModule_, so destroyLogo() would not unload it;
            // it has to be done here.
            if (movie) movie->unload();
            aniEnd();
            return;
        }
        // The module is kept for as long as the clip made from it is shown; destroyLogo() releases
        // both.
        logoModule_ = movie;
        logo_ = TmpMovieClip_Ori::create(mc, pf::Fn::make([weak] {
                                             if (auto self = weak.lock()) self->aniEnd();
                                         }),
                                         "手动");
        // Half the difference between the real and the design height: a real height of 800 against
        // 720 puts the logo at 40. The cast makes the subtraction a floating-point one.
        logo_->setY((Config::stageRealH - static_cast<double>(Config::stageH)) / 2);
        // Centres the logo by moving it left by half its excess width: 1400 wide on a stage of
        // 1280 moves 60 to the left. A narrower clip gives a negative excess and moves right.
        logo_->setX(logo_->x() - (logo_->width() - Config::stageW) / 2);
        if (auto layer = ClassicClips::viewLayer()) layer->addChild(logo_);
        // The two functions below are handed to Config, so they hold the clip weakly and do not
        // keep it alive after destroyLogo().
        std::weak_ptr<TmpMovieClip_Ori> holder = logo_;
        logoPlay_ = pf::Fn::make([holder] {
            if (auto h = holder.lock()) h->playF();
        });
        logoStop_ = pf::Fn::make([holder] {
            if (auto h = holder.lock()) h->stopF();
        });
        // The logo pauses while the app is inactive and resumes when it is active again. Both
        // functions are kept as members because removing them takes the same objects that were
        // added.
        Config::addActiveFun(logoPlay_);
        Config::addDeActiveFun(logoStop_);
    });
}

void MainClass::aniEnd() {
    // The end can be reported by the clip or by a failed load; only the first report in a start-up
    // counts.
    if (isAniend) return;
    Config::Log("----aniF");
    // Taken off as soon as the animation has ended, though the logo may stay up until the preload
    // is done. Otherwise a return to the app in that time would call playF() on the finished logo.
    if (logoPlay_) Config::removeActiveFun(logoPlay_);
    if (logoStop_) Config::removeDeActiveFun(logoStop_);
    isAniend = true;
    check();
}

void MainClass::loadedEnd() {
    // The counterpart of aniEnd(): the two may finish in either order, and whichever comes last
    // gets through check().
    if (isLoaded) return;
    Config::Log("----loadedF");
    isLoaded = true;
    check();
}

void MainClass::destroyLogo() {
    // Reached both from check() and from tearDown(). Every part is tested and then emptied, so a
    // second call finds nothing left to do.
    if (logoPlay_) Config::removeActiveFun(logoPlay_);
    if (logoStop_) Config::removeDeActiveFun(logoStop_);
    logoPlay_ = {};
    logoStop_ = {};
    if (logo_) {
        // The clip goes before the module is unloaded, since its class comes from that module.
        logo_->destroyF();
        logo_.reset();
    }
    if (logoModule_) {
        // Moving the pointer out empties the member before unload() runs, so a call that comes
        // back here meanwhile does not unload the module twice.
        auto module = std::move(logoModule_);
        module->unload();
    }
}

void MainClass::check() {
    // Passes once per start-up: the preload and the logo must both be done, and isProgress,
    // cleared below, turns away later calls.
    if (!isLoaded || !isAniend || !isProgress) return;
    destroyLogo();
    // Must be cleared before on重启() is called. While it is set, that function only notes the
    // request and returns, so the waiting restart would never run.
    isProgress = false;
    if (isWaiteRestart) {
        on重启();
        return;
    }
    MySceneManager::setScene(scene("View_Login_Plus"));
}

// ----- restart -----

void MainClass::on重启() {
    if (isProgress) {
        // Start-up finishes first; its end runs the one restart.
        isWaiteRestart = true;
        return;
    }
    // tearDown() calls into many other objects; if one of them asks for a restart, the request
    // ends here instead of starting a second teardown inside the first.
    if (restarting_) return;
    restarting_ = true;
    // The request is used up now. Left set, it would make check() restart again at the end of the
    // next start-up.
    isWaiteRestart = false;
    tearDown();
    restarting_ = false;
    // When a reload function is set, it takes over and this object does not start again. Without
    // one, the same controller runs start() once more.
    if (Config::FunReloadSwf) {
        Config::FunReloadSwf();
        return;
    }
    // Raised before start(), because check() returns early without it and the login screen would
    // never open.
    isProgress = true;
    start();
}

void MainClass::tearDown() {
    // Both a restart and an unload come through here; whichever is second does nothing until
    // start() lowers the flag.
    if (tornDown_) return;
    tornDown_ = true;
    destroyLogo();
    LoadingSmall::removeF();
    if (MainManager::_instence) MainManager::_instence->destroyF();
    LayerManager::getInstence().destroyF();
    if (LayerGpuManager::instance) LayerGpuManager::instance->destroyF();
    MyTextInput::DestroyALL();
    // existingInstance(), like the hasPlayer() and exists() tests below, asks without creating, so
    // teardown does not make a service only to destroy it.
    if (MgsSocket* socket = MgsSocket::existingInstance()) socket->destroyF();
    if (PlayerMain::hasPlayer()) PlayerMain::getPlayer().destroyF();
    View_Home::stopBGM();
    Hall_chart::restoreDefaults();
    if (MySoundManager::exists()) MySoundManager::instance().destroyF();
    // The GPU display is closed only after the layer manager that works on it has been destroyed
    // above.
    Config::closeGpu();
    // These statics outlive the teardown when no reload follows, so they are emptied by hand; the
    // next session would otherwise begin with the data of the last one.
    SData_Mission::instance.reset();
    SData_Class::instance.reset();
    SData_Chat::instance.reset();
    View_Map::lastClassStep.clear();
}

// ----- lessons -----

void MainClass::openCourseMap(const std::string& subject) {
    // An empty subject stands for whatever LessonRoute::subject() returns at the time of the call.
    fadeTo(courseMap(subject.empty() ? LessonRoute::subject() : subject));
}

pf::Value MainClass::lessonRecord(int id) {
    const pf::Value subject = SData_Class::getInstance().Dic.get(std::string_view(LessonRoute::subject()));
    // The records are keyed by subject and then by the id as text: id 103 is found under "103".
    // The temporary string lives until the end of the statement, which is long enough for the
    // view.
    return subject.get(std::string_view(std::to_string(id)));
}

void MainClass::sendRecord(const std::string& type) {
    PlayerMain::getPlayer().onSendCustomRecord(type);
}

// The lesson did not start (refused, or no answer): the notice window, whose
// exit opens the course map of the same subject; every button closes it.
void MainClass::showStartNotice() {
    MyCustomWindow::create(Strings::SWF_Notice, pf::Value("spr_view2"),
                           pf::Value(pf::Fn::make([](const pf::Value& btn) {
                               // The subject is read when the button is pressed, not when the
                               // window opens.
                               if (btn.toString() == "btn_exit") MySceneManager::setScene(courseMap(LessonRoute::subject()));
                           })));
}

void MainClass::onStartClass(int id, const pf::Value& funBad, const pf::Value& funSuc, bool start) {
    (void)funBad;
    // Without start the step is left as it stands, so a caller going on to a later step sets
    // nowStep before the call.
    if (start) nowStep = 0;
    print("发送开始步骤：" + std::to_string(nowStep));
    // Looked up before sending and captured by the listener, so the reply works with the record of
    // the lesson that was asked for even if the current subject changes meanwhile.
    const pf::Value record = lessonRecord(id);
    auto cmd = std::make_shared<CMD102>();
    cmd->writeValue_Dic("操作", pf::Value("开始课程"));
    cmd->writeValue_Dic("课程id", pf::Value(id));
    cmd->writeValue_Dic("步骤", pf::Value(nowStep));
    cmd->funAddListener(pf::Value(pf::Fn::make([id, record, funSuc](const pf::Value& reply) {
                            LoadingSmall::removeF();
                            if (!succeeded(reply)) {
                                showStartNotice();
                                return;
                            }
                            // Set only after the server has accepted; a refused start leaves the
                            // previous lesson id in place.
                            nowClass = id;
                            const std::string subject = LessonRoute::subject();
                            const int base = SData_Class::getInstance().Dic.get("beginClasses").get(std::string_view(subject)).toInt32();
                            missionStatisticName = statisticName(subject, id, base, nowStep);
                            MyStatisticManager::onStartMission(pf::Value(missionStatisticName));
                            const pf::Value steps = record.get("步骤");
                            const pf::Value entry = steps.get(pf::Value(nowStep));
                            // The entry's type decides the screen. A string is played by
                            // View_Animate and the handler ends there, so funSuc is not called for
                            // such a step; anything else is treated as a mission step.
                            if (entry.isString()) {
                                fadeTo(pf::Value(std::static_pointer_cast<pf::Host>(View_Animate::create(entry.toString()))));
                                sendRecord("StartLearn_" + std::to_string(id));
                                return;
                            }
                            // The first mission step of the lesson starts its mission record.
                            int firstMission = -1;
                            // For steps of a string followed by two objects this finds index 1, so
                            // the record is sent at step 1 and not at step 2. If there is no list
                            // or it holds only strings, -1 remains, which no step counted from 0
                            // equals.
                            if (const auto* list = steps.asArray().get())
                                for (std::size_t i = 0; i < list->length(); ++i)
                                    if (!list->get(i).isString()) {
                                        firstMission = static_cast<int>(i);
                                        break;
                                    }
                            if (nowStep == firstMission) sendRecord("StartMission_" + std::to_string(id));
                            // A caller that passes funSuc decides itself what follows; only
                            // without it does the game screen open here.
                            if (funSuc.isNullish())
                                fadeTo(pf::Value(std::static_pointer_cast<pf::Host>(View_GameMain::create())));
                            else Tool_Function::onRunFunction(funSuc);
                        })),
                        true);
    cmd->sendF(true, true);
}

// The position and the statistics name are handed over by value at this moment, so later changes
// to the shared variables do not reach the pending command.
void MainClass::onCompleteStep(const pf::Value& fun) { sendCompleteStep(nowClass, nowStep, missionStatisticName, fun); }

// The step is the one played when it was solved: the reply (or a new try)
// may come after the screen has gone on to the next step.
void MainClass::sendCompleteStep(int lesson, int step, const std::string& statistic, const pf::Value& fun) {
    print("发送完成步骤：" + std::to_string(step));
    auto cmd = std::make_shared<CMD102>();
    cmd->writeValue_Dic("操作", pf::Value("完成步骤"));
    cmd->writeValue_Dic("课程id", pf::Value(lesson));
    cmd->writeValue_Dic("步骤", pf::Value(step));
    cmd->funAddListener(pf::Value(pf::Fn::make([lesson, step, statistic, fun](const pf::Value& reply) {
                            Config::Log("收到102完成步骤结果：", reply);
                            if (!succeeded(reply)) {
                                LoadingSmall::removeF();
                                const std::string reason = reply.get("失败原因").toString();
                                if (reason == NetResult::kCannotReachServer) {
                                    // No answer came (the server went away, the
                                    // wait ran out): the step is kept. OK sends
                                    // it again, the channel connecting and logging
                                    // in first; Cancel leaves as a refused step does.
                                    AlertWindow::showF(reason, pf::Value::null(),
                                                       pf::Value(pf::Fn::make([lesson, step, statistic, fun] {
                                                           // Sends a new command with the same four values. If
                                                           // that one gets no answer either, its listener shows
                                                           // this alert again, so the user can repeat it any
                                                           // number of times.
                                                           sendCompleteStep(lesson, step, statistic, fun);
                                                       })),
                                                       pf::Value::null(), true, pf::Value(pf::Fn::make([] {
                                                           MySceneManager::setScene(scene("View_Home"));
                                                       })));
                                    return;
                                }
                                // Any other reason is final: the alert is shown and the home
                                // screen opens at once, without waiting for a button.
                                AlertWindow::showF(reason);
                                MySceneManager::setScene(scene("View_Home"));
                                return;
                            }
                            MyStatisticManager::onFinishMission(pf::Value(statistic));
                            if (step == 0) sendRecord("FinishLearn_" + std::to_string(lesson));
                            // The lesson's last step finishes its mission record.
                            const pf::Value steps = lessonRecord(lesson).get("步骤");
                            const auto list = steps.asArray();
                            // With four steps in the list only step 3 qualifies. The length is
                            // tested first, so a missing or empty list sends nothing, and it is
                            // cast to int before the subtraction to keep the comparison signed.
                            if (list && list->length() > 0 && step == static_cast<int>(list->length()) - 1)
                                sendRecord("FinishMission_" + std::to_string(lesson));
                            // Only an absent reward is left out of the call; a reward that is
                            // present but null is still passed to fun.
                            const pf::Value reward = reply.get("领奖");
                            if (!reward.isUndefined()) Tool_Function::onRunFunction(fun, reward);
                            else Tool_Function::onRunFunction(fun);
                        })),
                        true);
    cmd->sendF(true, true);
}

// ----- registration -----

void MainClass::restoreDefaults() {
    // Undoes the static links made by construct(), so that none of them still points at this
    // module's functions afterwards. The controller itself is not touched.
    LessonRoute::restoreDefaults();
    HallScreens::clear();
    HallScenes::fallback = nullptr;
}

void MainClass::registerClass(pf::ModuleClasses& module) {
    // The lambda for onStartClass lists all four parameters; the default start = false applies to
    // direct C++ calls and is not part of the registered function.
    module.add("MainClass")
        .staticVar("nowClass", nowClass)
        .staticVar("nowStep", nowStep)
        .staticVar("missionStatisticName", missionStatisticName)
        .staticMethod("onStartClass", pf::Fn::make([](int id, const pf::Value& funBad, const pf::Value& funSuc,
                                                      bool start) { onStartClass(id, funBad, funSuc, start); }))
        .staticMethod("onCompleteStep", pf::Fn::make([](const pf::Value& fun) { onCompleteStep(fun); }));
}
