// FightHooks: the fight layer's part of the engine's seams.
#include "fight/FightHooks.h"

#include <cmath>

#include "engine/foundation/HttpConnect.h"
#include "engine/foundation/Util.h"
#include "engine/movie/ExecKScript.h"
#include "engine/movie/KMovieClip.h"
#include "engine/video/KStageVideo.h"
#include "fight/effect/Dust.h"
#include "fight/effect/KBookEffect.h"
#include "fight/effect/KDisplacementMapEffect.h"
#include "fight/combat/ExecBufferLogic.h"
#include "fight/combat/HitEffectLogic.h"
#include "fight/combat/PlainHit.h"
#include "fight/combat/ShowMoneyLogic.h"
#include "fight/combat/ShowPropLogic.h"
#include "fight/combat/ShoufuLogic.h"
#include "fight/hud/BatchHttpConnect.h"
#include "fight/hud/KFightUI.h"
#include "fight/hud/RoleInfo.h"
#include "fight/person/BasicPerson.h"
#include "fight/person/KMoster.h"
#include "fight/person/SCBasicPerson.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/LoopHV.h"
#include "fight/sprite/ApartLogic.h"
#include "fight/scene/StageLight.h"
#include "fight/sprite/FightRewards.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Members.h"
#include "platform/runtime/Vibrator.h"

namespace {

// Connects the fight layer to the engine by filling static hooks that the engine calls. Script
// operations arrive at fightOperation, which answers some names itself and passes the rest to
// sceneOperation. install() sets the hooks and uninstall() takes them back after disposing the
// scene, so a hook added to one needs its counterpart in the other. The vibration hook may belong
// to someone else; the flag here records whether install() supplied it.
bool ownVibrate = false;

// Names are tested in turn and the first match answers, so a name handled here doesn't reach
// sceneOperation. Operations that act without a result return null, the same value a missing scene
// gives, so a script can't tell the two apart.
pf::Value fightOperation(ExecKScript& host, std::string_view name, std::span<const pf::Value> argv) {
    const pf::Args a(argv);
    KWorld* world = KWorld::instance.get();
    if (name == "getWorld") return world ? pf::Value(KWorld::instance) : pf::Value::null();
    if (name == "loopDisplayHV") {
        auto d = a.at(0).asHost<pf::gpu::DisplayObject>();
        return d ? pf::Value(LoopHV::create(d, a.boolean(1))) : pf::Value::null();
    }
    if (name == "newPerson") return Util::newPerson(a.val(0), a.val(1), a.val(2));
    if (name == "apartLogic") {
        auto clip = a.at(0).asHost<KMovieClip>();
        if (!clip) return pf::Value::null();
        auto logic = std::make_shared<ApartLogic>(clip, a.num(1, 0), a.num(2, 0), a.num(3, 0),
                                                  std::vector<std::shared_ptr<pf::gpu::DisplayObject>>{},
                                                  static_cast<int>(a.num(4, 0)), static_cast<int>(a.num(5, 0)),
                                                  a.num(6, 0.05));
        logic->start();
        return pf::Value::null();
    }
    if (name == "setWorldAreaDisable") {
        // The first record of the id; its dust emitter follows it, else the
        // sprites check the borders again.
        const pf::Value o = world ? world->getAreaBorderObjectById(a.str(0)) : pf::Value::null();
        const bool disable = a.boolean(1);
        // Returns early when the area is unknown or already in the wanted state, which spares the
        // dust or border update below.
        if (!o.isObject() || o.get("disable").toBoolean() == disable) return pf::Value::null();
        o.set("disable", disable);
        // autoEnable is kept as the opposite of disable, but only on records that already have the
        // field; none is added.
        if (o.has("autoEnable")) o.set("autoEnable", !disable);
        if (auto dust = o.get("dust").asHost<Dust>()) dust->disable(disable);
        else world->checkWorldBorder();
        return pf::Value::null();
    }
    if (name == "showDisplayMapEffect") {
        KDisplacementMapEffect::getInstance().show(pf::gpu::Point{a.num(0, 0), a.num(1, 0)}, a.num(2, 10),
                                                   a.num(3, 1), a.num(4, 200));
        return pf::Value::null();
    }
    if (name == "shake") {
        // (num, sp, s, shakeType, timeScale, fallHitNum): the scene's shake,
        // and rocks for the script's sprite when asked.
        if (!world) return pf::Value::null();
        // Strength is scaled by the power scale and divided by the background scale: sp 4 with
        // scales 1.5 and 0.75 gives 4 * 1.5 / 0.75 = 8. A NaN power scale counts as 1, and so does
        // a background scale of 0 or less, which also avoids dividing by zero.
        const double ps = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
        const double bg = world->bgScale() > 0 ? world->bgScale() : 1;
        // The order differs from the script's: timeScale, the fifth script argument, goes second
        // here.
        world->shake(a.num(0), a.num(4, 1), a.num(1, 0) * ps / bg, a.num(2), static_cast<int>(a.num(3, 0)));
        if (const int rocks = static_cast<int>(a.num(5, 0)); rocks > 0)
            world->fallHit(dynamic_cast<KGameSprite*>(host.clipDisplay().get()), rocks);
        return pf::Value::null();
    }
    // Lights, light-shadow sources, ambient and floor sounds, voices.
    if (name == "setLightShadowVisible") {
        if (world) world->setLightShadowVisible(a.str(0), a.boolean(1, true));
        return pf::Value::null();
    }
    if (name == "flushLight") {
        if (world && world->slight) world->slight->flushLight(a.num(0, 1));
        return pf::Value::null();
    }
    if (name == "stopAroundSound") {
        if (world) world->stopAroundSound(a.str(0));
        return pf::Value::null();
    }
    if (name == "playFloorSound") {
        if (auto clip = host.clipDisplay(); world && clip) world->playFloorSound(a.val(0), *clip);
        return pf::Value::null();
    }
    if (name == "personSoundPlay") {
        // Acts only when the script's clip is a game sprite; for other clips the call is ignored.
        if (auto kg = std::dynamic_pointer_cast<KGameSprite>(host.clipDisplay()))
            kg->personSoundPlay(a.str(0), a.val(1), a.num(2, 2), a.num(3, 2000));
        return pf::Value::null();
    }
    if (name == "cameraScale") {
        // A scene zoom from a plain clip, or from the sprite the camera follows.
        if (!world || world->isStoryCameraScale) return pf::Value::null();
        auto clip = host.clipDisplay();
        auto* mc = dynamic_cast<KMovieClip*>(clip.get());
        // A game sprite that the camera doesn't follow may not zoom the scene; clips that aren't
        // game sprites pass this test.
        if (mc && mc->isGameSprite() && !world->getIsMainFollow(clip.get())) return pf::Value::null();
        // The script's second argument, 1000 by default, goes last here; its third and fourth move
        // up one place.
        world->cameraScale2(a.num(0), a.num(2, 0.08), a.num(3, 0.08), a.num(1, 1000));
        return pf::Value::null();
    }
    return FightHooks::sceneOperation(host, name, argv);
}

}  // namespace

namespace FightHooks {

// Mostly assigns static hooks, whose lambdas look up their singletons when called, not here. The
// effects given to KStageVideo are the exception: those instances are fetched now and held by its
// configuration.
void install() {
    ExecKScript::fightOperation = fightOperation;
    installSceneSeams();
    // The engine stores send the role's id with their server requests.
    RoleInfoLink::roleIdHook = [] { return RoleInfo::getInstance().roleId; };
    // A defeat's drops, coins and experience fly out of the sprite.
    FightRewards::showProps = [](KGameSprite& s, const pf::Value& rows, int coin) {
        ShowPropLogic::getInstance().show(s, rows, coin);
    };
    FightRewards::showMoney = [](KGameSprite& s, int coin) { ShowMoneyLogic::getInstance().show(s, coin, &s); };
    FightRewards::showExp = [](KGameSprite& s, int exp) { ShowExpEffectLogic::getInstance().show(s, exp); };
    // A defeated monster's soul is captured.
    FightRewards::showSoul = [](KGameSprite& s) {
        ShoufuLogic::show(std::static_pointer_cast<KGameSprite>(s.sharedFromThis()));
    };
    // The full-screen video player opens with the page turn and closes
    // with the brush wipe; the scene goes behind the turning page.
    KStageVideo::configure({KBookEffect::getInstance(), EffectLogic::getInstance(), [] {
                                // The scene is looked up when the player calls this, so a scene
                                // made after install() is still found, and none at all is
                                // harmless.
                                if (KWorld::instance) KWorld::instance->dispose();
                            }});
    // Every sprite's lasting effects run through its ExecBufferLogic; plain
    // fighters take their hits through the plain resolution.
    KGameSprite::bufferRunnerFactory = [](KGameSprite& s) { return std::make_shared<ExecBufferLogic>(s); };
    KGameSprite::plainHitLogic = &PlainHit::resolve;
    // Without a device the break of the player's armour is only recorded.
    if (!Util::vibrate) {
        Util::vibrate = [](double ms) { pf::Vibrator::desktop().vibrate(ms); };
        ownVibrate = true;
    }
    connectGameClient();
}

void uninstall() {
    // The scene is disposed while the hooks are still in place, since its teardown may reach them;
    // the shared pointer is dropped afterwards.
    if (KWorld::instance) KWorld::instance->dispose();
    KWorld::instance.reset();
    ExecKScript::fightOperation = nullptr;
    uninstallSceneSeams();
    KStageVideo::configure({});
    // instance() is tested for null here, unlike getInstance() in fightOperation, because there
    // may be no ripple effect to dispose.
    if (auto* ripple = KDisplacementMapEffect::instance()) ripple->dispose();
    RoleInfoLink::roleIdHook = nullptr;
    FightRewards::showProps = nullptr;
    FightRewards::showMoney = nullptr;
    FightRewards::showExp = nullptr;
    FightRewards::showSoul = nullptr;
    ShoufuLogic::init();
    loot::resetTotals();
    // Compared before the client is cleared on the next line; in the other order the test would be
    // made against null and the engine would keep the old client. A different connection in
    // Util::httpConnect is left alone.
    if (Util::httpConnect == HttpConnect::client) Util::httpConnect = nullptr;
    HttpConnect::client = nullptr;
    RoleInfo::dispose();
    KFightUI::dispose();
    HitEffectLogic::dispose();
    KGameSprite::bufferRunnerFactory = nullptr;
    KGameSprite::plainHitLogic = nullptr;
    // Removes the vibration only when install() set it, so a device's own hook survives.
    if (ownVibrate) Util::vibrate = nullptr;
    ownVibrate = false;
}

void connectGameClient() {
    // A value that isn't an array, or an empty list, makes no client. That is why install() may
    // call this before the host has set the list.
    if (const auto urls = Util::clientURLArr.asArray(); urls && urls->length() > 0) BatchHttpConnect::getClient();
}

// install() doesn't call this directly; whoever owns the class registry has to pass it in.
void registerClasses(pf::ModuleClasses& classes) {
    KWorld::registerClass(classes);
    KGameSprite::registerClass(classes);
    BasicPerson::registerClass(classes);
    KMoster::registerClass(classes);
    SCBasicPerson::registerClass(classes);
}

}  // namespace FightHooks
