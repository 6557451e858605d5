#pragma once
// KFightUI: the fight HUD's model, one per fight (`getInstance`). It
// follows the person whose skills it shows (`bp`): the hit combo (shown
// from the third hit on, cleared when the combo ends), the hp and the
// armour meter, the person's death, and a shapeshift, after which it follows
// the new sprite. It counts the fight's money and drops and keeps the
// items picked up; the round skill icons it shows are RoundSkillIco's.
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"

class KGameSprite;

class KFightUI {
public:
    static constexpr int kComboShownFrom = 3;
    static constexpr const char* kShowAllMoney = "战斗显示全部钱";

    static KFightUI* instance();
    static KFightUI& getInstance();
    static void dispose();

    KFightUI();
    ~KFightUI();

    std::shared_ptr<KGameSprite> bp() const { return bp_.lock(); }
    // Follows that person's events (and stops following the last one).
    void setBp(const std::shared_ptr<KGameSprite>& person);

    int comboNum() const { return comboNum_; }
    bool isComboShown() const { return comboNum_ >= kComboShownFrom; }
    double hp() const { return hp_; }
    double maxHP() const { return maxHP_; }
    const pf::Value& bati() const { return bati_; }
    bool isUserDie() const { return userDie_; }

    // The shown money: the fight's coins (and the role's gold when the
    // engine setting "战斗显示全部钱" is "是").
    void addMoney(double n);
    double money() const { return money_; }
    // The drop count of the "宝箱" display.
    void flushPropLen(int length);
    int propLen() const { return propLen_; }
    // A picked-up item; the same item again adds to its count.
    void addItem(const pf::Value& obj, int count);
    const std::vector<std::pair<pf::Value, int>>& items() const { return items_; }

    // Round skill icons: one per skill id while the HUD shows them.
    void addSkillIco(const pf::Value& skill);
    void hiddenDefaultSkillIco();
    bool isDefaultSkillIcoHidden() const { return defaultHidden_; }
    // The round icons of the person's icon entry "无动作" (a list of skill
    // objects), sorted by `order`, unless hidden.
    void showDefaultSkillIco(const pf::Value& icoIndex);
    std::vector<std::string> skillIcoIds() const;

private:
    void unfollow();

    std::weak_ptr<KGameSprite> bp_;
    std::vector<std::pair<std::string, pf::gpu::EventListenerId>> listening_;
    int comboNum_ = 0;
    double hp_ = 0, maxHP_ = 0;
    pf::Value bati_ = pf::Value::null();
    bool userDie_ = false;
    double money_ = 0;
    int propLen_ = 0;
    std::vector<std::pair<pf::Value, int>> items_;
    bool defaultHidden_ = false;
};
