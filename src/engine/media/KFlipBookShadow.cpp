// The book's shadow layer: the fold highlight over the flap and the drop
// shadow over the revealed page, placed from the moving sheet's fold.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/media/KFlipBook.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/movie/KMovieClip.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/Tween.h"

namespace {

// Paints two gradient strips once, shares their textures between books, and lays them along the
// fold of the sheet being turned. initShadows builds each book's images and masks, fadeInShadow
// puts them in the display list, placeShadows moves them with the fold, and fadeOutShadow fades
// them away. The textures live in shared slots that are filled on first use and emptied when the
// asset manager announces dispose-all. The fades and placement do nothing until initShadows has
// run, as they test shadowf_img first.
constexpr double kPi = std::numbers::pi;

// One colour stop. The ratio runs from 0 to 255, and gradient needs at least one stop, with the
// ratios in ascending order.
struct Stop {
    std::uint32_t rgb;
    double alpha;
    double ratio;
};

// A horizontal linear gradient across the whole bitmap: ratio 0 at the left
// edge, 255 at the right.
std::shared_ptr<pf::gpu::BitmapData> gradient(int width, int height, const std::vector<Stop>& stops) {
    auto bitmap = std::make_shared<pf::gpu::BitmapData>(width, height, 0x00000000);
    for (int x = 0; x < width; ++x) {
        // A single column would divide by zero, so it takes ratio 0.
        const double r = width > 1 ? 255.0 * x / (width - 1) : 0;
        std::size_t i = 0;
        while (i + 1 < stops.size() && stops[i + 1].ratio < r) ++i;
        // Past the last stop, a and b are the same stop and t is 0, so its colour simply
        // continues. Example with the drop shadow's stops: column 33 of 100 has r = 85, between
        // ratios 0 and 117, so t is about 0.726 and alpha 0.5 - 0.3 * 0.726 = 0.282, stored as 72.
        const Stop& a = stops[i];
        const Stop& b = stops[std::min(i + 1, stops.size() - 1)];
        const double t = b.ratio > a.ratio ? std::clamp((r - a.ratio) / (b.ratio - a.ratio), 0.0, 1.0) : 0;
        auto channel = [&](int shift) {
            const double ca = (a.rgb >> shift) & 0xFF, cb = (b.rgb >> shift) & 0xFF;
            return static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
        };
        const auto alpha = static_cast<std::uint32_t>(std::lround((a.alpha + (b.alpha - a.alpha) * t) * 255));
        const std::uint32_t argb = alpha << 24 | channel(16) | channel(8) | channel(0);
        for (int y = 0; y < height; ++y) bitmap->setPixel32(x, y, argb);
    }
    return bitmap;
}

// Corrects by one full turn at most, so the input must lie within three half turns of zero.
// Example: 1.5 pi becomes -0.5 pi.
double intoHalfTurn(double a) {
    if (a > kPi) return a - 2 * kPi;
    if (a < -kPi) return a + 2 * kPi;
    return a;
}

}  // namespace

void KFlipBook::watchDisposeAll() {
    KAssetManager& assets = KAssetManager::getInstance();
    // Registers once per manager, since a second listener would be left behind when only the last
    // handle is removed.
    if (disposeAllSource_ == &assets) return;
    disposeAllSource_ = &assets;
    disposeAllListener_ = assets.addEventListener(KAssetManager::EVENT_DISPOSE_ALL, [](pf::gpu::Event&) {
        releaseShadowTextures();
    });
}

void KFlipBook::releaseShadowTextures() {
    for (std::shared_ptr<pf::gpu::Texture>* slot : {&ShadowF, &ShadowFR}) {
        if (*slot) (*slot)->dispose();
        slot->reset();
    }
    // The remembered pointer is used only while it is still the current manager, so a manager that
    // has since gone is not touched. Clearing it afterwards lets the next shadowTexture call
    // register again.
    if (disposeAllSource_ && KAssetManager::instance() == disposeAllSource_)
        disposeAllSource_->removeEventListener(KAssetManager::EVENT_DISPOSE_ALL, disposeAllListener_);
    disposeAllSource_ = nullptr;
}

std::shared_ptr<pf::gpu::Texture> KFlipBook::shadowTexture(bool drop) {
    std::shared_ptr<pf::gpu::Texture>& slot = drop ? ShadowFR : ShadowF;
    if (slot) return slot;
    watchDisposeAll();
    // Both pictures are kept by their textures for a lost context.
    if (drop) {
        slot = pf::gpu::Texture::fromBitmapData(
            gradient(100, 100, {{0x000000, 0.5, 0}, {0x000000, 0.2, 117}, {0x000000, 0, 255}}));
        if (!slot) slot = std::make_shared<pf::gpu::ConcreteTexture>(100, 100);
    } else {
        slot = pf::gpu::Texture::fromBitmapData(gradient(
            126, 200, {{0xFFFFFF, 0, 0}, {0xFFFFFF, 0.1, 127}, {0xFFFFFF, 0.2, 178}, {0x000000, 0.2, 255}}));
        if (!slot) slot = std::make_shared<pf::gpu::ConcreteTexture>(126, 200);
    }
    return slot;
}

void KFlipBook::initShadows() {
    // The page diagonal. Each strip is 2 * D high with its pivot at mid-height, so it reaches D
    // both ways along the fold at any angle. For a 300 by 400 page D is 500 and the strip 1000
    // high.
    const double D = std::sqrt(w * w + h * h);
    shadowfm_img = std::make_shared<pf::gpu::Sprite>();
    shadowfm_quad = std::make_shared<pf::gpu::Quad>(std::max(1.0, w), std::max(1.0, h), 0x000000);
    // The mask quad sits inside a sprite so that placeShadows can turn the sprite with the flap
    // and still offset the quad within it.
    shadowfm_img->addChild(shadowfm_quad);
    shadowfm_img->setTouchable(false);

    shadowf_img = std::make_shared<pf::gpu::Image>(shadowTexture(false));
    // The pivot is the middle of the right edge of the 126 by 200 texture, so the highlight lies
    // to the left of the fold line before rotation.
    shadowf_img->setPivotX(126);
    shadowf_img->setPivotY(100);
    shadowf_img->setHeight(2 * D);
    shadowf_img->setTouchable(false);
    shadowf_img->setMask(shadowfm_img);

    shadowfrm_img = std::make_shared<pf::gpu::Quad>(std::max(1.0, 2 * w), std::max(1.0, h), 0x000000);
    shadowfrm_img->setPivotX(std::max(1.0, 2 * w) / 2);
    shadowfrm_img->setTouchable(false);

    shadowfr_img = std::make_shared<pf::gpu::Image>(shadowTexture(true));
    // The pivot is the middle of the left edge, where the gradient is darkest, so the drop shadow
    // starts at the fold and thins out away from it.
    shadowfr_img->setPivotX(0);
    shadowfr_img->setPivotY(50);
    shadowfr_img->setHeight(2 * D);
    shadowfr_img->setAlpha(0);
    shadowfr_img->setTouchable(false);
    shadowfr_img->setMask(shadowfrm_img);
}

void KFlipBook::fadeInShadow() {
    if (!shadowf_img) return;
    addChild(shadowfm_img);
    addChild(shadowfrm_img);
    addChild(shadowf_img);
    addChild(shadowfr_img);
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    for (auto& t : shadowTweens_) {
        // A fade still running would go on lowering the alpha set below, and its completion would
        // hide the shadow again.
        if (clock) clock->remove(t.get());
    }
    shadowTweens_.clear();
    for (auto& shadow : {shadowf_img, shadowfr_img}) {
        shadow->setVisible(true);
        shadow->setAlpha(1);
    }
}

void KFlipBook::fadeOutShadow() {
    if (!shadowf_img) return;
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    for (auto& t : shadowTweens_) {
        if (clock) clock->remove(t.get());
    }
    shadowTweens_.clear();
    for (auto& shadow : {shadowf_img, shadowfr_img}) {
        // With no clock nothing would advance a tween, so the end state is set at once.
        if (!clock) {
            shadow->setAlpha(0);
            shadow->setVisible(false);
            continue;
        }
        auto tween = std::make_shared<pf::gpu::Tween>(shadow, speed, "easeOutSine");
        tween->fadeTo(0);
        std::weak_ptr<pf::gpu::Image> weak = shadow;
        tween->setOnComplete([weak] {
            if (auto s = weak.lock()) s->setVisible(false);
        });
        // Kept so that a later fade in or out can take the tween off the clock before it ends.
        shadowTweens_.push_back(tween);
        clock->add(tween);
    }
}

void KFlipBook::placeShadows() {
    if (!currentPaper || !shadowf_img) return;
    const double rotation = currentPaper->mask_rotation();
    const double mx = currentPaper->mask_x(), my = currentPaper->mask_y();
    shadowf_img->setRotation(rotation);
    shadowf_img->setX(mx);
    shadowf_img->setY(my);
    shadowfr_img->setX(mx);
    shadowfr_img->setY(my);
    const auto& target = currentPaper->targetPage;
    shadowfm_img->setX(target->x());
    shadowfm_img->setY(target->y());
    // Folding mirrors the page across the fold line, so the flap turns by twice the fold's angle.
    const double flap = intoHalfTurn(2 * rotation);
    shadowfm_img->setRotation(flap);
    if (auto face = currentPaper->page()) {
        shadowfm_quad->setX(face->x());
        shadowfm_quad->setY(face->y());
    }
    // Half of the wrapped angle may differ from rotation by a half turn, which keeps the strip
    // within a quarter turn of upright. Example: a rotation of 0.75 pi gives a flap of -0.5 pi and
    // a strip at -0.25 pi. The mirroring below then picks the side by direction.
    shadowfr_img->setRotation(flap / 2);
    shadowfr_img->setScaleX(currentPaper->currentDir == "right" ? 1 : -1);
    // The shadow strengthens with the fold's distance from x = 0. With w = 400 and x = -100 the
    // alpha is 0.25 + 0.3 = 0.55, and it is full from 0.7 * w onwards.
    shadowfr_img->setAlpha(std::min(1.0, std::abs(shadowfr_img->x()) / w + 0.3));
}
