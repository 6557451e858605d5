#pragma once
// RoundSkillIco: a round skill icon of the fight HUD for one skill object
// ({id, order, ico, ...}). `dispose` (static) takes every round icon away.
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"

class RoundSkillIco {
public:
    explicit RoundSkillIco(pf::Value skill) : skill_(std::move(skill)) {}

    std::string id() const { return skill_.get("id").toString(); }
    const pf::Value& skill() const { return skill_; }

    // The icons shown, oldest first.
    static std::vector<std::shared_ptr<RoundSkillIco>>& shown();
    static bool has(const std::string& id);
    static void add(const pf::Value& skill);
    static void dispose();

private:
    pf::Value skill_;
};
