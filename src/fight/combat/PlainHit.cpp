// PlainHit: a landed hit on a plain game sprite with fight data.
#include "fight/combat/PlainHit.h"

#include "fight/combat/HitEffectLogic.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Object.h"

namespace PlainHit {

// A record with no `gs` sprite, a target that is dead or not attackable, or `isNoHitCheck` drops
// the hit before a sequence exists, so no event, damage or effect follows.
void resolve(KGameSprite& target, const pf::Value& rec) {
    auto gs = rec.get("gs").asHost<KGameSprite>();
    if (!gs || target.isDie || target.isNoUnderAttack || rec.get("isNoHitCheck").toBoolean()) return;
    const pf::Value h_o = rec.get("h_o"), u_o = rec.get("u_o"), p = rec.get("p");
    // The callback runs once the shake is over, so it holds the target weakly and does nothing if
    // that sprite is gone by then.
    std::weak_ptr<pf::gpu::DisplayObject> weak = target.sharedFromThis();
    auto seq = HitEffectLogic::create();
    const pf::Value onHit = h_o.get("onHit");
    // `hsn` 6 gives 6 shake steps; a missing or null `hsn` gives 4.
    const int steps = onHit.isObject() && !onHit.get("hsn").isNullish() ? onHit.get("hsn").toInt32() : 4;
    const std::string effect = target.defaultHitEffect.value_or("打击效果");
    auto clip = seq->start(gs.get(), h_o, &target, u_o,
                           [weak](const pf::Value&) {
                               auto t = std::static_pointer_cast<KGameSprite>(weak.lock());
                               // Checked again here because the damage step below runs after
                               // `start` and can change the target's state before the shake ends.
                               if (!t || t->isDisposing() || t->isDie || t->isRigidBody()) return;
                               if (!t->getIsExistLabel("挨打")) return;
                               t->_isHoleMovie = false;
                               t->gotoAndPlayLabel("挨打");
                           },
                           rec, steps, 0, effect);
    // `start` may return null, and it leaves placing the clip to its caller.
    if (clip && p.isObject() && target.parent()) {
        clip->setX(p.get("x").toNumber());
        clip->setY(p.get("y").toNumber());
        target.parent()->addChild(clip);
    }
    target.dispatchEventWith(KGameSprite::EVENT_UNDER_ATTACK, false, rec);
    target.underAttackModifyHPLogic(gs.get(), rec);
    target.playEffectDUE(u_o, p);
    target.playEffectDAPE(h_o, gs.get(), h_o);
    gs->currHited(std::static_pointer_cast<KGameSprite>(target.sharedFromThis()));
}

}  // namespace PlainHit
