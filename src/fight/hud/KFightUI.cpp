// KFightUI: the fight HUD's model; see the header.
#include "fight/hud/KFightUI.h"

#include <algorithm>

#include "engine/foundation/Util.h"
#include "fight/hud/RoleInfo.h"
#include "fight/hud/RoundSkillIco.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"

namespace {

std::unique_ptr<KFightUI>& theHud() {
    static std::unique_ptr<KFightUI> hud;
    return hud;
}

}  // namespace

KFightUI* KFightUI::instance() { return theHud().get(); }

KFightUI& KFightUI::getInstance() {
    if (!theHud()) theHud() = std::make_unique<KFightUI>();
    return *theHud();
}

void KFightUI::dispose() { theHud().reset(); }

KFightUI::KFightUI() {
    if (Util::staticObj().get(kShowAllMoney).toString() == "是")
        if (RoleInfo* role = RoleInfo::instance()) {
            const double gold = role->data().get("gold").toNumber();
            if (gold == gold) money_ += gold;
        }
}

KFightUI::~KFightUI() {
    unfollow();
    RoundSkillIco::dispose();
}

void KFightUI::unfollow() {
    if (auto person = bp_.lock())
        for (const auto& [type, id] : listening_) person->removeEventListener(type, id);
    listening_.clear();
    bp_.reset();
}

void KFightUI::setBp(const std::shared_ptr<KGameSprite>& person) {
    unfollow();
    if (!person) return;
    bp_ = person;
    hp_ = person->hp;
    maxHP_ = person->maxHP;
    userDie_ = person->isDie;
    auto listen = [&](std::string_view type, pf::gpu::EventDispatcher::Listener f) {
        listening_.emplace_back(std::string(type), person->addEventListener(type, std::move(f)));
    };
    listen(KGameSprite::EVENT_ATTACK, [this](pf::gpu::Event&) { ++comboNum_; });
    listen(KGameSprite::EVENT_CANCEL_COMBO, [this](pf::gpu::Event&) { comboNum_ = 0; });
    listen(KGameSprite::EVENT_MODIFY_HP, [this](pf::gpu::Event&) {
        if (auto p = bp_.lock()) {
            hp_ = p->hp;
            maxHP_ = p->maxHP;
        }
    });
    listen(KGameSprite::EVENT_MODIFY_BATI, [this](pf::gpu::Event& e) { bati_ = e.data(); });
    listen(KGameSprite::EVENT_DIE, [this](pf::gpu::Event&) { userDie_ = true; });
    listen(KGameSprite::EVENT_TURN_GAME_SPRITE, [this](pf::gpu::Event& e) {
        // The shapeshift's new sprite takes the old one's place (listeners
        // removed during a dispatch are skipped safely).
        if (auto next = e.data().asHost<KGameSprite>()) setBp(next);
    });
}

void KFightUI::addMoney(double n) { money_ += n; }

void KFightUI::flushPropLen(int length) { propLen_ = std::max(0, length); }

void KFightUI::addItem(const pf::Value& obj, int count) {
    const std::string id = obj.get("id").toString();
    for (auto& [item, n] : items_)
        if (item.get("id").toString() == id) {
            n += count;
            return;
        }
    items_.emplace_back(obj, count);
}

void KFightUI::addSkillIco(const pf::Value& skill) {
    if (!skill.isObject() || RoundSkillIco::has(skill.get("id").toString())) return;
    RoundSkillIco::add(skill);
}

void KFightUI::hiddenDefaultSkillIco() { defaultHidden_ = true; }

void KFightUI::showDefaultSkillIco(const pf::Value& icoIndex) {
    if (defaultHidden_) return;
    RoundSkillIco::dispose();
    const auto list = icoIndex.get("无动作").asArray();
    if (!list) return;
    std::vector<pf::Value> skills(list->items().begin(), list->items().end());
    std::stable_sort(skills.begin(), skills.end(), [](const pf::Value& a, const pf::Value& b) {
        return a.get("order").toNumber() < b.get("order").toNumber();
    });
    for (const pf::Value& s : skills) addSkillIco(s);
}

std::vector<std::string> KFightUI::skillIcoIds() const {
    std::vector<std::string> ids;
    for (const auto& ico : RoundSkillIco::shown()) ids.push_back(ico->id());
    return ids;
}
