#pragma once
// RoleInfo: the player's role record, one per process (`getInstance`). It
// holds the role's data object (job, total experience, gold, equipment
// slots, name), the player's game sprite, the souls won, and answers the
// fight layer's questions from the content pack's tables, read through the
// asset manager below "res/<vmDir>/":
//   guaiwuNPCbiao.jobj   sheet "怪物表": monster id -> rows
//   renwushujubiao.jobj  sheet per job name ("战士", ...): level -> rows
//                        with `exp`, the total experience that ends it
//   jinengbiao.jobj      sheets "技能动作" (skill id -> action rows, whose
//                        `buffer` names lasting effects) and "技能功能"
//                        (effect id -> rows with `var`)
// The role's data goes to the per-user store under "roleInfo", the souls
// under "soul" (through the game server when a game link exists), the items
// it carries (id -> count) under "prop", the equipment it owns under
// "equipArr" (through the game server too) and what it wears (slot ->
// piece) under "equip". The level it reached ({lv, curExp}) is kept under
// "user_level", the items it used (id -> uses) under "eatCheck" (locally
// and on the game server), and each record sent to the game server under
// "saveJson_tag_" + role id + "_" + user key ({data, saved}) until the
// server confirms it: a record the server never confirmed is sent again
// when the next role record starts with a game link.
#include <memory>
#include <string>

#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"

class KGameSprite;

class RoleInfo : public pf::gpu::EventDispatcher {
public:
    static constexpr const char* MONSTER_SHEET = "怪物表";
    static constexpr const char* SKILL_ACTION_SHEET = "技能动作";
    static constexpr const char* SKILL_CONTENT_SHEET = "技能功能";
    static constexpr const char* EVENT_DATA_CHANGE = "eventDataChange";
    static constexpr const char* EVENT_SOUL_MODIFY = "EVENT_SOUL_MODIFY";

    static RoleInfo& getInstance();
    // The record, or null until made.
    static RoleInfo* instance();
    // Drops the record (the engine restart and the tests).
    static void dispose();

    RoleInfo();

    int roleId = 1;
    double level = 1;
    double expScale = 1;
    // Equipment id -> row (with `model`); null until loaded.
    pf::Value wuqi = pf::Value::null();
    // Running sums of the signed hp changes taken and dealt by the player's sprite.
    double underAttackNum = 0, attackNum = 0;

    std::shared_ptr<KGameSprite> user() const { return user_.lock(); }
    // Makes the sprite the player's; its damage type becomes the weapon's
    // (equipment slot 1, info.dam_type), else "phy".
    void setUser(const std::shared_ptr<KGameSprite>& sprite);
    // 1 warrior, 2 assassin, 3 mage (1 without data).
    int job() const;
    double totalExp() const;
    const pf::Value& data() const { return data_; }

    // A fresh fight-data object of the role: job, exp, eo (the equipment
    // slots), lv and the level row's values.
    pf::Value getFightData() const;
    pf::Value getMosterData(const std::string& id) const;
    pf::Value getGidFromModel(const std::string& model) const;
    // The plug-in's answer (`getPropInfo` of Util::pluginObj) when it gives
    // one; else random effects e1..e4 from the equipment row's effect groups
    // ("a|b|c") and one of its damage types; null for an unknown id.
    pf::Value getPropInfo(const std::string& equipId) const;
    pf::Value getSkillContArr(const std::string& skillId) const;
    pf::Value getSkillContent(const std::string& ids) const;
    // {curExp, lv, exp, o}: the first level row whose total experience
    // exceeds exp (or the last), lv its 1-based number, curExp the
    // experience gained inside that level, exp the level's span; null
    // while the level table is not loaded.
    pf::Value getLevelInfoFromExp(double exp) const;
    void addTotalExp(double n, bool isModifyServer = true);
    // The end of a fight: experience still owed and the fight's coins join
    // the record, which then goes to the game server once.
    void addFightRewards(double exp, double money);

    pf::Value getSoul(const std::string& id) const;
    // Records and stores the soul, and tips "获得:“<name>之魂”" in the
    // colour of the monster's quality.
    void addSoul(const std::string& id, const pf::Value& info = pf::Value::null(),
                 const pf::Value& srcData = pf::Value::null());
    void saveSoul();
    // A soul called out to fight and a summoned soul that died.
    void summonSoul(const std::string& id);
    void soulDied(const std::string& id);

    // False (with the tip) while an effect the item gives is held by the
    // player's sprite; else the item is used.
    bool useItem(const std::string& id, bool isEquip = false);
    // Trade: gold for items and equipment. A purchase without the gold, or
    // a sale of more than the role carries, is refused (false) and changes
    // nothing.
    double gold() const;
    int propNum(const std::string& itemId) const;
    bool buyItem(const std::string& itemId, int num, double money);
    bool sellItem(const std::string& itemId, int num, double money);
    // A new piece of equipment (its detail record from getPropInfo) joins
    // the owned list; wearing one puts it in its slot, taking it off empties
    // the slot; the slot-1 weapon gives the player's sprite its damage type.
    bool buyEquip(const std::string& equipId, double gold);
    const pf::Value& equipArr() const { return equipArr_; }
    bool equip(const std::string& slot, const pf::Value& piece);
    void unequip(const std::string& slot);
    void unequipSkill(const std::string& id);
    void setRoleName(const std::string& name);
    void addReputation(double n);

    void setDebugInfo(const pf::Value& info);
    // Queues the effect libraries ("effect" of the skills' action rows, a
    // "|" list) that the skills need.
    void checkSkillEffectLoad(const pf::Value& symbolData, const pf::Value& skills);
    // Stores the role's data under "roleInfo".
    void save();
    // Sends the role's data to the game server under "roleInfo" (kept for
    // it while there is no game link), with the tag of the send kept until
    // the server confirms it.
    void report();
    // Times the item was used, from one run to the next.
    int eatCount(const std::string& itemId) const;
    // The store key of the tag of the role's last send to the game server.
    std::string saveTagKey() const;

private:
    static pf::Value table(const std::string& file);
    pf::Value levelRows() const;
    void recomputeLevel();

    void saveProps();
    void resendUnconfirmed();

    pf::Value data_;
    pf::Value souls_;
    pf::Value props_;
    pf::Value equipArr_;
    pf::Value eatCheck_;
    std::weak_ptr<KGameSprite> user_;
};
