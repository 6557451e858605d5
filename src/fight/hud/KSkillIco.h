#pragma once
// KSkillIco: a free skill icon of a skill object ({id, ico: {libObj,
// mcName}, cd, startTime}) for a person, drawn from the skill's icon symbol
// and put on the stage. Made icons join `skillUICatch` (made by the first
// icon); `clearSkillUICatch` disposes them all and drops the list. While a
// cool-down runs (cd ms from startTime on the engine clock) the icon draws
// a closing sector over itself and takes no touch.
#include <memory>
#include <optional>
#include <vector>

#include "engine/media/KUI.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Rectangle.h"

namespace pf::gpu {
class Shape;
}
class KGameSprite;

class KSkillIco : public KUI {
public:
    static constexpr std::uint32_t kSectorColour = 0x000000;
    static constexpr double kSectorAlpha = 0.55;

    static std::optional<std::vector<std::shared_ptr<KSkillIco>>>& skillUICatch();
    static std::shared_ptr<KSkillIco> make(const pf::Value& skill, const std::shared_ptr<KGameSprite>& person);
    static void clearSkillUICatch();

    KSkillIco(const Options& options, pf::Value skill, const std::shared_ptr<KGameSprite>& person);

    // The part of the cool-down still to run, 1 just after the start, 0 when over.
    double coolDownLeft() const;
    bool isTouchable() const { return !disposed_ && coolDownLeft() <= 0; }
    void dispose() override;
    bool isDisposed() const { return disposed_; }
    const pf::Value& skill() const { return skill_; }
    // The sector over the icon while the cool-down runs (null when none).
    const std::shared_ptr<pf::gpu::Shape>& sector() const { return sector_; }
    // Draws the sector for the time now (each frame while it runs).
    void flushCoolDown();

    std::string_view className() const override { return "KSkillIco"; }

private:
    pf::Value skill_;
    std::weak_ptr<KGameSprite> person_;
    bool disposed_ = false;
    std::shared_ptr<pf::gpu::Shape> sector_;
    pf::gpu::Rectangle box_;
    pf::gpu::EventListenerId frameId_{};
};
