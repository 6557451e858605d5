// KGameSprite: hit points and the numbers that rise when they change, the
// armour with its cap, the counters of hits received and dealt, death
// (paid once) and revival.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace {

constexpr double kComboMs = 3000;

// Appends data to the list of key in the dictionary book (made when null).
pf::Value appendRecord(pf::Value& book, const pf::Value& key, const pf::Value& data) {
    if (book.isNullish()) book = pf::Value::dictionary();
    pf::Value list = book.get(key);
    if (!list.asArray()) {
        list = pf::Value::array();
        book.set(key, list);
    }
    list.asArray()->push(data);
    return book;
}

pf::Value hostOf(KGameSprite* s) {
    if (!s) return pf::Value::null();
    return pf::Value(std::static_pointer_cast<pf::Host>(std::static_pointer_cast<KGameSprite>(s->sharedFromThis())));
}

}  // namespace

double KGameSprite::batiCap() const {
    return maxBatiNum - maxBatiNum / 100 * batiDisableNum_ * batiDecay_;
}

bool KGameSprite::batiBroken() const { return batiForce_; }

void KGameSprite::batiSpent() {
    Log::debug("装甲被损坏过量，霸体无法再恢复,也无法再霸体。");
    if (!btl.isNullish()) batiForce_ = true;
    batiNum = 0;
    dispatchEventWith(EVENT_MODIFY_BATI, false, pf::Value(0));
}

void KGameSprite::modifyHP(double num, const pf::Value& p, double armorNum, const pf::Value& attackObj,
                           bool isOverflow) {
    (void)attackObj;
    if (!(hp > 0)) return;
    // A gain without overflow stops at the maximum; above it (after an
    // overflowing gain) it changes nothing rather than turning into damage.
    if (num > 0 && !isOverflow && hp + num > maxHP) {
        num = std::max(0.0, maxHP - hp);
        if (num == 0) return;
    }
    hp += num;
    if (hp <= 0) {
        if (isNoDie)
            hp = 1;
        else
            die();
    }
    if (std::isnan(armorNum) && num < 0) armorNum = num;
    if (!btl.isNullish() && !std::isnan(armorNum) && !isDie && !batiForce_) {
        batiNum += armorNum;
        if (batiNum <= 0) {
            // The armour breaks: one more break, regeneration comes with the meter.
            batiNum = 0;
            batiForce_ = true;
            ++batiDisableNum_;
            dispatchEventWith(EVENT_BATI_DISABLE, false, pf::Value::null());
        } else {
            isRigidBody(true);
        }
        dispatchEventWith(EVENT_MODIFY_BATI, false, pf::Value(armorNum));
    }
    if (checkKeepProperty("霸体")) isRigidBody(true);
    dispatchEventWith(EVENT_MODIFY_HP, false, pf::Value(num));
    // The rising numbers wait for the scene's text flight; p gives their place.
    (void)p;
}

void KGameSprite::setBatiNum(double num, bool isRecover) {
    srcBtNum = num;
    if (std::isnan(num) || num == 0) {
        batiNum = NaN;
        maxBatiNum = NaN;
        btl = pf::Value::null();
        batiForce_ = false;
        return;
    }
    if (btl.isNullish()) btl = pf::Value::object();
    maxBatiNum = maxHP * num / 100;
    if (isRecover || std::isnan(batiNum)) recoveryBt();
    dispatchEventWith(EVENT_MODIFY_BATI, false, pf::Value::null());
}

void KGameSprite::recoveryBt() {
    if (btl.isNullish()) return;
    batiNum = batiCap();
    if (batiNum < maxBatiNum * 0.1) {
        batiSpent();
        return;
    }
    if (batiForce_) {
        batiForce_ = false;
        dispatchEventWith(EVENT_BATI_ENABLE, false, pf::Value::null());
    }
    dispatchEventWith(EVENT_MODIFY_BATI, false, pf::Value(0));
}

void KGameSprite::batiDisableNum(int v) {
    batiDisableNum_ = v;
    const double cap = batiCap();
    if (cap < maxBatiNum * 0.1) {
        batiSpent();
    } else if (batiNum > cap) {
        batiNum = cap;
        dispatchEventWith(EVENT_MODIFY_BATI, false, pf::Value(0));
    }
}

void KGameSprite::batiDecay(int v) {
    batiDecay_ = v;
    recoveryBt();
}

pf::Value KGameSprite::addHitNum(KGameSprite* attacker, const pf::Value& data) {
    ++hitNum;
    appendRecord(hitNumCatch, hostOf(attacker), data);
    // The "hit" text over the sprite (from the fourth hit) waits for the hit-text display.
    return hitNumCatch;
}

void KGameSprite::clearHitNum() {
    hitNum = 0;
    hitNumCatch = pf::Value::null();
}

pf::Value KGameSprite::addAttackHitNum(KGameSprite* target, const pf::Value& data) {
    KSetTimeout::getInstance();  // the combo's end needs the engine timer
    later(comboTimer_, kComboMs, [this] { clearAttackHitNum(); });
    ++attackHitNum;
    appendRecord(attackHitNumCatch, hostOf(target), data);
    pf::Value ev = pf::Value::object();
    ev.set("ug", hostOf(target));
    ev.set("data", data);
    try {
        dispatchEventWith("EVENT_ATTACK", false, ev);
    } catch (const std::exception&) {
    }
    return attackHitNumCatch;
}

void KGameSprite::clearAttackHitNum() {
    if (KSetTimeout* t = KSetTimeout::instance(); t && comboTimer_ != 0) t->clearTimeout(comboTimer_);
    comboTimer_ = 0;
    attackHitNum = 0;
    attackHitNumCatch = pf::Value::null();
    dispatchEventWith("EVENT_CANCEL_COMBO", false, pf::Value::null());
}

void KGameSprite::currHited(const std::shared_ptr<KGameSprite>& v) {
    if (KSetTimeout* t = KSetTimeout::instance(); t && currHitedTimer_ != 0) t->clearTimeout(currHitedTimer_);
    currHitedTimer_ = 0;
    currHited_ = v;
    if (!v) return;
    KSetTimeout::getInstance();
    later(currHitedTimer_, 3000, [this] { currHited_.reset(); });
}

bool KGameSprite::isCurrHited() const {
    auto s = currHited_.lock();
    return s && !s->isDisposed() && s->stage() && !s->isDie;
}

void KGameSprite::die() {
    if (isDie) return;
    isDie = true;
    isUnderAttack(true);
    isUnderAttack(false);
    if (KWorld* w = world()) {
        try {
            w->dispatchEventWith(KWorld::EVENT_DIE_PERSON, false, hostOf(this));
        } catch (const std::exception&) {
        }
    }
    actArr = pf::Value::null();
    isRigidBody(false);
    try {
        dispatchEventWith(EVENT_DIE, false, pf::Value::null());
    } catch (const std::exception&) {
    }
    cancelPast();
    isNoCheckFloor = true;
    const pf::Value property = mcObj().get("property");
    if (!property.isObject() || static_cast<int>(property.get("dieNum").toNumber()) == 0) dieShowProp();
    // The death label comes with the label machine's death step.
}

void KGameSprite::revive() {
    if (!isDie) return;
    isDie = false;
    _isHoleMovie = false;
    hp = 1;
    hitStop = false;
    isCheckBorder = true;
    isCheckWorldBorder = true;
    modifyHP(maxHP);
    isUnderAttack(false);
    if (getIsExistLabel("复活"))
        gotoAndPlayLabel("复活");
    else if (getIsExistLabel("保险"))
        gotoAndPlayLabel("保险");
    recoveryBt();
    isNoUnderAttack = true;
}
