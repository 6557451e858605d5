// The player service: its record, its push handlers, the heartbeat and the
// progress questions.
#include "net/PlayerMain.h"

#include <algorithm>
#include <cmath>

#include "core/Config.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "core/Strings.h"
#include "net/CMD101_Data.h"
#include "net/CmdListenerOne.h"
#include "net/MyNetAlertWindow.h"
#include "net/NetRuntime.h"
#include "net/NetTimer.h"
#include "net/NetTrace.h"
#include "net/Net_SocketCMD.h"
#include "net/SData.h"
#include "net/playerData_taskOne.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"
#include "ui/AlertWindow.h"
#include "ui/ClassicClips.h"

namespace {

// The background of an announcement is this much taller than its text.
constexpr double kAnnouncementPadding = 20;

// Task keys are the decimal text of the id, so 12 looks up "12". Null stands for a missing table
// or task, which the callers turn into their own defaults.
std::shared_ptr<playerData_taskOne> taskOf(const pf::Value& tasks, std::int32_t tid) {
    if (!tasks.isObject()) return nullptr;
    const std::string key = std::to_string(tid);
    return tasks.get(std::string_view(key)).asHost<playerData_taskOne>();
}

}  // namespace

// Owned through announcements_. The clip's listeners, its frame script and the timer hold only a
// raw pointer to it, so they must be detached before it goes; removeAnnouncement does that.
struct PlayerMain::Announcement {
    std::shared_ptr<pf::classic::MovieClip> mc;
    NetTimer timer;
};

// Returns the slot itself, not a copy, so that getPlayer can fill it and destroyF can empty it.
std::shared_ptr<PlayerMain>& PlayerMain::instance() {
    static std::shared_ptr<PlayerMain> player;
    return player;
}

PlayerMain& PlayerMain::getPlayer() {
    auto& slot = instance();
    if (slot) return *slot;
    slot.reset(new PlayerMain());
    // This second slot shares ownership: the service lives on until both slots are cleared, which
    // is why destroyF resets both.
    PlayerDefault::player = slot;
    PlayerMain* self = slot.get();
    // Held weakly: a tick that outlives the service (a runtime changed under it) does nothing.
    const std::weak_ptr<PlayerMain> weak = slot;
    self->heartbeat_ = NetRuntime::get().setInterval(kHeartbeatMs, [weak] {
        if (auto service = weak.lock()) service->heartbeat();
    });
    // The handlers below are bound to the bare pointer, so the listeners have to leave the channel
    // before the service is gone. Both destroyF and the destructor see to that.
    self->listeners_ = std::make_unique<CmdListenerOne>();
    auto& l = *self->listeners_;
    l.listenF(Strings::CMD_SData, pf::Value(pf::Fn::bind(self, &PlayerMain::onStaticData)));
    l.listenF(Strings::CMD_Broadcast, pf::Value(pf::Fn::bind(self, &PlayerMain::onAnnouncement)));
    l.listenF(Strings::CMD_AlertWin, pf::Value(pf::Fn::bind(self, &PlayerMain::onPopup)));
    // netChangeValue belongs to the base class, so it is bound through a base pointer; its call to
    // mergeAge still reaches the override here.
    PlayerDefault* record = self;
    l.listenF(Strings::CMD_PlayerInfo, pf::Value(pf::Fn::bind(record, &PlayerDefault::netChangeValue)));
    l.listenF(Strings::CMD_Rank, pf::Value(pf::Fn::bind(self, &PlayerMain::onMessage)));
    return *slot;
}

// Lets callers ask without the side effects of getPlayer, which would make the service and start
// its heartbeat.
bool PlayerMain::hasPlayer() { return instance() != nullptr; }

// The base constructor has already restored the login. These values stand in until a push brings a
// nick or head, so getBaseInfo sends "" rather than null for the nick.
PlayerMain::PlayerMain() {
    Nick = "";
    head = "1";
}

// Covers a service released without destroyF. After destroyF the timer, listeners and
// announcements are already gone and nothing is left to do.
PlayerMain::~PlayerMain() {
    if (heartbeat_) NetRuntime::get().cancelTimer(*heartbeat_);
    if (listeners_) listeners_->destroyF();
    while (!announcements_.empty()) removeAnnouncement(announcements_.back().get());
}

// An age of 0 counts as not sent, so the known age stays.
void PlayerMain::mergeAge(const CMD101_Data& push) {
    if (push.age != 0) age = push.age;
}

void PlayerMain::heartbeat() {
    // The timer keeps ticking while the app is inactive and only the sending is skipped, so beats
    // resume at the next tick after activation.
    if (!Config::Active) return;
    auto beat = std::make_shared<Net_SocketCMD>(Strings::CMD_HeartBeat);
    beat->sendF(false, false);
}

void PlayerMain::onStaticData(const pf::Value& body) { SData::onPush(body); }

void PlayerMain::onAnnouncement(const pf::Value& body) {
    if (!body.isObject() || body.get("内容").isNullish()) return;
    auto top = ClassicClips::topLayer();
    if (!top || MC_GonggaoAni.isNullish()) {
        NetTrace::line("公告无法显示");
        return;
    }
    auto mc = std::dynamic_pointer_cast<pf::classic::MovieClip>(ClassicClips::make(MC_GonggaoAni));
    if (!mc) {
        NetTrace::line("公告无法显示");
        return;
    }
    auto one = std::make_shared<Announcement>();
    one->mc = mc;
    // A movie without the expected inner clip, text field or background is still shown; only the
    // missing part is left out.
    if (auto* inner = dynamic_cast<pf::classic::DisplayObjectContainer*>(mc->getChildByName("mc"))) {
        if (auto* tx = ClassicClips::textField(inner, "tx")) {
            // The text must be set before its height is read for the background: a text 60 high
            // gives a background of 80.
            tx->setHtmlText(body.get("内容").toString());
            if (auto* back = inner->getChildByName("_back")) back->setHeight(kAnnouncementPadding + tx->textHeight());
        }
    }
    top->addChild(mc);
    announcements_.push_back(one);
    Announcement* raw = one.get();
    // The raw pointer is deliberate: the clip holds this closure and the announcement holds the
    // clip, so a shared pointer would form a cycle that keeps both alive.
    const auto giveWay = [raw] { raw->mc->setVisible(!(announcementsGiveWay && announcementsGiveWay())); };
    // Applied once right away, so that an announcement that must give way does not show before its
    // first frame event.
    giveWay();
    mc->addEventListener(pf::gpu::Event::kEnterFrame, [giveWay](pf::gpu::Event&) { giveWay(); });
    // On the last frame it stops and from then on leaves by a tap or by time.
    mc->addFrameScript(mc->totalFrames() - 1, pf::Fn::make([this, raw] {
        raw->mc->stop();
        // Added only on the last frame, so taps during the animation do not dismiss the
        // announcement.
        raw->mc->addEventListener(pf::classic::MouseEvent::kMouseDown, [this, raw](pf::gpu::Event& e) {
            e.stopPropagation();
            removeAnnouncement(raw);
        });
        // The time counts from the last frame, not from the arrival of the push. Whichever comes
        // first, tap or timer, removes it.
        raw->timer.arm(kAnnouncementSeconds, [this, raw] { removeAnnouncement(raw); });
    }));
    mc->play();
}

// The pointer is only compared with the live entries before use, so a second removal of the same
// announcement returns early.
void PlayerMain::removeAnnouncement(Announcement* which) {
    const auto it = std::find_if(announcements_.begin(), announcements_.end(),
                                 [which](const auto& a) { return a.get() == which; });
    if (it == announcements_.end()) return;
    // This is called from the announcement's own tap listener and timer. The extra reference keeps
    // clip and timer alive until the cleanup below is done.
    std::shared_ptr<Announcement> gone = *it;
    announcements_.erase(it);
    gone->timer.disarm();
    gone->mc->removeEventListeners();
    // An empty function clears the last-frame script, which holds the raw pointer too.
    gone->mc->addFrameScript(gone->mc->totalFrames() - 1, pf::Fn());
    gone->mc->stop();
    if (auto* parent = gone->mc->parent()) parent->removeChild(gone->mc.get());
}

void PlayerMain::onPopup(const pf::Value& body) {
    // Only this exact text leads to closing the program; a message that merely contains it opens
    // the ordinary network alert.
    if (body.isObject() && body.get("内容").isString() && body.get("内容").toString() == kLoggedInElsewhere) {
        AlertWindow::showF(std::string(kLoggedInElsewhere), pf::Value::null(),
                           pf::Value(pf::Fn::make([] { Config::onCloseProgram(); })));
        return;
    }
    MyNetAlertWindow{body};
}

void PlayerMain::onMessage(const pf::Value& body) {
    if (!body.isObject()) return;
    const pf::Value message = body.get("消息");
    if (!message.isObject()) return;
    const pf::Value nick = message.get("昵称");
    // A missing or empty nick is replaced by a name made from the message id: id 15 gives "用户15".
    message.set("用户", !nick.isNullish() && !nick.toString().empty() ? nick
                                                                      : pf::Value("用户" + message.get("留言id").toString()));
    SData_Chat& chat = SData_Chat::getInstance();
    int position = 0;
    auto list = chat.Arr.asArray();
    if (!list) {
        // With no list yet, the message becomes its only entry and the position stays 0, whoever
        // sent it.
        chat.Arr = pf::Value::array({message});
    } else {
        // Either a matching uid or a matching account name marks the message as the player's own.
        const bool own = (body.get("uid").isNumber() && body.get("uid").toNumber() == ID) ||
                         (LoginName && body.get("账号").isString() && body.get("账号").toString() == *LoginName);
        auto& items = list->items();
        // An own message takes over the first row, any other goes in right behind it: [a, b]
        // becomes [m, b] for an own message m and [a, m, b] for a foreign one.
        if (own) {
            if (items.empty()) items.push_back(message);
            else items[0] = message;
        } else {
            position = 1;
            // The minimum keeps the insert position inside the list when it is empty.
            items.insert(items.begin() + std::min<std::size_t>(1, items.size()), message);
        }
    }
    if (MainManager::_instence && MainManager::_instence->MEM)
        MainManager::_instence->MEM->dispatchF(std::string(Event_newMessage), pf::Value(position));
}

// A recorded step 0 is returned as 0, so callers can tell it from a lesson without progress, which
// gives -1.
std::int32_t PlayerMain::getNowStepOfClass(std::int32_t cid) const {
    if (!gameProgress.isObject()) return -1;
    const std::string key = std::to_string(cid);
    const pf::Value step = gameProgress.get(std::string_view(key));
    if (step.isNullish()) return -1;
    const std::int32_t n = step.toInt32();
    return n < 0 ? -1 : n;
}

// A 0 may mean either an unknown task or one whose step is 0.
std::int32_t PlayerMain::getTaskStep(std::int32_t tid) const {
    auto task = taskOf(tasks, tid);
    return task ? task->step : 0;
}

std::string PlayerMain::getTaskCompTime(std::int32_t tid) const {
    auto task = taskOf(tasks, tid);
    return task && task->time ? *task->time : std::string();
}

pf::Value PlayerMain::getItemByBaseID(std::int32_t bid) const {
    auto object = items.asObject();
    if (!object) return pf::Value::null();
    const std::string id = std::to_string(bid);
    for (const auto& [key, value] : *object) {
        std::size_t first = key.find('_');
        if (first == std::string::npos) continue;
        const std::size_t second = key.find('_', first + 1);
        if (second == std::string::npos) continue;
        const std::size_t third = key.find('_', second + 1);
        // In "1_7_305_2" the underscores stand at 1, 3 and 7, so three characters from index 4
        // give "305". Without a third underscore the rest of the key is taken. The comparison is
        // by text, so "0305" does not match 305.
        if (key.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1) == id)
            return value;
    }
    return pf::Value::null();
}

void PlayerMain::onSendCustomRecord(const std::string& type) {
    auto record = std::make_shared<Net_SocketCMD>(CMD_CustomRecord);
    record->writeValue_Dic("类型", pf::Value(type));
    record->sendF(false, false);
}

void PlayerMain::destroyF() {
    if (heartbeat_) NetRuntime::get().cancelTimer(*heartbeat_);
    heartbeat_.reset();
    if (listeners_) listeners_->destroyF();
    listeners_.reset();
    while (!announcements_.empty()) removeAnnouncement(announcements_.back().get());
    // Clearing both slots could otherwise destroy the service while this method still runs; the
    // copy postpones that to the end of the function.
    auto keep = instance();
    // Each slot is cleared only if it holds this very service, so a different one registered there
    // is left alone.
    if (instance().get() == this) instance().reset();
    if (PlayerDefault::player.get() == this) PlayerDefault::player.reset();
}
