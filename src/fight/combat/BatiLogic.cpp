// BatiLogic: the armour meter of a game sprite.
#include "fight/combat/BatiLogic.h"

#include <cmath>
#include <exception>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/hud/RoleInfo.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Juggler.h"

namespace {

// Wears a sprite's armour down, breaks it at zero and refills it by elapsed engine time. modifyNum
// takes changes from outside and runs breakSequence when the meter empties; that sets force_ and a
// timer which calls startRecover. startRecover puts the object on the animation clock, whose
// advanceTime calls add to batiNum until cap() is reached and force(false) ends the broken state.
// dispose cuts the timer, the clock and the sprite pointer.
constexpr double kBreakVibrateMs = 200;
constexpr double kBreakSoundVolume = 3;

}  // namespace

std::shared_ptr<BatiLogic> BatiLogic::create(KGameSprite& kg) {
    auto logic = std::make_shared<BatiLogic>(kg);
    // A weak self-reference can only be set once the shared pointer exists, so not in the
    // constructor. Without it the recovery timer would find an empty pointer and do nothing.
    logic->alive_ = logic;
    std::weak_ptr<BatiLogic> weak = logic;
    // The listener holds the meter weakly, so the sprite's listener list does not keep it alive.
    kg.addEventListener(KMovieClip::EVENT_MC_DISPOSE, [weak](pf::gpu::Event&) {
        if (auto l = weak.lock()) l->dispose();
    });
    return logic;
}

BatiLogic::BatiLogic(KGameSprite& kg) : kg_(&kg) {
    const pf::Value t = kg.mcObj().get("property").get("batiRtime");
    // Only a positive number is accepted, because advanceTime divides by this value; otherwise the
    // default refill time stays.
    if (!t.isNullish() && !std::isnan(t.toNumber()) && t.toNumber() > 0) batiRtime = t.toNumber();
}

BatiLogic::~BatiLogic() = default;

double BatiLogic::now() const { return KSetTimeout::getInstance().getNow(); }

double BatiLogic::cap() const { return kg_ ? kg_->batiCap() : 0; }

// With maxBatiNum 200 the limit is 20: a ceiling of 20 still recovers, one of 19 does not. A meter
// without a sprite counts as spent.
bool BatiLogic::spent() const { return !kg_ || cap() < kg_->maxBatiNum * 0.1; }

bool BatiLogic::isOnClock() const {
    pf::gpu::Juggler* c = KMovieClip::animationClock();
    return c && c->contains(this);
}

void BatiLogic::dispose() {
    if (isDispose) return;
    isDispose = true;
    // An id of 0 stands for no pending timer.
    if (KSetTimeout* t = KSetTimeout::instance(); t && delayRecover_ != 0) t->clearTimeout(delayRecover_);
    delayRecover_ = 0;
    if (pf::gpu::Juggler* c = KMovieClip::animationClock()) c->remove(this);
    kg_ = nullptr;
}

void BatiLogic::force(bool v) {
    // The event goes out only on the change from true to false, so the repeated force(false) calls
    // of a full meter stay silent.
    const bool was = force_;
    force_ = v;
    if (was && !v && kg_) kg_->dispatchEventWith(KGameSprite::EVENT_BATI_ENABLE, false, pf::Value::null());
}

bool BatiLogic::modifyNum(double num) {
    // A NaN must not get through, since batiNum would stay NaN after the addition.
    if (isDispose || !kg_ || num == 0 || std::isnan(num)) return false;
    KGameSprite& kg = *kg_;
    const double ceiling = cap();
    if (num > 0 && (kg.batiNum >= kg.maxBatiNum || spent())) return false;
    // While force_ is set losses are refused, so a broken meter cannot break a second time. The
    // negated comparison also refuses a NaN batiNum.
    if (num < 0 && (force_ || !(kg.batiNum > 0))) return false;
    // The sum is clamped below, but the event reports num as given: a hit of -45 on a meter of 30
    // leaves 0 and sends -45.
    kg.batiNum += num;
    bool broke = false;
    if (kg.batiNum >= ceiling) {
        force(false);
        kg.showEffect("fangyuximofalan", "effect");
        kg.batiNum = ceiling;
    } else if (kg.batiNum <= 0) {
        kg.batiNum = 0;
        if (!force_) {
            broke = true;
            breakSequence();
        }
    }
    // Every change reaches the meter's display, the final break too.
    if (kg_) kg_->dispatchEventWith(KGameSprite::EVENT_MODIFY_BATI, false, pf::Value(num));
    return broke;
}

void BatiLogic::breakSequence() {
    KGameSprite& kg = *kg_;
    const double vs = std::isnan(kg.volumeScale()) ? 1 : kg.volumeScale();
    SoundPlay play;
    play.volume = kBreakSoundVolume * vs;
    Util::playSound("破甲音效", pf::Value::null(), play);
    kg.showEffect("pofangxiaoguo", "effect", pf::Value::object({{"y", "head"}}));
    if (Util::vibrate && RoleInfo::instance() && RoleInfo::instance()->user().get() == &kg) Util::vibrate(kBreakVibrateMs);
    if (KWorld* w = KWorld::instance.get()) {
        if (auto* par = kg.parent()) {
            const double h = kg.waitHeight > 0 ? kg.waitHeight : kg.height();
            const pf::gpu::Point p =
                par->localToGlobal({kg.x(), std::trunc(kg.floorY() + kg.jumpY() - h / 2)});
            const pf::Value point = pf::Value::object({{"x", p.x}, {"y", p.y}});
            // A followed sprite ripples at 100 or 80, one merely in view at 60, one out of view
            // not at all. The shake below does not depend on this.
            if (kg.isCameraFollow)
                w->soundWave(point, kg.isMainFollow() ? 100 : 80);
            else if (kg.isInCamera())
                w->soundWave(point, 60);
        }
        const double ps = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
        w->shake(3, 1, 15 * ps);
    }
    // Set before the timer starts: losses are refused from here on, and the delayed startRecover
    // call acts only while this is true.
    force_ = true;
    if (KSetTimeout* t = KSetTimeout::instance(); t && delayRecover_ != 0) t->clearTimeout(delayRecover_);
    delayRecover_ = 0;
    if (spent()) {
        Log::debug("装甲被损坏过量，霸体无法再恢复。");
        return;
    }
    std::weak_ptr<pf::Host> weak = alive_;
    delayRecover_ = KSetTimeout::getInstance().setTimeout(
        [this, weak] {
            if (!weak.lock()) return;
            delayRecover_ = 0;
            startRecover(true);
        },
        kDelayedRecoveryMs);
    // The break is counted after the timer is set. If that lowers the ceiling too far,
    // startRecover finds the meter spent and returns.
    kg.batiDisableNum(kg.batiDisableNum() + 1);
    if (kg_) kg_->dispatchEventWith(KGameSprite::EVENT_BATI_DISABLE, false, pf::Value::null());
}

void BatiLogic::startRecover(bool isDelay) {
    if (isDispose || !kg_ || kg_->isDie || spent()) return;
    // A delayed start has nothing left to do when the broken state has already ended.
    if (isDelay && !force_) return;
    if (KSetTimeout* t = KSetTimeout::instance(); t && delayRecover_ != 0) t->clearTimeout(delayRecover_);
    delayRecover_ = 0;
    // Elapsed time counts from here, so the time spent off the clock is not credited.
    parentTime = now();
    pf::gpu::Juggler* c = KMovieClip::animationClock();
    if (c && !c->contains(this)) c->add(std::dynamic_pointer_cast<BatiLogic>(shared_from_this()));
}

void BatiLogic::stop(double time) {
    if (isDispose || force_) return;
    if (pf::gpu::Juggler* c = KMovieClip::animationClock()) c->remove(this);
    // This only sets the wait; startRecover has to put the meter back on the clock. A time of 0
    // leaves an earlier wait unchanged.
    if (time != 0) startTime = now() + time;
}

void BatiLogic::advanceTime(double) {
    if (isDispose || !kg_ || kg_->isDie || spent()) return;
    KGameSprite& kg = *kg_;
    const double t = now();
    if (!std::isnan(startTime)) {
        if (startTime > t) {
            // A broken meter refills even during the wait.
            if (!force_) return;
        } else {
            // The wait is over: regeneration counts from its end, not from
            // the pause that set it.
            if (!std::isnan(parentTime) && parentTime < startTime) parentTime = startTime;
            startTime = NaN;
        }
    }
    const double ceiling = cap();
    if (kg.batiNum >= ceiling) {
        force(false);
        return;
    }
    const double ts = kg.timeScale();
    // A NaN parentTime gives an elapsed time of 0, so that call only sets the base for the next
    // one.
    const double elapsed = (t - (std::isnan(parentTime) ? t : parentTime)) * (std::isnan(ts) ? 1 : ts);
    parentTime = t;
    // batiRtime covers a whole ceiling: 100 ms of 5000 with a ceiling of 200 adds 4.
    const double gain = elapsed / batiRtime * ceiling;
    kg.batiNum += gain;
    kg.dispatchEventWith(KGameSprite::EVENT_MODIFY_BATI, false, pf::Value(gain));
    // kg_ is tested again because a listener of the event may have disposed the meter.
    if (kg_ && kg.batiNum >= ceiling) {
        kg.batiNum = ceiling;
        force(false);
        kg.showEffect("fangyuximofalan", "effect");
    }
}

const pf::Members<BatiLogic>& BatiLogic::members() {
    using B = BatiLogic;
    // Built once on the first call. batiRtime has no setter, and setting force goes through
    // force(bool), so scripts trigger the event too.
    static const auto table =
        pf::Members<B>()
            .field("force", [](const B& b) { return pf::Value(b.force()); },
                   [](B& b, const pf::Value& v) { b.force(v.toBoolean()); })
            .field("startTime", [](const B& b) { return pf::Value(b.startTime); },
                   [](B& b, const pf::Value& v) { b.startTime = v.toNumber(); })
            .field("batiRtime", [](const B& b) { return pf::Value(b.batiRtime); })
            .method("startRecover",
                    [](B& b, const pf::Args& a) {
                        b.startRecover(a.boolean(0, false));
                        return pf::Value::null();
                    })
            .method("stop",
                    [](B& b, const pf::Args& a) {
                        b.stop(a.num(0, 0));
                        return pf::Value::null();
                    })
            .method("modifyNum",
                    [](B& b, const pf::Args& a) {
                        b.modifyNum(a.num(0));
                        return pf::Value::null();
                    })
            .method("dispose", [](B& b, const pf::Args&) {
                b.dispose();
                return pf::Value::null();
            });
    return table;
}

PF_MEMBERS_HOST(BatiLogic, pf::Host)
