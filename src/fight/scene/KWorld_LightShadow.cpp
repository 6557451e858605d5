// KWorld: the light-shadow sources of the scene's movies (the light blend
// near the camera, the sprites' cast shadows) and the sprite shadows'
// textures and scene-wide refresh.
#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/LightShadow.h"
#include "fight/scene/StageLight.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/TextureValue.h"

namespace {

// Rounded down to a whole number, so that flushShadowPosition() can tell by plain equality that
// two calls fall on the same stamp.
double wallNow() {
    KSetTimeout* t = KSetTimeout::instance();
    return std::floor(t ? t->getNow() : Util::timestamp());
}

// A colour that cannot be split falls back to a default RGB instead of failing.
pf::Value rgbValue(double col) {
    const Util::RGB c = Util::colorToRGB(col).value_or(Util::RGB{});
    return pf::Value::object({{"r", c.r}, {"g", c.g}, {"b", c.b}});
}

// Each channel of a + d × k, joined.
double blendRGB(const pf::Value& a, const pf::Value& d, double k, double sign) {
    auto ch = [&](std::string_view n) {
        // With sign -1 the difference is start minus target, with 1 it is target minus start. A
        // start of 200, a difference of 50, k 0.5 and sign -1 give 175.
        return static_cast<int>(std::lround(a.get(n).toNumber() + sign * d.get(n).toNumber() * k));
    };
    return Util::RGBToColor(ch("r"), ch("g"), ch("b"));
}

// Channels are kept apart and may be negative; subtracting the joined colour numbers would borrow
// from one channel into the next.
pf::Value rgbDiff(const pf::Value& a, const pf::Value& b) {
    return pf::Value::object({{"r", a.get("r").toNumber() - b.get("r").toNumber()},
                              {"g", a.get("g").toNumber() - b.get("g").toNumber()},
                              {"b", a.get("b").toNumber() - b.get("b").toNumber()}});
}

}  // namespace

// ----- finding and dropping sources -----

void KWorld::checkLightShadow(const std::shared_ptr<KMovieClip>& km) {
    // Wires up a movie and, by recursion, the movies inside it. Movies added later come through
    // EVENT_ADD_MOVIE_CLIP and get the same treatment, so a call on the root covers the whole
    // tree.
    if (!km || disposed_) return;
    std::weak_ptr<KWorld> weak = std::static_pointer_cast<KWorld>(sharedFromThis());
    std::weak_ptr<KMovieClip> weakKm = km;
    if (km->mcObj().get("lightShadow").isObject()) {
        // The listener is stored on the movie, so it holds both the scene and the movie weakly; a
        // strong reference to the movie would keep it alive through its own listener.
        km->addEventListener(KMovieClip::EVENT_ENTER_FRAME, [weak, weakKm](pf::gpu::Event&) {
            auto self = weak.lock();
            if (auto clip = weakKm.lock(); self && clip) self->lightShadowsOf(*clip);
        });
        // The frame showing now is read at once, since its sources would otherwise wait for the
        // next frame event.
        lightShadowsOf(*km);
    }
    km->addEventListener(KMovieClip::EVENT_ADD_MOVIE_CLIP, [weak](pf::gpu::Event& e) {
        auto self = weak.lock();
        if (auto added = e.data().asHost<KMovieClip>(); self && added) self->checkLightShadow(added);
    });
    const auto& kids = km->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (auto child = std::dynamic_pointer_cast<KMovieClip>(*it)) checkLightShadow(child);
}

// The lightShadow object is keyed by frame number. A frame without an array there has no sources
// and nothing happens.
void KWorld::lightShadowsOf(KMovieClip& km) {
    const pf::Value list = km.mcObj().get("lightShadow").get(pf::Value(km.currentFrame()));
    if (auto arr = list.asArray())
        for (const pf::Value& o : arr->items())
            registerLightShadow(o, std::static_pointer_cast<KMovieClip>(km.sharedFromThis()));
}

void KWorld::registerLightShadow(const pf::Value& o, const std::shared_ptr<KMovieClip>& km) {
    if (!o.isObject()) return;
    // Frames come round again and bring the same source objects, so a source is known by its
    // object's identity and registered once.
    for (const auto& r : lightShadowV)
        if (r->o.identity() == o.identity()) return;
    // Sources are visible unless their data says otherwise. The default is written into the
    // object, where setLightShadowVisible() changes it later.
    if (!o.has("visible")) o.set("visible", true);
    std::weak_ptr<KWorld> weak = std::static_pointer_cast<KWorld>(sharedFromThis());
    // Used as an address to compare with; dropLightShadows() does not read through it.
    const KMovieClip* key = km.get();
    km->addEventListener(pf::gpu::Event::kRemovedFromStage, [weak, key](pf::gpu::Event&) {
        if (auto self = weak.lock()) self->dropLightShadows(key);
    });
    auto r = std::make_shared<LightShadowRecord>();
    r->o = o;
    r->km = km;
    lightShadowV.push_back(r);
    flushShadowPosition();
    // One camera listener serves all sources, so it is added with the first and not again.
    if (!sourcesListening_) {
        sourcesListening_ = true;
        addEventListener(EVENT_CAMERA_MOVE, [weak](pf::gpu::Event&) {
            if (auto self = weak.lock()) self->flushShadowPosition(0);
        });
    }
}

void KWorld::dropLightShadows(const KMovieClip* km) {
    // Going from the back keeps the indexes still to be visited valid while entries are erased.
    for (std::size_t i = lightShadowV.size(); i-- > 0;) {
        // A record whose movie is gone locks to null and so does not match the address of a movie
        // that is just leaving the stage.
        if (lightShadowV[i]->km.lock().get() != km) continue;
        removeLightShadow(*lightShadowV[i]);
        lightShadowV.erase(lightShadowV.begin() + static_cast<std::ptrdiff_t>(i));
    }
    flushShadowPosition();
}

// Searched from the newest, so when several sources share an id the last registered wins.
std::shared_ptr<LightShadowRecord> KWorld::getLightShadowById(const std::string& id) const {
    for (auto it = lightShadowV.rbegin(); it != lightShadowV.rend(); ++it)
        if ((*it)->o.get("id").toString() == id) return *it;
    return nullptr;
}

void KWorld::removeLightShadow(LightShadowRecord& r) {
    if (r.sd)
        for (auto& [sprite, e] : *r.sd)
            if (e.si && e.isCopy) e.si->removeFromParent(true);
    r.sd.reset();
}

// An unknown id or an unchanged state ends here, so repeated calls cost no refresh.
void KWorld::setLightShadowVisible(const std::string& id, bool b) {
    auto r = getLightShadowById(id);
    if (!r || r->visible() == b) return;
    r->o.set("visible", b);
    if (!b) removeLightShadow(*r);
    // NaN equals nothing, so the refresh below runs even if one was already done at this stamp.
    lastShadowRefresh_ = NaN;
    flushShadowPosition();
}

// Looks at the horizontal extent alone, and touching edges do not count: with the camera from 100
// to 900, a display at x 50 and 50 wide ends at 100 and is out.
bool KWorld::isCameraIn(const pf::gpu::DisplayObject& d) {
    const pf::gpu::Rectangle b = d.getBounds(d.parent());
    return b.x + b.width > getCameraLeft() && b.x < getCameraRight();
}

// Holds the light values from before a source began to blend, keyed by the source object's
// identity. They are kept apart from the record, so a source that is dropped and registered again
// still blends from the first values. Callers write through the returned object.
pf::Value KWorld::lightStartOf(const pf::Value& o) {
    pf::Value& v = lightStarts_[o.identity()];
    if (!v.isObject()) v = pf::Value::object();
    return v;
}

// ----- the refresh -----

void KWorld::flushShadowPosition(double delay) {
    if (lightShadowV.empty() || disposed_ || !shadowSp) return;
    const double now = wallNow();
    // The camera, the sources and scripts can all ask for a refresh; those that fall on the same
    // stamp share one pass.
    if (now == lastShadowRefresh_) return;
    lastShadowRefresh_ = now;
    bool lightChanged = false, spritesRefresh = false;
    // The loop walks a copy, so a change to the list while it runs cannot upset it.
    const std::vector<std::shared_ptr<LightShadowRecord>> records = lightShadowV;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        LightShadowRecord& r = **it;
        const pf::Value& o = r.o;
        auto km = r.km.lock();
        if (!r.visible() || !km) continue;
        const double ox = o.get("x").toNumber(), oy = o.get("y").toNumber(), lr = o.get("lr").toNumber();
        const pf::gpu::Point c = shadowSp->globalToLocal(km->localToGlobal({ox, oy}));
        // The reach is carried through the same transforms as the point, so it follows the movie's
        // scale: an lr of 300 in an unrotated movie at half scale becomes 150 in a shadow layer of
        // scale 1.
        const pf::gpu::Point e = shadowSp->globalToLocal(km->localToGlobal({ox + lr, 0}));
        r.x = c.x;
        r.y = c.y;
        r.lr = e.x - c.x;
        if (!cl) continue;
        const pf::gpu::Point cam = cl->cameraPoint();
        const double D = std::hypot(cam.x - r.x, cam.y - r.y);
        // The weight falls evenly from 1 at the source to 0 at its reach: distance 75 with reach
        // 300 gives 0.75. A reach of zero or less gives 0 and avoids the division.
        const double k = D < r.lr ? 1 - D / r.lr : 0;
        pf::Value start = lightStartOf(o);
        if (slight) {
            if (o.has("la")) {
                // The start is stored once. Reading the light again on each pass would blend from
                // a value that is already blended. With a start of 0.8 and la 0.2 the difference
                // is 0.6, so k 0.5 gives 0.5 and k 0 gives the full 0.8 back.
                if (!start.has("sminLa")) {
                    start.set("sminLa", slight->lightAlpha());
                    start.set("minLa", slight->lightAlpha() - o.get("la").toNumber());
                }
                slight->lightAlpha(start.get("sminLa").toNumber() - start.get("minLa").toNumber() * k);
                lightChanged = true;
            }
            if (o.has("ls")) {
                if (!start.has("sminLs")) {
                    start.set("sminLs", slight->lightSize());
                    start.set("minLs", slight->lightSize() - o.get("ls").toNumber());
                }
                slight->lightSize(start.get("sminLs").toNumber() - start.get("minLs").toNumber() * k);
            }
            if (o.has("l_col")) {
                // The same scheme as for alpha, but with the start and the difference held per
                // channel.
                if (!start.has("sminLRGB")) {
                    start.set("sminLRGB", rgbValue(slight->lightColor()));
                    start.set("minLRGB", rgbDiff(start.get("sminLRGB"), rgbValue(o.get("l_col").toNumber())));
                }
                slight->lightColor(blendRGB(start.get("sminLRGB"), start.get("minLRGB"), k, -1));
                lightChanged = true;
            }
            // Links are keyed by light name. An entry may give a target alpha (ta), a target
            // colour (tc) or both, and one with neither is skipped.
            if (auto links = o.get("linkLight").objectPtr()) {
                if (!start.get("links").isObject()) start.set("links", pf::Value::object());
                pf::Value linkStarts = start.get("links");
                for (const auto& [name, entry] : *links) {
                    if (!entry.has("ta") && !entry.has("tc")) continue;
                    pf::Value ls = linkStarts.get(std::string_view(name));
                    if (!ls.isObject()) {
                        ls = pf::Value::object();
                        linkStarts.set(std::string_view(name), ls);
                    }
                    // An unchanged weight needs no new blend. On the first pass p_bl is absent, so
                    // the start values below are taken even when k is 0.
                    if (ls.has("p_bl") && ls.get("p_bl").toNumber() == k) continue;
                    ls.set("p_bl", k);
                    // This name stands for the controller's own lba and lbc_col; other names are
                    // looked up among its light objects.
                    const bool isScene = name == "场景光";
                    pf::Value target = isScene ? pf::Value() : slight->getLightObjByName(name);
                    const double curA = isScene ? slight->lba() : target.get("lba").toNumber();
                    const double curC = isScene ? slight->lbc_col() : target.get("lbc_col").toNumber();
                    if (!ls.has("lba")) {
                        // A linked light without alpha or colour of its own blends from full alpha and white.
                        ls.set("lba", std::isnan(curA) ? 1.0 : curA);
                        ls.set("rgb", rgbValue(std::isnan(curC) ? 16777215 : curC));
                    }
                    if (entry.has("ta")) {
                        // Moves from the start towards the target by k: from 1.0 to 0.4 at k 0.5
                        // gives 0.7.
                        const double a = ls.get("lba").toNumber() + (entry.get("ta").toNumber() - ls.get("lba").toNumber()) * k;
                        if (isScene) slight->lba(a);
                        else target.set("lba", a);
                    }
                    if (entry.has("tc")) {
                        // Here the difference is target minus start, hence sign 1, whereas l_col
                        // above stores it the other way round and passes -1.
                        const double col =
                            blendRGB(ls.get("rgb"), rgbDiff(rgbValue(entry.get("tc").toNumber()), ls.get("rgb")), k, 1);
                        if (isScene) slight->lbc_col(col);
                        else target.set("lbc_col", col);
                    }
                    lightChanged = true;
                }
            }
        }
        // One visible source without ps is enough to make the sprites refresh their shadows, once
        // after the loop however many such sources there are.
        if (!o.has("ps")) spritesRefresh = true;
    }
    // Asked for once after all sources, not per source. The delay goes to this flush; the
    // positions above are already worked out.
    if (lightChanged && slight) slight->flushLight(delay);
    if (spritesRefresh) {
        const std::vector<std::shared_ptr<KGameSprite>> sprites = worldSprites;
        for (auto it = sprites.rbegin(); it != sprites.rend(); ++it)
            if (*it && !(*it)->isDisposing()) (*it)->flushShadowPosition();
    }
}

// ----- sprite shadows -----

void KWorld::setShadowTexture(const std::shared_ptr<pf::gpu::Texture>& t, const std::shared_ptr<pf::gpu::Texture>& t2) {
    // A null argument leaves the texture set before, so one of the two can be replaced alone.
    if (t) shadowT = t;
    if (t2) shadowT2 = t2;
}

void KWorld::flushShadows(double time) {
    if (!shadowT) {
        // The effect library may have arrived after the scene was built.
        KAssetManager& assets = KAssetManager::getInstance();
        setShadowTexture(TextureValue::of(assets.getLibTexture(pf::Value("effect"), "阴影")),
                         TextureValue::of(assets.getLibTexture(pf::Value("effect"), "阴影2")));
    }
    // If the library still has no texture the call ends quietly, and the next call looks for it
    // again.
    if (!shadowT || disposed_) return;
    KSetTimeout* t = KSetTimeout::instance();
    // Time 0 refreshes now and cancels a pending refresh, since it would only repeat this work.
    if (time == 0) {
        if (t && shadowFlushID_ != 0) t->clearTimeout(shadowFlushID_);
        shadowFlushID_ = 0;
        // Copies of both lists, so a sprite that leaves its list during the refresh does not break
        // the loop.
        const std::vector<std::shared_ptr<KGameSprite>> m = mosters, p = persons;
        for (auto it = m.rbegin(); it != m.rend(); ++it)
            if (*it) (*it)->flushShadowImg();
        for (auto it = p.rbegin(); it != p.rend(); ++it)
            if (*it) (*it)->flushShadowImg();
        return;
    }
    // A pending refresh already covers this request. Its time stays as it was, even if the new
    // call asks for a shorter one.
    if (shadowFlushID_ != 0) return;
    std::weak_ptr<KWorld> weak = std::static_pointer_cast<KWorld>(sharedFromThis());
    shadowFlushID_ = KSetTimeout::getInstance().setTimeout(
        [weak] {
            if (auto self = weak.lock()) {
                // Cleared first, as the id belongs to the timer that has just fired and
                // flushShadows(0) would otherwise try to clear it.
                self->shadowFlushID_ = 0;
                self->flushShadows(0);
            }
        },
        time);
}
