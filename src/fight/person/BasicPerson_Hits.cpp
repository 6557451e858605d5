// BasicPerson: its side of combat and of landing. As an attacker it decides
// whether a landed hit is parried, bounced or guarded; as a target it reacts
// to the special hit kinds of an attack box (launch, knock-down, throws,
// knock-back) and to being grabbed; it finds throw targets; it adjusts
// landing and hovering; and it recovers from a movie left stopped too long.
#include <cmath>
#include <exception>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/media/KHitCheck.h"
#include "fight/combat/HitEffectLogic.h"
#include "fight/person/BasicPerson.h"
#include "fight/person/KAI.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/BoxRecords.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;
using fight_detail::isCurrLabel;
using fight_detail::readNum;

// Falls back to 1 when the scale is NaN, zero or negative. The pushes, shakes and distances below
// are multiplied by this value, so a zero would cancel them and a negative one would reverse them.
double ps() { return std::isnan(Util::powerScale) || Util::powerScale <= 0 ? 1 : Util::powerScale; }
double now() { return KSetTimeout::getInstance().getNow(); }

}  // namespace

// ----- the attacker's confirmation of a landed hit -----

bool BasicPerson::checkHitedObject(const Value& o, const Value& h_o, KGameSprite* target, int hitNum) {
    // A return of false from the branches below means that the hit was parried or guarded and the
    // base class check did not run. The remaining paths hand the decision to the base class.
    if (!target) return KGameSprite::checkHitedObject(o, h_o, target, hitNum);
    bool canDefend = !target->isDie;
    // A target that is not a person needs just to be alive to defend. A person must also be out of
    // hit reaction, have no delayed wait pending (delayWaitID of -1), and be steered by something:
    // a controller that is not stopped, or an AI that has started.
    if (canDefend && fight_detail::isPerson(*target)) {
        auto* bp = dynamic_cast<BasicPerson*>(target);
        const bool controlled = (bp && bp->kc && !bp->isContralStop()) ||
                                (bp && bp->aiLogic() && bp->aiLogic()->isStart());
        canDefend = !target->isUnderAttack() && (!bp || bp->delayWaitID == -1) && controlled;
    }
    if (!canDefend) {
        Log::debug("不检测弹刀，因为不在状态");
        return KGameSprite::checkHitedObject(o, h_o, target, hitNum);
    }
    // The short circuit matters, because checkTandao keeps a count for each key on the target.
    // When 格挡 succeeds, 弹刀 is not tried and its count stays as it was.
    if (checkTandao("格挡", o, h_o, hitNum, target) || checkTandao("弹刀", o, h_o, hitNum, target)) {
        // A parried hit still counts as contact for the attacker's own follow-up label, so the
        // jump is queued here because the base check is skipped.
        checkHitGoto(h_o);
        return false;
    }
    // A plain guard stops the hit unless the attack box carries one of the two guard-breaking
    // tags; with either of them the base class decides.
    if (checkOI("防御", o) && !checkOI("破防", h_o) && !checkOI("破防弹刀", h_o)) {
        checkHitGoto(h_o);
        return false;
    }
    return KGameSprite::checkHitedObject(o, h_o, target, hitNum);
}

// Returns true when the attacker (this) is bounced into its 弹刀 label. The tag on the target's box
// may hold a number, the count of spaced hits needed first; a tag without a number or string gives
// 0 and bounces at once. The tally lives on the target, so hits from different attackers add up.
bool BasicPerson::checkTandao(const std::string& key, const Value& o, const Value& h_o, int, KGameSprite* target) {
    if (!getIsExistLabel("弹刀") || h_o.get("nhc").toBoolean()) return false;
    if (!checkOI(key, o) || !target || !target->checkIsFangyu(h_o, o) || checkOI("冲撞", h_o)) return false;
    const Value v = getOIObj(key, o);
    const int need = v.isNumber() || v.isString() ? static_cast<int>(readNum(v, 0)) : 0;
    int count = 0;
    if (need > 0) {
        if (!target->pTandaoCatch.isObject()) target->pTandaoCatch = Value::object();
        Value rec = target->pTandaoCatch.get(std::string_view(key));
        if (!rec.isObject()) {
            rec = Value::object();
            target->pTandaoCatch.set(Value(key), rec);
        }
        const double t = now();
        // The first contact just stamps the time: since is then 0, which is below 300, and the
        // method leaves. With a need of 2, contacts at 0, 400 and 800 ms give no count, count 1,
        // then count 2, and the third bounces.
        if (!rec.has("time")) rec.set("time", Value(t));
        const double since = t - rec.get("time").toNumber();
        // Contacts closer than 300 ms to the last stamp are ignored and do not move the stamp.
        // After a gap of more than 2000 ms the count restarts at 0.
        if (since < 300) return false;
        count = since > 2000 ? 0 : static_cast<int>(readNum(rec, "num", 0)) + 1;
        rec.set("num", Value(count));
        rec.set("time", Value(t));
    }
    if (!(need > count)) {
        // The tally starts over after a bounce, so the next one needs the full number of hits
        // again.
        if (need > 0) target->pTandaoCatch.get(std::string_view(key)).set("num", Value(0));
        _isHoleMovie = false;
        gotoAndPlayLabel("弹刀");
        // The target answers with its counter label if it has one, but a target whose _isHoleMovie
        // flag is set is interrupted just when it is playing 防御挨打.
        if (target->getIsExistLabel("防御反击") && (!target->_isHoleMovie || isCurrLabel(*target, "防御挨打"))) {
            target->_isHoleMovie = false;
            target->gotoAndPlayLabel("防御反击");
        }
        return true;
    }
    // Below the needed count the attacker may still be bounced by chance. The result stays false,
    // so the caller goes on treating the hit as not parried.
    if (target->tandaoRand != 0 && Util::randomProbability(target->tandaoRand)) {
        _isHoleMovie = false;
        gotoAndPlayLabel("弹刀");
    }
    return false;
}

void BasicPerson::checkHitGoto(const Value& h_o) {
    const Value onHit = h_o.get("onHit");
    // One follow-up can be pending at a time. onHitObj is filled before the timer is set, so a
    // second hit within the 10 ms is turned away here.
    if (!onHitObj.isNullish() || !onHit.isObject() || onHit.get("gotoLabel").isNullish()) return;
    if (isCheckHitCD(onHit)) return;
    onHitObj = onHit;
    // The timer can outlive the person, so it holds a weak pointer and checks for disposal before
    // it calls back.
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    KSetTimeout::getInstance().setTimeout(
        [weak] {
            if (auto self = std::static_pointer_cast<BasicPerson>(weak.lock()); self && !self->isDisposing())
                self->delayOnHitCheck();
        },
        10);
}

// ----- the special hit kinds of an attack box -----

void BasicPerson::placeHitClip(const std::shared_ptr<KMovieClip>& clip, const Value& p) {
    if (!clip) return;
    // The clip joins the person's parent, so p is read in the parent's coordinates. A missing x or
    // y falls back to the person's own place; without p the clip keeps the position it came with.
    if (p.isObject()) {
        clip->setX(readNum(p, "x", x()));
        clip->setY(readNum(p, "y", superY()));
    }
    if (parent()) parent()->addChild(clip);
}

void BasicPerson::faceAttacker(KGameSprite& gs) {
    // Two fighters looking the same way cannot be face to face, so this one turns. Directions are
    // compared, not positions.
    if (gs.gameDirection() == gameDirection()) turnDirection();
}

// Starts the reaction to a landed hit. The oi value of the attack box picks the label, the effect
// clip and the bounce data; the push itself comes later, when the effect sequence calls hitFin.
void BasicPerson::hitLogic(const Value& h_o, KGameSprite* gs, const Value& p, const Value& u_o, bool, int, bool) {
    if (!gs) return;
    const Value onHit = h_o.get("onHit");
    const int hst = onHit.isObject() ? static_cast<int>(readNum(onHit, "hst", 0)) : 0;
    // These two types keep their current label: they get the 防御 effect and a short push back, then
    // leave before any launch, throw or screen shake.
    if (currType == 1 || currType == 2) {
        faceAttacker(*gs);
        auto seq = HitEffectLogic::create();
        seq->timeScale(timeScale());
        placeHitClip(seq->start(gs, h_o, this, u_o, {}, Value::object({{"o", h_o}}), 8, 0, "防御"), p);
        if (kml) kml->setMovie(-15 * ps(), 0, 0, 1 * ps());
        return;
    }
    Value bound = Value::object({{"yp", -10 * ps()}, {"xp", 0}, {"gravity", 1 * ps()}, {"force", 1 * ps()}});
    // Holds just when hsn is present and equal to 0; a missing hsn does not count as 0. It makes
    // the knock-back clip larger, 0.8 instead of 0.5.
    const bool bigKnock = onHit.isObject() && onHit.has("hsn") && readNum(onHit, "hsn", 1) == 0;
    const int sy = onHit.isObject() ? static_cast<int>(readNum(onHit, "sy", 0)) : 0;
    // NaN stands for "not given", and becomes 0 when it is handed to the shake.
    double sp = fight_detail::kNaN;
    if (onHit.isObject() && onHit.get("sp").isNumber()) sp = onHit.get("sp").toNumber() * ps();
    const std::string oi = h_o.get("oi").isNullish() ? std::string() : h_o.get("oi").toString();
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    auto fin = [weak](const Value& cs) {
        if (auto self = std::static_pointer_cast<BasicPerson>(weak.lock()); self && !self->isDisposing())
            self->hitFin(cs);
    };
    // Ends the motion and power frame of the interrupted action, so that they do not mix with the
    // push that hitFin sets later.
    auto drop = [this] {
        powerFrameObject = Value::null();
        if (kml) kml->stopMove();
    };
    std::shared_ptr<KMovieClip> clip;
    std::shared_ptr<HitEffectLogic> seq;
    auto start = [&](const std::string& label, int num, int stop) {
        seq = HitEffectLogic::create();
        // The label travels with the sequence as cl, which lets hitFin tell whether the person is
        // still in the reaction that this hit began.
        clip = seq->start(gs, h_o, this, u_o, fin, Value::object({{"o", h_o}, {"cl", Value(label)}}), num, stop);
    };
    if (oi == "1" || oi == "3") {
        drop();
        bound.set("xp", Value((oi == "3" ? -5 : 5) * ps()));
        faceAttacker(*gs);
        _isHoleMovie = false;
        const std::string label = oi == "3" ? "击倒" : "击飞";
        gotoAndPlayLabel(label);
        // 击倒 is held on its first frame until hitFin plays it again, while 击飞 runs on by itself.
        // The resume column in hitFin has to match these stops.
        if (oi == "3") stop();
        start(label, 4, 0);
    } else if (oi == "2") {
        drop();
        _isHoleMovie = false;
        gotoAndPlayLabel("被投");
        start("被投", 4, 0);
    } else if (oi == "4" || oi == "5" || oi == "6") {
        drop();
        faceAttacker(*gs);
        _isHoleMovie = false;
        // A knock-back has no bounce: boundObj_ ends up null instead of the default built above.
        bound = Value::null();
        std::string label = "空翻";
        // In the air the three kinds share 空翻. On the ground 6 gives 下段击退, 5 gives 击退2, and 4
        // depends on whether the person is crouching (keyY of 1).
        if (!isFly()) label = oi == "6" ? "下段击退" : oi == "5" ? "击退2" : keyY == 1 ? "蹲击退" : "击退";
        gotoAndPlayLabel(label);
        stop();
        start(label, 8, hst);
        if (clip && oi != "5") clip->scale(bigKnock ? 0.8 : 0.5);
    } else if (oi == "7") {
        // An air throw does nothing to a person on the ground. The test comes before drop(), so
        // the current action goes on undisturbed.
        if (!isFly()) return;
        drop();
        faceAttacker(*gs);
        _isHoleMovie = false;
        gotoAndPlayLabel("被空投");
        start("被空投", 8, hst);
    } else {
        return;
    }
    // Without a clip the bounce data keeps its former value and the screen does not shake.
    if (!clip) return;
    boundObj_ = bound;
    if (sy != 0)
        if (KWorld* w = world()) w->shake(sy, timeScale(), std::isnan(sp) ? 0 : sp);
    if (seq) seq->timeScale(timeScale());
    placeHitClip(clip, p);
}

void BasicPerson::hitFin(const Value& cs) {
    const std::string cl = cs.get("cl").isNullish() ? std::string() : cs.get("cl").toString();
    // Another action may have replaced the reaction while the effect ran; pushing or resuming then
    // would disturb that new action.
    if (!isCurrLabel(*this, cl)) return;
    if (cl == "空翻") {
        play();
        return;
    }
    struct Knock {
        const char* label;
        double hox, hoy, gravity;
        bool resume;
    };
    // Default pushes before scaling. The attack box may replace hox and hoy, but gravity comes
    // from this table. For 击退 at a scale of 2 the horizontal push is -15 * 2 = -30. resume is true
    // for the labels that hitLogic stopped.
    static constexpr Knock knocks[] = {{"击飞", -50, 0, 0, false},  {"被投", 0, -45, 1.5, false},
                                       {"击倒", -10, -40, 1.5, true}, {"击退", -15, 0, 0, true},
                                       {"蹲击退", -15, 0, 0, true},   {"击退2", -15, 0, 0, true},
                                       {"下段击退", -15, 0, 0, true}, {"被空投", 0, 40, 0, false}};
    for (const Knock& k : knocks) {
        if (cl != k.label) continue;
        const Value onHit = cs.get("o").get("onHit");
        const double hox = readNum(onHit, "hox", k.hox), hoy = readNum(onHit, "hoy", k.hoy);
        if (kml) kml->setMovie(hox * ps(), hoy * ps(), k.gravity * ps(), 0);
        if (k.resume) play();
        return;
    }
}

// ----- grabbed -----

void BasicPerson::past(const Value& pastObjIn, const std::shared_ptr<KGameSprite>& grabber) {
    // Freezes the person in 击倒 and centres it on the grab box. The size and position are worked
    // out before the base class takes over with the same object.
    _isHoleMovie = false;
    gotoAndPlayLabel("击倒");
    stop();
    if (grabber && grabber->gameDirection() == gameDirection()) turnDirection();
    if (pastObjIn.isObject()) {
        // A box given by two corners gets its size written back into the object, so the base class
        // call at the end sees w and h as well.
        if (!pastObjIn.has("w")) pastObjIn.set("w", Value(readNum(pastObjIn, "x2", 0) - readNum(pastObjIn, "x", 0)));
        if (!pastObjIn.has("h")) pastObjIn.set("h", Value(readNum(pastObjIn, "y2", 0) - readNum(pastObjIn, "y", 0)));
        const int w = static_cast<int>(readNum(pastObjIn, "w", 0)), h = static_cast<int>(readNum(pastObjIn, "h", 0));
        // With x 100 and x2 161, w is 61, its integer half is 30 and the centre is 130.
        const double mid = readNum(pastObjIn, "x", x()) + (w >> 1);
        KGameSprite::moveToX(mid);
        // Read after the move: if the person stopped short of the centre, the grabber shifts by
        // half of the gap. Stopped at 110 with a centre of 130, floor(-20 / 2) gives -10.
        if (grabber && fight_detail::isPerson(*grabber))
            grabber->addOppsitMove(std::floor((x() - mid) / 2));
        // Heights are negative upwards from the floor line. Adding half the box and half the
        // person puts the person's middle on the box's middle: y 200, floor 400, box height 60 and
        // person height 120 give -200 + 30 + 60 = -110.
        jumpY(readNum(pastObjIn, "y", floorY()) - floorY() + (h >> 1) + (static_cast<int>(height()) >> 1));
    }
    KGameSprite::past(pastObjIn, grabber);
}

// ----- throw targets -----

Value BasicPerson::checkBeitou() {
    // Collects the persons on the same line whose widths overlap this one. The result is null, not
    // an empty array, when there are none.
    KWorld* w = world();
    if (!w) return Value::null();
    Value out = Value::array();
    const bool flying = isFly();
    const double top = jumpY() - height();
    for (const auto& other : w->persons) {
        if (!other || other.get() == this || other->isDisposing() || other->currType == 3) continue;
        if (other->line() != line()) continue;
        const double ohx = std::isnan(other->halfX) ? 0 : other->halfX, hx = std::isnan(halfX) ? 0 : halfX;
        if (!KHitCheck::checkIsHitX(x() - hx, x() + hx, other->x() - ohx, other->x() + ohx)) continue;
        const bool otherFlying = other->isFly();
        // Both must be in the air or both on the ground. In the air the tops of the two may also
        // differ by at most 200 scaled units: tops at -220 and -400 are 180 apart and pass at a
        // scale of 1.
        if (flying != otherFlying) continue;
        if (flying && std::abs((other->jumpY() - other->height()) - top) > 200 * ps()) continue;
        out.asArray()->push(Value(std::static_pointer_cast<pf::Host>(other)));
    }
    return out.length() > 0 ? out : Value::null();
}

// ----- landing and hovering -----

void BasicPerson::onTouchFloor() {
    // A knocked-down person skips the base class landing, so touching the floor does not end the
    // 击倒 label.
    if (isCurrLabel(*this, "击倒")) {
        parentAddJumpYNum = 0;
        return;
    }
    KGameSprite::onTouchFloor();
}

bool BasicPerson::checkHitFloorAction() {
    // The base result just decides whether to return to waiting; the caller gets false either way.
    // A person under attack is left in its reaction.
    if (!KGameSprite::checkHitFloorAction() && !isUnderAttack()) {
        _isHoleMovie = false;
        wait();
    }
    return false;
}

void BasicPerson::jumpY(double v) {
    // A larger value is lower, so this catches a hovering person on its way down. With downNum 100
    // and all scales at 1, a v above -100 switches to the descent label.
    if (getIsExistLabel("飞下降") && isCurrLabel(*this, "飞待机") && isFly() && v > jumpY()) {
        const Value property = mcObj().get("property");
        const double downNum = readNum(property, "downNum", fight_detail::kNaN);
        if (!std::isnan(downNum) && v > -downNum * getLibScale() * scale() * jScale()) {
            _isHoleMovie = false;
            gotoAndPlayLabel("飞下降");
            // The height is left unchanged by this call. Once the label is no longer 飞待机, later
            // calls reach the base class and move the person.
            return;
        }
    }
    KGameSprite::jumpY(v);
}

// ----- the stall watchdog -----

void BasicPerson::stop(bool isStopChild) {
    KGameSprite::stop(isStopChild);
    KSetTimeout& t = KSetTimeout::getInstance();
    // Stopping again restarts the wait, so at most one watchdog timer is tracked per person.
    if (stopWatchTimer_ != 0) t.clearTimeout(stopWatchTimer_);
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    stopWatchTimer_ = t.setTimeout(
        [weak] {
            if (auto self = std::static_pointer_cast<BasicPerson>(weak.lock()); self && !self->isDisposing()) {
                // The id is cleared first because this timer has already fired; stopTimeout calls
                // play(), which would otherwise try to cancel it.
                self->stopWatchTimer_ = 0;
                self->stopTimeout();
            }
        },
        kStallMs);
}

void BasicPerson::play() {
    if (stopWatchTimer_ != 0) {
        KSetTimeout::getInstance().clearTimeout(stopWatchTimer_);
        stopWatchTimer_ = 0;
    }
    KGameSprite::play();
    if (delayHitPlay) {
        _isHoleMovie = false;
        // Copied out so that the text stays valid even if the label change resets delayHitPlay.
        const std::string label = *delayHitPlay;
        gotoAndPlayLabel(label);
    }
}

void BasicPerson::stopTimeout() {
    // These states may hold a movie still on purpose or have moved on already, so the watchdog
    // does not step in. The same goes for an AI that does not start by itself.
    if (isPlay() || isDisposing() || !pkm.isNullish() || isDie || hitStop) return;
    if (auto a = aiLogic(); a && !a->isAutoStart) return;
    Log::debug("停止时间超时，当前动作:" + getCurrLabel().value_or("") + " name:" + name(), Log::ERROR);
    Log::debug(std::string("isJumpLineing:") + (isJumpLineing ? "true" : "false") + " isFly:" +
                   (isFly() ? "true" : "false"),
               Log::ERROR);
    play();
    if (isFly()) {
        // A person in the air needs to come down first, so the landing label below is left to the
        // grounded case.
        fallFun();
        return;
    }
    // The following label is taken from the person, or else from the record of the current label,
    // and is then stored on the person. With neither, play() alone is the recovery.
    std::optional<std::string> landing = f_label();
    if (!landing || landing->empty()) {
        const Value record = getCurrLabelObj();
        if (record.isObject() && record.get("f_label").isString()) {
            landing = record.get("f_label").toString();
            f_label(landing);
        }
    }
    if (landing && !landing->empty()) {
        _isHoleMovie = false;
        gotoAndPlayLabel(*landing);
    }
}
