// KMovieClipSkeleton: labels over skeleton animations, the frame counter,
// the frame work and the frame effects of a skeleton entry.
#include "engine/movie/KMovieClipSkeleton.h"

#include <cmath>
#include <exception>
#include <map>
#include <stdexcept>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/ExecKScript.h"
#include "engine/movie/KGameMovieClip.h"
#include "engine/movie/KMovieClip.h"
#include "platform/gpu/TextureValue.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Dictionary.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Texture.h"

// ----- registration and atlases -----

void KMovieClipSkeleton::registerClass() {
    // Registration takes effect once; later calls return here, so calling this from several places
    // does not add the factory twice.
    static bool done = false;
    if (done) return;
    done = true;
    KAssetManager::makeSkeletonAtlas = &KMovieClipSkeleton::makeSkeletonAtlas;
    // Argument 0 is the library or its name, argument 1 the entry name. A missing or nullish name
    // becomes an empty string, which create() reads as "take the first entry".
    pf::ClassRegistry::instance().add(Util::kMovieClipSkeletonClass).factory([](std::span<const pf::Value> args) {
        pf::Value lib = args.empty() ? pf::Value::null() : args[0];
        std::string mcName = args.size() > 1 && !args[1].isNullish() ? args[1].toString() : std::string();
        return pf::Value(std::static_pointer_cast<pf::gpu::DisplayObject>(create(lib, mcName)));
    });
}

// Pages that yield no texture are dropped, and atlas text that is not a string counts as empty.
// The atlas is returned as a host value because create() gets it back through asHost() and a cast.
pf::Value KMovieClipSkeleton::makeSkeletonAtlas(const pf::Value& atlasText, const pf::Value& pages) {
    std::map<std::string, std::shared_ptr<pf::gpu::Texture>> textures;
    if (std::shared_ptr<pf::Object> table = pages.asObject())
        for (const auto& [name, page] : *table)
            if (std::shared_ptr<pf::gpu::Texture> t = TextureValue::of(page)) textures[name] = t;
    auto atlas = std::make_shared<pf::media::SkeletonAtlas>(atlasText.isString() ? atlasText.toString() : std::string(),
                                                            std::move(textures));
    return pf::Value(std::static_pointer_cast<pf::Host>(atlas));
}

// ----- construction -----

std::shared_ptr<KMovieClipSkeleton> KMovieClipSkeleton::create(const pf::Value& libIn, const std::string& name) {
    pf::Value lib = libIn;
    if (lib.isString()) {
        KAssetManager* assets = KAssetManager::instance();
        lib = assets ? assets->getLibObj(lib.toString()) : pf::Value::null();
    }
    std::shared_ptr<pf::Object> skeletons = lib.get("aliasObj").asObject();
    if (!skeletons) throw std::runtime_error("no skeleton entries");
    std::string mcName = name;
    // With no name given, the entry that comes first in the table's own iteration order is used.
    if (mcName.empty()) {
        if (skeletons->size() == 0) throw std::runtime_error("no skeleton entries");
        mcName = skeletons->begin()->first;
    }
    pf::Value entry = skeletons->get(mcName);
    if (!entry.isObject()) throw std::runtime_error("no skeleton entry " + mcName);
    auto atlas = std::dynamic_pointer_cast<pf::media::SkeletonAtlas>(entry.get("skeletonAtlas").asHost());
    if (!atlas) throw std::runtime_error("skeleton entry " + mcName + " has no atlas");
    // Attachments are resolved through the atlas while the skeleton data is read, so the atlas has
    // to be found before parsing starts.
    pf::media::AtlasAttachmentLoader loader(atlas);
    std::shared_ptr<pf::media::SkeletonData> data = pf::media::SkeletonJson(loader).readSkeletonData(entry.get("j"));
    auto player = std::make_shared<KMovieClipSkeleton>(data, lib, mcName, entry);
    // init() is kept out of the constructor because it needs weak_from_this() and
    // sharedFromThis(), which work only once a shared pointer owns the object.
    player->init();
    return player;
}

KMovieClipSkeleton::KMovieClipSkeleton(std::shared_ptr<const pf::media::SkeletonData> data, pf::Value lib,
                                       std::string name, pf::Value entry)
    : KSkeletonAnimation(std::move(data)), libObj(std::move(lib)), mcObj(std::move(entry)), _mcName(std::move(name)) {}

KMovieClipSkeleton::~KMovieClipSkeleton() {
    // Covers a player that is destroyed without dispose(). The registered callback holds a raw
    // this, so it must not outlive the object.
    if (registered_) Util::removeTurnStageDispose(this);
}

void KMovieClipSkeleton::init() {
    setTouchable(false);
    Util::addTurnStageDispose(this, [this] { dispose(); });
    registered_ = true;
    if (!mcObj.has("fps")) mcObj.set("fps", kDefaultFps);
    labels = mcObj.get("labels").asArray();
    if (!labels) {
        // An entry without a label list gets one label per animation, with an empty record. The
        // walk runs from last to first, so with animations "run", "walk", "empty" the current
        // label becomes "walk". As labelObj is then an object, buildLabelTable() leaves it alone.
        labelObj = pf::Value::object();
        const auto& anims = skeleton().data().animations;
        for (auto it = anims.rbegin(); it != anims.rend(); ++it) {
            if (it->name == "empty") continue;
            labelObj.set(std::string_view(it->name), pf::Value::object());
            if (!currLabel) currLabel = it->name;
        }
    } else if (labels->items().size() > 0) {
        // A labelled entry begins stopped at frame 0; if no label covers that frame, the jump does
        // nothing. The script host does not exist yet, so the frame work done here runs no script.
        gotoAndStop(0);
    }
    addEventListener(pf::gpu::Event::kAdded, [this](pf::gpu::Event& e) {
        // Effects wait only for the player's own addition, so events with another target are
        // ignored.
        if (e.target() == this) placeWaitingEffects();
    });
    std::weak_ptr<pf::Host> weak = weak_from_this();
    // The callback uses a raw this and therefore checks the weak pointer first. The id is kept so
    // that dispose() can take the callback off again.
    completeId_ = state().onComplete.add([this, weak](int track) {
        if (weak.expired()) return;
        onComplete(track);
    });
    if (mcObj.has("scriptObj")) {
        auto self = std::static_pointer_cast<KMovieClipSkeleton>(sharedFromThis());
        eck = ExecKScript::create(ExecKScript::clipOf<KMovieClipSkeleton>(
            self, &KMovieClipSkeleton::kobj, [](const KMovieClipSkeleton& player) { return player.currFrame; }));
        pf::Value text = mcObj.get("scriptObj").get(pf::Value(0));
        // Runs the script of frame 0 here, since the jump to frame 0 above came before the script
        // host was made.
        if (text.isString() && !text.toString().empty()) eck->exeScript(text.toString(), 0);
    }
}

// The value serves as the length of one frame, not as a rate: advanceTime() compares elapsed time
// with it and jumpTo() multiplies frames by it. Zero, negative and NaN values fail the comparison
// and give the default.
double KMovieClipSkeleton::fps() const {
    const double f = mcObj.get("fps").toNumber();
    return f > 0 ? f : kDefaultFps;
}

// ----- labels -----

void KMovieClipSkeleton::buildLabelTable() const {
    // The table is built on first use and then kept. A record with label "run" and rname "dash" is
    // stored under both names, and rnameCatch maps "dash" to "run". When two records share a name
    // the later one wins, which agrees with the backward searches in labelAt() and stopAtLabel().
    if (labelObj.isObject()) return;
    labelObj = pf::Value::object();
    if (!labels) return;
    for (const pf::Value& rec : labels->items()) {
        if (!rec.isObject()) continue;
        const std::string name = rec.get("label").toString();
        labelObj.set(std::string_view(name), rec);
        pf::Value rname = rec.get("rname");
        if (rname.isString() && !rname.toString().empty()) {
            labelObj.set(std::string_view(rname.toString()), rec);
            rnameCatch.set(std::string_view(rname.toString()), pf::Value(name));
        }
    }
}

pf::Value KMovieClipSkeleton::getLabelObj(const std::string& label) const {
    buildLabelTable();
    pf::Value rec = labelObj.get(std::string_view(label));
    return rec.isObject() ? rec : pf::Value::null();
}

pf::Value KMovieClipSkeleton::getLabels() const {
    // The shape of the result depends on timing: the table by name once it has been built, before
    // that the plain label list. Callers have to cope with both, and with null.
    if (labelObj.isObject()) return labelObj;
    return labels ? pf::Value(labels) : pf::Value::null();
}

int KMovieClipSkeleton::totalFrame() const { return mcObj.get("totalFrame").toInt32(); }

// Besides returning the real label, this records the alias in currSrcLabel. Callers reset
// currSrcLabel first, because a label that is not an alias leaves the old value in place.
std::optional<std::string> KMovieClipSkeleton::resolveAlias(const std::string& label) {
    buildLabelTable();
    pf::Value own = rnameCatch.get(std::string_view(label));
    if (!own.isString()) return std::nullopt;
    currSrcLabel = label;
    return own.toString();
}

pf::Value KMovieClipSkeleton::labelAt(int frame) const {
    if (!labels) return pf::Value::null();
    const auto& items = labels->items();
    // begin is inclusive and end exclusive: a label from 10 to 20 covers frame 19 but not 20.
    // Searching from the back makes the later record win where ranges overlap.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->isObject() && it->get("begin").toInt32() <= frame && frame < it->get("end").toInt32()) return *it;
    return pf::Value::null();
}

// ----- jumps -----

pf::Value KMovieClipSkeleton::stopAtLabel(const std::string& asked, bool insidePlay) {
    std::string label = asked;
    // When gotoAndPlayLabel() calls, it has already resolved the alias and set currSrcLabel;
    // resetting it here would lose the name the caller asked for.
    if (!insidePlay) {
        currSrcLabel.reset();
        if (std::optional<std::string> own = resolveAlias(label)) label = *own;
    }
    if (getLabelObj(label).isNull()) return pf::Value::null();
    // currLabel holds the alias when one was used, so the comparison is made with the alias too.
    // If the label is unchanged, the search is skipped and the frame range and record stay as they
    // are.
    if (labels && currLabel != (currSrcLabel ? *currSrcLabel : label)) {
        currLabelObj = pf::Value::null();
        const auto& items = labels->items();
        for (std::size_t i = items.size(); i-- > 0;) {
            if (items[i].isObject() && items[i].get("label").toString() == label) {
                currPlayI = static_cast<int>(i);
                startFrame = items[i].get("begin").toInt32();
                endFrame = items[i].get("end").toInt32();
                currLabelObj = items[i];
                break;
            }
        }
    } else if (!labels) {
        // Without a label list there is no frame range to read, so startFrame and endFrame keep
        // their values.
        currLabelObj = getLabelObj(label);
    }
    currFrame = startFrame;
    playTime = 0;
    currLabel = currSrcLabel ? *currSrcLabel : label;
    currPlay = false;
    isStop = true;
    // Returns bones and slots to the setup pose, so that parts the new animation does not key do
    // not keep the pose of the previous one.
    if (_isSkipFrame) {
        skeleton().setSlotsToSetupPose();
        skeleton().setBonesToSetupPose();
        skeleton().setToSetupPose();
    }
    state().setAnimationByName(0, label, isLoop);
    // A step of zero lets the new animation take effect without time passing. Clearing
    // addFrameTime afterwards gives the first frame its full length.
    advance(0);
    addFrameTime = 0;
    // gotoAndPlayLabel() and jumpTo() set isNoEvent around this call and do the frame work
    // themselves once their own state is complete.
    if (!isNoEvent) frameWork();
    _isPlay = false;
    leaveClock();
    return currLabelObj;
}

// isGotoAndPlay is true only while gotoAndPlayLabel() is inside its call to stopAtLabel(), so a
// call arriving in that window keeps the alias already recorded.
pf::Value KMovieClipSkeleton::gotoAndStopLabel(const std::string& label, bool) { return stopAtLabel(label, isGotoAndPlay); }

pf::Value KMovieClipSkeleton::gotoAndPlayLabel(const std::string& asked, std::optional<bool> loopIn, bool) {
    bool loop = loopIn.value_or(true);
    std::string label = asked;
    currSrcLabel.reset();
    if (std::optional<std::string> own = resolveAlias(label)) label = *own;
    pf::Value record = getLabelObj(label);
    // An unknown label returns null before the animation, the clock or the play flags are touched.
    if (record.isNull()) return pf::Value::null();
    // Only the call that switched isNoEvent on switches it off. Under jumpTo() it is already on
    // and stays on, so the frame work below is skipped and jumpTo() does it once for the target
    // frame.
    const bool ownsNoEvent = !isNoEvent;
    if (ownsNoEvent) isNoEvent = true;
    isGotoAndPlay = true;
    stopAtLabel(label, true);
    isGotoAndPlay = false;
    // noLoop in the record overrides even a loop argument of true.
    if (record.get("noLoop").toBoolean()) loop = false;
    if (ownsNoEvent) isNoEvent = false;
    // stopAtLabel() started the animation with isLoop, cleared _isPlay and left the clock. The
    // animation is therefore set again with the wanted loop flag, and the play state is restored
    // after it.
    state().setAnimationByName(0, label, loop);
    isStop = false;
    _isPlay = true;
    joinClock();
    if (!isNoEvent) frameWork();
    pf::Value ts = record.get("timeScale");
    // A record without timeScale sets 1, so the speed of the previous label does not carry over.
    setTimeScale(ts.isNullish() ? 1 : ts.toNumber());
    return record;
}

// Jumps to the label that covers the frame, then moves forward inside it; a frame outside all
// labels changes nothing. For a label beginning at 10, frame 13 and a frame length of 0.04,
// currFrame becomes 13 and the animation advances by 0.12. Events stay off during the label jump,
// so its first frame does no work.
void KMovieClipSkeleton::jumpTo(int frame, bool andPlay) {
    pf::Value rec = labelAt(frame);
    if (rec.isNull()) return;
    const bool was = isNoEvent;
    isNoEvent = true;
    if (andPlay) gotoAndPlayLabel(rec.get("label").toString());
    else stopAtLabel(rec.get("label").toString(), false);
    isNoEvent = was;
    const int begin = rec.get("begin").toInt32();
    currFrame = startFrame + (frame - begin);
    playTime = (frame - begin) * fps();
    advance(playTime);
    frameWork();
}

void KMovieClipSkeleton::gotoAndStop(int frame, bool) { jumpTo(frame, false); }

void KMovieClipSkeleton::gotoAndPlay(int frame) { jumpTo(frame, true); }

void KMovieClipSkeleton::nextFrame(bool) {
    const int next = currentFrame() + 1;
    // Stepping also starts playback, and it wraps: with 30 frames, 29 is followed by 0, and
    // prevFrame() goes from 0 to 29.
    gotoAndPlay(next >= totalFrame() ? 0 : next);
}

void KMovieClipSkeleton::prevFrame() {
    const int prev = currentFrame() - 1;
    gotoAndPlay(prev < 0 ? totalFrame() - 1 : prev);
}

void KMovieClipSkeleton::play() {
    isStop = false;
    _isPlay = true;
    if (!labels) {
        joinClock();
        return;
    }
    if (!currLabel) {
        if (labels->items().size() == 0) return;
        // With no current label, play starts at the first one and runs through the list, which
        // currPlay tells onComplete(). The flag is set after the jump because stopAtLabel() clears
        // it.
        gotoAndPlayLabel(labels->items().front().get("label").toString());
        currPlay = true;
        return;
    }
    // With a current label, playback goes on from where it stood, as stop() changes neither frame
    // nor label.
    joinClock();
}

void KMovieClipSkeleton::stop(bool) {
    isStop = true;
    _isPlay = false;
    leaveClock();
}

// ----- the clock -----

void KMovieClipSkeleton::joinClock() {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (!clock || disposed_) return;
    // The flag alone is not enough: if the clock no longer holds the player, it is added again.
    if (onClock_ && clock->contains(this)) return;
    std::shared_ptr<pf::gpu::DisplayObject> self = sharedFromThis();
    if (!self) return;
    // The pointer addresses the Animatable base but shares ownership with the player, so the
    // clock's reference counts as one to the whole object.
    clock->add(std::shared_ptr<pf::gpu::Animatable>(self, static_cast<pf::gpu::Animatable*>(this)));
    onClock_ = true;
}

void KMovieClipSkeleton::leaveClock() {
    if (!onClock_) return;
    onClock_ = false;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
}

void KMovieClipSkeleton::advanceTime(double time) {
    if (disposed_) return;
    // Listeners and scripts called below may drop the last outside reference, so this one keeps
    // the object alive until the method returns.
    std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
    const double step = fps();
    // With _isSkipFrame the skeleton moves by the real time of each tick; otherwise it moves
    // further down, in whole frame steps. Advancing can end the animation and run listeners, hence
    // the check for disposal after it.
    if (_isSkipFrame) {
        advance(time);
        playTime += time;
    }
    if (disposed_) return;
    addFrameTime += time;
    if (addFrameTime < step) return;
    // The remainder is carried over. With a frame length of 0.04, two ticks of 0.03 add up to
    // 0.06, count one frame and leave 0.02. One call counts at most one frame, however long the
    // tick.
    addFrameTime -= step;
    if (!_isSkipFrame) {
        advance(step);
        playTime += step;
    }
    currFrame += 1;
    if (currFrame < endFrame) frameWork();
    else currFrame = std::max(startFrame, endFrame - 1);
}

void KMovieClipSkeleton::onComplete(int) {
    if (disposed_) return;
    // The animation may finish before the counter does. The remaining frames are worked through
    // here so their areas, effects and scripts are not lost: at 17 of a range ending at 20, frames
    // 18 and 19 still run.
    while (currFrame < endFrame - 1) {
        currFrame += 1;
        frameWork();
    }
    send(KMovieClip::EVENT_FRAME_COMPLETE, currLabel ? pf::Value(*currLabel) : pf::Value::null());
    if (eck) {
        // An exception from the script is dropped so that the looping below still takes place.
        try {
            eck->frameComplete(0);
        } catch (const std::exception&) {
        }
    }
    if (disposed_) return;
    playTime = 0;
    // A label marked noLoop, or a stopped player, stays on its last frame.
    if (disposed_ || currLabelObj.get("noLoop").toBoolean() || isStop) return;
    if (currPlay && labels && labels->items().size() > 0) {
        // Goes to the next label and wraps after the last: with three labels, index 2 leads to 0.
        // currPlay has to be set again because the jump clears it.
        const std::size_t next = (static_cast<std::size_t>(currPlayI) + 1) % labels->items().size();
        gotoAndPlayLabel(labels->items()[next].get("label").toString());
        currPlay = true;
        return;
    }
    // Only the frame counter is rewound here; repeating the animation itself depends on the loop
    // flag it was started with.
    currFrame = startFrame;
    frameWork();
}

// ----- frame work -----

void KMovieClipSkeleton::dispatchEvent(const std::shared_ptr<pf::gpu::Event>& event) {
    if (!event) return;
    KGameMovieClip* relay = relay_;
    // A listener may detach or release the relay. The shared pointer keeps it alive during the
    // dispatch, and comparing relay_ again afterwards avoids delivering to a clip that is no
    // longer attached. Bubbling events are not handed on.
    std::shared_ptr<pf::gpu::DisplayObject> keepRelay = relay ? relay->sharedFromThis() : nullptr;
    EventDispatcher::dispatchEvent(event);
    if (relay && relay_ == relay && !event->bubbles()) relay->deliver(event);
}

void KMovieClipSkeleton::dispatchEventWith(std::string_view type, bool bubbles, pf::Value data) {
    // Saves building an event nobody hears. The relay's listeners count as well, and a bubbling
    // event is sent regardless because an ancestor may listen.
    if (!bubbles && !hasEventListener(type) && !(relay_ && relay_->hasEventListener(type))) return;
    dispatchEvent(std::make_shared<pf::gpu::Event>(std::string(type), bubbles, std::move(data)));
}

void KMovieClipSkeleton::send(std::string_view type, pf::Value data) {
    // A failing listener is logged and does not break off the frame work or the loop around it.
    try {
        dispatchEventWith(type, false, std::move(data));
    } catch (const std::exception& e) {
        Log::debug(std::string("KMovieClipSkeletonEventErr:") + e.what(), Log::ERROR);
    }
}

// The order is area, effects, script, then the enter-frame event. Each of these may dispose the
// player, so disposal is checked before going on.
void KMovieClipSkeleton::frameWork() {
    currArea = pf::Value::null();
    labelFrameI = currFrame - startFrame;
    // The record's own label is preferred to currLabel, which may be an alias under which no areas
    // or effects are stored.
    const std::string key = currLabelObj.isObject() && currLabelObj.has("label") ? currLabelObj.get("label").toString()
                                                                                 : currLabel.value_or("");
    const pf::Value index(labelFrameI);
    // Areas and effects are indexed from the start of the label, scripts by the absolute frame: at
    // frame 13 of a label beginning at 10, index 3 is used here and 13 for the script.
    pf::Value areas = mcObj.get("areaObject").get(std::string_view(key)).get(index);
    if (areas.isArray()) {
        currArea = areas;
        send(KMovieClip::EVENT_AREA, areas);
    }
    pf::Value effects = mcObj.get("effects").get(std::string_view(key)).get(index);
    if (effects.isArray()) showEffects(effects);
    if (disposed_) return;
    if (eck) {
        pf::Value text = mcObj.get("scriptObj").get(pf::Value(currFrame));
        if (text.isString() && !text.toString().empty()) eck->exeScript(text.toString(), currFrame);
        if (disposed_) return;
    }
    send(KMovieClip::EVENT_ENTER_FRAME);
}

// ----- effects -----

void KMovieClipSkeleton::showEffects(const pf::Value& list) {
    if (!parent() || isNoShowEffect) return;
    // Works on its own copy of the list, since listeners called in the loop may change the
    // original.
    std::vector<pf::Value> records = list.asArray()->items();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const pf::Value& e = *it;
        if (!e.isObject()) continue;
        pf::Value lib = libObj;
        if (e.has("libName")) {
            KAssetManager* assets = KAssetManager::instance();
            lib = assets ? assets->getLibObj(e.get("libName").toString()) : pf::Value::null();
        }
        if (!lib.isObject()) continue;
        pf::Value p = e.get("p");
        if (!p.isObject()) {
            p = pf::Value::object();
            // p is written back to the record so that later passes find the same one; it serves as
            // the key in flD and rcD.
            e.set("p", p);
        }
        static const std::pair<const char*, double> kDefaults[] = {{"s", 1}, {"x", 0}, {"y", 0}, {"r", 0}, {"alpha", 1}};
        for (const auto& [k, v] : kDefaults)
            if (!p.has(k)) p.set(k, v);
        // These records create no clip here; listeners receive the library, the properties and the
        // record instead.
        if (p.has("px") || p.has("py") || p.get("hit").toBoolean()) {
            send(KMovieClip::EVENT_MC_PROP, pf::Value::object({{"libObj", lib}, {"cfo", p}, {"e_o", e}}));
            continue;
        }
        const bool fl = p.get("fl").toBoolean();
        // An effect with fl is created once per p; the entry stays until dispose() empties flD.
        if (fl && flD.has(p)) continue;
        const double reCreate = p.get("reCreateTime").toNumber();
        const bool hasReCreate = p.has("reCreateTime") && std::isfinite(reCreate);
        const double now = KSetTimeout::getInstance().getNow();
        // reCreateTime is the least gap between two creations. With 500 and a clip made at 1000, a
        // pass at 1400 is skipped and one at 1500 creates again. A value that is not finite sets
        // no limit.
        if (hasReCreate && rcD.has(p) && now - rcD.get(p).toNumber() < reCreate) continue;
        const std::string cName = p.has("cName") ? p.get("cName").toString() : std::string();
        if (!cName.empty()) {
            std::shared_ptr<pf::Host> known = cEffectObj.get(std::string_view(cName)).asHost();
            auto* mc = dynamic_cast<KMovieClip*>(known.get());
            // A named effect still on the stage is given the new properties instead of a second
            // clip. Otherwise the old name is removed and a new clip is made.
            if (mc && mc->stage() && !mc->isDispose()) {
                formatProperty(*mc, p);
                continue;
            }
            if (known) cEffectObj.remove(pf::Value(cName));
        }
        std::shared_ptr<KMovieClip> mc = KMovieClip::create(lib, e.get("mcName").toString(), p.get("s").toNumber());
        if (fl) {
            // The first of the two labels that exists is played, else the clip starts at frame 0.
            // Clips with fl get no end listener below, so finishing a pass does not remove them.
            if (mc->getIsExistLabel("开始")) mc->gotoAndPlayLabel("开始");
            else if (mc->getIsExistLabel("循环")) mc->gotoAndPlayLabel("循环");
            else mc->gotoAndPlay(0);
            flD.set(p, pf::Value(std::static_pointer_cast<pf::gpu::DisplayObject>(mc)));
        }
        if (hasReCreate) rcD.set(p, now);
        mc->timeScale(timeScale());
        if (pf::Value color = p.get("color"); !color.isNullish()) mc->color(color.toNumber());
        formatProperty(*mc, p);
        owned_.push_back(mc);
        if (!fl) {
            // Effects end by themselves beside the skeleton and inside the
            // game clip alike.
            KMovieClip* raw = mc.get();
            std::weak_ptr<pf::Host> self = weak_from_this();
            // The clip is captured as a raw pointer because the listener belongs to the clip
            // itself; a shared pointer would make a cycle and keep it alive.
            mc->addEventListener(KMovieClip::EVENT_FRAME_COMPLETE, [this, self, raw](pf::gpu::Event&) {
                if (self.expired()) return;
                effectEnd(raw);
            });
            mc->play();
        }
        place(mc, p);
        // Placing the clip can run listeners that dispose the player.
        if (disposed_) return;
        send(KMovieClip::EVENT_ADD_MOVIE_CLIP, pf::Value(std::static_pointer_cast<pf::gpu::DisplayObject>(mc)));
    }
}

void KMovieClipSkeleton::place(const std::shared_ptr<KMovieClip>& mc, const pf::Value& p) {
    const bool isBack = p.get("isBack").toBoolean();
    if (isInEffectMC) {
        pf::gpu::DisplayObjectContainer* box = parent();
        if (!box) {
            waiting_.emplace_back(mc, p);
            return;
        }
        // Inserting at the player's own index puts the effect directly behind it: with the player
        // at 3, the effect takes 3 and the player moves to 4. The lower bound of 0 covers an index
        // of -1.
        if (isBack) box->addChildAt(mc, std::max(0, box->getChildIndex(this)));
        else box->addChild(mc);
        return;
    }
    if (p.get("isFloor").toBoolean()) {
        send(KMovieClip::EVENT_ADD_EFFECT_FLOOR, pf::Value(std::static_pointer_cast<pf::gpu::DisplayObject>(mc)));
        return;
    }
    pf::gpu::DisplayObject* anchor = this;
    pf::gpu::DisplayObjectContainer* box = parent();
    // Inside a game clip the effect goes beside that clip, in its container, and not into it.
    // formatProperty() adds the game clip's matrix for this reason.
    if (auto* game = dynamic_cast<KGameMovieClip*>(box)) {
        anchor = game;
        box = game->parent();
    }
    if (!box) {
        // Placed when the game clip gets a container.
        waiting_.emplace_back(mc, p);
        return;
    }
    if (isBack) box->addChildAt(mc, std::max(0, box->getChildIndex(anchor)));
    else box->addChild(mc);
}

void KMovieClipSkeleton::placeWaitingEffects() {
    // The list is moved out first because place() may append to waiting_ again when there is still
    // no container.
    auto list = std::move(waiting_);
    waiting_.clear();
    for (auto& [mc, p] : list) {
        if (mc->isDispose()) continue;
        place(mc, p);
    }
}

void KMovieClipSkeleton::formatProperty(KMovieClip& mc, const pf::Value& p) {
    if (p.has("a")) {
        mc.transformationMatrix(pf::gpu::Matrix{p.get("a").toNumber(), p.get("b").toNumber(), p.get("c").toNumber(),
                                                p.get("d").toNumber(), p.get("x").toNumber(), p.get("y").toNumber()});
    } else {
        // A named clip can come here repeatedly, so the matrix is reset before position, rotation
        // and scale are applied; skew from an earlier matrix would otherwise remain.
        mc.transformationMatrix(pf::gpu::Matrix{});
        mc.setX(p.get("x").toNumber());
        mc.setY(p.get("y").toNumber());
        mc.setRotation(p.get("r").toNumber());
        mc.scale(p.get("s").toNumber());
    }
    mc.setAlpha(p.get("alpha").toNumber());
    if (p.has("cName"))
        cEffectObj.set(std::string_view(p.get("cName").toString()),
                       pf::Value(std::static_pointer_cast<pf::gpu::DisplayObject>(mc.sharedFromThis())));
    if (p.has("blendMode")) {
        // A blend mode that is refused leaves the rest of the formatting in force.
        try {
            mc.setBlendMode(p.get("blendMode").toString());
        } catch (const std::exception&) {
        }
    }
    if (!isInEffectMC) {
        pf::gpu::Matrix m = mc.DisplayObject::transformationMatrix();
        // Brings the effect from the player's coordinates into those of the container it will be
        // placed in. Without rotation or scaling, an effect at x 10, a player at 100 and a game
        // clip at 500 give 610.
        m.concat(DisplayObject::transformationMatrix());
        if (auto* game = dynamic_cast<KGameMovieClip*>(parent())) m.concat(game->DisplayObject::transformationMatrix());
        mc.transformationMatrix(m);
    }
    if (p.get("isFollow").toBoolean()) {
        mc.direction(_direction);
        followArr.push_back(Follow{std::static_pointer_cast<KMovieClip>(mc.sharedFromThis()), p});
    }
}

void KMovieClipSkeleton::effectEnd(KMovieClip* mc) {
    for (auto it = followArr.rbegin(); it != followArr.rend(); ++it) {
        if (it->mc.lock().get() == mc) {
            // A reverse iterator's base() lies one element further on, so next(it).base() is the
            // element found. The loop ends at once because erasing invalidates the iterator.
            followArr.erase(std::next(it).base());
            break;
        }
    }
    if (std::shared_ptr<pf::Object> names = cEffectObj.asObject()) {
        for (const auto& [name, v] : *names) {
            if (v.asHost().get() == static_cast<pf::Host*>(mc)) {
                cEffectObj.remove(pf::Value(name));
                // The loop must stop here, as the table it walks has just been changed.
                break;
            }
        }
    }
    std::erase_if(owned_, [mc](const std::weak_ptr<KMovieClip>& w) { return w.expired() || w.lock().get() == mc; });
    mc->dispose();
}

// ----- size, place and direction -----

double KMovieClipSkeleton::width() {
    // NaN marks a size not yet measured. boxHitTest() is called for its effect on the stored
    // bounds; its result is dropped. The absolute scale keeps the width positive when the player
    // is mirrored.
    if (std::isnan(_w)) boxHitTest(pf::gpu::Point{0, 0});
    return _w * std::abs(scaleX());
}

double KMovieClipSkeleton::height() {
    if (std::isnan(_h)) boxHitTest(pf::gpu::Point{0, 0});
    return _h * scaleY();
}

double KMovieClipSkeleton::xNum() {
    if (std::isnan(_x)) boxHitTest(pf::gpu::Point{0, 0});
    // The sign of the scale is kept, so the offset flips with the direction: -20 at a scale of -1
    // gives 20.
    return _x * scaleX();
}

double KMovieClipSkeleton::yNum() {
    if (std::isnan(_y)) boxHitTest(pf::gpu::Point{0, 0});
    return _y * scaleY();
}

void KMovieClipSkeleton::setX(double v) {
    // Moving the player discards the stored offset, so the next xNum() measures again.
    _x = kNaN;
    DisplayObject::setX(v);
}

void KMovieClipSkeleton::setY(double v) {
    _y = kNaN;
    DisplayObject::setY(v);
}

// The sign belongs to _direction alone: with direction 1, setting -2 gives 2. Mirroring is done
// through direction().
void KMovieClipSkeleton::setScaleX(double v) { DisplayObject::setScaleX(std::abs(v) * _direction); }

void KMovieClipSkeleton::direction(int num) {
    // Zero counts as 1, so _direction is -1 or 1 after this call, and the size of the scale is
    // kept.
    _direction = num < 0 ? -1 : 1;
    DisplayObject::setScaleX(std::abs(scaleX()) * _direction);
}

void KMovieClipSkeleton::turnDirection(bool) { direction(_direction * -1); }

// ----- disposal -----

void KMovieClipSkeleton::dispose() {
    if (disposed_) return;
    // Set before anything else, because the steps below can call listeners that come back here.
    // The shared pointer then keeps the object alive once it has left its parent and the clock.
    disposed_ = true;
    std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
    removeFromParent();
    stop();
    if (registered_) {
        registered_ = false;
        Util::removeTurnStageDispose(this);
    }
    state().onComplete.remove(completeId_);
    // The effect clips still alive go with the player.
    auto owned = std::move(owned_);
    owned_.clear();
    waiting_.clear();
    followArr.clear();
    for (const auto& w : owned)
        if (std::shared_ptr<KMovieClip> mc = w.lock()) mc->dispose();
    cEffectObj = pf::Value::object();
    flD = pf::Value::dictionary();
    // The member is cleared before the host is disposed, so code reached from there finds no
    // script host to run.
    if (std::shared_ptr<ExecKScript> host = std::move(eck)) {
        eck.reset();
        host->dispose();
    }
    // The base class comes last, since the steps above still use the animation state and the
    // display object.
    KSkeletonAnimation::dispose();
}
