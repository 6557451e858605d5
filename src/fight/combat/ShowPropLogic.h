#pragma once
// The loot a defeated sprite leaves on the floor.
//
// ShowPropLogic (one per process) turns a defeat's drop entries into
//   - orbs that fly into the player (item rows of type 6, ShowExpEffectLogic),
//   - floor items of their own (rows of type 5, rows without a library,
//     entries without `showType`), drawn by the item's library
//     ("prop/<model or fmodel>.kmc"),
//   - one bag (symbol "掉落物品" of the effect library) holding the other
//     entries and the defeat's coins.
// Floor items and bags (KProp) are thrown up, bounce on the floor and come
// to rest; the player opens them by walking over them (items of type 3 only
// with the attack key, ShowPropLogic::check), and whatever is left opens by
// itself 5 s after its first landing. Opening sends the contents flying to
// the player as icons (KPropIco), which give the item to the fight HUD when
// they arrive, releases a bag's coins, or runs a type 3 item's skills on the
// picker.
//
// The fight's list of dropped items (`getPropV`) counts a floor item when it
// is shown (not when its library fails to load) and a bag's entries when the
// bag is made; the HUD shows its length. Items leave `propCatch` when they
// open or are disposed, and `reset` (the engine restart, the scene's end)
// clears both lists.
#include <memory>
#include <string>
#include <vector>

#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"
#include "platform/gpu/Sprite.h"

class KGameSprite;
class KMovieClip;
namespace pf::gpu {
class Image;
class DisplayObjectContainer;
}  // namespace pf::gpu

namespace loot {
// Scene pixels of one design pixel (`powerScale`, 1 while unset).
double powerScale();
// The layer a defeated sprite's loot goes to: its parent, or, for a dead
// sprite that left the scene during its death, the scene's front line.
std::shared_ptr<pf::gpu::DisplayObjectContainer> layerOf(KGameSprite& kg);
// The point loot leaves a game sprite from: its middle above its floor.
double launchY(KGameSprite& kg);
// A texture of the effect library as an image centred on its pivot; a small
// quad of that colour when the library lacks it.
std::shared_ptr<pf::gpu::DisplayObject> effectImage(const std::string& name, double size, std::uint32_t fallback);
}  // namespace loot

// A floor item or a drop bag.
class KProp : public pf::gpu::Sprite, public pf::gpu::Animatable {
public:
    static constexpr double kAutoOpenMs = 5000;
    static constexpr double kSettleMs = 50;
    // Successive items fly to alternate sides.
    static inline int dir = 1;

    // A clip of that library's symbol (the default symbol when empty); a
    // plain marker when the library has no such symbol.
    KProp(const pf::Value& libObj, const std::string& mcName = {});
    ~KProp() override;

    bool isCheckClick = false;
    int type = 0;  // the item row's type; 0 for a bag
    int coin = 0;  // the coins a bag releases
    std::weak_ptr<KGameSprite> kg;
    double floor = 0;
    // A bag's drop entries (array) or a floor item's row.
    pf::Value obj = pf::Value::null();

    // Thrown up from where it was put (once, after it joined its layer).
    void start();
    // The pick-up test for a picker at scene x `cx` with height `jumpY`;
    // opens the item for `d` when it is in reach.
    bool check(double cx, double jumpY, const std::shared_ptr<KGameSprite>& d);
    // Opens it for d (the player when null).
    void open(const std::shared_ptr<pf::gpu::DisplayObject>& d = nullptr);
    bool isOpen() const { return opened_; }
    bool isMotionDone() const { return done_; }
    bool isPropDisposed() const { return disposed_; }
    void advanceTime(double seconds) override;
    void dispose() override;
    const std::shared_ptr<KMovieClip>& clip() const { return clip_; }

private:
    void playLabel(const std::string& label);
    void fadeOut(double afterMs);
    void addIcon(const pf::Value& lib, const pf::Value& entry, double delayMs, std::uint32_t tint, bool glow);
    double heightOf() const;

    std::shared_ptr<KMovieClip> clip_;
    std::shared_ptr<pf::gpu::DisplayObject> marker_, shadow_;
    double xp_ = 0, yp_ = 0, zl_ = 0, srcyp_ = 0, hw_ = 0;
    double lastLand_ = -1e300;
    bool started_ = false, done_ = false, opened_ = false, disposed_ = false;
    std::weak_ptr<pf::gpu::DisplayObject> openD_;
    double delayNum_ = 0;
    double autoOpenId_ = 0, fadeId_ = 0;
    int pending_ = 0;
    double fadeLeft_ = -1;  // seconds of the closing fade still to run
};

// The icon of an item picked up: rises, glows, flies into its target and
// gives the item to the fight HUD when it is disposed.
class KPropIco : public pf::gpu::Sprite, public pf::gpu::Animatable {
public:
    KPropIco(const pf::Value& libObj, const pf::Value& obj);
    ~KPropIco() override;

    std::weak_ptr<pf::gpu::DisplayObject> openD;
    pf::Value obj = pf::Value::null();
    double delayNum = 0;
    std::uint32_t pcolor = 0;

    void start();
    void advanceTime(double seconds) override;
    void dispose() override;
    bool isArrived() const { return arrived_; }

private:
    double startAt_ = 0, riseFrom_ = 0, t_ = 0, speed_ = 0;
    bool risen_ = false, arrived_ = false, given_ = false;
};

class ShowPropLogic {
public:
    static ShowPropLogic& getInstance();
    // The fight's dropped items; null until the first drop.
    static inline pf::Value getPropV = pf::Value::null();

    // Drops the entries of `arr` (entries that do not go into the bag are
    // taken out of it) and `coin` coins at the defeated sprite.
    void show(KGameSprite& kg, const pf::Value& arr, int coin = 0);
    // The attack key on the ground: opens a type 3 item in the player's reach.
    bool check(KGameSprite& kg);
    static void removeProp(const std::string& pid, int num);
    // Empties the drop list and the waiting items (the engine restart and
    // the scene's end).
    static void reset();

    const std::vector<std::shared_ptr<KProp>>& propCatch() const { return propCatch_; }
    // Called by an item that opened or went away.
    void forget(const KProp* p);

private:
    void listenUser();
    void userMoved();
    void dropFloorItem(KGameSprite& kg, const pf::Value& row, const std::string& libName, const std::string& tint);
    static void countDrop(const pf::Value& row);

    std::vector<std::shared_ptr<KProp>> propCatch_;
    pf::Value moveListener_ = pf::Value::null();
    std::weak_ptr<KGameSprite> listening_;
};
