// KGameSprite: fight data (the moment a sprite becomes a fighter), the AI
// model it asks for, fight data handed to sprites it spawns, and the drops
// and rewards of its defeat.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/MovieHelpers.h"
#include "fight/hud/RoleInfo.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/BoxRecords.h"
#include "fight/sprite/FightRewards.h"
#include "fight/sprite/KGameSprite.h"
#include "hanzi/PinYinUtil.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

std::string trimmed(const std::string& t) {
    // A text of blanks alone gives an empty string, which lets numbersOf tell it from a numeric
    // one.
    const auto b = t.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return t.substr(b, t.find_last_not_of(" \t\r\n") - b + 1);
}

// A value whose text is not empty and reads as a number becomes that number.
void numbersOf(const Value& copy) {
    auto* o = copy.objectPtr();
    if (!o) return;
    // Changes are collected first and written after the loop, so the object is not altered while
    // it is being walked. "350" becomes 350; "a|b" reads as NaN and stays text.
    std::vector<std::pair<std::string, double>> changed;
    for (const auto& [key, v] : *o) {
        if (!v.isPrimitive() || v.isNullish() || v.isNumber()) continue;
        if (trimmed(v.toString()).empty()) continue;
        const double n = v.toNumber();
        if (!std::isnan(n)) changed.emplace_back(key, n);
    }
    for (const auto& [key, n] : changed) copy.set(std::string_view(key), Value(n));
}

Value hostOf(KGameSprite& s) {
    return Value(std::static_pointer_cast<pf::Host>(std::static_pointer_cast<KGameSprite>(s.sharedFromThis())));
}

void callAi(const Value& ai, std::string_view name, std::vector<Value> args) {
    // A missing AI or one that is not a host object is passed over silently, so callers need not
    // test for it.
    if (auto host = ai.asHost()) host->callMethod(name, args);
}

}  // namespace

// The steps depend on their order: the hook and the initialiser may still change the data, so the
// numeric conversion and all later reading come after them, and the drops come last because they
// use the group and coin set before. Null leaves the earlier fight data in place.
void KGameSprite::setFightData(const Value& o) {
    if (o.isNullish()) return;
    // 1. The pending automatic load of the monster row is cancelled.
    if (KSetTimeout* t = KSetTimeout::instance(); t && loadTimeout > 0) t->clearTimeout(loadTimeout);
    // NaN fails the "> 0" test, so a second call does not try to clear the same timer again.
    loadTimeout = NaN;
    // 2. The sprite works on its own copy; `mo` keeps what was given.
    mo = o;
    // When the data is wrapped under "data" only that part is copied, while "fightInit" and
    // "initArgas" are still read from the wrapper further down.
    Value copy = Util::clone(o.has("data") ? o.get("data") : o);
    if (!copy.isObject()) copy = Value::object();
    // `copy` and `fightData_` refer to the same object, so everything the steps below write
    // through `copy` is seen by chooseAI and checkProp.
    fightData_ = copy;
    // 3-4. Options and the armour decay.
    if (copy.has("znum") && !copy.has("numObj")) copy.set("numObj", Util::formatParams(copy.get("znum")));
    // A decay given among the options wins over one at the top level.
    if (const Value numObj = copy.get("numObj"); numObj.isObject() && numObj.has("batiDecay"))
        batiDecay(numObj.get("batiDecay").toInt32());
    else if (copy.has("batiDecay"))
        batiDecay(copy.get("batiDecay").toInt32());
    // 5. The game's own completion of the data.
    if (const Value hook = Util::pluginObj().get("formatFightData"); hook.isFunction()) {
        try {
            const Value args[] = {copy, hostOf(*this)};
            hook.call(args);
        } catch (const std::exception& e) {
            Log::debug(std::string("Util.pluginObj.formatFightData:") + e.what(), Log::ERROR);
        }
    }
    // 6. The giver's initialiser.
    if (const Value init = o.get("fightInit"); init.isFunction()) {
        copy.set("fightInit", init);
        try {
            // The sprite itself is the first argument, followed by the extra ones the giver
            // supplied. An exception from the initialiser is swallowed and the remaining steps
            // still run.
            std::vector<Value> args{hostOf(*this)};
            if (auto extra = o.get("initArgas").asArray())
                for (const Value& a : extra->items()) args.push_back(a);
            init.call(args);
        } catch (const std::exception&) {
        }
    }
    // 7. Labels the sprite may never play.
    if (copy.has("banAction"))
        for (const std::string& label : movie::splitFields(copy.get("banAction").toString(), '|'))
            if (!label.empty()) addDisableLabel(label);
    // 8. Numeric texts become numbers.
    numbersOf(copy);
    // 9. Skills: monster skill ids, or a skill map.
    if (const Value skill = copy.get("skill"); skill.isString()) {
        try {
            const Value sheet = KAssetManager::getInstance().getLibObj("jinengbiao.jobj").get("怪物技能");
            // The text is a list such as "12|15". Only the first row of an id is used, and ids
            // without rows are skipped. A row with an "action" goes to addSkillAction; otherwise
            // only type "2" is added.
            if (sheet.isObject())
                for (const std::string& id : movie::splitFields(skill.toString(), '|')) {
                    const auto rows = sheet.get(std::string_view(id)).asArray();
                    if (!rows || rows->length() == 0) continue;
                    const Value row = rows->get(0);
                    if (row.has("action"))
                        addSkillAction(row);
                    else if (row.get("type").toString() == "2")
                        addSkill(row);
                }
        } catch (const std::exception&) {
        }
    } else if (!skill.isNullish()) {
        updateSkill(skill);
    }
    // 10-11. Equipment, team and rewards.
    if (const Value eo = copy.get("eo"); !eo.isNullish()) {
        // The mere presence of equipment data marks the sprite as a user.
        isUser = true;
        if (const Value info = eo.get("1").get("info"); info.isObject())
            dam_type = info.get("dam_type").isNullish() ? std::nullopt
                                                        : std::optional<std::string>(info.get("dam_type").toString());
    }
    if (copy.has("group")) group(copy.get("group").toString());
    if (copy.has("exp")) exp = copy.get("exp").toInt32();
    if (copy.has("coin")) money = copy.get("coin").toInt32();
    if (copy.has("reputation")) reputation = copy.get("reputation").toInt32();
    // 12. Hit points and armour.
    if (copy.has("hp")) {
        // Without a separate maximum the current hit points are the maximum. Data without "hp"
        // skips this whole step, the armour included.
        maxHP = copy.has("maxHP") ? copy.get("maxHP").toNumber() : copy.get("hp").toNumber();
        hp = copy.get("hp").toNumber();
        // Cleared first, so that armour from earlier data does not remain when neither source
        // below gives any.
        batiNum = NaN;
        const Value property = mcObj().get("property");
        // Armour written in the data wins over the "bati" of the clip, and the flag records which
        // of the two was used.
        if (copy.has("armor")) {
            isBtNoScaleNum_ = true;
            setBatiNum(copy.get("armor").toNumber());
        } else if (property.isObject() && property.has("bati")) {
            isBtNoScaleNum_ = false;
            setBatiNum(property.get("bati").toNumber());
        }
        // Sent after hit points and armour are both in place, so listeners read the new state. A
        // listener that throws does not stop the steps below.
        try {
            dispatchEventWith(EVENT_MODIFY_HP, false, Value::null());
        } catch (const std::exception&) {
        }
    }
    // 13. Size.
    if (copy.has("Height")) {
        // A percentage: 150 gives a scale of 1.5. It takes precedence over "scale".
        const double size = copy.get("Height").toNumber() / 100;
        if (size == 0) Log::debug("怪物的Height为0，如果不是要隐藏怪物就是填写bug", Log::ERROR);
        scale(size);
    } else if (copy.has("scale")) {
        const Value sc = copy.get("scale");
        const std::string text = sc.toString();
        // The search starts at the second character, so a leading minus is a sign and not a range.
        // "0.8-1.2" with a random value of 0.5 gives 0.8 + 0.4 * 0.5 = 1.0.
        if (text.find('-', 1) != std::string::npos && text.size() > 1) {
            std::vector<std::string> parts = movie::splitFields(text, '-');
            if (parts.size() == 2) {
                std::sort(parts.begin(), parts.end());
                const double a = Value(parts[0]).toNumber(), b = Value(parts[1]).toNumber();
                const double size = a + (b - a) * Util::getRandom();
                if (!std::isnan(size)) scale(size);
            }
        } else if (const double size = sc.toNumber(); !std::isnan(size)) {
            scale(size);
        }
    }
    // 14-15. The AI (persons only have one; for other sprites these are skipped).
    if (copy.has("cd")) callAi(getAi(), "setSkillCD", {copy.get("cd")});
    if (copy.has("action")) callAi(getAi(), "setAction", {copy.get("action"), copy.get("actionCD")});
    // "autoAI" in the data or "无" as the AI prevents the choice. isNoAutoSetAI does so for one
    // call only, since it is cleared right below.
    if (!isNoAutoSetAI && !copy.has("autoAI") && copy.get("ai").toString() != "无") chooseAI();
    // 16. Drops.
    isNoAutoSetAI = false;
    checkProp();
}

// Goes from the specific to the general: the model named in the data, the clip's refusal of any
// AI, a model file named after the clip, and finally a general model by fighting style.
void KGameSprite::chooseAI() {
    const Value controller = getAi();
    if (controller.isNullish()) return;
    const Value& copy = fightData_;
    // A spawned sprite may carry the data of its owner, given by setPropFightData, so the "ai" in
    // it is not taken and the choice follows the sprite's own clip.
    if (copy.has("ai") && !prop_user.lock()) {
        callAi(controller, "setAIModel", {copy.get("ai")});
        return;
    }
    const std::string file = libObj().get("fileName").isNullish() ? std::string() : libObj().get("fileName").toString();
    if (file.empty() || !copy.has("model")) return;
    const Value property = mcObj().get("property");
    if (property.isObject() && property.get("noAI").toBoolean()) {
        if (auto host = controller.asHost()) host->setProperty("noAI", Value(true));
        isCheckWorldBorder = false;
        return;
    }
    // Built from the library file and the clip: "wolf.kmc" with the clip "root" gives "wolf_AI";
    // for another clip its pinyin is put in between.
    std::string name = file;
    if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    if (mcName() != "root") name += "_" + PinYinUtil::toPinyin(mcName());
    name += "_AI";
    // The model file is looked up only through the host's file hook, and
    // only for a name that stays inside the table folder.
    if (!Util::newFile || !fight_detail::safeName(name)) return;
    try {
        const Util::FileRef f = Util::newFile(Util::tmpDirectoryPath + "/res/" + Util::vmDir + "/" + name + ".jobj");
        std::string model = name;
        // The file is only tested for existence here; the AI receives the name. If there is none,
        // "ff" chooses the general model, so "远程" gives "通用远程_AI", and without "ff" the
        // close-combat one is used.
        if (!f.exists) {
            const Value ff = property.isObject() ? property.get("ff") : Value::null();
            model = ff.isNullish() ? "通用近战AI" : "通用" + ff.toString() + "_AI";
        }
        callAi(controller, "setAIModel", {Value(model)});
    } catch (const std::exception&) {
    }
}

void KGameSprite::setPropArr(const Value& rows) {
    if (!rows.isArray()) return;
    // Rows add up over several calls. Whoever wants a fresh list sets propArr to null first, as
    // showPropById does.
    if (!propArr.isArray()) {
        propArr = rows;
        return;
    }
    for (const Value& r : rows.asArray()->items()) propArr.asArray()->push(r);
}

// Collects what the defeat will bring without showing it yet. The plugin hook, if there is one,
// replaces the reward ids of the data; only when it throws are the ids used after all.
void KGameSprite::checkProp() {
    if (prop_user.lock()) return;
    if (const Value hook = Util::pluginObj().get("getDropFromEnemy"); hook.isFunction()) {
        bool failed = false;
        try {
            const Value args[] = {fightData_};
            const Value drops = hook.call(args);
            Log::debug(pf::Json::stringify(drops).value_or("null"));
            if (auto list = drops.asArray()) {
                std::vector<Value> rest;
                const auto& items = list->items();
                // Walks from the back and inserts at the front, which keeps the order of the
                // remaining drops. Entries of type 0 become the coin amount, and if there are
                // several the first in the list stands.
                for (std::size_t i = items.size(); i-- > 0;) {
                    if (items[i].get("type").toNumber() == 0)
                        fightData_.set("coin", items[i].get("num"));
                    else
                        rest.insert(rest.begin(), items[i]);
                }
                setPropArr(Value::array(std::move(rest)));
            }
        } catch (const std::exception&) {
            failed = true;
        }
        if (!failed) return;
    }
    std::string ids = fightData_.has("rewardpa_g") ? fightData_.get("rewardpa_g").toString() : std::string();
    const std::string jobKey = "rewardpa_" + std::to_string(RoleInfo::getInstance().job());
    // The general ids and those of the player's job are joined: "1|2" and "3" become "1|2|3".
    if (fightData_.has(std::string_view(jobKey)))
        ids += (ids.empty() ? "" : "|") + fightData_.get(std::string_view(jobKey)).toString();
    if (!ids.empty()) {
        const std::vector<std::string> list = movie::splitFields(ids, '|');
        // Taken from the last id to the first, so the rows of the last id come first in propArr.
        for (std::size_t i = list.size(); i-- > 0;)
            if (!list[i].empty()) setPropArr(Util::getPropById(list[i]));
    }
    // The defeat was already reported before this data arrived, so the drops are shown now.
    if (isShowDieProp_) dieShowProp();
}

void KGameSprite::showPropById(const std::string& ids) {
    // Drops collected before are discarded; only those of the given ids are shown, with no coins.
    propArr = Value::null();
    const std::vector<std::string> list = movie::splitFields(ids, '|');
    for (std::size_t i = list.size(); i-- > 0;)
        if (!list[i].empty()) setPropArr(Util::getPropById(list[i]));
    if (propArr.isArray() && propArr.length() > 0) FightRewards::props(*this, propArr, 0);
}

void KGameSprite::setPropFightData(KGameSprite& target, double factor) {
    if (!target.mcName().empty() && fightData_.has("id")) {
        // A row of its own, keyed by the monster id and the clip name as "id_clip", is taken as it
        // is; the factor does not apply to it.
        const Value row = RoleInfo::getInstance().getMosterData(fightData_.get("id").toString() + "_" + target.mcName());
        if (!row.isNullish()) {
            target.setFightData(row);
            return;
        }
    }
    if (!fightData_.isNullish()) target.setFightData(fightData_);
    // Must follow setFightData, which sets the hit points anew. A maximum of 1000 with a factor of
    // 0.3 becomes 300, and the sprite starts with all of it.
    target.numScale = factor;
    target.maxHP *= factor;
    target.hp = target.maxHP;
}

// Pays out only for an opponent of the player: spawned sprites, the player's own sprite and
// members of the same group bring nothing.
void KGameSprite::dieShowProp() {
    if (noShowProp || prop_user.lock()) return;
    const auto user = RoleInfo::instance() ? RoleInfo::instance()->user() : nullptr;
    if (!user || user.get() == this || user->group() == group()) return;
    // Set before the test for a world and fight data, so that a defeat that comes too early is
    // remembered and checkProp calls this method again.
    isShowDieProp_ = true;
    if (!world() || !fightData_.isObject()) return;
    // The soul of the defeated monster may be captured.
    if (fightData_.has("gchance")) {
        RoleInfo& role = RoleInfo::getInstance();
        const Value gid = fightData_.has("gid") ? fightData_.get("gid")
                                                : role.getGidFromModel(fightData_.get("model").toString());
        // The chance is rolled only if the soul has an id and the player does not own it yet.
        if (!gid.isNullish() && role.getSoul(gid.toString()).isNullish() &&
            Util::randomProbability(fightData_.get("gchance").toInt32()))
            FightRewards::soul(*this);
    }
    // Coins and experience are paid once: the copy keeps 0 afterwards.
    const int coin = fightData_.get("coin").toInt32();
    const int gained = fightData_.get("exp").toInt32();
    fightData_.set("coin", Value(0));
    fightData_.set("exp", Value(0));
    if (gained != 0) {
        // The fraction is cut off: 15 with an expScale of 1.5 is 22.5 and pays 22.
        const double scaled = gained * RoleInfo::getInstance().expScale;
        FightRewards::experience(*this, static_cast<int>(scaled));
    }
    FightRewards::fightMoney += coin;
    // The coins are shown together with the drops if there are any, otherwise alone. The list is
    // cleared afterwards so that a second call does not drop it again.
    if (propArr.isArray()) {
        FightRewards::props(*this, propArr, coin);
        propArr = Value::null();
    } else if (coin != 0) {
        FightRewards::coins(*this, coin);
    }
}
