/*
 * Shows the customer-service screen, and on iOS first puts a character check in front of it.
 * View_customer::create adds the screen to the view layer and loads the check's bundle; build then
 * fills the screen and, where needed, opens View_KefuChildCheck with busy set, so the buttons
 * beneath do not answer. The check reports once through its function to onGate, which either frees
 * the screen or leaves for home. Taps after that go to clickBtn.
 */
#include "account/View_customer.h"
#include "hall/HallSettings.h"

#include "account/AccountParts.h"
#include "account/AccountSettings.h"
#include "account/View_messageSend.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/Config.h"
#include "core/MySceneManager.h"
#include "core/tools/MathRandom.h"
#include "core/tools/Tool_ObjUtils.h"
#include "hall/HallScreens.h"
#include "hall/View_Map.h"
#include "net/PlayerMain.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "ui/LoadingSmall.h"
#include "ui/MyTextInput.h"
#include "ui/MyViewAllCompsController.h"
#include "ui/MyViewTXController.h"

namespace {

using account::fadeTo;

// Wraps a new map for the subject in the dynamic value that fadeTo takes as its next screen.
pf::Value courseMap(const std::string& subject) {
    return pf::Value(std::static_pointer_cast<pf::Host>(View_Map::create(subject)));
}

}  // namespace

// ----- the parental gate -----

std::shared_ptr<View_KefuChildCheck> View_KefuChildCheck::create(std::function<void(bool)> fun) {
    std::shared_ptr<View_KefuChildCheck> v(new View_KefuChildCheck());
    v->funExit_ = std::move(fun);
    v->sprView = account::sprite(kBundle, "spr_小孩验证");
    if (!v->sprView) v->sprView = std::make_shared<pf::gpu::Sprite>();
    v->addChild(v->sprView);
    Tool_ViewFit::onWindowFitScreen(v->sprView, 4);
    v->ac = MyViewAllCompsController::create(v->sprView);
    std::weak_ptr<View_KefuChildCheck> weak = v;
    v->ac->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& name) {
        if (auto s = weak.lock(); s && !s->destroyed_) s->clickBtn(name.toString());
    })));
    const auto& characters = AccountSettings::gateCharacters();
    // One character is drawn at random for this check. With an empty list needChar stays empty,
    // and clickBtn then cannot pass the check; leaving is the one way out.
    v->needChar = characters.empty() ? std::string() : characters[MathRandom::index(characters.size())];
    if (auto input = v->ac->MT ? v->ac->MT->getInput("txi_文字") : nullptr) input->setValue("对齐", pf::Value("中"));
    v->ac->setText("tx_need", pf::Value(v->needChar));
    return v;
}

View_KefuChildCheck::~View_KefuChildCheck() = default;

void View_KefuChildCheck::clickBtn(const std::string& name) {
    if (destroyed_) return;
    if (name == "btn_exit") {
        finish(false);
        return;
    }
    // Every button other than "btn_exit" acts as the confirm button. The typed text must equal
    // needChar exactly, and a wrong answer changes nothing: the same character stays and the
    // player may try again.
    auto input = ac->MT ? ac->MT->getInput("txi_文字") : nullptr;
    if (input && !needChar.empty() && input->text() == needChar) finish(true);
}

// The owner's function drops its pointer to this check, and destroyF removes it from its parent,
// so keep holds the object until the call is over. The function is copied out and runs after the
// teardown.
void View_KefuChildCheck::finish(bool passed) {
    auto keep = std::static_pointer_cast<View_KefuChildCheck>(sharedFromThis());
    auto fun = funExit_;
    destroyF();
    if (fun) fun(passed);
}

// Destroying the check from outside does not call funExit_; only finish reports a result.
void View_KefuChildCheck::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    if (ac) ac->destroyF();
    ac = nullptr;
    Tool_ObjUtils::destroyF_One(sprView);
    sprView = nullptr;
    removeFromParent();
}

// ----- the screen -----

std::shared_ptr<View_customer> View_customer::create() {
    std::shared_ptr<View_customer> v(new View_customer());
    if (LayerGpuManager::instance && LayerGpuManager::instance->LayerView)
        LayerGpuManager::instance->LayerView->addChild(v);
    v->mso = MySourceManagerOne::make();
    std::weak_ptr<View_customer> weak = v;
    // Only the check's bundle is requested here, on every platform; build takes "SWF_Default" as
    // it finds it and uses an empty sprite if "spr_客服" is not there.
    v->mso->addSource(pf::Value::array({pf::Value::array({pf::Value(View_KefuChildCheck::kBundle), pf::Value("swf")})}),
                      pf::Value(pf::Fn::make([weak] {
                          if (auto s = weak.lock(); s && !s->destroyed_) s->build();
                      })),
                      pf::Value(false));
    return v;
}

View_customer::~View_customer() = default;

void View_customer::build() {
    LoadingSmall::removeF();
    sprBack = account::sprite("SWF_Default", "spr_客服");
    if (!sprBack) sprBack = std::make_shared<pf::gpu::Sprite>();
    addChild(sprBack);
    Tool_ViewFit::onViewFitF(sprBack);
    ac = MyViewAllCompsController::create(sprBack);
    std::weak_ptr<View_customer> weak = std::static_pointer_cast<View_customer>(sharedFromThis());
    ac->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& name) {
        if (auto s = weak.lock(); s && !s->destroyed_) s->clickBtn(name.toString());
    })));
    ac->setText("tx_ID", pf::Value("ID:" + std::to_string(PlayerMain::getPlayer().ID)));
    ac->onVisibleBtn("btn_留言", false);
    ac->setText("tx_备案号", pf::Value("备案号：" + HallSettings::filingNumber));
    if (Config::MainDevice == "IOS" && !haveCheckIOS) {
        // Busy goes on before the check appears and stays on until onGate, so nothing under it can
        // be tapped meanwhile.
        busy = true;
        gate = View_KefuChildCheck::create([weak](bool passed) {
            if (auto s = weak.lock(); s && !s->destroyed_) s->onGate(passed);
        });
        addChild(gate);
    }
    ready_ = true;
}

// Passing marks this screen instance as checked and makes its buttons work; leaving the check also
// leaves the screen, provided a home screen is registered.
void View_customer::onGate(bool passed) {
    busy = false;
    gate = nullptr;
    if (passed) {
        haveCheckIOS = true;
        return;
    }
    if (HallScreens::home) fadeTo(HallScreens::home());
}

void View_customer::clickBtn(const std::string& name) {
    if (busy || destroyed_) return;
    if (name == "btn_exit") {
        // Busy is set and not taken back here, so a second tap during the fade does not start
        // another change of screen.
        busy = true;
        // Two programs return to a course map of their own subject; the others go to the home
        // screen.
        if (Config::NameProgram == "Ziver算术") fadeTo(courseMap("数学"));
        else if (Config::NameProgram == "Ziver拼音") fadeTo(courseMap("拼音"));
        else if (HallScreens::home) fadeTo(HallScreens::home());
    } else if (name == "btn_留言") {
        MySceneManager::setScene(pf::Value(std::static_pointer_cast<pf::Host>(View_messageSend::create())));
    }
}

void View_customer::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    if (mso) mso->destroyF();
    mso = nullptr;
    // The check is destroyed directly, so onGate does not run and no change of screen starts
    // during teardown.
    if (gate) gate->destroyF();
    gate = nullptr;
    if (ac) ac->destroyF();
    ac = nullptr;
    Tool_ObjUtils::destroyF_One(sprBack);
    sprBack = nullptr;
    removeFromParent();
}

// Arguments are ignored. create has already added the screen to the view layer when that layer
// exists, so the caller gets a screen that is in place.
void View_customer::registerClass(pf::ModuleClasses& module) {
    module.add("View_customer").factory([](std::span<const pf::Value>) {
        return pf::Value(std::static_pointer_cast<pf::Host>(create()));
    });
}
