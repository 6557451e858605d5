// KGameSprite: the glow clip at its feet and the mask of a "遮罩" box.
#include <cmath>

#include "engine/foundation/Util.h"
#include "engine/foundation/KAssetManager.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/gpu/Quad.h"

namespace {

// light() looks this symbol up in the world's own library first and in the shared "effect" library
// second.
constexpr std::string_view kLightSymbol = "光";
constexpr std::string_view kLightBlend = "oneMinusSourceColor_one";

// Tests isObject() first, because light() passes null when the sprite has no world and a null
// library must not reach the lookup.
bool hasSymbol(const pf::Value& lib, const std::string& name) {
    return lib.isObject() && !KAssetManager::getInstance().getMCObject(lib, name).isNullish();
}

}  // namespace

void KGameSprite::light() {
    if (isDisposing() || isDisposed()) return;
    KWorld* w = world();
    if (!topLight) {
        pf::Value lib = w ? w->libObj : pf::Value::null();
        // When neither library has the symbol, topLight stays empty, so the next call searches
        // again.
        if (!hasSymbol(lib, std::string(kLightSymbol))) lib = KAssetManager::getInstance().getLibObj("effect");
        if (!hasSymbol(lib, std::string(kLightSymbol))) return;
        KMovieClipOptions options;
        pf::Value init = pf::Value::object();
        // NaN means unset here, so the key is left out instead of handing NaN to the clip.
        if (!std::isnan(maxEffectScale)) init.set("maxEffectScale", pf::Value(maxEffectScale));
        if (!std::isnan(volumeScale())) init.set("volumeScale", pf::Value(volumeScale()));
        options.initObj = init;
        auto clip = KMovieClip::create(lib, std::string(kLightSymbol), 1, options);
        if (!clip) return;
        clip->play();
        Util::addBlendMode(kLightBlend);
        clip->setBlendMode(Util::getBlendMode(kLightBlend));
        clip->setTouchable(false);
        topLight = clip;
        // Five times the sprite's height, its shape kept, once a composed
        // frame gives the clip a height.
        std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
        // With scale 1, a clip height of 40 and a sprite height of 80, the new scale is 1 * 80 * 5
        // / 40 = 10. False means a height is still missing, or the sprite is gone.
        auto fit = [weak, raw = clip.get()] {
            auto self = std::static_pointer_cast<KGameSprite>(weak.lock());
            if (!self || !(raw->height() > 0) || !(self->height() > 0)) return false;
            raw->scale(raw->scale() * self->height() * 5 / raw->height());
            return true;
        };
        if (!fit()) {
            // The listener must know its own id to remove itself, yet the id exists only once
            // addEventListener() returns, hence the shared slot.
            auto until = std::make_shared<pf::gpu::EventListenerId>();
            *until = clip->addEventListener(KMovieClip::EVENT_ENTER_FRAME, [fit, until, raw = clip.get()](pf::gpu::Event&) {
                if (fit()) raw->removeEventListener(KMovieClip::EVENT_ENTER_FRAME, *until);
            });
        }
    }
    if (!isSetWorld_ || !w || !w->floorSp) return;
    w->floorSp->addChild(topLight);
    topLight->setX(x());
    topLight->setY(std::floor(superY() - height() / 2));
}

void KGameSprite::removeMaskQuad() {
    if (!maskQuad) return;
    // Clears the mask only if it is still this quad, and before dispose(), so the sprite never
    // keeps a disposed mask.
    if (mask() == maskQuad) setMask(nullptr);
    maskQuad->removeFromParent();
    maskQuad->dispose();
    maskQuad.reset();
}
