// Named areas: the frame areas of the scene's background movies, filed by
// the words of their ids as walls, floors, holes, passages, lane bans,
// event, icon and portal areas, hittable objects and dust (area records,
// kept current as the camera and the movies move), floor-sound ranges and
// named points; and the scene's registry of them.
#include <cmath>
#include <cstdlib>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KBackground.h"
#include "fight/effect/AnimationParticleLogic.h"
#include "fight/effect/Dust.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/KWorldBackground.h"
#include "fight/scene/MutilePersonCamera.h"
#include "fight/sprite/CheckFloorY.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Quad.h"

namespace {

using pf::Value;

bool holds(std::string_view s, std::string_view word) { return s.find(word) != std::string_view::npos; }

// An id that reads as a number as a whole.
bool isNumeric(const Value& id, const std::string& text) {
    if (id.isNumber()) return true;
    // An empty text must be refused here, because strtod would stop at its terminator and the test
    // below would take it for a number.
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    // The whole text must have been read: "12.5" passes, "12_a" does not.
    return end && *end == '\0';
}

std::string idText(const Value& id) {
    if (id.isNullish()) return {};
    if (id.isNumber()) {
        const double n = id.toNumber();
        // Whole numbers are written without a fraction, so 12.0 becomes the key "12". The bound
        // keeps the cast within the range of long long, and larger values use the general
        // conversion.
        if (std::floor(n) == n && std::abs(n) < 1e15) return std::to_string(static_cast<long long>(n));
    }
    return id.toString();
}

// The clip that holds the record's area, else the layer's movie.
std::shared_ptr<KMovieClip> clipOf(const Value& record, const Value& km) {
    if (auto own = record.get("o").get("km").asHost<KMovieClip>()) return own;
    if (auto given = km.asHost<KMovieClip>()) return given;
    return record.get("km").asHost<KMovieClip>();
}

// The sprites standing on a record, last first.
std::vector<std::shared_ptr<KGameSprite>> standing(const Value& record) {
    // Returns owning pointers in a list of its own, so callers can make sprites fall or move
    // without depending on parr staying unchanged. Sprites that are off the stage are left out.
    std::vector<std::shared_ptr<KGameSprite>> out;
    if (const pf::Array* list = record.get("parr").arrayPtr())
        for (auto it = list->items().rbegin(); it != list->items().rend(); ++it)
            if (auto s = it->asHost<KGameSprite>(); s && s->stage()) out.push_back(s);
    return out;
}

}  // namespace

// ----- filing (the layer's side) -----

void KWorldBackground::areaHandle(const Value& km, const Value& areas) {
    const pf::Array* list = areas.arrayPtr();
    if (!list) return;
    // Walks a copy, so a change to the clip's list during filing cannot upset the loop.
    const std::vector<Value> items = list->items();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        try {
            fileArea(km, *it);
        } catch (const std::exception& e) {
            Log::debug(std::string("areaHandleErr:") + e.what());
        }
    }
}

void KWorldBackground::makeDust(const Value& km, const Value& area, Value& record) {
    auto clip = km.asHost<pf::gpu::DisplayObjectContainer>();
    if (!clip) return;
    auto dust = std::make_shared<Dust>();
    dust->setX(area.get("x").toNumber());
    dust->setY(area.get("y").toNumber());
    // As a child of the clip, the emitter can use the area's x and y unchanged and moves along
    // with the clip.
    clip->addChild(dust);
    dust->setWidth(area.get("w").toNumber());
    dust->setHeight(area.get("h").toNumber());
    record.set("dust", Value(std::static_pointer_cast<pf::Host>(dust)));
    dustV_.push_back(std::move(dust));
}

void KWorldBackground::makeParticles(const Value& km, const Value& area) {
    auto clip = km.asHost<pf::gpu::DisplayObjectContainer>();
    if (!clip) return;
    auto particles = AnimationParticleLogic::create(area, libObj_);
    // Marks the area as served: fileArea makes particles only while dc is unset, so filing the
    // same area again adds no second set.
    area.set("dc", Value(std::static_pointer_cast<pf::Host>(particles)));
    // With isF set the particles lie in front of the clip's present children, otherwise behind
    // them.
    if (area.get("isF").toBoolean()) clip->addChild(particles);
    else clip->addChildAt(particles, 0);
}

// Sorts one area by the words in its id, and the order of the tests matters. Animation areas and
// plain numbers leave early, every other id is noted as a named point, and then the area becomes
// either a record in areaObject or a floor-sound range. One record can carry several flags, since
// the words are tested independently.
void KWorldBackground::fileArea(const Value& km, const Value& area) {
    if (!area.isObject()) return;
    const std::string id = idText(area.get("id"));
    const std::string oi = area.get("oi").isNullish() ? std::string() : area.get("oi").toString();
    // An animation area gets its drifting clips once and is nothing else.
    if (id.rfind("动画粒子", 0) == 0) {
        if (!oi.empty() && area.get("dc").isNullish()) makeParticles(km, area);
        return;
    }
    // Dust is recognised by oi, while the other kinds are read from the id or areaType.
    const bool isDust = oi == "灰尘";
    if (isDust) canFlatten_ = false;
    const bool isWall = area.get("areaType").toInt32() == 3;
    // A number is no useful name, so such an area is noted only under its oi, if it has one. Type
    // 3 is exempt and is filed as a wall under its number.
    if (isNumeric(area.get("id"), id) && !isWall) {
        if (!oi.empty() && scene_) scene_->addBgAreaPoint(km, area, oi);
        return;
    }
    if (scene_) scene_->addBgAreaPoint(km, area, id);
    const bool isPush = holds(id, "排挤") || isWall;
    // A wall also bans lane jumps: "排挤" sets both isPush and isNoJumpLine, "禁止跳界" only the second.
    const bool noJump = holds(id, "禁止跳界") || isPush;
    const bool isAction = holds(id, "事件");
    // "地面音效" contains "地面", so without the second test each sound range would also become a floor.
    const bool isFloor = holds(id, "地面") && !holds(id, "地面音效");
    const bool hollow = holds(id, "沟");
    const bool isPass = holds(id, "通道");
    const bool hittable = holds(id, "挨打");
    const bool touch = holds(id, "ico") || holds(id, "传送门");
    if (isPush || noJump || isAction || isFloor || hollow || isPass || hittable || touch || isDust) {
        if (!areaObject.isObject()) areaObject = Value::object();
        // Called for each record; the scene ignores a registry it already holds, so repeating it
        // is harmless.
        if (scene_) scene_->addBorderAreaObject(areaObject);
        Value record = Value::object({{"km", km}, {"o", area}});
        // Lets code that holds the area reach its record. The two now own each other until
        // releaseAreas breaks the link.
        area.set("setObj", record);
        if (isPush) record.set("isPush", true);
        if (noJump) record.set("isNoJumpLine", true);
        if (isAction) record.set("isAction", true);
        if (holds(id, "界2")) record.set("line", 2);
        else if (holds(id, "界1")) record.set("line", 1);
        if (hollow) record.set("hollow", true);
        if (isPass) record.set("isPass", true);
        if (isFloor) record.set("isFloor", true);
        if (isDust) makeDust(km, area, record);
        if (hittable) {
            // A hittable object starts disabled, and updateObj enables it once it comes into the
            // camera's view.
            record.set("autoEnable", true);
            record.set("disable", true);
            canFlatten_ = false;
        }
        // Areas may share an id, so each id leads to a list: two areas named "排挤_界1" give two
        // records under that one key.
        Value under = areaObject.get(std::string_view(id));
        if (!under.isArray()) {
            under = Value::array();
            areaObject.set(std::string_view(id), under);
        }
        under.asArray()->push(record);
        // An area that became a record stops here, so a floor-sound word in the same id is not
        // read.
        return;
    }
    if (!holds(id, "地面音效") || !scene_) return;
    // "地面音效_界2_草地": line 2, material 草地; "地面音效_水": every line.
    const std::size_t us = id.find('_');
    const std::string rest = us == std::string::npos ? std::string() : id.substr(us + 1);
    Value range = Value::object({{"x", area.get("x")}, {"w", area.get("w")}, {"d", km}});
    const std::string jie = "界";
    const std::size_t at = rest.find(jie);
    if (at != std::string::npos) {
        // These are byte positions: in UTF-8 "界" takes three, so in "界2_草地" the digit is at 3 and
        // the material starts at 5. A bare "界2" ends before that and gets an empty material.
        const std::size_t digit = at + jie.size();
        if (digit < rest.size() && rest[digit] >= '0' && rest[digit] <= '9') range.set("line", rest[digit] - '0');
        // The word, the digit and one separator are skipped.
        range.set("id", digit + 2 <= rest.size() ? rest.substr(digit + 2) : std::string());
    } else {
        range.set("id", rest);
    }
    scene_->addFloorSoundArea(range);
}

// Works in a fixed order: settle whether the record is enabled, measure its corners, carry along
// the sprites standing on it, and last test whether a waiting record has come into view. The later
// steps read the x, y and w written by the earlier ones.
void KWorldBackground::updateObj(const Value& record, const Value& km) {
    const std::shared_ptr<KMovieClip> clip = clipOf(record, km);
    KWorld* world = KWorld::instance.get();
    if (!clip || !world) return;
    const bool visible = clip->visible();
    // visibleDisable marks a record that was disabled only because its clip was hidden. Just those
    // come back with the clip; one disabled through setAreaState stays disabled.
    if (visible && record.get("visibleDisable").toBoolean()) {
        record.set("disable", false);
        record.remove(Value("visibleDisable"));
    }
    auto debugBox = record.get("q").asHost<pf::gpu::Quad>();
    // Disabled records with autoEnable go on, because their position must stay current for the
    // view test at the end.
    if (!visible || (record.get("disable").toBoolean() && !record.get("autoEnable").toBoolean())) {
        // Runs only on the change from enabled to disabled, so the sprites are told to fall once
        // and not on each update.
        if (!record.get("disable").toBoolean()) {
            record.set("disable", true);
            if (!visible) record.set("visibleDisable", true);
            for (const auto& s : standing(record))
                if (s->cfy) s->cfy->fall();
        }
        if (debugBox) debugBox->setVisible(false);
        return;
    }
    if (!world->floorSp) return;
    const Value o = record.get("o");
    const double ax = o.get("x").toNumber(), ay = o.get("y").toNumber();
    const double aw = o.get("w").toNumber(), ah = o.get("h").toNumber();
    // Both opposite corners go through global coordinates, so the clip's own position and scale
    // and the parallax of its layer are included.
    const pf::gpu::Point a = world->floorSp->globalToLocal(clip->localToGlobal({ax, ay}));
    const pf::gpu::Point b = world->floorSp->globalToLocal(clip->localToGlobal({ax + aw, ay + ah}));
    record.set("x", a.x);
    record.set("y", a.y);
    record.set("x2", b.x);
    record.set("y2", b.y);
    // Width and height are kept from the first measurement, for instance 150 for corners at 100
    // and 250; x2 and y2 follow on each pass.
    if (!record.has("w")) {
        record.set("w", b.x - a.x);
        record.set("h", b.y - a.y);
    }
    if (KGameSprite::isDebugArea) {
        // The box is made once, kept under q and then only moved. Its colour goes by the first
        // flag that matches, so a floor that is also a passage is shown as a floor.
        if (!debugBox) {
            const std::uint32_t colour = record.get("isFloor").toBoolean() ? 0xFFCC00
                                         : record.get("hollow").toBoolean() ? 0xFF00FF
                                         : record.get("isPass").toBoolean() ? 0x00FF00
                                                                            : 0xFF0000;
            // At least one unit each way, so an area without width or height can still be seen.
            const double w = std::max(1.0, record.get("w").toNumber()), h = std::max(1.0, record.get("h").toNumber());
            debugBox = std::make_shared<pf::gpu::Quad>(static_cast<float>(w), static_cast<float>(h), colour);
            debugBox->setAlpha(0.5);
            world->floorSp->addChild(debugBox);
            record.set("q", Value(debugBox));
        }
        debugBox->setVisible(true);
        debugBox->setX(a.x);
        debugBox->setY(a.y);
    }
    // Comes after the corners are stored, since updateY takes its height from this record.
    for (const auto& s : standing(record)) {
        if (!s->cfy) continue;
        s->cfy->updateX();
        s->cfy->updateY(record, NaN, s->isFly());
        // Carrying the followed sprite moves what the camera looks at, so the camera is brought up
        // to date at once.
        if (s->isCameraFollow && world->followDisplay) world->flushCamera();
    }
    if (record.get("disable").toBoolean() && record.get("autoEnable").toBoolean() && world->cl) {
        const double x = a.x, w = record.get("w").toNumber();
        const double left = world->getCameraLeft(), right = world->getCameraRight();
        // Any overlap with the view is enough. For a view from 0 to 800, x -50 with w 100 is in,
        // while x -150 with w 100 or x 800 is not. Leaving the view does not disable the record
        // again here.
        if (x < right && (x > left || x + w > left)) record.set("disable", false);
    }
}

void KWorldBackground::updateFloor(const Value& km) {
    const pf::Object* registry = areaObject.objectPtr();
    if (!registry) return;
    const auto target = km.asHost();
    // The ids and each list are copied first, because updating a record can make sprites fall or
    // move the camera, and that must not disturb this walk.
    const std::vector<std::pair<std::string, Value>> ids(registry->begin(), registry->end());
    for (const auto& [id, list] : ids) {
        const pf::Array* records = list.arrayPtr();
        if (!records) continue;
        const std::vector<Value> items = records->items();
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            const std::shared_ptr<KMovieClip> clip = clipOf(*it, Value::null());
            if (!target) {
                updateObj(*it, clip ? Value(std::static_pointer_cast<pf::Host>(clip)) : Value::null());
            } else if (clip.get() == target.get()) {
                updateObj(*it, km);
                return;
            }
        }
    }
}

// ----- the scene's registry -----

void KWorld::addBorderAreaObject(const Value& o) {
    if (!o.isObject()) return;
    // Compares identity and not content, so two layers with equal areas both stay registered.
    for (const Value& r : areaBorders)
        if (r.identity() == o.identity()) return;
    areaBorders.push_back(o);
}

void KWorld::addFloorSoundArea(const Value& o) {
    if (pf::Array* list = floorSoundV.arrayPtr()) {
        // The same clip, x and width count as the same range, so filing an area again adds
        // nothing.
        for (const Value& r : list->items())
            if (r.get("d") == o.get("d") && r.get("x") == o.get("x") && r.get("w") == o.get("w")) return;
        list->push(o);
    }
}

Value KWorld::getAreaBorderArrById(const std::string& id) const {
    // The registry added last is asked first, and the first one that knows the id decides: if its
    // list is empty the answer is null and older registries are not tried.
    for (auto it = areaBorders.rbegin(); it != areaBorders.rend(); ++it) {
        if (!it->has(std::string_view(id))) continue;
        const Value list = it->get(std::string_view(id));
        return list.length() == 0 ? Value::null() : list;
    }
    return Value::null();
}

Value KWorld::getAreaBorderObjectById(const std::string& id) const {
    const Value list = getAreaBorderArrById(id);
    // Entry 0 is the record filed first; areaHandle files from the back, so within one clip that
    // is the last area of its list.
    return list.isArray() ? list.at(0) : Value::null();
}

void KWorld::removeArea(const Value& o) {
    if (!o.isObject()) return;
    try {
        if (const pf::Array* inside = o.get("inD").arrayPtr()) {
            // Copied because onAreaIn may change inD while the sprites are being told they have
            // left. A failure there does not stop the removal.
            const std::vector<Value> sprites = inside->items();
            for (const Value& s : sprites)
                if (auto gs = s.asHost<KGameSprite>()) gs->onAreaIn(o, false);
        }
    } catch (...) {
    }
    for (auto reg = areaBorders.rbegin(); reg != areaBorders.rend(); ++reg) {
        pf::Object* registry = reg->objectPtr();
        if (!registry) continue;
        for (auto& [id, list] : *registry) {
            pf::Array* records = list.arrayPtr();
            if (!records) continue;
            auto& items = records->items();
            for (auto r = items.rbegin(); r != items.rend(); ++r) {
                if (r->identity() != o.identity()) continue;
                // Kept aside before erasing, so that releaseAreas can still break the link between
                // this record and its area.
                removedAreas_.push_back(*r);
                // A reverse iterator's base() points one past its element, so it is advanced first
                // to erase the right one.
                items.erase(std::next(r).base());
                // id belongs to the entry that remove() destroys, so the key is copied first.
                const std::string key = id;
                if (items.empty()) registry->remove(key);
                // An empty registry leaves the scene's list; fileArea registers it again with the
                // next record. The erasures invalidate the loops' iterators, so the method must
                // return after this and not go on searching.
                if (registry->empty()) areaBorders.erase(std::next(reg).base());
                dispatchEventWith(EVENT_REMOVE_AREA, false, o);
                return;
            }
        }
    }
}

void KWorld::updateBorderObject(const Value& o) {
    // The copy owns the sprites, so one that leaves persons during a check stays valid until the
    // loop ends.
    const std::vector<std::shared_ptr<KGameSprite>> list = persons;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (!(*it)->isDisposing()) (*it)->checkWorldBorder(o);
}

bool KWorld::setAreaState(const std::string& id, int type) {
    bool found = false;
    if (bgSp)
        for (KWorldBackground* layer : bgSp->layers()) {
            const Value list = layer->areaObject.get(std::string_view(id));
            if (!layer->areaObject.has(std::string_view(id)) || !list.isArray()) continue;
            found = true;
            // Type 0 disables and any other value enables, for each record with this id in each
            // layer.
            for (const Value& r : list.asArray()->items()) r.set("disable", type == 0);
        }
    // The persons are checked once, after all layers have changed, so they never meet a
    // half-switched state.
    if (found) updateBorderObject();
    return found;
}

void KWorld::addBgAreaPoint(const Value& km, const Value& o, const std::string& name) {
    // A later area with the same name replaces the earlier one. As areaHandle goes from last to
    // first, the area nearest the front of a clip's list wins.
    bgAreaPoints_[name] = Value::object({{"km", km}, {"o", o}});
}

Value KWorld::getBgAreaByName(const std::string& name) const {
    auto it = bgAreaPoints_.find(name);
    return it == bgAreaPoints_.end() ? Value::null() : it->second;
}

std::optional<pf::gpu::Point> KWorld::getBgAreaPoint(const std::string& name) const {
    const Value point = getBgAreaByName(name);
    if (point.isNull()) return std::nullopt;
    const Value o = point.get("o");
    // The clip named by the area itself comes first, because the area's x and y belong to it; the
    // clip it was filed from is the fallback.
    auto clip = o.get("km").asHost<pf::gpu::DisplayObject>();
    if (!clip) clip = point.get("km").asHost<pf::gpu::DisplayObject>();
    if (!clip) return std::nullopt;
    // The middle of the area, with the size cut to a whole number before halving: x 10 and w 25
    // give 10 + 12 = 22. The result is in global coordinates.
    const double cx = o.get("x").toNumber() + (o.get("w").toInt32() >> 1);
    const double cy = o.get("y").toNumber() + (o.get("h").toInt32() >> 1);
    return clip->localToGlobal({cx, cy});
}

void KWorld::updateFloor(const Value& km) {
    if (!bgSp) return;
    const std::vector<KWorldBackground*> layers = bgSp->layers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) (*it)->updateFloor(km);
}

void KWorld::releaseAreas() {
    // An area and its record name each other (and the record its clip, whose
    // library holds the area): the pair is broken so all of them go.
    const auto release = [](const Value& r) {
        const Value area = r.get("o");
        if (area.isObject()) {
            area.remove(Value("setObj"));
            area.remove(Value("ico"));
            area.remove(Value("tobj"));
        }
        // These lists refer to sprites, so they are dropped as well and a record that outlives the
        // scene's lists does not hold on to them.
        r.remove(Value("inD"));
        r.remove(Value("parr"));
    };
    for (const Value& registry : areaBorders)
        if (const pf::Object* ids = registry.objectPtr())
            for (const auto& [id, list] : *ids)
                if (const pf::Array* records = list.arrayPtr())
                    for (const Value& r : records->items()) release(r);
    // Records taken out by removeArea are in no registry any more, so the loop above does not
    // reach them.
    for (const Value& r : removedAreas_) release(r);
    removedAreas_.clear();
    areaBorders.clear();
    // Renewed as an empty array and not null, because addFloorSoundArea adds only to an array.
    floorSoundV = Value::array();
    bgAreaPoints_.clear();
}

// Changes alpha and not visibility. updateObj tests visible(), so hiding an icon this way does not
// disable a record. An id without a display of that name is passed over.
void KWorld::hideIconsAtStart() {
    for (const Value& registry : areaBorders)
        if (const pf::Object* ids = registry.objectPtr())
            for (const auto& [id, list] : *ids)
                if (holds(id, "ico"))
                    if (auto* d = Util::findDisplayByName(this, id)) d->setAlpha(0);
}
