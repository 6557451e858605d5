// KWorldBackground: a layer of the scene symbol.
#include "fight/scene/KWorldBackground.h"

#include <cmath>
#include <exception>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KDisplacementMapFilter.h"
#include "fight/effect/Dust.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/KPDParticleSystem.h"
#include "engine/movie/LayerElements.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/Image.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/gpu/Juggler.h"

using fight_detail::readNum;

namespace {

// Finds the word anywhere in the name, not just at its start: "bg_flatten_2" holds "flatten_".
bool holds(std::string_view name, std::string_view word) { return name.find(word) != std::string_view::npos; }

// Whether a particle system stands anywhere in the tree.
bool holdsParticles(const pf::gpu::DisplayObject& d) {
    // The node itself is tested first, then its children depth first, and the search ends at the
    // first hit. A leaf that is no container ends its branch with false.
    if (dynamic_cast<const KPDParticleSystem*>(&d)) return true;
    auto* c = dynamic_cast<const pf::gpu::DisplayObjectContainer*>(&d);
    if (!c) return false;
    for (const auto& child : c->children())
        if (holdsParticles(*child)) return true;
    return false;
}

// The layer's movie takes frame areas that name clips as clips and the
// blend modes of its records.
KMovieClipOptions layerMovieOptions() {
    // Shared by buildContent and makeCopy, so that the copies in a tiled strip are built with the
    // same settings as the first clip.
    KMovieClipOptions options;
    options.delayInit = false;
    options.isInSkeleton = true;
    options.set_blendMode = true;
    return options;
}

}  // namespace

KWorldBackground::KWorldBackground() {
    setTouchable(false);
}

KWorldBackground::~KWorldBackground() = default;

// Building is kept out of the constructor because buildContent calls sharedFromThis(), which needs
// a shared_ptr that already owns the layer.
std::shared_ptr<KWorldBackground> KWorldBackground::create(const pf::Value& libObj, const pf::Value& layer,
                                                           KWorld* scene) {
    auto self = std::make_shared<KWorldBackground>();
    self->build(libObj, layer, scene);
    return self;
}

// Null when the layer shows a picture, a particle system or nothing at all, so callers also use it
// as a test for the kind of content.
KMovieClip* KWorldBackground::movie() const { return dynamic_cast<KMovieClip*>(display_.get()); }

// Runs once, in a fixed order: the content is made and placed, the name and the display script
// then settle width and drift, and only after that can the layer be tiled or flattened. An
// exception from buildContent is logged and the later steps still run on whatever was made, which
// is why they check display_ for null.
void KWorldBackground::build(const pf::Value& libObj, const pf::Value& layer, KWorld* scene) {
    // A plain pointer that may be null and does not keep the scene alive. It is checked before
    // each use, and dispose clears it.
    scene_ = scene;
    libObj_ = libObj;
    // From an array only the first record is used. An empty array or a value that is no object
    // ends up as an empty object, so buildContent can read and write keys on it.
    entry_ = layer.isArray() ? (layer.length() > 0 ? layer.asArray()->get(0) : pf::Value()) : layer;
    if (!entry_.isObject()) entry_ = pf::Value::object();
    try {
        buildContent(entry_);
    } catch (const std::exception& e) {
        Util::log(std::string("KWorldBackground:") + e.what(), Log::ERROR);
    }
    moveXScale = 1;

    const std::string& layerName = name();
    // Here the clip itself is flattened and handed to the scene under the layer's name. Clearing
    // canFlatten_ keeps the last step of build from flattening the layer around it as well.
    if (holds(layerName, "flatten_")) {
        if (KMovieClip* mc = movie()) {
            mc->setName(layerName);
            if (scene_) scene_->addBackageFlatten(std::static_pointer_cast<KMovieClip>(display_));
            mc->flatten();
            canFlatten_ = false;
        }
    }
    const pf::Value symbol = scene_ ? scene_->mcObj : pf::Value::null();
    readDisplayScript(symbol);
    // Without a "drw" from the script the scroll width is the right edge of the content: x at -50
    // and a width of 1200 give 1150.
    if (!hasDrw_) moveWidth_ = display_ ? display_->x() + display_->width() : 0;
    // The strip exists only if the display script gave a drift, so a layer named for tiling but
    // without "xp" or "yp" is not tiled.
    if (moveSp_ && isTile_) tile();
    // loopH stays NaN until the script sets "loopH" or "tileH". A layer with either of them, with
    // a drifting strip or with playing content is left unflattened.
    if (std::isnan(loopH) && !moveSp_ && canFlatten_) flatten();
}

// Picks one of three kinds of content: a particle system by the layer's name, a clip when the
// library name has no textures but does have a symbol in "mcObjs", or else a picture made of the
// textures. With neither textures nor symbol display_ stays null, while alpha, blend mode and
// options are still applied to the empty layer.
void KWorldBackground::buildContent(const pf::Value& entry) {
    op = entry.get("op");
    if (op.isUndefined()) op = pf::Value::null();
    const pf::Value mcName = entry.get("mcName");
    if (mcName.isString()) setName(mcName.toString());
    const std::string layerName = name();
    isTile_ = holds(layerName, "横向平铺");
    libName_ = entry.get("libName").isString() ? entry.get("libName").toString() : std::string();
    const pf::Value pieces = Util::getTextureArrByName(libObj_, libName_);

    // The name decides before the library is asked for textures. A name that also holds the light
    // eraser word is not treated as particles and goes on to the other two cases.
    if (holds(layerName, "粒子_") && !holds(layerName, "擦除光")) {
        display_ = KPDParticleSystem::create(libObj_, layerName);
        canFlatten_ = false;
    } else if (pieces.length() == 0) {
        const pf::Value symbol = libObj_.get("mcObjs").get(std::string_view(libName_));
        if (symbol.isObject()) {
            std::shared_ptr<KMovieClip> mc = KMovieClip::create(libObj_, libName_, 1, layerMovieOptions());
            // The layer owns the clip and the clip holds the listener, so a strong pointer in the
            // capture would close a cycle and neither would be freed. Once the layer is gone the
            // lock fails and the event is ignored.
            std::weak_ptr<KWorldBackground> weak = std::static_pointer_cast<KWorldBackground>(sharedFromThis());
            mc->addEventListener(KMovieClip::EVENT_MC_NAME, [weak](pf::gpu::Event& e) {
                if (auto self = weak.lock()) self->onNamedElement(e.data());
            });
            display_ = mc;
            if (scene_) scene_->checkLightShadow(mc);
            areaHandle(pf::Value(std::static_pointer_cast<pf::Host>(mc)), mc->getCurrArea(true));
            addChild(mc);
            mc->flushMCNameListener();
            if (canFlatten_) {
                // Moving content must not be frozen by the flatten at the end of build, so
                // particles at any depth or a clip that counts as a movie clear canFlatten_.
                if (holdsParticles(*mc)) {
                    canFlatten_ = false;
                } else if (mc->flattenIsMovie()) {
                    mc->play();
                    canFlatten_ = false;
                }
            } else if (mc->isMovie()) {
                mc->play();
            }
        }
    } else {
        display_ = std::make_shared<LargeImage>(libObj_, libName_, true);
    }
    // The clip was already added above, before its names were flushed. The test for a parent
    // leaves this step to pictures and particle systems.
    if (display_ && !display_->parent()) addChild(display_);

    // Placement: a record without its matrix gets the neutral terms and
    // keeps the matrix it was given from then on.
    if (!entry.get("matrix").isObject() && !entry.get("matrix").isHost()) {
        // Only missing keys are filled in, so a record that has just "a" and "x" keeps them and
        // gets 0, 0, 1 for b, c, d. The position comes from "x" and "y", not from "tx" and "ty".
        // This entry is the stored entry_, so makeCopy later works from the completed record.
        for (const auto& [key, def] : {std::pair{"a", 1.0}, {"b", 0.0}, {"c", 0.0}, {"d", 1.0}, {"al", 1.0}})
            if (!entry.has(key)) entry.set(key, pf::Value(def));
        entry.set("matrix", pf::Value::object({{"a", readNum(entry, "a", 1)},
                                               {"b", readNum(entry, "b", 0)},
                                               {"c", readNum(entry, "c", 0)},
                                               {"d", readNum(entry, "d", 1)},
                                               {"tx", readNum(entry, "x", 0)},
                                               {"ty", readNum(entry, "y", 0)}}));
    }
    if (!entry.has("cx")) entry.set("cx", pf::Value(0));
    if (!entry.has("cy")) entry.set("cy", pf::Value(0));
    const pf::gpu::Matrix m = KMovieClip::getObjMatrix(entry);
    // Particles take only the position from the matrix; scale, skew and pivot are not passed on to
    // them.
    if (auto* particles = dynamic_cast<KPDParticleSystem*>(display_.get())) {
        particles->setX(m.tx);
        particles->setY(m.ty);
    } else if (display_) {
        if (KMovieClip* mc = movie()) mc->transformationMatrix(m);
        else if (auto* picture = dynamic_cast<LargeImage*>(display_.get())) picture->transformationMatrix(m);
        // The record stores the centre offset with the opposite sign to the pivot: a cx of -20
        // becomes a pivot of 20.
        display_->setPivotX(-readNum(entry, "cx", 0));
        display_->setPivotY(-readNum(entry, "cy", 0));
    }
    // Alpha and blend mode go on the layer, not on its content. They come before applyOptions so
    // that values from the options can override them.
    setAlpha(readNum(entry, "al", 1));
    if (entry.get("blendMode").isString()) setBlendMode(entry.get("blendMode").toString());
    if (entry.has("op")) applyOptions();
}

// If the scene has a frame 0 table that lacks this layer's name, there are no options at all; op
// is not consulted as a fallback in that case.
void KWorldBackground::applyOptions() {
    // The scene's per-frame option table names the layer's options when it
    // has a table for frame 0; else the entry carries its own.
    const pf::Value dObj = scene_ ? scene_->mcObj.get("dObj") : pf::Value();
    const pf::Value frame0 = dObj.isObject() ? dObj.get(std::string_view("0")) : pf::Value();
    const pf::Value options = frame0.isObject() ? frame0.get(std::string_view(name())) : op;
    if (!options.isObject()) return;
    // The three steps share one try block, so a failing tint also skips alpha and blend mode. The
    // colour filter below is still set.
    try {
        if (options.has("col")) color(readNum(options, "col", 0xFFFFFF));
        if (options.has("al")) setAlpha(readNum(options, "al", alpha()));
        if (options.get("b").isString()) {
            const std::string key = options.get("b").toString();
            Util::addBlendMode(key);
            setBlendMode(Util::getBlendMode(key));
        }
    } catch (const std::exception&) {
        // A tint or blend that cannot be set is left out.
    }
    // No filter is made unless one of the four keys is present. The adjustments are applied in a
    // fixed order, and since colour matrices do not commute in general, changing the order can
    // change the picture.
    const bool anyColour = options.has("bri") || options.has("co") || options.has("hu") || options.has("sa");
    if (!anyColour) return;
    auto filter = std::make_shared<pf::gpu::ColorMatrixFilter>();
    if (options.has("bri")) filter->adjustBrightness(readNum(options, "bri", 0));
    if (options.has("co")) filter->adjustContrast(readNum(options, "co", 0));
    if (options.has("hu")) filter->adjustHue(readNum(options, "hu", 0));
    if (options.has("sa")) filter->adjustSaturation(readNum(options, "sa", 0));
    // The new filter replaces (and releases) an earlier one.
    setFilter(filter);
}

// Looks up the layer's own script under frame 0 by its name and library name joined with an
// underscore: "sky" and "bg1" give "sky_bg1". scriptName is set even if no script is found. It
// must run after buildContent, which sets both parts of the key and makes the children that
// makeStrip moves.
void KWorldBackground::readDisplayScript(const pf::Value& symbol) {
    scriptName = name() + "_" + libName_;
    const pf::Value scripts = symbol.isObject() ? symbol.get("displayScript") : pf::Value();
    if (!scripts.isObject()) return;
    const pf::Value frame0 = scripts.get(std::string_view("0"));
    if (frame0.isBoolean() && !frame0.toBoolean()) return;
    const pf::Value ds = frame0.isObject() ? frame0.get(std::string_view(scriptName)) : pf::Value();
    if (!ds.isObject()) return;
    if (ds.has("drw")) {
        // hasDrw_ tells build to keep this width instead of measuring the content.
        moveWidth_ = readNum(ds, "drw", 0);
        hasDrw_ = true;
    }
    if (ds.has("som")) som_ = readNum(ds, "som", 0);
    if (ds.has("isFloorMax")) isFloorMax = ds.get("isFloorMax").toBoolean();
    if (ds.has("loopH")) loopH = readNum(ds, "loopH", NaN);
    // Read after "loopH" and therefore wins over it. Zero is still a set value, so it also keeps
    // the layer from being flattened.
    if (ds.get("tileH").toBoolean()) loopH = 0;
    // Either key is enough to start the drift, and the other axis then stays at 0. The strip is
    // made once at most.
    if ((ds.has("xp") || ds.has("yp")) && !moveSp_) {
        xp = readNum(ds, "xp", 0);
        yp = readNum(ds, "yp", 0);
        makeStrip();
    }
}

void KWorldBackground::makeStrip() {
    // Children are taken from the back and put in at the front, which keeps their drawing order:
    // from A, B, C the strip becomes C, then B C, then A B C. The strip joins the layer only once
    // the layer is empty, or the loop would try to move the strip into itself.
    moveSp_ = std::make_shared<KSprite>();
    while (numChildren() > 0) moveSp_->addChildAt(getChildAt(-1), 0);
    addChild(moveSp_);
    joinClock();
}

// Makes a second display of the same kind with the record's matrix; tile then replaces its x. A
// copied clip gets no name listener, so its named elements do not pass through onNamedElement.
std::shared_ptr<pf::gpu::DisplayObject> KWorldBackground::makeCopy() const {
    std::shared_ptr<pf::gpu::DisplayObject> copy;
    if (movie()) copy = KMovieClip::create(libObj_, libName_, 1, layerMovieOptions());
    else copy = std::make_shared<LargeImage>(libObj_, libName_);
    copy->setTransformationMatrix(KMovieClip::getObjMatrix(entry_));
    return copy;
}

// Expects moveSp_ to exist, which build checks first. Copies go to the right until moveWidth_ is
// covered, and one more than that goes to the left, so that a strip drifting right brings in
// picture instead of a gap. With a moveWidth_ of 2500 and a width of 1000, n is 3: copies stand at
// 1000 and 2000, and at -1000, -2000 and -3000.
void KWorldBackground::tile() {
    if (!display_ || dynamic_cast<KPDParticleSystem*>(display_.get())) return;
    // Measured before the copies are added, since they would widen the layer. The test below is
    // written so that it turns away NaN as well as zero.
    const double w = pf::gpu::DisplayObject::width();
    if (!(w > 0)) return;
    const int n = moveWidth_ > w ? static_cast<int>(std::ceil(moveWidth_ / w)) : 1;
    for (int i = 1; i < n; ++i) {
        auto copy = makeCopy();
        copy->setX(i * w);
        moveSp_->addChild(copy);
    }
    for (int i = 0; i < n; ++i) {
        auto copy = makeCopy();
        copy->setX(-(i + 1) * w);
        moveSp_->addChild(copy);
    }
}

// Called for the named elements of the layer's clip. Every display object is registered with the
// scene, then at most one branch applies, so a clip with "randomFrame" in its name is not also
// flattened or hidden.
void KWorldBackground::onNamedElement(const pf::Value& element) {
    auto d = element.asHost<pf::gpu::DisplayObject>();
    if (!d) return;
    if (scene_) scene_->addDisplayName(d);
    const std::string& n = d->name();
    auto* clip = dynamic_cast<KMovieClip*>(d.get());
    if (clip && holds(n, "randomFrame")) {
        // Gives equal elements different starting points: 20 frames and a random value of 0.37
        // give 7.4, cut to frame 7.
        clip->gotoAndPlay(static_cast<int>(clip->totalFrame() * Util::getRandom()));
        clip->play();
    } else if (clip && holds(n, "flatten_")) {
        clip->flatten();
        if (scene_) scene_->addBackageFlatten(std::static_pointer_cast<KMovieClip>(d));
    } else if (!holds(n, "灯_") && !holds(n, "灯光_") && !holds(n, "光源_") && holds(n, "擦除光")) {
        // A light eraser is no picture of its own; the scene's lights draw it.
        d->setVisible(false);
        if (scene_) scene_->lightNameHandle(d, 0);
    }
}

// ----- parallax -----

void KWorldBackground::resize(double w, double h, double maxWidth, double factor) {
    // updateCameraX does nothing useful until viewW_ is known, so the last scale and camera
    // position are applied again here with the new sizes.
    viewW_ = w;
    viewH_ = h;
    max_width = maxWidth;
    moveYScale = factor;
    updateCameraX(lastScale_, lastCameraX_);
    // The ripple is made once, and only when the layer already has a parent; until then each
    // resize tries again. Its area is capped by the view: bounds of 3000 by 400 in a view of 1280
    // by 720 give 1280 by 400.
    if (name() == "水波" && !ripple_ && parent()) {
        const pf::gpu::Rectangle r = getBounds(nullptr);
        const double rw = std::min(r.width, w);
        const double rh = std::min(r.height, h);
        ripple_ = std::make_shared<KDisplacementMapFilter>(sharedFromThis(), entry_, rw, rh);
        ripple_->start();
    }
}

// Works out how fast the layer moves against the floor, so that both reach their ends together.
// With moveWidth_ 1700, max_width 2400, scale 1 and a view of 1000, the layer has 700 to spare and
// the floor 1400, so moveXScale is 0.5. Before the first resize only the scale is remembered.
void KWorldBackground::updateCameraX(double scale, double num) {
    lastScale_ = scale;
    if (std::isnan(viewW_)) return;
    const double extra = moveWidth_ * scale - viewW_;
    const double maxLeft = max_width * scale - viewW_;
    // A floor no wider than the view leaves the camera nowhere to go: the
    // layer stands still on the screen.
    isScroll_ = extra > 0 && maxLeft > 0;
    if (!isScroll_) return;
    moveXScale = std::fabs(extra / maxLeft);
    updateX(num);
}

// The layer's x is the difference between its own travel and the camera value. At a moveXScale of
// 0.5 a value of -1400 gives an x of 700, and the two together make -700, half the camera's way.
// Without scrolling, -value cancels the camera in full. NaN repeats the last value.
void KWorldBackground::updateX(double value) {
    if (std::isnan(value)) value = lastCameraX_;
    lastCameraX_ = value;
    pf::gpu::DisplayObject::setX(isScroll_ ? value * moveXScale - value : -value);
    // The areas moved with the layer: their records follow, and the persons
    // re-check them.
    if (!areaObject.isObject()) return;
    updateFloor();
    if (scene_ && !scene_->isDisposed()) scene_->updateBorderObject(areaObject);
}

// NaN for either argument means its last value, which lets setMoveHeight reapply the offset after
// changing som_. With som_ at 40 a scale of 1.2 gives an offset of 48; with isFloorMax set, dScale
// is used instead, so 0.5 gives 20. A layer whose som_ is 0 keeps its y.
void KWorldBackground::updateYScale(double scale, double dScale) {
    if (std::isnan(scale)) scale = lastYScale_;
    if (std::isnan(dScale)) dScale = lastDScale_;
    lastYScale_ = scale;
    lastDScale_ = dScale;
    if (som_ == 0) return;
    takeBaseY();
    const double share = isFloorMax ? dScale : scale;
    parallaxOffset_ = std::isnan(share) ? 0 : som_ * share;
    placeY();
}

// Replaces the offset that updateYScale set; the two do not add up. With uy -100, moveYScale 0.3,
// som_ 40 and scale 1 the offset is -30 + 40 = 10.
void KWorldBackground::updateY(double uy, double scale) {
    takeBaseY();
    parallaxOffset_ = uy * moveYScale + som_ * scale;
    placeY();
}

// The shown y is always meant as base plus shake plus parallax. The base is taken once, from the
// current y less both offsets, so this must run before an offset changes. From a y of 50, a shake
// of 8 shows 58 and a shake of 0 returns to exactly 50, however often it is repeated.
void KWorldBackground::takeBaseY() {
    if (std::isnan(baseY_)) baseY_ = pf::gpu::DisplayObject::y() - shakeOffset_ - parallaxOffset_;
}

void KWorldBackground::placeY() {
    pf::gpu::DisplayObject::setY(baseY_ + shakeOffset_ + parallaxOffset_);
}

// Moves the resting position only; a running shake and the parallax offset stay on top of it.
void KWorldBackground::setBaseY(double v) {
    baseY_ = v;
    placeY();
}

void KWorldBackground::shakeY(double v) {
    takeBaseY();
    shakeOffset_ = v;
    placeY();
}

void KWorldBackground::setMoveWidth(double num) {
    moveWidth_ = num;
    hasDrw_ = true;
    // moveXScale depends on the width, so it is worked out again from the last scale and camera
    // position.
    updateCameraX(lastScale_, lastCameraX_);
}

void KWorldBackground::setMoveHeight(double num) {
    takeBaseY();
    som_ = num;
    updateYScale();
}

// Clips receive the value as given, while meshes get its low 24 bits: 0xFF336699 becomes 0x336699.
// Only direct children and the pieces of a picture are reached. During build the tint comes
// through applyOptions, before makeStrip moves the children into the strip.
void KWorldBackground::color(double value) {
    tint_ = value;
    const auto rgb = static_cast<std::uint32_t>(pf::toUint32(value) & 0xFFFFFF);
    for (const auto& child : children()) {
        if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) {
            mc->color(value);
        } else if (auto* picture = dynamic_cast<LargeImage*>(child.get())) {
            for (const auto& piece : picture->children())
                if (auto* img = dynamic_cast<pf::gpu::Mesh*>(piece.get())) img->setColor(rgb);
        } else if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(child.get())) {
            mesh->setColor(rgb);
        }
    }
}

void KWorldBackground::stop() {
    for (const auto& child : children())
        if (auto* mc = dynamic_cast<KMovieClip*>(child.get())) mc->stop();
}

void KWorldBackground::isLoop(bool value) {
    for (const auto& child : children())
        if (auto* mc = dynamic_cast<KMovieClip*>(child.get()); mc && mc->isMovie()) mc->isLoop = value;
}

// ----- the drifting strip -----

void KWorldBackground::joinClock() {
    // The flag is set only if the clock accepted the layer, which keeps it from being added twice
    // and tells leaveClock whether there is anything to remove.
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (onClock_ || !clock) return;
    auto self = std::dynamic_pointer_cast<pf::gpu::Animatable>(sharedFromThis());
    if (self && clock->add(self) != 0) onClock_ = true;
}

void KWorldBackground::leaveClock() {
    if (!onClock_) return;
    onClock_ = false;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
}

// The elapsed time is ignored: xp and yp are distances per tick, not per second. With a moveWidth_
// of 2500 and an xp of 3 the strip reaches 2502 and then starts again at 0; the extra 2 is
// dropped. y is not wrapped.
void KWorldBackground::advanceTime(double) {
    if (!moveSp_) return;
    moveSp_->setX(moveSp_->x() + xp);
    moveSp_->setY(moveSp_->y() + yp);
    if (moveSp_->x() > moveWidth_) moveSp_->setX(0);
}

// A second call returns at once. The strip's children, the ripple and the dust are released while
// their owners are still held, the layer leaves the clock before its strip is dropped, and the
// base class comes last. With scene_ cleared, late calls no longer reach the scene.
void KWorldBackground::dispose() {
    if (isDisposed()) return;
    // Leaving the parent may drop the last owner.
    const std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
    removeFromParent();
    if (moveSp_) moveSp_->removeChildren(0, -1, true);
    if (ripple_) {
        ripple_->dispose();
        ripple_.reset();
    }
    for (auto& d : dustV_) d->dispose();
    dustV_.clear();
    leaveClock();
    Util::clearDisposeDisplay(this);
    display_.reset();
    loopSp.reset();
    moveSp_.reset();
    scene_ = nullptr;
    KSprite::dispose();
}

// ----- script face -----

const pf::Members<KWorldBackground>& KWorldBackground::members() {
    using L = KWorldBackground;
    // Built on the first call and shared by all layers; the lambdas capture nothing and get the
    // layer as an argument. For scripts, "y" is the base position without shake or parallax,
    // "width" is the scroll width rather than the drawn one, and "play" does nothing.
    static const auto table =
        pf::Members<L>()
            .field("op", [](const L& l) { return l.op; })
            .field("areaObject", [](const L& l) { return l.areaObject; })
            .method("areaHandle",
                    [](L& l, const pf::Args& a) {
                        l.areaHandle(a.val(0), a.val(1));
                        return pf::Value::null();
                    })
            .method("updateFloor",
                    [](L& l, const pf::Args& a) {
                        l.updateFloor(a.val(0));
                        return pf::Value::null();
                    })
            .field("loopH", [](const L& l) { return pf::Value(l.loopH); })
            .field("loopSp", [](const L& l) { return l.loopSp ? pf::Value(l.loopSp) : pf::Value::null(); })
            .field("scriptName", [](const L& l) { return pf::Value(l.scriptName); })
            .field("isFloorMax", [](const L& l) { return pf::Value(l.isFloorMax); },
                   [](L& l, const pf::Value& v) { l.isFloorMax = v.toBoolean(); })
            .field("xp", [](const L& l) { return pf::Value(l.xp); }, [](L& l, const pf::Value& v) { l.xp = v.toNumber(); })
            .field("yp", [](const L& l) { return pf::Value(l.yp); }, [](L& l, const pf::Value& v) { l.yp = v.toNumber(); })
            .field("max_width", [](const L& l) { return pf::Value(l.max_width); })
            .field("moveXScale", [](const L& l) { return pf::Value(l.moveXScale); })
            .field("moveYScale", [](const L& l) { return pf::Value(l.moveYScale); })
            .field("y", [](const L& l) { return pf::Value(l.baseY()); },
                   [](L& l, const pf::Value& v) { l.setBaseY(v.toNumber()); })
            .field("shakeY", [](const L& l) { return pf::Value(l.shakeOffset_); },
                   [](L& l, const pf::Value& v) { l.shakeY(v.toNumber()); })
            .field("width", [](const L& l) { return pf::Value(l.moveWidth_); })
            .field("color", [](const L& l) { return pf::Value(l.tint_); },
                   [](L& l, const pf::Value& v) { l.color(v.toNumber()); })
            .field("isLoop", [](const L&) { return pf::Value(); },
                   [](L& l, const pf::Value& v) { l.isLoop(v.toBoolean()); })
            .method("getMoveWidth", [](L& l, const pf::Args&) { return pf::Value(l.getMoveWidth()); })
            .method("setMoveWidth",
                    [](L& l, const pf::Args& a) {
                        l.setMoveWidth(a.num(0));
                        return pf::Value::null();
                    })
            .method("getMoveHeight", [](L& l, const pf::Args&) { return pf::Value(l.getMoveHeight()); })
            .method("setMoveHeight",
                    [](L& l, const pf::Args& a) {
                        l.setMoveHeight(a.num(0));
                        return pf::Value::null();
                    })
            .method("updateX",
                    [](L& l, const pf::Args& a) {
                        l.updateX(a.num(0));
                        return pf::Value::null();
                    })
            .method("updateCameraX",
                    [](L& l, const pf::Args& a) {
                        l.updateCameraX(a.num(0), a.num(1));
                        return pf::Value::null();
                    })
            .method("updateYScale",
                    [](L& l, const pf::Args& a) {
                        l.updateYScale(a.num(0), a.num(1));
                        return pf::Value::null();
                    })
            .method("updateY",
                    [](L& l, const pf::Args& a) {
                        l.updateY(a.num(0), a.num(1));
                        return pf::Value::null();
                    })
            .method("resize",
                    [](L& l, const pf::Args& a) {
                        // A missing fourth argument makes moveYScale 0, so that updateY then
                        // ignores its uy.
                        l.resize(a.num(0), a.num(1), a.num(2), a.num(3, 0));
                        return pf::Value::null();
                    })
            .method("stop",
                    [](L& l, const pf::Args&) {
                        l.stop();
                        return pf::Value::null();
                    })
            .method("play", [](L&, const pf::Args&) { return pf::Value::null(); })
            .method("dispose", [](L& l, const pf::Args&) {
                l.dispose();
                return pf::Value::null();
            });
    return table;
}

PF_MEMBERS_HOST(KWorldBackground, KSprite)
