#pragma once
// PlayerDefault: the player record, what the app knows of the signed-in
// child's account: the login (account name, password, the device record
// sent with the login), the profile, lesson progress, tasks, items and a
// free key/value store of custom data. One record per run; the player
// service (PlayerMain) derives from it and makes the one instance.
//
// It is filled in three stages: at creation from the stored login, before
// the login by the device-number rule (initF), and after the login by
// every player push (command 101, netChangeValue).
//
// The stored login "账号密码" keeps only the account part (and "ver") in the
// app's local store; its password part lives in the protected credential
// storage (LoginStore). Every reader and writer goes through
// readStoredLogin / writeStoredLogin, which also move a password that an
// earlier version left in the plain record into the protected storage.
//
// A fresh device number is the milliseconds since the app process started,
// ":", and a random integer from 0 to 99999998; the random part comes from a
// cryptographic source, so device numbers (which are the accounts) cannot be
// predicted from one another.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"

class CMD101_Data;

class PlayerDefault {
public:
    static constexpr std::string_view kLoginKey = "账号密码";
    static constexpr std::string_view kAccountKey = "账号";
    static constexpr std::string_view kPasswordKey = "密码";
    static constexpr std::string_view kVerKey = "ver";
    static constexpr std::string_view kDeviceKey = "设备号";
    static constexpr std::string_view kDeviceInfoKey = "设备信息";
    // The device number of a desktop development run on Windows.
    static constexpr std::string_view kWindowsDevice = "ffx1";
    // The random part of a device number stays below this.
    static constexpr std::uint32_t kDeviceRandomBound = 99999999;

    static constexpr std::string_view Event_tasks = "玩家tasks改变";
    static constexpr std::string_view Event_items = "玩家items改变";
    static constexpr std::string_view Event_gameProgress = "玩家gameProgress改变";
    static constexpr std::string_view Event_customData = "玩家customData改变";

    // The current record; set when the player service makes its instance.
    static std::shared_ptr<PlayerDefault> player;

    // Restores the stored login when there is one.
    PlayerDefault();
    virtual ~PlayerDefault();
    PlayerDefault(const PlayerDefault&) = delete;
    PlayerDefault& operator=(const PlayerDefault&) = delete;

    std::int32_t ID = 0;
    std::optional<std::string> DC;
    std::optional<std::string> LoginName;
    std::optional<std::string> LoginPass;
    std::optional<std::string> Phone;
    std::optional<std::string> Nick;
    std::optional<std::string> head;
    // Lesson id (as text) to the step reached.
    pf::Value gameProgress;
    // Task key to a playerData_taskOne; "每周" holds the server's value as is.
    pf::Value tasks;
    pf::Value items;
    std::int32_t gold = 0;
    pf::Value dicEveryDay;
    pf::Value customData;
    bool isRegist = false;

    // Stores {账号, 密码, ver: 1} of PlayerDefault.player.
    void onSaveLoginInfo();
    // Fills the device record (`Config.DeviceInfos`) by the device-number
    // rule, then runs `fun` (a callback value; null is ignored) once.
    void initF(const pf::Value& fun);
    // {账号, 密码, 设备信息: the device record itself}, as the login sends it.
    pf::Value getLoginData() const;
    // {uid, 账号, nick, dc}, the user of the message board's requests.
    pf::Value getBaseInfo() const;
    // Merges one player push into the record and sends the bus events of
    // its "_change" keys.
    void netChangeValue(const pf::Value& body);

    struct StoredLogin {
        std::string account;
        std::string password;
    };
    // The stored login with both parts joined; none without one.
    static std::optional<StoredLogin> readStoredLogin();
    // The account part (and ver: 1 when asked) to the local store, the
    // password to the protected storage.
    static void writeStoredLogin(std::string_view account, std::string_view password, bool withVer = false);
    // The guest record written when the use agreement is declined: a fresh
    // device number with the guest password setting.
    static void saveGuestLogin();
    static std::string newDeviceNumber();

    // Merges `change` into `target` key by key: nulls skipped (nothing is
    // deleted), missing keys taken, two plain objects merged the same way,
    // values of different kinds left as they were, others replaced.
    static void mergeDeep(const pf::Value& target, const pf::Value& change);

protected:
    // The age step of the merge, for the service that keeps the age.
    virtual void mergeAge(const CMD101_Data& push);

    static void sendEvent(std::string_view name);
};
