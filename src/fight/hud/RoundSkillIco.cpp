// RoundSkillIco: the HUD's round skill icons.
#include "fight/hud/RoundSkillIco.h"

#include <algorithm>

// Keeps the round skill icons in one function-local static list, made on first use, which adding
// appends to without checking ids, the id test scans and disposing empties.
std::vector<std::shared_ptr<RoundSkillIco>>& RoundSkillIco::shown() {
    static std::vector<std::shared_ptr<RoundSkillIco>> icons;
    return icons;
}

bool RoundSkillIco::has(const std::string& id) {
    return std::any_of(shown().begin(), shown().end(), [&](const auto& ico) { return ico->id() == id; });
}

void RoundSkillIco::add(const pf::Value& skill) { shown().push_back(std::make_shared<RoundSkillIco>(skill)); }

void RoundSkillIco::dispose() { shown().clear(); }
