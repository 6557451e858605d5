// RoleInfo: the role record; see the header for its tables and store keys.
#include "fight/hud/RoleInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/SaveLogic.h"
#include "engine/foundation/Util.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

// Keeps the player's record in memory and mirrors its changes to the store. Changes go into the
// `data_`, `props_`, `equipArr_`, `eatCheck_` or `souls_` values first, are then saved, and many
// end with an event for listeners. Level is derived: `recomputeLevel` looks total experience up in
// the level table, so it must run after experience or the whole data object changes. Questions
// about monsters, skills and levels are answered from tables that read as null when unavailable.
// `report` sends the role data with a tag, which `resendUnconfirmed` checks when `getInstance`
// makes the record.
std::unique_ptr<RoleInfo>& theRecord() {
    static std::unique_ptr<RoleInfo> record;
    return record;
}

// Splits a "|" list and drops empty parts: "a||b" gives a and b, while an empty text gives no
// parts at all. Callers can therefore loop over the result without testing for blanks.
std::vector<std::string> splitBar(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t next = text.find('|', at);
        if (next == std::string::npos) next = text.size();
        if (next > at) out.push_back(text.substr(at, next - at));
        at = next + 1;
    }
    return out;
}

// Sheets map an id to a list of rows, and only the first row counts here. A missing sheet, an
// empty id, an unknown id and an empty list all give null.
Value firstRow(const Value& sheet, const std::string& id) {
    if (!sheet.isObject() || id.empty()) return Value::null();
    const Value rows = sheet.get(std::string_view(id));
    const auto list = rows.asArray();
    if (!list || list->length() == 0) return Value::null();
    return list->get(0);
}

}  // namespace

RoleInfo& RoleInfo::getInstance() {
    if (!theRecord()) {
        theRecord() = std::make_unique<RoleInfo>();
        // Once it is the record: a send asks the record for its role id.
        theRecord()->resendUnconfirmed();
    }
    return *theRecord();
}

RoleInfo* RoleInfo::instance() { return theRecord().get(); }

// References obtained from `getInstance` dangle after this. The next `getInstance` builds a new
// record, which reads the kept items, uses and level from the store again.
void RoleInfo::dispose() { theRecord().reset(); }

RoleInfo::RoleInfo()
    : data_(Value::object()),
      souls_(Value::array()),
      props_(Value::object()),
      equipArr_(Value::array()),
      eatCheck_(Value::object()) {
    SaveLogic& store = SaveLogic::getInstance();
    // The items carried and used stay from one run to the next, and so does
    // the level reached where no level table says otherwise.
    if (const Value kept = store.getObject("prop"); kept.isObject()) props_ = kept;
    if (const Value kept = store.getObject("eatCheck"); kept.isObject()) eatCheck_ = kept;
    if (const double lv = store.getObject("user_level").get("lv").toNumber(); lv >= 1) level = lv;
    // Runs after the stored level is taken, since it replaces `level` only when the level table
    // can be read; otherwise the stored value stands.
    recomputeLevel();
}

Value RoleInfo::table(const std::string& file) {
    try {
        // A failed read becomes null instead of an exception, so callers treat a table that is not
        // there like one without the wanted entry.
        return KAssetManager::getInstance().readJson("/res/" + Util::vmDir + "/" + file);
    } catch (const std::exception&) {
        return Value::null();
    }
}

void RoleInfo::setUser(const std::shared_ptr<KGameSprite>& sprite) {
    user_ = sprite;
    if (!sprite) return;
    // A weapon worn in slot "1" keeps its details under `info`, which is where `equip` puts the
    // piece. No weapon, or an empty type, leaves the sprite with "phy". `equip` and `unequip` call
    // this method again so that the sprite follows a change of weapon.
    const Value weaponType = data_.get("equip").get("1").get("info").get("dam_type");
    sprite->dam_type = weaponType.isString() && !weaponType.toString().empty() ? weaponType.toString() : "phy";
}

int RoleInfo::job() const {
    const Value j = data_.get("job");
    return j.isNullish() ? 1 : j.toInt32();
}

double RoleInfo::totalExp() const {
    const double e = data_.get("exp").toNumber();
    return std::isnan(e) ? 0 : e;
}

// Collects the first row of each level of the role's job into one array in ascending level order.
// Keys with no rows are left out, so a position in the array need not equal the key: keys 1, 2 and
// 4 give positions 0, 1 and 2.
Value RoleInfo::levelRows() const {
    const Value sheet = table("renwushujubiao.jobj").get(std::string_view(Util::getJobName(job())));
    const auto levels = sheet.asObject();
    if (!levels) return Value::null();
    std::vector<std::pair<double, Value>> rows;
    for (const auto& [key, value] : *levels) {
        const auto list = value.asArray();
        if (list && list->length() > 0) rows.emplace_back(std::atof(key.c_str()), list->get(0));
    }
    if (rows.empty()) return Value::null();
    // The keys are text, so they are compared as numbers; compared as text, "10" would come before
    // "2" and the running totals would be out of order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Value out = Value::array();
    for (auto& [lv, row] : rows) out.asArray()->push(row);
    return out;
}

// Walks the rows while `before` holds the total that ended the previous level. With totals 100 and
// 300, an exp of 150 gives lv 2, curExp 50 and a span of 200. An exp of exactly 100 already counts
// as level 2 with curExp 0, because the comparison is strict.
Value RoleInfo::getLevelInfoFromExp(double exp) const {
    if (std::isnan(exp)) exp = 0;
    const Value rows = levelRows();
    const auto list = rows.asArray();
    if (!list) return Value::null();
    double before = 0;
    for (std::size_t i = 0; i < list->length(); ++i) {
        const Value row = list->get(i);
        const double total = row.get("exp").toNumber();
        const bool last = i + 1 == list->length();
        // The last row also catches experience beyond the table: with totals 100 and 300, an exp
        // of 500 stays at lv 2 with curExp 400, which is more than the span of 200.
        if (total > exp || last) {
            return Value::object({{"curExp", Value(exp - before)},
                                  {"lv", Value(static_cast<double>(i + 1))},
                                  {"exp", Value(total - before)},
                                  {"o", row}});
        }
        before = total;
    }
    return Value::null();
}

// Without a level table `level` keeps its value, so a stored level is not lost.
void RoleInfo::recomputeLevel() {
    const Value info = getLevelInfoFromExp(totalExp());
    if (info.isObject()) level = info.get("lv").toNumber();
}

Value RoleInfo::getFightData() const {
    Value o = Value::object();
    const Value info = getLevelInfoFromExp(totalExp());
    // The row's cells go in first so that the role's own values set below win. The row has an
    // `exp` cell too, the total that ends the level, and it must not stand in for the role's
    // experience.
    if (const auto row = info.get("o").asObject())
        for (const auto& [key, value] : *row) o.set(std::string_view(key), value);
    o.set("job", Value(job()));
    o.set("exp", Value(totalExp()));
    o.set("lv", Value(level));
    // A clone, so that changes made to the fight data do not reach the worn equipment in `data_`.
    o.set("eo", Util::clone(data_.get("equip").isObject() ? data_.get("equip") : Value::object()));
    return o;
}

Value RoleInfo::getMosterData(const std::string& id) const {
    return firstRow(table("guaiwuNPCbiao.jobj").get(MONSTER_SHEET), id);
}

// Searches the monster sheet backwards, from model to id. Only ids starting with "b_" are
// considered, only the first row of each is compared, and the first match in the sheet's order
// wins.
Value RoleInfo::getGidFromModel(const std::string& model) const {
    const auto sheet = table("guaiwuNPCbiao.jobj").get(MONSTER_SHEET).asObject();
    if (!sheet || model.empty()) return Value::null();
    for (const auto& [key, rows] : *sheet) {
        if (!key.starts_with("b_")) continue;
        const auto list = rows.asArray();
        if (list && list->length() > 0 && list->get(0).get("model").toString() == model) return Value(key);
    }
    return Value::null();
}

// Each call without a plug-in answer rolls the effects and damage type anew, so two calls for one
// id can differ. Whoever needs a stable piece must keep the result, as `buyEquip` does.
Value RoleInfo::getPropInfo(const std::string& equipId) const {
    // Content's own rule answers first.
    if (const Value plugin = Util::pluginObj().get("getPropInfo"); plugin.isFunction()) {
        const Value args[] = {Value(equipId)};
        if (Value answer = plugin.call(args); !answer.isNullish()) return answer;
    }
    const Value row = wuqi.isObject() ? wuqi.get(std::string_view(equipId)) : Value::null();
    if (!row.isObject()) return Value::null();
    Value info = Value::object({{"id", Value(equipId)}});
    auto pick = [](const std::string& group) -> Value {
        const std::vector<std::string> choices = splitBar(group);
        if (choices.empty()) return Value::null();
        // Scales the random number to an index: with three choices, 0.5 gives 1.5 and so index 1.
        // The min on the next line keeps a random value of exactly 1 inside the list.
        const auto at = static_cast<std::size_t>(Util::getRandom() * static_cast<double>(choices.size()));
        return Value(choices[std::min(at, choices.size() - 1)]);
    };
    for (const char* key : {"e1", "e2", "e3", "e4"}) {
        const Value group = row.get(key);
        // A group that is not text leaves its key out of the result, while a text without choices
        // sets the key to null.
        if (group.isString()) info.set(key, pick(group.toString()));
    }
    const Value types = row.get("dam_type");
    info.set("dam_type", types.isString() ? pick(types.toString()) : Value("phy"));
    return info;
}

Value RoleInfo::getSkillContArr(const std::string& skillId) const {
    const Value rows = table("jinengbiao.jobj").get(SKILL_ACTION_SHEET).get(std::string_view(skillId));
    return rows.asArray() ? rows : Value::null();
}

// Each id in the "|" list is tried first as an effect id in the content sheet. If it is not there,
// it is taken as a skill id, and the effects named in the `buffer` of its action rows are added
// instead. The result is one flat array, with rows repeated when ids repeat; null means the
// content sheet itself is unavailable.
Value RoleInfo::getSkillContent(const std::string& ids) const {
    const Value skills = table("jinengbiao.jobj");
    const Value content = skills.get(SKILL_CONTENT_SHEET);
    if (!content.isObject()) return Value::null();
    const Value actions = skills.get(SKILL_ACTION_SHEET);
    Value out = Value::array();
    auto addRows = [&](const std::string& id) {
        const auto rows = content.get(std::string_view(id)).asArray();
        if (!rows) return false;
        for (const Value& r : rows->items()) out.asArray()->push(r);
        return true;
    };
    for (const std::string& id : splitBar(ids)) {
        if (addRows(id)) continue;
        const auto actionRows = actions.isObject() ? actions.get(std::string_view(id)).asArray() : nullptr;
        // In the loop below `addRows` stands before the || on purpose: the other way round, the
        // first hit would short-circuit the call and the rows of later buffers would be missing.
        bool found = false;
        if (actionRows)
            for (const Value& row : actionRows->items())
                for (const std::string& buffer : splitBar(row.get("buffer").isString() ? row.get("buffer").toString() : ""))
                    found = addRows(buffer) || found;
        // Logged only when the id is in neither sheet. A skill with action rows but no lasting
        // effect is normal and passes silently.
        if (!found && !actionRows) Log::debug("没有找到技能ID为:" + id, Log::ERROR);
    }
    return out;
}

// Total experience never drops below zero, and a NaN amount counts as none. With `isModifyServer`
// false the record changes in memory and listeners are told, but the role data is neither saved
// nor sent; a changed level is still stored.
void RoleInfo::addTotalExp(double n, bool isModifyServer) {
    if (std::isnan(n)) n = 0;
    const double before = level;
    data_.set("exp", Value(std::max(0.0, totalExp() + n)));
    recomputeLevel();
    // Compares against the level from before the change, so a loss of experience that lowers the
    // level is stored as well.
    if (level != before) {
        const Value info = getLevelInfoFromExp(totalExp());
        const Value reached = Value::object({{"lv", Value(level)}, {"curExp", info.get("curExp")}});
        SaveLogic::getInstance().saveObject("user_level", reached);
        Util::saveSDK("userLevel", Util::clone(reached));
    }
    if (isModifyServer) {
        save();
        report();
    }
    dispatchEventWith(EVENT_DATA_CHANGE);
}

void RoleInfo::addFightRewards(double exp, double money) {
    if (std::isnan(money)) money = 0;
    // Gold is set before `addTotalExp`, whose single save and report then carry both the coins and
    // the experience.
    if (money != 0) data_.set("gold", Value(std::max(0.0, gold() + money)));
    addTotalExp(exp, true);
}

Value RoleInfo::getSoul(const std::string& id) const {
    if (const auto list = souls_.asArray())
        for (const Value& soul : list->items())
            if (soul.get("id").toString() == id) return soul;
    return Value::null();
}

// Adds without looking for an earlier soul of the same id; `getSoul` returns the first one listed.
// Without a monster row the id serves as the name in the tip.
void RoleInfo::addSoul(const std::string& id, const Value& info, const Value& srcData) {
    souls_.asArray()->push(Value::object({{"id", Value(id)}, {"info", info}, {"srcData", srcData}}));
    const Value monster = getMosterData(id);
    const std::string name = monster.isObject() ? monster.get("name").toString() : id;
    // In the colour of the monster's quality (white without a row).
    const std::string quality = monster.isObject() ? monster.get("quality").toString() : std::string();
    Util::showTip("<font color='#" + Util::getQualityColor(quality) + "'>获得:“" + name + "之魂”</font>");
    saveSoul();
    dispatchEventWith(EVENT_SOUL_MODIFY);
}

void RoleInfo::saveSoul() { SaveLogic::getInstance().saveObject("soul", souls_, true); }

void RoleInfo::summonSoul(const std::string& id) { Util::saveSDK("召唤出召唤兽", Value::object({{"id", Value(id)}})); }

void RoleInfo::soulDied(const std::string& id) { Util::saveSDK("召唤兽死亡", Value::object({{"id", Value(id)}})); }

bool RoleInfo::useItem(const std::string& id, bool isEquip) {
    const std::shared_ptr<KGameSprite> sprite = user();
    const Value held = sprite ? sprite->bufferCatch : Value::null();
    // Refuses the item if any of its effect rows names a `var` the sprite already holds in
    // `bufferCatch`. This comes before the count is raised, so a refused use leaves no trace in
    // the store. Without a sprite there is nothing to clash with and the use goes through.
    if (held.isObject()) {
        const Value rows = getSkillContent(id);
        if (const auto list = rows.asArray())
            for (const Value& row : list->items()) {
                const Value var = row.get("var");
                if (var.isString() && !var.toString().empty() && !held.get(std::string_view(var.toString())).isNullish()) {
                    Util::showTip("该道具当前正在生效中，不能重复使用");
                    return false;
                }
            }
    }
    eatCheck_.set(std::string_view(id), Value(eatCount(id) + 1));
    // Stored twice: this call keeps the local copy that the constructor reads back, and the next
    // one, with the extra true, is for the game server.
    SaveLogic::getInstance().saveObject("eatCheck", eatCheck_);
    SaveLogic::getInstance().saveObject("eatCheck", eatCheck_, true);
    Util::saveSDK("useItem", Value::object({{"id", Value(id)}, {"isEquip", Value(isEquip)}}));
    return true;
}

int RoleInfo::eatCount(const std::string& itemId) const {
    const double n = eatCheck_.get(std::string_view(itemId)).toNumber();
    return std::isnan(n) ? 0 : static_cast<int>(n);
}

double RoleInfo::gold() const {
    const double g = data_.get("gold").toNumber();
    return std::isnan(g) ? 0 : g;
}

int RoleInfo::propNum(const std::string& itemId) const {
    const double n = props_.get(std::string_view(itemId)).toNumber();
    return std::isnan(n) ? 0 : static_cast<int>(n);
}

void RoleInfo::saveProps() { SaveLogic::getInstance().saveObject("prop", props_); }

bool RoleInfo::buyItem(const std::string& itemId, int num, double money) {
    // !(money >= 0) turns away NaN as well as negative prices; a plain money < 0 would let NaN
    // through and spoil the gold. Here `money` is the price of the whole purchase, not of one
    // item.
    if (itemId.empty() || num <= 0 || !(money >= 0) || money > gold()) return false;
    data_.set("gold", Value(gold() - money));
    props_.set(std::string_view(itemId), Value(propNum(itemId) + num));
    saveProps();
    save();
    Util::saveSDK("buyItem", Value::object({{"itemId", Value(itemId)}, {"num", Value(num)}, {"money", Value(money)}}));
    dispatchEventWith(EVENT_DATA_CHANGE);
    return true;
}

bool RoleInfo::sellItem(const std::string& itemId, int num, double money) {
    if (num <= 0 || !(money >= 0) || propNum(itemId) < num) return false;
    const int left = propNum(itemId) - num;
    // A count that reaches zero removes the key, so the stored object lists only items still
    // carried; `propNum` reads a missing one as 0.
    if (left > 0) props_.set(std::string_view(itemId), Value(left));
    else props_.remove(Value(itemId));
    data_.set("gold", Value(gold() + money));
    saveProps();
    save();
    Util::saveSDK("sellItem", Value::object({{"itemId", Value(itemId)}, {"num", Value(num)}, {"money", Value(money)}}));
    dispatchEventWith(EVENT_DATA_CHANGE);
    return true;
}

bool RoleInfo::buyEquip(const std::string& equipId, double price) {
    if (!(price >= 0) || price > gold()) return false;
    // The piece is made before any gold is taken, so an unknown equipment id costs nothing. The
    // rolled piece itself is stored, which fixes its effects from then on.
    const Value piece = getPropInfo(equipId);
    if (!piece.isObject()) return false;
    data_.set("gold", Value(gold() - price));
    equipArr_.asArray()->push(piece);
    SaveLogic::getInstance().saveObject("equipArr", equipArr_, true);
    save();
    Util::saveSDK("buyEquip", Value::object({{"gold", Value(price)}, {"equipId", Value(equipId)}}));
    dispatchEventWith(EVENT_DATA_CHANGE);
    return true;
}

bool RoleInfo::equip(const std::string& slot, const Value& piece) {
    if (slot.empty() || !piece.isObject()) return false;
    Value worn = data_.get("equip").isObject() ? data_.get("equip") : Value::object();
    // A piece already in the slot is replaced. The whole piece goes under `info`, where `setUser`
    // looks for the weapon's damage type.
    worn.set(std::string_view(slot), Value::object({{"id", piece.get("id")}, {"info", piece}}));
    data_.set("equip", worn);
    SaveLogic::getInstance().saveObject("equip", worn);
    save();
    // Must follow the update of `data_`, because `setUser` reads the damage type from there.
    if (auto sprite = user(); sprite && slot == "1") setUser(sprite);
    dispatchEventWith(EVENT_DATA_CHANGE);
    return true;
}

void RoleInfo::unequip(const std::string& slot) {
    Value worn = data_.get("equip");
    // Taking off from an empty slot saves nothing and raises no event.
    if (!worn.isObject() || !worn.has(std::string_view(slot))) return;
    worn.remove(Value(slot));
    SaveLogic::getInstance().saveObject("equip", worn);
    save();
    if (auto sprite = user(); sprite && slot == "1") setUser(sprite);
    dispatchEventWith(EVENT_DATA_CHANGE);
}

void RoleInfo::unequipSkill(const std::string& id) {
    Util::saveSDK("unequipSkill", Value::object({{"id", Value(id)}}));
}

void RoleInfo::setRoleName(const std::string& name) {
    data_.set("name", Value(name));
    Util::saveSDK("roleName", Value::object({{"name", Value(name)}}));
    save();
}

void RoleInfo::addReputation(double n) {
    const double now = data_.get("reputation").toNumber();
    data_.set("reputation", Value((std::isnan(now) ? 0 : now) + n));
    Util::saveSDK("reputation", Value::object({{"reputation", data_.get("reputation")}}));
    save();
}

// Replaces the whole data object; anything but an object empties it. `roleId` changes only when
// the new data names one, and the level follows the new experience. Nothing is saved and no event
// is raised here.
void RoleInfo::setDebugInfo(const Value& info) {
    data_ = info.isObject() ? info : Value::object();
    const Value id = data_.get("roleId");
    if (!id.isNullish()) roleId = id.toInt32();
    recomputeLevel();
}

void RoleInfo::checkSkillEffectLoad(const Value& symbolData, const Value& skills) {
    (void)symbolData;
    const auto list = skills.asArray();
    if (!list) return;
    KAssetManager& assets = KAssetManager::getInstance();
    bool queued = false;
    for (const Value& skill : list->items()) {
        // Entries may be skill objects or bare ids.
        const std::string id = skill.isObject() ? skill.get("id").toString() : skill.toString();
        const auto rows = getSkillContArr(id).asArray();
        if (!rows) continue;
        for (const Value& row : rows->items())
            for (const std::string& lib : splitBar(row.get("effect").isString() ? row.get("effect").toString() : "")) {
                assets.addLoad(lib, Value("effect"));
                queued = true;
            }
    }
    // Loading starts once, after all libraries are queued, and not at all when no skill names an
    // effect.
    if (queued) assets.loadStart();
}

void RoleInfo::save() { SaveLogic::getInstance().saveObject("roleInfo", data_); }

std::string RoleInfo::saveTagKey() const {
    return "saveJson_tag_" + std::to_string(roleId) + "_" + SaveLogic::getInstance().key();
}

// Writes the tag as unconfirmed before sending, so a run that ends before the answer arrives
// leaves the data behind for `resendUnconfirmed`. The tag name is fixed before the send, so the
// answer updates the same entry even if `roleId` changes meanwhile.
void RoleInfo::report() {
    static double sends = 0;
    SaveLogic& store = SaveLogic::getInstance();
    const std::string tag = saveTagKey();
    // A copy, so that later changes to `data_` cannot alter what this send and its tag hold.
    const Value sent = Util::clone(data_);
    const double n = ++sends;
    store.saveObject(tag, Value::object({{"data", sent}, {"saved", Value(false)}, {"n", Value(n)}}));
    // The tag is confirmed only by the server's answer to this very send.
    store.saveObject("roleInfo", sent, true, Value(pf::Fn::make([tag, sent, n](Value code) {
                         if (code.toInt32() != 1) return Value();
                         SaveLogic& s = SaveLogic::getInstance();
                         // If sends 1 and 2 are both under way, the tag holds n = 2. The answer to
                         // send 1 finds a different number and leaves the tag unconfirmed; only
                         // the answer to send 2 marks it saved.
                         if (s.getObject(tag).get("n").toNumber() == n)
                             s.saveObject(tag, Value::object({{"data", sent}, {"saved", Value(true)}, {"n", Value(n)}}));
                         return Value();
                     })));
}

void RoleInfo::resendUnconfirmed() {
    if (!Util::httpConnect) return;
    const Value kept = SaveLogic::getInstance().getObject(saveTagKey());
    // Nothing is sent again without a kept tag, for a confirmed one, or for one whose data is not
    // an object.
    if (!kept.isObject() || kept.get("saved").toBoolean() || !kept.get("data").isObject()) return;
    Log::debug("roleInfo: the last record the game server did not confirm is sent again");
    // The kept data replaces the record's own, so this belongs at the start, before anything else
    // has changed the new record. `report` then writes a new unconfirmed tag, and the retry is
    // tracked like any other send.
    data_ = kept.get("data");
    recomputeLevel();
    report();
}
