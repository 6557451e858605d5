// The scene's ambient mix.
#include "fight/scene/AroundSoundPlayLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/media/KSoundChannel.h"
#include "engine/media/PlaySound.h"
#include "engine/movie/KMovieClip.h"
#include "engine/text/KTextField.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/MutilePersonCamera.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/audio/Sound.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Shape.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"

namespace {

// Keeps a list of placed sounds in step with the listener. play() turns the distance of each
// handled entry into levels through levels() and mixFor(), starts, adjusts or stops its channel,
// and ends by setting the music scale. Progress lives on the entries themselves (sc, stopTime,
// stopPosition, playNum, timeoutID, bgLevel), while channels_ holds the completion listener of
// each running channel. Between updates onComplete() counts the plays and leads to restart(), at
// once or through a timer. dispose() must run while the timers and channels can still be reached,
// because their callbacks hold this object's address.
double now() {
    KSetTimeout* t = KSetTimeout::instance();
    return t ? t->getNow() : Util::timestamp();
}

// Only a real number counts: a missing, null or text field gives def. Callers use this to read
// absent progress fields as 0.
double num(const pf::Value& o, std::string_view key, double def) {
    const pf::Value v = o.get(key);
    return v.isNumber() ? v.toNumber() : def;
}

}  // namespace

// With r1 100, r2 300 and dist 200 and no volume, nearL is 1 - 100/200 = 0.5 and farL is (1 -
// 200/300) * 0.75 = 0.25. A NaN volume leaves the levels unscaled.
AroundSoundPlayLogic::Levels AroundSoundPlayLogic::levels(double dist, double r1, double r2, bool iap, double volume,
                                                          bool right) {
    Levels l;
    l.right = right;
    const double rNum = r2 - r1;
    // Equal rings never reach the division by rNum: dist is then either below r1 (full) or not
    // below r2 (silent).
    l.nearL = dist < r1 ? 1 : dist < r2 ? 1 - (dist - r1) / rNum : 0;
    if (!iap) {
        if (!std::isnan(volume)) l.nearL *= volume;
        return l;
    }
    // The far side fades from the centre on, not from r1, so panning is already heard inside the
    // inner ring, where the near side is still full.
    l.farL = dist < r2 ? 1 - dist / r2 : 0;
    if (!std::isnan(volume)) {
        l.nearL *= volume;
        l.farL *= volume;
    }
    l.farL *= 0.75;
    return l;
}

// With iap off no side is favoured and all four gains carry the near level. With it on, the
// overall volume stays 1 and the gains alone carry the loudness.
pf::audio::StereoMix AroundSoundPlayLogic::mixFor(const Levels& l, bool iap, double& volume) {
    pf::audio::StereoMix m;
    if (!iap) {
        m = {l.nearL, l.nearL, l.nearL, l.nearL};
        volume = l.nearL;
        return m;
    }
    volume = 1;
    if (l.right) {
        m.rightToRight = m.leftToRight = l.nearL;
        m.leftToLeft = m.rightToLeft = l.farL;
    } else {
        m.leftToLeft = m.rightToLeft = l.nearL;
        m.rightToRight = m.leftToRight = l.farL;
    }
    return m;
}

// Treats the silent time as if the sound had gone on playing. Stopped at 400 with 1000 ms elapsed
// and a length of 500, pos is 1400, which lies in play k = 3, so it resumes at 1400 - 2 * 500 =
// 400. If playNum is 1 and n is 3, 3 + 1 exceeds 3 and nothing is returned.
std::optional<double> AroundSoundPlayLogic::resumePosition(double stopPosition, double elapsed, double totalTime,
                                                          double playNum, double n) {
    double pos = (std::isnan(stopPosition) ? 0 : stopPosition) + elapsed;
    // The negated test also catches a NaN length. Such a sound starts from 0 and does not run out
    // here.
    if (!(totalTime > 0)) return 0.0;
    // The play the sound is in (the first at the very start).
    const double k = std::max(1.0, std::ceil(pos / totalTime));
    if (n != 0 && k + playNum > n) return std::nullopt;
    return pos - (k - 1) * totalTime;
}

// The camera is held weakly: once it is gone, play() takes the middle of the view as the listener.
AroundSoundPlayLogic::AroundSoundPlayLogic(KWorld& world, const std::shared_ptr<MutilePersonCamera>& followCamera)
    : world_(&world), follow_(followCamera) {}

AroundSoundPlayLogic::~AroundSoundPlayLogic() { dispose(); }

// Drops the bookkeeping without stopping the sound, so a caller that wants silence stops the
// channel first. The null sc is what lets play() start a channel for this entry again.
void AroundSoundPlayLogic::forget(const pf::Value& entry) {
    auto it = channels_.find(entry.identity());
    if (it != channels_.end()) {
        if (it->second.channel) it->second.channel->removeCompleteListener(it->second.listener);
        channels_.erase(it);
    }
    entry.set("sc", pf::Value::null());
}

// Takes the entry out for good: channel, pending restart and place in the list. The channel must
// be stopped before forget(), which clears the sc it is found by.
void AroundSoundPlayLogic::removeEntry(const pf::Value& entry) {
    if (auto channel = PlaySound::channelOf(entry.get("sc"))) PlaySound::stopSoundChannel(channel);
    forget(entry);
    if (KSetTimeout* t = KSetTimeout::instance(); t && num(entry, "timeoutID", 0) != 0)
        t->clearTimeout(entry.get("timeoutID").toNumber());
    // Entries are matched by object identity, so two entries with equal contents stay distinct.
    if (auto arr = list_.asArray())
        std::erase_if(arr->items(), [&entry](const pf::Value& e) { return e.identity() == entry.identity(); });
}

// Returns false when no channel could be had. The entry then keeps its null sc, and a later update
// can try again.
bool AroundSoundPlayLogic::startChannel(const pf::Value& entry, double pos, int loops) {
    const pf::Value o = entry.get("o");
    SoundPlay sp;
    sp.position = pos;
    // Starts mute so that nothing is heard at a wrong level. The caller has to set the mix and
    // volume right after.
    sp.volume = 0;
    sp.group = pf::Value(std::string(Util::kAroundSoundGroup));
    sp.loopNum = loops;
    auto channel = PlaySound::channelOf(Util::playSound(o.get("name").toString(), o.get("lib"), sp));
    if (!channel) return false;
    Playing p;
    p.channel = channel;
    const void* key = entry.identity();
    pf::Value keep = entry;
    // The listener id is kept beside the channel because forget() and dispose() need it to detach
    // the callback.
    p.listener = channel->addCompleteListener([this, keep] { onComplete(keep); });
    channels_[key] = p;
    entry.set("sc", PlaySound::valueOf(channel));
    return true;
}

// With movedOnly set, entries not flagged isModify keep their present mix. The list is stored even
// then, since removeEntry(), restart() and updateMusic() all work on list_.
void AroundSoundPlayLogic::play(const pf::Value& list, bool movedOnly) {
    if (disposed_ || !world_) return;
    list_ = list;
    auto arr = list.asArray();
    if (!arr) return;
    // The listener.
    double lx = 0, ly = 0;
    std::shared_ptr<pf::gpu::DisplayObject> main;
    if (auto camera = follow_.lock()) main = camera->mainDisplay();
    if (main) {
        lx = main->x();
        if (auto* kg = dynamic_cast<KGameSprite*>(main.get())) {
            const double wh = std::isnan(kg->waitHeight) ? kg->height() : kg->waitHeight;
            // The ear sits at 80% of the scaled standing height above the floor and follows the
            // jump. With floorY 500, height 100, scale 1 and jumpY -30 it is at 500 - 80 - 30 =
            // 390.
            ly = kg->floorY() - wh * kg->scaleY() * 0.8 + kg->jumpY();
        } else {
            ly = main->y() - (static_cast<int>(main->height()) >> 1);
        }
    } else {
        const double l = world_->getCameraLeft(), r = world_->getCameraRight();
        const double t = world_->getCameraTop(), b = world_->getCameraBottom();
        // With nobody to follow, the listener is the middle of the camera's view. The shift halves
        // in whole numbers, so a width of 801 gives 400.
        lx = l + (static_cast<int>(r - l) >> 1);
        ly = t + (static_cast<int>(b - t) >> 1);
    }
    const double time = now();
    std::vector<DebugMark> marks;
    // The loop runs over a copy because removeEntry() erases from the list itself, which would
    // upset iterators into it.
    const std::vector<pf::Value> entries = arr->items();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const pf::Value entry = *it;
        if (movedOnly && !entry.get("isModify").toBoolean()) continue;
        entry.set("isModify", false);
        const pf::Value o = entry.get("o");
        auto carrier = entry.get("kmc").asHost<pf::gpu::DisplayObject>();
        // An item without a library takes the file of the clip that carries it, but only if that
        // clip's own objects include the sound's name.
        if (!o.has("lib"))
            if (auto* clip = dynamic_cast<KMovieClip*>(carrier.get()); clip && clip->libObj().get("sObj").has(std::string_view(o.get("name").toString())))
                o.set("lib", clip->libObj().get("fileName"));
        // A carrier that is gone or off the stage ends the entry altogether. Putting the clip back
        // does not bring the sound back.
        if (!carrier || !carrier->stage()) {
            removeEntry(entry);
            continue;
        }
        // The length is looked up once and kept on the entry. While the sound cannot be found the
        // entry is skipped but stays listed.
        if (!entry.has("totalTime")) {
            auto sound = PlaySound::soundOf(Util::getSound(o.get("name").toString(), o.get("lib")));
            if (!sound) continue;
            entry.set("totalTime", sound->lengthMs());
        }
        if (!o.has("num")) o.set("num", 1);
        const double n = o.get("num").toNumber(), total = entry.get("totalTime").toNumber();
        const double playNum = num(entry, "playNum", 0);
        // Checked before any distance is worked out, so a sound whose plays ran out in silence
        // leaves the list even if it is still out of earshot.
        if (n != 0 && entry.has("stopTime") &&
            !resumePosition(num(entry, "stopPosition", 0), time - entry.get("stopTime").toNumber(), total, playNum, n)) {
            removeEntry(entry);
            continue;
        }
        const double volume = num(o, "volume", NaN);
        // Panning is on unless iap is the boolean false. A 0 or a text in that field leaves it on.
        const bool iap = !(o.has("iap") && o.get("iap").isBoolean() && !o.get("iap").toBoolean());
        Levels lv;
        // A sound carried by the listener has no distance or side: both levels are equal and the
        // rings are not used.
        if (carrier == main) {
            lv.nearL = lv.farL = std::isnan(volume) ? 1 : volume;
        } else {
            // Source and listener are compared in floor coordinates, so camera position and zoom
            // do not change what is heard.
            const pf::gpu::Point src = world_->floorSp->globalToLocal(
                carrier->localToGlobal({entry.get("x").toNumber(), entry.get("y").toNumber()}));
            // The rings are given in the carrier's units and converted once, with rNum marking
            // them as done. On a carrier at twice the floor's scale an r1 of 100 becomes 200. A
            // later change of scale does not alter them.
            if (!entry.has("rNum")) {
                const pf::gpu::Point base = world_->floorSp->globalToLocal(carrier->localToGlobal({entry.get("x").toNumber(), 0}));
                auto ring = [&](double r) {
                    return std::abs(world_->floorSp->globalToLocal(carrier->localToGlobal({entry.get("x").toNumber() + r, 0})).x - base.x);
                };
                entry.set("r1", ring(o.get("r1").toNumber()));
                entry.set("r2", ring(o.get("r2").toNumber()));
                entry.set("rNum", entry.get("r2").toNumber() - entry.get("r1").toNumber());
            }
            const double dist = std::hypot(src.x - lx, src.y - ly);
            lv = levels(dist, entry.get("r1").toNumber(), entry.get("r2").toNumber(), iap, volume, !(lx > src.x));
            if (isShowDebug) marks.push_back({src, lv.nearL, lv.farL});
        }
        if (lv.nearL != 0 || lv.farL != 0) {
            if (entry.get("sc").isNullish()) {
                // A sound that was silent resumes where the elapsed time puts it. One without
                // stopTime starts at its stored position, or 0.
                double pos = num(entry, "stopPosition", 0);
                if (entry.has("stopTime")) {
                    auto at = resumePosition(pos, time - entry.get("stopTime").toNumber(), total, playNum, n);
                    if (!at) {
                        removeEntry(entry);
                        continue;
                    }
                    pos = *at;
                }
                entry.set("stopTime", pf::Value::null());
                entry.objectPtr()->remove("stopTime");
                // An endless item with an interval of -1 is handed over with a high loop count
                // from position 0, instead of being started again by onComplete() after each play.
                const bool continuous = n == 0 && num(o, "loopIntervalTime", 0) == -1;
                if (!startChannel(entry, continuous ? 0 : pos, continuous ? kContinuousLoops : 0)) continue;
            }
            if (PlaySound::aliasSoundObj)
                if (auto alias = PlaySound::aliasSoundObj->find(o.get("name").toString()); alias != PlaySound::aliasSoundObj->end())
                    lv.nearL *= alias->second.volume;
            // With sound switched off the channel is kept at level 0 rather than stopped. As
            // bgLevel is taken after this, a muted sound does not lower the music either.
            if (!Util::isPlaySound()) lv.nearL = lv.farL = 0;
            double v = 0;
            mix_ = mixFor(lv, iap, v);
            mixVolume_ = v;
            if (auto channel = PlaySound::channelOf(entry.get("sc"))) {
                channel->setMix(mix_);
                channel->setVolume(mixVolume_);
            }
            entry.set("bgLevel", std::max(lv.nearL, lv.farL));
        } else {
            if (auto channel = PlaySound::channelOf(entry.get("sc"))) {
                // The position is read before the channel is stopped and forgotten. Together with
                // stopTime it is all that resumePosition() needs later.
                entry.set("stopPosition", channel->position());
                PlaySound::stopSoundChannel(channel);
                forget(entry);
                entry.set("stopTime", time);
            } else if (!entry.has("stopTime")) {
                // A sound not yet heard also has its time running. With num 1 and a length of 500
                // ms, coming into earshot after 600 ms finds it in play 2, and it is removed
                // unheard.
                entry.set("stopTime", time);
                entry.set("stopPosition", 0);
            }
            entry.set("bgLevel", 0);
        }
    }
    // Must follow the loop, because it reads the bgLevel values the loop has just written.
    const double bgScale = updateMusic();
    if (isShowDebug)
        drawDebug({lx, ly}, marks, bgScale);
    else
        removeDebug();
}

namespace {

std::string twoDecimals(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

std::shared_ptr<KTextField> debugText(const std::string& text, const pf::gpu::Point& at) {
    KTextField::Settings settings;
    settings.color = 0xFFFFFF;
    const double ps = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
    auto tf = KTextField::create(text, 50 * ps, settings);
    if (!tf) return nullptr;
    tf->setX(at.x);
    tf->setY(at.y);
    // Labels take no touches, so the overlay does not get in the way of the scene below.
    tf->setTouchable(false);
    return tf;
}

}  // namespace

// The sources and the listener stand in the floor layer; the overlay lies
// on the stage, so both are drawn where the camera shows them.
void AroundSoundPlayLogic::drawDebug(const pf::gpu::Point& listener, const std::vector<DebugMark>& marks,
                                     double bgScale) {
    pf::gpu::Stage* stage = Util::stage ? Util::stage : world_->stage();
    if (!stage || !world_->floorSp) return;
    if (!debug_) {
        debug_ = std::make_shared<pf::gpu::Sprite>();
        debug_->setTouchable(false);
        debugLines_ = std::make_shared<pf::gpu::Shape>();
        debug_->addChild(debugLines_);
    }
    stage->addChild(debug_);  // on top of what the stage shows now
    debugLines_->clear();
    // Child 0 is the line shape, added first and reused. Everything after it is a label from the
    // last update.
    debug_->removeChildren(1, -1, true);
    auto onStage = [&](const pf::gpu::Point& p) { return stage->globalToLocal(world_->floorSp->localToGlobal(p)); };
    const pf::gpu::Point to = onStage(listener);
    debugLines_->lineStyle(3, 0xFF0000);
    for (const DebugMark& m : marks) {
        const pf::gpu::Point from = onStage(m.source);
        debugLines_->moveTo(from.x, from.y);
        debugLines_->lineTo(to.x, to.y);
        std::string text = "v:" + twoDecimals(m.nearL);
        if (m.farL != 0) text += " v2:" + twoDecimals(m.farL);
        if (auto tf = debugText(text, from)) debug_->addChild(tf);
    }
    debugLines_->lineStyle(NaN);
    if (!std::isnan(bgScale))
        if (auto tf = debugText("bgSoundScale:" + twoDecimals(bgScale), to)) debug_->addChild(tf);
}

// Resetting both pointers makes the next drawDebug() build a new overlay.
void AroundSoundPlayLogic::removeDebug() {
    if (!debug_) return;
    debug_->removeFromParent(true);
    debug_.reset();
    debugLines_.reset();
}

// The music is lowered by the loudest `scaleBg` entry still in the list,
// whether this update touched it or not; with none heard it is back at 1.
double AroundSoundPlayLogic::updateMusic() {
    // -1 tells a list without scaleBg items from one whose items are silent (0). A loudest level
    // of 0.6 sets the music to 0.4.
    double bgMax = -1;
    if (auto arr = list_.asArray())
        for (const pf::Value& e : arr->items())
            if (e.get("o").get("scaleBg").toBoolean()) bgMax = std::max(bgMax, num(e, "bgLevel", 0));
    if (bgMax > 0) {
        PlaySound::bgSoundScale(1 - bgMax);
        lowered_ = true;
    } else if (lowered_ || bgMax == 0) {
        // Without any scaleBg item the scale is written only if this object had lowered it, so a
        // list of plain sounds leaves the music alone.
        PlaySound::bgSoundScale(1);
        lowered_ = false;
    }
    return bgMax < 0 ? NaN : 1 - bgMax;
}

// Runs when a channel has ended. For num 3 the first two ends lead to a restart and the third
// removes the entry. Endless items (num 0) are not counted.
void AroundSoundPlayLogic::onComplete(const pf::Value& entry) {
    if (disposed_) return;
    forget(entry);
    const pf::Value o = entry.get("o");
    const double n = num(o, "num", 1);
    if (n != 0) {
        const double played = num(entry, "playNum", 0) + 1;
        entry.set("playNum", played);
        if (played >= n) {
            removeEntry(entry);
            // The removed entry may have been the one holding the music down, so the scale is
            // worked out now rather than at the next update.
            updateMusic();
            return;
        }
    }
    KSetTimeout& timeouts = KSetTimeout::getInstance();
    // Clearing the old timer first keeps at most one restart pending per entry.
    if (num(entry, "timeoutID", 0) != 0) timeouts.clearTimeout(entry.get("timeoutID").toNumber());
    entry.set("timeoutID", 0);
    const double interval = num(o, "loopIntervalTime", 0);
    if (interval > 0) {
        pf::Value keep = entry;
        entry.set("timeoutID", timeouts.setTimeout([this, keep] { restart(keep); }, interval));
    } else {
        restart(entry);
    }
}

void AroundSoundPlayLogic::restart(const pf::Value& entry) {
    entry.set("timeoutID", 0);
    if (disposed_) return;
    // The list may have been replaced while the timer ran. An entry no longer in it must not start
    // again.
    bool listed = false;
    if (auto arr = list_.asArray())
        for (const pf::Value& e : arr->items()) listed = listed || e.identity() == entry.identity();
    if (!listed || !startChannel(entry, 0, 0)) return;
    if (auto channel = PlaySound::channelOf(entry.get("sc"))) {
        // startChannel() leaves the channel mute, so it needs a mix and a volume here to be heard
        // before the next update.
        channel->setMix(mix_);
        channel->setVolume(mixVolume_);
    }
}

void AroundSoundPlayLogic::dispose() {
    if (disposed_) return;
    disposed_ = true;
    KSetTimeout* t = KSetTimeout::instance();
    // The timer ids live on the entries, so they are cleared before list_ is let go.
    if (auto arr = list_.asArray())
        for (const pf::Value& e : arr->items())
            if (t && num(e, "timeoutID", 0) != 0) t->clearTimeout(e.get("timeoutID").toNumber());
    // The listeners capture this object and must be detached before it goes away.
    for (auto& [key, p] : channels_)
        if (p.channel) p.channel->removeCompleteListener(p.listener);
    channels_.clear();
    if (lowered_) PlaySound::bgSoundScale(1);
    lowered_ = false;
    removeDebug();
    list_ = pf::Value::null();
    world_ = nullptr;
}
