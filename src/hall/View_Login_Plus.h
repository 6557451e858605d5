#pragma once
// View_Login_Plus: the first screen of the main module. It signs the child in
// with the account made from the device, brings resource group 0 up to date
// through the update gate (which restarts the module instead when the update
// replaced the module itself or the default bundle), and opens the first
// scene of the product: the course map of "数学" or "拼音", or the home
// screen. The child operates nothing here; the screen shows the login
// background and the small busy indicator, and alerts when something fails.
//
// The screen never stays busy for good. Every failure ends in an alert whose
// OK runs the login and the update again: a failed login ("登录失败！" and
// the reason), a failed update (the gate's own alert, or this screen's when
// the gate showed none), and silence: a login or an update that has not
// answered within its wait is given up and alerted like a failure, and its
// answer, should it still come, is ignored. Each attempt has its own number,
// so only the answer of the attempt under way is heard.
#include <memory>
#include <string>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class MainManagerOne;
class MyEventManagerOne;
class MyViewAllCompsController;
class View_update;

class View_Login_Plus : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr const char* kSwf = "SWF_denglujiemian";
    static constexpr const char* kSprite = "spr_View";
    static constexpr const char* kAutoLoginKey = "needAutoLogin";
    static constexpr const char* kRegistKey = "isRegist";
    static constexpr const char* kLoginFailed = "登录失败！";
    static constexpr const char* kNoAnswer = "无法连接到服务器";
    // A login that has not answered after 30 s: the channel answers every
    // request within its connect wait and its 8 s reply wait, so silence
    // this long means an answer was lost.
    static constexpr unsigned kLoginWaitFrames = 30 * 30;
    // An update with no end and no progress for 3 minutes: the gate's five
    // attempts each end with the hot update's own network waits well before.
    static constexpr unsigned kUpdateWaitFrames = 180 * 30;

    enum class Stage { Preparing, LoggingIn, Updating, Alerting, Done };

    static std::shared_ptr<View_Login_Plus> create();
    ~View_Login_Plus() override;
    void destroyF() override;
    std::string_view className() const override { return "View_Login_Plus"; }

    Stage stage() const { return stage_; }
    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprView() const { return sprView_; }
    const std::shared_ptr<MyViewAllCompsController>& ac() const { return ac_; }

    // The first scene by product name: the registered class and its argument
    // (empty for none).
    static std::pair<std::string, std::string> firstScene(const std::string& productName);

private:
    View_Login_Plus() = default;
    void start();
    void runPlatformHook();
    void login();
    void onLoginReply(int attempt, const pf::Value& reply);
    void startUpdate();
    void onUpdateEnd(int attempt, bool ok);
    void onSilence(int attempt);
    void alertAndRetry(const std::string& text);
    void arm(unsigned frames);
    void disarm();
    void dropGate();
    std::weak_ptr<View_Login_Plus> weakSelf() {
        return std::static_pointer_cast<View_Login_Plus>(sharedFromThis());
    }

    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprView_;
    std::shared_ptr<MyViewAllCompsController> ac_;
    std::unique_ptr<MainManagerOne> mmo_;
    std::unique_ptr<MyEventManagerOne> meo_;
    std::shared_ptr<View_update> gate_;
    pf::Fn watchdog_;
    Stage stage_ = Stage::Preparing;
    int attempt_ = 0;
    bool loadingShown_ = false;
    bool destroyed_ = false;
};
