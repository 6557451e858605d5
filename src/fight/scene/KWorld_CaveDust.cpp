// KWorld: the dust a shake shakes loose from a cave's ceiling.
#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"

// Only the presence of the isCave key in mcObj's property object counts; its value is not read, so
// a scene with isCave set to false still drops dust.
void KWorld::caveDust() {
    if (disposed_ || !mcObj.get("property").isObject() || !mcObj.get("property").has("isCave")) return;
    const pf::Value lib = KAssetManager::getInstance().getLibObj("特效_洞穴特效");
    auto layer = getTopSp();
    if (!lib.isObject() || !layer) return;
    // A draw below 0.5 gives one clip, otherwise two.
    const int n = Util::getRandom() < 0.5 ? 1 : 2;
    for (int i = 0; i < n; ++i) {
        auto km = KMovieClip::create(lib, "尘土");
        if (!km) continue;
        km->completeDispose = true;
        // The clip starts somewhere across the camera's present width, at its top edge, so the
        // dust falls into view wherever the camera stands.
        km->setX(getCameraLeft() + Util::getRandom() * getCameraWidth());
        km->setY(getCameraTop());
        layer->addChild(km);
        km->play();
        // Each clip has its own sound, held back by a random share of 500, so two clips seldom
        // sound together. The callback captures nothing and may run after the scene is gone.
        KSetTimeout::getInstance().setTimeout([] { Util::playSound("石头震裂"); }, Util::getRandom() * 500);
    }
}
