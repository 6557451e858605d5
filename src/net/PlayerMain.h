#pragma once
// PlayerMain: the player service. It makes the one player record (and is
// it: the service derives from the record), keeps the child's age beside
// the record's fields, and stays on the command channel for the whole run
// to handle the server's pushes: static course data (3), announcements (4),
// popups (6), player changes (101) and message-board messages (103). While
// the app is active it sends the heartbeat (command 2) every 5 s of
// wall-clock time; it sends learning records (108) and answers the course
// map's progress questions.
//
// The announcement is a classic timeline movie packaged with the main
// module; the entry hands its class over in `MC_GonggaoAni` (without it an
// announcement shows nothing). It goes on top of the classic top layer and,
// once it stands on its last frame, leaves on a tap or after 8 s of the
// channel's clock (the GPU layer's, which stands still in the background).
// The classic top layer is drawn over every screen and window, so an
// announcement gives way, hidden and taking no tap, while
// `announcementsGiveWay` holds: the app lets it stand only over the home
// screen and the course maps with no window over them (an alert, the
// profile, the exit window, a toast), and holds it over every other screen
// (customer service, the writing list, a lesson, whose whole stage is the
// child's to touch). Its time runs on meanwhile.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/PlayerDefault.h"
#include "platform/runtime/Runtime.h"

class CmdListenerOne;

class PlayerMain : public PlayerDefault {
public:
    static constexpr double kHeartbeatMs = 5000;
    static constexpr double kAnnouncementSeconds = 8;
    static constexpr int CMD_CustomRecord = 108;
    static constexpr std::string_view Event_newMessage = "收到新留言";
    static constexpr std::string_view kLoggedInElsewhere = "该账号在其他地方登陆";

    // The announcement movie's class (a function making the classic clip).
    static inline pf::Value MC_GonggaoAni = pf::Value::null();
    // Checked on every frame: while it returns true the announcements on
    // screen are hidden. Empty: they always show.
    static inline std::function<bool()> announcementsGiveWay;

    // The record, made on first call (restoring the stored login) and
    // registered as PlayerDefault.player; the heartbeat starts and the push
    // listeners stand from then on.
    static PlayerMain& getPlayer();
    static bool hasPlayer();

    ~PlayerMain() override;

    std::int32_t age = 0;

    // -1 without progress for the lesson or for a negative entry.
    std::int32_t getNowStepOfClass(std::int32_t cid) const;
    // 0 without such a task.
    std::int32_t getTaskStep(std::int32_t tid) const;
    // "" without such a task or time.
    std::string getTaskCompTime(std::int32_t tid) const;
    // The first item whose key's third "_" part is the id; null when none.
    pf::Value getItemByBaseID(std::int32_t bid) const;
    // Command 108 {类型: type}, without sequence value or reply.
    void onSendCustomRecord(const std::string& type);

    // Drops the service (restart, after the channel's teardown): the
    // heartbeat stops, its listeners leave the channel, announcements go,
    // and the next getPlayer() makes a new service.
    void destroyF();

    // Announcements on screen now.
    std::size_t announcementCount() const { return announcements_.size(); }

protected:
    void mergeAge(const CMD101_Data& push) override;

private:
    struct Announcement;

    PlayerMain();
    static std::shared_ptr<PlayerMain>& instance();

    void heartbeat();
    void onStaticData(const pf::Value& body);
    void onAnnouncement(const pf::Value& body);
    void onPopup(const pf::Value& body);
    void onMessage(const pf::Value& body);
    void removeAnnouncement(Announcement* which);

    std::unique_ptr<CmdListenerOne> listeners_;
    std::optional<pf::TimerId> heartbeat_;
    std::vector<std::shared_ptr<Announcement>> announcements_;
};
