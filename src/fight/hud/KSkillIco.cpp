// KSkillIco: free skill icons; see the header.
#include "fight/hud/KSkillIco.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/foundation/Util.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/gpu/Rectangle.h"
#include "platform/gpu/Shape.h"
#include "platform/gpu/Stage.h"

namespace {

// Draws a skill's cool-down as a dark pie over its icon. `make` builds the icon, records it in the
// shared list and hooks `flushCoolDown` to the frame event; that method reads `coolDownLeft`,
// switches touch, and redraws or drops the sector. The list holds shared pointers, so a listed
// icon lives on until `clearSkillUICatch` empties the list; `dispose` alone takes it off the stage
// but leaves it listed.
constexpr int kSectorSteps = 36;

}  // namespace

std::optional<std::vector<std::shared_ptr<KSkillIco>>>& KSkillIco::skillUICatch() {
    static std::optional<std::vector<std::shared_ptr<KSkillIco>>> icons;
    return icons;
}

KSkillIco::KSkillIco(const Options& options, pf::Value skill, const std::shared_ptr<KGameSprite>& person)
    : KUI(options), skill_(std::move(skill)), person_(person) {}

std::shared_ptr<KSkillIco> KSkillIco::make(const pf::Value& skill, const std::shared_ptr<KGameSprite>& person) {
    const pf::Value ico = skill.get("ico");
    const pf::Value lib = ico.isObject() ? libraryOf(ico.get("libObj")) : pf::Value::null();
    const std::string symbol = ico.isObject() && !ico.get("mcName").isNullish() ? ico.get("mcName").toString() : "";
    const Options options = optionsFor(lib, symbol);
    auto icon = std::make_shared<KSkillIco>(options, skill, person);
    setUp(icon, lib, symbol, options);
    if (!skillUICatch()) skillUICatch().emplace();
    skillUICatch()->push_back(icon);
    // The listener belongs to the icon itself, so it captures a raw pointer: a shared one would
    // make the icon keep itself alive. `dispose` removes the listener through `frameId_`.
    icon->frameId_ = icon->addEventListener(pf::gpu::Event::kEnterFrame, [raw = icon.get()](pf::gpu::Event&) {
        raw->flushCoolDown();
    });
    icon->flushCoolDown();
    if (Util::stage) Util::stage->addChild(icon);
    return icon;
}

void KSkillIco::clearSkillUICatch() {
    if (skillUICatch())
        for (const auto& ico : *skillUICatch()) ico->dispose();
    skillUICatch().reset();
}

double KSkillIco::coolDownLeft() const {
    const double cd = skill_.get("cd").toNumber();
    const double start = skill_.get("startTime").toNumber();
    // Written as !(cd > 0) so that a NaN cd counts as no cool-down, just like zero or a negative
    // one.
    if (!(cd > 0) || std::isnan(start)) return 0;
    // Start times are stamped on the skills' own clock, the engine's
    // pausable one.
    return std::clamp(1 - (KGameSprite::skillClock() - start) / cd, 0.0, 1.0);
}

void KSkillIco::flushCoolDown() {
    if (disposed_) return;
    const double left = coolDownLeft();
    touchable(left <= 0);
    if (left <= 0) {
        if (sector_) sector_->removeFromParent();
        sector_.reset();
        return;
    }
    if (!sector_) {
        // The icon's own box, measured before the sector joins it.
        box_ = getBounds(this);
        sector_ = std::make_shared<pf::gpu::Shape>();
        sector_->setTouchable(false);
        addChild(sector_);
    }
    // A pie from twelve o'clock, clockwise, over what is still to run.
    const double cx = box_.x + box_.width / 2, cy = box_.y + box_.height / 2;
    const double r = std::max(box_.width, box_.height) / 2;
    sector_->clear();
    sector_->beginFill(kSectorColour, kSectorAlpha);
    sector_->moveTo(cx, cy);
    const double from = -std::numbers::pi / 2, sweep = 2 * std::numbers::pi * left;
    // The number of segments shrinks with the sweep: half a cool-down takes 18, and a tiny rest
    // still takes one, which also keeps the division by steps valid.
    const int steps = std::max(1, static_cast<int>(std::ceil(kSectorSteps * left)));
    for (int i = 0; i <= steps; ++i) {
        const double a = from + sweep * i / steps;
        sector_->lineTo(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    sector_->lineTo(cx, cy);
    sector_->endFill();
}

void KSkillIco::dispose() {
    // `clearSkillUICatch` may reach an icon that was already disposed, so a second call must do
    // nothing.
    if (disposed_) return;
    disposed_ = true;
    removeEventListener(pf::gpu::Event::kEnterFrame, frameId_);
    if (sector_) sector_->removeFromParent();
    sector_.reset();
    removeFromParent();
    KUI::dispose();
}
