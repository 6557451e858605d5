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
    } else if (type == EVENT_ADD_AROUND_SOUND) {
        addAroundSoundArr(data);
    }
}

void KGameSprite::turnDirection(bool isForce) {
    KGameMovieClip::turnDirection(isForce);
    gameDirection_ = gameDirection_ == 0 ? -1 : -gameDirection_;
    KSetTimeout* timeouts = KSetTimeout::instance();
    parentTurnTime = timeouts ? timeouts->getNow() : nowMs();
    dispatchEventWith(EVENT_TURN_DIRECTION);
}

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
