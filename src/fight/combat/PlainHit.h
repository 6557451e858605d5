#pragma once
// PlainHit: how a landed hit reaches a game sprite that has fight data but
// no reaction of its own (a monster or training dummy of the plain sprite
// class; persons resolve their hits themselves). FightHooks installs it as
// `KGameSprite::plainHitLogic`. In order: the hit-stop sequence with its
// hit clip at the hit point, the under-attack event, the damage step, the
// body box's `due` and the attack box's `dape`; when the shake is over an
// unarmoured sprite plays its hit label ("挨打") when it has one.
#include "platform/dyn/Value.h"

class KGameSprite;

namespace PlainHit {
// rec: the hit record {h_o, gs, p, u_o, isPoint, hitNum, isNoHitCheck}.
void resolve(KGameSprite& target, const pf::Value& rec);
}  // namespace PlainHit
