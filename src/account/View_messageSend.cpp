/*
 * Runs a message board: it loads two bundles, fetches a list of messages over HTTP, shows them
 * with their replies and sends new ones. View_messageSend is a thin host that creates
 * MessageSend_Script and hands itself over as owner; the script then goes from onInit to onLoaded
 * to requestList and onList. Writing goes from clickBoard through openPanel, clickPanel and send
 * to onSent, which closes the panel again. The flag busy links these steps: it is set before a
 * request, slide or popup, and taps are ignored until the step's end clears it.
 */
#include "account/View_messageSend.h"
#include "hall/HallSettings.h"

#include "account/AccountSettings.h"
#include "account/View_HeadSelect.h"
#include "bundle/source/MySourceManager.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/tools/Tool_ViewFit.h"
#include "bundle/tween/TmpTween.h"
#include "core/Config.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_ObjUtils.h"
#include "core/tools/UriEncoding.h"
#include "core/tools/Utf16.h"
#include "hall/HallScreens.h"
#include "net/Net_HttpRequest.h"
#include "net/PlayerMain.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/Tween.h"
#include "ui/MySlideMC_defaultOne.h"
#include "ui/MyTextInput.h"
#include "ui/MyViewAllCompsController.h"
#include "ui/MyViewTXController.h"

namespace {

using pf::Value;

// A text from the host shown in an alert (whose text is markup) stays plain text.
std::string plain(const std::string& text) {
    // One pass over the source bytes, so an ampersand added by an escape is not escaped again. The
    // bytes of a multibyte UTF-8 character are all above the ASCII range and pass through
    // unchanged.
    std::string out;
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

// A null or missing field becomes an empty text instead of the word for null.
std::string textOf(const Value& v) { return v.isNullish() ? std::string() : v.toString(); }

// The limit counts UTF-16 units, not bytes: "你好" is 2 units though it takes 6 bytes in UTF-8, and
// an emoji outside the basic plane counts as 2. A text within the limit comes back as it was.
std::string firstUnits(const std::string& text, std::size_t units) {
    std::u16string all = Utf16::fromUtf8(text);
    if (all.size() <= units) return text;
    return Utf16::toUtf8(std::u16string_view(all).substr(0, units));
}

}  // namespace

// ----- the component -----

std::string MessageSend_Script::queryOf(const pf::Value& request) {
    std::string query;
    auto object = request.asObject();
    if (!object) return query;
    for (const auto& [key, value] : *object) {
        if (!query.empty()) query += "&";
        // Numbers and strings go in as they are, other values as JSON text. So num 20 becomes
        // num=20, while the nested player record travels as one encoded JSON parameter.
        const std::string text = value.isNumber() || value.isString() ? value.toString()
                                                                      : pf::Json::stringify(value).value_or("null");
        query += UriEncoding::component(key) + "=" + UriEncoding::component(text);
    }
    return query;
}

std::weak_ptr<MessageSend_Script> MessageSend_Script::weak() {
    return std::static_pointer_cast<MessageSend_Script>(shared_from_this());
}

// Gives null when the owner is not a display container; callers have to test for that.
std::shared_ptr<pf::gpu::DisplayObjectContainer> MessageSend_Script::host() const {
    return owner().asHost<pf::gpu::DisplayObjectContainer>();
}

bool MessageSend_Script::hasProperty(std::string_view name) const {
    return name == "swfname" || name == "busy" || CorviScript_component::hasProperty(name);
}

pf::Value MessageSend_Script::getProperty(std::string_view name) const {
    if (name == "swfname") return Value(swfname);
    if (name == "busy") return Value(busy);
    return CorviScript_component::getProperty(name);
}

// Only swfname can be written here. The flag busy can be read through getProperty, but a write to
// it goes to the base class and does not touch the member.
bool MessageSend_Script::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "swfname") {
        swfname = value.toString();
        return true;
    }
    return CorviScript_component::setProperty(name, value);
}

// swfname must be set by now, as it picks the bundle to load. onLoaded and entryOf use it again to
// find sprites, so it has to keep its value afterwards.
void MessageSend_Script::onInit() {
    mso = MySourceManagerOne::make();
    loading_.show();
    auto self = weak();
    // The profile popup the board may open needs the avatar bundle.
    mso->addSource(Value::array({Value::array({Value(swfname), Value("swf")}),
                                 Value::array({Value(View_HeadSelect::kBundle), Value("swf")})}),
                   Value(pf::Fn::make([self] {
                       if (auto s = self.lock(); s && !s->isDestroy()) s->onLoaded();
                   })),
                   Value(false));
}

void MessageSend_Script::onLoaded() {
    loading_.remove();
    auto screen = host();
    if (!screen) return;
    sprBack = account::sprite(swfname, "spr_View");
    if (!sprBack) sprBack = std::make_shared<pf::gpu::Sprite>();
    screen->addChild(sprBack);
    Tool_ViewFit::onViewFitF(sprBack);
    ac = MyViewAllCompsController::create(sprBack);
    auto self = weak();
    ac->setFun_mbc_click(Value(pf::Fn::make([self](const Value& name) {
        if (auto s = self.lock(); s && !s->isDestroy()) s->clickBoard(name.toString());
    })));
    sprCon = sprBack->getChildByName("btn_con");
    // The resting positions are taken before anything moves. openPanel and closePanel slide both
    // sprites off the stage and need yCon and ySend to bring them back.
    if (sprCon) yCon = sprCon->y();
    sprSend = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprBack->getChildByName("_提交"));
    if (sprSend) {
        ySend = sprSend->y();
        acSend = MyViewAllCompsController::create(sprSend);
        acSend->setFun_mbc_click(Value(pf::Fn::make([self](const Value& name) {
            if (auto s = self.lock(); s && !s->isDestroy()) s->clickPanel(name.toString());
        })));
        if (const std::string nick = account::playerNick(); !nick.empty()) acSend->setText("tx_nick", Value(nick));
        // The panel starts hidden, and clickPanel ignores taps while it is.
        sprSend->setVisible(false);
    }
    // clickBoard refuses taps until this is set, so the board's parts exist by the time a tap is
    // handled.
    ready = true;
    requestList();
}

// Returns false without calling onReply when the address is empty or not accepted. The caller must
// then finish the step itself, or busy and the indicator would stay on; both callers do so by
// passing null to their own reply handler. True means the request was handed over, not that it
// succeeded.
bool MessageSend_Script::request(const pf::Value& data, std::function<void(const pf::Value&)> onReply) {
    const std::string address = HallSettings::messageAddress();
    if (address.empty() || !HallSettings::isAccountAddress(address)) {
        Config::Log("留言服务器没有设置或不是https地址，不发送：" + address);
        return false;
    }
    Net_HttpRequest(address, Value(queryOf(data)), Value(pf::Fn::make([onReply = std::move(onReply)](const Value& reply) {
                        onReply(reply);
                    })),
                    false, false);
    return true;
}

void MessageSend_Script::requestList() {
    const Value data = Value::object({{"操作", Value("查看留言")},
                                      {"num", Value(kListCount)},
                                      {"项目", Value(Config::NameProgram)},
                                      {"user", PlayerMain::getPlayer().getBaseInfo()}});
    // Set before the request, so that a reply handled during the call could clear it without being
    // overwritten.
    busy = true;
    loading_.show();
    auto self = weak();
    const bool sent = request(data, [self](const Value& reply) {
        if (auto s = self.lock(); s && !s->isDestroy()) s->onList(reply);
    });
    if (!sent) onList(Value::null());
}

void MessageSend_Script::onList(const pf::Value& reply) {
    // Busy and the indicator go first, so a reply rejected below still leaves a usable board, just
    // without a list.
    busy = false;
    loading_.remove();
    const std::string text = textOf(reply);
    // Only a text that starts with a bracket is tried as JSON. Anything else, such as a server
    // message or the null of an unsent request, is logged and dropped.
    if (!reply.isString() || !text.starts_with("[")) {
        Config::Log("刷新留言结果：" + text);
        return;
    }
    std::string why;
    auto parsed = pf::Json::parse(text, &why);
    auto list = parsed ? parsed->asArray() : nullptr;
    if (!list) {
        Config::Log("刷新留言json失败！");
        return;
    }
    if (list->length() == 0) return;
    Value items = Value::array();
    for (const Value& record : list->items()) {
        if (!record.isObject()) continue;
        auto entry = entryOf(record, false);
        if (!entry) continue;
        auto replies = record.get("回复").asArray();
        if (replies && replies->length() > 0) {
            // Replies are stacked under their message, height being the next free y. If the
            // message takes 120 and a reply 40, two replies sit at 120 and 160, and realH ends at
            // 200 plus kRepliesMargin. Without the new realH the entry would still report the
            // height it had before its replies.
            double height = entry->realH;
            Value children = Value::array();
            for (const Value& answer : replies->items()) {
                auto one = entryOf(answer, true);
                // A reply whose sprite cannot be made takes no space and is left out of "child".
                if (!one) continue;
                one->setY(height);
                entry->addChild(one);
                height += one->realH;
                children.asArray()->push(Value(std::static_pointer_cast<pf::Host>(one)));
            }
            entry->realH = static_cast<int>(height) + kRepliesMargin;
            entry->setValue("child", children);
        }
        Arr_one.push_back(entry);
        items.asArray()->push(Value(std::static_pointer_cast<pf::Host>(entry)));
    }
    ac->addSlideMc("评论", Value::array({items, Value::null()}));
}

// Makes the card for a message or a reply. A reply is a copy of a bundle sprite, a message comes
// from the template of the "评论" slide; null means that no card could be made, and callers skip it.
std::shared_ptr<MySlideMC_defaultOne> MessageSend_Script::entryOf(const pf::Value& record, bool reply) {
    std::shared_ptr<MySlideMC_defaultOne> one;
    if (reply) {
        auto copy = MySourceManager::instance ? MySourceManager::getInstance().getSprFromSwf(swfname, "spr_One回复")
                                              : nullptr;
        if (!copy) return nullptr;
        one = MySlideMC_defaultOne::create();
        one->initF(copy);
    } else {
        one = ac->getSlideDefaultOne(std::nullopt, "评论");
        if (!one) return nullptr;
    }
    one->initAC();
    // A reply has a fixed height, while a message takes the height of its own sprite plus a
    // margin.
    one->realH = reply ? kReplyHeight : static_cast<int>(one->height()) + kEntryMargin;
    // A reply that is not an object still gives a card, with its texts left as the sprite has
    // them.
    if (!record.isObject()) return one;
    one->setValue("id", record.get("id"));
    one->ac->setText("tx_time", Value(textOf(record.get("time"))));
    one->ac->setText("tx_message", Value(textOf(record.get("内容"))));
    const Value likes = record.get("点赞");
    // A missing like count is shown as 0.
    one->ac->setText("tx_like", Value(likes.isNullish() ? std::string("0") : likes.toString()));
    const Value from = record.get("来源");
    if (from.isObject()) {
        const Value id = from.get("id");
        // An id or age that is missing or 0 is shown as blank, not as a zero.
        one->ac->setText("tx_id", Value(id.isNullish() || id.toNumber() == 0 ? std::string() : id.toString()));
        one->ac->setText("tx_nick", Value(textOf(from.get("nick"))));
        const Value age = from.get("age");
        one->ac->setText("tx_age", Value(age.isNullish() || age.toNumber() == 0 ? std::string() : age.toString()));
    } else {
        // With no sender object, id and nickname show a question mark and the age field is left
        // alone.
        one->ac->setText("tx_id", Value("?"));
        one->ac->setText("tx_nick", Value("?"));
    }
    return one;
}

void MessageSend_Script::clickBoard(const std::string& name) {
    if (busy || !ready) return;
    if (name == "btn_exit") {
        // Busy stays set, so repeated taps do not ask for the home screen again.
        busy = true;
        if (HallScreens::home) MySceneManager::setScene(HallScreens::home());
    } else if (name == "btn_con") {
        // Without a nickname no message can be written. Busy then covers the whole detour: the
        // alert's function opens the profile popup, and the popup's closing function clears busy.
        // The panel does not open by itself afterwards; the player taps "btn_con" again.
        if (account::playerNick().empty()) {
            busy = true;
            auto self = weak();
            account::alert(kNoName, [self] {
                auto s = self.lock();
                auto screen = s && !s->isDestroy() ? s->host() : nullptr;
                if (!screen) return;
                s->profile = View_HeadSelect::create(Value(pf::Fn::make([self] {
                    auto again = self.lock();
                    if (!again || again->isDestroy()) return;
                    again->busy = false;
                    // This runs inside the popup's own close(), which holds a reference to itself,
                    // so dropping ours here does not delete it under its own call.
                    again->profile = nullptr;
                    if (const std::string nick = account::playerNick(); !nick.empty() && again->acSend)
                        again->acSend->setText("tx_nick", Value(nick));
                })));
                screen->addChild(s->profile);
            });
            return;
        }
        openPanel();
    }
}

void MessageSend_Script::clickPanel(const std::string& name) {
    // The hidden panel is refused too, since its buttons make sense only after openPanel has shown
    // it.
    if (busy || !sprSend || !sprSend->visible()) return;
    if (name == "btn_取消" || name == "btn_exit") {
        closePanel();
    } else if (name == "btn_提交") {
        auto input = acSend->MT ? acSend->MT->getInput("txi_message") : nullptr;
        const std::string text = input ? input->text() : std::string();
        // An empty text sends nothing and the panel stays open.
        if (text.empty()) return;
        send(firstUnits(text, kMaxMessageUnits));
    }
}

// Moves target to toY and then runs then, but only while the component lives. The locked pointer
// also keeps the component alive during then, which is why the steps in openPanel and closePanel
// use their own lock without a check.
void MessageSend_Script::slide(const std::shared_ptr<pf::gpu::DisplayObject>& target, double toY,
                               std::function<void()> then) {
    auto tween = std::make_shared<pf::gpu::Tween>(target, kSlideSeconds, "easeOut");
    tween->animate("y", toY);
    auto self = weak();
    std::shared_ptr<TmpTween> wrapper;
    wrapper = TmpTween::create(tween, Value(pf::Fn::make([self, then = std::move(then)] {
                                   auto s = self.lock();
                                   if (s && !s->isDestroy()) then();
                               })));
    // The tween stays in this list after it ends, until onDestroyOne destroys the list's tweens.
    tweens_.push_back(wrapper);
}

// Two slides in a row: the write button leaves at the bottom edge, then the panel rises from there
// to ySend. Busy holds through both, so a tap cannot start a second pair in between.
void MessageSend_Script::openPanel() {
    if (!sprCon || !sprSend) return;
    busy = true;
    auto self = weak();
    slide(sprCon, Config::stageRealH, [self] {
        auto s = self.lock();
        s->sprCon->setVisible(false);
        // The panel is put at the bottom edge before it becomes visible; otherwise it would flash
        // at its old place first.
        s->sprSend->setY(Config::stageRealH);
        s->sprSend->setVisible(true);
        s->slide(s->sprSend, s->ySend, [self] {
            if (auto t = self.lock()) t->busy = false;
        });
    });
}

// The reverse of openPanel: the panel goes down and is hidden, then the button returns to yCon.
// Busy clears after the second slide.
void MessageSend_Script::closePanel() {
    if (!sprCon || !sprSend) return;
    busy = true;
    auto self = weak();
    slide(sprSend, Config::stageRealH, [self] {
        auto s = self.lock();
        s->sprSend->setVisible(false);
        s->sprCon->setY(Config::stageRealH);
        s->sprCon->setVisible(true);
        s->slide(s->sprCon, s->yCon, [self] {
            if (auto t = self.lock()) t->busy = false;
        });
    });
}

// Keeps the board busy from here until onSent deals with the result. The text arrives already cut
// to kMaxMessageUnits by clickPanel.
void MessageSend_Script::send(const std::string& text) {
    busy = true;
    loading_.show();
    const Value data = Value::object({{"操作", Value("发送留言")},
                                      {"项目", Value(Config::NameProgram)},
                                      {"user", PlayerMain::getPlayer().getBaseInfo()},
                                      {"内容", Value(text)}});
    auto self = weak();
    const bool sent = request(data, [self](const Value& reply) {
        if (auto s = self.lock(); s && !s->isDestroy()) s->onSent(reply);
    });
    // An unsent message takes the same path as a failed one, so busy and the indicator are cleared
    // in one place.
    if (!sent) onSent(Value::null());
}

void MessageSend_Script::onSent(const pf::Value& reply) {
    loading_.remove();
    const std::string text = textOf(reply);
    // Only the exact text "ok" is a success. Other replies are shown to the player as plain text,
    // and the panel stays open for another attempt.
    if (text != "ok") {
        busy = false;
        account::alert(plain(text));
        return;
    }
    auto self = weak();
    account::alert(kSent, [self] {
        auto s = self.lock();
        if (!s || s->isDestroy()) return;
        // Busy is cleared before closePanel because that method returns early, without touching
        // busy, when a sprite is missing; the board would otherwise stay locked.
        s->busy = false;
        s->closePanel();
    });
}

// The tweens go before the sprites they move, and the profile popup is destroyed directly, so its
// closing function does not run. The base class is called last, after the component has released
// its own parts.
void MessageSend_Script::onDestroyOne() {
    if (isDestroy()) return;
    loading_.remove();
    for (auto& t : tweens_) Tool_ObjUtils::destroyF_One(Value(t));
    tweens_.clear();
    if (profile) profile->destroyF();
    profile = nullptr;
    if (mso) mso->destroyF();
    mso = nullptr;
    if (acSend) acSend->destroyF();
    acSend = nullptr;
    if (ac) ac->destroyF();
    ac = nullptr;
    Arr_one.clear();
    sprCon = nullptr;
    sprSend = nullptr;
    sprBack = nullptr;
    CorviScript_component::onDestroyOne(*this);
}

// ----- the host screen -----

std::shared_ptr<View_messageSend> View_messageSend::create() {
    std::shared_ptr<View_messageSend> v(new View_messageSend());
    CorviScript_component::registCustomClass("View_Home", Value(pf::Fn::make([] {
                                                 // The home screen is looked up when the name is
                                                 // used, not at registration, and gives null while
                                                 // none is set.
                                                 return HallScreens::home ? HallScreens::home() : Value::null();
                                             })));
    CorviScript_component::registCustomClass("View_HeadSelect", Value(pf::Fn::make([](const Value& f) {
                                                 return Value(std::static_pointer_cast<pf::Host>(View_HeadSelect::create(f)));
                                             })));
    // The local pointer ends with create and board_ is not an owning link, as destroyF has to lock
    // it; from init on, the board's life depends on the owner it was given.
    auto board = std::make_shared<MessageSend_Script>();
    board->needEnter = false;
    v->board_ = board;
    // The screen is passed as the owner that host() casts back to a container, and swfname is
    // handed over in the same call so that onInit finds it.
    board->init(Value(std::static_pointer_cast<pf::Host>(v)), Value::null(),
                Value::object({{"swfname", Value("SWF_message")}}));
    return v;
}

View_messageSend::~View_messageSend() = default;

void View_messageSend::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    // The board goes before the screen leaves its parent; if it has already been released, this
    // step is skipped.
    if (auto board = board_.lock()) Tool_ObjUtils::destroyF_One(Value(std::static_pointer_cast<pf::Host>(board)));
    removeFromParent();
}

void View_messageSend::registerClass(pf::ModuleClasses& module) {
    module.add("View_messageSend").factory([](std::span<const pf::Value>) {
        return pf::Value(std::static_pointer_cast<pf::Host>(create()));
    });
}
