#pragma once
// Coins and experience orbs of a defeat.
//
// ShowMoneyLogic bursts coins ("Gold01" to "Gold04" of the effect library)
// out of a display: each is thrown up, bounces on the floor, rises while it
// fades and then adds its value to the fight HUD's money. `getMoney` is the
// fight's coin total, counted at each death; the HUD counts only the coins
// collected, so no coin is shown twice.
//
// ShowExpEffectLogic bursts experience orbs (ExpSprite: a glowing head and
// four smaller trailing copies of "光点"): they spread out, slow down, home
// in on the player and add their points to the role record (with the
// level-up show when the level changes), or run the skills of the item row
// they carry. The points of orbs that could not reach a living player are
// kept, and at the end of the fight (the scene's end) the role is credited
// with them and its record is sent to the game server once, with the
// fight's coins added to its gold.
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"

class KGameSprite;
class KWorld;
namespace pf::gpu {
class DisplayObject;
class DisplayObjectContainer;
class Tween;
}  // namespace pf::gpu

namespace loot {
// Size factor of one part of a split amount: 1 plus `step` for each
// threshold of Util::checkNumArr the part reaches.
double partScale(double part, double step);
}  // namespace loot

class ShowMoneyLogic : public pf::gpu::Animatable {
public:
    static ShowMoneyLogic& getInstance();
    // Coins won in the current fight (counted at each death).
    static int& getMoney();

    // `money` worth of coins out of display d; kgs's fight data goes to the
    // plug-in's split (`getShowMoney`).
    void show(pf::gpu::DisplayObject& d, int money, KGameSprite* kgs = nullptr);
    void advanceTime(double seconds) override;
    std::size_t flying() const { return coins_.size(); }
    // The scene's end: every coin goes.
    void clear();

private:
    struct Coin {
        std::shared_ptr<pf::gpu::DisplayObject> image;
        int num = 0;
        double floor = 0, xp = 0, yp = 0, zl = 0, srcyp = 0;
        double lastLand = -1e300;
        bool finished = false;
        double fade = -1;  // seconds of the closing rise still to run
        double riseFrom = 0;
    };
    void collect(Coin& c);
    std::vector<Coin> coins_;
    static inline int dir_ = 1;
};

// One orb; it draws into its layer's orb container.
class ExpSprite {
public:
    ExpSprite(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& mb, double x, double y,
              std::uint32_t col = 0xFFFFFF, double scale = 1, int snum = 5, int randType = 1);
    ~ExpSprite();

    std::weak_ptr<pf::gpu::DisplayObject> followD;
    pf::Value obj = pf::Value::null();  // experience points, or an item row
    bool isFin = false;
    double al = 1;

    void flush();
    void dispose();
    int points() const;

private:
    void arrive();
    struct Part {
        std::shared_ptr<pf::gpu::DisplayObject> image;
        double x = 0, y = 0;
    };
    std::vector<Part> parts_;
    double vx_ = 0, vy_ = 0, delay_ = 0, frac_ = 0.01, lastChange_ = 0, cw_ = 0;
    bool disposed_ = false;
};

class ShowExpEffectLogic : public pf::gpu::Animatable {
public:
    static ShowExpEffectLogic& getInstance();
    static ShowExpEffectLogic* instance();

    // Experience shown as orbs in the current fight.
    int addExpNum = 0;
    // Points that did not reach a living player, credited at the fight's end.
    int owedExp = 0;

    // Orbs for expNum points out of d, or, for expNum 0, one orb carrying
    // the item row o.
    void show(pf::gpu::DisplayObject& d, int expNum, const pf::Value& o = pf::Value::null());
    void advanceTime(double seconds) override;
    std::size_t live() const { return orbs_.size(); }
    void dispose();
    // The fight's end: what is owed and the fight's coins reach the role,
    // whose record goes to the game server once.
    void settle();

private:
    std::vector<std::unique_ptr<ExpSprite>> orbs_;
};

namespace loot {
// Listens for the scene's end once per scene: settles the fight and clears
// the coins, orbs and floor items.
void watchScene();
// Undoes the fight totals (the engine restart).
void resetTotals();
}  // namespace loot
