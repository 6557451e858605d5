// The scene's light controller and its darkness overlay.
#include "fight/scene/StageLight.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/KRenderTexture.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/MutilePersonCamera.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Mesh.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Tween.h"

namespace {

using fight_detail::readNum;

// The completion callback is cleared before the tween leaves the clock, so a stopped tween cannot
// start its successor, as the pulse tween otherwise would. The caller's pointer ends up null, and
// a null one is accepted.
void stopTween(std::shared_ptr<pf::gpu::Tween>& t) {
    if (!t) return;
    t->clearOnComplete();
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(t.get());
    t.reset();
}

void startTween(const std::shared_ptr<pf::gpu::Tween>& t) {
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->add(t);
}

// The detour through a signed 64-bit integer keeps negative colours defined: -1 becomes 0xFFFFFF,
// where a direct cast from double to unsigned would be undefined.
std::uint32_t rgbOf(double col) { return static_cast<std::uint32_t>(static_cast<std::int64_t>(col)) & 0xFFFFFF; }

// A render texture keeps premultiplied colours; its clear takes them as given.
void clearTo(KRenderTexture& t, double col, double alpha) {
    // Each channel is multiplied by the clamped alpha and rounded: colour 0xFF8000 at alpha 0.5
    // clears to 0x804000.
    const double a = std::clamp(alpha, 0.0, 1.0);
    const std::uint32_t c = rgbOf(col);
    auto ch = [&](int shift) { return static_cast<std::uint32_t>(std::lround(((c >> shift) & 0xFF) * a)) << shift; };
    t.clear(ch(16) | ch(8) | ch(0), a);
}

}  // namespace

// ----- the controller -----

StageLight::StageLight(KWorld& world) : world_(&world) {
    const pf::Value property = world.mcObj.get("property");
    lbc_col_ = readNum(property, "lbc_col", 0);
    lba_ = readNum(property, "lba", 0.5);
    l_col_ = readNum(property, "l_col", 16777215);
    la_ = readNum(property, "la", 0.5);
    ls_ = readNum(property, "ls", 1);
    const int lstr = static_cast<int>(readNum(property, "lstr", 1));
    lstr_ = lstr < 1 ? 1 : lstr;
    if (property.get("lobj").isObject()) lightProperty = property.get("lobj");
}

StageLight::~StageLight() { dispose(); }

// Null while the overlay is the active group, so flushLight does nothing then.
LightRenderer* StageLight::renderer() const {
    if (sl2_) return sl2_.get();
    return sl3_.get();
}

void StageLight::stageStype(int t) {
    if (disposed_) return;
    // Values outside 3 to 7, zero and negatives included, fall into the overlay group.
    const Group group = t == 6 || t == 7 ? Group::Map : t >= 3 && t <= 5 ? Group::Quad : Group::Overlay;
    // Another group's renderer goes first: darknesses never stack.
    if (group_ != Group::None && group != group_) {
        if (group_ == Group::Map && sl2_) sl2_->dispose(), sl2_.reset();
        if (group_ == Group::Quad && sl3_) sl3_->dispose(), sl3_.reset();
        if (group_ == Group::Overlay) disposeOverlay();
    }
    group_ = group;
    if (group == Group::Map) {
        if (!sl2_) sl2_ = std::make_shared<StageLight2>(*world_, *this);
        // The light map is given 5 for both 6 and 7, so its type() does not tell the two apart.
        sl2_->stageStype(5);
        return;
    }
    if (group == Group::Quad) {
        if (!sl3_) sl3_ = std::make_shared<StageLight3>(*world_, *this);
        sl3_->lightStrengthNum = lstr_;
        sl3_->stageStype(t);
        return;
    }
    // Stored before drawOverlay runs, which reads it to choose the blend modes.
    overlayType_ = t;
    if (!holder_) {
        holder_ = std::make_shared<pf::gpu::Sprite>();
        holder_->setTouchable(false);
    }
    // The mover must exist before drawOverlay, which returns without one. Position and pulse scale
    // live on the mover, not on the image, so a later redraw can replace the image without
    // disturbing either.
    if (!overlay_) {
        mover_ = std::make_shared<pf::gpu::Sprite>();
        drawOverlay();
        holder_->addChild(mover_);
        startPulse();
    }
    world_->getLightSp()->addChild(holder_);
    if (world_->followDisplay)
        if (auto sprite = std::dynamic_pointer_cast<KGameSprite>(world_->followDisplay->mainDisplay())) follow(sprite);
}

// Rebuilds texture and image from the current settings. The setters call it whenever neither
// light-map renderer exists; before an overlay has been set up there is no mover, and the call
// leaves just the stored setting changed.
void StageLight::drawOverlay() {
    if (disposed_ || !mover_) return;
    if (overlay_) overlay_->removeFromParent(true);
    overlay_.reset();
    if (overlayTexture_) overlayTexture_->dispose();
    const pf::gpu::Rectangle r = world_->getStageRect();
    // An empty stage rectangle counts as 1 × 1, because both sizes are divisors below.
    const double W = r.width > 0 ? r.width : 1, H = r.height > 0 ? r.height : 1;
    constexpr int n = stage_light::kMapSize;
    overlayTexture_ = std::make_shared<KRenderTexture>(n, n, true, 1);
    clearTo(*overlayTexture_, lbc_col_, lba_);
    auto radial = getMaskLightT({l_col_, l_col_, l_col_});
    pf::gpu::Image light(radial);
    // Converts a size in stage units to texture pixels, since the texture is later stretched to
    // twice the stage. With W = 1000 and a size of 300 the light is 150 pixels wide and shows 300
    // wide. Width and height are converted separately, so the light stays round on a stage that is
    // not square.
    light.setWidth(n / (2 * W) * ls_);
    light.setHeight(n / (2 * H) * ls_);
    light.setAlpha(la_);
    if (overlayType_ == 1) light.setBlendMode("erase");
    light.setX(static_cast<double>(static_cast<int>(n - light.width()) >> 1));
    light.setY(static_cast<double>(static_cast<int>(n - light.height()) >> 1));
    if (light.width() > 0 && light.height() > 0) overlayTexture_->draw(light);
    // The next drawing builds the radial light in the colour of that time.
    if (radial == maskLightT_) maskLightT_.reset();
    overlay_ = std::make_shared<pf::gpu::Image>(overlayTexture_);
    overlay_->setTouchable(false);
    if (overlayType_ == 2) overlay_->setBlendMode(Util::getBlendMode(stage_light::kMultiplyTwice));
    // With the pivot in the middle, the mover's position is the centre of the light. Twice the
    // stage size then keeps the stage covered wherever on it that centre stands: on a stage 960
    // wide, a centre at the left edge still reaches 960 to the right.
    overlay_->setPivotX(n / 2.0);
    overlay_->setPivotY(n / 2.0);
    overlay_->setWidth(2 * W);
    overlay_->setHeight(2 * H);
    mover_->addChild(overlay_);
}

// The move listener and both tweens go first, because they act on the mover released below. Each
// step tests its pointer, so an overlay that was never built is accepted too.
void StageLight::disposeOverlay() {
    stopFollow();
    stopTween(pulse_);
    stopTween(move_);
    if (overlay_) overlay_->removeFromParent(true);
    overlay_.reset();
    if (overlayTexture_) overlayTexture_->dispose();
    overlayTexture_.reset();
    if (mover_) mover_->removeFromParent(true);
    mover_.reset();
    if (holder_) holder_->removeFromParent(true);
    holder_.reset();
}

// Each one-second tween starts the next on completion: a scale of 1 grows to 1.1, any other scale
// returns to 1.
void StageLight::startPulse() {
    if (disposed_ || !mover_) return;
    stopTween(pulse_);
    pulse_ = std::make_shared<pf::gpu::Tween>(mover_, 1.0);
    pulse_->scaleTo(mover_->scaleX() == 1 ? 1.1 : 1);
    pulse_->setOnComplete([this] {
        if (!disposed_ && mover_) startPulse();
    });
    startTween(pulse_);
}

// The former listener is removed first, so one sprite at a time drives the light. The closing call
// sends the light there at once instead of waiting for the sprite's next move.
void StageLight::follow(const std::shared_ptr<KGameSprite>& sprite) {
    stopFollow();
    followed_ = sprite;
    followId_ = sprite->addEventListener(KGameSprite::EVENT_SPRITE_MOVE_LISTENER, [this](pf::gpu::Event&) {
        moveToFollowed();
    });
    moveToFollowed();
}

void StageLight::stopFollow() {
    if (auto s = followed_.lock()) s->removeEventListener(KGameSprite::EVENT_SPRITE_MOVE_LISTENER, followId_);
    followed_.reset();
}

void StageLight::moveToFollowed() {
    auto s = followed_.lock();
    if (!s || !mover_ || disposed_) return;
    // Every move event replaces the running tween, so the light eases afresh from where it is now
    // and two tweens never compete for its position.
    stopTween(move_);
    move_ = std::make_shared<pf::gpu::Tween>(mover_, 0.3, "easeOut");
    // Aims at half the sprite's height above superY, in whole units: a height of 151 subtracts 75.
    move_->moveTo(s->x(), s->superY() - static_cast<int>(s->height() / 2));
    startTween(move_);
}

void StageLight::flushLight(double delayNum) {
    if (LightRenderer* r = renderer()) r->flush(delayNum);
}

void StageLight::lightAlphaTo(double num, double time) {
    stopTween(alphaTween_);
    // The tween animates a separate record that starts at the present alpha; the update callback
    // copies each step into the settings. Time arrives in milliseconds and the tween takes
    // seconds.
    auto record = std::make_shared<fight_detail::TweenNumber>(lba_);
    alphaRecord_ = record;
    alphaTween_ = std::make_shared<pf::gpu::Tween>(record, time / 1000);
    alphaTween_->animate("num", num);
    alphaTween_->setOnUpdate([this, record] {
        if (disposed_) return;
        // This setter stores the value without a redraw, hence the immediate flush after it.
        lba(record->num);
        flushLight(0);
    });
    startTween(alphaTween_);
}

// White at alpha 0.5 is the neutral setting of the light map: half intensity, doubled by the
// blend, leaves the scene about as it was.
void StageLight::init() {
    lightBgAlpha(0.5);
    lightBgColor(16777215);
    flushLight();
}

void StageLight::lightStrength(int v) {
    lstr_ = v < 1 ? 1 : v;
    if (sl3_) sl3_->lightStrength(lstr_);
}

// Writes the value through to the active renderer but requests no redraw; lightBgAlpha does both.
// A caller of this one has to flush for the change to show.
void StageLight::lba(double v) {
    lba_ = v;
    if (sl2_) sl2_->lba = v;
    else if (sl3_) sl3_->lba = v;
}

void StageLight::lbc_col(double v) {
    lbc_col_ = v;
    if (sl2_) sl2_->lbc_col = v;
    else if (sl3_) sl3_->lbc_col = v;
}

void StageLight::lightBgAlpha(double v) {
    lba_ = v;
    if (sl3_) sl3_->lightBgAlpha(v);
    else if (sl2_) sl2_->lightBgAlpha(v);
    else drawOverlay();
}

void StageLight::lightBgColor(double v) {
    lbc_col_ = v;
    if (sl3_) sl3_->lightBgColor(v);
    else if (sl2_) sl2_->lightBgColor(v);
    else drawOverlay();
}

void StageLight::lightColor(double v) {
    l_col_ = v;
    if (sl3_) sl3_->lightColor(v);
    else if (sl2_) sl2_->lightColor(v);
    else drawOverlay();
}

void StageLight::lightAlpha(double v) {
    la_ = v;
    if (sl3_) sl3_->lightAlpha(v);
    else if (sl2_) sl2_->lightAlpha(v);
    else drawOverlay();
}

void StageLight::lightSize(double v) {
    ls_ = v;
    if (sl3_) sl3_->lightSize(v);
    else if (sl2_) sl2_->lightSize(v);
    else drawOverlay();
}

// The caller fills the entry with `lba` or `lbc_col`, and applyOverride looks it up by the light's
// name when that light is next drawn. An entry left empty changes nothing.
pf::Value StageLight::getLightObjByName(const std::string& name) {
    if (!lightProperty.isObject()) lightProperty = pf::Value::object();
    pf::Value entry = lightProperty.get(std::string_view(name));
    if (!entry.isObject()) {
        entry = pf::Value::object();
        lightProperty.set(std::string_view(name), entry);
    }
    return entry;
}

std::shared_ptr<pf::gpu::Texture> StageLight::getMaskLightT(const std::vector<double>& colours,
                                                            const std::vector<double>& alphas) {
    // The cache is not keyed by colour: while a texture is held, the arguments are ignored.
    // Whoever needs other colours has to release it first.
    if (maskLightT_) return maskLightT_;
    constexpr int size = 200;
    constexpr double stops[3] = {0, 150.0 / 255, 1};
    auto at = [](const std::vector<double>& v, std::size_t i, double def) { return i < v.size() ? v[i] : def; };
    auto bmp = std::make_shared<pf::gpu::BitmapData>(size, size, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance of the pixel's centre from the disc's centre, as a fraction of the radius
            // of 100 pixels. Pixels beyond 1, towards the corners, stay fully transparent.
            const double r = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0);
            if (r > 1) continue;
            const int k = r <= stops[1] ? 0 : 1;
            // Position between the two neighbouring stops. With the default alphas, r = 0.8 lies
            // in the second span: t = (0.8 - 0.588) / 0.412, about 0.514, so alpha is about 0.486
            // and is stored as 124.
            const double t = (r - stops[k]) / (stops[k + 1] - stops[k]);
            const std::uint32_t c0 = rgbOf(at(colours, k, 0)), c1 = rgbOf(at(colours, k + 1, 0));
            auto mix = [t](std::uint32_t a, std::uint32_t b, int shift) {
                const double va = (a >> shift) & 0xFF, vb = (b >> shift) & 0xFF;
                return static_cast<std::uint32_t>(std::lround(va + (vb - va) * t)) << shift;
            };
            const double alpha = at(alphas, k, 1) + (at(alphas, k + 1, 0) - at(alphas, k, 1)) * t;
            const auto a8 = static_cast<std::uint32_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
            bmp->setPixel32(x, y, a8 << 24 | mix(c0, c1, 16) | mix(c0, c1, 8) | mix(c0, c1, 0));
        }
    }
    maskLightT_ = pf::gpu::Texture::fromBitmapData(bmp);
    return maskLightT_;
}

void StageLight::releaseMaskLightT() { maskLightT_.reset(); }

void StageLight::dispose() {
    if (disposed_) return;
    stopTween(alphaTween_);
    // Set before the teardown below, so that callbacks arriving from here on return early. It also
    // makes the destructor's call harmless after an explicit dispose.
    disposed_ = true;
    releaseMaskLightT();
    if (sl2_) sl2_->dispose();
    sl2_.reset();
    if (sl3_) sl3_->dispose();
    sl3_.reset();
    disposeOverlay();
}

// ----- both light-map renderers -----

pf::gpu::Rectangle stage_light::coveredArea(KWorld& world) {
    // The margin is truncated to whole units: a bgScale of 1.25 gives 62, so a stage 960 wide at x
    // = 0 is covered from -62 over a width of 1084.
    const double m = std::trunc(50 * world.bgScale());
    const pf::gpu::Rectangle r = world.getStageRect();
    return {r.x - m, r.y - m, r.width + 2 * m, r.height + 2 * m};
}

LightRenderer::LightRenderer(KWorld& world, StageLight& controller, double bgRedrawDelay)
    : world_(&world), controller_(&controller), bgRedrawDelay_(bgRedrawDelay) {}

LightRenderer::~LightRenderer() = default;

void LightRenderer::makeHolder() {
    if (holder_) return;
    holder_ = std::make_shared<pf::gpu::Sprite>();
    holder_->setTouchable(false);
}

void LightRenderer::flush(double delayNum) {
    // At an image level below 1 the first drawing still happens, and later requests are dropped,
    // which leaves a still picture of the lights.
    if (disposed_ || (drawn_ && Util::imglevel() < 1)) return;
    if (delayNum != 0) {
        // A pending timer is kept, not restarted; otherwise a steady stream of requests could put
        // the redraw off for ever.
        if (flushID_ == 0)
            flushID_ = KSetTimeout::getInstance().setTimeout(
                [this] {
                    // Cleared first, since this timer has already fired and flush(0) must not try
                    // to cancel it.
                    flushID_ = 0;
                    flush(0);
                },
                delayNum);
        return;
    }
    if (flushID_ != 0)
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(flushID_);
    // Must be zero before draw() runs: the light map's draw() may request the next redraw at its
    // end, and a leftover id would make that request look already pending.
    flushID_ = 0;
    drawn_ = true;
    draw();
}

void LightRenderer::lightBgAlpha(double v) {
    lba = v;
    flush(bgRedrawDelay_);
}

void LightRenderer::lightBgColor(double v) {
    lbc_col = v;
    flush(bgRedrawDelay_);
}

// The values are written onto the light itself, and this method does not restore the old ones once
// an entry is gone. A mesh takes the colour as 24 bits, a movie clip as the plain number.
void LightRenderer::applyOverride(pf::gpu::DisplayObject& d) {
    const pf::Value o = controller_ ? controller_->lightProperty.get(std::string_view(d.name())) : pf::Value();
    if (!o.isObject()) return;
    if (o.has("lba")) d.setAlpha(o.get("lba").toNumber());
    if (o.has("lbc_col")) {
        if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(&d)) mesh->setColor(rgbOf(o.get("lbc_col").toNumber()));
        else if (auto* clip = dynamic_cast<KMovieClip*>(&d)) clip->color(o.get("lbc_col").toNumber());
    }
}

// The timer's callback holds a bare pointer to this renderer, so dispose has to run before the
// renderer is freed; the controller does so before each reset.
void LightRenderer::dispose() {
    if (flushID_ != 0)
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(flushID_);
    flushID_ = 0;
    disposed_ = true;
    if (holder_) holder_->removeFromParent(true);
    holder_.reset();
}

// ----- the light map -----

StageLight2::StageLight2(KWorld& world, StageLight& controller) : LightRenderer(world, controller, 0) {
    // The same keys as the controller's, but with defaults of its own: white at 0.05, which after
    // the doubling blend leaves the unlit scene at roughly a tenth of its brightness.
    const pf::Value property = world.mcObj.get("property");
    lbc_col = readNum(property, "lbc_col", 16777215);
    lba = readNum(property, "lba", 0.05);
    l_col = readNum(property, "l_col", 16777215);
    la = readNum(property, "la", 1);
    ls = readNum(property, "ls", 900);
    nafl = property.get("nafl").toBoolean();
}

void StageLight2::makeMap() {
    if (mapImage_) mapImage_->removeFromParent(true);
    map_ = std::make_shared<KRenderTexture>(stage_light::kMapSize, stage_light::kMapSize, true, 1);
    mapImage_ = std::make_shared<pf::gpu::Image>(map_);
    mapImage_->setTouchable(false);
    mapImage_->setBlendMode(Util::getBlendMode(stage_light::kMultiplyTwice));
    // The image stretches the square map over the covered area, so its local coordinates are map
    // pixels. draw() relies on that when it converts light positions with globalToLocal.
    const pf::gpu::Rectangle area = stage_light::coveredArea(*world_);
    mapImage_->setX(area.x);
    mapImage_->setY(area.y);
    mapImage_->setWidth(area.width);
    mapImage_->setHeight(area.height);
    holder_->addChild(mapImage_);
}

void StageLight2::stageStype(int t) {
    if (disposed_) return;
    type_ = t;
    makeHolder();
    if (!map_) {
        makeMap();
        // The radial light with its default colours waits in the cache.
        StageLight::getMaskLightT();
    }
    world_->getLightSp()->addChild(holder_);
    flush(0);
}


void StageLight2::draw() {
    if (!holder_) return;
    // A lost context took the map: a new one takes its place.
    if (!map_ || map_->isDispose) makeMap();
    clearTo(*map_, lbc_col, lba);
    std::vector<KWorld::LightRecord>& lights = world_->lightV;
    map_->drawBundled([&] {
        // Walks the list backwards, so the light registered first is painted last, on top of the
        // others.
        for (auto it = lights.rbegin(); it != lights.rend(); ++it) {
            KWorld::LightRecord& rec = *it;
            auto p = rec.p.lock();
            if (!rec.d || !p) continue;
            pf::gpu::DisplayObject& d = *rec.d;
            applyOverride(d);
            if (!rec.init) {
                // Marked once per record, so that later redraws neither restart the clip nor add a
                // second frame listener.
                rec.init = true;
                auto* clip = dynamic_cast<KMovieClip*>(&d);
                if (clip && clip->isMovie()) {
                    clip->play();
                    if (nafl) {
                        // The clip may outlive this renderer, so its listener holds a weak
                        // reference and does nothing once the renderer is gone. This needs the
                        // renderer to be owned by a shared_ptr, as the controller's make_shared
                        // provides.
                        std::weak_ptr<LightRenderer> weak = weak_from_this();
                        clip->addEventListener(KMovieClip::EVENT_ENTER_FRAME, [weak](pf::gpu::Event&) {
                            if (auto r = weak.lock()) r->flush();
                        });
                    }
                }
            }
            if (d.rotation() == 0 && d.skewX() == 0 && d.skewY() == 0) {
                const pf::gpu::Point a = mapImage_->globalToLocal(p->localToGlobal(rec.p1));
                const pf::gpu::Point b = mapImage_->globalToLocal(p->localToGlobal(rec.p2));
                // NaN marks a size not measured yet. It is taken at the first drawing, cut to
                // whole pixels, and kept, while the position is computed anew each time: corners
                // at 200 and 260.7 give a width of 60.
                if (std::isnan(rec.pw)) rec.pw = std::trunc(b.x - a.x);
                if (std::isnan(rec.ph)) rec.ph = std::trunc(b.y - a.y);
                const pf::gpu::Rectangle bounds = d.getBounds(&d);
                // Written as a negation so that NaN is skipped as well as zero; both sizes are
                // divisors below.
                if (!(bounds.width > 0) || !(bounds.height > 0)) continue;
                // Moves the light's own bounds to the origin, scales them to the measured size,
                // then places them at the first corner. Bounds from -50 to 50 with a width of 60
                // and a corner at 200 land on 200 to 260.
                pf::gpu::Matrix m = pf::gpu::Matrix::translation(-bounds.x, -bounds.y);
                m.scale(rec.pw / bounds.width, rec.ph / bounds.height);
                m.translate(a.x, a.y);
                map_->draw(d, m);
            } else {
                // A rotated or skewed light is drawn with its own transform, since two corners
                // cannot describe it.
                map_->draw(d);
            }
        }
    });
    // Without `nafl` each drawing schedules the next, which keeps the lights moving. The chain
    // ends when the list is empty, and a new flush has to start it again.
    if (!nafl && !lights.empty()) flush();
}

void StageLight2::dispose() {
    // The base goes first: it cancels the pending redraw and takes the holder with the map image
    // off the scene before the texture is released.
    LightRenderer::dispose();
    if (map_) map_->dispose();
    map_.reset();
    mapImage_.reset();
}
