// KGameSprite: the action-label machine: entering a label (guards, the
// resets of a new action, knock defaults written into the label record,
// the start motion, follow and end labels), the end of a label and what it
// chains to (waiting skill, border label, end label with its delay,
// rising, follow label, death and removal), and walking against running.
#include <cmath>
#include <exception>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/FireEffectLogic.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Tween.h"

namespace {

using pf::Value;
using fight_detail::readNum;

// Looks for the part anywhere in the text, so a test for "死亡" also matches "击倒落地死亡".
bool textHas(const std::string& t, std::string_view part) { return t.find(part) != std::string::npos; }
bool startsWith(const std::string& t, std::string_view p) { return t.compare(0, p.size(), p) == 0; }
// A missing key, a null value and a holder that is no object all count as absent, so callers need
// no checks of their own before reading.
bool present(const Value& o, std::string_view key) { return o.isObject() && !o.get(key).isNullish(); }

// Compares whole labels, unlike textHas: "走" and "走停" match because both are listed, while a
// longer label that merely contains one of them does not.
bool isLocomotion(const std::string& label) {
    for (std::string_view l : {"后退", "转身", "走", "起走", "走停", "跑", "起跑", "跑停"})
        if (label == l) return true;
    return false;
}

// Knock labels and their default start motion, written into the record.
void knockDefaults(const std::string& label, const Value& record) {
    // Writes a default just where the record lacks the key, so values that the label brings itself
    // win over those below.
    auto put = [&](std::string_view key, const Value& v) {
        if (!record.has(key)) record.set(key, v);
    };
    // Makes sure p_o is an object before reading it back, then fills in gravity alone; a force or
    // gravity already in the record stays as it is.
    auto gravity = [&] {
        if (!record.get("p_o").isObject()) record.set("p_o", Value::object());
        const Value po = record.get("p_o");
        if (!po.has("gravity")) po.set("gravity", 2);
    };
    // With nothing set in its record, "击飞" ends up with px -20, py -20 and gravity 2, and "击倒"
    // with px -15 and the same py and gravity. gotoAndPlayLabel multiplies these by the power
    // scale when it starts the motion.
    if (label == "击飞" || label == "击倒") {
        put("px", label == "击飞" ? -20 : -15);
        put("py", -20);
        gravity();
    } else if (label == "击落" || label == "躺") {
        put("py", 15);
        gravity();
    } else if (label == "击倒落地" || label == "击飞落地") {
        put("noLoop", true);
    }
}

}  // namespace

// Works in two halves around the base class call: before it, the guards run and the state of the
// old action is dropped; after it, the settings of the new record are applied. A refused label
// returns null, and the same happens when the clip hands back no record.
pf::Value KGameSprite::gotoAndPlayLabel(const std::string& labelIn, std::optional<bool> isPlayToEnd, bool reverse) {
    // A name of the family in use plays under its short name.
    std::string label = familyName(labelIn);
    // Read before the base class call, because from then on getCurrLabel no longer tells which
    // label is being left.
    const std::optional<std::string> playing = getCurrLabel();
    if (isJumpLineing && label != "走" && label != "跳界") return Value::null();
    // While a single label is allowed, others are refused and that label cannot restart itself
    // either. frameComplete lifts the lock when the label ends.
    if (onlyAllowLabel && (label != *onlyAllowLabel || playing == label)) return Value::null();
    if (isBinding) return Value::null();
    onHitObj = Value::null();
    if (!getIsExistLabel(label)) {
        const std::string who = name().empty() ? std::string() : "名字:" + name() + " ";
        Log::debug(who + "不存在的标签:" + label, Log::ERROR);
        return Value::null();
    }
    // The forced label replaces whatever was asked for. If it is already playing the call stops
    // here, so repeated requests do not throw it back to its first frame.
    if (isPastMoveLabel) {
        label = *isPastMoveLabel;
        if (playing == label) return Value::null();
    }
    if (label == "弹刀") {
        actArr = Value::null();
        clearBufferAction();
    }
    if (isApart) return Value::null();
    // An end label still waiting for its delay belongs to the old action; left running, it would
    // later cut into the new one.
    cancelTimer(endLabelTimer_);

    // False when the same label restarts. The camera, mask and timing resets that depend on it are
    // then skipped, while the skill and click resets further down still run.
    const bool changes = playing != label;
    // A sprite pasted to another may let go again once it changes its action.
    isCancelPast = true;
    if (changes) {
        if (isCameraModify) {
            isCameraModify = false;
            cameraOut();
        }
        if (kml) kml->endS_xy();
        removeMaskQuad();
    }
    // A dead sprite entering a label that contains its death label loses both box lists, and
    // boxesChanged is told because they were replaced directly.
    if (isDie && defaultDieLabel && textHas(label, *defaultDieLabel)) {
        u_area = Value::null();
        u_area2 = Value::null();
        boxesChanged();
    }
    if (fel) fel->stop();
    checkFireEffect = false;
    if (label == "待机") passHItV_.clear();
    currSkill.reset();
    // The click is cleared for the new action but remembered, since a record with "ea" gets it
    // back after the base class call.
    const bool rememberedA = isClickA;
    isClickA = false;
    isExecsoType = 0;
    // A label start with no current skill drops a queued skill that waits
    // for no action.
    if (!isCurrSkilling() && delaySo.isObject()) {
        const std::string con = delaySo.get("con").isNullish() ? std::string() : delaySo.get("con").toString();
        if (!textHas(con, "无技能") && !textHas(con, "动作:")) delaySo = Value::null();
    }
    // Cleared ahead of the base class call, so a value found after it was set while this label was
    // starting and not left over from an earlier one.
    clickGotoLabel_.reset();
    const Value nextRecord = getLabelObj(label);
    // Remembers the label being left when the next record extends its area. The memory survives
    // entering the remembered label itself or "防御挨打", and any other label without extendsArea
    // drops it.
    if (nextRecord.get("extendsArea").toBoolean() && playing) extendsArea = playing;
    else if (extendsArea != label && label != "防御挨打") extendsArea.reset();
    if (!isPersonClass() && !nextRecord.get("noStopPower").toBoolean() && kml) {
        // A plain sprite's new action stops its motion, so that a projectile
        // or an effect shows it where it is. A sprite in a flight of its own
        // under gravity (a jump whose action ended on the way) keeps falling
        // instead: stopped there, nothing would ever bring it down.
        if (inOwnFall(label)) kml->stopMoveKeepFall();
        else kml->stopMove();
    }
    // Needs a real change of label, a started action and more than 200 of passed time; currHited
    // is then not called with null below.
    const bool longAction = changes && actplayStart && actPassTime > 200;
    // Runs just when the sprite leaves its waiting label or a walking or running one, so a chain
    // from one attack to the next keeps gotoNoWaitTime and the camera offset.
    if (changes && playing && (playing == defaultWait || isLocomotion(*playing))) {
        gotoNoWaitTime = wallClock();
        if (isSkillWD && !isCurrSkilling()) {
            isSkillWD = false;
            isNoUnderAttack = false;
        }
        if (!noAutoCameraP && (cameraPX != 0 || cameraPY != 0)) {
            cameraPX = 0;
            cameraPY = 0;
        }
        if (!longAction) currHited(nullptr);
    }
    if (isDebugArea) Log::debug(name() + "正在播放动作:" + label);
    // Body boxes with options belong to the action that showed them.
    boxesChanged();
    // Erases inside the held arrays. A box of type 1 with "oi" and no areaType goes; the same box
    // with areaType 3 stays, so border boxes are kept.
    for (const Value* held : {&u_area2, &u_area})
        if (pf::Array* a = held->arrayPtr()) {
            std::erase_if(a->items(), [](const Value& o) {
                return o.get("type").toInt32() == 1 && o.has("oi") && o.get("areaType").isNullish();
            });
        }

    // The clip shows the first frame now, so its update runs inside this call.
    const Value record = KGameMovieClip::gotoAndPlayLabel(label, isPlayToEnd, reverse);
    // The first frame's update may have disposed the sprite, so nothing below may touch it any
    // more.
    if (disposing_) return record;
    // The old start time has to move to the parent slot before the new one overwrites it.
    gotoAndPlayParentTime = gotoAndPlayTime;
    gotoAndPlayTime = wallClock();
    if (isCheckSkillIco()) checkShowSkillIco();
    if (const Value list = skillActionObj.get(std::string_view(label)); list.isArray()) {
        // Works on a copy, so changes made while addSkill runs cannot upset the loop. It goes from
        // the last entry to the first, and an empty list ends it at once.
        const std::vector<Value> skills = list.asArray()->items();
        for (std::size_t i = skills.size(); i-- > 0;) addSkill(skills[i]);
    }
    // The first frame or an added skill may already have switched to another label. That inner
    // call has applied its own record, and going on here would lay the older label's motion and
    // follow label over it.
    if (getCurrLabel() != label) return record;
    if (record.isNullish()) return Value::null();

    knockDefaults(label, record);
    // Gives the remembered click back, and if the starting label set a click target, jumps
    // straight to it. The hold flag is cleared first, and the rest of this label's setup is
    // skipped because the target label does its own.
    if (record.get("ea").toBoolean()) {
        isClickA = rememberedA;
        if (clickGotoLabel_ && isClickA) {
            _isHoleMovie = false;
            return gotoAndPlayLabel(*clickGotoLabel_);
        }
    }
    const double ps = Util::powerScale;
    // Either of px and py starts a motion, with the missing one taken as 0. A record with just p_o
    // changes gravity and force and leaves the speed alone. At a power scale of 1, a default "击倒"
    // calls setMovie(-15, -20, 2, 0).
    if (isSetWorld_ && world() && kml) {
        const Value po = record.get("p_o");
        const double g = readNum(po, "gravity", 0) * ps, f = readNum(po, "force", 0) * ps;
        if (present(record, "px") || present(record, "py"))
            kml->setMovie(readNum(record, "px", 0) * ps, readNum(record, "py", 0) * ps, g, f);
        else if (po.isObject()) {
            kml->gravity = g;
            kml->force = f;
        }
    }
    currLabelObj = record;
    // A new label drops the frame tween toward the old label's next frame.
    dropFrameTween();
    // A record's own follow label is passed on unless isModifyF_label is set. Knock labels without
    // one look for a landing: "击飞" tries "击飞落地" and then "击倒落地", the others try them the other way
    // round, and with neither there is no follow label.
    if (present(record, "f_label")) {
        if (!isModifyF_label) f_label(record.get("f_label").toString());
    } else if (label == "击倒" || label == "击飞" || label == "撞墙" || label == "击落") {
        const std::string first = label == "击飞" ? "击飞落地" : "击倒落地";
        const std::string other = label == "击飞" ? "击倒落地" : "击飞落地";
        if (getIsExistLabel(first)) f_label(first);
        else if (getIsExistLabel(other)) f_label(other);
        else f_label(std::nullopt);
    } else {
        f_label(std::nullopt);
    }
    // Puts a sprite that does not fly back on its floor, so labels meant to play in the air must
    // contain "空中" or carry noStopPower.
    if (!isFly() && !textHas(label, "空中") && !record.get("noStopPower").toBoolean()) jumpY(0);
    bool ownsBorder = false;
    // Just the call that raises the flag runs the border check at the end. A label started from
    // inside another finds the flag up and leaves the check to the outer call; a sprite pasted to
    // another does not raise it.
    if (!inLogicCheckBorder && !p_kgs.lock()) {
        inLogicCheckBorder = true;
        ownsBorder = true;
    }
    if (record.get("isNoHold").toBoolean()) {
        _isHoleMovie = label == "跑停" ? Util::checkIsHold() : false;
    }
    // Dropping the flag here also cancels the border check at the end of this call.
    if (record.get("ncb").toBoolean()) inLogicCheckBorder = false;
    if (auto img = shadowImg.asHost<pf::gpu::DisplayObject>()) {
        const bool hide = record.get("hsha").toBoolean() || isZuandiIng;
        img->setVisible(!hide);
        img->setAlpha(hide ? 0 : 1);
    }
    turnEnable = record.get("turnEnable").toBoolean();
    // NaN stands for a record without "asn", which keeps it apart from a given 0.
    g_asn = present(record, "asn") ? record.get("asn").toNumber() : NaN;
    setEndLabel(record);
    // A label with cx starts the afterimage with its record; others stop it.
    if (record.get("cx").toBoolean()) ghostStart(record);
    else ghostStop();
    if (ownsBorder && inLogicCheckBorder && isCheckBorder) checkBorder();
    // The size of the waiting pose is measured once, the first time that label gets this far.
    // Later entries keep the values, as the area is then an object and the widths are no longer
    // NaN.
    if (defaultWait && label == *defaultWait) {
        if (!waitArea.isObject()) waitArea = getUAreaObj();
        if (std::isnan(waitWidth)) waitWidth = getAreaWidth();
        if (std::isnan(waitHeight)) waitHeight = getAreaHeight();
    }
    if (cn == classCode) dispatchEventWith(EVENT_GOTOANDPLAYLABEL, false, Value(label));
    return record;
}

// A slot of 0 means no timer is pending. The slot is zeroed even if the timer service no longer
// exists, so a repeated cancel does nothing.
void KGameSprite::cancelTimer(double& slot) {
    if (slot == 0) return;
    if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(slot);
    slot = 0;
}

// While action steps are queued the end label is held back, because frameComplete looks at the end
// label before the steps and would otherwise leave the sequence early.
void KGameSprite::setEndLabel(const Value& record) {
    const bool stepsLeft = actArr.isArray() && actArr.asArray()->length() > 0;
    if (stepsLeft || !present(record, "e_label")) endLabel(std::nullopt);
    else endLabel(record.get("e_label").toString());
    beLabel = present(record, "be_label") ? record.get("be_label") : Value::null();
}

// Tries the possible successors of the ended label in a fixed order and returns true at the first
// that settles the matter, so moving a block changes which one wins. Reaching the bottom returns
// false, even when a follow label or a death label was started on the way.
bool KGameSprite::frameComplete(const Value& data) {
    const std::string ended = data.isNullish() ? std::string() : data.toString();
    // Has to come first: with the lock still on, gotoAndPlayLabel would refuse every successor
    // chosen below.
    if (onlyAllowLabel && *onlyAllowLabel == ended) onlyAllowLabel.reset();
    // A standard exception from the plugin hook is swallowed, so that the sprite still moves on
    // from its ended label.
    if (const Value hook = Util::pluginObj().get("stopHitTimeCheck"); hook.isFunction()) {
        try {
            const Value args[] = {
                Value(std::static_pointer_cast<pf::Host>(std::static_pointer_cast<KGameSprite>(sharedFromThis())))};
            hook.call(args);
        } catch (const std::exception&) {
        }
    }
    // A sprite pasted to a living other one picks no successor of its own.
    if (p_kgs.lock()) return true;
    if (ended == "死亡销毁") {
        dispose();
        return true;
    }
    // Dizziness runs from "眩晕开始" to "眩晕" to "眩晕循环", as far as the labels exist. Any other ended
    // label containing "眩晕" stops here too, so no end or follow label breaks the state.
    if (isXuanyuning && textHas(ended, "眩晕")) {
        if (ended == "眩晕开始" && getIsExistLabel("眩晕")) gotoAndPlayLabel("眩晕");
        else if (ended == "眩晕" && getIsExistLabel("眩晕循环")) gotoAndPlayLabel("眩晕循环");
        return true;
    }
    const Value record = getLabelObj(ended);
    if (record.get("f_r").toBoolean()) {
        dispose();
        return true;
    }
    // The queued skill names the label whose end it waits for, or "max" for whichever ends next.
    // It comes before the border and end labels and does not start while the sprite is under
    // attack.
    if (delaySo.isObject() && !isUnderAttack_) {
        const std::string delay = delaySo.get("delay").toString();
        if (delay == ended || delay == "max") {
            execSoFun(delaySo, false);
            return true;
        }
    }
    if (!beLabel.isNullish()) {
        // A border ahead within half the body and 500 units plays the border label.
        KWorld* w = world();
        const double reach = std::floor(width() / 2) + 500 * Util::powerScale * jScale();
        // With a body 200 wide and both scales 1, reach is 600. Facing right at x 1500 with the
        // border at 2000 leaves 500, so the border label plays. Without a world the distance is
        // NaN, the comparison fails and the normal chain goes on.
        const double ahead = !w ? NaN : gameDirection_ == 1 ? w->rightBorder - x() : x() - w->leftBorder;
        if (ahead < reach) {
            const std::string border = beLabel.toString();
            beLabel = Value::null();
            _isHoleMovie = false;
            gotoAndPlayLabel(border);
            return true;
        }
    }
    // An end label equal to the default waiting label does not count here, so queued steps, a
    // queued skill or a follow label get their turn first.
    if (const std::optional<std::string> e = endLabel(); e && e != defaultWait) {
        // A corpse label that does not loop stays on its last picture in spite of its end label.
        if (record.get("noLoop").toBoolean() && startsWith(ended, "尸体")) return true;
        cancelTimer(endRetryTimer_);
        if (present(record, "etmt")) {
            // The delay is cut to a whole number, and text that is no number gives 0. A sprite
            // with an ai waits a random share of it: 1000 with a random 0.4 becomes 400.
            double delay = std::trunc(record.get("etmt").toNumber());
            if (std::isnan(delay)) delay = 0;
            if (!ai.isNullish()) delay = std::trunc(delay * Util::getRandom());
            stop();
            later(endLabelTimer_, delay, [this] { gotoAndPlayEndLabel(); });
        } else {
            gotoAndPlayEndLabel();
        }
        return true;
    }
    // A living sprite lies still for a random time of up to about a second and then rises through
    // qishen. A dead one is stopped and goes on to the death branch below.
    if (ended == "击倒落地" || ended == "击飞落地" || ended == "躺") {
        if (getIsExistLabel("起身") && !isDie) {
            stop();
            later(qishenTimer_, Util::getRandom() * 1000, [this] { qishen(); });
            return true;
        }
        if (isDie) stop();
    }
    if (!isUnderAttack_) {
        // Remaining steps go before everything that follows; finAct is reached just when the list
        // is empty or missing.
        if (actArr.isArray() && actArr.asArray()->length() > 0) {
            gotoAndPlayActFin();
            return true;
        }
        finAct();
        if (delaySo.isObject()) {
            execSoFun(delaySo, false);
            return true;
        }
        if (isFly() && isCheckFrameCompleteFly) {
            // The facing changes at the end of the turning label and not at its start, and just if
            // the wanted direction is set and differs from the present one.
            if (ended == "飞转" || ended == "飞左转" || ended == "飞右转") {
                if (delayDirection != 0 && delayDirection != gameDirection_) turnDirection(true);
                _isHoleMovie = false;
                wait();
            } else if (getIsExistLabel("飞待机")) {
                _isHoleMovie = false;
                if (ended == "起飞" || ended == "起身飞") gotoAndPlayLabel("飞待机");
                wait();
            }
            checkFallAction();
            if (!disposing_) fallFun();
            return true;
        }
        if (!f_label_ || f_label_->empty()) {
            if (present(record, "f_label")) f_label_ = record.get("f_label").toString();
        }
        if (f_label_ && !f_label_->empty()) {
            _isHoleMovie = false;
            // Copied first, because gotoAndPlayLabel takes a reference and sets the follow label
            // anew while it runs.
            const std::string follow = *f_label_;
            gotoAndPlayLabel(follow);
        }
    }
    // The label is read again, as a follow label may have started just above. The finished death
    // labels lead to removal, and any other label leads to playDieLabel.
    if (isDie) {
        const std::string now = getCurrLabel().value_or("");
        if ((defaultDieLabel && now == *defaultDieLabel) || now == "死亡结束" || now == "击倒落地死亡" ||
            now == "击飞落地死亡") {
            hiddenDie();
            return true;
        }
        playDieLabel();
    }
    if (disposing_) return true;
    // Calls the base class directly, so the guards and resets of the sprite's own version do not
    // run and its jump is not set back to the floor.
    if (jumpY_ < 0 && d_label && getIsExistLabel(*d_label) && getCurrLabel() != d_label)
        KGameMovieClip::gotoAndPlayLabel(*d_label);
    return false;
}

// Also runs from timers, hence the checks for a disposed sprite. During a hit hold it postpones
// itself by the rest: a hold of 300 with 120 passed tries again after 180. NaN in onHitHostTime
// means there is no hold.
void KGameSprite::gotoAndPlayEndLabel() {
    if (isNoEnd || disposing_) return;
    cancelTimer(endRetryTimer_);
    if (isUnderAttack_ && !std::isnan(onHitHostTime)) {
        const double rest = onHitHostTime - (wallClock() - onHitTime);
        if (rest > 0) {
            later(endRetryTimer_, rest, [this] { gotoAndPlayEndLabel(); });
            return;
        }
    }
    onHitHostTime = NaN;
    _isHoleMovie = false;
    if (const std::optional<std::string> e = endLabel()) gotoAndPlayLabel(*e);
}

// The sprite may have taken off or been disposed while the timer ran, so both are checked again
// here.
void KGameSprite::qishen() {
    if (isFly() || disposing_) return;
    cancelTimer(qishenTimer_);
    _isHoleMovie = false;
    gotoAndPlayLabel("起身");
}

void KGameSprite::playDieLabel() {
    const std::string now = getCurrLabel().value_or("");
    const std::string dieLabel = defaultDieLabel.value_or("死亡");
    if (!isFly() && now != dieLabel && !textHas(now, "死亡")) {
        jumpY(0);
        // The sprite already lies on the ground, so it is removed without a death label. With
        // forcePlayDieLabel it first rises, and the end of "起身" brings frameComplete back here for
        // the death label; without "起身" that label plays at once.
        if (textHas(now, "击倒落地") || textHas(now, "击飞落地") || textHas(now, "撞墙落地")) {
            if (!forcePlayDieLabel) {
                hiddenDie();
                return;
            }
            if (getIsExistLabel("起身")) {
                _isHoleMovie = false;
                gotoAndPlayLabel("起身");
                return;
            }
        }
        _isHoleMovie = false;
        if (!getIsExistLabel(dieLabel)) {
            hiddenDie();
            return;
        }
        gotoAndPlayLabel(dieLabel);
    }
    // frameComplete may have stopped the clip on the ground; it has to run again to reach the end
    // that leads to removal.
    if (!disposing_ && isStopped()) play();
}

void KGameSprite::dieEnd() {
    _isHoleMovie = false;
    gotoAndPlayLabel("死亡结束");
}

// Prefers the "死亡销毁" label, whose end makes frameComplete dispose the sprite. Otherwise it fades
// out over 1 second and is disposed then. An existing dieFade_ keeps repeated calls from starting
// a second fade.
void KGameSprite::hiddenDie() {
    if (disposing_) return;
    if (getIsExistLabel("死亡销毁")) {
        if (getCurrLabel() != "死亡销毁") {
            _isHoleMovie = false;
            gotoAndPlayLabel("死亡销毁");
        }
        return;
    }
    if (isNoHiddenDie || dieFade_) return;
    stop();
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    // Without a clock nothing would advance the fade and the sprite would stay for good, so it
    // goes at once.
    if (!clock) {
        dispose();
        return;
    }
    dieFade_ = std::make_shared<pf::gpu::Tween>(std::static_pointer_cast<pf::Host>(sharedFromThis()), 1.0);
    dieFade_->fadeTo(0);
    // The callback holds the sprite weakly, so it adds no owner, and it does nothing if the sprite
    // is gone by then.
    std::weak_ptr<pf::gpu::DisplayObject> self = sharedFromThis();
    dieFade_->setOnComplete([self] {
        if (auto s = std::static_pointer_cast<KGameSprite>(self.lock())) s->dispose();
    });
    clock->add(dieFade_);
}

// Without a "跑" label neither the flag nor the action changes. Otherwise the flag is stored, and a
// walk or run in progress is switched through "起跑" or "跑停" where they exist; other actions play
// on.
void KGameSprite::defaultContralRun(bool v) {
    if (!getIsExistLabel("跑")) return;
    defaultContralRun_ = v;
    const std::string now = getCurrLabel().value_or("");
    if (v) {
        if (now == "走" || now == "起走") gotoAndPlayLabel(getIsExistLabel("起跑") ? "起跑" : "跑");
    } else if (now == "起跑" || now == "跑") {
        gotoAndPlayLabel(getIsExistLabel("跑停") ? "跑停" : "走");
    }
}
