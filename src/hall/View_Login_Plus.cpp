/*
 * Runs the opening sequence of the main module as a chain of callbacks: player data, an optional
 * platform sign-in, the game login, the resource update, then the first scene. The stage and the
 * attempt number guard the chain: callbacks capture the number when they are made and drop out
 * when it or the stage no longer fits. A frame-delay watchdog runs beside the login and the update
 * and turns silence into the same alert and retry as a failure. A retry goes back to the platform
 * hook, so the login is repeated even when it was the update that failed.
 */
#include "hall/View_Login_Plus.h"

#include "bundle/source/MySourceManager.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/Config.h"
#include "core/MainManager.h"
#include "core/MainManagerOne.h"
#include "core/MyEventManagerOne.h"
#include "core/tools/Tool_Function.h"
#include "core/util/LSOManager.h"
#include "hall/HallScenes.h"
#include "hall/View_Home.h"
#include "hall/View_update.h"
#include "net/MyH5View.h"
#include "net/MyResourceVersion.h"
#include "net/MyStatisticManager.h"
#include "net/NetMessageModel.h"
#include "net/PlayerMain.h"
#include "ui/AlertWindow.h"
#include "ui/LoadingSmall.h"
#include "ui/MyViewAllCompsController.h"

namespace {

constexpr int kUpdateGroup = 0;

// A reply that is no object counts as a failed login.
bool succeeded(const pf::Value& reply) { return reply.isObject() && reply.get("结果").toBoolean(); }

}  // namespace

std::shared_ptr<View_Login_Plus> View_Login_Plus::create() {
    std::shared_ptr<View_Login_Plus> screen(new View_Login_Plus());
    // The frame delays need the main manager; without it mmo_ stays null and arm() starts no wait.
    if (MainManager::_instence) screen->mmo_ = std::make_unique<MainManagerOne>();
    std::weak_ptr<View_Login_Plus> weak = screen;
    PlayerMain::getPlayer().initF(pf::Value(pf::Fn::make([weak] {
        if (auto self = weak.lock(); self && !self->destroyed_) self->start();
    })));
    return screen;
}

View_Login_Plus::~View_Login_Plus() = default;

// An unlisted product name gives the home screen with an empty argument, which onUpdateEnd()
// passes on as no argument at all.
std::pair<std::string, std::string> View_Login_Plus::firstScene(const std::string& productName) {
    if (productName == "Ziver算术") return {"View_Map", "数学"};
    if (productName == "Ziver拼音") return {"View_Map", "拼音"};
    return {"View_Home", ""};
}

void View_Login_Plus::start() {
    LoadingSmall::showF();
    loadingShown_ = true;
    if (MySourceManager::instance)
        sprView_ = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
            MySourceManager::getInstance().getSprFromSwf(kSwf, kSprite));
    // An empty sprite stands in for a missing background, so the button controller and the login
    // still have a container to work on.
    if (!sprView_) {
        Config::Log("登录界面缺少" + std::string(kSprite));
        sprView_ = std::make_shared<pf::gpu::Sprite>();
    }
    addChild(sprView_);
    Tool_ViewFit::onViewFitF(sprView_);
    ac_ = MyViewAllCompsController::create(sprView_);
    ac_->onVisibleBtn("btn_开始", false);

    if (LSOManager::get(kAutoLoginKey).toBoolean()) {
        // The flag serves once: it is deleted before the login, so a retry or the next start goes
        // through the platform hook.
        LSOManager::del(kAutoLoginKey);
        login();
        return;
    }
    runPlatformHook();
}

// Keeps the attempt number, which login() then raises. A hook that calls its continuation twice is
// thus heard once: made at attempt 0, the first call moves to attempt 1 and the second no longer
// matches.
void View_Login_Plus::runPlatformHook() {
    if (destroyed_) return;
    stage_ = Stage::LoggingIn;
    // The hook's continuation is an answer like any other: it is awaited.
    arm(kLoginWaitFrames);
    const int attempt = attempt_;
    std::weak_ptr<View_Login_Plus> weak = weakSelf();
    pf::Value continuation(pf::Fn::make([weak, attempt] {
        auto self = weak.lock();
        if (!self || self->destroyed_ || attempt != self->attempt_ || self->stage_ != Stage::LoggingIn) return;
        Config::Log("第三方登录成功，开始登录游戏");
        self->login();
    }));
    if (const std::shared_ptr<pf::Host> platform = Config::PF.asHost(); platform && platform->hasProperty("onLogin")) {
        platform->callMethod("onLogin", std::span<const pf::Value>(&continuation, 1));
        return;
    }
    // Without an "onLogin" on the platform the same continuation is run from here, so both ways
    // enter login() through the same checks.
    Tool_Function::onRunFunction(continuation);
}

void View_Login_Plus::login() {
    if (destroyed_) return;
    // Raised before arm() and before the callback is made, since both capture the number; the
    // hook's continuation becomes stale here.
    ++attempt_;
    stage_ = Stage::LoggingIn;
    arm(kLoginWaitFrames);
    PlayerMain& player = PlayerMain::getPlayer();
    const pf::Value device = Config::DeviceInfos.get(PlayerDefault::kDeviceKey);
    player.LoginName = device.isNullish() ? std::string() : device.toString();
    player.LoginPass = std::string();
    const int attempt = attempt_;
    std::weak_ptr<View_Login_Plus> weak = weakSelf();
    NetMessageModel::getInstance().onStaticLogin(player.getLoginData(),
                                                 pf::Value(pf::Fn::make([weak, attempt](const pf::Value& reply) {
                                                     if (auto self = weak.lock()) self->onLoginReply(attempt, reply);
                                                 })),
                                                 false);
}

void View_Login_Plus::onLoginReply(int attempt, const pf::Value& reply) {
    // The stage is checked as well because the update keeps the login's number: a second reply to
    // the same login would match the number but find the stage at Updating.
    if (destroyed_ || attempt != attempt_ || stage_ != Stage::LoggingIn) return;
    disarm();
    Config::Log("登录结果：", reply);
    if (!succeeded(reply)) {
        const pf::Value reason = reply.get("失败原因");
        alertAndRetry(kLoginFailed + (reason.isNullish() ? std::string(kNoAnswer) : reason.toString()));
        return;
    }
    PlayerMain& player = PlayerMain::getPlayer();
    // The account is stored after a successful reply, so a failed login leaves the stored one as
    // it was.
    PlayerDefault::writeStoredLogin(player.LoginName.value_or(""), player.LoginPass.value_or(""));
    // The statistics below open the background page, before the player push
    // has brought the id: the page takes it from the reply.
    if (const pf::Value uid = reply.get("uid"); uid.isNumber() && uid.toNumber() > 0)
        MyH5View::addBGInitValue("uid", uid);
    if (reply.get("新玩家").toBoolean()) {
        player.isRegist = true;
        MyStatisticManager::onRegistF();
    }
    MyStatisticManager::onLoginF();
    ac_->onVisibleOneChild("combo_1", false);
    ac_->onVisibleBtn("btn_开始", false);
    startUpdate();
}

void View_Login_Plus::startUpdate() {
    stage_ = Stage::Updating;
    arm(kUpdateWaitFrames);
    const int attempt = attempt_;
    std::weak_ptr<View_Login_Plus> weak = weakSelf();
    if (MainManager::_instence) {
        // Download progress shows the update is alive: the wait starts again.
        meo_ = std::make_unique<MyEventManagerOne>();
        meo_->addListenerF(MyResourceVersion::EVENT_Progress, pf::Value(pf::Fn::make([weak, attempt] {
                               auto self = weak.lock();
                               if (self && attempt == self->attempt_ && self->stage_ == Stage::Updating)
                                   self->arm(kUpdateWaitFrames);
                           })));
    }
    // The gate may call back before create() returns. gate_ is still null then, so onUpdateEnd()
    // takes a failure as not alerted and shows this screen's own alert.
    auto gate = View_update::create(
        [weak, attempt](bool ok) {
            if (auto self = weak.lock()) self->onUpdateEnd(attempt, ok);
        },
        kUpdateGroup, true, true);
    // A gate that ended at once has been heard already.
    if (attempt == attempt_ && stage_ == Stage::Updating) gate_ = gate;
}

void View_Login_Plus::onUpdateEnd(int attempt, bool ok) {
    if (destroyed_ || attempt != attempt_ || stage_ != Stage::Updating) return;
    disarm();
    if (meo_) meo_->destroyF();
    meo_ = nullptr;
    // With the dialog on, the gate alerts a failure itself and ends when
    // that alert is answered.
    const bool gateAlerted = gate_ && gate_->showSprite();
    gate_ = nullptr;
    if (!ok) {
        if (gateAlerted) runPlatformHook();
        else alertAndRetry(View_update::kFailText);
        return;
    }
    // From here a late silence or a second gate end is ignored, as neither accepts the stage Done.
    stage_ = Stage::Done;
    if (MySourceManager::instance) MySourceManager::getInstance().removeTexture(kSwf);
    if (loadingShown_) LoadingSmall::removeF(1);
    loadingShown_ = false;
    // Written for a new player or when the key is missing; otherwise the stored value stays.
    if (PlayerMain::getPlayer().isRegist || !LSOManager::has(kRegistKey)) LSOManager::put(kRegistKey, pf::Value(true));
    // Set before the scene is opened, because the home screen may be built inside that call.
    View_Home::isTmp = true;
    const auto [name, argument] = firstScene(Config::NameProgram);
    const pf::Value args[] = {pf::Value(argument)};
    if (!HallScenes::open(name, argument.empty() ? std::span<const pf::Value>() : std::span<const pf::Value>(args)))
        Config::Log("无法打开第一个界面：" + name);
}

void View_Login_Plus::onSilence(int attempt) {
    if (destroyed_ || attempt != attempt_) return;
    const Stage was = stage_;
    if (was != Stage::LoggingIn && was != Stage::Updating) return;
    Config::Log(was == Stage::LoggingIn ? "登录没有回应" : "更新没有回应");
    // Ends the given-up update and its progress listener, as a retry makes new ones. During a
    // login there is no gate and this does nothing.
    dropGate();
    alertAndRetry(was == Stage::LoggingIn ? std::string(kLoginFailed) + kNoAnswer : std::string(View_update::kFailText));
}

void View_Login_Plus::alertAndRetry(const std::string& text) {
    // Whatever answer the given-up attempt still brings is not heard.
    ++attempt_;
    // The OK handler asks for this stage, and the hook it runs leaves it, so a second OK starts no
    // second login.
    stage_ = Stage::Alerting;
    disarm();
    std::weak_ptr<View_Login_Plus> weak = weakSelf();
    AlertWindow::showF(text, pf::Value::null(), pf::Value(pf::Fn::make([weak] {
                           if (auto self = weak.lock(); self && self->stage_ == Stage::Alerting) self->runPlatformHook();
                       })));
}

// Replaces the wait under way, so at most one is pending; download progress uses this to start the
// count afresh.
void View_Login_Plus::arm(unsigned frames) {
    disarm();
    if (!mmo_) return;
    const int attempt = attempt_;
    std::weak_ptr<View_Login_Plus> weak = weakSelf();
    watchdog_ = pf::Fn::make([weak, attempt] {
        if (auto self = weak.lock()) self->onSilence(attempt);
    });
    mmo_->add_delayFunction(pf::Value(watchdog_), frames);
}

// The delay is removed by the very function it was added with, which is why arm() keeps it in
// watchdog_.
void View_Login_Plus::disarm() {
    if (watchdog_ && mmo_) mmo_->remove_delayFunction(pf::Value(watchdog_));
    watchdog_ = {};
}

void View_Login_Plus::dropGate() {
    if (meo_) meo_->destroyF();
    meo_ = nullptr;
    if (gate_) gate_->destroyF();
    gate_ = nullptr;
}

void View_Login_Plus::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    // Makes the callbacks still pending stale. The wait is then removed while mmo_ can still do
    // it.
    ++attempt_;
    disarm();
    if (mmo_) mmo_->destroyF();
    dropGate();
    if (ac_) ac_->destroyF();
    ac_ = nullptr;
    // The flag pairs the removal with the showing in start(): after a finished update the
    // indicator is gone already and is not removed twice.
    if (loadingShown_) LoadingSmall::removeF(1);
    loadingShown_ = false;
    removeFromParent();
    if (sprView_) sprView_->removeFromParent(true);
    sprView_ = nullptr;
}
