// KMovieClip: construction, binding to a library symbol, scale and size,
// disposal.
#include "engine/movie/KMovieClip.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/ExecKScript.h"
#include "engine/movie/KMovieClipSkeleton.h"
#include "engine/movie/KQuadSection.h"
#include "engine/movie/KSprite3D.h"
#include "engine/movie/LayerElements.h"
#include "platform/gpu/FragmentFilter.h"
#include "platform/gpu/PixelMaskContainer.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Juggler.h"
#include "platform/runtime/Runtime.h"

// Carries a clip from construction through binding to disposal. create makes the clip and bind
// calls setMovieObject, which finds the library and symbol; initLibObj then copies the symbol's
// tables into fields, and getMcObjRet resets playback, applies the scale and takes a first step of
// zero length. The scale setters meet in applyScale, and measured sizes are cached behind
// isModifyWH_. A static list holds raw pointers to the clips from their constructor until dispose
// or the destructor takes them out.
bool KMovieClip::isAutoSkip() { return Util::movieClipAutoSkip; }
void KMovieClip::isAutoSkip(bool value) { Util::movieClipAutoSkip = value; }

// clockOverride goes before the GPU juggler. With neither the result is null, and joinClock then
// leaves the clip off the clock.
pf::gpu::Juggler* KMovieClip::animationClock() {
    if (clockOverride) return clockOverride;
    pf::gpu::GpuRuntime* gpu = pf::gpu::GpuRuntime::current();
    return gpu ? &gpu->juggler() : nullptr;
}

double KMovieClip::nowMs() { return std::floor(Util::runtime().now()); }

void KMovieClip::registerClass() {
    static bool done = false;
    if (done) return;
    done = true;
    pf::ClassRegistry::instance().add(Util::kMovieClipClass).factory([](std::span<const pf::Value> args) {
        pf::Value lib = args.empty() ? pf::Value::null() : args[0];
        // A missing or null name becomes an empty string, which setMovieObject reads as "root".
        std::string mcName = args.size() > 1 && !args[1].isNullish() ? args[1].toString() : std::string();
        return pf::Value(create(lib, mcName));
    });
}

std::vector<KMovieClip*>& KMovieClip::memoryDebugCatch() {
    static std::vector<KMovieClip*> clips;
    return clips;
}

// The loop ends because dispose takes its clip out of the list. The end is read afresh each time,
// since disposing one clip may dispose nested ones that stand in the same list.
void KMovieClip::disposeAll() {
    std::vector<KMovieClip*>& all = memoryDebugCatch();
    while (!all.empty()) all.back()->dispose();
}

KMovieClip::KMovieClip(const Options& options) {
    memoryDebugCatch().push_back(this);
    createTime = nowMs();
    if (KMovieClip* parent = options.parentKM) {
        // Runs before initObj is read, so a volumeScale given there replaces the parent's.
        volumeScale_ = parent->volumeScale_;
        isAddTurnStageDispose_ = parent->isAddTurnStageDispose_;
        parent->inheritOverrides(*this);
    }
    // Made after inheritOverrides, so a table taken from the parent is kept.
    if (!hiddenEffect_) hiddenEffect_ = std::make_shared<pf::Object>();
    if (std::shared_ptr<pf::Object> init = options.initObj.asObject()) {
        for (const auto& [key, value] : *init) {
            if (key == "maxEffectScale") maxEffectScale = value.toNumber();
            else if (key == "volumeScale") volumeScale_ = value.toNumber();
        }
    }
    if (std::isnan(volumeScale_)) volumeScale_ = 1;
    isPlaySound_ = options.isPlaySound;
    srcLibObj_ = options.srcLibObj;
    setBlendMode_ = options.set_blendMode;
    DisplayObject::setTouchable(false);
    isInSkeleton_ = options.isInSkeleton;
    isAutoSetFilters_ = options.isAutoSetFilters;
    catchMatrix_ = DisplayObject::transformationMatrix();
}

// A clip dropped without dispose must still leave both registries, as they hold raw pointers to
// it.
KMovieClip::~KMovieClip() {
    std::erase(memoryDebugCatch(), this);
    if (registeredTurnStage_) Util::removeTurnStageDispose(this);
}

std::shared_ptr<KMovieClip> KMovieClip::create(const pf::Value& libObj, const std::string& mcName, double scale,
                                               const Options& options) {
    auto clip = std::make_shared<KMovieClip>(options);
    bind(clip, libObj, mcName, scale, options);
    return clip;
}

// Runs after construction because sharedFromThis, which joinClock and selfValue use, needs the
// clip to be owned by a shared_ptr already. A null library leaves the clip empty and unregistered.
void KMovieClip::bind(const std::shared_ptr<KMovieClip>& clip, const pf::Value& libObj, const std::string& mcName,
                      double scale, const Options& options) {
    if (libObj.isNullish()) return;
    if (!Util::stage) {
        // Done before setMovieObject, which works out the scale from Util::stageH.
        if (pf::gpu::GpuRuntime* gpu = pf::gpu::GpuRuntime::current()) Util::setStage(&gpu->stage());
    }
    if (clip->isAddTurnStageDispose_) {
        KMovieClip* raw = clip.get();
        Util::addTurnStageDispose(raw, [raw] { raw->dispose(); });
        clip->registeredTurnStage_ = true;
    }
    clip->setMovieObject(libObj, mcName, scale, options.delayInit, options.set_libScale);
    KMovieClip* raw = clip.get();
    // The listener removes itself at its first call, but its id is known only after
    // addEventListener returns. The shared cell lets the lambda read the id when it fires.
    auto once = std::make_shared<pf::gpu::EventListenerId>();
    *once = clip->addEventListener(pf::gpu::Event::kAddedToStage, [raw, once](pf::gpu::Event&) {
        raw->removeEventListener(pf::gpu::Event::kAddedToStage, *once);
        raw->flushFrameInfo();
    });
}

// ----- binding -----

void KMovieClip::setMovieObject(const pf::Value& libObj, const std::string& mcName, double scale, bool delayInit,
                                double set_libScale) {
    if (libObj.isNullish()) return;
    pf::Value lib = libObj;
    if (lib.isString()) {
        KAssetManager* assets = KAssetManager::instance();
        lib = assets ? assets->getLibObj(libObj.toString()) : pf::Value::null();
        if (!lib.isObject()) return;
    }
    if (!lib.isObject()) return;
    // A skin takes its motion data from another library: the clip binds to
    // that one and looks its pictures up in the skin first.
    pf::Value moveData = lib.get("moveDataObj");
    const pf::Value skin = moveData.isObject() ? lib : pf::Value::null();
    // The former skin leaves the picture lookup unless the same one is coming back.
    if (defSkinObj_.isObject() && !strictEquals(defSkinObj_, skin)) removeMergeTextureLib(defSkinObj_);
    defSkinObj_ = skin;
    if (skin.isObject()) {
        addMergeTextureLib(skin, false);
        lib = moveData;
    }
    libObj_ = lib;
    mcName_ = mcName.empty() ? "root" : mcName;
    initLibObj();
    if (mcObj_.isNullish()) {
        // No plain symbol was found. "root" turns into the first skeleton entry if there is one, a
        // name found among the entries is kept silently, and other names are logged. The clip
        // stays without a symbol in each case, so getMcObjRet is not run.
        pf::Value skeletons = lib.get("aliasObj");
        std::shared_ptr<pf::Object> table = skeletons.asObject();
        if (table && table->size() > 0 && mcName_ == "root") {
            mcName_ = table->begin()->first;
        } else if (!table || !table->has(mcName_)) {
            Log::debug("错误！没有找到动画文件:" + mcName_, Log::ERROR);
        }
        return;
    }
    getMcObjRet(scale, delayInit, set_libScale);
}

void KMovieClip::initLibObj() {
    pf::Value symbol = libObj_.get("mcObjs").get(std::string_view(mcName_));
    // A symbol with a true init counts as missing. The layer data is cleared too, so nothing of
    // the previous symbol remains to be laid out.
    if (!symbol.isObject() || symbol.get("init").toBoolean()) {
        mcObj_ = pf::Value::null();
        frameLayer_.reset();
        maskObj_ = dObj_ = jpgGroup_ = pf::Value();
        return;
    }
    mcObj_ = symbol;
    mcLabelObj_ = symbol.get("frameLabels");
    srcTimeScale_ = pTimeScale_ = realTimeScale_ = 1;
    isParentPlaying_ = false;
    symbolFrameTime_ = symbol.get("frameTime").toInt32();
    // Symbols are parsed at their first binding, and this must come before the tables below are
    // read. If parsing throws, the clip goes on with what the symbol holds.
    if (!symbol.get("isParse").toBoolean()) {
        try {
            KAssetManager::unMcObject(symbol);
        } catch (const std::exception&) {
        }
    }
    frameLayer_ = symbol.get("frameLayer").asArray();
    frameInfo_ = symbol.get("frameInfo");
    aroundSound_ = symbol.get("aroundSound");
    scriptObj2_ = symbol.get("scriptObj2");
    maskObj_ = symbol.get("maskObj");
    dObj_ = symbol.get("dObj");
    jpgGroup_ = libObj_.get("jpgGroup");
    computeFrameTime();
}

void KMovieClip::getMcObjRet(double scale, bool delayInit, double set_libScale) {
    isGetWorkering_ = true;
    isInitEvent_ = true;
    if (!std::isnan(set_libScale)) {
        libScale_ = set_libScale;
    } else {
        // The stage height over the design height (read as a whole number);
        // 1 without a design height or a stage.
        const int screenH = mcObj_.get("screenH").toInt32();
        // Example: a stage 1280 high and a screenH of 640 give 2. A stage height of 0 gives 0,
        // which the next line turns into 1.
        const double fit = screenH > 0 ? Util::stageH / screenH : 0;
        libScale_ = fit > 0 && std::isfinite(fit) ? fit : 1;
    }
    direction_ = 1;
    // Stands before beginFrame_, so no frame counts as shown until the first step.
    currFrame_ = -1;
    totalFrame_ = mcObj_.get("totalFrame").toInt32();
    if (totalFrame_ < 1) {
        // A symbol without frames (no count, 0, NaN or below) plays as one
        // still frame: a range of no frames would end a pass at every step.
        Log::debug("错误！动画没有帧:" + mcName_, Log::ERROR);
        totalFrame_ = 1;
    }
    beginFrame_ = 0;
    endFrame_ = -1;
    srcTimeScale_ = 1;
    isLoop = true;
    currArea_ = pf::Value::null();
    disposeAreaChildren();
    parentCFOObj_.clear();
    parentPlayTime_ = kCleared;
    // The parameter hides the method of the same name, hence this->.
    this->scale(scale);
    // With delayInit the clip is left at frame -1 for a later step to start it.
    if (!delayInit) advanceTime(0);
}

// An empty name matches "root", as in setMovieObject. The library is compared with libObj_, which
// for a skinned clip is the motion library.
bool KMovieClip::isSame(const pf::Value& libObj, const std::string& mcName) const {
    pf::Value lib = libObj.isString() && KAssetManager::instance()
                        ? KAssetManager::instance()->getLibObj(libObj.toString())
                        : libObj;
    return strictEquals(lib, libObj_) && mcName_ == (mcName.empty() ? "root" : mcName);
}

// Swaps the library under the same symbol name without getMcObjRet, so the scale, the current
// frame, totalFrame_ and the frame range stay as they were. The zero step then works with the new
// data.
void KMovieClip::setSameMovieObject(const pf::Value& libObj) {
    if (libObj.isNullish()) return;
    pf::Value lib = libObj.isString() && KAssetManager::instance()
                        ? KAssetManager::instance()->getLibObj(libObj.toString())
                        : libObj;
    if (!lib.isObject()) return;
    libObj_ = lib;
    initLibObj();
    parentPlayTime_ = kCleared;
    advanceTime(0);
}

void KMovieClip::setDisplayLinkName(const std::string& mcName, const pf::Value& libObj) {
    // Stored at the first change only, so it keeps the name the clip had before any relinking.
    if (!srcDisPlayLibName_) srcDisPlayLibName_ = mcName_;
    pf::Value lib = libObj.isString() && KAssetManager::instance()
                        ? KAssetManager::instance()->getLibObj(libObj.toString())
                        : libObj;
    if (lib.isNullish()) lib = libObj_;
    // Binding again restarts the clip and sets both scales to 1, so it is skipped when neither
    // name nor library changes.
    if (mcName != mcName_ || !strictEquals(lib, libObj_)) setMovieObject(lib, mcName, 1, false, 1);
}

void KMovieClip::setLibScale(double s) {
    libScale_ = s;
    // Passing the stored number again rebuilds the real scale from the new factor and sends the
    // resize event.
    scale(scaleNum_);
}

// ----- scale and size -----

void KMovieClip::scale(double value) {
    scaleNum_ = value;
    applyScale();
    dispatchEventWith(EVENT_RESIZE);
}

void KMovieClip::applyScale() {
    const double real = realScale();
    // The direction goes into the x scale alone: a real scale of 2 with direction -1 gives -2
    // across and 2 down.
    setScaleX(real * direction_);
    setScaleY(real);
    markSizeDirty();
}

// Copies the factors first, so that one scale call applies them together and sends a single resize
// event. The direction is not copied.
void KMovieClip::cloneScale(const KMovieClip& other) {
    libScale_ = other.libScale_;
    jScale_ = other.jScale_;
    scale(other.scaleNum_);
}

void KMovieClip::jScale(double value) {
    jScale_ = value;
    scale(scaleNum_);
}

void KMovieClip::direction(int value) {
    direction_ = value;
    // Taking the absolute value makes a repeated call harmless: at scaleX -2, direction(-1) keeps
    // -2 and direction(1) gives 2. The value multiplies the scale, so it has to be 1 or -1.
    setScaleX(std::abs(scaleX()) * value);
}

void KMovieClip::turnDirection(bool) { direction(direction_ * -1); }

void KMovieClip::setScaleX(double v) {
    if (forceMaxScale && !std::isnan(maxEffectScale) && v > maxEffectScale) v = maxEffectScale;
    DisplayObject::setScaleX(v);
    markSizeDirty();
}

void KMovieClip::setScaleY(double v) {
    if (forceMaxScale && !std::isnan(maxEffectScale) && v > maxEffectScale) v = maxEffectScale;
    DisplayObject::setScaleY(v);
    markSizeDirty();
}

void KMovieClip::markSizeDirty() { isModifyWH_ = true; }

void KMovieClip::flushResize() {
    // A change of size here also changes the clips around this one, so their cached sizes are
    // marked too. The walk ends at the first parent that is not a KMovieClip.
    for (KMovieClip* c = this; c; c = c->parentClip()) c->isModifyWH_ = true;
}

void KMovieClip::flushWH() { flushResize(); }

double KMovieClip::width() {
    if (isModifyWH_) {
        isModifyWH_ = false;
        double w = DisplayObject::width(), h = DisplayObject::height();
        // A measurement that is not finite is ignored and the last good size stays.
        if (std::isfinite(w)) w_ = w;
        if (std::isfinite(h)) h_ = h;
    }
    return w_;
}

double KMovieClip::height() {
    // Called for its side effect: it measures both sides and clears the flag they share.
    width();
    return h_;
}

void KMovieClip::setWidth(double v) {
    DisplayObject::setWidth(v);
    markSizeDirty();
}

void KMovieClip::setHeight(double v) {
    DisplayObject::setHeight(v);
    markSizeDirty();
}

void KMovieClip::transformationMatrix(const pf::gpu::Matrix& m) {
    // An equal matrix is skipped, which keeps the cached size valid.
    if (catchMatrix_ && *catchMatrix_ == m) return;
    catchMatrix_ = m;
    markSizeDirty();
    setTransformationMatrix(m);
}

void KMovieClip::touchable(bool value) {
    DisplayObject::setTouchable(value);
    // Reaches the children present now; those added later are not touched by this call.
    for (const auto& child : children()) child->setTouchable(value);
}

double KMovieClip::formatPix(double num) const {
    pf::Value s = libObj_.get("inputScale");
    // With an inputScale of 0.5, 100 becomes 50; without a number there, the value comes back
    // unchanged.
    return num * (s.isNumber() ? s.toNumber() : 1.0);
}

// A clip with one frame still counts as a movie when a child clip does or when a child is a
// skeleton player.
bool KMovieClip::isMovie() const {
    if (totalFrame_ > 1) return true;
    for (const auto& child : children()) {
        if (auto* mc = dynamic_cast<KMovieClip*>(child.get()); mc && mc->isMovie()) return true;
        if (dynamic_cast<KMovieClipSkeleton*>(child.get())) return true;
    }
    return false;
}

bool KMovieClip::flattenIsMovie() {
    bool moving = totalFrame_ > 1;
    // Unlike isMovie this does not stop at the first moving child, because the call also flattens
    // each still clip it passes.
    for (const auto& child : children()) {
        if (auto* mc = dynamic_cast<KMovieClip*>(child.get()); mc && mc->flattenIsMovie()) moving = true;
        if (dynamic_cast<KMovieClipSkeleton*>(child.get())) moving = true;
    }
    if (!moving) flatten();
    return moving;
}

KMovieClip* KMovieClip::parentClip() const { return dynamic_cast<KMovieClip*>(parent()); }

pf::Value KMovieClip::selfValue() {
    std::shared_ptr<pf::gpu::DisplayObject> self = sharedFromThis();
    return self ? pf::Value(self) : pf::Value::null();
}

// ----- the clock -----

void KMovieClip::joinClock() {
    pf::gpu::Juggler* clock = animationClock();
    if (!clock) return;
    // The flag is checked against the clock itself, since the clock in use may have changed or
    // dropped the clip.
    if (onClock_ && clock->contains(this)) return;
    std::shared_ptr<pf::gpu::DisplayObject> self = sharedFromThis();
    if (!self) return;
    // This pointer shares ownership with the clip while pointing to its Animatable part, so the
    // clock keeps a playing clip alive.
    clock->add(std::shared_ptr<pf::gpu::Animatable>(self, static_cast<pf::gpu::Animatable*>(this)));
    onClock_ = true;
}

void KMovieClip::leaveClock() {
    if (!onClock_) return;
    onClock_ = false;
    if (pf::gpu::Juggler* clock = animationClock()) clock->remove(this);
}

// ----- disposal -----

void KMovieClip::disposeLayerImg() {
    // The slots are moved out first, so code that runs during the disposal finds an empty layer
    // list.
    std::vector<Slot> slots = std::move(layerObj_);
    layerObj_.clear();
    for (Slot& slot : slots) {
        // Unwrapped before the wrapper is disposed, because slot.mc gets its own disposal below.
        if (auto* wrapper = dynamic_cast<KQuadSectionMovieClip*>(slot.section.get())) wrapper->unwrap();
        const std::shared_ptr<pf::gpu::DisplayObject> owned[] = {slot.img, slot.li, slot.c, slot.sp3d,
                                                                 slot.section, slot.maskHolder, slot.maskWrap};
        for (const auto& d : owned) {
            if (!d) continue;
            d->removeFromParent();
            d->dispose();
        }
        if (slot.mc) {
            if (slot.mc->parent() == this) slot.mc->removeFromParent();
            slot.mc->dispose();
        }
    }
}

void KMovieClip::dispose() {
    if (isDispose_) return;
    // Leaving the clock may drop the last owner.
    std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
    std::erase(memoryDebugCatch(), this);
    // Set before the teardown starts, so a call that comes back here from one of the steps below
    // returns at once.
    isDispose_ = true;
    stop();
    leaveClock();
    stopFld(true);
    // Pending timers are cancelled before the objects they would act on go away.
    for (const auto& [p, id] : ded_)
        if (KSetTimeout* timeouts = KSetTimeout::instance()) timeouts->clearTimeout(id);
    ded_.clear();
    bindEffectArr_.clear();
    followArr_.clear();
    cEffectObj_.clear();
    {
        const double pending = !std::isnan(delayMovePeoX_) ? delayMovePeoX_ : delayMovePeoY_;
        // NaN stands for no pending timer.
        if (!std::isnan(pending))
            if (KSetTimeout* timeouts = KSetTimeout::instance()) timeouts->clearTimeout(pending);
    }
    splitParentCatch_.clear();
    // Filters without a srcFF are dropped from the map but not disposed here.
    for (auto& [group, entry] : imgGroupFilterCatch_)
        if (entry.srcFF && entry.ff) entry.ff->dispose();
    imgGroupFilterCatch_.clear();
    imgGroupPropertyCatch_.clear();
    imgLinkColorCatch_.clear();
    disposeAreaChildren();
    disposeLayerImg();
    std::vector<BindEntry> bound = std::move(bindDisplayV_);
    bindDisplayV_.clear();
    for (const BindEntry& entry : bound) {
        entry.d->removeFromParent();
        entry.d->dispose();
    }
    // The member is emptied before the host is disposed, so a call back into this clip does not
    // find a host that is being torn down.
    if (std::shared_ptr<ExecKScript> host = std::move(eck)) {
        eck.reset();
        host->dispose();
    }
    removeFromParent();
    if (registeredTurnStage_) {
        registeredTurnStage_ = false;
        Util::removeTurnStageDispose(this);
    }
    try {
        // Sent when the children are gone but before KSprite::dispose, and before missionObj and
        // kobj are cleared, so listeners can still read both. An exception is logged and the rest
        // of the cleanup runs.
        dispatchEventWith(EVENT_MC_DISPOSE);
    } catch (const std::exception& e) {
        Log::debug(std::string("KMovieClipDisposeErr:") + e.what(), Log::ERROR);
    }
    missionObj = pf::Value();
    kobj = pf::Value::null();
    KSprite::dispose();
}

// The host is made at first use and needs the clip to be owned by a shared_ptr. It is given access
// to kobj, the same object that setValue and getValue use.
ExecKScript& KMovieClip::scriptHost() {
    if (!eck) {
        auto self = std::static_pointer_cast<KMovieClip>(sharedFromThis());
        eck = ExecKScript::create(
            ExecKScript::clipOf<KMovieClip>(self, &KMovieClip::kobj, [](const KMovieClip& mc) { return mc.currFrame_; }));
    }
    return *eck;
}

void KMovieClip::setValue(const std::string& key, const pf::Value& val) {
    // The host must exist even for a plain store, because getValue answers null without one.
    scriptHost();
    if (!kobj.isObject()) kobj = pf::Value::object();
    // A value loosely equal to the stored one is neither stored nor announced, which also stops
    // listeners that set the same value again from looping.
    if (looseEquals(kobj.get(std::string_view(key)), val)) return;
    kobj.set(std::string_view(key), val);
    dispatchEventWith(EVENT_VALUE_CHANGE, false, pf::Value(key));
}

pf::Value KMovieClip::getValue(const std::string& key) const {
    if (!eck || !kobj.isObject()) return pf::Value::null();
    return kobj.get(std::string_view(key));
}

// ----- what scripts reach -----

bool KMovieClip::hasProperty(std::string_view name) const {
    // These names and the ones getProperty answers must be kept in step.
    return name == "currentFrame" || name == "totalFrame" || name == "currFrame" || name == "libObj" ||
           name == "mcName" || name == "kobj" || name == "isPlay" || name == "currLabel" || KSprite::hasProperty(name);
}

pf::Value KMovieClip::getProperty(std::string_view name) const {
    if (name == "currentFrame" || name == "currFrame") return pf::Value(currFrame_);
    if (name == "totalFrame") return pf::Value(totalFrame_);
    if (name == "libObj") return libObj_;
    if (name == "mcName") return pf::Value(mcName_);
    if (name == "kobj") return kobj;
    if (name == "isPlay") return pf::Value(isPlay_);
    if (name == "currLabel") return currPlayLabel_ ? pf::Value(*currPlayLabel_) : pf::Value::null();
    return KSprite::getProperty(name);
}

pf::Value KMovieClip::callMethod(std::string_view name, std::span<const pf::Value> args) {
    // An argument the script left out is read as a default Value instead of running past the end
    // of the span.
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : pf::Value(); };
    // The comma runs the void call and then gives null as the result. The calls are virtual, so a
    // subclass's own playback methods are the ones that run.
    if (name == "play") return play(), pf::Value::null();
    if (name == "stop") return stop(), pf::Value::null();
    if (name == "gotoAndPlayLabel") return gotoAndPlayLabel(arg(0).toString());
    if (name == "gotoAndStopLabel") return gotoAndStopLabel(arg(0).toString());
    if (name == "gotoAndPlay") return gotoAndPlay(arg(0).toInt32()), pf::Value::null();
    if (name == "gotoAndStop") return gotoAndStop(arg(0).toInt32()), pf::Value::null();
    if (name == "getValue") return getValue(arg(0).toString());
    if (name == "setValue") return setValue(arg(0).toString(), arg(1)), pf::Value::null();
    if (name == "getIsExistLabel") return pf::Value(getIsExistLabel(arg(0).toString()));
    if (name == "dispose") return dispose(), pf::Value::null();
    return KSprite::callMethod(name, args);
}
