// KGameMovieClip: symbol choice, the skeleton player hand-over and the
// event throttle.
#include "engine/movie/KGameMovieClip.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"

// Builds a clip that either plays a symbol itself or hosts a skeleton player in kcs; build makes
// that choice. create resolves a library name, makes the clip and passes it to build. Afterwards
// the playback, label and size methods test kcs and go to the player or to the base class. The
// player reaches back through raw pointers (relay_ and a frame listener), so these must be cut
// before the clip goes away.
pf::Value KGameMovieClip::resolveLibrary(const pf::Value& libIn) {
    if (!libIn.isString()) return libIn;
    KAssetManager* assets = KAssetManager::instance();
    pf::Value lib = assets ? assets->getLibObj(libIn.toString()) : pf::Value::null();
    if (!lib.isObject()) Log::debug("没有在内存中找到库文件:" + libIn.toString(), Log::ERROR);
    return lib;
}

std::shared_ptr<KGameMovieClip> KGameMovieClip::create(const pf::Value& libIn, const std::string& mcNameIn,
                                                       double scale, const Options& given) {
    Options options = given;
    // These three hold whatever the caller passed. Without parentKM the base constructor takes no
    // volume or overrides from another clip.
    options.isAutoSetFilters = false;
    options.parentKM = nullptr;
    options.isPlaySound = true;
    pf::Value lib = libIn;
    if (lib.isString()) lib = resolveLibrary(libIn);
    auto clip = std::make_shared<KGameMovieClip>(options);
    build(clip, lib, mcNameIn, scale, options);
    return clip;
}

void KGameMovieClip::build(const std::shared_ptr<KGameMovieClip>& clip, const pf::Value& lib,
                           const std::string& mcNameIn, double scale, const Options& options) {
    try {
        // Thrown into the handler below, so that a missing library ends like a failed skeleton:
        // logged, with mcObj_ null.
        if (!lib.isObject()) throw std::runtime_error("no library");
        std::string mcName = mcNameIn;
        pf::Value entry;
        if (std::shared_ptr<pf::Object> skeletons = lib.get("aliasObj").asObject()) {
            if (mcName.empty()) {
                mcName = "root";
                pf::Value symbols = lib.get("mcObjs");
                // Example: no name given, mcObjs holds "a" and "b", and the skeleton entries start
                // with "hero": the name becomes "hero". If mcObjs had a "root", the name would
                // stay "root".
                if (symbols.isObject() && !symbols.has("root") && skeletons->size() > 0) mcName = skeletons->begin()->first;
            }
            entry = skeletons->get(mcName);
        }
        if (!entry.isObject()) {
            // An empty name can still arrive here when the library has no skeleton table;
            // setMovieObject turns it into "root".
            bind(clip, lib, mcName, scale, options);
            return;
        }
        clip->libObj_ = lib;
        clip->mcName_ = mcName;
        clip->kcs = KMovieClipSkeleton::create(lib, mcName);
        clip->kcs->isInEffectMC = true;
        clip->kcs->relay_ = clip.get();
        // The listeners capture a raw pointer because a shared one would make the clip own itself
        // through its player.
        KGameMovieClip* raw = clip.get();
        clip->enterFrameId_ =
            clip->kcs->addEventListener(EVENT_ENTER_FRAME, [raw](pf::gpu::Event&) { raw->onPlayerEnterFrame(); });
        clip->mcObj_ = entry;
        if (!entry.has("direction")) entry.set("direction", 1);
        double libScale = options.set_libScale;
        if (std::isnan(libScale)) {
            const int screenH = entry.get("screenH").toInt32();
            libScale = screenH > 0 ? Util::stageH / screenH : 1;
            // Written as a negated test so that NaN is caught along with zero and negative
            // results.
            if (!(libScale > 0)) libScale = 1;
        }
        clip->setLibScale(libScale);
        clip->addChild(clip->kcs);
        // Effects made before the clip had a container wait for one.
        clip->addEventListener(pf::gpu::Event::kAdded, [raw](pf::gpu::Event& e) {
            // The target test skips added events that come from objects further down the tree.
            if (e.target() == raw && raw->kcs) raw->kcs->placeWaitingEffects();
        });
    } catch (const std::exception& e) {
        Log::debug(std::string("KGameMovieClip:") + e.what(), Log::ERROR);
        if (clip->kcs) {
            // The way back is cut before the player is disposed, so nothing it sends while being
            // torn down reaches this half-built clip. With kcs empty again, the forwarding methods
            // fall back to the base class.
            clip->kcs->relay_ = nullptr;
            clip->kcs->dispose();
            clip->kcs.reset();
        }
        clip->mcObj_ = pf::Value::null();
    }
}

// kcs is a public shared pointer, so the player may outlive the clip. Clearing relay_ and removing
// the listener keeps it from using a clip that is gone.
KGameMovieClip::~KGameMovieClip() {
    if (!kcs) return;
    kcs->relay_ = nullptr;
    kcs->removeEventListener(EVENT_ENTER_FRAME, enterFrameId_);
}

// Keeps one record per player frame under frameObj, made at the first visit with the area of that
// moment. Later visits reuse the record, area included, and currFrameObj_ points to the one for
// the current frame.
void KGameMovieClip::onPlayerEnterFrame() {
    pf::Value frames = mcObj_.get("frameObj");
    if (!frames.isObject()) {
        frames = pf::Value::object();
        mcObj_.set("frameObj", frames);
    }
    const pf::Value index(kcs->currentFrame());
    pf::Value record = frames.get(index);
    if (record.isNullish()) {
        record = pf::Value::object({{"area", kcs->getCurrArea()}});
        frames.set(index, record);
    }
    currFrameObj_ = record;
}

void KGameMovieClip::isInEffectMC(bool value) {
    // The frame effect pass reads the clip's own flag.
    if (kcs) kcs->isInEffectMC = value;
    else KMovieClip::isInEffectMC(value);
}

// ----- events -----

void KGameMovieClip::dispatchEvent(const std::shared_ptr<pf::gpu::Event>& event) {
    if (!event) return;
    const std::string& type = event->type();
    if (type != "eventDie") {
        const double now = nowMs();
        if (type == EVENT_ENTER_FRAME) {
            // Example: frame 3 sent at 100 ms. Frame 3 again at 105 is dropped, at 106 it passes,
            // and frame 4 at 101 passes at once.
            if (enterFramePec_ && now - enterFramePec_->t <= dispatchInterval && enterFramePec_->fi == currFrame_)
                return;
            enterFramePec_ = EnterFrameSend{now, currFrame_};
        } else {
            auto it = pec_.find(type);
            // A dropped send returns before the time is stored, so a steady stream still gets one
            // through each time the interval has run out.
            if (it != pec_.end() && now - it->second <= dispatchInterval && event->data().isNullish()) return;
            pec_[type] = now;
        }
    }
    // An exception from a listener ends here and is logged, so the sender carries on.
    try {
        // Display-tree events travel the tree from this clip itself.
        if (kcs && !event->bubbles()) kcs->dispatchEvent(event);
        else KMovieClip::dispatchEvent(event);
    } catch (const std::exception& e) {
        Log::debug(std::string("dispatchEventErr:") + e.what() + " " + type, Log::ERROR);
    }
}

// Without a player the event is built here and goes through the throttle. That includes events the
// base class sends itself: two scale calls within the interval give listeners one resize event.
void KGameMovieClip::dispatchEventWith(std::string_view type, bool bubbles, pf::Value data) {
    if (kcs) {
        kcs->dispatchEventWith(type, bubbles, std::move(data));
        return;
    }
    dispatchEvent(std::make_shared<pf::gpu::Event>(std::string(type), bubbles, std::move(data)));
}

// ----- forwarding -----

void KGameMovieClip::timeScale(double num) {
    if (!kcs) {
        KMovieClip::timeScale(num);
        return;
    }
    kcs->setTimeScale(num);
    // Kept in step with the player, since the base method that would otherwise set it is not run.
    realTimeScale_ = num;
}

double KGameMovieClip::timeScale() const { return kcs ? kcs->timeScale() : KMovieClip::timeScale(); }

const pf::Value& KGameMovieClip::getCurrArea() const { return kcs ? kcs->getCurrArea() : KMovieClip::getCurrArea(); }

bool KGameMovieClip::getIsExistLabel(const std::string& label) const {
    return kcs ? !getLabelObj(label).isNull() : KMovieClip::getIsExistLabel(label);
}

// The player's size does not include this clip's own scale, so it is multiplied in: a player 100
// wide at scaleX 2 gives 200.
double KGameMovieClip::width() { return kcs ? kcs->width() * scaleX() : KMovieClip::width(); }
double KGameMovieClip::height() { return kcs ? kcs->height() * scaleY() : KMovieClip::height(); }

pf::Value KGameMovieClip::getLabelObj(const std::string& label) const {
    return kcs ? kcs->getLabelObj(label) : KMovieClip::getLabelObj(label);
}
pf::Value KGameMovieClip::getLabels() const { return kcs ? kcs->getLabels() : KMovieClip::getLabels(); }
std::optional<std::string> KGameMovieClip::getCurrLabel() const {
    return kcs ? kcs->getCurrLabel() : KMovieClip::getCurrLabel();
}
pf::Value KGameMovieClip::getCurrLabelObj() const { return kcs ? kcs->getCurrLabelObj() : KMovieClip::getCurrLabelObj(); }
int KGameMovieClip::totalFrame() const { return kcs ? kcs->totalFrame() : KMovieClip::totalFrame(); }
bool KGameMovieClip::isPlay() const { return kcs ? kcs->isPlay() : KMovieClip::isPlay(); }
int KGameMovieClip::currentFrame() const { return kcs ? kcs->currentFrame() : KMovieClip::currentFrame(); }

void KGameMovieClip::play() {
    if (kcs) kcs->play();
    else KMovieClip::play();
}

void KGameMovieClip::stop(bool isStopChild) {
    if (kcs) kcs->stop(isStopChild);
    else KMovieClip::stop(isStopChild);
}

void KGameMovieClip::gotoAndStop(int frame, bool isStopChild) {
    if (kcs) kcs->gotoAndStop(frame, isStopChild);
    else KMovieClip::gotoAndStop(frame, isStopChild);
}

pf::Value KGameMovieClip::gotoAndPlayLabel(const std::string& label, std::optional<bool> isPlayToEnd, bool reverse) {
    if (!kcs) return KMovieClip::gotoAndPlayLabel(label, isPlayToEnd, reverse);
    // With a player, isPlayToEnd and reverse have no effect; the player is given true each time.
    pf::Value record = kcs->gotoAndPlayLabel(label, true);
    // An unknown label leaves currPlayLabel_ and the time scale as they were.
    if (record.isNull()) return record;
    currPlayLabel_ = kcs->getCurrLabel();
    pf::Value ts = record.get("timeScale");
    // A record without a timeScale sets 1, so the speed of the label played before does not carry
    // over.
    timeScale(ts.isNullish() ? 1 : ts.toNumber());
    return record;
}

pf::Value KGameMovieClip::gotoAndStopLabel(const std::string& label, bool isStopChild) {
    if (!kcs) return KMovieClip::gotoAndStopLabel(label, isStopChild);
    // The player has its own isLoop, so the clip's setting is copied before the jump.
    kcs->isLoop = isLoop;
    return kcs->gotoAndStopLabel(label, isStopChild);
}

void KGameMovieClip::takeLinkOverrides(const KMovieClip& old) {
    // Taking from itself would run the loops over the clip's own lists while calling the methods
    // that manage them.
    if (&old == this) return;
    for (const auto& [src, rule] : old.replaceLinkCatch_) replaceLinkDisplay(src, rule.linkName, rule.libObj);
    for (const std::string& link : old.visibleLink_) visibleLinkDisplay(link, false);
}

void KGameMovieClip::takeAliasEffects(const KMovieClip& old) {
    if (&old == this || !old.aliasEffectLib_ || old.aliasEffectLib_->size() == 0) return;
    // The tables are not merged: one alias of its own is enough for the clip to take none.
    if (aliasEffectLib_ && aliasEffectLib_->size() > 0) return;
    // The loop runs over a copy, so setGlobalEffect may change either clip's table meanwhile.
    const pf::Object aliases = *old.aliasEffectLib_;
    for (const auto& [name, lib] : aliases) setGlobalEffect(name, lib);
}
