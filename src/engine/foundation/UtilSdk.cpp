// Util: the analytics relay. Game events go to an analytics service the host
// may supply through its root object (`Util::rootObject`) and account object
// (`Util::sdkAccount`); no host of this app supplies one, so every relay does
// nothing. The host's side, when there is one, offers on its root object:
//   getMissionTracker()  -> {onBegin(id), onCompleted(id)}
//   getItemTracker()     -> {onPurchase(item, count, unitPrice), onUse(item, count)}
//   getCurrencyTracker() -> {onReward(amount, reason)}
//   customEvent(name, data)
//   getSDK()             -> {custumEvent(name, data), logout()}
// and on its account object the properties accountName and level.
#include <exception>
#include <vector>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Host.h"

namespace {

using pf::Value;

// The member `name` of an object or host value, called with `args`; throws
// when there is no such function.
Value callMember(const Value& target, std::string_view name, std::span<const Value> args) {
    if (auto host = target.asHost()) return host->callMethod(name, args);
    const Value fun = target.get(name);
    if (!fun.isFunction()) throw std::runtime_error(std::string(name) + " is not a function");
    return fun.call(args);
}

Value tracker(std::string_view accessor) { return callMember(Util::rootObject, accessor, {}); }

void purchase(const Value& item, double count, double unitPrice) {
    const Value args[] = {item, Value(count), Value(unitPrice)};
    callMember(tracker("getItemTracker"), "onPurchase", args);
}

void reward(double amount, const Value& reason) {
    const Value args[] = {Value(amount), reason};
    callMember(tracker("getCurrencyTracker"), "onReward", args);
}

void custom(const std::string& name, const Value& obj) {
    const Value args[] = {Value(name), obj};
    callMember(Util::rootObject, "customEvent", args);
}

void relay(const std::string& name, const Value& obj) {
    auto num = [&obj](std::string_view key) { return obj.get(key).toNumber(); };
    if (name == "roleName") {
        Util::sdkAccount.set("accountName", obj.get("name"));
    } else if (name == "userLevel") {
        Util::sdkAccount.set("level", obj.get("lv"));
    } else if (name == "inStage") {
        const Value missions = tracker("getMissionTracker");
        if (const Value done = obj.get("pwarID"); !done.isNullish()) {
            const Value args[] = {done};
            callMember(missions, "onCompleted", args);
        }
        const Value war = obj.get("warID");
        const Value args[] = {war.isNullish() ? obj.get("sceneID") : war};
        callMember(missions, "onBegin", args);
    } else if (name == "die") {
        custom("dead", obj);
    } else if (name == "modifyGold" || name == "modifyDiamond") {
        if (num("num") < 0)
            purchase(obj.get("tip"), 1, -num("num"));
        else
            reward(num("num"), obj.get("tip"));
    } else if (name == "addMoney" || name == "addDiamond") {
        reward(num("num"), obj.get("tip"));
    } else if (name == "updateEquip") {
        purchase(Value("升级装备"), 1, num("gold"));
    } else if (name == "sellItem") {
        reward(num("money"), Value("卖出道具：" + obj.get("itemId").toString()));
    } else if (name == "useItem") {
        const Value args[] = {Value("使用道具:" + obj.get("id").toString()), Value(1)};
        callMember(tracker("getItemTracker"), "onUse", args);
    } else if (name == "buyEquip") {
        purchase(Value("进阶装备:" + obj.get("equipId").toString()), 1, num("gold"));
    } else if (name == "buyItem") {
        purchase(Value("购买道具:" + obj.get("itemId").toString()), num("num"), num("money") / num("num"));
    } else if (name == "flushBuy") {
        purchase(Value("钻石刷新商品"), 1, num("num"));
    } else {
        custom(name, obj);
    }
}

}  // namespace

Value Util::sdkSave(std::string_view sdkName, std::string_view funName, const Value& argas) {
    if (rootObject.isNullish()) return Value::null();
    try {
        const Value sdk = callMember(rootObject, sdkName, {});
        std::vector<Value> args;
        if (auto list = argas.asArray()) args = list->items();
        return callMember(sdk, funName, args);
    } catch (const std::exception&) {
        return Value::null();
    }
}

void Util::saveSDK(const std::string& name, const Value& obj) {
    if (rootObject.isNullish()) return;
    try {
        relay(name, obj);
    } catch (const std::exception&) {
    }
    try {
        const auto host = rootObject.asHost();
        if (host ? host->hasProperty("getSDK") : rootObject.get("getSDK").isFunction()) {
            const Value sdk = callMember(rootObject, "getSDK", {});
            if (!sdk.isNullish()) {
                const Value args[] = {Value(name), obj};
                callMember(sdk, "custumEvent", args);
            }
        }
    } catch (const std::exception& e) {
        Log::debug(std::string("saveSDK:") + e.what(), Log::ERROR);
    }
}
