// KGameSprite: its own shadow on the scene's shadow layer (a texture
// shadow or the frame's silhouette laid flat) and the hand-over to the
// shadow logic near light-shadow sources.
#include <algorithm>
#include <cmath>

#include "engine/foundation/Util.h"
#include "engine/movie/KRenderTexture.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/LightShadow.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/ShadowLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/TextureValue.h"

// Keeps one shadow image per sprite on the world's shadow layer. setShadowType drops the old image
// and flushShadowImg builds the next: type 1 from a picture of the current frame, other types
// except -1 from the world's common shadow texture. getCurrShadowObj serves the frame pictures
// from a cache on the symbol or skin, and shapeSilhouette lays them flat. flushShadowPosition then
// follows the sprite and passes on to the ShadowLogic, while disposeShadows takes the sprite out
// of the lights' tables and so has to run while world() still answers.
std::shared_ptr<pf::gpu::Image> KGameSprite::shadowImage() const { return shadowImg.asHost<pf::gpu::Image>(); }

double KGameSprite::shadowBaseWidth() const {
    // A missing width reads as NaN, which would spread into the image's size, so it counts as 0.
    const double w = shadow.get("w").toNumber();
    return std::isnan(w) ? 0 : w;
}

CastShadow& KGameSprite::ownCastShadow() {
    // Made on first demand; the sprite holds it until disposeShadows resets siObj_, so the
    // reference should not be kept beyond that.
    if (!siObj_) siObj_ = std::make_shared<CastShadow>();
    return *siObj_;
}

void KGameSprite::setShadowType(int t) {
    // At image level 0 the type becomes 0 before the comparison, so repeated requests for a
    // silhouette do not rebuild the image each time.
    if (Util::imglevel() == 0) t = 0;
    if (t == shadowType) return;
    if (auto img = shadowImage()) img->removeFromParent(true);
    // Must be null before flushShadowImg runs, which would otherwise take the removed image as
    // current and only move it.
    shadowImg = pf::Value::null();
    shadowType = t;
    flushShadowImg();
}

void KGameSprite::flushShadowImg() {
    // A hidden sprite gets no image here; a later call, once it is visible, makes it.
    if (isDisposing() || isDisposed() || !visible()) return;
    if (auto img = shadowImage()) {
        // A lost context took the silhouette's texture: a new one is rendered.
        auto rt = std::dynamic_pointer_cast<KRenderTexture>(img->texture());
        if (shadowType == 1 && rt && rt->isDispose) flushSilhouette();
        flushShadowPosition();
        return;
    }
    KWorld* w = world();
    // Type -1 means no shadow. A silhouette brings its own texture, so only the other types need
    // the world's shadowT.
    if (!w || !w->shadowSp || shadowType == -1 || (shadowType != 1 && !w->shadowT)) return;
    std::shared_ptr<pf::gpu::Image> img;
    if (shadowType == 1) {
        const pf::Value r = getCurrShadowObj();
        auto texture = TextureValue::of(r.get("t"));
        if (!texture) return;
        img = std::make_shared<pf::gpu::Image>(texture);
        // Stored before shapeSilhouette, which fetches the image through shadowImage() and would
        // return without doing anything.
        shadowImg = pf::Value(std::static_pointer_cast<pf::gpu::DisplayObject>(img));
        shapeSilhouette(r);
    } else {
        if (width() == 0) return;
        // The width is recorded once and then stays, so later frames of other widths do not change
        // the shadow. An unset shadowWidth is NaN and gives way to the current width.
        if (!shadow.isObject()) shadow = pf::Value::object({{"w", std::isnan(shadowWidth()) ? width() : shadowWidth()}});
        img = std::make_shared<pf::gpu::Image>(w->shadowT);
        img->setPivotX(static_cast<int>(img->width()) >> 1);
        img->setPivotY(static_cast<int>(img->height()) >> 1);
        img->setWidth(shadowBaseWidth() * shadowWScale);
        // setWidth fixes the horizontal scale, and the same factor is used vertically to keep the
        // texture's proportions. A texture 64 wide set to 96 gives 1.5 both ways.
        shadowImgY = std::abs(img->scaleX());
        img->setScaleY(shadowImgY);
        shadowImg = pf::Value(std::static_pointer_cast<pf::gpu::DisplayObject>(img));
    }
    w->shadowSp->addChild(img);
    img->setTouchable(false);
    flushShadowPosition();
}

void KGameSprite::shapeSilhouette(const pf::Value& r) {
    auto img = shadowImage();
    if (!img) return;
    double s = r.get("s").toNumber();
    // The negated test also catches NaN from a record without a scale.
    if (!(s > 0)) s = 1;
    img->setColor(0);
    img->setAlpha(0.4);
    img->readjustSize();
    // The picture was rendered at scale s from the corner x, y, so the sprite's pivot is moved
    // into its pixels: pivot 50, corner 10 and s 0.5 give 20. The scales below divide by s to undo
    // the smaller rendering.
    img->setPivotX((pivotX() - r.get("x").toNumber()) * s);
    img->setPivotY((pivotY() - r.get("y").toNumber()) * s);
    // The minus sign flips the picture over the pivot at the feet and 0.2 flattens it. With scaleY
    // 1 and s 0.5 the result is -0.4.
    shadowImgY = -scaleY() * 0.2 / s;
    img->setScaleY(shadowImgY);
    img->setScaleX(scaleX() / s);
}

void KGameSprite::flushSilhouette() {
    auto img = shadowImage();
    if (!img || shadowType != 1) return;
    const pf::Value r = getCurrShadowObj();
    auto texture = TextureValue::of(r.get("t"));
    if (!texture) return;
    // The image keeps its place on the layer and only changes its texture. The new one can differ
    // in size, so the shape has to be worked out again afterwards.
    img->setTexture(texture);
    shapeSilhouette(r);
    flushShadowPosition();
}

pf::Value KGameSprite::getCurrShadowObj(double s, bool isGetEffect) {
    // NaN asks for the sprite's own scale. The cache below goes by frame alone, so a hit can have
    // been rendered with another s; callers have to use the scale in the record.
    if (std::isnan(s)) {
        if (std::isnan(silhouetteScale_)) {
            const double standing = std::isnan(waitHeight) || waitHeight <= 0 ? height() : waitHeight;
            const double ps = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
            // Tall sprites are rendered smaller: a standing height of 400 at power scale 1 gives
            // 200 / 400 = 0.5, while one of 150 stays at 1. The result is kept, so the scale does
            // not vary with the frame.
            silhouetteScale_ = standing > 0 ? std::min(1.0, 200 * ps / standing) : 1;
        }
        s = silhouetteScale_;
    }
    // Shared by every sprite of the symbol and look: the symbol's movie
    // data, or for a skin over another library's motion data the skin's own
    // entry of the symbol name, so that each skin keeps its own pictures.
    pf::Value cache = mcObj();
    if (!cache.isObject()) return pf::Value::null();
    if (const pf::Value& skin = defSkinObj(); skin.isObject()) {
        pf::Value symbols = skin.get("mcObjs");
        if (!symbols.isObject()) {
            symbols = pf::Value::object();
            skin.set("mcObjs", symbols);
        }
        cache = symbols.get(std::string_view(mcName()));
        if (!cache.isObject()) {
            cache = pf::Value::object();
            symbols.set(std::string_view(mcName()), cache);
        }
    }
    pf::Value frames = cache.get("shadowObj");
    if (!frames.isObject()) {
        frames = pf::Value::object();
        cache.set("shadowObj", frames);
    }
    pf::Value order = cache.get("shadowCatchArr");
    if (!order.isArray()) {
        order = pf::Value::array();
        cache.set("shadowCatchArr", order);
    }
    const pf::Value frame(currentFrame());
    pf::Value r = frames.get(frame);
    if (!r.isObject()) {
        r = getCurrTexture(s, isGetEffect);
        if (!r.isObject()) return pf::Value::null();
        frames.set(frame, r);
        // Only records marked as new enter the order list, so dropping old pictures never touches
        // records that came without the mark.
        if (r.get("isNew").toBoolean()) {
            auto list = order.asArray();
            list->push(frame);
            if (list->length() > kSilhouetteCacheMax) {
                // The cache lets go of its oldest; a shadow or afterimage
                // still showing one keeps its texture alive until it is done.
                std::vector<pf::Value>& items = list->items();
                // Pictures are dropped in a batch, not one by one, with the count held to the
                // list's size. The keys leave `frames` first, because they are read from the items
                // erased on the next line.
                const auto n = static_cast<std::ptrdiff_t>(std::min<std::size_t>(kSilhouetteCacheDrop, items.size()));
                for (auto it = items.begin(); it != items.begin() + n; ++it) frames.objectPtr()->remove(it->toString());
                items.erase(items.begin(), items.begin() + n);
            }
        }
        return r;
    }
    auto rt = std::dynamic_pointer_cast<KRenderTexture>(TextureValue::of(r.get("t")));
    // A disposed texture is rendered again under the same frame. The order list is left alone, so
    // the frame does not appear in it twice.
    if (rt && rt->isDispose) {
        const pf::Value again = getCurrTexture(s, isGetEffect);
        if (!again.isObject()) return pf::Value::null();
        frames.set(frame, again);
        return again;
    }
    return r;
}

void KGameSprite::flushShadowPosition() {
    auto img = shadowImage();
    if (!img) return;
    img->setX(x());
    // The floor line, not the sprite's own y, so the shadow stays on the ground.
    img->setY(floorY());
    KWorld* w = world();
    // The plain position is set first, and the ShadowLogic may then change it. Type 0 goes that
    // way only when the world has a shadowT2.
    if (shadowType == 1 || (shadowType == 0 && w && w->shadowT2)) {
        if (!shadowLogic_) shadowLogic_ = std::make_shared<ShadowLogic>(*this);
        shadowLogic_->flushShadowPosition();
    }
}

void KGameSprite::disposeShadows() {
    if (shadowLogic_) shadowLogic_->dispose();
    shadowLogic_.reset();
    if (KWorld* w = world())
        for (const auto& r : w->lightShadowV)
            if (r->sd)
                if (auto found = r->sd->find(this); found != r->sd->end()) {
                    if (found->second.si && found->second.isCopy) found->second.si->removeFromParent(true);
                    r->sd->erase(found);
                }
    siObj_.reset();
}
