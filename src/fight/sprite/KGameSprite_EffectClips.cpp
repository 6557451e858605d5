// KGameSprite: effect clips and the blade light. The sprite makes short
// clips of engine movie libraries for what happens to it (a lasting
// effect's clip, a spark, stun stars), sizes them to its body box, lists
// them by name so they can be found and ended, fades the clip of a timed
// row, attaches clips that stand beside it in the scene layer, runs the kill
// effect (the whole scene stands still with the camera on the sprite) and
// switches its blade light between the plain form and its damage type's.
#include <algorithm>
#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "hanzi/PinYinUtil.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

bool has(const Value& o, std::string_view key) { return o.isObject() && o.has(key); }

// Empty text counts as missing and gives the default. Infinity is not filtered out.
double numOr(const Value& v, double def) {
    if (v.isNullish() || v.toString().empty()) return def;
    const double n = v.toNumber();
    return std::isnan(n) ? def : n;
}

// Fades compare this with the start times kept in rows. The timer's clock is preferred, and the
// movie clock serves when no timer exists.
double wallNow() {
    KSetTimeout* t = KSetTimeout::instance();
    return t ? t->getNow() : KMovieClip::nowMs();
}

// Half of a difference: cut to a whole number, then halved rounding down.
double half(double d) { return std::floor(std::trunc(d) / 2); }

// The topmost child of a fresh clip whose alpha is 0: the part that is to
// cover the body box.
std::shared_ptr<pf::gpu::DisplayObject> sizingChild(KMovieClip& km) {
    for (int i = km.numChildren() - 1; i >= 0; --i) {
        auto c = km.getChildAt(i);
        if (c && c->alpha() == 0) return c;
    }
    return nullptr;
}

}  // namespace

// Loading is asynchronous: the clip is made later, when the asset manager calls back into
// loadEffectRet with the library and these options. Nothing is returned to the caller.
void KGameSprite::showEffect(const std::string& model, const std::string& dir, const Value& cs) {
    std::string file = model;
    if (!file.ends_with(".kmc")) file += ".kmc";
    // The load can outlast the sprite, so the callback holds it weakly and does nothing once it is
    // gone or being disposed.
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    KAssetManager& assets = KAssetManager::getInstance();
    assets.addLoad(file, Value(dir), pf::Fn::make([weak](const Value& lib, const Value& options) {
                       auto self = std::static_pointer_cast<KGameSprite>(weak.lock());
                       if (self && !self->isDisposing()) self->loadEffectRet(lib, options);
                   }),
                   cs.isNullish() ? Value::object() : cs);
    assets.loadStart();
}

// The immediate counterpart of showEffect: the library is already there, given by name or as an
// object, and the finished clip is returned. Null means that no library was found or no clip could
// be made.
std::shared_ptr<KMovieClip> KGameSprite::showEffectLib(const Value& libIn, const std::string& mcName, double scale,
                                                       double y, const Value& property, bool isCheckDir) {
    const Value lib = libIn.isString() ? KAssetManager::getInstance().getLibObj(libIn.toString()) : libIn;
    if (lib.isNullish()) return nullptr;
    Value cs = Value::object({{"isCheckDir", isCheckDir}});
    // A scale of 1 is left out on purpose: placeEffect centres a clip that has a scale, and
    // without one goes on to the clip's sizing child or stretches it over the box.
    if (scale != 1) cs.set("scale", Value(scale));
    if (!std::isnan(y)) cs.set("y", Value(y));
    if (auto* keys = property.objectPtr()) {
        for (const auto& [key, value] : *keys) {
            // The property's scale replaces the argument's, since it is set later. Other keys pass
            // through unchanged as placement and look options.
            if (key == "缩放") cs.set("scale", Value(value.toNumber()));
            else if (key == "方向") cs.set("dir", Value(value.toNumber()));
            else cs.set(std::string_view(key), value);
        }
        // Removed after the loop, because removing during it would disturb the iteration. The
        // caller's property object loses both keys.
        property.remove(Value("缩放"));
        property.remove(Value("方向"));
    }
    // Set last, so a key of the same name in the property cannot replace the requested clip.
    cs.set("mcName", Value(mcName));
    return loadEffectRet(lib, cs);
}

void KGameSprite::showEffectByObj(const Value& oIn) {
    if (!oIn.isObject() || oIn.get("lib").isNullish()) return;
    // The options are renamed and extended below, so a copy keeps the caller's row as it was.
    Value o = Util::clone(oIn);
    if (has(o, "mc")) {
        o.set("mcName", o.get("mc"));
        o.remove(Value("mc"));
    }
    std::string dir = o.get("dir").isNullish() ? std::string() : o.get("dir").toString();
    if (dir.empty()) dir = "effect";
    // Type 1 makes loadEffectRet put the clip into the scene at the sprite's place instead of onto
    // its body.
    o.set("type", Value(1));
    // Converted before the check below, so the check sees the name that is really loaded.
    const std::string lib = PinYinUtil::toPinyin(o.get("lib").toString());
    // Names from content stay inside the resource folders.
    for (const std::string& part : {lib, dir})
        if (part.find("..") != std::string::npos || part.find_first_of("/\\:") != std::string::npos ||
            part.find('\0') != std::string::npos) {
            Log::debug("showEffectByObj:" + part, Log::ERROR);
            return;
        }
    showEffect(lib, dir, o);
}

// Builds the clip, forwards its boxes, lists it by name, sets its look and then places it in one
// of two ways. Type 1 stands free in the scene; anything else becomes a child of the sprite,
// fitted to its body box by placeEffect.
std::shared_ptr<KMovieClip> KGameSprite::loadEffectRet(const Value& lib, const Value& csIn) {
    if (lib.isNullish() || isDisposing()) return nullptr;
    Value cs = csIn.isObject() ? csIn : Value::object();
    const bool free = cs.get("type").toNumber() == 1;
    KMovieClipOptions options;
    // A clip on the body starts from library scale 1, as placeEffect works out its size.
    options.set_libScale = free ? NaN : 1;
    Value init = Value::object();
    if (!std::isnan(maxEffectScale)) init.set("maxEffectScale", Value(maxEffectScale));
    if (!std::isnan(volumeScale())) init.set("volumeScale", Value(volumeScale()));
    options.initObj = init;
    auto km = KMovieClip::create(lib, cs.get("mcName").isNullish() ? std::string() : cs.get("mcName").toString(), 1,
                                 options);
    if (!km) return nullptr;
    // The row the clip plays for; a held row's clip is ended by its effect.
    const Value row = cs.get("o");
    cs.remove(Value("o"));
    // A held row has a duration (numTime) but no num. It gets a reference to the clip, by which
    // its effect can end it.
    const bool heldRow = row.isObject() && row.get("num").isNullish() && !row.get("numTime").isNullish();
    if (heldRow) row.set("km", Value(std::static_pointer_cast<pf::Host>(km)));
    // Boxes drawn in the clip act as the sprite's own.
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    // The listeners belong to the clip, so a raw pointer is valid while they run; a shared one
    // would make the clip keep itself alive.
    KMovieClip* raw = km.get();
    km->addEventListener(KMovieClip::EVENT_AREA, [weak, raw](pf::gpu::Event&) {
        if (auto self = std::static_pointer_cast<KGameSprite>(weak.lock()))
            self->dispatchEventWith(KMovieClip::EVENT_EFFECT_AREA, false,
                                    Value(std::static_pointer_cast<pf::Host>(raw->sharedFromThis())));
    });
    // So are the boxes of the clips nested in it, which the clip passes on.
    km->addEventListener(KMovieClip::EVENT_EFFECT_AREA, [weak](pf::gpu::Event& e) {
        if (auto self = std::static_pointer_cast<KGameSprite>(weak.lock()))
            self->dispatchEventWith(KMovieClip::EVENT_EFFECT_AREA, false, e.data());
    });
    // Listed by name until it is disposed.
    const std::string name = cs.get("name").isNullish() ? km->mcName() : cs.get("name").toString();
    // The list holds weak references, so being findable by name does not keep a clip alive.
    effectCatch_[name].push_back(km);
    km->addEventListener(KMovieClip::EVENT_MC_DISPOSE, [weak, raw, name](pf::gpu::Event&) {
        auto self = std::static_pointer_cast<KGameSprite>(weak.lock());
        if (!self) return;
        auto it = self->effectCatch_.find(name);
        if (it == self->effectCatch_.end()) return;
        // Expired entries are swept out along with this clip. The name goes with its last entry.
        std::erase_if(it->second, [raw](const std::weak_ptr<KMovieClip>& w) {
            auto c = w.lock();
            return !c || c.get() == raw;
        });
        if (it->second.empty()) self->effectCatch_.erase(it);
    });
    km->obj = Value::object({{"mcType", "effect"}, {"name", name}, {"back", cs.get("back")}});
    if (has(cs, "b")) km->setBlendMode(Util::getBlendMode(cs.get("b").toString()));
    if (has(cs, "col")) km->color(cs.get("col").toNumber());
    // A fade needs a held row, because its times come from that row. Without one, a plain `al` is
    // set once.
    if (heldRow && has(cs, "eal")) {
        const double al = numOr(cs.get("al"), 1), eal = cs.get("eal").toNumber();
        // Alpha is worked out from the clock on each frame rather than stepped, so dropped frames
        // do not make the fade run late.
        auto fade = [raw, row, al, eal] { raw->setAlpha(effectFadeAlpha(row, al, eal, wallNow())); };
        km->addEventListener(KMovieClip::EVENT_ENTER_FRAME, [fade](pf::gpu::Event&) { fade(); });
        // Run once straight away, so the clip does not show at full alpha before its first frame
        // event.
        fade();
    } else if (has(cs, "al")) {
        km->setAlpha(cs.get("al").toNumber());
    }
    const auto start = [&km] {
        // A clip with a start label begins there; others play from where they stand.
        if (km->getIsExistLabel("开始")) km->gotoAndPlayLabel("开始");
        else km->play();
    };
    if (free) {
        km->setX(x());
        km->setY(superY());
        KWorld* w = world();
        // The floor layer is used when asked for and present, otherwise the sprite's own parent.
        // Either way the clip does not follow the sprite afterwards.
        if (has(cs, "地面") && w && w->floorSp) w->floorSp->addChild(km);
        else if (parent()) parent()->addChild(km);
        start();
        return km;
    }
    // A held clip must last as long as its effect, so it is not marked to dispose of itself when
    // it completes.
    if (!heldRow) km->completeDispose = true;
    // Placed before it starts, so the measurements are taken before playback can jump to the start
    // label.
    placeEffect(*km, cs);
    start();
    // Turned after placing, because the placement sets scaleX itself.
    if (cs.get("isCheckDir").toBoolean() && direction() == -1) km->turnDirection();
    km->setName("kgame_effect");
    if (!cs.get("back").isNullish()) addChildAt(km, 0);
    else addChildAt(km, numChildren());
    return km;
}

// Moves in a straight line from al to eal over the row's duration. With al 1, eal 0, start 1000,
// length 2000 and now 1500 the result is 0.75. Times outside the span are clamped to its ends.
double KGameSprite::effectFadeAlpha(const Value& row, double al, double eal, double now) {
    // The src values win over the row's current ones. A row without a start counts as starting now
    // and so gives al.
    const double start = numOr(row.get("srcStartTime"), numOr(row.get("startTime"), now));
    const double length = numOr(row.get("srcNumTime"), numOr(row.get("numTime"), 0));
    // Without a duration the fade counts as finished, which also avoids a division by zero.
    if (length <= 0) return eal;
    return al + (eal - al) * std::clamp((now - start) / length, 0.0, 1.0);
}

// Chooses one of three fits: an explicit scale centres the clip, a child with alpha 0 is laid over
// the box, and otherwise the whole clip is stretched to the box. Without a body box the clip keeps
// its own size and position.
void KGameSprite::placeEffect(KMovieClip& km, const Value& cs) {
    const Value box = getUnderattackAreaObj(false);
    if (!box.isObject()) return;
    const double bx = box.get("x").toNumber(), by = box.get("y").toNumber();
    const double w = box.get("w").toNumber(), h = box.get("h").toNumber();
    Value other = km.mcObj().get("property").get("other");
    if (other.isString()) {
        other = Util::formatParams(other);
        // The parsed form replaces the text, so this property need not be parsed again.
        km.mcObj().get("property").set("other", other);
    }
    // The first number found wins, in the order s, scale, then the clip's own scale and s. NaN
    // leads to the other two fits.
    double f = numOr(cs.get("s"), numOr(cs.get("scale"), numOr(other.get("scale"), numOr(other.get("s"), NaN))));
    enum { Centred, BySizing, AtCorner } place = Centred;
    std::shared_ptr<pf::gpu::DisplayObject> child;
    if (!std::isnan(f)) {
        const double sx = std::abs(scaleX()), sy = std::abs(scaleY());
        const double W = w * sx, H = h * sy;
        // Fits the clip to the shorter side of the box as seen in the scene. A 40 by 100 box on a
        // sprite scaled by 2 is 80 by 200, so a 40 wide clip gets k = 2. Dividing by the sprite's
        // scale below makes that 1, since the clip is its child and inherits the 2.
        const double k = W > H ? H / km.height() : W / km.width();
        // A clip without width or height gives no finite factor and keeps its scale.
        if (std::isfinite(k)) {
            km.setScaleX(k * f / sx);
            km.setScaleY(k * f / sy);
        }
    } else if ((child = sizingChild(km))) {
        place = BySizing;
        if (has(cs, "ss")) {
            // With `ss` the width alone decides and the proportions stay: box width 40, ss 1.5 and
            // a child 20 wide give 3 on both axes. Without it each axis is stretched on its own.
            km.setScaleX(w * cs.get("ss").toNumber() / child->width());
            km.setScaleY(std::abs(km.scaleX()));
        } else {
            km.setScaleX(w / child->width());
            km.setScaleY(h / child->height());
        }
    } else {
        place = AtCorner;
        km.setWidth(w);
        km.setHeight(h);
    }
    // Done before the measuring below; -1 mirrors the clip.
    if (has(cs, "dir")) km.setScaleX(km.scaleX() * cs.get("dir").toNumber());
    const pf::gpu::Rectangle own = km.getBounds(&km);
    switch (place) {
    case Centred:
        // Own bounds starting at 0 mean the origin is the left edge, so half the spare width is
        // added; otherwise the origin itself goes to the middle. With bx -20, w 40 and a clip 30
        // wide, x is -15 in the first case and 0 in the second.
        km.setX(own.x == 0 ? bx + half(w - km.width()) : bx + half(w));
        if (has(cs, "y")) km.setY(by - km.height());
        else km.setY(own.y == 0 ? by + half(h - km.height()) : by + half(h));
        break;
    case BySizing: {
        const double ax = std::abs(km.scaleX()), ay = std::abs(km.scaleY());
        // Subtracting the scaled child offset brings the child, not the clip's origin, to the box
        // corner. The half difference then centres a child larger or smaller than the box: 40
        // against 60 shifts it by -10.
        km.setX(bx - child->x() * ax + half(w - child->width() * ax));
        km.setY(by - child->y() * ay + half(h - child->height() * ay));
        break;
    }
    case AtCorner:
        km.setX(bx);
        km.setY(by);
        break;
    }
}

// Gives null, not an empty list, when no listed clip is alive any more.
Value KGameSprite::getEffectByName(const std::string& name) const {
    auto it = effectCatch_.find(name);
    if (it == effectCatch_.end()) return Value::null();
    Value list = Value::array();
    for (const auto& w : it->second)
        if (auto c = w.lock()) list.asArray()->push(Value(std::static_pointer_cast<pf::Host>(c)));
    return list.asArray()->length() ? list : Value::null();
}

void KGameSprite::disposeEffectByName(const std::string& name) {
    auto it = effectCatch_.find(name);
    if (it == effectCatch_.end()) return;
    // Copied and unlisted before any clip is ended, because disposing fires the listener from
    // loadEffectRet, which edits the same list.
    std::vector<std::weak_ptr<KMovieClip>> list = it->second;
    effectCatch_.erase(it);
    for (auto c = list.rbegin(); c != list.rend(); ++c) {
        auto km = c->lock();
        if (!km) continue;
        try {
            // A clip with an ending label plays that part out and disposes of itself afterwards.
            // By then it can no longer be found by name.
            if (km->getIsExistLabel("销毁")) {
                km->completeDispose = true;
                km->gotoAndPlayLabel("销毁");
            } else {
                km->dispose();
                km->removeFromParent();
            }
        } catch (...) {
        }
    }
}

// Attached clips are siblings of the sprite, not children, so flushPastPosition has to move them
// along. Attaching the same clip twice has no effect.
void KGameSprite::addEffect(const std::shared_ptr<pf::gpu::DisplayObject>& km, bool isBehind, const Value& o) {
    if (!km) return;
    for (const auto& a : addEffectCatch_)
        if (a.km.lock() == km) return;
    if (auto* p = parent()) {
        const int index = p->getChildIndex(this);
        // Inserting at the sprite's own index moves the sprite one up, which leaves the clip
        // directly behind it.
        if (isBehind) p->addChildAt(km, std::max(0, index));
        else if (index + 1 >= p->numChildren()) p->addChild(km);
        else p->addChildAt(km, index + 1);
    }
    if (auto clip = std::dynamic_pointer_cast<KMovieClip>(km)) {
        clip->jScale(jScale());
        // Mirrored only when clip and sprite face different ways, so a clip already facing right
        // is not flipped back.
        if ((gameDirection() < 0) != (clip->scaleX() < 0)) clip->setScaleX(-clip->scaleX());
        std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
        pf::gpu::DisplayObject* raw = km.get();
        clip->addEventListener(KMovieClip::EVENT_MC_DISPOSE, [weak, raw](pf::gpu::Event&) {
            if (auto self = std::static_pointer_cast<KGameSprite>(weak.lock()))
                std::erase_if(self->addEffectCatch_, [raw](const AttachedEffect& a) { return a.km.lock().get() == raw; });
        });
    }
    // The body height is stored at this moment, so the clip keeps its level when the sprite's box
    // changes later.
    addEffectCatch_.push_back({km, o, getAreaHeight(), isBehind});
    flushPastPosition();
}

// Takes the clip off the display and off the list without disposing of it; that stays with the
// caller. A clip that is not attached is ignored.
void KGameSprite::removeEffect(const std::shared_ptr<pf::gpu::DisplayObject>& km) {
    auto it = std::find_if(addEffectCatch_.begin(), addEffectCatch_.end(),
                           [&km](const AttachedEffect& a) { return a.km.lock() == km; });
    if (it == addEffectCatch_.end()) return;
    km->removeFromParent();
    addEffectCatch_.erase(it);
}

void KGameSprite::flushPastPosition(double delay) {
    if (delay != 0) {
        // Delayed calls are merged: while one is waiting, further ones are dropped and do not push
        // it back.
        if (pastFlushTimer_ != 0) return;
        later(pastFlushTimer_, delay, [this] { flushPastPosition(0); }, false);
        return;
    }
    // An immediate flush does the work of a waiting one, so the waiting timer is cancelled.
    if (pastFlushTimer_ != 0)
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(pastFlushTimer_);
    pastFlushTimer_ = 0;
    if (const auto* stuck = pastArr.arrayPtr()) {
        // A copy, because moving a held sprite may change pastArr.
        const std::vector<Value> held = stuck->items();
        for (const Value& v : held) {
            auto kg = v.asHost<KGameSprite>();
            // A sprite being pulled in has no paste record and is skipped.
            if (!kg || kg->isDisposing() || kg->pastObj.isNullish()) continue;
            try {
                kg->flushThisPastPosition();
            } catch (const std::exception& e) {
                Log::debug(std::string("flushPastPosition:") + e.what(), Log::ERROR);
            }
        }
    }
    const double ix = std::isnan(icoX) ? 0 : icoX, iy = std::isnan(icoY) ? 0 : icoY;
    for (const AttachedEffect& a : addEffectCatch_) {
        if (auto km = a.km.lock()) {
            // The icon offset is mirrored with the facing: x 300 with icoX 10 facing left gives
            // 290. The height follows floor and jump: floor 400, jump -50 and a stored height of
            // 100 at scale 1 give 250.
            km->setX(x() + ix * gameDirection());
            km->setY(floorY() + jumpY() - a.h * scaleY() + iy);
        }
    }
}

void KGameSprite::effectAreaHandle(const Value& kmValue) {
    auto km = std::dynamic_pointer_cast<KMovieClip>(kmValue.asHost());
    if (!km || isDisposing()) return;
    const pf::Array* boxes = km->getCurrArea().arrayPtr();
    if (!boxes) return;
    Value copies = Value::array();
    for (const Value& box : boxes->items()) {
        // Cloned so that adding `km`, which tells areaHandle the clip a box came from, leaves the
        // clip's own boxes unchanged.
        Value copy = Util::clone(box);
        if (copy.isObject()) copy.set("km", kmValue);
        copies.asArray()->push(copy);
    }
    areaHandle(copies);
}

// ----- the kill effect -----

void KGameSprite::killEffectHandle(const Value& data) {
    KWorld* w = world();
    if (!w || isDisposing()) return;
    // Without a killTime the delay is 0, so the end is due as soon as the timer can run.
    const double killTime = numOr(data.get("p").get("killTime"), 0);
    auto& kill = w->killEffect;
    // A kill effect while one runs extends it: the sprites it stopped stay
    // remembered, so each is restored once.
    if (!kill.running) {
        kill = {};
        kill.running = true;
        std::shared_ptr<KGameSprite> main;
        for (auto it = w->worldSprites.rbegin(); it != w->worldSprites.rend(); ++it) {
            const auto& s = *it;
            if (s->isCameraFollow) {
                // The main follower is held back and appended after the loop, so it is the last
                // entry in followers.
                if (s->isMainFollow()) main = s;
                else kill.followers.push_back(s);
            }
            // Asked before stop, as afterwards no sprite would count as playing. One that already
            // stood still is not recorded.
            if (s->isPlay()) kill.stopped.push_back(s);
            s->stop();
        }
        if (main) kill.followers.push_back(main);
    } else if (kill.timer != 0) {
        // The old timer would end the extended effect too early. The new time counts from now:
        // 1000 extended by another 1000 after 600 ends at 1600.
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(kill.timer);
    }
    kill.sprite = std::static_pointer_cast<KGameSprite>(sharedFromThis());
    w->fanxiang(true, 0, 0.5);
    // The followers were recorded above, so the camera can be cleared and given to this sprite
    // alone.
    w->removeAllFollowCameraDisplay();
    follow();
    cameraScale(2);
    // Held weakly, so a timer that fires after the world is gone does nothing.
    std::weak_ptr<KWorld> weakWorld = KWorld::instance;
    if (KSetTimeout* t = KSetTimeout::instance())
        kill.timer = t->setTimeout(
            [weakWorld] {
                if (auto world = weakWorld.lock()) world->endKillEffect();
            },
            killTime);
}

// Ends the effect through the same call as the timer, ahead of its time.
void KGameSprite::unKillEffectHandle() {
    if (KWorld* w = world()) w->endKillEffect();
}

// ----- the blade light -----

void KGameSprite::hiddenGlobalEffect(const std::string& geName, bool isHidden) {
    if (geName != "刀光") return KGameMovieClip::hiddenGlobalEffect(geName, isHidden);
    // A sprite without a damage type counts as "phy", which has the plain blade light.
    const std::string type = dam_type.value_or("phy");
    // The plain form is also set when hiding, so a typed light does not stay behind. When shown, a
    // type "fire" gives "fire刀光特效". The base class then handles the hiding or showing itself.
    if (isHidden || type == "phy") setGlobalEffect("刀光", Value("金刀光特效"));
    else setGlobalEffect("刀光", Value(type + "刀光特效"));
    KGameMovieClip::hiddenGlobalEffect(geName, isHidden);
}

bool KGameSprite::isShowDaoguang() const { return !isHiddenGlobalEffect("刀光"); }

void KGameSprite::clearDaoguang() {
    // Runs from the top down, so removing a child does not shift the indices still to be visited.
    // A child that throws is passed over and the rest are still cleared.
    for (int i = numChildren() - 1; i >= 0; --i) {
        try {
            auto c = getChildAt(i);
            if (c && c->name().find("_刀光") != std::string::npos) {
                c->removeFromParent();
                c->dispose();
            }
        } catch (...) {
        }
    }
}
