#pragma once
// FightRewards: where a defeated sprite's rewards go. The fight's coin
// total is kept here (the coins gained in the current fight); the flying
// coins, experience and items and the soul capture are shown by the combat
// layer's displays, which install the functions below. FightHooks installs
// the HUD's share (its money and drop count) while nothing else does.
#include <functional>

#include "platform/dyn/Value.h"

class KGameSprite;

struct FightRewards {
    // Coins gained in the current fight.
    static inline int fightMoney = 0;
    // Items (drop rows) and coins flying out of the sprite.
    static inline std::function<void(KGameSprite&, const pf::Value& rows, int coin)> showProps;
    // Coins alone flying out of the sprite.
    static inline std::function<void(KGameSprite&, int coin)> showMoney;
    // Experience points flying out of the sprite.
    static inline std::function<void(KGameSprite&, int exp)> showExp;
    // The soul-capture sequence of a defeated monster.
    static inline std::function<void(KGameSprite&)> showSoul;

    static void props(KGameSprite& s, const pf::Value& rows, int coin) {
        if (showProps) showProps(s, rows, coin);
    }
    static void coins(KGameSprite& s, int coin) {
        if (showMoney) showMoney(s, coin);
    }
    static void experience(KGameSprite& s, int exp) {
        if (showExp) showExp(s, exp);
    }
    static void soul(KGameSprite& s) {
        if (showSoul) showSoul(s);
    }
};
