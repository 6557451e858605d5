// BasicPerson: the action state machine. The person's layer over the game
// sprite's label machine: which requests it refuses or rewrites (stun,
// pull, only-play labels, holds, the dash), what a label change does to
// motion, armour, the AI and the hurt sounds, how the person's labels chain
// when their range ends, and the return to the action its held keys ask
// for (`wait`) with jumps, double jumps, flying and the pause after a hit.
#include <cmath>
#include <exception>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/MovieHelpers.h"
#include "fight/person/BasicPerson.h"
#include "fight/person/KAI.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

bool has(const std::string& t, std::string_view part) { return t.find(part) != std::string::npos; }
// A person with no current label matches nothing, so callers need no separate test for an empty
// optional.
bool is(const std::optional<std::string>& l, std::string_view v) { return l && *l == v; }

// Labels whose start records a pending turn in `delayDirection`; the facing itself changes later.
bool isTurnLabel(const std::string& l) {
    return l == "转身" || l == "蹲转" || l == "飞转" || l == "飞左转" || l == "飞右转";
}

// Labels on which the armour regenerates.
bool isRecoverLabel(const std::string& l, const std::optional<std::string>& idle) {
    if (idle && l == *idle) return true;
    for (std::string_view r : {"后退", "走", "起走", "走停", "跑", "起跑", "跑停", "跳", "起跳", "跳下落"})
        if (l == r) return true;
    return false;
}

// Calls the method by name without arguments; a value that is no host object, or a host without
// that method, is passed over silently.
void callHost(const Value& v, std::string_view method) {
    if (auto host = v.asHost(); host && host->hasProperty(method)) host->callMethod(method, {});
}

// Screen-shake amplitude of heavy landings, computed once.
double shakeNum(const KWorld& w) {
    // The static keeps the value from the first world that asks, so later worlds reuse it even
    // with another bgScale. A bgScale of 0 or less counts as 1.
    static const double num = 3 * Util::powerScale / (w.bgScale() > 0 ? w.bgScale() : 1);
    return num;
}

}  // namespace

// ----- the label test -----

bool BasicPerson::getIsExistLabel(const std::string& label) const {
    // The clip's own labels come first, then either knock label vouches for the other, then a
    // table row counts as a label. Rows count only while none is running, so the steps of a
    // running row must be labels of the clip.
    if (KGameSprite::getIsExistLabel(label)) return true;
    if (label == "击飞" && KGameSprite::getIsExistLabel("击倒")) return true;
    if (label == "击倒" && KGameSprite::getIsExistLabel("击飞")) return true;
    return !skillAct_.isObject() && skillActObj_.isObject() && skillActObj_.get(std::string_view(label)).isObject();
}

// ----- the label change -----

Value BasicPerson::gotoAndPlayLabel(const std::string& request, std::optional<bool> isPlayToEnd, bool reverse) {
    std::string label = request;
    const std::optional<std::string> cur = getCurrLabel();
    const bool hurt = checkIsUnderAttack(label);
    const bool idleAsked = defaultWait && label == *defaultWait;
    // While a stunned person is getting up, only hurt labels, labels containing "眩晕" and the idle
    // label get through.
    if (isXuanyuning && is(cur, "起身") && !hurt && !has(label, "眩晕") && !idleAsked) return Value::null();
    // This label replaces whatever was asked for; when it is already playing the request is
    // refused, so it doesn't start over.
    if (isPastMoveLabel) {
        label = *isPastMoveLabel;
        if (cur == label) return Value::null();
    }
    if (label == "弹刀" && is(cur, "起身")) return Value::null();
    // Asks the base class, because this class's own test answers yes for both knock labels as soon
    // as one exists and the swap would not happen.
    if ((label == "击飞" || label == "击倒") && !KGameSprite::getIsExistLabel(label))
        label = label == "击飞" ? "击倒" : "击飞";
    // A stunned, living person lets the exempt labels through. Other requests clear the hit state;
    // a stun label then continues, while for example "走" is refused, and stun is started again if
    // no stun label is showing.
    if (isXuanyuning && !isDie) {
        const bool exempt = label == "起身" || label == "击倒落地" || label == "击飞落地" || checkIsUnderAttack(label) ||
                            (defaultWait && label == *defaultWait);
        if (!exempt) {
            isUnderAttack(false);
            if (!has(label, "眩晕")) {
                if (!cur || !has(*cur, "眩晕")) xuanyun(0);
                return Value::null();
            }
        }
    }
    // Outside stun, a non-exempt request is turned into the only-play label, or refused when that
    // label is already playing. Hurt, landing and rising labels still pass, so knocks can run
    // their course.
    if (onlyPlayLabel && !isXuanyuning) {
        const bool exempt = label == "起身" || label == "击倒落地" || label == "击飞落地" || label == "眩晕结束" ||
                            checkIsUnderAttack(label);
        if (!exempt) {
            isUnderAttack(false);
            label = *onlyPlayLabel;
            if (cur == label) return Value::null();
        }
    }
    // A row's sequence runs instead of the label. The caller gets null although something started,
    // so code that reads null as a refusal treats it as one.
    if (!skillAct_.isObject() && skillActObj_.isObject() && skillActObj_.get(std::string_view(label)).isObject()) {
        startTableRow(label);
        return Value::null();
    }
    // A change outside a sequence ends the running row. While `actplayStart` is set the row stays,
    // which keeps the labels of its steps from being looked up in the table again.
    if (!actplayStart) skillAct_ = Value::null();
    if (mcObj().isObject() && !getIsExistLabel(label)) {
        const std::string who = name().empty() ? std::string() : "名字:" + name() + " ";
        Log::debug(who + "不存在的标签:" + label, Log::ERROR);
        return Value::null();
    }
    // The guarding label makes sense only during a skill that has not ended; otherwise `wait`
    // picks the action from the held keys.
    if (label == "防御中" && !(currSkillObj().isObject() && !currSkillObj().get("isEnd").toBoolean())) {
        wait();
        return Value::null();
    }
    if (!mcObj().isObject()) {
        // Played once the symbol data arrives.
        baseGotoAndPlayLabel(label, isPlayToEnd, reverse);
        return Value::null();
    }
    // A dead person doesn't rise: the end of its fall leads to `hiddenDie`, unless the death label
    // is forced.
    if (label.starts_with("起身") && isDie && !forcePlayDieLabel) {
        hiddenDie();
        return Value::null();
    }
    if (isDebugArea) Log::debug(name() + "_label:" + label);
    // The hold itself: while the current label holds, requests end here. Code that must move on,
    // such as the chains and the pause in `wait`, therefore clears `_isHoleMovie` before asking
    // for a label.
    if (_isHoleMovie && !onlyAllowLabel) return Value::null();
    // A dash can't be cut short by itself, idle, walking or turning. `personChains` sets
    // `dashEnded_` when the dash has played out, which opens the way to idle.
    if (is(cur, "前冲") && !dashEnded_ && (label == "前冲" || label == daiji || label == "走" || label == "转身"))
        return Value::null();
    dashEnded_ = false;
    if (cur != label && !isFly()) powerFrameObject = Value::null();
    // Taken from the final label, after all replacements above, so the hold and the looping fit
    // what will really play.
    _isHoleMovie = !isNoHoleLabel(label);
    isLoop_ = isLoopLabel(label);
    // Settles a turn still pending from an earlier label: with facing 1 and `delayDirection` -1
    // the person turns now, before the new label starts. Zero on either side means there is
    // nothing to compare.
    if (delayDirection != 0 && gameDirection() != 0 && delayDirection != gameDirection()) turnDirection();
    if (isTurnLabel(label)) {
        // Without a running player controller a turn holds, so other requests can't interrupt it;
        // a player may break it off.
        if (isContralStop()) _isHoleMovie = true;
        delayDirection = -gameDirection();
    }
    delayHitPlay.reset();
    // 1 is the standing guard, 2 the crouching guard, 0 everything else.
    currType = label == "防" ? 1 : label == "蹲防" ? 2 : 0;

    Value record = getLabelObj(label);
    if (record.isObject()) {
        // A label marked noStopPower keeps the motion of the previous one; the others stop it or
        // turn it into a fall.
        if (!record.get("noStopPower").toBoolean()) {
            if (!isUnderAttack()) {
                if (kml) kml->stopMove();
                // Height is negative `jumpY`. Leaving a label without "飞" above the floor, a small
                // height is snapped to the ground and a larger one becomes a fall: with minJumpY
                // 10, a jumpY of -3 becomes 0 while -40 falls.
                if ((!cur || !has(*cur, "飞")) && jumpY() != 0) {
                    if (-jumpY() < minJumpY) {
                        Log::debug("停止力运动了，但是还在空中啊，强制设置为地面");
                        jumpY(0);
                    } else {
                        checkFallAction();
                        if (!isDisposing()) fallFun();
                    }
                }
            } else if (!isFly()) {
                if (kml) kml->stopMove();
            } else {
                fallFun();
            }
        }
        // The fall handling above can dispose the person, so nothing below may touch it then.
        if (isDisposing()) return Value::null();
        callHost(btl, isRecoverLabel(label, defaultWait) ? "startRecover" : "stop");
        for (std::string_view l : {"二段跳", "二段后跳", "二段前跳", "空下下拳", "空下下轻拳", "空翻", "空投"})
            if (label == l) powerFrameObject = Value::null();
        // The "ast" value of the previous label reaches the AI when that label is left, and is
        // used once; the new label's value is stored further down.
        if (!std::isnan(parentAst_)) {
            if (auto a = aiLogic()) a->delayHitCheck(parentAst_);
            parentAst_ = NaN;
        }
        // If the base change throws, `record` keeps the entry looked up before, and the rest of
        // the method still runs with it.
        try {
            record = baseGotoAndPlayLabel(label, isPlayToEnd, reverse);
        } catch (const std::exception& e) {
            Log::debug(std::string("gotoAndPlayLabel:") + e.what());
        }
        if (isDisposing()) return record;
        // Read back rather than assumed, since the base class may have ended on another label than
        // the one requested.
        const std::optional<std::string> now = getCurrLabel();
        if (is(now, "弹刀")) {
            SoundPlay play;
            play.volume = volumeScale();
            Util::playSound("破甲音效", Value::null(), play);
            // The wave starts at the middle of the body: y 500, jumpY -40 and height 120 give 400.
            if (KWorld* w = world(); w && isMainFollow())
                w->soundWave(Value::object({{"x", x()}, {"y", std::floor(y() + jumpY() - height() / 2)}}), 100);
        }
        // Reaching the label for leaving the ground ends the burrowing.
        if (jumpOutLabel && now == jumpOutLabel) zuandiStart(false);
        if (label == "击倒落地" || label == "击飞落地")
            if (KWorld* w = world(); w && isMainFollow() && bodyWeight() >= 70) w->shake(3, timeScale(), shakeNum(*w));
        if (checkIsUnderAttack(label)) {
            isUnderAttack(true);
            // Returns before the hook and the hurt sound, and also before the label event at the
            // end.
            if (isNoUnderAttack) return record;
            // The hook gets the label and the hit data. An error in it is logged and the hurt
            // sound still plays.
            if (const Value hook = kobj.get("underAttackFun"); hook.isFunction()) {
                try {
                    const Value args[] = {Value(label), uaObj};
                    hook.call(args);
                } catch (const std::exception& e) {
                    Log::debug(std::string("underAttackFun err:") + e.what(), Log::ERROR);
                }
            }
            hurtSound(label);
        } else {
            // A buffered play speed other than 1 wins. Otherwise the speed goes back to 1, except
            // during a skill or when the automatic reset is off.
            if (!std::isnan(bufferTimeScale()) && bufferTimeScale() != 1) timeScale(bufferTimeScale());
            else if (!isCurrSkilling() && fightData().isObject() && isAutoBackTimeScale) timeScale(1);
            isUnderAttack(false);
            // Outside hurt labels the person turns at once towards the held direction. "转身" is
            // left out because its turn comes when the label ends.
            if (record.isObject() && !record.get("disSwithLabelTurn").toBoolean() && !is(getCurrLabel(), "转身") &&
                keyX != 0 && keyX != gameDirection())
                turnDirection();
        }
        if (label == daiji) checkBorder();
        if (record.isObject() && !record.get("ast").isNullish()) parentAst_ = record.get("ast").toNumber();
    }
    // The label event of an accepted change only (a refused request, while
    // bound for instance, would end what watches this person's actions).
    if (!record.isNullish() && getCurrLabel() == label && !isDisposing())
        dispatchEventWith(EVENT_GOTOANDPLAYLABEL, false, Value(label));
    return record;
}

void BasicPerson::turnDirection(bool isForce) {
    KGameSprite::turnDirection(isForce);
    // Equal values mean no turn is pending; without this the next label change would turn the
    // person back.
    delayDirection = gameDirection();
}

// ----- hurt sounds -----

void BasicPerson::hurtSound(const std::string& label) {
    const Value property = mcObj().get("property");
    if (!property.isObject()) return;
    const bool knock = label.starts_with("击飞") || label.starts_with("击倒");
    const Value second = property.get("unAttackSound2");
    // Knock labels use the second sound list when it has content, and otherwise fall back to the
    // ordinary one.
    const bool useSecond = knock && !second.isNullish() && !second.toString().empty();
    const int kind = useSecond ? 2 : 1;
    const double timeout = useSecond ? 2000 : 1000;
    const Value text = useSecond ? second : property.get("unAttackSound");
    if (text.isNullish() || text.toString().empty()) return;
    const std::string_view key = kind == 2 ? "uoarr2" : "uoarr";
    // The parsed list is stored back in the property, so the text is split once. Names "a|b" under
    // one library become two entries.
    Value choices = property.get(key);
    if (!choices.isArray()) {
        choices = Value::array();
        if (auto* pairs = Util::formatParams(text).objectPtr())
            for (const auto& [lib, names] : *pairs)
                for (const std::string& m : movie::splitFields(names.toString(), '|'))
                    if (!m.empty()) choices.asArray()->push(Value::object({{"l", Value(lib)}, {"m", Value(m)}}));
        property.set(key, choices);
    }
    const double now = wallClock();
    const bool playing = voiceKind_ != 0 && now < voiceEnd_;
    // One voice at a time: a knock-down voice may break in on an ordinary hurt voice, but no other
    // combination may. A voice counts as over after 1000 or 2000 ms, whatever its real length.
    if (playing && !(kind == 2 && voiceKind_ == 1)) return;
    const std::size_t n = choices.asArray()->length();
    if (n == 0) return;
    // The modulo keeps the index in range even if the random number were 1: with three entries, 3
    // % 3 gives 0.
    const Value pick = choices.get(Value(static_cast<int>(std::floor(Util::getRandom() * n)) % static_cast<int>(n)));
    SoundPlay play;
    play.volume = 2 * volumeScale();
    Util::playSound(pick.get("m").toString(), pick.get("l"), play);
    voiceKind_ = kind;
    voiceEnd_ = now + timeout;
}

// ----- the end of a label -----

bool BasicPerson::frameComplete(const Value& data) {
    const std::string ended = data.isNullish() ? std::string() : data.toString();
    // Kept to see afterwards whether the base class or the chains moved to another label; if so,
    // the fallbacks below are skipped.
    const std::optional<std::string> before = getCurrLabel();
    if (KGameSprite::frameComplete(data)) return true;
    if (isDisposing()) return true;
    personChains(ended);
    if (isDisposing()) return true;
    const std::optional<std::string> now = getCurrLabel();
    if (now != before || !now) return false;
    const Value record = getLabelObj(*now);
    // A holding label that ended on the ground without a successor would block later requests, so
    // the hold is dropped and idle is forced. Labels marked noLoop may stay on their end.
    if ((!defaultWait || *now != *defaultWait) && !isUnderAttack() && !isFly() && !isNoHoleLabel(*now) &&
        !record.get("noLoop").toBoolean()) {
        Log::debug("判定当前动作应该回待机，但是没有回，强制回到待机:" + *now, Log::TIP);
        _isHoleMovie = false;
        if (defaultWait) gotoAndPlayLabel(*defaultWait);
    } else if (isUnderAttack() && !isXuanyuning && !isBinding && !p_kgs.lock()) {
        Log::debug("判定当前动作应该回正常状态，但是没有回，强制回到正常状态:" + *now, Log::TIP);
        if (isFly()) {
            if (*now != "击飞" && *now != "击倒" && *now != "击落") {
                isUnderAttack(false);
                checkFallAction(true);
            }
        } else if (!isDie) {
            _isHoleMovie = false;
            if (defaultWait) gotoAndPlayLabel(*defaultWait);
        }
    }
    return false;
}

void BasicPerson::personChains(const std::string& ended) {
    // An end report for a label that is no longer current is ignored, as is one while `p_kgs` is
    // alive.
    if (getCurrLabel() != ended || p_kgs.lock()) return;
    const Value record = getLabelObj(ended);
    if (record.get("noLoop").toBoolean() || ended == "被吸中结束") return;
    // The label that just ended may still hold, and its successor would be refused without this
    // reset.
    auto play = [this](const std::string& l) {
        _isHoleMovie = false;
        gotoAndPlayLabel(l);
    };
    // The run begins only if the key is still held in the facing direction; otherwise the person
    // brakes, or goes through `wait` when it has no braking label.
    if (ended == "起跑") {
        if (keyX == 0 || keyX != gameDirection()) {
            if (getIsExistLabel("跑停")) play("跑停");
            else {
                _isHoleMovie = false;
                wait();
            }
        } else {
            play("跑");
        }
        return;
    }
    if (ended == "起走") return play("走");
    if (ended == "跑停" || ended == "走停") {
        _isHoleMovie = false;
        return wait();
    }
    if (ended == "倒地") {
        play("浮空");
        // The stored motion is applied after the label change, which can stop a motion already
        // running. The record is then cleared, so it serves one rebound.
        if (boundObj_.isObject() && kml) {
            kml->setMovie(boundObj_.get("xp").toNumber(), boundObj_.get("yp").toNumber(),
                          boundObj_.get("gravity").toNumber(), boundObj_.get("force").toNumber(), 1, false);
        }
        boundObj_ = Value::null();
        return;
    }
    if (ended == "击倒" && isFly()) {
        if (getIsExistLabel("浮空")) play("浮空");
        return;
    }
    // Still in the air the label simply repeats; on the ground it leads to lying down.
    if (ended == "浮空") {
        if (!isFly()) play("倒地");
        return;
    }
    if (ended == "击飞" || ended == "被投") return;
    if (ended == "跳界") {
        if (!isFly()) {
            // Cleared before the landing action, because `wait` refuses to act while a lane jump
            // is marked.
            isJumpLineing = false;
            checkHitFloorAction();
        }
        return;
    }
    if (isFly()) {
        if (d_label && getCurrLabel() != d_label && getIsExistLabel(*d_label)) {
            // A person hanging without motion gets a slight downward push with gravity, so that it
            // comes down while the label plays.
            if (kml && !kml->isMoveing) kml->setMovie(0, 0.1, 1, 0);
            play(*d_label);
            return;
        }
        fallFun();
        if (isDisposing()) return;
    }
    // Tested after the air cases, so a looping label that ends in the air still gets its fall.
    if (isLoopLabel(ended)) return;
    // The facing flips now that the turning label has played out.
    if ((ended == "转身" || ended == "蹲转") && delayDirection != 0 && delayDirection != gameDirection())
        turnDirection();
    // Must be set before `wait`, whose idle or walking request the dash rule would otherwise
    // refuse.
    if (ended == "前冲") dashEnded_ = true;
    _isHoleMovie = false;
    wait();
}

// ----- the return to idle -----

bool BasicPerson::defenceHold() {
    // When idle itself is the stun label, a held guard key has no effect.
    if (defaultWait == "眩晕") return false;
    auto keys = keyDirectionArr.asArray();
    if (!keys) return false;
    // Searches from the newest key entry backwards for a guard key without an "et" value, that is,
    // one not yet released.
    for (auto it = keys->items().rbegin(); it != keys->items().rend(); ++it) {
        if (it->get("k").toString() != "防御" || !it->get("et").isNullish()) continue;
        _isHoleMovie = false;
        if (defaultWait) gotoAndPlayLabel(*defaultWait);
        // The key buffer tries the key's skill actions again for it.
        const Value open = *it;
        keyStart(open);
        return true;
    }
    return false;
}

// Chooses the next action by priority: pause after a hit, flight, lane jump, jump, guard, walking,
// braking, held guard key, idle. Each branch returns once it has decided, so moving one changes
// which key wins.
void BasicPerson::wait(bool isKeyDown) {
    if (isDie || p_kgs.lock() || isJumpLineing || fightIniting || isDisposing()) return;
    hitGSArr = Value::null();
    if (!std::isnan(onHitHostTime) && !std::isnan(onHitTime) && !isFly() && !isUnderAttack()) {
        // What is left of the pause: 300 ms given and 120 ms passed leave 180. At zero or below
        // the normal choice follows.
        const double rest = onHitHostTime - (wallClock() - onHitTime);
        if (rest > 0) {
            // A running AI stops (and lets go of its keys) and restarts at the end.
            if (auto a = aiLogic(); a && a->isStart()) {
                a->stop();
                a->isAutoStart = true;
            }
            // A repeated call replaces the earlier timer, so one return is pending at most.
            if (delayWaitTimer_ != 0) KSetTimeout::getInstance().clearTimeout(delayWaitTimer_);
            delayWaitTimer_ = 0;
            _isHoleMovie = false;
            if (defaultWait != "眩晕") clearHitNum();
            clearBufferAction();
            if (defenceHold()) return;
            if (defaultWait && getCurrLabel() != defaultWait) gotoAndPlayLabel(*defaultWait);
            // The timer holds a weak reference: it doesn't keep the person alive and does nothing
            // once the person is gone or disposed.
            std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
            delayWaitTimer_ = KSetTimeout::getInstance().setTimeout(
                [weak] {
                    auto self = std::static_pointer_cast<BasicPerson>(weak.lock());
                    if (!self || self->isDisposing()) return;
                    self->delayWaitTimer_ = 0;
                    if (!self->isDie) self->wait();
                },
                rest);
            delayWaitID = static_cast<int>(delayWaitTimer_);
            return;
        }
    }
    // Restarts an AI that was stopped for the pause.
    if (auto a = aiLogic(); a && !a->isStart() && a->isAutoStart) a->start();
    onHitHostTime = NaN;
    // While a label still holds, its buffered actions and hit count are kept. A stunned person
    // keeps its hit count in either case.
    if (!_isHoleMovie) {
        clearBufferAction();
        if (defaultWait != "眩晕") clearHitNum();
    }
    const bool flier = getIsExistLabel("飞待机");
    // Read once when first needed; NaN marks it as not yet known, and later counts as speed 0.
    if (flier && std::isnan(flySpeed_)) {
        const Value speed = mcObj().get("property").get("flySpeed");
        if (!speed.isNullish() && !std::isnan(speed.toNumber())) flySpeed_ = speed.toNumber() * Util::powerScale;
    }
    delayWaitID = -1;
    const std::optional<std::string> cur = getCurrLabel();
    // A pending turn counts as already made, so holding the key of the new direction doesn't ask
    // for a second turn.
    const int facing = delayDirection != 0 ? delayDirection : gameDirection();
    if (isFly()) {
        if (!flier || _isHoleMovie) return;
        const double speed = std::isnan(flySpeed_) ? 0 : flySpeed_;
        if (keyX != 0 || keyY != 0) {
            // Flying against the facing plays the turning label first and moves on a later call;
            // without such a label the person turns at once and moves in this call.
            if (keyX != 0 && keyX != facing) {
                const std::string turn = facing == 1 ? "飞左转" : "飞右转";
                const std::string pick = getIsExistLabel(turn) ? turn : "飞转";
                if (getIsExistLabel(pick)) {
                    if (cur != pick) gotoAndPlayLabel(pick);
                    return;
                }
                turnDirection();
            }
            // The horizontal speed has no sign while the vertical one takes it from the key: speed
            // 6 with keyX -1 and keyY -1 gives 6 and -6.
            const double xp = keyX != 0 ? speed : 0, yp = keyY != 0 ? speed * keyY : 0;
            if (!is(cur, "飞待机") && !is(cur, "起飞")) gotoAndPlayLabel("飞待机");
            // Comes after the label change, which stops a running motion.
            if ((xp != 0 || yp != 0) && kml) kml->setMovie(xp, yp, 0, 0);
        } else {
            if (kml) kml->stopMove();
            if (!is(cur, "飞待机") && !is(cur, "起飞")) gotoAndPlayLabel("飞待机");
        }
        return;
    }
    if (key_Y == 1) {
        if (hasProperty("jumpLine")) callMethod("jumpLine", {});
        return;
    }
    if (keyY == -1) {
        if (!isJumpEnable()) return;
        // The jump variant is chosen against the facing, with "跳" as the fallback, and taking off
        // for persons that have no jump at all.
        std::string jump = keyX == 0 ? "上跳" : keyX != facing ? "后跳" : "前跳";
        if (!getIsExistLabel(jump)) jump = "跳";
        if (!getIsExistLabel(jump)) {
            if (getIsExistLabel("起飞")) {
                if (!is(cur, "起飞")) gotoAndPlayLabel("起飞");
            } else if (getIsExistLabel("飞待机") && !is(cur, "飞待机")) {
                gotoAndPlayLabel("飞待机");
            }
            return;
        }
        // A refused label costs no jump.
        if (!gotoAndPlayLabel(jump).isNullish()) addJumpNum();
        return;
    }
    if (keyC != 0) {
        if (!is(cur, "前冲")) gotoAndPlayLabel("防");
        return;
    }
    if (keyX != 0) {
        // Directional jumps play on, and a fresh key press doesn't cut off the landing; the walk
        // starts with a later call.
        if (is(cur, "上跳") || is(cur, "后跳") || is(cur, "前跳") || (is(cur, "落地") && isKeyDown)) return;
        if (keyX != facing) {
            if (lockTargetDir && getIsExistLabel("后退")) {
                if (!is(cur, "后退")) gotoAndPlayLabel("后退");
                return;
            }
            if (is(cur, "跑")) {
                // Without a usable braking label the runner turns on the spot and keeps running.
                if (!getIsExistLabel("跑停") || getLabelObj("跑停").get("isNoHold").toBoolean()) turnDirection();
                else gotoAndPlayLabel("跑停");
                return;
            }
            if (getIsExistLabel("转身")) {
                gotoAndPlayLabel("转身");
                return;
            }
            // No return here: after turning at once, the walk below starts in the same call.
            turnDirection();
        }
        if (!is(cur, "走") && !is(cur, "起跑") && !is(cur, "跑") && !is(cur, "起走")) {
            const bool walk = !(defaultContralRun() && moveState != 1);
            // The first existing label wins. Walking labels come first unless running is the
            // default and moveState isn't 1; the running labels also serve a person that has no
            // walking ones.
            for (const auto& [l, needsWalk] : {std::pair{"起走", true}, {"走", true}, {"起跑", false}, {"跑", false}}) {
                if (needsWalk && !walk) continue;
                if (getIsExistLabel(l)) {
                    gotoAndPlayLabel(l);
                    break;
                }
            }
        }
        return;
    }
    if ((is(cur, "跑") || is(cur, "起跑")) && getIsExistLabel("跑停")) {
        gotoAndPlayLabel("跑停");
        return;
    }
    if ((is(cur, "走") || is(cur, "起走")) && getIsExistLabel("走停")) {
        gotoAndPlayLabel("走停");
        return;
    }
    if (defenceHold()) return;
    if (defaultWait && cur != defaultWait) gotoAndPlayLabel(*defaultWait);
    if (isDelayJumpLine_) {
        // Cleared first, so a delayed lane jump is tried once.
        isDelayJumpLine_ = false;
        if (hasProperty("jumpLine")) callMethod("jumpLine", {});
    }
}

// ----- jumps -----

bool BasicPerson::isJumpEnable() {
    if (is(getCurrLabel(), "前冲") || isUnderAttack()) return false;
    if (maxJumpNum == -1) return true;
    if (!isFly()) jumpNum_ = 0;
    return jumpNum_ < maxJumpNum;
}

void BasicPerson::doubleJump() {
    if (keyY != -1 || !isJumpEnable()) return;
    const int facing = delayDirection != 0 ? delayDirection : gameDirection();
    std::string label = "二段跳";
    if (keyX != 0 && keyX != facing && getIsExistLabel("二段后跳")) label = "二段后跳";
    else if (keyX != 0 && keyX == facing && getIsExistLabel("二段前跳")) label = "二段前跳";
    if (!getIsExistLabel(label)) return;
    // The running air label may hold, so the hold is lifted, but only after a playable label was
    // found; a person without one keeps its current action.
    _isHoleMovie = false;
    if (!gotoAndPlayLabel(label).isNullish()) addJumpNum();
}
