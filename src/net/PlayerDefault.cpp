// The player record: stored login, device number and the player push.
#include "net/PlayerDefault.h"

#include <openssl/rand.h>

#include <cmath>
#include <random>

#include "core/Config.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "core/tools/Tool_Function.h"
#include "net/CMD101_Data.h"
#include "net/LoginStore.h"
#include "net/NetRuntime.h"
#include "net/NetSettings.h"
#include "net/playerData_taskOne.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/runtime/Runtime.h"

namespace {

// Holds one account's login, profile and game tables in memory. The constructor restores the login
// from LoginStore, initF then settles Config::DeviceInfos and runs the caller's callback, and
// getLoginData joins both for sending. After that, netChangeValue parses each push body into a
// CMD101_Data and folds it in, taking whole tables before their changes so that a change lands on
// the new table. Tables start as null and become objects when a table or its first change arrives.
constexpr std::string_view kWeekly = "每周";

// Null and undefined become "" instead of their printed names, so a record without an account
// reads as an empty account.
std::string textForm(const pf::Value& v) { return v.isNullish() ? std::string() : v.toString(); }

// A uniform integer below `bound` from the system's cryptographic source.
std::uint32_t secureBelow(std::uint32_t bound) {
    // Draws at or above the largest multiple of `bound` are thrown back, so
    // that no value is more likely than another.
    const std::uint64_t range = std::uint64_t{1} << 32;
    // `bound` must not be 0. For 99999999 the remainder is 94967338 and the limit 4199999958, so
    // about 2% of the draws are repeated. The range needs 64 bits because 2^32 itself does not fit
    // in 32.
    const std::uint64_t limit = range - range % bound;
    for (;;) {
        std::uint32_t draw = 0;
        // RAND_bytes returns 1 only on success; on any other result the draw comes from
        // std::random_device instead.
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&draw), sizeof draw) != 1) {
            std::random_device device;
            draw = device();
        }
        if (draw < limit) return draw % bound;
    }
}

// The kind classes of the deep merge.
enum class MergeKind { Text, Number, Boolean, Array, Other };

// Objects and nulls both fall under Other, so equal kinds alone do not prove that two values can
// be merged as objects.
MergeKind mergeKind(const pf::Value& v) {
    if (v.isString()) return MergeKind::Text;
    if (v.isNumber()) return MergeKind::Number;
    if (v.isBoolean()) return MergeKind::Boolean;
    if (v.isArray()) return MergeKind::Array;
    return MergeKind::Other;
}

// PlayerMain reads task entries back as playerData_taskOne hosts, so every key but the weekly one
// has to be converted here before it is stored.
pf::Value taskValue(std::string_view key, const pf::Value& v) {
    if (key == kWeekly) return v;
    return pf::Value(playerData_taskOne::from(v));
}

// A value that is not an object is treated as having no keys. The key is handed over as a view
// into the walked object, so a visitor must not keep it.
void eachKey(const pf::Value& object, const auto& visit) {
    auto o = object.asObject();
    if (!o) return;
    for (const auto& [key, value] : *o) visit(std::string_view(key), value);
}

}  // namespace

std::shared_ptr<PlayerDefault> PlayerDefault::player;

// Without a stored login, LoginName and LoginPass stay unset rather than empty; initF relies on
// that difference to decide whether a fresh device number is needed.
PlayerDefault::PlayerDefault()
    : gameProgress(pf::Value::null()),
      tasks(pf::Value::null()),
      items(pf::Value::null()),
      dicEveryDay(pf::Value::null()),
      customData(pf::Value::null()) {
    if (auto stored = readStoredLogin()) {
        LoginName = stored->account;
        LoginPass = stored->password;
    }
}

PlayerDefault::~PlayerDefault() = default;

// ----- the stored login -----

std::optional<PlayerDefault::StoredLogin> PlayerDefault::readStoredLogin() {
    auto store = LoginStore::current;
    if (!store) return std::nullopt;
    const pf::Value record = store->get(kLoginKey);
    if (!record.isObject()) return std::nullopt;
    StoredLogin login{textForm(record.get(kAccountKey)), {}};
    if (record.has(kPasswordKey)) {
        // Written by an earlier version: take it, and move it where it belongs.
        login.password = textForm(record.get(kPasswordKey));
        // The plain password is removed only once the protected storage has accepted it. If that
        // fails, the record stays as it is and the next read tries the move again.
        if (store->putSecret(kLoginKey, login.password)) {
            record.remove(pf::Value(kPasswordKey));
            store->put(kLoginKey, record);
        }
    } else {
        // A missing secret does not void the login: the account is still returned, with an empty
        // password.
        login.password = store->getSecret(kLoginKey).value_or("");
    }
    return login;
}

// The record is built from scratch, so fields of the previous one, such as "ver", survive only if
// written again here.
void PlayerDefault::writeStoredLogin(std::string_view account, std::string_view password, bool withVer) {
    auto store = LoginStore::current;
    if (!store) return;
    pf::Value record = pf::Value::object({{kAccountKey, pf::Value(account)}});
    if (withVer) record.set(kVerKey, 1);
    store->putSecret(kLoginKey, password);
    store->put(kLoginKey, record);
}

// Only the store changes. A player that already exists keeps its LoginName; the guest login is
// picked up when the next record is constructed.
void PlayerDefault::saveGuestLogin() {
    writeStoredLogin(newDeviceNumber(), std::to_string(NetSettings::guestPassword()));
}

void PlayerDefault::onSaveLoginInfo() {
    if (!player) return;
    writeStoredLogin(player->LoginName.value_or(""), player->LoginPass.value_or(""), true);
}

// ----- device number and login data -----

std::string PlayerDefault::newDeviceNumber() {
    // Flooring keeps a decimal part out of the text: 1234.7 ms with a draw of 42 gives "1234:42".
    const double ms = std::floor(NetRuntime::get().now());
    return pf::numberToString(ms) + ":" + std::to_string(secureBelow(kDeviceRandomBound));
}

void PlayerDefault::initF(const pf::Value& fun) {
    if (!Config::PF.isNullish()) {
        // A stored account keeps its device number across runs.
        pf::Value record = pf::Value::object();
        // The account name doubles as the device number. A fresh number goes into DeviceInfos
        // only; LoginName stays unset.
        record.set(kDeviceKey, LoginName ? pf::Value(*LoginName) : pf::Value(newDeviceNumber()));
        Config::DeviceInfos = record;
    } else {
        if (Config::isPC()) Config::DeviceInfos = pf::Value::object({{kDeviceKey, pf::Value(kWindowsDevice)}});
        // On this path the device record may have been set elsewhere beforehand; its number is
        // copied to DC, which getBaseInfo reports.
        if (Config::DeviceInfos.isObject()) DC = textForm(Config::DeviceInfos.get(kDeviceKey));
    }
    // Runs last on both paths, so the callback can already call getLoginData and find the device
    // record filled.
    Tool_Function::onRunFunction(fun);
}

// Unset fields are sent as null, not "". Call it after initF, which prepares the device record.
pf::Value PlayerDefault::getLoginData() const {
    auto text = [](const std::optional<std::string>& s) { return s ? pf::Value(*s) : pf::Value::null(); };
    return pf::Value::object(
        {{kAccountKey, text(LoginName)}, {kPasswordKey, text(LoginPass)}, {kDeviceInfoKey, Config::DeviceInfos}});
}

pf::Value PlayerDefault::getBaseInfo() const {
    auto text = [](const std::optional<std::string>& s) { return s ? pf::Value(*s) : pf::Value::null(); };
    return pf::Value::object({{"uid", ID}, {kAccountKey, text(LoginName)}, {"nick", text(Nick)}, {"dc", text(DC)}});
}

// ----- the player push -----

void PlayerDefault::sendEvent(std::string_view name) {
    // Without a main manager or its event manager the event is dropped, not queued.
    if (MainManager::_instence && MainManager::_instence->MEM) MainManager::_instence->MEM->dispatchF(std::string(name));
}

// The base record has no age to keep; netChangeValue calls this virtually, so PlayerMain's
// override receives the push.
void PlayerDefault::mergeAge(const CMD101_Data&) {}

// For example, {a: 1, b: {c: 2}} changed by {a: "x", b: {d: 3}} becomes {a: 1, b: {c: 2, d: 3}}:
// `a` differs in kind and stays, `b` is merged one level down.
void PlayerDefault::mergeDeep(const pf::Value& target, const pf::Value& change) {
    eachKey(change, [&](std::string_view key, const pf::Value& next) {
        if (next.isNullish()) return;
        const pf::Value old = target.get(key);
        if (old.isNullish()) return target.set(key, next);
        const MergeKind oldKind = mergeKind(old);
        if (oldKind != mergeKind(next)) return;
        // The recursion writes straight into the object that `target` already holds, so nothing
        // has to be set back.
        if (old.isObject() && next.isObject()) return mergeDeep(old, next);
        // Arrays arrive here too and are replaced whole, not merged element by element.
        target.set(key, next);
    });
}

void PlayerDefault::netChangeValue(const pf::Value& body) {
    CMD101_Data push;
    push.initF(body);

    if (!push.customData.isNullish()) customData = push.customData;
    mergeAge(push);
    if (!push.tasks.isNullish()) {
        // Starting from an empty object drops tasks that the full table no longer lists, whereas
        // tasks_change below only adds or overwrites keys.
        tasks = pf::Value::object();
        eachKey(push.tasks, [&](std::string_view key, const pf::Value& v) { tasks.set(key, taskValue(key, v)); });
    }
    if (!push.tasks_change.isNullish()) {
        if (tasks.isNullish()) tasks = pf::Value::object();
        eachKey(push.tasks_change,
                [&](std::string_view key, const pf::Value& v) { tasks.set(key, taskValue(key, v)); });
        // Sent after the keys are stored, so a handler that reads `tasks` sees the new values.
        sendEvent(Event_tasks);
    }
    if (!push.dicOjbect.isNullish()) items = push.dicOjbect;
    if (!push.gameObject_change.isNullish()) {
        if (items.isNullish()) items = pf::Value::object();
        eachKey(push.gameObject_change, [&](std::string_view key, const pf::Value& v) { items.set(key, v); });
        sendEvent(Event_items);
    }
    // An ID of 0 or less counts as not sent and leaves the known one in place.
    if (push.uid > 0) {
        ID = push.uid;
        Config::Log("UID=", ID);
    }
    if (push.nick) {
        Nick = push.nick;
        Config::Log("nick=", *Nick);
    }
    if (push.gold > 0) gold = push.gold;
    if (push.head) head = push.head;
    if (push.phone) Phone = push.phone;
    if (!push.gameProgress.isNullish()) gameProgress = push.gameProgress;
    if (!push.gameProgress_change.isNullish()) {
        if (gameProgress.isNullish()) gameProgress = pf::Value::object();
        // Progress is overwritten key by key, nulls included, unlike the custom data below, where
        // mergeDeep skips nulls and keeps nested keys that the change does not mention.
        eachKey(push.gameProgress_change,
                [&](std::string_view key, const pf::Value& v) { gameProgress.set(key, v); });
        sendEvent(Event_gameProgress);
    }
    if (!push.dicEveryDay.isNullish()) dicEveryDay = push.dicEveryDay;
    if (!push.customData.isNullish()) customData = push.customData;
    if (!push.custom_change.isNullish()) {
        if (customData.isNullish()) customData = pf::Value::object();
        mergeDeep(customData, push.custom_change);
        sendEvent(Event_customData);
    }
}
