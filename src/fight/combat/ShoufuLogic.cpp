// ShoufuLogic: the soul capture of a defeated monster (see the header).
#include "fight/combat/ShoufuLogic.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/hud/RoleInfo.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Tween.h"

using pf::Value;

namespace {

// Tween lengths are in seconds, the timer and tip lengths in milliseconds.
constexpr double kBrightenSeconds = 0.5, kFadeSeconds = 1, kBallFlySeconds = 1;
constexpr double kTauntWaitMs = 3000, kTipMs = 3000;

std::shared_ptr<pf::gpu::ColorMatrixFilter> brightness(double b) {
    auto f = std::make_shared<pf::gpu::ColorMatrixFilter>();
    f->adjustBrightness(b);
    return f;
}

// The sprite leaves the fight together with its filter.
void disposeWithFilter(const std::shared_ptr<KGameSprite>& kg) {
    // The filter is detached before it is disposed, so the sprite never holds a disposed one. The
    // check on the last line lets a sprite already being disposed pass through unharmed.
    if (!kg) return;
    if (auto f = kg->filter()) {
        kg->setFilter(nullptr);
        f->dispose();
    }
    if (!kg->isDisposing() && !kg->isDisposed()) kg->dispose();
}

bool isTaunt(const KGameSprite& s) {
    const auto label = s.getCurrLabel();
    return label && (*label == "挑衅" || *label == "挑衅循环");
}

}  // namespace

// One state shared by every step, made on first use. `init` resets the running capture but leaves
// `closeListeners` in place.
ShoufuLogic::State& ShoufuLogic::state() {
    static State s;
    return s;
}

// Only one capture runs at a time. With A running, calls for B, B and C stop those sprites and
// queue B, C; `closeStep` takes them from the front.
void ShoufuLogic::show(const std::shared_ptr<KGameSprite>& kg) {
    State& st = state();
    if (!kg || kg == st.kg) return;
    kg->stop();
    if (st.kg) {
        if (std::find(st.queue.begin(), st.queue.end(), kg) == st.queue.end()) st.queue.push_back(kg);
        return;
    }
    st.kg = kg;
    st.kind = 1;
    RoleInfo& role = RoleInfo::getInstance();
    const Value& data = kg->fightData();
    Value gid = Value::null();
    // A `gid` field wins over the lookup by model, even when its value is null.
    if (data.isObject()) gid = data.has("gid") ? data.get("gid") : role.getGidFromModel(data.get("model").toString());
    // No id, or a soul already owned: the stage is skipped and `closeStep` moves on to the next
    // queued sprite or ends the run.
    if (gid.isNullish() || gid.toString().empty() || !role.getSoul(gid.toString()).isNullish()) {
        closeStep();
        return;
    }
    st.soulId = gid.toString();
    // The soul is recorded before the animation, so owning it does not depend on the tweens
    // finishing.
    role.addSoul(st.soulId, Value::null(), kg->mo);
    setStage();
}

// Shares the stage with `show`, but kind 2 makes `finish` skip the handbook, and a taunt by the
// user later draws in the ball.
void ShoufuLogic::show2(const std::shared_ptr<KGameSprite>& kg, const Value& soul) {
    State& st = state();
    if (!kg) return;
    st.kind = 2;
    st.soul = soul;
    st.soulId = soul.get("id").toString();
    kg->stop();
    st.kg = kg;
    KWorld* world = KWorld::instance.get();
    setStage();
    // The crystal ball appears where the sprite stood.
    const Value lib = KAssetManager::getInstance().getLibObj("effect.kmc");
    // Without the world, a parent or the loaded symbol there is no ball; the rest still runs, and
    // `absorb` returns when it finds none.
    if (world && kg->parent() && lib.isObject() && Util::getMcObject(lib, std::string(kBallName)).isObject()) {
        auto ball = KGameSprite::create(lib, std::string(kBallName));
        world->addProp(ball);
        ball->setName(std::string(kBallName));
        ball->setX(kg->x());
        ball->setY(kg->y());
        ball->jumpY(kg->jumpY());
        kg->parent()->addChild(ball);
        ball->gotoAndPlayLabel("出现");
        ball->setBlendMode(Util::getBlendMode("add"));
    }
    RoleInfo& role = RoleInfo::getInstance();
    // Only an owned soul is marked and saved; a missing `info` object is created and attached
    // first so the status has somewhere to go.
    if (const Value owned = role.getSoul(st.soulId); owned.isObject()) {
        Value info = owned.get("info");
        if (!info.isObject()) {
            info = Value::object();
            owned.set("info", info);
        }
        info.set("status", Value(1));
        role.saveSoul();
    }
    KSetTimeout& timeouts = KSetTimeout::getInstance();
    // A newer capture restarts the wait, so at most one timer is pending; id 0 means none.
    if (st.tauntTimer != 0) timeouts.clearTimeout(st.tauntTimer);
    st.tauntTimer = timeouts.setTimeout([] {
        state().tauntTimer = 0;
        watchTaunt();
    }, kTauntWaitMs);
}

void ShoufuLogic::setStage() {
    State& st = state();
    KWorld* world = KWorld::instance.get();
    // Saved once per run of captures. A queued capture would otherwise overwrite the original list
    // with what the camera followed during the previous one.
    if (world && !st.followersSaved) {
        st.followers = world->removeAllFollowCameraDisplay();
        st.followersSaved = true;
    }
    st.kg->follow(0.5, 0.5, true);
    st.kg->cameraScale(1.5, 0.1, 0.8);
    // The fight pauses; the camera still moves, and what joins the clock
    // from now on (the capture's tweens) runs.
    const bool wasPaused = Util::isPauseing;
    Util::pauseAll(true);
    // True only if this call caused the pause. If the fight was already paused it stays false, and
    // `closeStep` leaves that pause alone.
    st.paused = !wasPaused && Util::isPauseing;
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    if (world && world->cl && clock)
        clock->add(std::shared_ptr<pf::gpu::Animatable>(world->cl, static_cast<pf::gpu::Animatable*>(world->cl.get())));
    // Brightening to white.
    st.kg->setFilter(brightness(0));
    // This tween animates no property; its progress sets the brightness, so 0.4 of the way gives
    // brightness 0.4. The callback takes a raw pointer because the tween owns it, and a shared one
    // would form a cycle.
    auto t = std::make_shared<pf::gpu::Tween>(st.kg, kBrightenSeconds);
    pf::gpu::Tween* raw = t.get();
    t->setOnUpdate([raw] {
        State& s = state();
        if (!s.kg) return;
        auto old = s.kg->filter();
        s.kg->setFilter(brightness(std::clamp(raw->progress(), 0.0, 1.0)));
        // Disposed only after its replacement is attached.
        if (old) old->dispose();
    });
    t->setOnComplete([] { fade(); });
    runTween(std::move(t));
}

void ShoufuLogic::fade() {
    State& st = state();
    if (!st.kg) return;
    auto t = std::make_shared<pf::gpu::Tween>(st.kg, kFadeSeconds);
    t->fadeTo(0);
    t->setOnComplete([] { finish(); });
    runTween(std::move(t));
}

void ShoufuLogic::runTween(std::shared_ptr<pf::gpu::Tween> t) {
    State& st = state();
    // Kept so that `stopTween` can reach it. The local `t` keeps the tween alive when `finish`
    // resets this pointer from inside the completion callback.
    st.tween = t;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) {
        clock->add(t);
        return;
    }
    // Without a clock the step ends at once.
    t->advanceTime(t->totalTime());
}

void ShoufuLogic::stopTween() {
    State& st = state();
    if (!st.tween) return;
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(st.tween.get());
    // Without its completion callback a stopped tween cannot go on to `fade` or `finish`.
    st.tween->clearOnComplete();
    st.tween.reset();
}

void ShoufuLogic::finish() {
    State& st = state();
    if (!st.kg) return;
    st.tween.reset();
    // Faded out, the sprite goes now; what of it the pause holds leaves the
    // clock with it and does not come back on the resume.
    disposeWithFilter(st.kg);
    st.kg.reset();
    // The asset manager delivers its finished loads again while the
    // handbook is open; everything paused stays paused.
    Util::isPauseing = false;
    const Value hook = Util::pluginObj().get("uiShowHandBook");
    // Only a kind 1 capture with `showType` 0 opens the handbook; the others go straight to
    // `closeStep`. If the hook throws, `view` stays null and the run closes as well.
    if (st.kind == 1 && showType == 0 && hook.isFunction()) {
        const Value args[] = {Value(st.soulId), Value(1)};
        Value view = Value::null();
        try {
            view = hook.call(args);
        } catch (const std::exception& e) {
            Log::debug(std::string("uiShowHandBook:") + e.what(), Log::ERROR);
        }
        // A view that cannot tell its close would leave the fight paused.
        if (auto d = view.asHost<pf::gpu::EventDispatcher>()) {
            // The listener must remove itself, but its id is known only after it is added, hence
            // the shared holder. Removing it first makes one close run `closeStep` once.
            auto id = std::make_shared<pf::gpu::EventListenerId>();
            std::weak_ptr<pf::gpu::EventDispatcher> weak = d;
            *id = d->addEventListener(Util::EVENT_CLOSE, [weak, id](pf::gpu::Event&) {
                if (auto self = weak.lock()) self->removeEventListener(Util::EVENT_CLOSE, *id);
                closeStep();
            });
            return;
        }
    }
    closeStep();
}

void ShoufuLogic::closeStep() {
    State& st = state();
    KWorld* world = KWorld::instance.get();
    if (!world) return;
    if (st.paused) {
        st.paused = false;
        // `finish` cleared this flag while everything stayed paused, so it is set again before the
        // resume.
        Util::isPauseing = true;
        Util::pauseAll(false);
    }
    world->backCamerScale();
    // Must be empty before `show(next)`, which would otherwise put the sprite back in the queue.
    st.kg.reset();
    if (!st.queue.empty()) {
        auto next = st.queue.front();
        st.queue.erase(st.queue.begin());
        show(next);
        return;
    }
    // Reached only with an empty queue, so followers return and listeners run once after the last
    // capture, not between captures.
    if (st.followersSaved) world->setAllFollowCameraDisplay(st.followers);
    st.followers = Value::null();
    st.followersSaved = false;
    if (RoleInfo* role = RoleInfo::instance())
        if (auto user = role->user()) user->follow();
    // Works on a copy, so a listener may add or remove listeners while it runs. The newest is
    // called first, and one that throws does not stop the rest.
    const std::vector<Value> listeners = st.closeListeners;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        try {
            if (it->isFunction()) it->call();
        } catch (const std::exception&) {
        }
    }
}

void ShoufuLogic::watchTaunt() {
    State& st = state();
    RoleInfo* role = RoleInfo::instance();
    auto user = role ? role->user() : nullptr;
    if (!user) return;
    // A user already taunting when the wait ends counts at once; otherwise the next jump to a
    // taunt label triggers `absorb`.
    if (isTaunt(*user)) {
        absorb();
        return;
    }
    // Removes an earlier watch first, so at most one listener is tracked.
    dropTauntWatch();
    std::weak_ptr<KGameSprite> weak = user;
    st.tauntWatched = user;
    st.tauntListener = static_cast<std::uint64_t>(user->addEventListener(KMovieClip::EVENT_GOTOANDPLAYLABEL, [weak](pf::gpu::Event&) {
        auto u = weak.lock();
        if (!u || !isTaunt(*u)) return;
        // Dropped before absorbing, so later taunts do not start a second flight.
        dropTauntWatch();
        absorb();
    }));
}

void ShoufuLogic::dropTauntWatch() {
    State& st = state();
    if (auto u = st.tauntWatched.lock(); u && st.tauntListener != 0)
        u->removeEventListener(KMovieClip::EVENT_GOTOANDPLAYLABEL, static_cast<pf::gpu::EventListenerId>(st.tauntListener));
    st.tauntWatched.reset();
    st.tauntListener = 0;
}

void ShoufuLogic::absorb() {
    State& st = state();
    KWorld* world = KWorld::instance.get();
    RoleInfo* role = RoleInfo::instance();
    auto user = role ? role->user() : nullptr;
    if (!world || !user) return;
    auto ball = std::dynamic_pointer_cast<KMovieClip>(world->getChildByGameSpriteName(std::string(kBallName)));
    if (!ball) return;
    // An unset (NaN) scale counts as 1. With the user at y 300 and a scale of 0.5, the ball flies
    // to y 400.
    const double ps = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
    auto t = std::make_shared<pf::gpu::Tween>(ball, kBallFlySeconds);
    t->moveTo(user->x(), user->y() + 200 * ps);
    std::weak_ptr<KMovieClip> weakBall = ball;
    // Copied because another capture may change `soulId` during the flight.
    const std::string id = st.soulId;
    t->setOnComplete([weakBall, id] {
        if (auto b = weakBall.lock()) b->gotoAndPlayLabel("吸入");
        const Value row = RoleInfo::getInstance().getMosterData(id);
        if (!row.isObject()) return;
        const Value name = row.get("name");
        // An empty or missing name falls back to the model.
        const std::string shown = name.isNullish() || name.toString().empty() ? row.get("model").toString() : name.toString();
        Util::showTip("<font color='#ccccff'>收服“" + shown + "”成功</font>", kTipMs);
    });
    // This tween is not stored in the state, so `stopTween` does not reach it.
    if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->add(t);
    else t->advanceTime(t->totalTime());
}

void ShoufuLogic::init() {
    State& st = state();
    showType = 0;
    st.disposeTo.reset();
    // The tween stops before the sprite it targets is disposed.
    stopTween();
    disposeWithFilter(st.kg);
    st.kg.reset();
    st.followers = Value::null();
    st.followersSaved = false;
    st.queue.clear();
    st.paused = false;
    dropTauntWatch();
    if (st.tauntTimer != 0) KSetTimeout::getInstance().clearTimeout(st.tauntTimer);
    st.tauntTimer = 0;
}

// Ignores non-functions and duplicates, so each listener is called once per close.
void ShoufuLogic::addCloseListener(const Value& fun) {
    auto& list = state().closeListeners;
    if (!fun.isFunction()) return;
    for (const Value& f : list)
        if (f == fun) return;
    list.push_back(fun);
}

void ShoufuLogic::removeCloseListener(const Value& fun) {
    auto& list = state().closeListeners;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == fun) {
            // Erasing invalidates the iterator, so the loop ends here; one match is enough because
            // the list holds no duplicates.
            list.erase(it);
            return;
        }
}
