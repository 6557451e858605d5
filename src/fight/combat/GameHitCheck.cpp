// GameHitCheck: the scene's hit test over the sprites of the scene.
#include "fight/combat/GameHitCheck.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/media/KHitCheck.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/KWorldMCHitCheck.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/BoxRecords.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/RedrawTracker.h"

using namespace fight_detail;

// Does nothing unless isDebugArea is on and the world has a top layer. The box keeps a side of at
// least 1: a point test passes x2 = y2 = 0, so for a point at (300, 200) both differences are
// negative and a 1 by 1 mark is drawn at the point.
void fight_detail::showDebugBox(double x, double y, double x2, double y2, std::uint32_t color, double alpha) {
    if (!KGameSprite::isDebugArea) return;
    KWorld* w = KWorld::instance.get();
    auto top = w ? w->getTopSp() : nullptr;
    if (!top) return;
    auto q = std::make_shared<pf::gpu::Quad>(std::max(1.0, x2 - x), std::max(1.0, y2 - y), color);
    q->setX(x);
    q->setY(y);
    q->setAlpha(alpha);
    top->addChild(q);
    // The timer's closure holds its own reference to the quad, so the quad stays alive until it is
    // taken off after 3000 ms.
    if (KSetTimeout* t = KSetTimeout::instance()) t->setTimeout([q] { q->removeFromParent(true); }, 3000);
}

// Turns the attack record's area into scene edges and hands them to checkPoint as one corner and
// its opposite. A null sprite or a record without an area leaves out and arr as they were. hi is
// the number of ms that must pass before a target already hit can be hit again; it is 0 when onHit
// does not give one.
void GameHitCheck::check(std::vector<HitRecord>& out, const pf::Value& o, KGameSprite* gs, PassList* arr,
                         const std::optional<std::string>& group, int frameTime, const AttackOptions* read) {
    if (!gs) return;
    const AreaBox* box = gs->formatArea(o);
    if (!box) return;
    const double hi = numOf(field(o, "onHit"), "hi", 0);
    const double x = box->x, y = box->y, x2 = box->x2, y2 = box->y2;
    checkPoint(out, pf::gpu::Point{x2, y2}, x, y, o, gs, arr, group, frameTime, hi, false, read);
}

namespace {

// The places of a registry's hittable lists (its ids holding "挨打" whose
// value is a list), kept on the registry until one of its members changes:
// filing into a list leaves them, filing a new id or replacing one drops
// them.
struct HittablePlaces : pf::ObjectMemo {
    // The memo is told apart by the address of this constant; its value plays no part.
    static constexpr char kTag = 0;
    HittablePlaces() : pf::ObjectMemo(&kTag) {}
    // Positions in the registry's own member order, ascending.
    std::vector<std::size_t> at;
};

// The returned list lives in the memo on the registry, so a change to the registry's members can
// end it. A caller has to finish with it before anything runs that could file or drop an id.
const std::vector<std::size_t>& hittablePlaces(const pf::Object& ids) {
    if (const HittablePlaces* m = ids.memo<HittablePlaces>()) [[likely]]
        return m->at;
    auto m = std::make_unique<HittablePlaces>();
    std::size_t place = 0;
    for (const auto& [id, list] : ids) {
        if (list.arrayPtr() && id.find("挨打") != std::string::npos) m->at.push_back(place);
        // Counted for every member, listed or not, so that a place can be used directly with
        // props().at(). If only the second and third of three ids qualify, the list is {1, 2}.
        ++place;
    }
    return ids.keepMemo(std::move(m)).at;
}

}  // namespace

// Tests the attack box against the scene's registered areas. The result says whether some record
// was handed to the area check, not whether it was hit: checkPoint uses it to know that reactions
// may have run and that options read earlier may be out of date.
bool GameHitCheck::checkWorldAreas(double x, double y, double x2, double y2, const pf::Value& h_o, KGameSprite* gs,
                                   double hi) {
    bool tested = false;
    // By place, holding each registry while it is walked: a reaction may
    // change the list. A registry's hittable lists are taken before any is
    // visited, so that ids a reaction files (or drops) leave the walk as it
    // began: what a reaction adds waits for the next check. Nothing runs
    // while a registry's ids are read, so a registry without hittable lists
    // is not held.
    Lent<pf::Value> lentLists(hittableLists_);
    std::vector<pf::Value>& lists = lentLists.v;
    for (std::size_t i = 0; i < world_->areaBorders.size(); ++i) {
        const pf::Object* ids = world_->areaBorders[i].objectPtr();
        if (!ids) continue;
        const std::vector<std::size_t>& places = hittablePlaces(*ids);
        if (places.empty()) continue;
        lists.clear();
        for (const std::size_t place : places) lists.push_back(ids->props().at(place).second);
        const pf::Value registry = world_->areaBorders[i];
        for (const pf::Value& list : lists) {
            // A copy of the items, so a reaction that edits the list does not disturb this walk.
            // It is walked from the back, so the record filed last is tested first.
            const std::vector<pf::Value> items = list.arrayPtr()->items();
            for (auto it = items.rbegin(); it != items.rend(); ++it) {
                const pf::Value& r = *it;
                if (r.get("disable").toBoolean() || r.get("noHitCheck").toBoolean()) continue;
                // A record with a line meets only attackers on that line; one without a line, or
                // with a null one, meets attackers on every line.
                if (r.has("line") && !r.get("line").isNullish() && r.get("line").toInt32() != gs->line()) continue;
                if (!mcHitCheck_) mcHitCheck_ = std::make_shared<KWorldMCHitCheck>(world_);
                tested = true;
                mcHitCheck_->check(x, y, x2, y2, h_o, gs, r, hi);
                // A reaction may have begun to dispose of the attacker, so the remaining records
                // are not tested with it.
                if (gs->isDisposing()) return true;
            }
        }
    }
    return tested;
}

// Offers the attack to the sprites' guards, nearest first, using the order listCandidates has just
// left in order_. True means the attack is spent and checkPoint must stop; false lets it go on to
// the ordinary targets. A sprite that gives no guard, or an attack whose onHit is not an object,
// just moves the walk to the next sprite.
bool GameHitCheck::guards(double x, double y, double x2, double y2, const pf::Value& h_o, KGameSprite* gs,
                          const std::string& group, bool twoLines) {
    const bool checkMe = h_o.get("checkMe").toBoolean();
    const bool isCross = h_o.get("isCross").toBoolean() && twoLines;
    const pf::Value onHit = h_o.get("onHit");
    const Lent<KGameSprite*> order(order_);
    // Read before any reaction runs, so that stillListed can tell whether the scene's list has
    // changed since the order was made.
    const std::uint64_t listedAt = world_->worldSpritesChanges;
    for (KGameSprite* kg : order.v) {
        if (!stillListed(kg, listedAt)) continue;
        if (kg == gs || (!checkMe && kg->group() == group)) continue;
        if (!isCross && kg->parent() != gs->parent()) continue;
        if (h_o.get("nhc").toBoolean()) continue;
        pf::Value guard = kg->checkHitArea(x, y, x2, y2, h_o, gs);
        if (guard.isNullish() || !onHit.isObject()) continue;
        // With an "ohag" label the attacker itself reacts by playing that label, and the label
        // decides the rest: "断裂" makes it fall and ends the check, "飞回" sends it back and ends the
        // check, and others let the ordinary targets be tested.
        if (onHit.has("ohag") && !onHit.get("ohag").isNullish()) {
            const std::string ohag = onHit.get("ohag").toString();
            gs->_isHoleMovie = false;
            gs->gotoAndPlayLabel(ohag);
            if (ohag == "断裂") {
                gs->fallFun(10, false);
                gs->checkPoint = pf::Value::null();
                return true;
            }
            if (ohag == "飞回") {
                // It flies back up and away, now on the guard's side.
                if (world_ && gs->parent()) {
                    // The attacker's position is in its layer's coordinates, while the wave is
                    // started on the world, so the point goes through global coordinates into the
                    // world's own.
                    const pf::gpu::Point at = world_->globalToLocal(gs->parent()->localToGlobal({gs->x(), gs->superY()}));
                    world_->soundWave(pf::Value::object({{"x", at.x}, {"y", at.y}}), 200);
                }
                // From here on, checks that take their group from the attacker pass over the
                // guard's side and can reach the side it came from.
                gs->group(kg->group());
                if (gs->kml) {
                    const double ps = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
                    // The sideways speed is reversed and the upward speed is fixed, while gravity
                    // and force are kept. With xp 12 and a power scale of 2 the new speeds are -12
                    // and -100.
                    gs->kml->setMovie(-gs->kml->xp, -50 * ps, gs->kml->gravity, gs->kml->force);
                }
                if (kg->getIsExistLabel("弹刀")) kg->gotoAndPlayLabel("弹刀");
                return true;
            }
            return false;  // any other label only stops the guard tests
        }
        // A thrown attacker is turned back by the guard; the check ends.
        if (!isPerson(*gs)) {
            gs->propTurnBack(kg);
            // The player's guard feels the clash.
            const pf::Value due = Util::formatParams(h_o.get("due").isNullish() ? pf::Value("") : h_o.get("due"));
            if (kg->isFollowCamera && isPerson(*kg) && kg->isContralStart && due.get("碰撞特效").toString() == "1")
                collisionEffect(kg);
        }
        return true;
    }
    return false;
}

// Sound and vibration come before the world and layer are looked up, so they happen even for a
// sprite that is on no layer. The clash is placed half the sprite's height above its floor: floor
// 400 and height 120 give y 340. The wave needs that point in world coordinates, while the sparks
// are added to the sprite's own layer and use it unconverted.
void GameHitCheck::collisionEffect(KGameSprite* kg) {
    if (!kg) return;
    Util::playSound("刀斧相撞");
    if (Util::vibrate) Util::vibrate(100);
    KWorld* w = kg->world();
    pf::gpu::DisplayObjectContainer* layer = kg->parent();
    if (!w || !layer) return;
    const double y = kg->floorY() - kg->height() / 2;
    const pf::gpu::Point p = w->globalToLocal(layer->localToGlobal({kg->x(), y}));
    w->soundWave(pf::Value::object({{"x", p.x}, {"y", p.y}}), 200);
    w->shake(4);
    showSparkByPoint(kg->x(), y, kg->jScale(), kg->floorY(),
                     std::static_pointer_cast<pf::gpu::DisplayObjectContainer>(layer->sharedFromThis()), 20);
}

namespace {

// The sprite's group is the one named (its hash first: most sprites a check
// meets differ in it).
bool inGroup(const KGameSprite& s, const std::string& group, std::size_t hash) {
    return s.groupHash() == hash && s.group() == group;
}

// The rules that pass a sprite over before its reach is looked at: the
// checking sprite itself, another layer when the check keeps to its own,
// and the group named.
bool passedOver(const KGameSprite& s, const KGameSprite& gs, bool sameLayer, const std::string* group,
                std::size_t groupHash) {
    if (&s == &gs) return true;
    if (sameLayer && s.parent() != gs.parent()) return true;
    // A null group passes nobody over by group; checkPoint gives null when the attack may hit its
    // own side.
    return group && inGroup(s, *group, groupHash);
}

}  // namespace

// The loops over order hold bare pointers, so this has to be asked before a sprite is touched.
bool GameHitCheck::stillListed(const KGameSprite* kg, std::uint64_t listedAt) const {
    if (!world_) return false;
    // An unchanged counter means the list is the one the order was made from, which spares the
    // search in the common case.
    if (world_->worldSpritesChanges == listedAt) return true;
    // Looked for by address alone: a sprite taken out may be gone.
    const auto& sprites = world_->worldSprites;
    return std::any_of(sprites.begin(), sprites.end(), [kg](const auto& p) { return p.get() == kg; });
}

// Files the outer bounds of the sprite's hit boxes together with the values they were worked out
// from. keepFiled compares those same values, so anything new that can move the boxes has to be
// added in both places.
void GameHitCheck::refile(Filed& f, KGameSprite* s) {
    AreaBox b;
    f.boxes = !s->hitBoxes(&b).empty();
    f.bx = b.x;
    f.by = b.y;
    f.bx2 = b.x2;
    f.by2 = b.y2;
    f.kg = s;
    f.layer = s->parent();
    f.version = s->hitVersion();
    f.x = s->pf::gpu::DisplayObject::x();
    f.y = s->superY();
    f.scaleX = s->scaleX();
    f.scaleY = s->scaleY();
}

// Recomputes the bounds only if the sprite in this slot, its layer, hit version, position or scale
// differs from what was filed. Slots follow the places of worldSprites, so a sprite that has
// shifted to another place is caught by the first comparison.
void GameHitCheck::keepFiled(Filed& f, KGameSprite* s) {
    if (f.kg != s || f.layer != s->parent() || f.version != s->hitVersion() ||
        f.x != s->pf::gpu::DisplayObject::x() || f.y != s->superY() || f.scaleX != s->scaleX() ||
        f.scaleY != s->scaleY())
        refile(f, s);
}

// True only if the place, box and list counters are all the same as at the last call. A call that
// sees a change remembers the new counters and marks the index stale. So after a movement one
// listing scans every sprite, the next one builds the index, and later ones reuse it until
// something changes again.
bool GameHitCheck::standsStill() {
    const std::uint64_t places = pf::gpu::WatchedPlaceTracker::count();
    const unsigned boxes = KGameSprite::lastBoxVersion();
    const std::uint64_t list = world_->worldSpritesChanges;
    if (places == seenPlaces_ && boxes == seenBoxes_ && list == seenList_) return true;
    seenPlaces_ = places;
    seenBoxes_ = boxes;
    seenList_ = list;
    indexed_ = false;
    return false;
}

// Groups the filed bounds by layer and sorts each group by left edge, for listFromIndex. It is
// built only while the scene stands still, since the entries are not updated one by one.
void GameHitCheck::buildIndex() {
    const auto& sprites = world_->worldSprites;
    if (filed_.size() != sprites.size()) filed_.resize(sprites.size());
    index_.clear();
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        KGameSprite* s = sprites[i].get();
        if (!s) continue;
        // Lets listFromIndex go from a pass list target to its slot without a search.
        s->hitCheckPlace = i;
        Filed& f = filed_[i];
        keepFiled(f, s);
        // A sprite without hit boxes cannot be reached, so it stays out of the index; it can still
        // be listed through a pass list record.
        if (!f.boxes) continue;
        auto layer = std::find_if(index_.begin(), index_.end(), [&f](const LayerIndex& l) { return l.layer == f.layer; });
        if (layer == index_.end()) layer = index_.insert(index_.end(), LayerIndex{f.layer, {}, 0});
        layer->entries.push_back(Indexed{f.bx, f.bx2, i});
        // The widest bounds of the layer tell a search how far left of the attack box it has to
        // begin.
        layer->widest = std::max(layer->widest, f.bx2 - f.bx);
    }
    for (LayerIndex& layer : index_)
        std::sort(layer.entries.begin(), layer.entries.end(),
                  [](const Indexed& a, const Indexed& b) { return a.bx < b.bx; });
    indexed_ = true;
}

// Gives near_ the same sprites the full scan would, while visiting only entries whose left edge
// could matter. Targets that have a record in the pass list are added whether reached or not,
// because checkPoint must carry the hit count of a missed target forward.
void GameHitCheck::listFromIndex(KGameSprite* gs, double x, double y, double x2, double y2, PassList* arr,
                                 const std::string* group, std::size_t groupHash, bool sameLayer,
                                 std::uint64_t mark) {
    const double ax = gs->x();
    const auto& sprites = world_->worldSprites;
    const void* own = gs->parent();
    // The choice of the visit of every entry, for one sprite.
    auto consider = [&](std::size_t i) {
        KGameSprite* s = sprites[i].get();
        if (passedOver(*s, *gs, sameLayer, group, groupHash) || s->isDisposing()) return;
        near_.push_back(Candidate{std::abs(s->x() - ax), i, s});
    };
    // The places of the pass list's records, whose entries are marked: they
    // are listed below, reached or not.
    recordAt_.clear();
    if (arr)
        arr->forEachTarget([&](const KGameSprite* kg) {
            std::size_t i = kg->hitCheckPlace;
            // The stored place is only a hint and may date from an earlier list, so it is checked
            // and, if wrong, looked up. A target no longer in the scene is left out.
            if (i >= sprites.size() || sprites[i].get() != kg) {
                auto at = std::find_if(sprites.begin(), sprites.end(), [kg](const auto& p) { return p.get() == kg; });
                if (at == sprites.end()) return;
                i = static_cast<std::size_t>(at - sprites.begin());
            }
            // Each listing has its own mark number, so marks of earlier listings never match and
            // need no clearing.
            filed_[i].mark = mark;
            recordAt_.push_back(i);
        });
    // Bounds reach the box only if they start at or before its right edge
    // and end at or after its left edge (a point is both edges). An entry
    // that is not reached is passed over whatever its sprite (the layer
    // filed is the sprite's own while the scene stands still).
    const double left = std::min(x, x2), right = std::max(x, x2);
    for (const LayerIndex& layer : index_) {
        if (sameLayer && layer.layer != own) continue;
        // No bounds are wider than widest, so one that starts before left - widest ends before
        // left. With left 200 and widest 80 the search starts at 120: bounds starting at 110 end
        // at 190 at the latest and cannot touch the box.
        auto it = std::lower_bound(layer.entries.begin(), layer.entries.end(), left - layer.widest,
                                   [](const Indexed& e, double v) { return e.bx < v; });
        for (; it != layer.entries.end() && it->bx <= right; ++it) {
            const Filed& f = filed_[it->index];
            // Marked entries are skipped here because the loop over recordAt_ adds them; without
            // this they would be listed twice.
            if (f.mark == mark || f.bx2 < left || !reachesBox(x, y, x2, y2, f.bx, f.by, f.bx2, f.by2)) continue;
            consider(it->index);
        }
    }
    for (const std::size_t i : recordAt_) consider(i);
}

// Fills order_ with the sprites worth testing, nearest to the attacker first. With all set, reach
// is ignored and only the group, layer and disposing rules choose. Otherwise a sprite is taken if
// its bounds are reached or if the pass list has a record of it.
void GameHitCheck::listCandidates(KGameSprite* gs, bool all, double x, double y, double x2, double y2,
                                  PassList* arr, const std::string* group, std::size_t groupHash, bool sameLayer) {
    const std::uint64_t mark = ++mark_;
    near_.clear();
    // standsStill is asked first, even when all is set, so that each listing brings its counters
    // up to date.
    if (standsStill() && !all) {
        // Nothing moved since the last listing: every entry is as filed.
        if (!indexed_) buildIndex();
        listFromIndex(gs, x, y, x2, y2, arr, group, groupHash, sameLayer, mark);
    } else {
        // The scan marks the sprites themselves, where the indexed way marks the filed entries.
        if (arr && !all) arr->forEachTarget([mark](const KGameSprite* kg) { kg->hitCheckMark = mark; });
        const double ax = gs->x();
        const auto& sprites = world_->worldSprites;
        if (filed_.size() != sprites.size()) filed_.resize(sprites.size());
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            KGameSprite* s = sprites[i].get();
            if (!s || passedOver(*s, *gs, sameLayer, group, groupHash)) continue;
            Filed& f = filed_[i];
            keepFiled(f, s);
            const bool take =
                all || s->hitCheckMark == mark || (f.boxes && reachesBox(x, y, x2, y2, f.bx, f.by, f.bx2, f.by2));
            if (!take || s->isDisposing()) continue;
            near_.push_back(Candidate{std::abs(s->x() - ax), i, s});
        }
    }
    // Distance is measured along x only. Equal distances fall back on the place in the scene's
    // list, so the order is fully determined: of two sprites 30 away at places 2 and 5, the one at
    // place 2 comes first.
    std::sort(near_.begin(), near_.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance < b.distance || (a.distance == b.distance && a.index < b.index);
    });
    order_.clear();
    for (const Candidate& c : near_) order_.push_back(c.kg);
}

// Runs one attack in three stages: the scene's areas, then guards if the attack allows them, then
// sprites nearest first. Earlier records come in through arr. A target that is tested again has
// its record taken out of arr and a new one appended to out, while a target that is skipped or not
// reached in the order keeps its record in arr.
void GameHitCheck::checkPoint(std::vector<HitRecord>& out, const std::optional<pf::gpu::Point>& corner, double x,
                              double y, const pf::Value& h_o, KGameSprite* gs, PassList* arr,
                              const std::optional<std::string>& groupIn, int, double hi, bool isPoint,
                              const AttackOptions* read) {
    if (banCheckPoint || !gs || !world_) return;
    const std::string group = groupIn ? *groupIn : gs->group();
    // For a group passed in, the hash is made here and compared with the sprites' groupHash(), so
    // both have to come from the same hash function or inGroup would match nobody.
    const std::size_t groupHash = groupIn ? std::hash<std::string>{}(group) : gs->groupHash();
    double x2 = 0, y2 = 0;
    if (corner) {
        x2 = corner->x;
        y2 = corner->y;
        // Puts the edges in ascending order, since the corner may lie on either side: x 120 with a
        // corner at 50 becomes 50 to 120.
        if (x2 < x) std::swap(x, x2);
        if (y2 < y) std::swap(y, y2);
    } else {
        isPoint = true;
    }
    showDebugBox(x, y, x2, y2, 0xFF0000, 0.1);
    const bool ranAreas = checkWorldAreas(x, y, x2, y2, h_o, gs, hi);
    const bool twoLines = world_->isJumpLine;
    // Options read by the caller are used only if no area was tested; otherwise a reaction may
    // have changed the record, so it is read again.
    AttackOptions opt = read && !ranAreas ? *read : attackOptionsOf(h_o);
    // Guards are offered in the nearest-first order of every sprite.
    if (opt.ohac) {
        listCandidates(gs, true, x, y, x2, y2, arr);
        if (guards(x, y, x2, y2, h_o, gs, group, twoLines)) return;
        opt = attackOptionsOf(h_o);  // a guard's reaction may have changed the record
    }

    const bool checkMe = opt.checkMe;
    const bool isCross = opt.isCross && twoLines;
    // Being in the air means a jumpY other than 0. Values of htype other than 1 and 2 take targets
    // both in the air and on the ground.
    const bool onlyInAir = opt.htype == 2, onlyOnGround = opt.htype == 1;
    const bool ocp = opt.ocp;
    const bool holding = opt.p;
    // For mhn, the most hits one target can take, and for hitCheckNum, the most targets one check
    // can hit, 0 means no limit. An onHit type of 1 ends the check at the first confirmed hit.
    const double mhn = numOf(opt.onHit, "mhn", 0);
    const double cap = numOf(opt.onHit, "hitCheckNum", 0);
    const bool single = numOf(opt.onHit, "type", 0) == 1;
    opt.onHit = nullptr;  // read once: a reaction may change the record
    // Read once, so all hits of this check carry the same time.
    const double now = KMovieClip::nowMs();
    listCandidates(gs, cap > 0, x, y, x2, y2, arr, checkMe ? nullptr : &group, groupHash, !isCross);
    int confirmed = 0;
    const Lent<KGameSprite*> order(order_);
    const std::uint64_t listedAt = world_->worldSpritesChanges;
    for (KGameSprite* kg : order.v) {
        if (!stillListed(kg, listedAt)) continue;
        if (kg->isJumpLineing || kg->currType == 3) continue;
        if (!checkMe && inGroup(*kg, group, groupHash)) continue;
        if (!isCross && kg->parent() != gs->parent()) continue;
        const bool inAir = kg->jumpY() != 0;
        if (onlyInAir && !inAir) continue;
        if (onlyOnGround && inAir) continue;
        if (ocp && !kg->p_kgs.lock()) continue;
        int hitNum = 0;
        bool skipped = false, hadRecord = false;
        // The reference to the target its new record holds: the one of the
        // record it takes over (live, so the target's own), else made.
        std::weak_ptr<KGameSprite> ref;
        if (arr) {
            if (HitRecord* r = arr->find(kg)) {
                // The target is left alone while its last landed hit is too recent or its hits are
                // used up. With hi 500 and a hit at 1000, it is skipped at 1300 (500 > 300) and
                // tested again at 1500 (500 > 500 fails). With mhn 3 it is skipped once its record
                // counts 3 hits.
                if ((r->landed() && hi > now - r->hitTime) || (mhn != 0 && !(mhn > r->hitNum))) {
                    skipped = true;
                } else {
                    hitNum = r->hitNum;
                    hadRecord = true;
                    // The reference is moved out before the erase, which ends the record r points
                    // to.
                    ref = std::move(r->kgs);
                    arr->erase(r);
                }
            }
        }
        // Gives ref away when it is live, so it is to be called once per target. The two-argument
        // shared_ptr shares ownership with the sprite but points to it as a KGameSprite.
        auto self = [kg, &ref]() -> std::weak_ptr<KGameSprite> {
            if (ref.expired()) return std::shared_ptr<KGameSprite>(kg->sharedFromThis(), kg);
            return std::move(ref);
        };
        if (skipped) {
            // A holding attack still reports the contact to a skipped target. The result is not
            // used: no record changes and nothing counts towards the cap.
            if (holding) kg->checkHit(x, y, x2, y2, h_o, gs, isPoint, hitNum, true, true);
            continue;
        }
        // The cap counts confirmed hits: hitCheckNum n scores at most n targets.
        if (cap > 0 && confirmed >= cap) return;
        // A rectangle or point outside every box the target can be hit on is
        // a miss without asking it. A miss of a target without a record
        // leaves none (the same as a record with no hits).
        if (!kg->reachedBy(x, y, x2, y2)) {
            // The hit count goes on through a miss, so mhn limits the hits over the whole attack,
            // while the NaN time means there is no landed hit to wait for.
            if (hadRecord) out.push_back(HitRecord{self(), pf::Value::null(), KGameSprite::NaN, hitNum});
            continue;
        }
        // Taken before checkHit, whose reaction may remove the target from the scene.
        std::weak_ptr<KGameSprite> target = self();
        pf::Value body = kg->checkHit(x, y, x2, y2, h_o, gs, isPoint, hitNum);
        // The hit may have taken the attacker off its layer, and the layer tests of the next
        // targets depend on that parent.
        if (!gs->parent()) return;
        if (!body.isNullish()) {
            // The attacker has the last word: if it answers false the check ends and this hit is
            // not recorded.
            if (!gs->checkHitedObject(body, h_o, kg, hitNum)) return;
            out.push_back(HitRecord{std::move(target), std::move(body), now, hitNum + 1});
            ++confirmed;
            if (single) return;
        } else if (hadRecord) {
            out.push_back(HitRecord{std::move(target), pf::Value::null(), KGameSprite::NaN, hitNum});
        }
    }
    return;
}

// A missing box overlaps nothing.
bool GameHitCheck::checkObject(const AreaBox* a, const AreaBox* b) {
    if (!a || !b) return false;
    return KHitCheck::checkIsHit(a->x, a->y, a->x2, a->y2, b->x, b->y, b->x2, b->y2);
}

// The same test for boxes given as records with x, y, x2 and y2; anything that is not an object
// counts as no overlap.
bool GameHitCheck::checkObject(const pf::Value& a, const pf::Value& b) {
    if (!a.isObject() || !b.isObject()) return false;
    auto n = [](const pf::Value& v, const char* k) { return v.get(k).toNumber(); };
    return KHitCheck::checkIsHit(n(a, "x"), n(a, "y"), n(a, "x2"), n(a, "y2"), n(b, "x"), n(b, "y"), n(b, "x2"),
                                 n(b, "y2"));
}

// Asks about one named target only, with no guards, pass list or hit records, and without the
// group and layer rules of checkPoint.
bool GameHitCheck::checkTarget(const pf::Value& o, KGameSprite* gs, KGameSprite* target, double s) {
    if (!gs || !target || target->currType == 3) return false;
    const AreaBox* box = gs->formatArea(o);
    if (!box) return false;
    const AreaBox b = *box;
    return target->checkHitOnly(b.x, b.y, b.x2, b.y2, o, gs, s);
}

// Throws num small quads around a point. The scale is drawn between minScale and maxScale: with
// 0.1 and 0.6 a draw of 0.5 gives 0.35, a side of 3.5 when both other scales are 1. Sides are
// never below 1, and each spark lands up to 80 sideways and 60 upwards, times the scales.
void GameHitCheck::showSparkByPoint(double x, double y, double scale, double floorY,
                                    const std::shared_ptr<pf::gpu::DisplayObjectContainer>& layer, int num,
                                    const std::string&, std::uint32_t color, const std::string& blend,
                                    double maxScale, double minScale, int direction) {
    if (!isShowParticle || !layer || num <= 0) return;
    const double ps = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
    KSetTimeout* timeouts = KSetTimeout::instance();
    for (int i = 0; i < num; ++i) {
        const double s = (minScale + (maxScale - minScale) * Util::getRandom()) * ps * scale;
        auto spark = std::make_shared<pf::gpu::Quad>(std::max(1.0, 10 * s), std::max(1.0, 10 * s), color);
        spark->setBlendMode(blend);
        // A positive direction sends all sparks right and a negative one left; 0 chooses a side
        // for each spark.
        const double side = direction != 0 ? (direction > 0 ? 1 : -1) : (Util::getRandom() < 0.5 ? -1 : 1);
        const double dx = side * Util::getRandom() * 80 * ps * scale;
        const double dy = -Util::getRandom() * 60 * ps * scale;
        spark->setX(x + dx);
        // y grows downwards, so the smaller value keeps a spark from lying below the floor.
        spark->setY(std::min(floorY, y + dy));
        layer->addChild(spark);
        if (timeouts) {
            // Each spark has its own life of 200 to 500 ms, so the burst thins out instead of
            // vanishing at once.
            timeouts->setTimeout([spark] { spark->removeFromParent(); }, 200 + Util::getRandom() * 300);
        }
    }
}

void GameHitCheck::dispose() {
    if (mcHitCheck_) mcHitCheck_->dispose();
    mcHitCheck_.reset();
    // With no world, later calls of checkPoint return at once and stillListed answers false for
    // whatever sprites a running loop still holds.
    world_ = nullptr;
    order_.clear();
    filed_.clear();
    index_.clear();
    indexed_ = false;
}

const pf::Members<GameHitCheck>& GameHitCheck::members() {
    // Built on the first call and shared by all instances. banCheckPoint belongs to the class, so
    // setting it by name through one instance stops checkPoint for every other one too.
    static const auto table = [] {
        using G = GameHitCheck;
        return pf::Members<G>()
            .field("banCheckPoint", [](const G&) { return pf::Value(banCheckPoint); },
                   [](G&, const pf::Value& v) { banCheckPoint = v.toBoolean(); })
            .method("checkObject",
                    [](G&, const pf::Args& a) { return pf::Value(checkObject(a.at(0), a.at(1))); })
            .method("checkTarget",
                    [](G& g, const pf::Args& a) {
                        return pf::Value(g.checkTarget(a.at(0), a.at(1).asHost<KGameSprite>().get(),
                                                       a.at(2).asHost<KGameSprite>().get(), a.num(3, 1)));
                    })
            .method("showSparkByPoint",
                    [](G&, const pf::Args& a) {
                        // The second value of each argument is its default: a call by name that
                        // leaves out the count gets 50 sparks.
                        showSparkByPoint(a.num(0, 0), a.num(1, 0), a.num(2, 1), a.num(3, 0),
                                         a.at(4).asHost<pf::gpu::DisplayObjectContainer>(), a.integer(5, 50),
                                         a.str(6, "光点"), static_cast<std::uint32_t>(a.num(7, 0xff6600)),
                                         a.str(8, "add"), a.num(9, 0.6), a.num(10, 0.1), a.integer(11, 0));
                        return pf::Value::null();
                    })
            .method("dispose", [](G& g, const pf::Args&) {
                g.dispose();
                return pf::Value::null();
            });
    }();
    return table;
}

PF_MEMBERS_HOST(GameHitCheck, pf::Host)
