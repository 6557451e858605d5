#pragma once
// KAI: the AI of a person (its field `ai`), a plain walk-and-strike
// behaviour. While it runs, every decision step (100 ms of the wall clock)
// it picks its target (the nearest living person of another group), walks
// towards it by holding the person's horizontal key (the person's action
// machine chains its walking labels, and the AI carries it through the
// person's `moveToX` while the walking frames carry it no further) and,
// once within the reach of the person's attack boxes, faces it and
// attacks after a cool-down. Waits and cool-downs draw from a random
// source seeded from `KAI::seed`, so a run replays the same way.
// `delayHitCheck` holds it still for a time (after a hit), `moveToXY`
// walks the person to a point instead.
#include <memory>
#include <random>
#include <string>

#include "platform/dyn/Host.h"
#include "platform/dyn/Members.h"
#include "platform/gpu/Animatable.h"

class BasicPerson;
class KGameSprite;

class KAI : public pf::Host, public pf::gpu::Animatable {
public:
    // Seed of every AI's random source (each AI adds its own count).
    static inline unsigned seed = 1;
    static constexpr double kStepMs = 100;
    // The attack cool-down when the fight data gives none, and the most
    // that is drawn on top of it.
    static constexpr double kAttackCD = 1200, kAttackJitter = 600;

    explicit KAI(BasicPerson* person);
    ~KAI() override;

    // The current target; a gone, dead or off-stage one is replaced by the
    // nearest living person of another group (null when there is none).
    std::shared_ptr<KGameSprite> getTarget();
    std::shared_ptr<KGameSprite> target() const { return target_.lock(); }
    void target(const std::shared_ptr<KGameSprite>& t) { target_ = t; }
    bool noAI = false;
    bool isAutoStart = false;
    bool isStart() const { return started_; }
    void isStart(bool v) { v ? start() : stop(); }
    // Runs unless the person cannot move or the AI is switched off.
    void start();
    // Lets go of the left and right keys and stops.
    void stop();
    // Holds still for time ms unless it is held already.
    void delayHitCheck(double time);
    bool isHeld() const;
    // Walks the person to that point (x on its floor; y is kept for the
    // lane the caller wants).
    void moveToXY(double x, double y);
    bool hasGoal() const { return hasGoal_; }
    // Settings of the fight data: the AI model's name, the attack cool-down
    // in ms and the action it attacks with.
    void setAIModel(const pf::Value& model) { aiModel = model; }
    void setSkillCD(const pf::Value& cd);
    void setAction(const pf::Value& action, const pf::Value& actionCD);
    pf::Value aiModel = pf::Value::null();
    pf::Value aiType = pf::Value::null();
    std::string attackLabel;
    double attackCD = kAttackCD;
    // The reach of the person's attack boxes in scene pixels.
    double reach() const;
    void dispose();
    void advanceTime(double seconds) override;
    // One decision (the clock calls it every kStepMs).
    void think();

    std::string_view className() const override { return "KAI"; }
    static const pf::Members<KAI>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    void hold(int dir);
    void walkStep(double ms);
    double draw(double upTo);
    BasicPerson* person_;
    std::weak_ptr<KGameSprite> target_;
    bool started_ = false;
    bool onClock_ = false;
    double heldUntil_ = 0;
    double nextAttack_ = 0;
    double sinceStep_ = 0;
    double lastTick_ = -1;
    bool hasGoal_ = false;
    double goalX_ = 0, goalY_ = 0;
    mutable double reach_ = -1;
    std::minstd_rand rng_;
};
