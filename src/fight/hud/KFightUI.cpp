// KFightUI: the fight HUD's model; see the header.
#include "fight/hud/KFightUI.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "engine/media/KUI.h"
#include "engine/text/KTextField.h"
#include "fight/hud/KFightItem.h"
#include "fight/hud/RoleInfo.h"
#include "fight/hud/RoundSkillIco.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/MutilePersonCamera.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/Touch.h"
#include "platform/gpu/TouchEvent.h"

namespace {

// Holds the single HUD object and keeps the fight's state apart from its drawing. Events of the
// followed person and calls such as addMoney change plain fields first, then flush, flushItems or
// flushSkillIcons carry them to the view; without a view these draw nothing, so state gathered
// before show appears once it runs. Button touches go the other way, through keyBuffer or jumpLine
// to the person, who is held weakly and may be gone at any call. The person's listeners capture
// the HUD, so unfollow has to run before the HUD is destroyed or follows someone else.
std::unique_ptr<KFightUI>& theHud() {
    static std::unique_ptr<KFightUI> hud;
    return hud;
}

constexpr double kTextSize = 28;
constexpr std::uint32_t kTextColour = 0x4A3728;

// Where the texts and the round icons stand in the HUD symbol's units.
struct Place {
    double x, y;
};
constexpr Place kMoneyAt{612, 24}, kPropAt{800, 24}, kComboAt{1000, 150};
constexpr Place kRoundIcoFirst{880, 596};
constexpr double kRoundIcoStep = 96;
constexpr Place kItemFirst{560, 80};
constexpr double kItemStep = 72;

std::shared_ptr<KTextField> addText(KUI& ui, const std::string& text, Place at, double size, std::uint32_t colour) {
    KTextField::Settings settings;
    settings.color = colour;
    settings.bold = true;
    auto tf = KTextField::create(text, size, settings);
    if (!tf) return nullptr;
    tf->setX(at.x);
    tf->setY(at.y);
    tf->setTouchable(false);
    ui.addChild(tf);
    return tf;
}

// Rounds down and turns NaN, the one value not equal to itself, into 0 before the integer cast:
// 12.9 gives "12", NaN gives "0".
std::string whole(double n) { return std::to_string(static_cast<long long>(std::floor(n == n ? n : 0))); }

}  // namespace

KFightUI* KFightUI::instance() { return theHud().get(); }

// Creates the HUD on first use, whereas instance() only looks and may return null.
KFightUI& KFightUI::getInstance() {
    if (!theHud()) theHud() = std::make_unique<KFightUI>();
    return *theHud();
}

// reset() empties the pointer before the destructor runs, so instance() already returns null while
// the HUD is being torn down.
void KFightUI::dispose() { theHud().reset(); }

KFightUI::KFightUI() {
    if (Util::staticObj().get(kShowAllMoney).toString() == "是")
        if (RoleInfo* role = RoleInfo::instance()) {
            const double gold = role->data().get("gold").toNumber();
            // A gold value that is not a number would turn money_ into NaN for good, as every
            // later sum would stay NaN; the self-comparison keeps it out.
            if (gold == gold) money_ += gold;
        }
}

KFightUI::~KFightUI() {
    unfollow();
    RoundSkillIco::dispose();
    for (auto& ico : roundIcons_) ico->dispose();
    for (auto& cell : itemCells_) cell->dispose();
    if (view_) {
        view_->removeFromParent();
        view_->dispose();
    }
}

pf::gpu::DisplayObject* KFightUI::part(const char* name) const {
    return view_ ? view_->getChildByName(name).get() : nullptr;
}

bool KFightUI::isOnStage() const { return view_ && view_->stage(); }

bool KFightUI::show(pf::gpu::DisplayObjectContainer* parent, const pf::Value& library) {
    if (!parent) parent = Util::stage;
    // A second call never rebuilds the view: it only moves it to another parent, and the library
    // argument is ignored.
    if (view_) {
        if (parent && view_->parent() != parent) parent->addChild(view_);
        return true;
    }
    const pf::Value lib = library.isObject() ? library : KAssetManager::getInstance().getLibObj(kLibName);
    if (!lib.isObject()) return false;
    view_ = KUI::create(lib, "root");
    if (!view_) return false;
    // Only the buttons take touches; the rest lets them through to the pad.
    for (const char* button : {"闪避按钮", "防御按钮", "技能按钮", "换线按钮"})
        if (auto b = view_->getChildByName(button)) b->setTouchable(true);
    // The qualified call runs DisplayObject's own version and bypasses any override further down
    // the class chain.
    view_->DisplayObject::setTouchable(true);
    moneyText_ = addText(*view_, whole(money_), kMoneyAt, kTextSize, kTextColour);
    propText_ = addText(*view_, whole(propLen_), kPropAt, kTextSize, kTextColour);
    comboText_ = addText(*view_, whole(comboNum_), kComboAt, 52, 0xFF9F1C);
    listenButton("闪避按钮", [this](bool down) {
        if (down) dodge();
    });
    listenButton("防御按钮", [this](bool down) { guard(down); });
    listenButton("技能按钮", [this](bool down) {
        if (down) skill();
    });
    listenButton("换线按钮", [this](bool down) {
        if (down) lane();
    });
    // The three redraws come after the texts exist and bring in what was gathered before the view
    // was there, such as money, combo and picked-up items.
    flush();
    flushSkillIcons();
    flushItems();
    if (parent) parent->addChild(view_);
    view_->initAction(0, [this] { uiShowComplete(); });
    return true;
}

// Reports a press as true and a release as false; other touch phases are ignored. The listener
// keeps a plain pointer to the button it is attached to, so the button does not own itself through
// its own listener.
void KFightUI::listenButton(const char* name, std::function<void(bool)> onPress) {
    pf::gpu::DisplayObject* button = part(name);
    if (!button) return;
    button->addEventListener("touch", [button, onPress = std::move(onPress)](pf::gpu::Event& e) {
        auto* touch = dynamic_cast<pf::gpu::TouchEvent*>(&e);
        if (!touch) return;
        if (touch->getTouch(button, pf::gpu::TouchPhase::Began)) onPress(true);
        else if (touch->getTouch(button, pf::gpu::TouchPhase::Ended)) onPress(false);
    });
}

void KFightUI::uiShowComplete() {
    showComplete_ = true;
    // The follow camera chooses its zoom again.
    if (KWorld* world = KWorld::instance.get(); world && world->followDisplay)
        world->followDisplay->stopCameraScale = false;
    // The HUD drives the person from now on.
    if (auto person = bp_.lock(); person && person->hasProperty("defaultContralRun"))
        person->setProperty("defaultContralRun", pf::Value(false));
}

namespace {

// A person without addKeyList answers false, the same as a refused key, so skill() starts no
// cool-down for it.
pf::Value keyBuffer(KGameSprite& person, const char* key, bool isDown) {
    if (!person.hasProperty("addKeyList")) return pf::Value(false);
    const pf::Value args[] = {pf::Value(key), pf::Value(isDown)};
    return person.callMethod("addKeyList", args);
}

}  // namespace

void KFightUI::dodge() {
    if (auto person = bp_.lock()) keyBuffer(*person, "闪避", true);
}

void KFightUI::guard(bool isDown) {
    if (auto person = bp_.lock()) keyBuffer(*person, "防御", isDown);
}

bool KFightUI::skill() {
    auto person = bp_.lock();
    // The cool-down is tested before the key is offered, so a press made too early never reaches
    // the person.
    if (!person || skillCoolDownLeft() > 0) return false;
    if (!keyBuffer(*person, "技能", true).toBoolean()) return false;
    // The time stamp must be set before flush(), which reads the cool-down to choose the button's
    // alpha.
    skillStart_ = Util::timestamp();
    flush();
    return true;
}

double KFightUI::skillCoolDownLeft() const {
    // Falls from 1 to 0 over kSkillButtonCoolDownMs: 250 ms after a use it is 1 - 250/1000 = 0.75,
    // and from 1000 ms on the clamp holds it at 0. The hugely negative starting value of
    // skillStart_ makes the first press available at once.
    return std::clamp(1 - (Util::timestamp() - skillStart_) / kSkillButtonCoolDownMs, 0.0, 1.0);
}

void KFightUI::lane() {
    if (auto person = bp_.lock(); person && person->hasProperty("jumpLine")) person->callMethod("jumpLine", {});
}

void KFightUI::flush() {
    if (!view_) return;
    // The guard avoids dividing by a maximum of 0, which is also the value before anyone is
    // followed; the bar is then empty.
    if (auto* bar = part("血条")) bar->setScaleX(maxHP_ > 0 ? std::clamp(hp_ / maxHP_, 0.0, 1.0) : 0);
    if (auto* bar = part("霸体条")) {
        auto person = bp_.lock();
        const double max = person ? person->maxBatiNum : NAN;
        const double now = person ? person->batiNum : NAN;
        // NaN stands for "no meter" here: comparisons with it are false, so a missing person, a
        // maximum that is NaN or not above 0, or a NaN current value all hide the bar and its
        // base.
        const bool shown = max > 0 && now == now;
        bar->setScaleX(shown ? std::clamp(now / max, 0.0, 1.0) : 0);
        if (auto* back = part("霸体底")) back->setVisible(shown);
        bar->setVisible(shown);
    }
    if (moneyText_) moneyText_->text(whole(money_));
    if (propText_) propText_->text(whole(propLen_));
    if (auto* combo = part("连击")) combo->setVisible(isComboShown());
    if (comboText_) {
        comboText_->text(whole(comboNum_));
        comboText_->setVisible(isComboShown());
    }
    if (auto* button = part("技能按钮")) button->setAlpha(skillCoolDownLeft() > 0 ? 0.5 : 1);
}

// Throws away all rings and builds them again from RoundSkillIco::shown(), so the drawn row cannot
// keep a ring whose skill is no longer listed.
void KFightUI::flushSkillIcons() {
    for (auto& ico : roundIcons_) {
        ico->removeFromParent();
        ico->dispose();
    }
    roundIcons_.clear();
    if (!view_) return;
    const pf::Value lib = view_->libObj();
    double x = kRoundIcoFirst.x;
    for (const auto& round : RoundSkillIco::shown()) {
        auto ring = KMovieClip::create(lib, "圆技能");
        if (!ring) continue;
        ring->setX(x);
        ring->setY(kRoundIcoFirst.y);
        // The skill's own picture inside the ring, when its library is loaded.
        const pf::Value ico = round->skill().get("ico");
        if (ico.isObject() && !ico.get("mcName").isNullish()) {
            const pf::Value icoLib = ico.get("libObj").isString()
                                         ? KAssetManager::getInstance().getLibObj(ico.get("libObj").toString())
                                         : ico.get("libObj");
            if (icoLib.isObject())
                if (auto pic = KMovieClip::create(icoLib, ico.get("mcName").toString())) ring->addChild(pic);
        }
        view_->addChild(ring);
        roundIcons_.push_back(ring);
        // The row grows leftwards, at x 880, 784, 688 and so on. A ring that could not be created
        // skips this step and leaves no gap.
        x -= kRoundIcoStep;
    }
}

void KFightUI::unfollow() {
    // If the person no longer exists there is nothing to detach from, and the stored ids are
    // simply forgotten. Removal needs both the type and the id, which is why listening_ keeps them
    // in pairs.
    if (auto person = bp_.lock())
        for (const auto& [type, id] : listening_) person->removeEventListener(type, id);
    listening_.clear();
    bp_.reset();
}

// Following null just stops following and leaves the last hp values in place. The combo count is
// not reset here, so it carries over to a shapeshift's new sprite.
void KFightUI::setBp(const std::shared_ptr<KGameSprite>& person) {
    unfollow();
    if (!person) return;
    bp_ = person;
    // The current values are copied at once because the listeners below only report later changes.
    // bp_ is already set by then, as flush() reads the armour meter straight from the person.
    hp_ = person->hp;
    maxHP_ = person->maxHP;
    userDie_ = person->isDie;
    flush();
    auto listen = [&](std::string_view type, pf::gpu::EventDispatcher::Listener f) {
        listening_.emplace_back(std::string(type), person->addEventListener(type, std::move(f)));
    };
    listen(KGameSprite::EVENT_ATTACK, [this](pf::gpu::Event&) {
        ++comboNum_;
        flush();
    });
    listen(KGameSprite::EVENT_CANCEL_COMBO, [this](pf::gpu::Event&) {
        comboNum_ = 0;
        flush();
    });
    listen(KGameSprite::EVENT_MODIFY_HP, [this](pf::gpu::Event&) {
        if (auto p = bp_.lock()) {
            hp_ = p->hp;
            maxHP_ = p->maxHP;
        }
        flush();
    });
    listen(KGameSprite::EVENT_MODIFY_BATI, [this](pf::gpu::Event& e) {
        // The event's data is only kept for bati(); the drawn meter takes batiNum and maxBatiNum
        // from the person.
        bati_ = e.data();
        flush();
    });
    listen(KGameSprite::EVENT_DIE, [this](pf::gpu::Event&) {
        userDie_ = true;
        flush();
    });
    listen(KGameSprite::EVENT_TURN_GAME_SPRITE, [this](pf::gpu::Event& e) {
        // The shapeshift's new sprite takes the old one's place (listeners
        // removed during a dispatch are skipped safely).
        if (auto next = e.data().asHost<KGameSprite>()) setBp(next);
    });
}

void KFightUI::addMoney(double n) {
    money_ += n;
    flush();
}

void KFightUI::flushPropLen(int length) {
    propLen_ = std::max(0, length);
    flush();
}

// Items are matched by the text of their id, and the first object received is the one kept: 2 and
// then 3 of the same id give a single entry of 5.
void KFightUI::addItem(const pf::Value& obj, int count) {
    const std::string id = obj.get("id").toString();
    for (auto& [item, n] : items_)
        if (item.get("id").toString() == id) {
            n += count;
            flushItems();
            return;
        }
    items_.emplace_back(obj, count);
    flushItems();
}

void KFightUI::flushItems() {
    if (!view_) return;
    // items_ is only appended to, so cell i always belongs to item i. Existing cells just get
    // their new count, and new ones are placed to the right at x 560, 632, 704.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i < itemCells_.size()) {
            itemCells_[i]->setCount(items_[i].second);
            continue;
        }
        auto cell = KFightItem::create(view_->libObj(), items_[i].first, items_[i].second);
        cell->setX(kItemFirst.x + kItemStep * static_cast<double>(i));
        cell->setY(kItemFirst.y);
        view_->addChild(cell);
        itemCells_.push_back(cell);
    }
}

void KFightUI::addSkillIco(const pf::Value& skill) {
    // Ignores skills that are not objects, calls made while the HUD is off the stage, and ids
    // already shown, which keeps one icon per id.
    if (!skill.isObject() || !isOnStage() || RoundSkillIco::has(skill.get("id").toString())) return;
    RoundSkillIco::add(skill);
    flushSkillIcons();
}

void KFightUI::hiddenDefaultSkillIco() { defaultHidden_ = true; }

void KFightUI::showDefaultSkillIco(const pf::Value& icoIndex) {
    if (defaultHidden_) return;
    RoundSkillIco::dispose();
    const auto list = icoIndex.get("无动作").asArray();
    if (!list) return;
    // Sorts a copy, so the person's own list keeps its order; the stable sort leaves skills with
    // equal `order` in their listed sequence.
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
