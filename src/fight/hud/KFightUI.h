#pragma once
// KFightUI: the fight HUD's model, one per fight (`getInstance`). It
// follows the person whose skills it shows (`bp`): the hit combo (shown
// from the third hit on, cleared when the combo ends), the hp and the
// armour meter, the person's death, and a shapeshift, after which it follows
// the new sprite. It counts the fight's money and drops and keeps the
// items picked up; the round skill icons it shows are RoundSkillIco's.
//
// `show` draws it from the HUD library ("ui/fightui.kmc", symbol "root"):
// the player's head with the hp bar ("血条") and the armour meter
// ("霸体条"), the money and the "宝箱" count, the combo ("连击"), the round
// icons, and the buttons: dodge ("闪避按钮": "闪避" to the person's key
// buffer on press), defence ("防御按钮": "防御" on press and release),
// skill ("技能按钮": "技能" on press; a true answer starts the button's
// cool-down) and lane ("换线按钮": the person's jumpLine). It slides in
// from above; once it is in (`uiShowComplete`) the person's own
// controller stops running it by default.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"

class KFightItem;
class KGameSprite;
class KTextField;
class KUI;
class KMovieClip;
namespace pf::gpu {
class DisplayObject;
class DisplayObjectContainer;
}  // namespace pf::gpu

class KFightUI {
public:
    static constexpr int kComboShownFrom = 3;
    static constexpr const char* kShowAllMoney = "战斗显示全部钱";
    static constexpr const char* kLibName = "fightui";
    static constexpr const char* kLibFolder = "ui";
    static constexpr double kSkillButtonCoolDownMs = 1000;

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
    // The items' cells (KFightItem) under the money, while the HUD is drawn.
    const std::vector<std::shared_ptr<KFightItem>>& itemCells() const { return itemCells_; }

    // Round skill icons: one per skill id while the HUD is on the stage.
    void addSkillIco(const pf::Value& skill);
    void hiddenDefaultSkillIco();
    bool isDefaultSkillIcoHidden() const { return defaultHidden_; }
    // The round icons of the person's icon entry "无动作" (a list of skill
    // objects), sorted by `order`, unless hidden.
    void showDefaultSkillIco(const pf::Value& icoIndex);
    std::vector<std::string> skillIcoIds() const;

    // Draws the HUD into parent (the stage when null) from the HUD library
    // (the loaded "fightui" when lib is null); false without the library.
    bool show(pf::gpu::DisplayObjectContainer* parent = nullptr, const pf::Value& lib = pf::Value::null());
    bool isOnStage() const;
    const std::shared_ptr<KUI>& view() const { return view_; }
    void uiShowComplete();
    bool isShowComplete() const { return showComplete_; }

    // The buttons, as their touches call them.
    void dodge();
    void guard(bool isDown);
    bool skill();
    void lane();
    // The part of the skill button's cool-down still to run (1 to 0).
    double skillCoolDownLeft() const;

private:
    void unfollow();
    void flush();
    void flushSkillIcons();
    void flushItems();
    void listenButton(const char* name, std::function<void(bool)> onPress);
    pf::gpu::DisplayObject* part(const char* name) const;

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

    std::shared_ptr<KUI> view_;
    std::shared_ptr<KTextField> moneyText_, propText_, comboText_;
    std::vector<std::shared_ptr<KMovieClip>> roundIcons_;
    std::vector<std::shared_ptr<KFightItem>> itemCells_;
    bool showComplete_ = false;
    double skillStart_ = -1e300;
};
