// KWorld: the sprites that stand in the scene, the two walking lines, the
// depth order with its debounced refresh, the look-ups over the sprite
// lists, the objects that die with the scene and the scene's teardown.
//
// Line 1 (the front line, y = line1) is drawn in `mosterSp`, every other
// line number in `mosterSp2` at y = line2; with two lines off every sprite
// stands on line 1 at y = line. A depth refresh sorts worldSprites by y
// (greater first) and then by the order of joining on the line
// (`defaultDepth`, greater first) and places them at the bottom of their
// line layer, smallest y lowest, so whatever else scripts put in a line
// layer stays above the sprites. Moving sprites ask for a refresh 50 ms
// later; a pending refresh absorbs every later delayed request, and an
// immediate one overtakes it.
#include <algorithm>
#include <exception>
#include <iostream>

#include "engine/foundation/KSetTimeout.h"
#include "platform/gpu/GpuRuntime.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/media/PlaySound.h"
#include "fight/scene/AroundSoundPlayLogic.h"
#include "engine/movie/ExecKScript.h"
#include "fight/combat/GameHitCheck.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KBackground.h"
#include "fight/hud/KSkillIco.h"
#include "fight/effect/HitTextEffect.h"
#include "fight/effect/HitTextEffect2.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/GotoCameraLogic.h"
#include "fight/scene/MutilePersonCamera.h"
#include "fight/scene/KWorldBackground.h"
#include "fight/scene/KWorldContent.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Quad.h"

void KWorld::addGameSprite(const std::shared_ptr<KGameSprite>& gsp, int addLine, bool isFlushDepth) {
    if (!gsp || disposed_) return;
    if (forceLine != 0) addLine = forceLine;
    if (isJumpLine) {
        gsp->setFloorY(addLine == 1 ? line1 : line2);
    } else {
        addLine = 1;
        gsp->setFloorY(line);
    }
    gsp->setWorld(this);
    gsp->line(addLine);
    int depth = 0;
    for (const auto& other : worldSprites)
        if (other != gsp && other->line() == gsp->line()) depth = std::max(depth, other->defaultDepth);
    gsp->defaultDepth = depth + 1;
    worldSprites.push_back(gsp);
    ++worldSpritesChanges;
    if (isFlushDepth) flushDepth(100);
}

void KWorld::addPerson(const std::shared_ptr<KGameSprite>& bp, int addLine, bool isFlushDepth) {
    if (!bp || disposed_) return;
    persons.push_back(bp);
    addGameSprite(bp, addLine, isFlushDepth);
    flushShadows(10);
    try {
        dispatchEventWith(EVENT_ADD_PERSON, false, pf::Value(std::static_pointer_cast<pf::Host>(bp)));
    } catch (const std::exception& e) {
        Log::debug(std::string("addPerson:") + e.what(), Log::ERROR);
    }
    setAutoCheckAreaTime();
}

void KWorld::addMoster(const std::shared_ptr<KGameSprite>& km, int addLine, bool isFlushDepth) {
    if (!km || disposed_) return;
    mosters.push_back(km);
    addGameSprite(km, addLine, isFlushDepth);
    flushShadows(10);
}

void KWorld::removeGameSprite(KGameSprite* gsp) {
    if (!gsp) return;
    auto it = std::find_if(worldSprites.begin(), worldSprites.end(), [gsp](const auto& s) { return s.get() == gsp; });
    if (it != worldSprites.end()) {
        worldSprites.erase(it);
        ++worldSpritesChanges;
    }
    // A monster that only hides stays listed; one that is disposed goes, so
    // the list never keeps a dead sprite for the rest of the scene.
    if (gsp->isDisposing()) std::erase_if(mosters, [gsp](const auto& s) { return s.get() == gsp; });
    auto p = std::find_if(persons.begin(), persons.end(), [gsp](const auto& s) { return s.get() == gsp; });
    if (p == persons.end()) return;
    persons.erase(p);
    try {
        dispatchEventWith(EVENT_REMOVE_PERSON);
    } catch (const std::exception& e) {
        Log::debug(std::string("removeGameSprite:") + e.what(), Log::ERROR);
    }
    setAutoCheckAreaTime();
}

void KWorld::flushDepth(int flushTime) {
    if (disposed_) return;
    KSetTimeout& timeouts = KSetTimeout::getInstance();
    if (flushTime > 0) {
        if (flushDepthID_ != 0) return;
        std::weak_ptr<KWorld> weak = std::static_pointer_cast<KWorld>(sharedFromThis());
        flushDepthID_ = timeouts.setTimeout(
            [weak] {
                if (auto self = weak.lock()) {
                    self->flushDepthID_ = 0;
                    self->flushDepth(0);
                }
            },
            flushTime);
        return;
    }
    if (flushDepthID_ != 0) timeouts.clearTimeout(flushDepthID_);
    flushDepthID_ = 0;
    if (flushDepthEnable) {
        ++worldSpritesChanges;
        std::stable_sort(worldSprites.begin(), worldSprites.end(), [](const auto& a, const auto& b) {
            if (a->floorY() != b->floorY()) return a->floorY() > b->floorY();
            return a->defaultDepth > b->defaultDepth;
        });
    }
    int front = 0, back = 0;
    // A sprite's dispose (or a listener) may change the list while it is placed.
    const std::vector<std::shared_ptr<KGameSprite>> sorted = worldSprites;
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        const auto& s = *it;
        FloorSprite* layer = s->line() == 1 ? mosterSp.get() : mosterSp2.get();
        if (!layer) continue;
        int& index = s->line() == 1 ? front : back;
        try {
            layer->addChildAt(s, std::min(index, layer->numChildren()));
        } catch (const std::exception&) {
            layer->addChild(s);
        }
        ++index;
    }
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) (*it)->flushBindDisplay();
    checkWorldBorder();
    dispatchEventWith(EVENT_FLUSH_DEPTH);
}

std::shared_ptr<pf::gpu::DisplayObject> KWorld::getChildByGameSpriteName(const std::string& name) const {
    for (auto it = worldSprites.rbegin(); it != worldSprites.rend(); ++it)
        if ((*it)->name() == name) return *it;
    for (const auto& layer : {mosterSp, mosterSp2}) {
        if (!layer) continue;
        for (int i = 0; i < layer->numChildren(); ++i)
            if (auto c = layer->getChildAt(i); c->name() == name) return c;
    }
    return nullptr;
}

pf::Value KWorld::getChildByGameSpriteNameArr(const std::string& name) const {
    std::vector<std::shared_ptr<KGameSprite>> found;
    for (auto it = worldSprites.rbegin(); it != worldSprites.rend(); ++it)
        if ((*it)->name() == name) found.push_back(*it);
    for (const auto& p : props)
        if (p->name() == name && std::find(found.begin(), found.end(), p) == found.end()) found.push_back(p);
    if (found.empty()) return pf::Value::null();
    // By creation time as numbers (as text, 900 would come after 1000).
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a->createTime < b->createTime; });
    pf::Value out = pf::Value::array();
    for (const auto& s : found) out.asArray()->push(pf::Value(std::static_pointer_cast<pf::Host>(s)));
    return out;
}

std::shared_ptr<KGameSprite> KWorld::getChildByGameSpritePropUser(const KGameSprite* kg) const {
    if (!kg) return nullptr;
    for (auto it = worldSprites.rbegin(); it != worldSprites.rend(); ++it)
        if ((*it)->prop_user.lock().get() == kg) return *it;
    for (auto it = props.rbegin(); it != props.rend(); ++it)
        if ((*it)->prop_user.lock().get() == kg) return *it;
    return nullptr;
}

void KWorld::checkWorldBorder() {
    if (bgSp) {
        const std::vector<KWorldBackground*> layers = bgSp->layers();
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) (*it)->updateX();
    }
    const std::vector<std::shared_ptr<KGameSprite>> list = persons;
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->checkBorderWorld();
}

pf::gpu::Point KWorld::getWorldPosition(const pf::gpu::DisplayObject& d) const {
    const pf::gpu::Point global = d.localToGlobal(pf::gpu::Point{0, 0});
    return floorSp ? floorSp->globalToLocal(global) : global;
}

int KWorld::getGroupNum(const std::string& group) const {
    return static_cast<int>(std::count_if(persons.begin(), persons.end(), [&](const auto& p) { return p->group() == group; }));
}

void KWorld::setAutoCheckAreaTime() {
    if (isStopAutoCheckAreaTime) return;
    KGameSprite::checkAreaMinTime = persons.size() < 6 ? 10 : 20;
}

void KWorld::addWorldDispose(const pf::Value& o) {
    if (o.isNullish()) return;
    for (const pf::Value& r : worldDisplayCatch_)
        if (r.identity() == o.identity()) return;
    worldDisplayCatch_.push_back(o);
}

void KWorld::removeWorldDispose(const pf::Value& o) {
    std::erase_if(worldDisplayCatch_, [&o](const pf::Value& r) { return r.identity() == o.identity(); });
}

// ----- teardown -----

void KWorld::dispose() {
    if (disposed_) return;
    disposed_ = true;
    // Clearing the instance may drop the last owner of the scene.
    const std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
    // Timers of the scene find nothing to do after this: they are cancelled.
    cancelTimers();
    if (KSetTimeout* t = KSetTimeout::instance()) {
        if (killEffect.timer != 0) t->clearTimeout(killEffect.timer);
        if (fxTimer_ != 0) t->clearTimeout(fxTimer_);
    }
    killEffect = {};
    fxTimer_ = 0;
    if (shakeTimer_ != 0)
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(shakeTimer_);
    shakeTimer_ = 0;
    // A sound wave's freeze never outlives the scene.
    if (closeSID_) Util::runtime().cancelTimer(*closeSID_);
    closeSID_.reset();
    if (waveStoppedDisplay_) {
        waveStoppedDisplay_ = false;
        if (pf::gpu::GpuRuntime* gpu = pf::gpu::GpuRuntime::current()) gpu->start();
    }
    if (sw_) sw_->removeFromParent(true);
    sw_.reset();
    if (fxQ_) fxQ_->removeFromParent(true);
    fxQ_.reset();
    clearTouchDisplays();
    if (KSetTimeout* timeouts = KSetTimeout::instance(); timeouts && flushDepthID_ != 0) timeouts->clearTimeout(flushDepthID_);
    flushDepthID_ = 0;
    auto guarded = [](auto&& body) {
        try {
            body();
        } catch (...) {
        }
    };
    // 1. What registered to die with the scene, last first.
    const std::vector<pf::Value> registered = std::move(worldDisplayCatch_);
    worldDisplayCatch_.clear();
    for (auto it = registered.rbegin(); it != registered.rend(); ++it)
        guarded([&] {
            if (auto host = it->asHost()) host->callMethod("dispose", {});
            else if (it->isObject() && it->get("dispose").isFunction()) it->get("dispose").call({});
        });
    // The texts over the fight.
    guarded([&] {
        if (he) he->dispose();
        if (he2) he2->dispose();
    });
    he.reset(), he2.reset();
    // 2. The camera tween.
    stopCameraTween();
    // 5. The ambient-sound hook, while it is still this scene's.
    if (aroundSoundOwner_ == this) {
        Util::addAroundSound = nullptr;
        aroundSoundOwner_ = nullptr;
    }
    // 7. The content container with its layers and the sprites in them.
    if (kwc) {
        kwc->dispose();
        kwc.reset();
    }
    // 8. The free skill icons on screen.
    KSkillIco::clearSkillUICatch();
    // 10. The ambient entries, their channels and the mix; the lights and shadows.
    if (auto entries = aroundSoundV.asArray())
        for (const pf::Value& e : entries->items())
            if (auto channel = PlaySound::channelOf(e.get("sc"))) PlaySound::stopSoundChannel(channel);
    aroundSoundV = pf::Value::array();
    if (KSetTimeout* t = KSetTimeout::instance(); t && aroundSoundTimer_ != 0) t->clearTimeout(aroundSoundTimer_);
    aroundSoundTimer_ = 0;
    if (aroundSoundPlayer_) aroundSoundPlayer_->dispose();
    aroundSoundPlayer_.reset();
    guarded([&] { disposeLightsAndSounds(); });
    // 11. The touch quad.
    if (touchQuad_) {
        touchQuad_->removeFromParent();
        touchQuad_->dispose();
        touchQuad_.reset();
    }
    // 13. The scene leaves its parent.
    removeFromParent();
    // 16. The groups, then the scene's own remaining children.
    try {
        if (bgSp) bgSp->dispose();
        bgSp.reset();
        for (auto* g : {&fBgSp, &mBgSp, &bBgSp, &lfBgSp}) {
            if (!*g) continue;
            const std::vector<KWorldBackground*> layers = (*g)->layers();
            for (KWorldBackground* layer : layers) layer->dispose();
            (*g)->dispose();
            g->reset();
        }
        while (numChildren() > 0) removeChildAt(numChildren() - 1, true);
    } catch (const std::exception& e) {
        std::cerr << "KWorld dispose: " << e.what() << '\n';
    }
    mosterSp.reset(), mosterSp2.reset(), mosterSp3.reset(), floorSp.reset(), shadowSp.reset();
    topSp_.reset(), topSp2_.reset(), alltopSp_.reset(), middleSp_.reset();
    if (fc_) {
        setFilter(nullptr);
        fc_.reset();
    }
    displayNameObject_.clear();
    flattenV_.clear();
    // The follow camera and the camera-rectangle logic.
    if (followDisplay) {
        followDisplay->dispose();
        followDisplay.reset();
    }
    checkCameraV.clear();
    if (gcl) {
        gcl->dispose();
        gcl.reset();
    }
    clearTouchAreas();
    releaseAreas();
    // 17. The camera.
    if (cl) {
        cl->dispose();
        cl.reset();
    }
    // 18. The hit check.
    if (hitCheck) hitCheck->dispose();
    // 19. The sprites still listed, last first.
    const std::vector<std::shared_ptr<KGameSprite>> left = worldSprites;
    for (auto it = left.rbegin(); it != left.rend(); ++it) guarded([&] { (*it)->dispose(); });
    worldSprites.clear();
    ++worldSpritesChanges;
    persons.clear();
    mosters.clear();
    // 20. The registered projectiles, last first.
    const std::vector<std::shared_ptr<KGameSprite>> flying = std::move(props);
    props.clear();
    for (auto it = flying.rbegin(); it != flying.rend(); ++it) guarded([&] { (*it)->dispose(); });
    // 21. The frame-script globals.
    ExecKScript::initExecCatch();
    ExecKScript::setGobj(pf::Value::null());
    // 22. The instance, while it is this scene.
    if (instance.get() == this) instance.reset();
    // 23. Those living with the scene dispose themselves now.
    dispatchEventWith(EVENT_DISPOSE);
    // 24. The base container.
    pf::gpu::Sprite::dispose();
}
