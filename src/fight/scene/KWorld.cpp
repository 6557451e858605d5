// KWorld: construction, the layer stack, layout and the scene's small services.
#include "fight/scene/KWorld.h"
#include "fight/combat/GameHitCheck.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/media/PlaySound.h"
#include "engine/movie/ExecKScript.h"
#include "engine/movie/KMovieClip.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KBackground.h"
#include "fight/scene/KWorldBackground.h"
#include "fight/scene/KWorldContent.h"
#include "fight/scene/LoopDisplayLogic.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/sprite/JumpLineLogic.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/FilterChain.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TextureValue.h"
#include "platform/gpu/Tween.h"

using fight_detail::readNum;

namespace {

// The far background's words come first: a name holding several group
// words goes to the first that matches ("光前景" before "前景", so a
// light-foreground layer never lands in the foreground).
enum class Group { Far, Middle, LightFore, Fore, Main };

// The word may stand anywhere in the name and the tests run in the enum's order, so a name holding
// both "中景" and "前景" goes to the middle group. A name with none of the words falls to the main
// group, which construct always makes, so each layer has a home.
Group groupOf(std::string_view name) {
    if (name.find("后景") != std::string_view::npos) return Group::Far;
    if (name.find("中景") != std::string_view::npos) return Group::Middle;
    if (name.find("光前景") != std::string_view::npos) return Group::LightFore;
    if (name.find("前景") != std::string_view::npos) return Group::Fore;
    return Group::Main;
}

// Layer factors: the k-th layer of a group from the bottom moves k × this
// with the camera's vertical overshoot.
constexpr double kLayerFactorStep = 0.1;
// Default gravity of sprite motion in design pixels per step, scaled by powerScale.
constexpr double kGravity = 2;
constexpr double kRandMathNum = 200;
constexpr double kMinJumpFire = -400;

// The engine's sound switch: the mixer's own work, then the scene's ambient mix.
struct SoundSwitch {
    // The handler that stood in Util::onPlaySoundChanged before the scene wrapped it. It may be
    // empty; then PlaySound::flushAll runs in its place.
    std::function<void()> previous;
    void operator()() const {
        if (previous) previous();
        else PlaySound::flushAll();
        // The switch stays installed after a scene ends, so it asks for the current scene at call
        // time instead of holding one.
        if (KWorld::instance && !KWorld::instance->isDisposed()) KWorld::instance->modityAroundSound();
    }
};

}  // namespace

KWorld::KWorld() = default;

// A display registered for touches may outlive the scene: its leave
// listener goes with the scene.
KWorld::~KWorld() { clearTouchDisplays(); }

// Building takes two steps because construct calls sharedFromThis, which needs a shared_ptr to own
// the object already. A KWorld made by its constructor alone has no content container or layers.
std::shared_ptr<KWorld> KWorld::create(const pf::Value& libObj, const pf::Value& mcName, bool isShowDark) {
    auto scene = std::make_shared<KWorld>();
    scene->construct(libObj, mcName, isShowDark);
    return scene;
}

// Builds the fixed containers, then reads the symbol, then publishes the scene as `instance`. No
// view size is known yet, so the real layout waits until both width and height are set, at the
// latest when the scene joins a stage.
void KWorld::construct(const pf::Value& lib, const pf::Value& symbolName, bool isShowDark) {
    if (!Util::stage) {
        if (pf::gpu::GpuRuntime* gpu = pf::gpu::GpuRuntime::current()) Util::setStage(&gpu->stage());
    }
    _cameraScaleNum = 1;
    isShowDark_ = isShowDark;
    kwc = std::make_shared<KWorldContent>(this);
    hitCheck = std::make_shared<GameHitCheck>(this);
    // The callbacks below hold the scene weakly. The scene owns kwc, so a strong pointer in kwc's
    // listener would form a cycle, and one in a static hook would keep the scene alive after its
    // last user is gone.
    std::weak_ptr<KWorld> weak = std::static_pointer_cast<KWorld>(sharedFromThis());
    kwc->addEventListener(KWorldContent::EVENT_CAMERA_MOVE, [weak](pf::gpu::Event&) {
        if (auto self = weak.lock()) self->onCameraMove();
    });
    addChild(kwc);
    // Ambient sounds of the scene's clips, mixed by distance from the listener.
    Util::addAroundSound = [weak](const pf::Value& entries, const pf::Value& clip) {
        if (auto self = weak.lock()) self->addAroundSoundItems(entries, clip);
    };
    // Switching sound on or off mixes the ambient sounds again.
    if (!Util::onPlaySoundChanged.target<SoundSwitch>()) Util::onPlaySoundChanged = SoundSwitch{Util::onPlaySoundChanged};
    // Named elements of every clip: "擦除光" elements become lights.
    displayNameListener_ = KMovieClip::addDisplayNameListener(
        [weak](const std::shared_ptr<pf::gpu::DisplayObject>& d, double delay) {
            if (auto self = weak.lock()) self->lightNameHandle(d, delay);
        });
    {
        KAssetManager& assets = KAssetManager::getInstance();
        setShadowTexture(TextureValue::of(assets.getLibTexture(pf::Value("effect"), "阴影")),
                         TextureValue::of(assets.getLibTexture(pf::Value("effect"), "阴影2")));
    }
    aroundSoundOwner_ = this;
    isJumpLine = true;
    touchQuad_ = std::make_shared<pf::gpu::Quad>(1, 1, 0xFFFFFF);
    touchQuad_->setName("touchQuad");
    // It takes the floor's touches and draws nothing: it stands above the far background.
    touchQuad_->setAlpha(0);
    // The order of the addChild calls from here on is the stacking order, bottom first. groupFor
    // and the getTopSp methods later insert relative to these children, so moving a call changes
    // where they land.
    kwc->addChild(touchQuad_);
    bgSp = std::make_shared<KBackground>();
    kwc->addChild(bgSp);
    shadowSp = std::make_shared<FloorSprite>();
    shadowSp->setTouchable(false);
    kwc->addChild(shadowSp);
    floorSp = std::make_shared<FloorSprite>();
    kwc->addChild(floorSp);
    isCheckRightBorder = true;
    isCheckLeftBorder = true;
    mosterSp2 = std::make_shared<FloorSprite>(true);
    kwc->addChild(mosterSp2);
    mosterSp = std::make_shared<FloorSprite>(true);
    kwc->addChild(mosterSp);

    // This has to follow the containers: filing a layer puts it into bgSp or inserts a new group
    // next to mosterSp. While it runs, `instance` still names the previous scene, if there is one,
    // so the layers are handed `this` instead.
    setMovieObject(lib, symbolName);
    hideIconsAtStart();

    // The static holds a strong reference, so the scene lives on after its creator drops the
    // pointer, until `instance` is reset or replaced.
    instance = std::static_pointer_cast<KWorld>(sharedFromThis());
    powerScale = Util::powerScale;
    // The flag is shared because the lambda's own captures are const and copies of the listener
    // must agree on it. Taking the scene off the stage and adding it again therefore does not
    // reset the camera.
    addEventListener(pf::gpu::Event::kAddedToStage, [weak, once = std::make_shared<bool>(false)](pf::gpu::Event&) {
        auto self = weak.lock();
        if (!self || *once) return;
        *once = true;
        self->onAddedToStage();
    });
}

// Returns the group for a layer name, making it on first use. A group that was made stays when the
// symbol changes, so its place among kwc's children is settled only once.
std::shared_ptr<KBackground> KWorld::groupFor(const std::string& layerName) {
    auto make = [] { return std::make_shared<KBackground>(); };
    switch (groupOf(layerName)) {
        case Group::Far:
            if (!bBgSp) {
                bBgSp = make();
                mosterSp3 = std::make_shared<FloorSprite>(true);
                // Both go in at index 0, the group second, so the group ends up at the very bottom
                // with mosterSp3 directly above it and the touch quad over both.
                kwc->addChildAt(mosterSp3, 0);
                kwc->addChildAt(bBgSp, 0);
            }
            return bBgSp;
        case Group::Middle:
            if (!mBgSp) {
                mBgSp = make();
                kwc->addChildAt(mBgSp, kwc->getChildIndex(mosterSp.get()));
            }
            return mBgSp;
        case Group::LightFore:
            if (!lfBgSp) {
                lfBgSp = make();
                kwc->addChild(lfBgSp);
            }
            return lfBgSp;
        case Group::Fore:
            if (!fBgSp) {
                fBgSp = make();
                kwc->addChild(fBgSp);
                // The light foreground stays above the foreground.
                if (lfBgSp) kwc->addChild(lfBgSp);
            }
            return fBgSp;
        case Group::Main: break;
    }
    return bgSp;
}

// The symbol's layers go; what else stands in a group (the main group's
// middle container, what scripts added) stays with it.
void KWorld::clearLayers() {
    // layers() returns its own vector, so disposing a layer cannot disturb the list being walked.
    for (KBackground* group : groups()) {
        const std::vector<KWorldBackground*> layers = group->layers();
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) (*it)->dispose();
    }
    releaseAreas();
}

// A null or empty symbol name means "root". A string library is looked up by name, any other value
// is used as the library itself. A missing symbol becomes an empty object, so the reads below take
// their defaults and no layer is made.
void KWorld::setMovieObject(const pf::Value& lib, const pf::Value& symbolName) {
    mcName = symbolName.isNullish() || symbolName.toString().empty() ? std::string("root") : symbolName.toString();
    libObj = lib.isString() ? KAssetManager::getInstance().getLibObj(lib.toString()) : lib;
    mcObj = libObj.isObject() ? libObj.get("mcObjs").get(std::string_view(mcName)) : pf::Value();
    if (!mcObj.isObject()) {
        Util::log("没有找到场景:" + mcName, Log::ERROR);
        mcObj = pf::Value::object();
    }
    clearLayers();
    gravity = kGravity * Util::powerScale;
    force = 0;
    const pf::Value property = mcObj.get("property");
    srcCamera = readNum(property, "dcs", 1);
    // Written as a negated test so that NaN is caught along with 0 and negative values.
    if (!(srcCamera > 0)) srcCamera = 1;
    JumpLineLogic::jumpTargetScale = readNum(property, "duls", JumpLineLogic::srcJumpTargetScale);

    if (auto layers = mcObj.get("layers").asArray()) {
        for (const pf::Value& entry : layers->items()) {
            auto layer = KWorldBackground::create(libObj, entry, this);
            groupFor(layer->name())->addLayer(layer);
            // The mark may stand anywhere in the name, beside a group word: "前景_stop" is filed in
            // the foreground and stopped.
            if (layer->name().find("_stop") != std::string::npos) layer->stop();
        }
    }
    srcCameraScale = srcCamera;
    // During construction the size is still NaN and this returns at once. When the symbol is
    // changed in a scene that has its size, it lays out the new layers in full.
    layout();
    cameraScale(1, 0, 0);
}

std::vector<KBackground*> KWorld::groups() const {
    std::vector<KBackground*> out;
    for (const auto& g : {bgSp, fBgSp, mBgSp, bBgSp, lfBgSp})
        if (g) out.push_back(g.get());
    return out;
}

// ----- layout -----

void KWorld::setWidth(double v) {
    _w = v;
    layout();
}

void KWorld::setHeight(double v) {
    _h = v;
    layout();
}

// Turns the symbol's design units into pixels. The steps depend on each other: scale first, then
// the group offset, then the floor and stage values that use both, then the groups' resize, and
// last the camera, which needs the finished content and stage sizes.
void KWorld::layout() {
    // setWidth and setHeight each call this, so after the first of them the other size is still
    // NaN and nothing happens; the second call does the work.
    if (std::isnan(_w) || std::isnan(_h) || !bgSp) return;
    contentHeight_ = _h;
    // A design height that is missing or not above 0 fits the view 1:1.
    screenH_ = readNum(mcObj, "screenH", _h);
    if (!(screenH_ > 0)) screenH_ = _h;
    bgScale_ = _h / screenH_;
    bgSp->contSp().setScaleX(bgScale_);
    bgSp->contSp().setScaleY(bgScale_);
    // The group is measured with the new scale already on its container, so dividing gives design
    // units again: 4000 pixels at scale 2 are 2000 units. It counts only when the symbol names no
    // floorWidth.
    const double measured = bgScale_ != 0 ? bgSp->width() / bgScale_ : 0;
    floorWidth = readNum(mcObj, "floorWidth", measured);
    bgSp->contSp().setX(0);
    positionBgX = 0;
    if (mcObj.has("screenY")) {
        cameraY = readNum(mcObj, "screenY", 0) * bgScale_;
        bgSp->contSp().setY(-cameraY);
    } else {
        bgSp->contSp().setY(0);
        cameraY = 0;
    }
    const double groupY = bgSp->contSp().y();
    // The other groups copy the main group's scale and offset so that all of them line up with the
    // floor.
    for (KBackground* g : groups()) {
        if (g == bgSp.get()) continue;
        g->contSp().setScaleX(bgScale_);
        g->contSp().setScaleY(bgScale_);
        g->contSp().setX(0);
        g->contSp().setY(groupY);
    }
    floor_ = readNum(mcObj, "floor", 0) * bgScale_ + groupY;
    floorHeight_ = readNum(mcObj, "floorHeight", 0) * bgScale_;
    floorBottom_ = floor_ + floorHeight_;
    line1 = floor_ + floorHeight_;
    line2 = floor_;
    line = floor_;
    if (KGameSprite::isDebugArea && floorSp && floorWidth > 0 && floorHeight_ > 0) {
        if (!debugFloorBand) {
            debugFloorBand = std::make_shared<pf::gpu::Quad>(floorWidth, floorHeight_, 0x00FFFF);
            debugFloorBand->setAlpha(0.5);
            debugFloorBand->setTouchable(false);
        }
        debugFloorBand->readjustSize(floorWidth, floorHeight_);
        debugFloorBand->setY(floor_);
        floorSp->addChild(debugFloorBand);
    }
    // The stage above and below the view: both keys, read as numbers, or
    // the view itself.
    const double stageY = readNum(mcObj, "stageY", NaN);
    const double symbolStageHeight = readNum(mcObj, "stageHeight", NaN);
    // Going on with scale 2 and groupY -40: stageY -100 gives stageUp_ = -(-200 - 40) = 240, and a
    // stageHeight of 500 gives 1000 pixels. That leaves a stageDown of 760 below. If either key is
    // missing, the stage is exactly the view.
    if (!std::isnan(stageY) && !std::isnan(symbolStageHeight)) {
        stageUp_ = -(stageY * bgScale_ + groupY);
        stageHeight = symbolStageHeight * bgScale_;
    } else {
        stageHeight = screenH_ * bgScale_;
        stageUp_ = 0;
    }
    backgroundHeight_ = stageHeight;
    backgroundWidth_ = floorWidth * bgScale_;
    // The floor of 1 keeps the quad's size above zero in a scene without layers.
    touchQuad_->readjustSize(std::max(backgroundWidth_, 1.0), std::max(bgSp->height(), 1.0));
    touchQuad_->setY(groupY);
    // The scale at which the whole stage height fits the view: 600 / 1000 = 0.6. The test avoids
    // dividing by zero.
    minCameraScale = stageHeight > 0 ? _h / stageHeight : 0;
    randMathNum = kRandMathNum * powerScaleOr1();
    MIN_JUMP_FIRE = kMinJumpFire * powerScaleOr1();
    contentWidth_ = readNum(mcObj, "screenW", floorWidth) * bgScale_;

    // The factor starts again at 0 in each group, so bottom layers get 0, the next ones 0.1, then
    // 0.2. The main group's floorScale is set by this call, so it must come before the copy to
    // kwc.
    for (KBackground* g : groups()) g->resize(_w, _h, floorWidth, 0, kLayerFactorStep);
    kwc->floorScale = bgSp->floorScale;
    for (const auto& g : {bgSp, fBgSp, mBgSp, lfBgSp})
        if (g) loopLayers(g.get());

    // The camera logic is made at the first full layout and only resized afterwards, so its scale
    // listener is added once.
    if (!cl) {
        cl = CameraLogic::create(kwc.get());
        std::weak_ptr<KWorld> weak = std::static_pointer_cast<KWorld>(sharedFromThis());
        cl->addEventListener(CameraLogic::EVENT_CAMERA_SCALE, [weak](pf::gpu::Event&) {
            if (auto self = weak.lock()) self->onCameraScale();
        });
    }
    const double stageDown = stageHeight - stageUp_;
    std::weak_ptr<KWorldContent> content = kwc;
    cl->resize(_w, _h, contentWidth_, stageHeight, stageUp_, stageDown,
               [content](double l, double r, double u, double d) {
                   if (auto c = content.lock()) c->cameraUpdate(l, r, u, d);
               });
    cameraBack();
    // NaN marks a border as unset. The first layout fills in 0 and the content width; a border
    // that already holds a number keeps it.
    if (std::isnan(leftBorder)) leftBorder = 0;
    if (std::isnan(rightBorder)) rightBorder = contentWidth_;
}

// The scene's own scale wins, then the engine's, then 1, so a scale that is not set yet cannot
// turn the values multiplied by it into NaN.
double KWorld::powerScaleOr1() const { return std::isnan(powerScale) ? (std::isnan(Util::powerScale) ? 1 : Util::powerScale) : powerScale; }

// Replaces the first child of each layer that has a loopH with a looping strip made from it. The
// loopSp test keeps a later layout from wrapping the strip again.
void KWorld::loopLayers(KBackground* group) {
    const std::vector<KWorldBackground*> layers = group->layers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        KWorldBackground* layer = *it;
        if (std::isnan(layer->loopH) || layer->loopSp || layer->numChildren() == 0) continue;
        try {
            // The local pointer keeps the child alive between leaving the layer and being taken up
            // by the strip.
            auto first = layer->getChildAt(0);
            layer->removeChild(first.get());
            // The strip stands inside a container that already carries bgScale_, so the content
            // width is divided back into design units: 3000 pixels at scale 2 ask for 1500.
            auto strip = LoopDisplayLogic::create(first, bgScale_ != 0 ? contentWidth_ / bgScale_ : 0,
                                                  layer->loopH * bgScale_);
            layer->loopSp = strip;
            layer->addChild(strip);
        } catch (const std::exception&) {
            // That layer keeps no strip; the others go on.
        }
    }
}

// Takes the stage's size only for a side that was not set before, so a size given by the caller
// wins. The camera is placed after that because its target uses _h.
void KWorld::onAddedToStage() {
    if (pf::gpu::Stage* s = stage()) {
        if (std::isnan(_w)) setWidth(s->stageWidth());
        if (std::isnan(_h)) setHeight(s->stageHeight());
    }
    cameraScale(srcCamera, 0, _h, 1, 1);
    setSrcCamerScale(srcCamera);
}

pf::gpu::Rectangle KWorld::getStageRect() {
    if (!stageRect_) stageRect_ = pf::gpu::Rectangle{readNum(mcObj, "screenX", 0) * bgScale_, -stageUp_, contentWidth_, stageHeight};
    return *stageRect_;
}

// ----- layers made on first use -----

std::shared_ptr<FloorSprite> KWorld::getTopSp() {
    if (!topSp_) {
        topSp_ = std::make_shared<FloorSprite>();
        kwc->addChildAt(topSp_, kwc->getChildIndex(mosterSp.get()) + 1);
    }
    return topSp_;
}

std::shared_ptr<FloorSprite> KWorld::getTopSp2() {
    if (!topSp2_) {
        topSp2_ = std::make_shared<FloorSprite>();
        // This layer sits directly above mosterSp2 and the middle group directly below mosterSp,
        // so their order comes out the same whichever is made first.
        kwc->addChildAt(topSp2_, kwc->getChildIndex(mosterSp2.get()) + 1);
    }
    return topSp2_;
}

std::shared_ptr<FloorSprite> KWorld::getAllTopSp() {
    if (!alltopSp_) {
        alltopSp_ = std::make_shared<FloorSprite>();
        // It goes on top of what the content holds at the first call; anything appended later
        // stands above it.
        kwc->addChild(alltopSp_);
    }
    return alltopSp_;
}

std::shared_ptr<pf::gpu::Sprite> KWorld::getMiddleBackgroundSp() {
    if (!middleSp_) {
        middleSp_ = std::make_shared<pf::gpu::Sprite>();
        // A main group without layers takes it as its first child.
        pf::gpu::Sprite& cont = bgSp->contSp();
        // With layers present it takes index 1, directly above the bottom one; with none, the
        // minimum gives 0, since 1 would lie past the end.
        cont.addChildAt(middleSp_, std::min(1, cont.numChildren()));
    }
    return middleSp_;
}

// ----- services -----

void KWorld::addFilter(const std::shared_ptr<pf::gpu::FragmentFilter>& filter) {
    if (!filter) return;
    // A display carries one filter, so the scene sets a chain once and collects all added filters
    // in it.
    if (!fc_) {
        fc_ = std::make_shared<pf::gpu::FilterChain>();
        setFilter(fc_);
    }
    fc_->addFilter(filter);
}

void KWorld::removeFilter(const std::shared_ptr<pf::gpu::FragmentFilter>& filter) {
    if (!fc_ || !filter) return;
    fc_->removeFilter(filter.get());
    // The chain goes with its last filter, so the scene is not drawn through an empty one; the
    // next addFilter makes a new chain.
    if (fc_->numFilters() == 0) {
        setFilter(nullptr);
        fc_.reset();
    }
}

void KWorld::stop() {
    isStop = true;
    // The mark is changed before the call, here and in play, so the sprite's own stop or play
    // already sees the new value. The loop holds iterators into worldSprites, so those calls must
    // not add or remove sprites.
    for (auto it = worldSprites.rbegin(); it != worldSprites.rend(); ++it) {
        (*it)->isStopEffect = true;
        (*it)->stop();
    }
    for (auto it = props.rbegin(); it != props.rend(); ++it) (*it)->stop();
}

void KWorld::play() {
    isStop = false;
    for (auto it = worldSprites.rbegin(); it != worldSprites.rend(); ++it) {
        (*it)->isStopEffect = false;
        (*it)->play();
    }
    for (auto it = props.rbegin(); it != props.rend(); ++it) (*it)->play();
}

// Displays are held weakly, so registering one does not keep it alive. A later display with the
// same name replaces the earlier one, and null or unnamed displays are ignored.
void KWorld::addDisplayName(const std::shared_ptr<pf::gpu::DisplayObject>& d) {
    if (!d || d->name().empty()) return;
    displayNameObject_[d->name()] = d;
}

// Gives null both for an unknown name and for a display that has since been destroyed.
std::shared_ptr<pf::gpu::DisplayObject> KWorld::getDisplayByName(const std::string& name) const {
    auto it = displayNameObject_.find(name);
    return it == displayNameObject_.end() ? nullptr : it->second.lock();
}

// A missing number counts as 0; otherwise 30 at an engine scale of 0.5 gives 15.
double KWorld::formatPower(double num) const { return std::isnan(num) ? 0 : num * Util::powerScale; }

void KWorld::addBackageFlatten(const std::shared_ptr<KMovieClip>& km) {
    if (!km) return;
    // km is not null here, so an expired entry, which locks to null, can never pass for a
    // duplicate.
    for (const auto& w : flattenV_)
        if (w.lock() == km) return;
    flattenV_.push_back(km);
}

std::shared_ptr<KMovieClip> KWorld::getBackageFlatten(const std::string& name) const {
    // Searched from the newest, so of several live clips with the same name the last one added is
    // returned.
    for (auto it = flattenV_.rbegin(); it != flattenV_.rend(); ++it)
        if (auto km = it->lock(); km && km->name() == name) return km;
    return nullptr;
}

// ----- teardown -----

void KWorld::cancelTimers() {
    KSetTimeout* timeouts = KSetTimeout::instance();
    if (!timeouts) return;
    // The two ids mark "no timer" differently: 0 for autoDelayBackCamera, NaN for delayBackCamera,
    // hence the test on the second only. Both marks are restored below so a later call does not
    // cancel an old id.
    timeouts->clearTimeout(autoDelayBackCamera);
    if (!std::isnan(delayBackCamera)) timeouts->clearTimeout(delayBackCamera);
    autoDelayBackCamera = 0;
    delayBackCamera = NaN;
}
