#pragma once
// KSkillIco: a free skill icon of a skill object ({id, ico: {libObj,
// mcName}, cd, startTime}) for a person. Made icons join `skillUICatch`
// (made by the first icon); `clearSkillUICatch` disposes them all and
// drops the list. While a cool-down runs (cd ms from startTime on the
// engine clock) the icon draws its closing sector and takes no touch.
#include <memory>
#include <optional>
#include <vector>

#include "platform/dyn/Value.h"

class KGameSprite;

class KSkillIco {
public:
    KSkillIco(pf::Value skill, const std::shared_ptr<KGameSprite>& person);

    static std::optional<std::vector<std::shared_ptr<KSkillIco>>>& skillUICatch();
    static std::shared_ptr<KSkillIco> make(const pf::Value& skill, const std::shared_ptr<KGameSprite>& person);
    static void clearSkillUICatch();

    // The part of the cool-down still to run, 1 just after the start, 0 when over.
    double coolDownLeft() const;
    bool isTouchable() const { return !disposed_ && coolDownLeft() <= 0; }
    void dispose() { disposed_ = true; }
    bool isDisposed() const { return disposed_; }
    const pf::Value& skill() const { return skill_; }

private:
    pf::Value skill_;
    std::weak_ptr<KGameSprite> person_;
    bool disposed_ = false;
};
