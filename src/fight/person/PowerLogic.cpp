// PowerLogic: the energy meter of a person.
#include "fight/person/PowerLogic.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/Log.h"
#include "engine/movie/KMovieClip.h"
#include "fight/person/BasicPerson.h"
#include "platform/gpu/Juggler.h"

PowerLogic::PowerLogic(BasicPerson* person) : person_(person) {}

PowerLogic::~PowerLogic() = default;

// Sends the meter's current value to the person's listeners. For a user-controlled person it also
// hides the "刀光" effect below 1, so a meter that drops from full loses the light in the same call.
void PowerLogic::progress() {
    if (!person_ || person_->isDisposing()) return;
    if (person_->isUser) person_->hiddenGlobalEffect("刀光", powerBL < 1);
    person_->dispatchEventWith(BasicPerson::EVENT_POWER_PROGRESS, false, pf::Value(powerBL));
}

void PowerLogic::modifyPower(double delta) {
    // std::clamp passes NaN through, and a NaN meter would fail every later comparison, so such a
    // delta is dropped. Otherwise the sum is cut to the range: 0.98 plus 0.05 gives 1.
    if (std::isnan(delta)) return;
    powerBL = std::clamp(powerBL + delta, 0.0, 1.0);
    progress();
}

void PowerLogic::start(const pf::Value& skill) {
    skill_ = skill;
    heldMs_ = 0;
    // Type 0 begins each charge from empty; other types go on from what landed hits have already
    // filled.
    if (powerType == 0) powerBL = 0;
    isPlay = true;
    progress();
    // start may be called again while charging, and the flag keeps this object from being added to
    // the clock twice.
    if (!onClock_)
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) {
            clock->add(std::static_pointer_cast<PowerLogic>(shared_from_this()));
            onClock_ = true;
        }
}

void PowerLogic::advanceTime(double seconds) {
    if (!isPlay || !person_ || person_->isDisposing()) return;
    const double rate = std::isnan(person_->timeScale()) ? 1 : person_->timeScale();
    const double ms = seconds * 1000 * rate;
    heldMs_ += ms;
    const double time = skill_.get("time").toNumber();
    // The test is written as !(time > 0) so that NaN, zero and negative times all fill the meter
    // in one tick. With a time of 2000, a tick of 20 ms adds 0.01. The tick that fills the meter
    // returns here, so the charge time is first looked at on the next one.
    if (powerBL < 1) {
        modifyPower(!(time > 0) ? 1 : ms / time);
        return;
    }
    // Full and still held: a skill with a charge time goes on by itself.
    const double chargeTime = skill_.get("chargeTime").toNumber();
    // heldMs_ counts from start and so includes the filling: time 1000 with chargeTime 1500 goes
    // on about 500 ms after the meter is full.
    if (chargeTime > 0 && heldMs_ > chargeTime) {
        const pf::Value next = skill_.get("gotoSkill");
        if (!next.isNullish()) {
            stop();
            person_->gotoSkill(next);
        } else {
            exec();
        }
    }
}

void PowerLogic::stop() {
    // The flag is read and cleared before the event goes out, so a second stop, even one made by a
    // listener, sends nothing.
    const bool was = isPlay;
    isPlay = false;
    if (onClock_) {
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
        onClock_ = false;
    }
    if (was && person_ && !person_->isDisposing())
        person_->dispatchEventWith(BasicPerson::EVENT_POWER_END_LISTENER, false, pf::Value::null());
}

bool PowerLogic::exec() {
    // Both values are taken before stop, because its end event runs listeners that may change the
    // meter or start another skill. The person is checked again afterwards for the same reason.
    const bool full = powerBL >= 1;
    const pf::Value skill = skill_;
    stop();
    if (!full || !person_ || person_->isDisposing()) return full;
    if (const pf::Value current = person_->currSkillObj(); current.isObject()) current.set("isEnd", true);
    if (skill.isObject()) {
        person_->execBufferByObj(skill, person_);
        if (const pf::Value act2 = skill.get("act2"); !act2.isNullish() && !act2.toString().empty()) {
            person_->gotoAndPlayAct(act2.toString());
        } else {
            const pf::Value record = person_->getCurrLabelObj();
            const pf::Value loop = record.get("loop");
            // Without an act2 to move on to, a label marked loop 0 or noLoop would not end by
            // itself, so the person is sent to wait. A missing loop does not count as 0.
            const bool endless = (!loop.isNullish() && loop.toInt32() == 0) || record.get("noLoop").toBoolean();
            if (endless) {
                person_->_isHoleMovie = false;
                person_->wait();
            }
        }
    }
    if (powerType == 0) {
        powerBL = 0;
        progress();
    }
    return full;
}

void PowerLogic::dispose() {
    // Unlike stop, this sends no end event. With person_ cleared, later progress and advanceTime
    // calls return at once.
    isPlay = false;
    if (onClock_)
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
    onClock_ = false;
    person_ = nullptr;
}

const pf::Members<PowerLogic>& PowerLogic::members() {
    static const auto table =
        pf::Members<PowerLogic>()
            .field("powerBL", [](const PowerLogic& p) { return pf::Value(p.powerBL); },
                   [](PowerLogic& p, const pf::Value& v) { p.powerBL = std::clamp(v.toNumber(), 0.0, 1.0); })
            .field("isPlay", [](const PowerLogic& p) { return pf::Value(p.isPlay); })
            .field("powerType", [](const PowerLogic& p) { return pf::Value(p.powerType); },
                   [](PowerLogic& p, const pf::Value& v) { p.powerType = v.toInt32(); })
            .method("checkPower", [](PowerLogic& p, const pf::Args& a) { return pf::Value(p.checkPower(a.num(0, 0))); })
            .method("modifyPower",
                    [](PowerLogic& p, const pf::Args& a) {
                        p.modifyPower(a.num(0, 0));
                        return pf::Value::null();
                    })
            .method("start",
                    [](PowerLogic& p, const pf::Args& a) {
                        p.start(a.val(0));
                        return pf::Value::null();
                    })
            .method("stop",
                    [](PowerLogic& p, const pf::Args&) {
                        p.stop();
                        return pf::Value::null();
                    })
            .method("exec", [](PowerLogic& p, const pf::Args&) { return pf::Value(p.exec()); })
            .method("dispose", [](PowerLogic& p, const pf::Args&) {
                p.dispose();
                return pf::Value::null();
            });
    return table;
}

PF_MEMBERS_HOST(PowerLogic, pf::Host)
