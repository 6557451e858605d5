#pragma once
// The message board: the latest messages players left, with the replies to
// each under it, and a panel to send a new one (listed by the message host
// only after a review). It talks to the message host over HTTP GET.
//
// View_messageSend is only the host screen; the board is the compiled
// script component MessageSend_Script attached to it, which goes with the
// host's display tree.
//
// The requests carry the player's account data, so they go only to the
// configured message host over https (http only to a loopback host), and
// the message text travels as a query value, encoded on its own, so it can
// never add a key or change another; it is never put into markup or script
// (a refusal or reply text from the host is shown as plain text).
#include <memory>
#include <string>
#include <vector>

#include "account/AccountParts.h"
#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"
#include "script/CorviScript_component.h"

namespace pf {
class ModuleClasses;
}
class MySlideMC_defaultOne;
class MySourceManagerOne;
class MyViewAllCompsController;
class View_HeadSelect;

class MessageSend_Script : public CorviScript_component {
public:
    static constexpr int kListCount = 30;
    static constexpr std::size_t kMaxMessageUnits = 50;
    static constexpr int kReplyHeight = 130;
    static constexpr int kEntryMargin = 10;
    static constexpr int kRepliesMargin = 20;
    static constexpr double kSlideSeconds = 0.3;
    static constexpr const char* kNoName = "请先告诉我们您的名字吧！";
    static constexpr const char* kSent = "发送成功，审核通过后就能看到啦！";

    void onInit() override;
    void onDestroyOne() override;

    void clickBoard(const std::string& name);
    void clickPanel(const std::string& name);

    std::string swfname;
    std::shared_ptr<MySourceManagerOne> mso;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprBack;
    std::shared_ptr<MyViewAllCompsController> ac;
    std::shared_ptr<pf::gpu::DisplayObject> sprCon;
    double yCon = 0;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprSend;
    double ySend = 0;
    std::shared_ptr<MyViewAllCompsController> acSend;
    bool busy = false;
    bool ready = false;
    std::vector<std::shared_ptr<MySlideMC_defaultOne>> Arr_one;
    std::shared_ptr<View_HeadSelect> profile;

    // The request's query: each key "=" its value (numbers and texts as
    // they are, other values as JSON text), key and value each
    // percent-encoded, so that no text can add or change a pair; pairs
    // joined by "&".
    static std::string queryOf(const pf::Value& request);

    std::string_view className() const override { return "MessageSend_Script"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

private:
    void onLoaded();
    void requestList();
    void onList(const pf::Value& reply);
    std::shared_ptr<MySlideMC_defaultOne> entryOf(const pf::Value& record, bool reply);
    void send(const std::string& text);
    void onSent(const pf::Value& reply);
    void openPanel();
    void closePanel();
    void slide(const std::shared_ptr<pf::gpu::DisplayObject>& target, double toY, std::function<void()> then);
    // False (and a log line) when the board has no host it may send account data to.
    bool request(const pf::Value& data, std::function<void(const pf::Value&)> onReply);
    std::shared_ptr<pf::gpu::DisplayObjectContainer> host() const;
    std::weak_ptr<MessageSend_Script> weak();

    account::Busy loading_;
    std::vector<std::shared_ptr<pf::Host>> tweens_;
};

class View_messageSend : public pf::gpu::Sprite, public IDestroyable {
public:
    static std::shared_ptr<View_messageSend> create();
    ~View_messageSend() override;
    void destroyF() override;
    std::shared_ptr<MessageSend_Script> board() const { return board_.lock(); }

    std::string_view className() const override { return "View_messageSend"; }
    static void registerClass(pf::ModuleClasses& module);

private:
    View_messageSend() = default;
    std::weak_ptr<MessageSend_Script> board_;
    bool destroyed_ = false;
};
