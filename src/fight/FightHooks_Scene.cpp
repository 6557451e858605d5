// FightHooks: the frame-script API's operations that the scene and the
// game sprites answer, and the engine's scene seams (the ripple, the
// monster layer, the camera follow, the fight tallies).
//
// An operation answers undefined when it declines (no scene, or the clip
// is not the game sprite the operation needs); the engine then takes its
// own "no scene" path.
#include "fight/FightHooks.h"

#include <cmath>
#include <limits>
#include <optional>

#include "engine/foundation/Util.h"
#include "engine/movie/ExecKScript.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/KParticle.h"
#include "fight/effect/KDisplacementMapEffect.h"
#include "fight/hud/RoleInfo.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/FightRewards.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Members.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

// Routes named frame-script operations to the clip that runs the script or to the current scene,
// and gives the engine callbacks that reach into that scene. sceneOperation settles the sprite,
// user and person operations first, because they need no KWorld; the rest go to worldOperation
// once a scene is found. A null answer means the operation was taken here, undefined leaves it to
// the caller. installSceneSeams sets the callbacks and uninstallSceneSeams has to clear the same
// ones.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The host's clip when it is a game sprite.
std::shared_ptr<KGameSprite> spriteOf(ExecKScript& host) {
    // The cast yields an empty pointer for any other kind of clip, so callers test the result
    // before use.
    return std::dynamic_pointer_cast<KGameSprite>(host.clipDisplay());
}

// The sprite's middle: its floor point lifted by its jump and half its height.
pf::gpu::Point middleOf(KGameSprite& s) {
    // The height is cut to an integer before it is halved by the shift: 75.8 becomes 75, then 37.
    // With floorY 400 and jumpY -60 the middle lies at y = 303.
    return {s.x(), s.floorY() + s.jumpY() - static_cast<double>(static_cast<int>(s.height()) >> 1)};
}

Value spriteOperation(ExecKScript& host, std::string_view name, const pf::Args& a) {
    auto s = spriteOf(host);
    if (!s) return Value::null();
    const double ps = Util::powerScale;
    if (name == "move") {
        // The step is scaled twice and signed by gameDirection. An argument of 20 with powerScale
        // 1.5, scale 2 and direction -1 moves x by -60.
        s->moveToX(s->x() + a.num(0, 0) * ps * s->scale() * s->gameDirection());
    } else if (name == "propMove") {
        if (s->kml)
            s->kml->setMovie(a.num(0, 0) * ps, a.num(1, 0) * ps, a.num(2, 0) * ps, a.num(3, 0) * ps, 1, false,
                             Value::object({{"ax", a.num(4, 0) * ps}, {"ay", a.num(5, 0) * ps}}));
    } else if (name == "hitPoint") {
        // A new empty object replaces the former one on each call, so nothing stored in the old
        // one carries over.
        s->checkPoint = Value::object();
    }
    return Value::null();
}

Value worldOperation(ExecKScript& host, KWorld& world, std::string_view name, const pf::Args& a) {
    if (name == "gotoAndPlayLabelPower") {
        // The shared pointer keeps the clip alive through the label jump, since the same clip is
        // needed again for the push below.
        auto clip = host.clipDisplay();
        auto* mc = dynamic_cast<KMovieClip*>(clip.get());
        if (mc) mc->gotoAndPlayLabel(a.str(0));
        if (auto s = std::dynamic_pointer_cast<KGameSprite>(clip); s && s->kml)
            s->kml->setMovie(a.num(1, 0) * Util::powerScale, a.num(2, 0) * Util::powerScale, world.gravity, world.force);
        return Value::null();
    }
    // A missing argument goes in as NaN, which stays distinct from a real 0.
    if (name == "formatPower") return Value(world.formatPower(a.num(0, kNaN)));
    if (name == "findDisplayByName") {
        // A container given, or none: the engine searches it, else the scene.
        if (!a.val(1).isNullish()) return Value();
        // The scene's light erasers are found among its lights first.
        const std::string wanted = a.str(0);
        // The scan runs from the back, so of two lights with one name the later entry in lightV
        // wins. Without a match the general search below still runs.
        if (wanted.starts_with("擦除光_"))
            for (auto it = world.lightV.rbegin(); it != world.lightV.rend(); ++it)
                if (it->d && it->d->name() == wanted) return Value(it->d);
        pf::gpu::DisplayObject* found = Util::findDisplayByName(&world, wanted);
        return found ? Value(found->sharedFromThis()) : Value::null();
    }
    if (name == "checkWorldBorder") {
        world.checkWorldBorder();
        return Value::null();
    }
    if (name == "updateFloor") {
        world.updateFloor(a.val(0));
        return Value::null();
    }
    if (name == "getWorldAreaById") return world.getAreaBorderObjectById(a.str(0));
    if (name == "removeWorldArea" || name == "removeArea") {
        // A value that is no object is ignored, but the operation still counts as handled.
        if (a.val(0).isObject()) world.removeArea(a.val(0));
        return Value::null();
    }
    if (name == "setWorldAreaEnabled") {
        const Value o = world.getAreaBorderObjectById(a.str(0)).get("o");
        if (!o.isObject()) return Value::null();
        // Enabling removes the key and only disabling writes false, so a missing key stands for
        // enabled.
        if (a.boolean(1))
            o.remove(Value("enabled"));
        else
            o.set("enabled", false);
        return Value::null();
    }
    if (name == "playSoundWaveEffect") {
        // At the clip's named position, or at a game sprite's middle; in
        // the scene's coordinates.
        auto clip = host.clipDisplay();
        auto* mc = dynamic_cast<KMovieClip*>(clip.get());
        if (!mc) return Value::null();
        // Stays empty when no position is found, and then no ripple starts. A name that is given
        // but unknown does not fall back to the sprite's middle.
        std::optional<pf::gpu::Point> global;
        if (const std::string pstr = a.str(0); !pstr.empty()) {
            const Value p = mc->getCurrPositionByName(pstr);
            if (p.isObject()) global = mc->localToGlobal({p.get("x").toNumber(), p.get("y").toNumber()});
        } else if (auto* s = dynamic_cast<KGameSprite*>(mc); s && s->parent()) {
            // x and floorY are measured in the parent's space, so the parent converts them; the
            // sprite itself would apply its own offset and scale again.
            global = s->parent()->localToGlobal(middleOf(*s));
        }
        if (!global) return Value::null();
        // The detour over global coordinates makes the result independent of how deep the clip is
        // nested.
        const pf::gpu::Point p = world.globalToLocal(*global);
        world.soundWave(Value::object({{"x", p.x}, {"y", p.y}}), a.num(2, 100));
        return Value::null();
    }
    return Value();
}

}  // namespace

namespace FightHooks {

// The order of the tests matters: everything above the KWorld check also works while no scene
// exists.
Value sceneOperation(ExecKScript& host, std::string_view name, std::span<const Value> argv) {
    const pf::Args a(argv);
    if (name == "move" || name == "propMove" || name == "hitPoint") return spriteOperation(host, name, a);
    if (name == "chuansong") {
        if (auto kg = a.at(0).asHost<KGameSprite>()) Util::chuansong(kg);
        return Value::null();
    }
    if (name == "getCurrUser") {
        RoleInfo* role = RoleInfo::instance();
        return role ? pf::hostOrNull(role->user()) : Value::null();
    }
    if (name == "createPersons" || name == "addPersons") return personsOperation(host, name, argv);
    KWorld* world = KWorld::instance.get();
    if (!world) return Value();
    return worldOperation(host, *world, name, a);
}

// The lambdas capture nothing, and those that need the scene read KWorld::instance when called.
// One installation therefore serves successive scenes and keeps none of them alive.
void installSceneSeams() {
    Util::showDisplacement = [](const pf::gpu::Point& p, double ts, double time, double size) {
        KDisplacementMapEffect::getInstance().show(p, ts, time, size);
    };
    Util::sceneMonsterLayer = []() -> pf::gpu::DisplayObject* {
        // This is a borrowed pointer; the scene keeps ownership of the layer.
        return KWorld::instance ? KWorld::instance->mosterSp.get() : nullptr;
    };
    Util::cameraFollow = [](const pf::gpu::DisplayObject& d) {
        if (KWorld* world = KWorld::instance.get()) {
            const pf::gpu::Point p = world->getWorldPosition(d);
            world->cameraMoveToP(p.x, p.y);
        }
    };
    Util::resetFightTallies = [] { FightRewards::fightMoney = 0; };
    // Emitters with isLight are drawn as the scene's lights.
    KParticle::sceneLights.hasScene = [] { return KWorld::instance != nullptr; };
    KParticle::sceneLights.add = [](const std::shared_ptr<KParticle>& emitter,
                                    const std::shared_ptr<pf::gpu::DisplayObject>& parent) {
        KWorld* world = KWorld::instance.get();
        // False reports that no light was registered, for want of a scene, an emitter or a parent.
        if (!world || !emitter || !parent) return false;
        world->addLight(emitter, parent);
        return true;
    };
    KParticle::sceneLights.inLightLayer = [](const KParticle& emitter) {
        KWorld* world = KWorld::instance.get();
        if (!world) return false;
        // Lights are matched by address, so another emitter with the same name does not count.
        for (const auto& r : world->lightV)
            if (r.d.get() == &emitter) return true;
        return false;
    };
    KParticle::sceneLights.byName = [](const std::string& name) -> std::shared_ptr<KParticle> {
        KWorld* world = KWorld::instance.get();
        return world ? std::dynamic_pointer_cast<KParticle>(world->getLightByName(name)) : nullptr;
    };
}

// A callback added to installSceneSeams needs its reset here too. Assigning an empty value clears
// the whole sceneLights group at once.
void uninstallSceneSeams() {
    Util::showDisplacement = nullptr;
    Util::sceneMonsterLayer = nullptr;
    Util::cameraFollow = nullptr;
    Util::resetFightTallies = nullptr;
    KParticle::sceneLights = {};
}

}  // namespace FightHooks
