#pragma once
// BatiLogic: the armour meter of one game sprite (`btl`). The sprite keeps
// the numbers (batiNum, maxBatiNum, batiDisableNum, batiDecay); the meter
// wears them down, breaks with the break sound, effect, a vibration for the
// player's sprite, the scene's sound-wave ripple and shake, lowers its
// ceiling for good on every break and refills on the display layer's frame
// clock after a pause or a delayed recovery (engine-clock ms).
//
// A ceiling below 10 % of the maximum breaks the meter for good: it never
// refills and positive changes are ignored.
#include <limits>
#include <memory>

#include "platform/dyn/Host.h"
#include "platform/dyn/Members.h"
#include "platform/gpu/Animatable.h"

class KGameSprite;

class BatiLogic : public pf::Host, public pf::gpu::Animatable {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    // How long an empty meter takes to refill without "batiRtime".
    static constexpr double kDefaultRefillMs = 5000;
    static constexpr double kDelayedRecoveryMs = 5000;

    // Reads "batiRtime" from the sprite's clip property; released when the
    // sprite's clip is disposed.
    static std::shared_ptr<BatiLogic> create(KGameSprite& kg);
    explicit BatiLogic(KGameSprite& kg);
    ~BatiLogic() override;

    void dispose();
    bool force() const { return force_; }
    // From broken to whole the sprite sends EVENT_BATI_ENABLE.
    void force(bool v);
    void startRecover(bool isDelay = false);
    void stop(double time = 0);
    // Changes the meter; true when this change broke it.
    bool modifyNum(double num);
    void advanceTime(double seconds) override;
    bool isOnClock() const;

    double batiRtime = kDefaultRefillMs;
    // Engine ms before which regeneration waits (NaN: no wait).
    double startTime = NaN;
    double parentTime = NaN;
    bool isDispose = false;

    std::string_view className() const override { return "BatiLogic"; }
    static const pf::Members<BatiLogic>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    double now() const;
    double cap() const;
    bool spent() const;
    void breakSequence();
    KGameSprite* kg_;
    std::weak_ptr<pf::Host> alive_;
    bool force_ = false;
    double delayRecover_ = 0;
};
