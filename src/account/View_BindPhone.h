#pragma once
// View_BindPhone: the account-settings popup. It binds a mobile number to
// the player's account with an SMS code the server sends (command 109),
// shows the bound number once the account has one, links to the privacy and
// use agreements and leads to the account-cancellation page. The opener has
// added the window sprite "spr_账号" to its screen; the popup takes the
// sprite's place and calls the opener's function when it closes.
//
// A code request starts a 60-tick countdown on the get-code button (one
// tick a second of the frame loop). A bind is sent once: the popup stays
// busy until its reply (or the channel's local failure) arrives, so repeated
// taps send nothing more.
#include <memory>
#include <optional>
#include <string>

#include "account/AccountParts.h"
#include "core/tools/IDestroyable.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class MainManagerOne;
class MyMouseEventGpu;
class MyTextInput;
class MyViewAllCompsController;
namespace pf::gpu {
class TextField;
}

class View_BindPhone : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr int kCommand = 109;
    static constexpr int kCountdown = 60;
    static constexpr const char* kClickSound = "dianjianniu";
    static constexpr const char* kBoundText = "你已成功绑定手机";

    static std::shared_ptr<View_BindPhone> create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                                  const pf::Value& f);
    ~View_BindPhone() override;

    // Whether the text is a mobile number: 11 digits, "1", one of 3 4 5 7 8 9, nine digits.
    static bool isMobileNumber(const std::string& text);

    void clickBtn(const std::string& name);
    void clickAgreement(const std::string& name);
    void onGetCode();
    void onBind();
    void destroyF() override;

    bool busy = false;
    bool isBind = false;
    bool showG = false;
    int second = kCountdown;
    std::optional<std::string> phone;
    bool countingDown() const { return counting_; }
    bool destroyed() const { return destroyed_; }

    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprView;
    std::shared_ptr<MyViewAllCompsController> ac;
    std::shared_ptr<MyViewAllCompsController> allBtnC;
    std::shared_ptr<MyTextInput> phoneInput;
    std::shared_ptr<MyTextInput> codeInput;
    std::shared_ptr<pf::gpu::DisplayObject> imgBind;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprGetCode;
    std::shared_ptr<pf::gpu::TextField> showText;
    std::shared_ptr<pf::gpu::DisplayObject> codeBackGround;
    std::shared_ptr<MyMouseEventGpu> bindTap;
    std::shared_ptr<MyMouseEventGpu> codeTap;
    pf::Value endF;

    std::string_view className() const override { return "View_BindPhone"; }

private:
    View_BindPhone() = default;
    void build(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr);
    void showBound(const std::string& number);
    void startCountdown();
    void tick();
    void endCountdown();
    void bindSucceeded();
    void close();
    void setButtonText(const std::string& text);
    std::weak_ptr<View_BindPhone> weak();

    account::Busy loading_;
    std::unique_ptr<MainManagerOne> frames_;
    pf::Fn tickFn_;
    bool counting_ = false;
    bool destroyed_ = false;
};

// Logout: the account-cancellation page on the classic view layer, made
// from the movie class "mc_注销界面". Its consent tick "buttonConfirm" and
// its call button "goPhone" show their second frame while the consent is
// given; "goPhone" dials the customer-service number only then;
// "buttonExit" leaves to a new home screen.
class Logout {
public:
    static constexpr const char* kClass = "mc_注销界面";
    static std::shared_ptr<Logout> open();
    ~Logout();
    void clickConfirm();
    void clickPhone();
    void clickExit();
    bool confirmed() const { return confirmed_; }
    const pf::Value& page() const { return page_; }
    static inline std::shared_ptr<Logout> current;

private:
    Logout() = default;
    pf::Value page_;
    bool confirmed_ = false;
};
