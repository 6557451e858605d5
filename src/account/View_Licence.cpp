/*
 * Shows the agreement screen once its bundle has loaded and sends each button to a web page, a
 * stored choice or the way back. create starts the load and returns an empty screen; the load's
 * callback runs build, which wires the buttons to clickBtn. Leaving goes through back, which
 * starts the change of screen but does not destroy this one itself.
 */
#include "account/View_Licence.h"

#include "account/AccountParts.h"
#include "account/AccountSettings.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "core/Config.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "core/util/LSOManager.h"
#include "hall/HallScreens.h"
#include "net/PlayerDefault.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "ui/LoadingSmall.h"
#include "ui/MyViewAllCompsController.h"

std::shared_ptr<View_Licence> View_Licence::create(const pf::Value& fun) {
    std::shared_ptr<View_Licence> v(new View_Licence());
    v->FunBack = fun;
    v->mso = MySourceManagerOne::make();
    // The loader's callback holds the screen weakly, so a screen destroyed during the load is not
    // built afterwards.
    std::weak_ptr<View_Licence> weak = v;
    v->mso->addSource(pf::Value::array({pf::Value::array({pf::Value(kBundle), pf::Value("swf")})}),
                      pf::Value(pf::Fn::make([weak] {
                          if (auto s = weak.lock(); s && !s->destroyed_) s->build();
                      })),
                      pf::Value(false));
    return v;
}

View_Licence::~View_Licence() = default;

void View_Licence::build() {
    LoadingSmall::removeF();
    sprView = account::sprite(kBundle, "spr_隐私协议");
    if (!sprView) sprView = std::make_shared<pf::gpu::Sprite>();
    addChild(sprView);
    Tool_ViewFit::onViewFitF(sprView);
    ac = MyViewAllCompsController::create(sprView);
    std::weak_ptr<View_Licence> weak = std::static_pointer_cast<View_Licence>(sharedFromThis());
    ac->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& name) {
        if (auto s = weak.lock(); s && !s->destroyed_) s->clickBtn(name.toString());
    })));
    // The agree and refuse buttons start hidden, which leaves the links and the back button for
    // the player; clickBtn still handles both names.
    ac->onVisibleBtn("btn_同意", false);
    ac->onVisibleBtn("btn_不同意", false);
    ready_ = true;
}

// The opener's function wins over the home screen. With neither set, nothing happens and the
// screen stays.
void View_Licence::back() {
    if (!FunBack.isNullish()) {
        Tool_Function::onRunFunction(FunBack);
        return;
    }
    if (HallScreens::home) account::fadeTo(HallScreens::home());
}

void View_Licence::clickBtn(const std::string& name) {
    if (destroyed_) return;
    if (name == "btn_隐私" || name == "btn_协议") {
        // One call serves both links: the flag is true for the privacy page and false for the use
        // agreement.
        Tool_Function::onOpenNetURL(AccountSettings::agreementPage(Config::NameProgram, name == "btn_隐私"));
    } else if (name == "btn_exit") {
        back();
    } else if (name == "btn_同意") {
        // The consent is stored before leaving, so the next screen can already read it.
        LSOManager::put(kAgreementKey, pf::Value(kAgreed));
        back();
    } else if (name == "btn_不同意") {
        // A guest account; its password goes to the protected store only.
        PlayerDefault::saveGuestLogin();
        back();
    }
}

// A second call returns at the flag, and the flag also stops a load callback or tap that arrives
// later.
void View_Licence::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    if (ac) ac->destroyF();
    ac = nullptr;
    if (mso) mso->destroyF();
    mso = nullptr;
    Tool_ObjUtils::destroyF_One(sprView);
    sprView = nullptr;
    removeFromParent();
}

void View_Licence::registerClass(pf::ModuleClasses& module) {
    module.add("View_Licence").factory([](std::span<const pf::Value> args) {
        return pf::Value(std::static_pointer_cast<pf::Host>(create(args.empty() ? pf::Value::null() : args[0])));
    });
}
