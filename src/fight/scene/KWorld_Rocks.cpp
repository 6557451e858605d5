// KWorld: falling rocks, the experience share of summoned persons and
// what a shake tells the frame scripts and the clips.
#include <algorithm>
#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/ExecKScript.h"
#include "engine/movie/KMovieClip.h"
#include "fight/hud/RoleInfo.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Object.h"

void KWorld::fallHit(KGameSprite* kg, int num) {
    if (disposed_ || !mcObj.get("property").isObject() || !mcObj.get("property").has("fallRock")) return;
    const pf::Value lib = KAssetManager::getInstance().getLibObj("特效_洞穴特效.kmc", false);
    if (!lib.isObject()) return;
    const double cameraLeft = getCameraLeft(), cameraWidth = getCameraWidth();
    // The count runs from num down to 0: num + 1 rocks.
    for (int i = num; i >= 0; --i) {
        auto rock = KGameSprite::create(lib, "石柱");
        if (!rock) continue;
        rock->gotoAndPlayLabel("空中");
        addGameSprite(rock, Util::getRandom() < 0.5 ? 1 : 2);
        rock->group(kg ? kg->group() : std::string("空中石柱"));
        rock->jumpY(-contentHeight());
        rock->scale(0.5 + 0.5 * Util::getRandom());
        rock->fallFun(static_cast<int>(10 + Util::getRandom() * 30), false);
        rock->setX(cameraLeft + Util::getRandom() * cameraWidth);
        rock->shadowWScale = 2;
        rock->shadowType = 2;
    }
}

void KWorld::addZhaohuanEXP(double exp) {
    RoleInfo* role = RoleInfo::instance();
    if (!role || disposed_) return;
    const double share = exp * 0.7;
    const std::vector<std::shared_ptr<KGameSprite>> list = persons;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        KGameSprite* p = it->get();
        if (!p || p->isDie || p->isDisposing()) continue;
        const pf::Value data = p->fightData();
        if (!data.isObject() || data.get("soulId").isNullish()) continue;
        const std::string soulId = data.get("soulId").toString();
        const pf::Value soul = role->getSoul(soulId);
        // A soul the role record does not hold is skipped.
        if (!soul.isObject()) continue;
        pf::Value info = soul.get("info");
        if (!info.isObject()) {
            info = pf::Value::object();
            soul.set("info", info);
        }
        const double before = info.get("exp").isNullish() ? 0 : info.get("exp").toNumber();
        const pf::Value levelBefore = role->getLevelInfoFromExp(before);
        info.set("exp", before + share);
        const pf::Value levelAfter = role->getLevelInfoFromExp(before + share);
        if (!levelBefore.isObject() || !levelAfter.isObject()) continue;
        if (levelBefore.get("lv").toNumber() == levelAfter.get("lv").toNumber()) continue;
        const pf::Value hook = Util::pluginObj().get("showEffectLevelup");
        if (const pf::Fn* f = hook.asFunction()) {
            try {
                (*f)(pf::Value(std::static_pointer_cast<pf::Host>(*it)));
            } catch (const std::exception& e) {
                Log::debug(std::string("Util.pluginObj.showEffectLevelup:") + e.what(), Log::ERROR);
            }
        }
        p->showEffectText(Util::skewtype == "hexie" ? "升级" : "levelup");
        Util::playSound("升级");
        pf::Value next = Util::clone(info);
        next.set("lv", levelAfter.get("lv"));
        const pf::Value row = role->getMosterData(soulId);
        if (const auto* fields = row.objectPtr())
            for (const auto& [key, value] : *fields)
                if (!next.has(std::string_view(key))) next.set(std::string_view(key), value);
        next.set("soulId", pf::Value(soulId));
        next.set("group", pf::Value(p->group()));
        p->setFightData(next);
    }
}

void KWorld::shakeNotify() {
    // Every frame-script host hears the shake; every live clip that is no
    // game sprite and has the label "震颤" plays it.
    // A hook or a label may end other hosts and clips: each is looked up
    // among the live ones before it is used.
    for (ExecKScript* host : ExecKScript::liveHostList())
        if (ExecKScript::isLiveHost(host)) host->onShake();
    const std::vector<KMovieClip*> clips = KMovieClip::memoryDebugCatch();
    for (KMovieClip* clip : clips) {
        const auto& live = KMovieClip::memoryDebugCatch();
        if (std::find(live.begin(), live.end(), clip) == live.end()) continue;
        if (clip->isDispose() || dynamic_cast<KGameSprite*>(clip)) continue;
        if (clip->getIsExistLabel("震颤")) clip->gotoAndPlayLabel("震颤");
    }
}
