#pragma once
// GameHitCheck: the scene's hit test (`KWorld::hitCheck`). An attacker's
// hit pass hands it each attack box (`check`) or a moving point or whole
// body (`checkPoint`); it offers guarded attacks to the other sprites' own
// attack boxes, then tests the other sprites nearest first by their
// `checkHit`, under the group, line, air and repeat rules, lets the
// attacker confirm each hit (`checkHitedObject`) and answers the new
// records of the attacker's pass list.
//
// The candidates are the scene's `worldSprites` in a list of the check's
// own, sorted by x distance to the attacker, so the scene's depth order is
// left alone. Only the sprites a test can touch are listed and sorted:
// those whose hit boxes the attack reaches and those the pass list holds a
// record of (a miss renews it); every sprite for an attack with a target
// cap, which ends the check at the next target whether reached or not.
//
// Reach is answered from a table of the sprites' hit-box bounds kept beside
// `worldSprites` (one entry a place): an entry holds what its bounds were
// made for (the sprite, its layer, box and group version, x, drawn y and
// scale), and a listing that finds any of these changed makes them again,
// so a sprite moved or changed by any road is seen at the next check. Reach
// is decided when the list is made: a sprite that an earlier target's
// reaction moves into reach in the same check is not tried.
//
// While no sprite moves, no list is visited: when a listing finds the count
// of the sprites' moves (`WatchedPlaceTracker`, RedrawTracker.h: every
// change of a sprite's x, y, scale or parent, but none of the effects,
// shadows and numbers a hit adds and moves), the last box version given to
// any sprite and the count of changes of the scene's list as the listing
// before it did, no entry can differ from what it was filed for, and the
// check lists from an index of the entries of each layer sorted by their
// left edge, made once, which visits only the entries of the layers the
// check keeps to whose x range the attack can reach (and the pass list's
// records), reading the entries before any sprite. A sprite's move, parent
// change or box change, or a change of the list, sends the next listing back
// to the visit of every entry.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fight/sprite/AreaBox.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Members.h"
#include "platform/gpu/Point.h"

class KWorld;
class KGameSprite;
class KWorldMCHitCheck;
namespace pf::gpu {
class DisplayObjectContainer;
}

class GameHitCheck : public pf::Host {
public:
    // While true no hit test runs.
    static inline bool banCheckPoint = false;

    explicit GameHitCheck(KWorld* world) : world_(world) {}

    // Both append the check's new records to `out` (the caller's vector,
    // kept from pass to pass so that a pass allocates nothing for them).
    // `read`: the options the caller has just read of the record, taken as
    // they are when the scene's hittable objects run nothing before the
    // sprites are tested (else the record is read again).
    // The attack box normalised through the attacker, tested with its
    // `onHit.hi` (0 when missing).
    void check(std::vector<HitRecord>& out, const pf::Value& o, KGameSprite* gs, PassList* arr = nullptr,
               const std::optional<std::string>& group = std::nullopt, int frameTime = 0,
               const AttackOptions* read = nullptr);
    // corner: the rectangle's other corner; none tests the point (x, y).
    void checkPoint(std::vector<HitRecord>& out, const std::optional<pf::gpu::Point>& corner, double x, double y,
                    const pf::Value& h_o, KGameSprite* gs, PassList* arr = nullptr,
                    const std::optional<std::string>& group = std::nullopt, int frameTime = 0, double hi = 0,
                    bool isPoint = false, const AttackOptions* read = nullptr);
    // The two boxes overlap; touching edges do not count; false for none.
    static bool checkObject(const AreaBox* a, const AreaBox* b);
    static bool checkObject(const pf::Value& a, const pf::Value& b);
    // Whether the attack reaches the target (no effect); false for an
    // untouchable target.
    bool checkTarget(const pf::Value& o, KGameSprite* gs, KGameSprite* target, double s = 1);
    // A burst of spark quads thrown into the layer at (x, y); scales are
    // times `Util::powerScale`; a non-zero direction throws them to that
    // side. They fall to the floor y and fade on the engine timer.
    // A guard's clash felt by the player: a sound wave, "刀斧相撞", a shake,
    // sparks at the sprite and a vibration where the device has one.
    static void collisionEffect(KGameSprite* kg);
    static void showSparkByPoint(double x, double y, double scale, double floorY,
                                 const std::shared_ptr<pf::gpu::DisplayObjectContainer>& layer, int num = 50,
                                 const std::string& texture = "光点", std::uint32_t color = 0xff6600,
                                 const std::string& blend = "add", double maxScale = 0.6, double minScale = 0.1,
                                 int direction = 0);
    // Switches the spark bursts off (low-power devices) when false.
    static inline bool isShowParticle = true;
    void dispose();
    KWorldMCHitCheck* worldHitCheck() const { return mcHitCheck_.get(); }

    std::string_view className() const override { return "GameHitCheck"; }
    static const pf::Members<GameHitCheck>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    bool guards(double x, double y, double x2, double y2, const pf::Value& h_o, KGameSprite* gs,
                const std::string& group, bool twoLines);
    // The scene's hittable objects: every enabled record under an id holding
    // "挨打", on no line or the attacker's. False when none was tested.
    bool checkWorldAreas(double x, double y, double x2, double y2, const pf::Value& h_o, KGameSprite* gs, double hi);
    // The candidates nearest first: every sprite (all = true) or the ones
    // that a test of the attack can touch; with a group, none of it, and
    // with sameLayer only sprites on the attacker's layer.
    void listCandidates(KGameSprite* gs, bool all, double x, double y, double x2, double y2, PassList* arr,
                        const std::string* group = nullptr, std::size_t groupHash = 0, bool sameLayer = false);
    // A check's candidates are taken out of order_ for its loop (a check
    // run inside a target's reaction lists its own). Whether a candidate
    // is still in the scene: after the scene's list changed (a reaction may
    // take a sprite out, and free it), it is looked for by address.
    bool stillListed(const KGameSprite* kg, std::uint64_t listedAt) const;
    struct Candidate {
        double distance;
        std::size_t index;  // in worldSprites: the order among equal distances
        KGameSprite* kg;
    };
    // The hit-box bounds of the sprite at one place of worldSprites, and
    // what they were made for.
    struct Filed {
        const KGameSprite* kg = nullptr;
        std::uint64_t mark = 0;  // the listing whose pass list holds a record of it
        const void* layer = nullptr;
        unsigned version = 0;
        double x = 0, y = 0, scaleX = 0, scaleY = 0;
        bool boxes = false;     // any box to be hit on
        double bx = 0, by = 0, bx2 = 0, by2 = 0;
    };
    static void refile(Filed& f, KGameSprite* s);
    // Refiles the entry of a place whose sprite, layer, boxes, x, drawn y or
    // scale changed since.
    static void keepFiled(Filed& f, KGameSprite* s);
    // Whether the count of moves, the box versions and the scene's list
    // stand as the last listing found them (and notes them for the next).
    bool standsStill();
    void buildIndex();
    // The sprites an attack box can reach, from the index (all = false, the
    // index current): the same choice as a visit of every entry.
    void listFromIndex(KGameSprite* gs, double x, double y, double x2, double y2, PassList* arr,
                       const std::string* group, std::size_t groupHash, bool sameLayer, std::uint64_t mark);
    // An entry of the index: the x range of a place's bounds.
    struct Indexed {
        double bx, bx2;
        std::size_t index;
    };
    // The index of one layer's entries, by left edge, and the widest x
    // range among them.
    struct LayerIndex {
        const void* layer;
        std::vector<Indexed> entries;
        double widest = 0;
    };
    KWorld* world_;
    std::vector<Candidate> near_;
    std::vector<Filed> filed_;
    std::vector<KGameSprite*> order_;
    // The hittable lists of the registry a check walks (lent to the walk).
    std::vector<pf::Value> hittableLists_;
    std::uint64_t mark_ = 0;
    std::vector<LayerIndex> index_;      // a layer each
    std::vector<std::size_t> recordAt_;  // the places of a listing's pass list records
    bool indexed_ = false;
    // What the last listing found: the count of moves, the last box version
    // and the count of changes of the scene's list.
    std::uint64_t seenPlaces_ = 0, seenList_ = 0;
    unsigned seenBoxes_ = 0;
    std::shared_ptr<KWorldMCHitCheck> mcHitCheck_;
};
