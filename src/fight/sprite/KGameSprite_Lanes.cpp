// KGameSprite: its walking line and depth rank, the tests of its border box
// against the scene's named areas (walls push it out, event areas report
// it coming and going, passages let it through walls, lane bans hold it on
// its line), the icon areas it walks into as the main followed sprite, the
// persons a frame's positions split off, and its camera follow.
#include <algorithm>
#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/media/KHitCheck.h"
#include "engine/movie/ExecKScript.h"
#include "fight/combat/GameHitCheck.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/KWorldContent.h"
#include "fight/scene/MutilePersonCamera.h"
#include "fight/sprite/BoxRecords.h"
#include "fight/sprite/CheckFloorY.h"
#include "fight/sprite/JumpLineLogic.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Object.h"
#include "hanzi/PinYinUtil.h"

using namespace fight_detail;

namespace {

using pf::Value;

// A record without a line, or with a null one, holds for all lines.
bool onLine(const Value& r, int line) { return !r.has("line") || r.get("line").isNullish() || r.get("line").toInt32() == line; }

// Every area record of the scene's registries (single or in lists).
template <class F>
void eachRecord(KWorld& w, F&& f) {
    // Registries, entries and lists are copied before the callback runs, since it may call scripts
    // and event listeners that add or remove areas during the walk.
    const std::vector<Value> registries = w.areaBorders;
    for (const Value& registry : registries) {
        const pf::Object* ids = registry.objectPtr();
        if (!ids) continue;
        const std::vector<std::pair<std::string, Value>> entries(ids->begin(), ids->end());
        for (const auto& [id, v] : entries) {
            if (const pf::Array* list = v.arrayPtr()) {
                const std::vector<Value> items = list->items();
                for (const Value& r : items) f(id, r);
            } else if (v.isObject()) {
                f(id, v);
            }
        }
    }
}

// Compares by identity, so two sprites with the same name stay apart. A value that is no list
// holds nobody.
bool holdsSprite(const Value& inD, const KGameSprite* s) {
    if (const pf::Array* a = inD.arrayPtr())
        for (const Value& v : a->items())
            if (v.asHost<KGameSprite>().get() == s) return true;
    return false;
}

// Records keep two corners, and the size is derived from them: x 100 and x2 300 give a width of
// 200.
AreaBox boxOf(const Value& r) {
    AreaBox b;
    b.x = r.get("x").toNumber();
    b.y = r.get("y").toNumber();
    b.x2 = r.get("x2").toNumber();
    b.y2 = r.get("y2").toNumber();
    b.w = b.x2 - b.x;
    b.h = b.y2 - b.y;
    return b;
}

}  // namespace

// ----- the walking line -----

void KGameSprite::line(int v) {
    // A forced line other than 0 overrides what the caller asks for, in each sprite that sets its
    // line.
    if (KWorld::forceLine != 0) v = KWorld::forceLine;
    const bool wasModify = cfy ? cfy->isModifyFloor : false;
    // Raised for the whole change and put back at the end just when the sprite has no current
    // floor.
    if (cfy) cfy->isModifyFloor = true;
    // In a scene: joined to its sprites (a sprite being added takes its line
    // before it joins, and reaches its layer with the scene's refresh).
    KWorld* w = isSetWorld_ ? world() : nullptr;
    if (w && std::none_of(w->worldSprites.begin(), w->worldSprites.end(), [this](const auto& s) { return s.get() == this; }))
        w = nullptr;
    // Must run before line_ changes, because the direction of the move decides the rank. With
    // sprites of depth 3 and 7 on the target line, coming from a lower line gives 8 and from a
    // higher one 2; an empty line gives 1.
    if (w && v != line_) {
        bool any = false;
        int hi = 0, lo = 0;
        for (const auto& s : w->worldSprites) {
            if (s.get() == this || s->line() != v) continue;
            hi = any ? std::max(hi, s->defaultDepth) : s->defaultDepth;
            lo = any ? std::min(lo, s->defaultDepth) : s->defaultDepth;
            any = true;
        }
        defaultDepth = !any ? 1 : v > line_ ? hi + 1 : lo - 1;
    }
    line_ = v;
    if (w) {
        if (cfy) cfy->check();
        const bool twoLines = w->isJumpLine;
        jScale(twoLines && v != 1 ? JumpLineLogic::jumpTargetScale : 1);
        const FloorSprite* layer = twoLines && v != 1 ? w->mosterSp2.get() : w->mosterSp.get();
        // The layers are rebuilt just when the sprite sits in the wrong one for its new line.
        if (parent() != layer) w->flushDepth();
    } else {
        jScale(v == 1 ? 1 : JumpLineLogic::jumpTargetScale);
    }
    if (cfy && currFloor.isNullish()) cfy->isModifyFloor = wasModify;
    // Reports the landing for a sprite that stands on its floor without vertical speed; one in a
    // jump is left to land by itself.
    if (jumpY_ == 0 && !(kml && kml->yp != 0)) onTouchFloor();
}

bool KGameSprite::isMainFollow() const {
    KWorld* w = world();
    return isSetWorld_ && w && w->getIsMainFollow(this);
}

// ----- border box against the scene areas -----

bool KGameSprite::checkNoJumpLine() {
    KWorld* w = world();
    if (!w || !isSetWorld_) return false;
    bool banned = false;
    for (const Value* held : {&u_area, &u_area2}) {
        const pf::Array* list = held->arrayPtr();
        if (!list || banned) continue;
        for (const Value& o : std::vector(list->items())) {
            if (boxType(o) != 1 || areaTypeOf(o) != 3) continue;
            const AreaBox* box = formatArea(o);
            if (!box) continue;
            eachRecord(*w, [&](const std::string&, const Value& r) {
                if (banned || r.get("disable").toBoolean() || !r.get("isNoJumpLine").toBoolean()) return;
                // Bans set for the sprite's own line are passed over; those of another line, or
                // without a line, count.
                if (r.has("line") && !r.get("line").isNullish() && r.get("line").toInt32() == line_) return;
                const AreaBox area = boxOf(r);
                if (GameHitCheck::checkObject(box, &area)) banned = true;
            });
        }
    }
    return banned;
}

// Has two uses. Given an object of areas, it just reports icon areas to the world and returns 0.
// Given anything else, it tests the border boxes, keeps the entering and leaving up to date and
// returns the signed distance by which walls push the sprite.
double KGameSprite::checkWorldBorder(const Value& co, double) {
    KWorld* w = world();
    if (!parent() || !w || disposing_) return 0;
    if (co.isObject()) {
        // Other sprites must not set off icons and portals, so just the main followed one goes on.
        if (!isMainFollow()) return 0;
        const pf::Object* ids = co.objectPtr();
        if (!ids) return 0;
        const std::vector<std::pair<std::string, Value>> entries(ids->begin(), ids->end());
        for (const auto& [id, list] : entries) {
            if (id.find("ico") == std::string::npos && id.find("传送门") == std::string::npos) continue;
            if (const pf::Array* records = list.arrayPtr())
                for (const Value& r : std::vector(records->items()))
                    if (!r.get("disable").toBoolean()) w->checkIco(r, x());
        }
        return 0;
    }
    std::vector<AreaBox> borders;
    for (const Value* held : {&u_area, &u_area2})
        if (const pf::Array* list = held->arrayPtr())
            for (const Value& o : std::vector(list->items()))
                if (boxType(o) == 1 && areaTypeOf(o) == 3)
                    if (const AreaBox* b = formatArea(o)) borders.push_back(*b);
    if (borders.empty() || w->areaBorders.empty()) return 0;
    double r = 0;
    std::optional<bool> inPass;
    // Holds the sprite alive through the walk, since a script or listener called from onAreaIn may
    // drop the last other owner.
    const auto self = std::static_pointer_cast<KGameSprite>(sharedFromThis());
    for (const AreaBox& box : borders) {
        eachRecord(*w, [&](const std::string&, const Value& rec) {
            // The disposed state is tested for each record, as an earlier record's script may have
            // ended the sprite in the middle of the walk.
            if (disposing_ || rec.get("hollow").toBoolean() || rec.get("disable").toBoolean() || !onLine(rec, line_))
                return;
            // The list inside the record remembers who is in the area from one call to the next;
            // comparing it with the present overlap tells entering and leaving apart from staying.
            if (!rec.get("inD").isArray()) rec.set("inD", Value::array());
            const bool entered = holdsSprite(rec.get("inD"), this);
            const bool push = rec.get("isPush").toBoolean(), action = rec.get("isAction").toBoolean();
            // An area that has lost both roles still lets go of a sprite it holds, so that its
            // leaving is reported.
            if (!push && !action) {
                if (entered) onAreaIn(rec, false);
                return;
            }
            const AreaBox area = boxOf(rec);
            if (!GameHitCheck::checkObject(&box, &area)) {
                if (entered) onAreaIn(rec, false);
                return;
            }
            // Comes before the passage test, so a sprite in a passage still sets off event areas
            // although walls do not push it.
            if (action && !entered) onAreaIn(rec, true);
            if (!push) return;
            // Searching for passages walks all areas again, so it is done at the first wall
            // touched and the answer is kept for the rest of this call.
            if (!inPass) inPass = checkIsInPass();
            if (*inPass) return;
            const double d = KHitCheck::crossX(box.x, box.x2, area.x, area.x2);
            // The push of greatest size wins and keeps its sign: 12 followed by -30 gives -30.
            // Pushes are not added up.
            if (std::abs(d) > std::abs(r)) r = d;
        });
    }
    return r;
}

// Changes the membership first, so the script and the listeners already see the new state. Without
// an inD list nothing happens, not even the event.
void KGameSprite::onAreaIn(const Value& o, bool isIn) {
    const Value inD = o.get("inD");
    pf::Array* list = inD.arrayPtr();
    if (!list) return;
    const auto self = std::static_pointer_cast<KGameSprite>(sharedFromThis());
    if (isIn) {
        if (!holdsSprite(inD, this)) list->push(Value(std::static_pointer_cast<pf::Host>(self)));
    } else {
        std::erase_if(list->items(), [this](const Value& v) { return v.asHost<KGameSprite>().get() == this; });
    }
    const Value area = o.get("o");
    // The name is the id after its first underscore, so "area_door_2" becomes "door_2", and an id
    // without one is used whole. It is stored in the area and not worked out again.
    if (!area.has("aName")) {
        const std::string id = area.get("id").isNullish() ? std::string() : area.get("id").toString();
        const std::size_t us = id.find('_');
        area.set("aName", us == std::string::npos ? id : id.substr(us + 1));
    }
    // A record without its area's clip only sends the events.
    if (auto clip = area.get("km").asHost<KMovieClip>(); clip && clip->eck) {
        // An error in the area's script is logged and goes no further, so the event below is still
        // sent.
        try {
            if (auto script = clip->eck->getCurrKScript().asHost()) {
                const Value args[] = {area.get("aName"), Value(isIn), Value(std::static_pointer_cast<pf::Host>(self)), o};
                script->callMethod("onAreaAction", args);
            }
        } catch (const std::exception& e) {
            Log::debug(std::string("onAreaActionErr:") + e.what());
        }
    }
    dispatchEventWith(isIn ? EVENT_WORLD_AREA_IN : EVENT_WORLD_AREA_OUT, false, o);
}

bool KGameSprite::checkIsInPass() {
    KWorld* w = world();
    if (!w) return false;
    // One point stands for the sprite: its x, and half its height above superY. With superY 600
    // and height 181 that is 510, as the shift rounds 90.5 down.
    const double px = x(), py = superY() - (pf::toInt32(height()) >> 1);
    bool inside = false;
    eachRecord(*w, [&](const std::string&, const Value& r) {
        if (inside || !r.get("isPass").toBoolean() || r.get("disable").toBoolean() || !onLine(r, line_)) return;
        inside = KHitCheck::checkHitPoint2(r.get("x").toNumber(), r.get("y").toNumber(), r.get("x2").toNumber(),
                                           r.get("y2").toNumber(), px, py);
    });
    return inside;
}

// Returns the part of the move that was not carried out, so the caller can pass it to the other
// side: asked for 30 and moved by 20, it gives 10. Zero and NaN move nothing and return 0.
double KGameSprite::addOppsitMove(double dx, KGameSprite* checkUser) {
    if (dx == 0 || std::isnan(dx)) return 0;
    const double from = x();
    moveToX(from + dx, 0.2, checkUser);
    return dx - (x() - from);
}

// Both fields must agree: frameComplete plays d_label for a sprite in the air and compares end
// labels with defaultWait.
void KGameSprite::setDefaultWait(const std::string& label) {
    d_label = label;
    defaultWait = label;
    wait();
}

// The sprite's own move, which clamps it at the borders even where it stands
// (a person's own move does nothing for an unchanged x).
void KGameSprite::checkBorderWorld() { KGameSprite::moveToX(x()); }

// ----- persons split off from frame positions -----

Value KGameSprite::checkPosition(const Value& position, bool isSpawn) {
    // Text is parsed as JSON, and anything that does not give an object returns null. Without
    // isSpawn the positions are just returned and nobody is split off.
    Value obj = position;
    if (position.isString()) {
        std::optional<Value> parsed = pf::Json::parse(position.toString());
        if (!parsed || !parsed->isObject()) return Value::null();
        obj = *parsed;
    }
    const pf::Object* keys = obj.objectPtr();
    if (!keys || !isSpawn) return obj;
    const std::vector<std::pair<std::string, Value>> entries(keys->begin(), keys->end());
    for (const auto& [key, p] : entries) {
        // The marker must not stand at the very start: "a_mc3" splits off a person and "_mc3" does
        // not.
        const std::size_t mc = key.find("_mc"), lib = key.find("_lib");
        if ((mc != std::string::npos && mc > 0) || (lib != std::string::npos && lib > 0)) checkSeparate(key, p);
    }
    return obj;
}

void KGameSprite::checkSeparate(const std::string& key, const Value& p) {
    KWorld* w = world();
    if (!w || disposing_) return;
    // The key is cut at underscores and the piece before the first is ignored. "p_mcboss_标签走"
    // gives the symbol "boss" and the label "走", with no library named. An unknown piece is
    // skipped, and of two alike the later wins.
    std::string symbol, libName, label;
    std::size_t start = key.find('_');
    while (start != std::string::npos) {
        const std::size_t end = key.find('_', start + 1);
        const std::string piece = key.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        if (piece.rfind("mc", 0) == 0) symbol = piece.substr(2);
        else if (piece.rfind("lib", 0) == 0) libName = PinYinUtil::toPinyin(piece.substr(3));
        else if (piece.rfind("标签", 0) == 0) label = piece.substr(std::string("标签").size());
        start = end;
    }
    // Without a library piece the sprite's own library is used. The symbol must exist in it, and
    // this sprite itself must have "待机", or nobody is created.
    const Value lib = libName.empty() ? libObj() : KAssetManager::getInstance().getLibObj(libName);
    if (!lib.isObject() || !lib.get("mcObjs").has(std::string_view(symbol)) || !getIsExistLabel("待机")) return;
    auto person = Util::newPerson(lib, Value(symbol), Value::null()).asHost<KGameSprite>();
    if (!person) return;
    // Into the parent layer; a sprite not yet placed in its layer (depth
    // sorts come later) maps through its own transform alone.
    const pf::gpu::Point mine = localToGlobal({p.get("x").toNumber(), p.get("y").toNumber()});
    const pf::gpu::Point at = parent() ? parent()->globalToLocal(mine) : mine;
    person->group(group());
    const bool twoLines = w->isJumpLine;
    // Raised just while the person is added. The scene's own value is back before flushDepth, so
    // the layers are sorted by that one.
    w->isJumpLine = true;
    w->addPerson(person, line_);
    w->isJumpLine = twoLines;
    w->flushDepth();
    person->setX(at.x);
    person->setFloorY(y_);
    person->setName(name());
    // Without fightInit the model object itself serves as the fight data; with it, the data this
    // sprite already holds is handed on.
    const Value data = mo.get("fightInit").isNullish() ? mo : fightData_;
    if (!data.isNullish()) person->setFightData(data);
    // The new person takes its facing from the clip's direction, where any value but 1 means -1,
    // and is turned just if it differs.
    const int facing = mcObj().get("direction").toInt32() == 1 ? 1 : -1;
    if (person->gameDirection() != facing) person->turnDirection(true);
    if (isCameraFollow) person->follow();
    person->isCheckBorder = isCheckBorder;
    person->isCheckWorldBorder = isCheckWorldBorder;
    if (!label.empty()) person->gotoAndPlayLabel(label);
    // Stands last because starting a label can set the jump back to 0. The floor is this sprite's
    // own, and the rest becomes the jump: at.y 420 over a floor of 500 gives -80, so the person
    // appears above the floor.
    person->jumpY(at.y - y_);
}

// ----- the camera follow -----

void KGameSprite::follow(double followSpeed, double tween, bool isSetDefault) {
    if (KWorld* w = world(); w && isSetWorld_)
        w->addFollowCameraDisplay(std::static_pointer_cast<KGameSprite>(sharedFromThis()), followSpeed, tween,
                                  isSetDefault);
    // Set even when no world took the sprite in, so the wish to follow is kept apart from being
    // registered.
    isCameraFollow = true;
}

void KGameSprite::stopFollow() {
    if (KWorld* w = world()) w->removeFollowCameraDisplay(this);
    isCameraFollow = false;
}

void KGameSprite::checkWorldCamera(bool b) {
    if (b == isCheckWorldCamera_) return;
    KWorld* w = world();
    // Leaves the flag unchanged without a world, so that the same call made later still registers
    // the sprite.
    if (!w) return;
    isCheckWorldCamera_ = b;
    if (b) w->addCheckCamera(std::static_pointer_cast<KGameSprite>(sharedFromThis()));
    else w->removeCheckCamera(this);
}

double KGameSprite::getTop() {
    KWorld* w = world();
    const double s = w && w->kwc ? w->kwc->scaleY() : 1;
    // Scales the height by the scene's zoom and adds a small offset: superY 600, height 200, zoom
    // 0.5 and randMathNum 1 give 600 - 100 - 4 = 496.
    return superY() - height() * s - 4 * (w ? w->randMathNum : 0);
}

void KGameSprite::afterMove(bool) {
    if (disposing_ || !isSetWorld_) return;
    // Held sprites and attached clips follow the carrier.
    if (pastArr.isArray() || !addEffectCatch_.empty()) flushPastPosition();
    // Needs both flags: isCameraFollow is set by follow and stopFollow, and isFollowCamera can
    // hold the camera back without ending the follow.
    if (isCameraFollow && isFollowCamera)
        if (KWorld* w = world()) w->flushCamera();
}

// ----- script face -----

void KGameSprite::laneMembers(pf::Members<KGameSprite>& t) {
    using S = KGameSprite;
    // Gives script callers null from the methods that return nothing.
    auto none = [] { return Value::null(); };
    // The table is moved through the chain and assigned back, so entries added before are kept.
    // Arguments that a script leaves out take the defaults given here, such as 0.2 and 2 for
    // follow.
    t = std::move(t)
            .field("isMainFollow", [](const S& s) { return Value(s.isMainFollow()); })
        .field("cameraX", [](const S& s) { return Value(s.cameraX()); })
        .field("cameraY", [](const S& s) { return Value(s.cameraY()); })
        .method("checkNoJumpLine", [](S& s, const pf::Args&) { return Value(s.checkNoJumpLine()); })
        .method("checkWorldBorder", [](S& s, const pf::Args& a) { return Value(s.checkWorldBorder(a.val(0), a.num(1, -1))); })
        .method("onAreaIn",
                [none](S& s, const pf::Args& a) {
                    s.onAreaIn(a.val(0), a.boolean(1));
                    return none();
                })
        .method("checkIsInPass", [](S& s, const pf::Args&) { return Value(s.checkIsInPass()); })
        .method("addOppsitMove",
                [](S& s, const pf::Args& a) {
                    return Value(s.addOppsitMove(a.num(0, 0), a.at(1).asHost<KGameSprite>().get()));
                })
        .method("setDefaultWait",
                [none](S& s, const pf::Args& a) {
                    s.setDefaultWait(a.str(0));
                    return none();
                })
        .method("checkBorderWorld",
                [none](S& s, const pf::Args&) {
                    s.checkBorderWorld();
                    return none();
                })
        .method("checkPosition", [](S& s, const pf::Args& a) { return s.checkPosition(a.val(0)); })
        .method("follow",
                [none](S& s, const pf::Args& a) {
                    s.follow(a.num(0, 0.2), a.num(1, 2), a.boolean(2));
                    return none();
                })
        .method("stopFollow",
                [none](S& s, const pf::Args&) {
                    s.stopFollow();
                    return none();
                })
        .method("checkWorldCamera",
                [none](S& s, const pf::Args& a) {
                    s.checkWorldCamera(a.boolean(0));
                    return none();
                })
        .method("getTop", [](S& s, const pf::Args&) { return Value(s.getTop()); });
}
