// FightHooks: the fight layer's part of the engine's seams.
#include "fight/FightHooks.h"

#include "engine/foundation/HttpConnect.h"
#include "engine/foundation/Util.h"
#include "engine/movie/ExecKScript.h"
#include "engine/movie/KMovieClip.h"
#include "fight/hud/BatchHttpConnect.h"
#include "fight/hud/KFightUI.h"
#include "fight/hud/RoleInfo.h"
#include "fight/person/BasicPerson.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/LoopHV.h"
#include "fight/sprite/FightRewards.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Members.h"

namespace {

pf::Value fightOperation(ExecKScript& host, std::string_view name, std::span<const pf::Value> argv) {
    const pf::Args a(argv);
    KWorld* world = KWorld::instance.get();
    if (name == "getWorld") return world ? pf::Value(KWorld::instance) : pf::Value::null();
    if (name == "loopDisplayHV") {
        auto d = a.at(0).asHost<pf::gpu::DisplayObject>();
        return d ? pf::Value(LoopHV::create(d, a.boolean(1))) : pf::Value::null();
    }
    if (name == "newPerson") return Util::newPerson(a.val(0), a.val(1), a.val(2));
    if (name == "cameraScale") {
        // A scene zoom from a plain clip, or from the sprite the camera follows.
        if (!world || world->isStoryCameraScale) return pf::Value::null();
        auto clip = host.clipDisplay();
        auto* mc = dynamic_cast<KMovieClip*>(clip.get());
        if (mc && mc->isGameSprite() && !world->getIsMainFollow(clip.get())) return pf::Value::null();
        world->cameraScale2(a.num(0), a.num(2, 0.08), a.num(3, 0.08), a.num(1, 1000));
        return pf::Value::null();
    }
    return pf::Value::null();
}

}  // namespace

namespace FightHooks {

void install() {
    ExecKScript::fightOperation = fightOperation;
    // The engine stores send the role's id with their server requests.
    RoleInfoLink::roleIdHook = [] { return RoleInfo::getInstance().roleId; };
    // Until the loot displays fly them, a defeat's coins and drops reach the HUD.
    FightRewards::showProps = [](KGameSprite&, const pf::Value& rows, int coin) {
        if (KFightUI* ui = KFightUI::instance()) {
            ui->addMoney(coin);
            ui->flushPropLen(ui->propLen() + static_cast<int>(rows.length()));
        }
    };
    FightRewards::showMoney = [](KGameSprite&, int coin) {
        if (KFightUI* ui = KFightUI::instance()) ui->addMoney(coin);
    };
    connectGameClient();
}

void uninstall() {
    if (KWorld::instance) KWorld::instance->dispose();
    KWorld::instance.reset();
    ExecKScript::fightOperation = nullptr;
    RoleInfoLink::roleIdHook = nullptr;
    FightRewards::showProps = nullptr;
    FightRewards::showMoney = nullptr;
    FightRewards::fightMoney = 0;
    if (Util::httpConnect == HttpConnect::client) Util::httpConnect = nullptr;
    HttpConnect::client = nullptr;
    RoleInfo::dispose();
    KFightUI::dispose();
}

void connectGameClient() {
    if (const auto urls = Util::clientURLArr.asArray(); urls && urls->length() > 0) BatchHttpConnect::getClient();
}

void registerClasses(pf::ModuleClasses& classes) {
    KWorld::registerClass(classes);
    KGameSprite::registerClass(classes);
    BasicPerson::registerClass(classes);
}

}  // namespace FightHooks
