// KMovieClip: areas, paths and named positions of the shown frame, area
// child clips ("spine_" and "lib:" ids), the position setters and the
// moving particles they drive (emitted at most once per 30 ms of wall
// clock, 10 ms after a move), split and follow emitters, and the
// particle-description elements the composition makes for "粒子_" names.
#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/FollowTileX.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/KPDParticleSystem.h"
#include "engine/movie/KParticle.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BlendMode.h"

namespace {

// A null or undefined id never matches, not even the texts "null" or "undefined". Other ids are
// compared as text, so the number 12 matches "12".
bool looseIdEquals(const pf::Value& id, const std::string& text) {
    if (id.isNullish()) return false;
    return id.toString() == text;
}

}  // namespace

// ----- area lookups -----

pf::Value KMovieClip::getCurrArea(bool isDG, bool isNoClone) {
    // With isDG false the frame's own list is returned as it stands, not a copy, so a caller that
    // edits it edits the frame data. With isDG true a new list is built: child clips first, from
    // the last child to the first, then this clip's own areas. Each level walks its lists
    // backwards, so a child with [a, b] inside a clip with [c, d] gives [a, b, d, c]. The result
    // is null when neither the clip nor a child has an area list.
    pf::Value own = currFrameObj_.isObject() ? currFrameObj_.get("area") : pf::Value::null();
    if (own.isUndefined()) own = pf::Value::null();
    if (!isDG) return own;
    pf::Value result = pf::Value::null();
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* mc = dynamic_cast<KMovieClip*>(it->get());
        if (!mc) continue;
        pf::Value list = mc->getCurrArea(true, isNoClone);
        std::shared_ptr<pf::Array> items = list.asArray();
        if (!items) continue;
        if (result.isNullish()) result = pf::Value::array();
        for (auto r = items->items().rbegin(); r != items->items().rend(); ++r) {
            // The recursive call has already tagged its records with the clip they belong to, so
            // the test keeps the innermost clip as "km" instead of overwriting it with an outer
            // one.
            if (r->isObject() && !r->has("km")) r->set("km", pf::Value(*it));
            result.asArray()->push(*r);
        }
    }
    if (own.isArray()) {
        try {
            // The loop below writes "km" into the records. The clone keeps that tag out of the
            // frame data; with isNoClone the shared records themselves are tagged and keep the tag
            // afterwards.
            pf::Value list = isNoClone ? own : Util::clone(own);
            if (result.isNullish()) result = pf::Value::array();
            std::vector<pf::Value> items = list.asArray()->items();
            pf::Value self = selfValue();
            for (auto r = items.rbegin(); r != items.rend(); ++r) {
                if (r->isObject() && !r->has("km")) r->set("km", self);
                result.asArray()->push(*r);
            }
        } catch (const std::exception& e) {
            Log::debug(std::string("getCurrAreaErr:") + e.what());
        }
    }
    return result;
}

// Collects the records of this clip's own frame that share the id, last one first; child clips are
// not searched. The answer is null, not an empty array, when nothing matches.
pf::Value KMovieClip::getCurrAreaByName(const std::string& name) {
    pf::Value out = pf::Value::null();
    try {
        std::shared_ptr<pf::Array> list = getCurrArea(false).asArray();
        if (!list) return out;
        for (auto r = list->items().rbegin(); r != list->items().rend(); ++r) {
            if (!looseIdEquals(r->get("id"), name)) continue;
            if (out.isNullish()) out = pf::Value::array();
            out.asArray()->push(*r);
        }
    } catch (const std::exception&) {
    }
    return out;
}

pf::Value KMovieClip::getCurrAreaObj() {
    pf::Value list = getCurrArea(false);
    if (!list.isArray()) return pf::Value::null();
    return Util::getAreaObject(list);
}

// Goes through the table built by getCurrAreaObj, so it gives one record per id. Use
// getCurrAreaByName when several areas of the frame may share an id.
pf::Value KMovieClip::getCurrAreaById(const std::string& str) {
    pf::Value table = getCurrAreaObj();
    if (!table.isObject()) return pf::Value::null();
    pf::Value record = table.get(std::string_view(str));
    return record.isObject() ? record : pf::Value::null();
}

// ----- paths and positions -----

pf::Value KMovieClip::getCurrPaths() const {
    if (mcObj_.isNullish()) return pf::Value::null();
    pf::Value paths = mcObj_.get("pathObject");
    if (paths.isNullish()) return pf::Value::null();
    // "pathObject" is keyed by frame number, and a frame without an entry yields null.
    pf::Value list = paths.get(pf::Value(currFrame_));
    return list.isArray() ? list : pf::Value::null();
}

pf::Value KMovieClip::getCurrPathById(const std::string& id) const {
    std::shared_ptr<pf::Array> list = getCurrPaths().asArray();
    if (!list) return pf::Value::null();
    // The search runs from the end, so the last path wins when two share an id.
    for (auto r = list->items().rbegin(); r != list->items().rend(); ++r)
        if (looseIdEquals(r->get("id"), id)) return *r;
    return pf::Value::null();
}

// Accepts "position" either as an object or as JSON text. Text that does not parse to an object
// gives null and is left in place, so it is parsed again at the next call.
pf::Value KMovieClip::positionsOf(const pf::Value& info) {
    if (!info.isObject() || !info.has("position")) return pf::Value::null();
    pf::Value position = info.get("position");
    if (position.isString()) {
        std::optional<pf::Value> parsed = pf::Json::parse(position.toString());
        if (!parsed || !parsed->isObject()) return pf::Value::null();
        position = *parsed;
        // The parsed object replaces the text in the frame info, so later lookups on that frame
        // skip the parsing and share this one object.
        info.set("position", position);
    }
    return position.isObject() ? position : pf::Value::null();
}

pf::Value KMovieClip::getCurrPositionByName(const std::string& name) const {
    pf::Value position = positionsOf(getCurrFrameInfo());
    if (position.isNull()) return pf::Value::null();
    pf::Value point = position.get(std::string_view(name));
    return point.isNullish() ? pf::Value::null() : point;
}

// ----- area child clips -----

std::shared_ptr<pf::gpu::DisplayObject> KMovieClip::areaDisplay(const pf::Value& area) const {
    // The match is on the area record, not on its id, so two areas with the same id keep separate
    // children. A null answer can also mean that the area is known but no display could be made
    // for it.
    for (const AreaChild& c : aoCatch_)
        if (strictEquals(c.area, area)) return c.kcs;
    return nullptr;
}

// Creates the missing child displays for the current areas whose id starts with "spine_" or
// "lib:". Areas already in aoCatch_ are passed over, which makes repeated calls on the same frame
// harmless to existing children. Nothing is removed here; that is left to flushAreaMovieClip and
// disposeAreaChildren.
void KMovieClip::areaMovieClipFlush() {
    std::shared_ptr<pf::Array> list = currArea_.asArray();
    if (!list) return;
    hasAreaTable_ = true;
    // The loop works on a copy of the list, because creating, adding and starting displays runs
    // other code that could change the array.
    const std::vector<pf::Value> areas = list->items();
    for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
        const pf::Value& area = *it;
        if (!area.isObject() || !area.get("id").isString()) continue;
        if (std::any_of(aoCatch_.begin(), aoCatch_.end(), [&](const AreaChild& c) { return strictEquals(c.area, area); }))
            continue;
        const std::string id = area.get("id").toString();
        pf::Value lib = libObj_;
        std::string symbol;
        if (id.starts_with("spine_")) {
            // "spine_hero" asks this clip's own library for "hero".
            symbol = id.substr(6);
        } else if (id.starts_with("lib:")) {
            const std::string rest = id.substr(4);
            // The cut is at the last underscore, so library names may contain underscores but
            // symbols may not: "lib:my_pack_hero" means symbol "hero" of library "my_pack". If
            // that library is not found, the symbol is looked for in this clip's own library.
            const std::size_t cut = rest.rfind('_');
            if (cut == std::string::npos) {
                symbol = id;
            } else {
                symbol = rest.substr(cut + 1);
                KAssetManager* assets = KAssetManager::instance();
                pf::Value named = assets ? assets->getLibObj(rest.substr(0, cut)) : pf::Value::null();
                if (named.isObject()) lib = named;
            }
        } else {
            continue;
        }
        try {
            pf::Value made = Util::newMovieDisplay(lib, pf::Value(symbol));
            std::shared_ptr<pf::gpu::DisplayObject> d =
                made.isHost() ? std::dynamic_pointer_cast<pf::gpu::DisplayObject>(made.asHost()) : nullptr;
            if (!d) {
                // The empty entry marks the area as handled, so later flushes do not try to build
                // it again. An exception leaves no entry, and the area is tried again at the next
                // flush.
                aoCatch_.push_back(AreaChild{area, nullptr});
                continue;
            }
            d->setName(id);
            if (pf::Value b = area.get("b"); b.isString()) {
                try {
                    // A blend mode that is unknown or fails to register is ignored, and the child
                    // is still shown with its default mode.
                    Util::addBlendMode(b.toString());
                    if (pf::gpu::BlendMode::isRegistered(b.toString())) d->setBlendMode(b.toString());
                } catch (const std::exception&) {
                }
            }
            if (area.has("a")) d->setAlpha(area.get("a").toNumber());
            const double w = area.get("w").toNumber();
            const double made_w = d->width();
            // Only the width sets the scale, and both axes get it, so proportions are kept and the
            // area's height has no say. An area 200 wide with a display 100 wide gives 2. The
            // division is skipped for a display without width.
            const double s = made_w != 0 ? w / made_w : 1;
            d->setScaleX(s);
            d->setScaleY(s);
            // Mirroring has to follow the scaling above, since setting the scale afterwards would
            // overwrite the sign.
            if (area.get("xr").toBoolean()) {
                if (auto* movie = dynamic_cast<IMovieDisplay*>(d.get())) movie->turnDirection();
                else d->setScaleX(-d->scaleX());
            }
            if (area.get("yr").toBoolean()) d->setScaleY(-d->scaleY());
            // The child's origin goes to the middle of the area's bottom edge. The shift drops
            // fractions: x 10 and w 101 give 10 + 50 = 60.
            const double x = area.get("x").toNumber() + (pf::Value(w).toInt32() >> 1);
            const double y = area.get("y").toNumber() + area.get("h").toNumber();
            if (auto* movie = dynamic_cast<IMovieDisplay*>(d.get())) {
                movie->setX(x);
                movie->setY(y);
            } else {
                d->setX(x);
                d->setY(y);
            }
            addChild(d);
            if (isPlay_)
                if (auto* movie = dynamic_cast<IMovieDisplay*>(d.get())) movie->play();
            aoCatch_.push_back(AreaChild{area, d});
        } catch (const std::exception&) {
        }
    }
}

// Rebuilds the children of one area id, for instance after its content changed. All entries with
// the id are dropped, then areaMovieClipFlush makes those anew that belong to the current areas;
// entries from other frames are simply gone. Before the first area flush there is nothing to do.
void KMovieClip::flushAreaMovieClip(const std::string& aoID) {
    if (!hasAreaTable_) return;
    bool dropped = false;
    // Counting down keeps the indexes still to be visited valid when an entry is erased.
    for (std::size_t k = aoCatch_.size(); k-- > 0;) {
        if (!looseIdEquals(aoCatch_[k].area.get("id"), aoID)) continue;
        if (aoCatch_[k].kcs) {
            aoCatch_[k].kcs->removeFromParent();
            Util::disposeDisplay(aoCatch_[k].kcs);
        }
        aoCatch_.erase(aoCatch_.begin() + static_cast<std::ptrdiff_t>(k));
        dropped = true;
    }
    if (dropped) areaMovieClipFlush();
}

void KMovieClip::disposeAreaChildren() {
    // The list is moved out first, so code that runs during disposal finds no entries for children
    // that are on their way out.
    std::vector<AreaChild> all = std::move(aoCatch_);
    aoCatch_.clear();
    hasAreaTable_ = false;
    for (AreaChild& c : all) {
        if (!c.kcs) continue;
        c.kcs->removeFromParent();
        Util::disposeDisplay(c.kcs);
    }
}

// ----- moving particles -----

void KMovieClip::cancelMoveParticle(const std::optional<std::string>& name) {
    if (name) return;
    movePeoCatch_.clear();
}

// The table holds weak references, so an emitter that has been destroyed since gives null, just
// like an unknown id.
std::shared_ptr<KParticle> KMovieClip::getSplitParticle(const std::string& id) const {
    auto it = splitParentCatch_.find(id);
    return it == splitParentCatch_.end() ? nullptr : it->second.lock();
}

// Direct children come first; emitters that were handed to the parent are then found through the
// split table.
std::shared_ptr<KParticle> KMovieClip::getParticleByName(const std::string& id) const {
    for (const auto& child : children())
        if (child->name() == id)
            if (auto p = std::dynamic_pointer_cast<KParticle>(child)) return p;
    return getSplitParticle(id);
}

void KMovieClip::setX(double v) {
    if (v == x()) return;
    // A flush still pending from an earlier move runs before the position changes, so its
    // particles belong to the old place and not to the new one.
    if (!std::isnan(delayMovePeoX_)) flushMovePeo();
    pf::gpu::DisplayObject::setX(v);
    try {
        formatFollow();
        flushBindDisplay();
    } catch (const std::exception&) {
    }
    if (!movePeoCatch_.empty() || !ftxCatch_.empty() || !followPeo_.empty()) scheduleMoveFlush(delayMovePeoX_);
}

void KMovieClip::setY(double v) {
    if (v == y()) return;
    if (!std::isnan(delayMovePeoY_)) flushMovePeo();
    pf::gpu::DisplayObject::setY(v);
    try {
        formatFollow();
        flushBindDisplay();
    } catch (const std::exception&) {
    }
    if (!movePeoCatch_.empty()) scheduleMoveFlush(delayMovePeoY_);
}

void KMovieClip::scheduleMoveFlush(double& mark) {
    // The weak reference lets the clip be destroyed while the timer is pending; the callback tests
    // it before touching the raw this pointer. The mark is not reset here but in flushMovePeo.
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    mark = KSetTimeout::getInstance().setTimeout(
        [weak, this] {
            if (weak.expired()) return;
            flushMovePeo();
        },
        10);
}

void KMovieClip::flushMovePeo() {
    if (!stage() || !Util::isShowParticle()) return;
    KSetTimeout& timeouts = KSetTimeout::getInstance();
    // The oldest pending flush of this clip goes; both marks are cleared.
    const double oldest = !std::isnan(delayMovePeoX_) && !std::isnan(delayMovePeoY_)
                              ? std::min(delayMovePeoX_, delayMovePeoY_)
                              : (!std::isnan(delayMovePeoX_) ? delayMovePeoX_ : delayMovePeoY_);
    if (!std::isnan(oldest)) timeouts.clearTimeout(oldest);
    delayMovePeoX_ = delayMovePeoY_ = std::numeric_limits<double>::quiet_NaN();
    const double now = Util::runtime().now();
    // Limits the emission rate: after a flush at 1000, a call at 1020 ends here and one at 1030
    // goes on. The time is stored only by calls that pass, so frequent moves cannot postpone
    // emission forever.
    if (!std::isnan(parentCreatTime_) && now - parentCreatTime_ < 30) return;
    parentCreatTime_ = now;
    pf::gpu::DisplayObjectContainer* holder = parent();
    // Works on a copy, because addStart receives this clip and the list may change while the loop
    // runs.
    const std::vector<pf::Value> configs = movePeoCatch_;
    for (auto it = configs.rbegin(); it != configs.rend() && holder; ++it) {
        const pf::Value& config = *it;
        if (config.has("showCon") && !checkIsShowEffect(config)) continue;
        // The suffix is made once per clip and then kept, so later flushes find the same emitter
        // again among the parent's children. With time 5000.7 and random 0.25 it is "5000_25", and
        // a config "fire" gets the emitter "fire_5000_25". It also keeps apart the emitters of
        // several clips in one parent.
        if (kpTmpName_.empty())
            kpTmpName_ = pf::Value(std::floor(now)).toString() + "_" +
                         std::to_string(static_cast<int>(100 * Util::getRandom()));
        const std::string name = config.get("id").toString() + "_" + kpTmpName_;
        std::shared_ptr<KParticle> emitter;
        for (const auto& child : holder->children())
            if (child->name() == name)
                if ((emitter = std::dynamic_pointer_cast<KParticle>(child))) break;
        // An emitter that became a scene light is found among the lights.
        if (!emitter && KParticle::sceneLights.byName && KParticle::sceneLights.hasScene &&
            KParticle::sceneLights.hasScene())
            if (auto light = KParticle::sceneLights.byName(name); light && !light->isDispose) emitter = light;
        if (!emitter || emitter->isDispose) {
            emitter = std::make_shared<KParticle>();
            emitter->setName(name);
            // The emitter is added here and then moved by splitDisplayParent to the clip's parent,
            // so particles already out do not travel with the clip. Setting x and y to 0
            // afterwards drops the clip's offset but keeps its scale and rotation.
            addChild(emitter);
            splitDisplayParent(emitter);
            emitter->setX(0);
            emitter->setY(0);
            if (config.get("isLight").toBoolean() && KParticle::sceneLights.hasScene &&
                KParticle::sceneLights.hasScene())
                emitter->becomeSceneLight();
        }
        // NaN means that no floor is set yet. The floor is therefore computed once per emitter and
        // does not follow later moves of the clip.
        if (config.get("checkFloor").toBoolean() && std::isnan(emitter->floorY)) setParticleFloor(*emitter);
        emitter->addStart(config, this);
    }
    for (std::size_t k = ftxCatch_.size(); k-- > 0;) ftxCatch_[k]->flushMove();
    for (std::size_t k = followPeo_.size(); k-- > 0;) {
        std::shared_ptr<KParticle> emitter = followPeo_[k].lock();
        // Followers that are gone, off the stage or finishing are dropped from the list here, and
        // from then on the clip no longer moves them.
        if (!emitter || emitter->isDispose || !emitter->stage() || emitter->isBomb || emitter->isLabelModifyDispose) {
            followPeo_.erase(followPeo_.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        // The "x" and "y" in pobj are coordinates inside this clip. They go through global space
        // because the emitter may sit in a different parent with its own transform.
        pf::gpu::Point at{emitter->pobj.get("x").toNumber(), emitter->pobj.get("y").toNumber()};
        at = localToGlobal(at);
        if (emitter->parent()) at = emitter->parent()->globalToLocal(at);
        emitter->setX(at.x);
        emitter->setY(at.y);
    }
}

// ----- split and floor -----

void KMovieClip::splitDisplayParent(const std::shared_ptr<pf::gpu::DisplayObject>& display) {
    // Hands a display over to this clip's parent while keeping it where it would appear inside the
    // clip. Its own scale and rotation are reset first, but its position counts: at x 5 in an
    // unrotated clip at x 100 with scale 2 it lands at 110. Without a parent the display is left
    // untouched.
    pf::gpu::DisplayObjectContainer* holder = parent();
    if (!holder || !display) return;
    display->setScaleX(1);
    display->setScaleY(1);
    display->setRotation(0);
    pf::gpu::Matrix m = display->transformationMatrix();
    m.concat(DisplayObject::transformationMatrix());
    display->setTransformationMatrix(m);
    holder->addChild(display);
}

void KMovieClip::setParticleFloor(KParticle& emitter) {
    pf::gpu::DisplayObjectContainer* holder = parent();
    if (!holder) return;
    // The clip's y is a height in the parent's space, while floorY is in the emitter's own space.
    // A clip at y 300 with an emitter at the parent's origin and scale 2 gives a floorY of 150.
    pf::gpu::Point at = holder->localToGlobal({0, y()});
    emitter.floorY = emitter.globalToLocal(at).y;
}

// ----- particle-description elements -----

bool KMovieClip::composeParticle(int i, const pf::Value& record, const pf::Value& lib, const std::string& instance) {
    Slot& slot = layerObj_[static_cast<std::size_t>(i)];
    auto* current = dynamic_cast<KPDParticleSystem*>(slot.pd.get());
    // The element is kept while the slot asks for the same instance name, so its live particles
    // survive from frame to frame. A different name disposes it and builds a new one.
    if (!current || current->displayLibName() != instance) {
        if (slot.pd) {
            slot.pd->removeFromParent();
            slot.pd->dispose();
        }
        std::shared_ptr<KPDParticleSystem> made = KPDParticleSystem::create(lib, instance);
        // Without a library entry the slot's particle element stays empty and false is returned
        // before the slot's other displays are touched.
        if (made->libObj.isNullish()) {
            made->dispose();
            slot.pd.reset();
            return false;
        }
        made->displayLibName(instance);
        made->img_depth(i);
        slot.pd = made;
        current = made.get();
    }
    current->op = record.get("op");
    const pf::gpu::Matrix m = getObjMatrix(record);
    // Lengths are never negative, so a mirrored matrix does not give a negative scale. A zero
    // length is replaced by 1.
    const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    current->setScaleX(sx == 0 ? 1 : sx);
    current->setScaleY(sy == 0 ? 1 : sy);
    // A quarter turn is taken off the matrix angle: a = 0, b = 2 gives scale 2 and rotation 0,
    // while an unrotated record gives minus 90 degrees.
    current->setRotation(std::atan2(m.b, m.a) - M_PI / 2);
    current->setX(m.tx);
    current->setY(m.ty);
    if (!slot.pd->parent()) addChildToDepth(slot.pd, i);
    // Runs on every composition, also for a kept element, so one halted by stopParticle emits
    // again when its layer returns.
    current->start();
    // A slot shows one kind of content. The other kinds are removed only now, when the particle
    // element is in place.
    removeOwn(slot.img);
    stopAndRemove(slot.mc);
    removeOwn(slot.li);
    removeOwn(slot.c);
    removeOwn(slot.tf);
    return true;
}

// Ends emission but keeps the element in its slot and on its parent, so composeParticle can start
// the same one again. An element without a parent is left alone.
void KMovieClip::stopParticle(Slot& slot) {
    auto* pd = dynamic_cast<KPDParticleSystem*>(slot.pd.get());
    if (!pd || !pd->parent()) return;
    pd->stop();
    // Particles already out live on where the element stood.
}
