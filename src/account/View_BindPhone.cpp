/*
 * Runs the phone binding screen and the account cancellation page. View_BindPhone wires taps onto
 * a ready-made sprite: onGetCode checks the number, has a code sent and starts a countdown, then
 * onBind sends that number with the typed code, and success leads to a restart. The busy flag lets
 * one request run at a time, and destroyed_ makes late taps, ticks and replies do nothing. Logout
 * shows the page registered under its class name, lets the service phone be dialled once consent
 * is ticked, and returns to the home scene.
 */
#include "account/View_BindPhone.h"

#include <algorithm>
#include <cctype>

#include "account/AccountSettings.h"
#include "bundle/sound/MySoundManager.h"
#include "bundle/tools/Tool_Filters.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/Config.h"
#include "core/MainManagerOne.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "hall/HallScreens.h"
#include "net/PlayerMain.h"
#include "platform/classic/DisplayObjectContainer.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/MovieClip.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/gpu/TextField.h"
#include "ui/ClassicClips.h"
#include "ui/MyMouseEventGpu.h"
#include "ui/MyTextInput.h"
#include "ui/MyViewAllCompsController.h"
#include "ui/MyViewTXController.h"

namespace {

constexpr const char* kFont = "快乐体";

// The cast matters: isspace is undefined for a negative char, which a byte of UTF-8 text can be.
std::string withoutSpace(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(c);
    return out;
}

// True for an empty string, so callers check the length first.
bool allDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void playClick() {
    if (MySoundManager::exists()) MySoundManager::instance().play(View_BindPhone::kClickSound);
}

}  // namespace

bool View_BindPhone::isMobileNumber(const std::string& text) {
    // The length test comes first and makes the reads of text[0] and text[1] valid. Eleven digits
    // starting with 13 pass; starting with 12 they fail on the second digit.
    if (text.size() != 11 || !allDigits(text) || text[0] != '1') return false;
    return std::string_view("345789").find(text[1]) != std::string_view::npos;
}

std::shared_ptr<View_BindPhone> View_BindPhone::create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                                       const pf::Value& f) {
    // Building is a separate step because build calls sharedFromThis, which needs a shared pointer
    // that already owns the object.
    std::shared_ptr<View_BindPhone> v(new View_BindPhone());
    v->endF = f;
    v->build(spr);
    return v;
}

View_BindPhone::~View_BindPhone() = default;

// Callbacks hold this weak pointer, so a pending reply or a tap handler does not keep the view
// alive, and each must lock it and test destroyed_ before use.
std::weak_ptr<View_BindPhone> View_BindPhone::weak() {
    return std::static_pointer_cast<View_BindPhone>(sharedFromThis());
}

// Finds the parts by name and tolerates missing ones, so later methods test each pointer. It ends
// in one of two modes: already bound, where the confirm button just closes the view, or unbound,
// where the confirm and code buttons start requests.
void View_BindPhone::build(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr) {
    sprView = spr ? spr : std::make_shared<pf::gpu::Sprite>();
    if (sprView->parent()) Tool_SpriteUtils::onAddchild_ChangeParent(std::static_pointer_cast<View_BindPhone>(sharedFromThis()), sprView);
    else addChild(sprView);
    frames_ = std::make_unique<MainManagerOne>();
    auto self = weak();

    ac = MyViewAllCompsController::create(sprView);
    ac->setFun_mbc_click(pf::Value(pf::Fn::make([self](const pf::Value& name) {
        if (auto s = self.lock(); s && !s->destroyed_) s->clickBtn(name.toString());
    })));
    phoneInput = ac->MT ? ac->MT->getInput("txi_phone") : nullptr;
    codeInput = ac->MT ? ac->MT->getInput("txi_code") : nullptr;
    for (const auto& input : {phoneInput, codeInput}) {
        if (!input) continue;
        input->setValue("仅数字", pf::Value(true));
        if (input->ST) input->ST->setFontFamily(kFont);
    }
    imgBind = sprView->getChildByName("确定");
    sprGetCode = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprView->getChildByName("获取验证码"));
    if (sprGetCode) {
        showText = std::dynamic_pointer_cast<pf::gpu::TextField>(sprGetCode->getChildByName("txi_文本"));
        codeBackGround = sprGetCode->getChildByName("底");
    }
    if (auto group = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprView->getChildByName("_协议权限"))) {
        allBtnC = MyViewAllCompsController::create(group);
        allBtnC->setFun_mbc_click(pf::Value(pf::Fn::make([self](const pf::Value& name) {
            if (auto s = self.lock(); s && !s->destroyed_) s->clickAgreement(name.toString());
        })));
        allBtnC->onVisibleOneChild("勾", false);
    }

    PlayerMain& player = PlayerMain::getPlayer();
    const pf::Value stored = player.customData.isObject() ? player.customData.get("phone") : pf::Value();
    const bool hasStored = !stored.isNullish() && !stored.toString().empty();
    // Both the stored entry and player.Phone must be there to count as bound. The early return
    // leaves codeTap unset, so no code can be requested in this mode. With the stored entry alone,
    // the number is just filled into the input below.
    if (hasStored && player.Phone) {
        isBind = true;
        showBound(*player.Phone);
        if (imgBind) {
            bindTap = MyMouseEventGpu::create(imgBind);
            bindTap->addClickHandler(pf::Value(pf::Fn::make([self](const pf::Value&) {
                auto s = self.lock();
                if (!s || s->destroyed_ || s->busy) return;
                playClick();
                s->close();
            })));
        }
        return;
    }
    if (hasStored && phoneInput) phoneInput->setText(pf::Value(stored.toString()));
    if (imgBind) {
        bindTap = MyMouseEventGpu::create(imgBind);
        bindTap->addClickHandler(pf::Value(pf::Fn::make([self](const pf::Value&) {
            if (auto s = self.lock(); s && !s->destroyed_) s->onBind();
        })));
    }
    if (sprGetCode) {
        codeTap = MyMouseEventGpu::create(sprGetCode);
        codeTap->addClickHandler(pf::Value(pf::Fn::make([self](const pf::Value&) {
            if (auto s = self.lock(); s && !s->destroyed_) s->onGetCode();
        })));
    }
}

// Used when the view opens already bound and again after a successful bind. The bound text goes on
// the code button, whose label is showText.
void View_BindPhone::showBound(const std::string& number) {
    if (phoneInput) {
        phoneInput->setText(pf::Value(number));
        phoneInput->setValue("可编辑", pf::Value(false));
    }
    if (codeInput) codeInput->setVisible(false);
    setButtonText(kBoundText);
}

void View_BindPhone::setButtonText(const std::string& text) {
    if (showText) showText->setText(text);
}

void View_BindPhone::clickBtn(const std::string& name) {
    // While a request is open, neither closing nor cancelling the account gets through.
    if (busy || destroyed_) return;
    if (name == "btn_exit") {
        close();
    } else if (name == "btn_注销") {
        if (!isBind) {
            account::alert("\n您还没有注册，没有可注销的信息");
            return;
        }
        Logout::open();
        // Leaves without running endF, unlike close(), since the cancellation page takes over from
        // here.
        destroyF();
    }
}

void View_BindPhone::clickAgreement(const std::string& name) {
    if (destroyed_) return;
    if (name == "btn_隐私权限" || name == "btn_用户协议") {
        // Config::NameProgram picks both the host and the folder of the agreement page.
        Tool_Function::onOpenNetURL(AccountSettings::agreementPage(Config::NameProgram, name == "btn_隐私权限"));
    } else if (name == "btn_勾") {
        showG = !showG;
        allBtnC->onVisibleOneChild("勾", showG);
    }
}

void View_BindPhone::onGetCode() {
    if (busy || destroyed_) return;
    playClick();
    // Consent is checked before the number. A number that is too short gets its own message; one
    // that is too long falls to the general check after it.
    if (!showG) {
        account::alert("请先阅读并勾选同意隐私权限和用户协议");
        return;
    }
    const std::string number = withoutSpace(phoneInput ? phoneInput->text() : std::string());
    if (number.size() < 11) {
        account::alert("手机号长度不够");
        return;
    }
    if (!isMobileNumber(number)) {
        account::alert("请输入正确的手机号码");
        return;
    }
    // Remembers the number the code is sent to. onBind uses this one, not the input's current
    // text, so editing the field afterwards cannot pair the code with another number.
    phone = number;
    loading_.show(pf::Value("正在发送验证码..."));
    busy = true;
    auto self = weak();
    account::sendCommand(kCommand, {{"操作", pf::Value("发送验证码")}, {"手机号", pf::Value(number)}},
                         [self](const pf::Value& reply) {
                             auto s = self.lock();
                             if (!s || s->destroyed_) return;
                             // The countdown starts on any reply, a failed one too, so a refused
                             // request also has to wait before the next try.
                             s->startCountdown();
                             s->loading_.remove();
                             s->busy = false;
                             if (!account::succeeded(reply)) account::alert(account::reason(reply));
                         });
}

void View_BindPhone::startCountdown() {
    // counting_ stops a second tick function from being added, which would make the seconds run
    // double.
    if (!codeBackGround || counting_) return;
    counting_ = true;
    Tool_Filters::addColorFilter(codeBackGround.get(), "灰度", pf::Value(1));
    setButtonText(std::to_string(kCountdown) + "秒后重新获取");
    if (codeTap) codeTap->setValue("暂停", pf::Value(true));
    auto self = weak();
    // Kept in a member because endCountdown has to pass the same function to remove it.
    tickFn_ = pf::Fn::make([self] {
        if (auto s = self.lock(); s && !s->destroyed_) s->tick();
    });
    frames_->addEnterSecondFun(tickFn_);
}

void View_BindPhone::tick() {
    if (!counting_) return;
    // With second at 2, this tick shows 1 and the next one reaches 0 and ends the countdown, so 0
    // is never displayed.
    second -= 1;
    if (second <= 0) {
        endCountdown();
        return;
    }
    setButtonText(std::to_string(second) + "秒后重新获取");
}

// Undoes startCountdown and refills second for the next round. The code button is released only
// while the phone is unbound.
void View_BindPhone::endCountdown() {
    counting_ = false;
    Tool_Filters::onClearFilters(codeBackGround.get());
    setButtonText("发送验证码");
    if (codeTap && !isBind) codeTap->setValue("暂停", pf::Value(false));
    second = kCountdown;
    if (frames_ && tickFn_) frames_->removeEnterSecondFun(tickFn_);
}

void View_BindPhone::onBind() {
    if (busy || destroyed_) return;
    playClick();
    // No number is remembered until a code has been requested, so a tap before that does nothing
    // beyond the click sound.
    if (!phone) return;
    const std::string code = withoutSpace(codeInput ? codeInput->text() : std::string());
    // Writes the cleaned code back, so the user sees what is sent: "12 34 56" becomes "123456".
    if (codeInput) codeInput->setText(pf::Value(code));
    if (code.size() != 6) {
        account::alert("验证码长度不够");
        return;
    }
    if (!allDigits(code)) {
        account::alert("验证码应为6位纯数字");
        return;
    }
    // One bind at a time: further taps wait for this one's reply.
    busy = true;
    auto self = weak();
    account::sendCommand(kCommand,
                         {{"操作", pf::Value("绑定手机")}, {"手机号", pf::Value(*phone)}, {"验证码", pf::Value(code)}},
                         [self](const pf::Value& reply) {
                             auto s = self.lock();
                             if (!s || s->destroyed_) return;
                             // Cleared on failure as well, so the user can correct the code and
                             // try again.
                             s->busy = false;
                             if (account::succeeded(reply)) s->bindSucceeded();
                             else account::alert(account::reason(reply));
                         });
}

void View_BindPhone::bindSucceeded() {
    // Must come first: ending the countdown releases the code button and resets its label, and the
    // lines below pause the button again and put the bound text on it. phone is set here, because
    // onBind returns early without it.
    if (counting_) endCountdown();
    if (bindTap) bindTap->setValue("暂停", pf::Value(true));
    if (codeTap) codeTap->setValue("暂停", pf::Value(true));
    isBind = true;
    showBound(*phone);
    // The callback captures nothing of the view, so the restart works even if the view is gone
    // when OK is tapped.
    account::alert(std::string(kBoundText) + *phone, [] { Config::onRestart(); });
}

void View_BindPhone::close() {
    // The end function may drop the last outside reference to this view; keep holds it until
    // destroyF has run. If that function destroys the view itself, the second destroyF returns at
    // once.
    auto keep = std::static_pointer_cast<View_BindPhone>(sharedFromThis());
    const pf::Value f = endF;
    Tool_Function::onRunFunction(f);
    destroyF();
}

void View_BindPhone::destroyF() {
    if (destroyed_) return;
    // Set before anything is released, so callbacks triggered by the teardown find the view closed
    // and a repeated call does nothing. The taps and controllers go before sprView, on whose parts
    // they were made.
    destroyed_ = true;
    loading_.remove();
    if (frames_) frames_->destroyF();
    frames_ = nullptr;
    for (auto* tap : {&bindTap, &codeTap})
        if (*tap) (*tap)->destroyF(), *tap = nullptr;
    if (allBtnC) allBtnC->destroyF();
    allBtnC = nullptr;
    if (ac) ac->destroyF();
    ac = nullptr;
    phoneInput = codeInput = nullptr;
    Tool_ObjUtils::destroyF_One(sprView);
    sprView = nullptr;
    removeFromParent();
}

// ----- the cancellation page -----

std::shared_ptr<Logout> Logout::open() {
    const pf::ClassRecord* record = pf::ClassRegistry::instance().find(kClass);
    // The class has to be registered by registerAccountClasses first; otherwise this logs and
    // returns null, and no page opens.
    if (!record || !record->constructible()) {
        Config::Log("没有注销界面：" + std::string(kClass));
        return nullptr;
    }
    std::shared_ptr<Logout> page(new Logout());
    page->page_ = record->construct({});
    auto clip = page->page_.asHost<pf::classic::DisplayObjectContainer>();
    if (!clip) return nullptr;
    if (auto layer = ClassicClips::viewLayer()) {
        layer->addChild(clip);
        // Cancels the layer's own offset: with the layer at y 40 the page sits at -40, level with
        // the top of the layer's parent.
        clip->setY(-layer->y());
    }
    // Frame 1 is the unticked look and must agree with confirmed_, since clickConfirm only steps
    // relative to the current frame.
    for (const char* name : {"buttonConfirm", "goPhone"})
        if (auto mc = dynamic_cast<pf::classic::MovieClip*>(clip->getChildByName(name))) mc->gotoAndStop(1);
    // The listeners hold the page weakly; current below is the reference that keeps it alive after
    // open returns, until clickExit clears it or another open replaces it.
    std::weak_ptr<Logout> weak = page;
    auto on = [&](const char* name, void (Logout::*act)()) {
        if (auto child = clip->getChildByName(name))
            child->addEventListener(pf::classic::MouseEvent::kClick, [weak, act](pf::gpu::Event&) {
                if (auto s = weak.lock()) ((*s).*act)();
            });
    };
    on("buttonConfirm", &Logout::clickConfirm);
    on("goPhone", &Logout::clickPhone);
    on("buttonExit", &Logout::clickExit);
    current = page;
    return page;
}

Logout::~Logout() = default;

void Logout::clickConfirm() {
    auto clip = page_.asHost<pf::classic::DisplayObjectContainer>();
    if (!clip) return;
    confirmed_ = !confirmed_;
    // Both clips step together, from 1 to 2 on consent and back to 1 when it is withdrawn, so the
    // call button looks enabled exactly when clickPhone accepts a tap.
    for (const char* name : {"buttonConfirm", "goPhone"})
        if (auto mc = dynamic_cast<pf::classic::MovieClip*>(clip->getChildByName(name)))
            confirmed_ ? mc->nextFrame() : mc->prevFrame();
}

void Logout::clickPhone() {
    if (!confirmed_) return;
    if (AccountSettings::servicePhone().empty()) {
        Config::Log("没有设置客服电话");
        return;
    }
    Tool_Function::onOpenNetURL("tel:" + AccountSettings::servicePhone());
}

void Logout::clickExit() {
    // Clearing current may drop the last owner of this object, so keep holds it to the end of the
    // method.
    auto keep = current;
    if (auto clip = page_.asHost<pf::classic::DisplayObjectContainer>()) {
        for (const char* name : {"buttonConfirm", "goPhone", "buttonExit"})
            if (auto child = clip->getChildByName(name)) child->removeEventListeners(pf::classic::MouseEvent::kClick);
        if (auto* parent = clip->parent()) parent->removeChild(clip.get());
    }
    page_ = pf::Value::null();
    current = nullptr;
    // The home scene is set once the page is detached and released; without the home hook the
    // current scene stays.
    if (HallScreens::home) MySceneManager::setScene(HallScreens::home());
}
