// KGameSprite: the hooks of jump and fall, horizontal moves and the damage
// step, and of the parts that answer the sprite's events (projectiles,
// effects, lasting effects, paste, fight data). Frame boxes and
// under-attack events go to their parts (KGameSprite_Boxes.cpp,
// KGameSprite_Reactions.cpp). Each keeps the least behaviour the scene and
// scripts rely on until its part fills it: plain clip behaviour, or
// nothing.
#include <cmath>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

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
    } else if (type == EVENT_MC_PROP) {
        propHandle(data);
    } else if (type == EVENT_ADD_AROUND_SOUND) {
        addAroundSoundArr(data);
    }
}

void KGameSprite::turnDirection(bool isForce) {
    KGameMovieClip::turnDirection(isForce);
    gameDirection_ = gameDirection_ == 0 ? -1 : -gameDirection_;
    // What the sprite holds turns with it.
    if (const auto* stuck = pastArr.arrayPtr()) {
        const std::vector<pf::Value> held = stuck->items();
        for (const pf::Value& v : held)
            if (auto kg = v.asHost<KGameSprite>(); kg && !kg->isDisposing()) kg->turnDirection(true);
    }
    if (pastArr.isArray() || !addEffectCatch_.empty()) flushPastPosition();
    KSetTimeout* timeouts = KSetTimeout::instance();
    parentTurnTime = timeouts ? timeouts->getNow() : nowMs();
    dispatchEventWith(EVENT_TURN_DIRECTION);
}

void KGameSprite::turnRight(bool isForce) {
    initDir = 1;
    if (gameDirection_ != 1) turnDirection(isForce);
}

void KGameSprite::turnLeft(bool isForce) {
    initDir = -1;
    if (gameDirection_ != -1) turnDirection(isForce);
}

void KGameSprite::hitLogic(const pf::Value& h_o, KGameSprite* gs, const pf::Value& p, const pf::Value& u_o,
                           bool isPoint, int hitNum, bool isNoHitCheck) {
    // A fighter without a reaction of its own takes the plain resolution.
    if (!plainHitLogic || isNoHitCheck || !gs || !fightData_.isObject() || disposing_) return;
    const pf::Value gsHost(std::static_pointer_cast<pf::Host>(std::static_pointer_cast<KGameSprite>(gs->sharedFromThis())));
    plainHitLogic(*this, pf::Value::object({{"h_o", h_o},
                                            {"gs", gsHost},
                                            {"p", p},
                                            {"u_o", u_o},
                                            {"isPoint", isPoint},
                                            {"hitNum", hitNum},
                                            {"label", pf::Value::null()},
                                            {"isNoHitCheck", isNoHitCheck}}));
}

bool KGameSprite::execSoFun(const pf::Value&, bool) {
    delaySo = pf::Value::null();
    return true;
}

void KGameSprite::checkBorder(double, bool, double, KGameSprite*) {}

void KGameSprite::flushBindDisplay() { KGameMovieClip::flushBindDisplay(); }
