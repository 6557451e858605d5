#pragma once
// PowerLogic: the energy meter of a person (its field `pl`). The meter
// `powerBL` runs from 0 to 1: landed hits fill it (`modifyPower`), a charge
// skill fills it over the skill's `time` while the key is held (`start`),
// and a full meter releases the skill (`exec`). Every change is sent on the
// person as "EVENT_POWER_PROGRESS" with the ratio; the player's blade light
// shows while the meter is full.
#include <memory>

#include "platform/dyn/Host.h"
#include "platform/dyn/Members.h"
#include "platform/gpu/Animatable.h"

class BasicPerson;

class PowerLogic : public pf::Host, public pf::gpu::Animatable {
public:
    // What a landed hit adds while powerType is 1.
    static constexpr double kHitGain = 0.05;

    explicit PowerLogic(BasicPerson* person);
    ~PowerLogic() override;

    double powerBL = 0;
    // Charging.
    bool isPlay = false;
    // 0: the meter starts from empty on start and after a full release.
    int powerType = 1;

    bool checkPower(double percent) const { return powerBL >= percent / 100; }
    void modifyPower(double delta);
    // Charges towards full over the skill's `time` ms (scaled by the
    // person's play speed) on the animation clock.
    void start(const pf::Value& skill);
    // Ends charging; sends "powerEndListener" when it was charging.
    void stop();
    // Releases a full meter; always stops charging; whether it was full.
    bool exec();
    const pf::Value& skill() const { return skill_; }
    void dispose();
    void advanceTime(double seconds) override;

    std::string_view className() const override { return "PowerLogic"; }
    static const pf::Members<PowerLogic>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    void progress();
    BasicPerson* person_;
    pf::Value skill_ = pf::Value::null();
    double heldMs_ = 0;
    bool onClock_ = false;
};
