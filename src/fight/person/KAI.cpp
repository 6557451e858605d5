// KAI: the AI of a person.
#include "fight/person/KAI.h"

#include <cmath>
#include <limits>

#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/person/BasicPerson.h"
#include "fight/scene/KWorld.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Juggler.h"

namespace {

// Gives each AI its own offset to the seed: with `KAI::seed` 1 the first three AIs draw from seeds
// 1, 2 and 3. The count is never reset, so a replay depends on the AIs being built in the same
// order.
unsigned nextAiCount() {
    static unsigned count = 0;
    return count++;
}

bool alive(const KGameSprite& s) { return !s.isDisposing() && !s.isDisposed() && s.stage() && !s.isDie; }

// No label at all counts as not walking.
bool isWalking(const std::optional<std::string>& label) {
    return label && (*label == "走" || *label == "起走" || *label == "跑" || *label == "起跑" || *label == "后退");
}

// Design units per frame step of 1/60 s that the AI walks a person whose
// walking frames do not move it.
constexpr double kWalkSpeed = 8;

}  // namespace

// `person_` is a plain pointer that the AI does not own; dispose() clears it, and the methods that
// use it test it for null first.
KAI::KAI(BasicPerson* person) : person_(person), rng_(seed + nextAiCount()) {}

KAI::~KAI() = default;

// A living target is kept even if another person comes nearer; the search runs only once it is
// gone. Both world lists are searched, but sprites that are not a BasicPerson are passed over.
std::shared_ptr<KGameSprite> KAI::getTarget() {
    if (auto t = target_.lock(); t && alive(*t)) return t;
    target_.reset();
    if (!person_) return nullptr;
    KWorld* w = person_->world();
    if (!w) return nullptr;
    std::shared_ptr<KGameSprite> best;
    double bestD = std::numeric_limits<double>::infinity();
    for (const auto* list : {&w->persons, &w->mosters})
        for (const auto& s : *list) {
            if (!s || s.get() == person_ || !dynamic_cast<BasicPerson*>(s.get())) continue;
            if (s->group() == person_->group() || !alive(*s)) continue;
            // Distance is taken on the floor, so the height of a jump does not count. With equal
            // distances the one met first stays, since the test is strict.
            const double d = std::hypot(s->x() - person_->x(), s->floorY() - person_->floorY());
            if (d < bestD) {
                bestD = d;
                best = s;
            }
        }
    target_ = best;
    return best;
}

// May be called repeatedly: the AI joins the clock once, and if there is no clock yet the next
// start() tries again. shared_from_this() needs the AI to be owned by a shared_ptr already.
void KAI::start() {
    if (noAI || !person_ || person_->isDie || person_->isDisposing() || person_->isStopMove) return;
    started_ = true;
    isAutoStart = false;
    if (!onClock_)
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) {
            clock->add(std::static_pointer_cast<KAI>(shared_from_this()));
            onClock_ = true;
        }
}

// The key is let go first so that the person does not walk on. The AI stays on the clock, where
// advanceTime() ignores it until the next start().
void KAI::stop() {
    hold(0);
    started_ = false;
    hasGoal_ = false;
}

// A running hold is not extended: after a hold of 500 ms, a request for 1000 ms made at 200 ms is
// ignored. Written as `!(time > 0)`, the test turns away NaN as well.
void KAI::delayHitCheck(double time) {
    if (isHeld() || !(time > 0)) return;
    heldUntil_ = KGameSprite::wallClock() + time;
}

bool KAI::isHeld() const { return KGameSprite::wallClock() < heldUntil_; }

// Only `goalX_` steers the walk in think(). A goal replaces an earlier one and takes precedence
// over the target until it is reached or stop() drops it.
void KAI::moveToXY(double x, double y) {
    if (std::isnan(x)) return;
    goalX_ = x;
    goalY_ = y;
    hasGoal_ = true;
    if (!started_) start();
}

void KAI::setSkillCD(const pf::Value& cd) {
    const double v = cd.toNumber();
    // Negative values and NaN both fail this test and leave the old cool-down in place.
    if (v >= 0) attackCD = v;
}

void KAI::setAction(const pf::Value& action, const pf::Value& actionCD) {
    // A null or empty action keeps the label set before, while the cool-down is still taken over.
    if (!action.isNullish() && !action.toString().empty()) attackLabel = action.toString();
    setSkillCD(actionCD);
}

// The unscaled reach is measured once and cached, -1 meaning not measured yet, while the scale is
// applied on each call so that later scaling still counts. A box with x 20 and w 80 gives 100; at
// a scaleX of -1.5 that is 150. Boxes that carry a `type` are left out, and without a usable box
// 100 is assumed.
double KAI::reach() const {
    if (!person_) return 0;
    if (reach_ < 0) {
        // The farthest front edge of the symbol's attack boxes.
        double front = 0;
        if (auto frames = person_->mcObj().get("frameLayer").asArray())
            for (const pf::Value& f : frames->items())
                if (auto areas = f.get("area").asArray())
                    for (const pf::Value& a : areas->items())
                        if (a.get("type").isNullish())
                            front = std::max(front, a.get("x").toNumber() + a.get("w").toNumber());
        reach_ = front > 0 ? front : 100;
    }
    return reach_ * std::abs(person_->scaleX());
}

double KAI::draw(double upTo) { return std::uniform_real_distribution<double>(0, upTo)(rng_); }

// Acts only on a change of key. Letting go in a walking label also calls wait(), so the walking
// label does not run on with no key held; a person in `_isHoleMovie` is left alone.
void KAI::hold(int dir) {
    if (!person_ || person_->keyX == dir) return;
    person_->keyX = dir;
    if (dir == 0 && isWalking(person_->getCurrLabel()) && !person_->_isHoleMovie) person_->wait();
}

void KAI::walkStep(double ms) {
    if (!person_ || person_->keyX == 0 || !isWalking(person_->getCurrLabel())) return;
    // Frames with an `fmo` object carry the person themselves; adding a step here would move it
    // twice.
    if (person_->currFrameObj().get("fmo").isObject()) return;
    // A tick of 1/60 s gives 8 design units times `powerScale`, and a tick twice as long gives 16,
    // so the speed does not depend on the frame rate.
    const double step = kWalkSpeed * Util::powerScale * ms / (1000.0 / 60);
    person_->moveToX(person_->x() + person_->keyX * step);
}

void KAI::advanceTime(double seconds) {
    if (!started_ || !person_ || person_->isDisposing()) return;
    const double ms = seconds * 1000;
    // Walking advances on each tick for smooth motion, while decisions wait for kStepMs.
    walkStep(ms);
    sinceStep_ += ms;
    if (sinceStep_ < kStepMs) return;
    // The excess is dropped, not carried over: ticks of 40 ms think at 120 ms and count again from
    // 0, and a single long tick of 350 ms brings one decision, not three.
    sinceStep_ = 0;
    think();
}

void KAI::think() {
    if (!started_ || !person_ || person_->isDisposing()) return;
    // A goal is kept through these states, so the walk to it resumes afterwards.
    if (person_->isDie || person_->isUnderAttack() || person_->isBinding || person_->isXuanyuning || isHeld()) {
        hold(0);
        return;
    }
    const double ps = Util::powerScale;
    if (hasGoal_) {
        const double dx = goalX_ - person_->x();
        // A tolerance of 10 scaled units ends the walk; without it a step longer than the
        // remaining way would make the person swing back and forth around the goal.
        if (std::abs(dx) <= 10 * ps) {
            hasGoal_ = false;
            hold(0);
            return;
        }
        // hold() comes before wait(), so that wait() already finds the key set.
        hold(dx > 0 ? 1 : -1);
        if (!person_->_isHoleMovie && !isWalking(person_->getCurrLabel())) person_->wait();
        return;
    }
    std::shared_ptr<KGameSprite> t = getTarget();
    if (!t) {
        hold(0);
        return;
    }
    const double dx = t->x() - person_->x();
    const int toward = dx > 0 ? 1 : -1;
    if (person_->_isHoleMovie) return;
    // It closes in to 80% of the reach: with a reach of 150 it walks until 120 away, so that the
    // front edge of the attack box passes the target's position.
    if (std::abs(dx) > reach() * 0.8) {
        hold(toward);
        if (!isWalking(person_->getCurrLabel())) person_->wait();
        return;
    }
    hold(0);
    // Turning uses up this step; the attack can follow at the next one.
    if (person_->gameDirection() != toward) {
        person_->turnDirection(true);
        return;
    }
    const double now = KGameSprite::wallClock();
    if (now < nextAttack_) return;
    // The cool-down starts even if the label turns out to be missing. With the default values the
    // next attack comes 1200 to 1800 ms later, and the first needs no wait because `nextAttack_`
    // starts at 0.
    nextAttack_ = now + attackCD + draw(kAttackJitter);
    const std::string label =
        !attackLabel.empty() ? attackLabel : person_->firstActLabel ? *person_->firstActLabel : std::string("攻击");
    if (person_->getIsExistLabel(label)) person_->gotoAndPlayLabel(label);
}

// Leaves the clock before the person is forgotten. A call that arrives afterwards finds `started_`
// false or `person_` null and does nothing.
void KAI::dispose() {
    started_ = false;
    if (onClock_)
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
    onClock_ = false;
    person_ = nullptr;
}

const pf::Members<KAI>& KAI::members() {
    // Built once and shared by all AIs, so the handlers take the AI as an argument and capture
    // nothing. Writing `isStart` goes through the setter and really starts or stops the AI.
    static const auto table =
        pf::Members<KAI>()
            .field("target", [](const KAI& ai) { return pf::hostOrNull(ai.target()); },
                   [](KAI& ai, const pf::Value& v) { ai.target(v.asHost<KGameSprite>()); })
            .field("noAI", [](const KAI& ai) { return pf::Value(ai.noAI); },
                   [](KAI& ai, const pf::Value& v) { ai.noAI = v.toBoolean(); })
            .field("isStart", [](const KAI& ai) { return pf::Value(ai.isStart()); },
                   [](KAI& ai, const pf::Value& v) { ai.isStart(v.toBoolean()); })
            .field("isAutoStart", [](const KAI& ai) { return pf::Value(ai.isAutoStart); },
                   [](KAI& ai, const pf::Value& v) { ai.isAutoStart = v.toBoolean(); })
            .field("aiType", [](const KAI& ai) { return ai.aiType; },
                   [](KAI& ai, const pf::Value& v) { ai.aiType = v; })
            .method("getTarget", [](KAI& ai, const pf::Args&) { return pf::hostOrNull(ai.getTarget()); })
            .method("start",
                    [](KAI& ai, const pf::Args&) {
                        ai.start();
                        return pf::Value::null();
                    })
            .method("stop",
                    [](KAI& ai, const pf::Args&) {
                        ai.stop();
                        return pf::Value::null();
                    })
            .method("delayHitCheck",
                    [](KAI& ai, const pf::Args& a) {
                        // A missing time reads as 0, which delayHitCheck() ignores.
                        ai.delayHitCheck(a.num(0, 0));
                        return pf::Value::null();
                    })
            .method("moveToXY",
                    [](KAI& ai, const pf::Args& a) {
                        ai.moveToXY(a.num(0), a.num(1));
                        return pf::Value::null();
                    })
            .method("setAIModel",
                    [](KAI& ai, const pf::Args& a) {
                        ai.setAIModel(a.val(0));
                        return pf::Value::null();
                    })
            .method("setSkillCD",
                    [](KAI& ai, const pf::Args& a) {
                        ai.setSkillCD(a.val(0));
                        return pf::Value::null();
                    })
            .method("setAction",
                    [](KAI& ai, const pf::Args& a) {
                        ai.setAction(a.val(0), a.val(1));
                        return pf::Value::null();
                    })
            .method("dispose", [](KAI& ai, const pf::Args&) {
                ai.dispose();
                return pf::Value::null();
            });
    return table;
}

PF_MEMBERS_HOST(KAI, pf::Host)
