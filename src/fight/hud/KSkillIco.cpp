// KSkillIco: free skill icons; see the header.
#include "fight/hud/KSkillIco.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/Util.h"

std::optional<std::vector<std::shared_ptr<KSkillIco>>>& KSkillIco::skillUICatch() {
    static std::optional<std::vector<std::shared_ptr<KSkillIco>>> icons;
    return icons;
}

KSkillIco::KSkillIco(pf::Value skill, const std::shared_ptr<KGameSprite>& person)
    : skill_(std::move(skill)), person_(person) {}

std::shared_ptr<KSkillIco> KSkillIco::make(const pf::Value& skill, const std::shared_ptr<KGameSprite>& person) {
    auto ico = std::make_shared<KSkillIco>(skill, person);
    if (!skillUICatch()) skillUICatch().emplace();
    skillUICatch()->push_back(ico);
    return ico;
}

void KSkillIco::clearSkillUICatch() {
    if (skillUICatch())
        for (const auto& ico : *skillUICatch()) ico->dispose();
    skillUICatch().reset();
}

double KSkillIco::coolDownLeft() const {
    const double cd = skill_.get("cd").toNumber();
    const double start = skill_.get("startTime").toNumber();
    if (!(cd > 0) || std::isnan(start)) return 0;
    return std::clamp(1 - (Util::timestamp() - start) / cd, 0.0, 1.0);
}
