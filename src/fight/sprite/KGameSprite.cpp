// KGameSprite: construction, the small state operations and disposal.
#include "fight/sprite/KGameSprite.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "engine/media/PlaySound.h"
#include "engine/media/SoundPlayCompleteCheck.h"
#include "fight/hud/KFightUI.h"
#include "fight/hud/KSkillIco.h"
#include "fight/hud/TalkBubbleLogic.h"
#include "fight/hud/RoundSkillIco.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/SceneNumbers.h"
#include "fight/scene/StageLight.h"
#include "fight/sprite/BufferRunner.h"
#include "fight/sprite/CheckFloorY.h"
#include "fight/sprite/FireEffectLogic.h"
#include "fight/sprite/JumpLineLogic.h"
#include "fight/sprite/KMoveLogic.h"
#include "fight/sprite/WinkMoveLogic.h"
#include "fight/sprite/ShadowLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/RedrawTracker.h"
#include "platform/gpu/Tween.h"

namespace {

// The helpers other parts of the fight hold in a field: disposed through
// their script face (they all offer "dispose"), then forgotten.
void disposeHeld(pf::Value& held) {
    if (auto host = held.asHost()) {
        if (host->hasProperty("dispose")) host->callMethod("dispose", {});
    }
    held = pf::Value::null();
}

double wallNow() {
    KSetTimeout* timeouts = KSetTimeout::instance();
    return timeouts ? timeouts->getNow() : KMovieClip::nowMs();
}

}  // namespace

const std::vector<std::pair<std::string_view, std::string_view>>& KGameSprite::eventNames() {
    static const std::vector<std::pair<std::string_view, std::string_view>> names = {
        {"EVENT_BORDER_TOUCH", EVENT_BORDER_TOUCH},
        {"EVENT_POWER_LISTENER", EVENT_POWER_LISTENER},
        {"EVENT_SKILL_START", EVENT_SKILL_START},
        {"EVENT_SKILL_END", EVENT_SKILL_END},
        {"EVENT_SPRITE_MOVE_LISTENER", EVENT_SPRITE_MOVE_LISTENER},
        {"EVENT_SPRITE_FLY_MODIFY", EVENT_SPRITE_FLY_MODIFY},
        {"EVENT_FALL_DIE", EVENT_FALL_DIE},
        {"EVENT_PLAY_ACT_FIN", EVENT_PLAY_ACT_FIN},
        {"EVENT_CD_MODIFY", EVENT_CD_MODIFY},
        {"EVENT_SKILLICO_ENABLE_MODIFY", EVENT_SKILLICO_ENABLE_MODIFY},
        {"EVENT_ADDPROP_LISTENER", EVENT_ADDPROP_LISTENER},
        {"EVENT_DIE", EVENT_DIE},
        {"EVENT_WORLD_AREA_IN", EVENT_WORLD_AREA_IN},
        {"EVENT_WORLD_AREA_OUT", EVENT_WORLD_AREA_OUT},
        {"EVENT_MODIFY_HP", EVENT_MODIFY_HP},
        {"EVENT_TURN_DIRECTION", EVENT_TURN_DIRECTION},
        {"EVENT_JUMP_LINE", EVENT_JUMP_LINE},
        {"EVENT_TURN_GAME_SPRITE", EVENT_TURN_GAME_SPRITE},
        {"EVENT_MODIFY_BATI", EVENT_MODIFY_BATI},
        {"EVENT_BATI_DISABLE", EVENT_BATI_DISABLE},
        {"EVENT_BATI_ENABLE", EVENT_BATI_ENABLE},
        {"EVENT_TOUCH_FLOOR", EVENT_TOUCH_FLOOR},
        {"EVENT_JUMPLINE_END", EVENT_JUMPLINE_END},
        {"EVENT_UNDER_ATTACK", EVENT_UNDER_ATTACK},
        {"EVENT_ATTACK", EVENT_ATTACK},
        {"EVENT_CANCEL_COMBO", EVENT_CANCEL_COMBO},
        {"EVENT_ATTACK_WORLD", EVENT_ATTACK_WORLD},
        {"EVENT_MODIFY_GROUP", EVENT_MODIFY_GROUP}};
    return names;
}

// ----- construction -----

KGameSprite::KGameSprite(const Options& options) : KGameMovieClip(options) {}

// The flicker of the cast shadows never outlives the sprite on the clock.
KGameSprite::~KGameSprite() {
    if (shadowLogic_) shadowLogic_->dispose();
}

std::shared_ptr<KGameSprite> KGameSprite::create(const pf::Value& libObj, const std::string& mcName, double scale,
                                                 bool delayInit, bool isInSkeleton, double libScale,
                                                 const pf::Value& initObj) {
    Options o;
    o.delayInit = delayInit;
    o.isInSkeleton = isInSkeleton;
    o.set_libScale = libScale;
    o.set_blendMode = true;
    o.srcLibObj = pf::Value::null();
    o.isAutoSetFilters = false;
    o.parentKM = nullptr;
    o.isPlaySound = true;
    auto sprite = std::make_shared<KGameSprite>(o);
    // Field values by name first; the sprite's own values below win for theirs.
    if (auto init = initObj.asObject()) {
        for (const auto& [key, value] : *init) {
            try {
                sprite->setProperty(key, value);
            } catch (const std::exception&) {
                // A key that cannot be set is skipped.
            }
        }
    }
    build(sprite, resolveLibrary(libObj), mcName, scale, o);
    sprite->construct();
    return sprite;
}

void KGameSprite::construct() {
    randHitNoRighdBody = 0;
    cameraPX = 0;
    cameraPY = 0;
    // Frame effects stand beside the sprite in its layer, not inside it.
    isInEffectMC(false);
    isFollowCamera = true;
    isCameraFollow = false;
    isCheckWorldBorder = false;
    isCheckSkillIco(true);
    parentAddJumpYNum = 0;
    defaultHitEffect = "刀打击效果";
    bufferTimeScale_ = 1;
    walkScale_ = 1;
    minJumpY = 100 * Util::powerScale;
    minJumpY2 = 20 * Util::powerScale;
    defaultDieLabel = "死亡";
    skillObj = pf::Value::object();

    // The sprite listens to itself; nothing arrives once disposal has begun.
    auto on = [this](std::string_view type, auto handler) {
        addEventListener(type, [this, handler](pf::gpu::Event& e) {
            if (!disposing_) handler(e);
        });
    };
    on(EVENT_MOVE, [this](pf::gpu::Event& e) { moveHandle(e.data()); });
    on(EVENT_FRAME_COMPLETE, [this](pf::gpu::Event& e) { frameComplete(e.data()); });
    on(EVENT_MC_NAME, [this](pf::gpu::Event& e) { mcNameHandle(e.data()); });
    auto firstArea = std::make_shared<pf::gpu::EventListenerId>();
    // The first boxes of a shown frame come with the clip's "area" event;
    // events before any frame is shown are let pass. Later frames hand
    // theirs over in the per-frame update.
    *firstArea = addEventListener(EVENT_AREA, [this, firstArea](pf::gpu::Event&) {
        if (disposing_) return;
        const pf::Value frame = currFrameObj();
        if (!frame.isObject()) return;
        removeEventListener(EVENT_AREA, *firstArea);
        spriteEvent(EVENT_AREA, frame.get("area"));
    });
    on(EVENT_ENTER_FRAME, [this](pf::gpu::Event&) { enterFrameHandle(); });
    on(EVENT_ADD_EFFECT_FLOOR, [this](pf::gpu::Event& e) {
        KWorld* w = world();
        auto d = e.data().asHost<pf::gpu::DisplayObject>();
        if (isSetWorld_ && w && w->floorSp && d) w->floorSp->addChild(d);
    });
    for (std::string_view type : {EVENT_MC_PROP, EVENT_ADD_AROUND_SOUND, EVENT_EFFECT_AREA, EVENT_KILL_EFFECT,
                                  EVENT_PROP_KEEP, EVENT_UNDER_ATTACK})
        on(type, [this, type](pf::gpu::Event& e) { spriteEvent(type, e.data()); });
    auto firstStage = std::make_shared<pf::gpu::EventListenerId>();
    *firstStage = addEventListener(pf::gpu::Event::kAddedToStage, [this, firstStage](pf::gpu::Event& e) {
        if (e.target() != this) return;
        removeEventListener(pf::gpu::Event::kAddedToStage, *firstStage);
        if (disposing_) return;
        if (KGameMovieClip::x() == 0 && !std::isnan(halfX)) moveToX(halfX);
        placeMissionTip();
        spriteEvent(pf::gpu::Event::kAddedToStage, pf::Value::null());
    });

    isCheckBorder = true;
    inLogicCheckBorder = true;
    cn = std::string(classCode);
    line_ = 1;
    // The scene's hit check files where each sprite stands and keeps its
    // index while no sprite moves.
    watchPlace();
    y_ = 0;
    jumpY_ = 0;
    placeChanged();  // the drawn y changed without the display's setter
    hp = 100;
    maxHP = 100;
    hitColor = 0xFFFFFF;
    critHitColor = 0xFFFF66;
    d_label = "空中";
    firstActLabel = "攻击";
    f_label_.reset();
    isModifyF_label = false;

    kml = std::make_shared<KMoveLogic>(this);
    cfy = std::make_shared<CheckFloorY>(this);

    if (isDebugArea) {
        debugCross_ = std::make_shared<pf::gpu::Quad>(10, 10, 0x9900FF);
        debugCross_->setPivotX(5);
        debugCross_->setPivotY(5);
    }
    delayDirection = direction();

    initWhenReady(kcs || (mcObj().isObject() && height() != 0));
}

void KGameSprite::initWhenReady(bool ready) {
    // A wait left by an earlier model gives way to this one.
    if (initWait_) removeEventListener(EVENT_MC_INIT, *initWait_);
    initWait_.reset();
    if (ready) {
        inited_ = true;
        init();
        return;
    }
    initWait_ = addEventListener(EVENT_MC_INIT, [this](pf::gpu::Event&) {
        if (initWait_) removeEventListener(EVENT_MC_INIT, *initWait_);
        initWait_.reset();
        if (disposing_ || !mcObj().isObject()) return;
        inited_ = true;
        init();
    });
}

void KGameSprite::setMovieObject(const pf::Value& libObj, const std::string& mcName, double scale, bool delayInit,
                                 double libScale) {
    if (libObj.isNullish() || disposing_) return;
    // A library that is not there leaves the model as it is.
    if (libObj.isString() && !KAssetManager::getInstance().getLibObj(libObj.toString()).isObject()) return;
    if (!libObj.isString() && !libObj.isObject()) return;
    KMovieClip::setMovieObject(libObj, mcName, scale, delayInit, libScale);
    initWhenReady(mcObj().isObject() && height() != 0);
}

// ----- small state operations -----

void KGameSprite::isCheckSkillIco(bool v) {
    if (v == isCheckSkillIco_) return;
    isCheckSkillIco_ = v;
    // The HUD showing this sprite shows or hides its round icons.
    if (KFightUI* ui = KFightUI::instance(); ui && ui->bp().get() == this) {
        if (v) {
            ui->showDefaultSkillIco(actionSkillActionCatch);
        } else {
            RoundSkillIco::dispose();
            ui->hiddenDefaultSkillIco();
        }
    }
    dispatchEventWith(EVENT_SKILLICO_ENABLE_MODIFY);
}

void KGameSprite::isSilent(bool v) {
    isSilent_ = v;
    // The player's person, silenced, shows no skill icons.
    if (v && isPersonClass() && isContralStart) KSkillIco::clearSkillUICatch();
}

void KGameSprite::group(const std::string& v) {
    if (v == group_) return;
    group_ = v;
    groupHash_ = std::hash<std::string>{}(group_);
    dispatchEventWith(EVENT_MODIFY_GROUP);
}

void KGameSprite::crazy(bool v) {
    isCrazy_ = v;
    if (v) {
        if (srcGroup) return;
        srcGroup = group_;
        // The stamp never repeats, so two sprites made crazy in the same
        // millisecond still get groups of their own and fight each other.
        static double lastStamp = -1;
        const double stamp = std::max(std::floor(wallNow()), lastStamp + 1);
        lastStamp = stamp;
        const int pick = std::min(999, static_cast<int>(Util::getRandom() * 1000));
        group("crazy_" + std::to_string(pick) + "_" + pf::Value(stamp).toString());
    } else if (srcGroup) {
        const std::string kept = *srcGroup;
        srcGroup.reset();
        group(kept);
    }
}

bool KGameSprite::checkKeepProperty(const std::string& name) const {
    return std::find(keepProperty_.begin(), keepProperty_.end(), name) != keepProperty_.end();
}

void KGameSprite::addKeepProperty(const std::string& name) {
    if (!checkKeepProperty(name)) keepProperty_.push_back(name);
}

void KGameSprite::removeKeepProperty(const std::string& name) { std::erase(keepProperty_, name); }

void KGameSprite::addEventListener2(const std::string& type, const pf::Fn& listener) {
    addEventListener(type, listener);
    if (!listenerCatch.isArray()) listenerCatch = pf::Value::array();
    auto list = listenerCatch.asArray();
    for (const pf::Value& r : list->items())
        if (r.get("type").toString() == type && r.get("listener").asFunction() && *r.get("listener").asFunction() == listener)
            return;
    list->push(pf::Value::object({{"type", pf::Value(type)}, {"listener", pf::Value(listener)}}));
}

void KGameSprite::removeEventListener2(const std::string& type, const pf::Fn& listener) {
    if (auto list = listenerCatch.asArray()) {
        for (std::size_t i = 0; i < list->length(); ++i) {
            const pf::Value r = list->get(i);
            if (r.get("type").toString() == type && r.get("listener").asFunction() &&
                *r.get("listener").asFunction() == listener) {
                list->items().erase(list->items().begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    removeEventListener(type, listener);
}

bool KGameSprite::isInCamera() {
    KWorld* w = world();
    if (!w || !parent()) return false;
    const double px = x();
    if (px - halfX > w->getCameraRight()) return false;
    if (px + halfX < w->getCameraLeft()) return false;
    return true;
}

double KGameSprite::getWeightBl(KGameSprite& kg) {
    const double r = kg.bodyWeight() / bodyWeight();
    return r > 0 ? r : 0;
}

double KGameSprite::getJuli(KGameSprite& kg) {
    auto rightSide = [](KGameSprite& s) { return s.gameDirection() == 1 ? s.frontWaitWidth() : s.backWaitWidth(); };
    auto leftSide = [](KGameSprite& s) { return s.gameDirection() == 1 ? s.backWaitWidth() : s.frontWaitWidth(); };
    double d = std::abs(x() - kg.x());
    if (x() > kg.x()) d -= leftSide(*this) + rightSide(kg);
    else d -= rightSide(*this) + leftSide(kg);
    return d;
}

void KGameSprite::f_label(const std::optional<std::string>& v) {
    f_label_ = v;
    touchFloorRotation = NaN;
}

double KGameSprite::displayWidth() const { return const_cast<KGameSprite*>(this)->width(); }
double KGameSprite::displayHeight() const { return const_cast<KGameSprite*>(this)->height(); }

KWorld* KGameSprite::world() const { return KWorld::instance.get(); }

void KGameSprite::addFloorListener(std::string_view type, const pf::Fn& listener) { addEventListener(type, listener); }
void KGameSprite::removeFloorListener(std::string_view type, const pf::Fn& listener) {
    removeEventListener(type, listener);
}

std::shared_ptr<pf::gpu::DisplayObject> KGameSprite::addChildAt(std::shared_ptr<pf::gpu::DisplayObject> child,
                                                                int index) {
    auto added = KGameMovieClip::addChildAt(std::move(child), index);
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> children;
    for (int i = 0; i < numChildren(); ++i) children.push_back(getChildAt(i));
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const auto& c = *it;
        if (c->name() != "kgame_effect") continue;
        auto* clip = dynamic_cast<KMovieClip*>(c.get());
        if (clip && clip->obj.get("back").toBoolean()) setChildIndex(c.get(), 0);
        else setChildIndex(c.get(), numChildren() - 1);
    }
    return added;
}

void KGameSprite::setSpriteVisible(bool value) {
    if (shadowLogic_) shadowLogic_->visible(value);
    setVisible(value);
}

void KGameSprite::moveNotify() {
    // A sprite whose symbol asks for it redraws the scene's lights as it moves.
    if (KWorld* w = world(); w && w->slight && stage() && mcObj().get("property").get("flushLight").toBoolean())
        w->slight->flushLight();
    try {
        dispatchEventWith(EVENT_SPRITE_MOVE_LISTENER);
    } catch (const std::exception& e) {
        Log::debug(std::string("spriteMoveErr:") + e.what(), Log::ERROR);
    }
}

void KGameSprite::setX(double v) {
    KGameMovieClip::setX(v);
    if (!disposing_ && shadowImage()) flushShadowPosition();
    if (cfy && isCheckFloorY && !disposing_) {
        cfy->isNoUpdateX = true;
        cfy->check();
        if (cfy) cfy->isNoUpdateX = false;
    }
    if (!disposing_) {
        moveNotify();
        checkAld(static_cast<int>(checkHitPointTime));
        afterMove(true);
    }
}

void KGameSprite::setWorld(KWorld* w) {
    if (!w) return;
    isSetWorld_ = true;
    worldScale_ = prop_user.lock() ? 1 : fight_detail::readNum(mcObj(), "dps", 1);
    if (!(worldScale_ > 0)) worldScale_ = 1;
    if (kml) kml->worldScale(worldScale_);
    scale(scaleS_);
    if (jumpY_ < 0 && d_label) gotoAndPlayLabel(*d_label);
    else if (getIsExistLabel("初始化")) gotoAndPlayLabel("初始化");
}

double KGameSprite::backWaitWidth() {
    const double w = std::isnan(waitWidth) ? width() / std::max(std::abs(scaleX()), 1e-9) : waitWidth;
    return w / 2 * std::abs(scaleX());
}

double KGameSprite::frontWaitWidth() { return backWaitWidth(); }

// ----- disposal -----

void KGameSprite::dispose() {
    if (disposing_) return;
    disposing_ = true;
    // A listener or the scene may hold the last reference.
    const std::shared_ptr<pf::gpu::DisplayObject> keep = sharedFromThis();
    // The paste-position refresh, the under-attack listeners, the voice and
    // the blink move belong to their parts; what they hold here goes.
    // The voice plays out; only its watch ends.
    if (auto channel = PlaySound::channelOf(psc)) SoundPlayCompleteCheck::stopCheck(channel);
    psc = pf::Value::null();
    hitNumCatch = pf::Value::null();
    attackHitNumCatch = pf::Value::null();
    lightDisplayCatch = pf::Value::null();
    if (wml) wml->dispose();
    stopPull();
    // A lane jump still running ends with the sprite, not after it.
    if (jumpLineLogic) jumpLineLogic->dispose();
    disposeSceneParts();
    KGameMovieClip::dispose();
}

void KGameSprite::disposeSceneParts() {
    // Each step is guarded on its own: an error in one is logged and the
    // others still run, so the sprite always leaves the scene's lists.
    auto step = [](auto&& body) {
        try {
            body();
        } catch (const std::exception& e) {
            Log::debug(std::string("KGameSpriteDisposeErr:") + e.what(), Log::ERROR);
        } catch (...) {
            Log::debug("KGameSpriteDisposeErr:", Log::ERROR);
        }
    };
    step([&] {
        removeMaskQuad();
        setMask(nullptr);
    });
    step([&] { disposeHeld(ai); });
    step([&] {
        hitGSArr = pf::Value::null();
        u_area2 = pf::Value::null();
        u_area = pf::Value::null();
        boxesChanged();
        passHItV_.clear();
        underAttackCatch_.clear();
        areaCache_.clear();
        cancelHitTimers();
        for (auto& q : debugQuads_) q->removeFromParent(true);
        debugQuads_.clear();
    });
    step([&] {
        // A sprite this one holds as its bind clip is freed too.
        if (auto held = bindKG_.lock(); held && held->bindKG_.lock().get() == this) held->unBind();
        unBind();
    });
    // A kill effect of this sprite ends with it; attached clips go too.
    step([&] {
        KWorld* w = KWorld::instance.get();
        if (w && w->killEffect.running && w->killEffect.sprite.lock().get() == this) w->endKillEffect();
    });
    step([&] {
        std::vector<AttachedEffect> attached = std::move(addEffectCatch_);
        addEffectCatch_.clear();
        for (const AttachedEffect& a : attached)
            if (auto km = a.km.lock()) km->removeFromParent(true);
        effectCatch_.clear();
        if (pastFlushTimer_ != 0)
            if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(pastFlushTimer_);
        pastFlushTimer_ = 0;
    });
    step([&] { clearMissionTip(); });
    step([&] {
        // A paste ends with either side: this sprite leaves its carrier's
        // list (and hides a break-free prompt it shows), and every sprite
        // stuck to it is let go, as at a death; neither keeps the other.
        if (auto carrier = p_kgs.lock()) carrier->removePast(this);
        setP_kgs(nullptr);
        pkm = pf::Value::null();
        pastObj = pf::Value::null();
        releaseStuck();
    });
    step([&] { listenerCatch = pf::Value::null(); });
    step([&] {
        // Every kept row ends (its clip and end timer), then the runner goes.
        if (auto* kept = bufferCatchObj_.objectPtr()) {
            std::vector<pf::Value> rows;
            for (const auto& [name, row] : *kept) rows.push_back(row);
            for (const pf::Value& row : rows) bufferDispose(row);
        }
        bufferCatchObj_ = pf::Value::null();
    });
    step([&] { bufferCatch = pf::Value::null(); });
    step([&] {
        if (ebl_) ebl_->dispose();
        ebl_.reset();
    });
    step([&] {
        if (debugCross_) debugCross_->removeFromParent(true);
        debugCross_.reset();
        for (auto& q : debugAreaArr_) q->removeFromParent(true);
        debugAreaArr_.clear();
    });
    step([&] {
        if (KWorld* w = world()) {
            checkWorldCamera(false);
            w->removeFollowCameraDisplay(this);
            isCameraFollow = false;
            std::erase_if(w->props, [this](const auto& p) { return p.get() == this; });
            w->removeGameSprite(this);
        }
    });
    step([&] {
        if (cfy) cfy->dispose();
    });
    step([&] { disposeShadows(); });
    step([&] {
        disposeTBL();
        if (faceKM_) faceKM_->dispose();
        faceKM_.reset();
    });
    step([&] {
        disposeHeld(shadowImg);
        if (kml) kml->dispose();
        if (fel) fel->dispose();
        // The fade holds its sprite: it goes with it, even when it is what
        // ends the sprite.
        if (dieFade_) {
            dieFade_->clearOnComplete();
            if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(dieFade_.get());
            dieFade_.reset();
        }
        // The afterimage stops whatever isStopGhost says.
        isStopGhost = true;
        ghostStop();
    });
    isSetWorld_ = false;
}
