// KGameSprite: the hooks of the per-frame update, the action-label machine,
// jump and fall, init, horizontal moves and the damage step, and of the
// parts that answer the sprite's events (projectiles, effects, lasting
// effects, paste, fight data). Frame boxes and under-attack events go to
// their parts (KGameSprite_Boxes.cpp, KGameSprite_Reactions.cpp). Each
// keeps the least behaviour the scene and scripts rely on until its part
// fills it: plain clip behaviour, or nothing.
#include <cmath>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"

void KGameSprite::init() {
    const pf::Value property = mcObj().get("property");
    if (property.has("defaultWait")) defaultWait = property.get("defaultWait").toString();
    if (property.has("noPush")) isNoPush = property.get("noPush").toBoolean();
    d_gravity = fight_detail::readNum(property, "gravity", 2);
    d_force = fight_detail::readNum(property, "force", 1);
    icoX = fight_detail::readNum(property, "icox", 0) * Util::powerScale;
    icoY = property.has("icoy") ? fight_detail::readNum(property, "icoy", 0) * Util::powerScale : -30 * Util::powerScale;
    gameDirection_ = 1;
    delayDirection = 1;
    srcHalfX = width() / 2;
    halfX = srcHalfX;
    if (initDir == -1 || initDir == 1) {
        if (initDir != gameDirection_) turnDirection(true);
        initDir = 0;
    }
}

void KGameSprite::moveHandle(const pf::Value&) {}

bool KGameSprite::frameComplete(const pf::Value&) { return false; }

void KGameSprite::enterFrameHandle() {
    // Each newly shown frame hands its boxes over; the first frame's came
    // with its "area" event already.
    if (areaTakenThisFrame_) {
        areaTakenThisFrame_ = false;
        return;
    }
    // A frame shown by a label played inside a hit pass takes its boxes
    // once the pass is over, so the pass still spends the boxes it ran.
    if (passDepth_ > 0) {
        framePending_ = true;
        return;
    }
    if (inited_) areaHandle(currFrameObj().get("area"));
}

std::shared_ptr<pf::gpu::DisplayObject> KGameSprite::mcNameHandle(const pf::Value& d, bool) {
    return d.asHost<pf::gpu::DisplayObject>();
}

void KGameSprite::spriteEvent(std::string_view type, const pf::Value& data) {
    if (type == EVENT_AREA) {
        areaTakenThisFrame_ = true;
        areaHandle(data);
    } else if (type == EVENT_UNDER_ATTACK) {
        underAttackHandle(data);
    } else if (type == EVENT_KILL_EFFECT) {
        killEffectHandle(data);
    } else if (type == EVENT_PROP_KEEP) {
        showEffectByString(data.get("dape"), 0, nullptr, pf::Value::null(), data.get("mc"));
    } else if (type == EVENT_EFFECT_AREA) {
        effectAreaHandle(data);
    }
}

void KGameSprite::timeScale(double num) { KGameMovieClip::timeScale(num); }

void KGameSprite::onTouchFloor() {}

pf::Value KGameSprite::gotoAndPlayLabel(const std::string& labelIn, std::optional<bool> isPlayToEnd, bool reverse) {
    // A name of the family in use plays under its short name.
    const std::string label = familyName(labelIn);
    pf::Value record = KGameMovieClip::gotoAndPlayLabel(label, isPlayToEnd, reverse);
    if (record.isNull()) return record;
    // A new action: the waiting follow-up goes, the body boxes that carry
    // options of the last action go, and idling ends the action's pass list.
    onHitObj = pf::Value::null();
    ++areaVersion_;
    for (const pf::Value* held : {&u_area2, &u_area})
        if (pf::Array* a = held->arrayPtr()) {
            auto& items = a->items();
            std::erase_if(items, [](const pf::Value& o) {
                return o.get("type").toInt32() == 1 && o.has("oi") && o.get("areaType").isNullish();
            });
        }
    if (label == "待机") passHItV_.clear();
    gotoAndPlayParentTime = gotoAndPlayTime;
    KSetTimeout* timeouts = KSetTimeout::instance();
    gotoAndPlayTime = timeouts ? timeouts->getNow() : nowMs();
    // The skills of the new action: icons first, then each skill registered
    // under the label (newest first) passes its gate.
    if (isCheckSkillIco()) checkShowSkillIco();
    if (const pf::Value list = skillActionObj.get(std::string_view(label)); list.isArray()) {
        const std::vector<pf::Value> skills = list.asArray()->items();
        for (std::size_t i = skills.size(); i-- > 0;) addSkill(skills[i]);
    }
    // A label start with no current skill drops a queued skill that waits
    // for no action.
    if (currSkillObj().isNullish() && !delaySo.isNullish()) {
        const std::string con = delaySo.get("con").isNullish() ? std::string() : delaySo.get("con").toString();
        if (con.find("无技能") == std::string::npos && con.find("动作:") == std::string::npos) delaySo = pf::Value::null();
    }
    if (cn == classCode) dispatchEventWith(EVENT_GOTOANDPLAYLABEL, false, pf::Value(label));
    return record;
}

void KGameSprite::turnDirection(bool isForce) {
    KGameMovieClip::turnDirection(isForce);
    gameDirection_ = gameDirection_ == 0 ? -1 : -gameDirection_;
    KSetTimeout* timeouts = KSetTimeout::instance();
    parentTurnTime = timeouts ? timeouts->getNow() : nowMs();
    dispatchEventWith(EVENT_TURN_DIRECTION);
}

void KGameSprite::stop(bool isStopChild) {
    KGameMovieClip::stop(isStopChild);
    if (kml) kml->stop();
}

void KGameSprite::play() {
    KGameMovieClip::play();
    if (!onHitObj.isNullish()) delayOnHitCheck();
}

void KGameSprite::moveToX(double moveX, double, KGameSprite*) {
    if (std::isnan(moveX)) return;
    setX(moveX);
    if (disposing_) return;
    flushDebugArea();
    checkAld(static_cast<int>(checkHitPointTime));
}

void KGameSprite::advanceTime(double seconds) { KGameMovieClip::advanceTime(seconds); }

void KGameSprite::hitLogic(const pf::Value&, KGameSprite*, const pf::Value&, const pf::Value&, bool, int, bool) {}

bool KGameSprite::execSoFun(const pf::Value&, bool) {
    delaySo = pf::Value::null();
    return true;
}

void KGameSprite::checkBorder(double, bool, double, KGameSprite*) {}

void KGameSprite::past(const pf::Value&, const std::shared_ptr<KGameSprite>&) {}

void KGameSprite::cancelPast(bool) {}

void KGameSprite::setMissionObj(const pf::Value& o) { missionObj = o; }

void KGameSprite::flushBindDisplay() { KGameMovieClip::flushBindDisplay(); }
