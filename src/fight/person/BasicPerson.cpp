// BasicPerson: construction, the per-frame handler, the hp bar, the counter
// on being hit, stun, burrowing, disposal, the script face and the class
// record.
#include "fight/person/BasicPerson.h"

#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/hud/KContral.h"
#include "fight/hud/KMosterHP.h"
#include "fight/hud/RoleInfo.h"
#include "fight/person/KAI.h"
#include "fight/person/PowerLogic.h"
#include "fight/sprite/BufferRunner.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"

namespace {

using pf::Value;

// Labels whose range ending walks on (the person turns to its key there).
bool isWalkTurnLabel(const std::optional<std::string>& l) {
    // A person without a current label is not walking.
    if (!l) return false;
    for (std::string_view w : {"起走", "走", "走停", "起跑", "跑", "跑停"})
        if (*l == w) return true;
    return false;
}

}  // namespace

// The whole label has to match, so a numbered variant such as "待机2" does not count as "待机".
bool BasicPerson::isNoHoleLabel(std::string_view label) {
    static constexpr std::string_view labels[] = {"后退", "飞转", "飞左转", "飞右转", "飞待机", "起走", "走",
                                                  "走停", "idle", "待机", "转身", "蹲转", "跑",   "走",
                                                  "蹲下", "站起", "防",   "蹲",   "防御", "前冲", "落地"};
    for (std::string_view l : labels)
        if (l == label) return true;
    return false;
}

// Tests the exact label: "跑" loops, while its start "起跑" and its stop "跑停" do not.
bool BasicPerson::isLoopLabel(std::string_view label) {
    static constexpr std::string_view labels[] = {"走", "防", "蹲防", "蹲", "跑", "初始化", "后退"};
    for (std::string_view l : labels)
        if (l == label) return true;
    return false;
}

BasicPerson::BasicPerson(const Options& options) : KGameSprite(options) {}

// Defaulted here, where KMosterHP is a complete type, because destroying the bar held in kmh_
// needs it.
BasicPerson::~BasicPerson() = default;

BasicPerson::Options BasicPerson::personOptions(bool delayInit, bool isInSkeleton) {
    Options o;
    o.delayInit = delayInit;
    o.isInSkeleton = isInSkeleton;
    // Persons leave the library scale unset: the symbol's screen height decides.
    o.set_libScale = NaN;
    o.set_blendMode = true;
    o.srcLibObj = Value::null();
    o.isAutoSetFilters = false;
    o.parentKM = nullptr;
    o.isPlaySound = true;
    return o;
}

// Expects a person already owned by a shared_ptr. The order matters: the initial properties are
// set first, then the symbol is built, and personConstruct() comes last because it looks up labels
// and the current frame.
void BasicPerson::assemble(const std::shared_ptr<BasicPerson>& person, const Options& o, const Value& libObj,
                           const std::string& mcName, double scale, const Value& initObj) {
    if (auto init = initObj.asObject())
        for (const auto& [key, value] : *init) {
            // A property that throws is skipped, so one bad entry in initObj does not stop the
            // others or the construction.
            try {
                person->setProperty(key, value);
            } catch (const std::exception&) {
            }
        }
    build(person, resolveLibrary(libObj), mcName, scale, o);
    person->construct();
    // Runs after initObj was applied, so the starting values it assigns win: an underAttackBtBl
    // given there ends up as 80.
    person->personConstruct();
}

std::shared_ptr<BasicPerson> BasicPerson::create(const Value& libObj, const std::string& mcName, double scale,
                                                 bool delayInit, bool isInSkeleton, const Value& initObj) {
    // The same options go to the constructor and to build(), so both work from one set of
    // settings.
    const Options o = personOptions(delayInit, isInSkeleton);
    auto person = std::make_shared<BasicPerson>(o);
    assemble(person, o, libObj, mcName, scale, initObj);
    return person;
}

void BasicPerson::personConstruct() {
    underAttackBtBl = 80;
    keyDirectionArr = Value::array();
    cn = std::string(classCode);
    isLoop_ = false;
    noFastFrame = false;
    jumpNum_ = 0;
    defaultWait = daiji;
    if (getIsExistLabel(daiji)) gotoAndPlayLabel(daiji);
    // Wraps each handler so that it does nothing once disposal has begun, even if an event still
    // arrives. The handler is captured by value because the listener outlives this function.
    auto on = [this](std::string_view type, auto handler) {
        addEventListener(type, [this, handler](pf::gpu::Event& e) {
            if (!isDisposing()) handler(e);
        });
    };
    on(EVENT_BORDER_TOUCH, [this](pf::gpu::Event&) { borderHandle(); });
    on(EVENT_UNDER_ATTACK, [this](pf::gpu::Event& e) { checkUnderAttack(e.data()); });
    on(EVENT_MODIFY_HP, [this](pf::gpu::Event& e) { hpChanged(e.data()); });
    // The frame the person stands on now may already carry an area, so it is handled here once
    // without waiting for a frame change.
    if (const Value area = currFrameObj().get("area"); area.isArray()) areaHandle(area);
    hitVariants();
}

// Collects the numbered variants of the three hit labels. With "挨打", "挨打1" and "挨打2" present but
// no "挨打3", aidaArr becomes those three labels in that order. A base label that does not exist is
// passed over together with its variants.
void BasicPerson::hitVariants() {
    const std::pair<const char*, Value*> bases[] = {{"挨打", &aidaArr}, {"挨打下劈", &aidaXPArr}, {"挨打上挑", &aidaSTArr}};
    for (const auto& [base, list] : bases) {
        if (!getIsExistLabel(base)) continue;
        for (int n = 1; n <= 9; ++n) {
            const std::string variant = std::string(base) + std::to_string(n);
            if (!getLabelObject(variant).isObject()) {
                // Numbering may start at 1 or at 2, so a missing 1 is tolerated. Any later gap
                // ends the search: with 2 and 4 but no 3, only 2 is added.
                if (n == 1) continue;
                break;
            }
            // The list is started with the base label once the first variant turns up; without
            // variants it is left as it was.
            if (!list->isArray()) *list = Value::array({Value(std::string(base))});
            list->asArray()->push(Value(variant));
        }
    }
}

// ----- the hp bar -----

void BasicPerson::hpChanged(const Value& data) {
    // Only a real change of hp counts: zero, NaN and values that are not numbers neither create
    // nor refresh the bar.
    if (!data.isNumber() || data.toNumber() == 0 || std::isnan(data.toNumber())) return;
    const auto user = RoleInfo::instance() ? RoleInfo::instance()->user() : nullptr;
    // The user's own sprite gets no bar from here, nor does a person with noShowHPUI set.
    if (user.get() == this || noShowHPUI) return;
    // The bar is made on the first hp change and reused for later ones, so a person who is never
    // hurt has none.
    if (!kmh_) kmh_ = std::make_unique<KMosterHP>(std::static_pointer_cast<KGameSprite>(sharedFromThis()));
    kmh_->flush();
}

// ----- the counter on being hit -----

bool BasicPerson::checkUnderAttack(const Value& data) {
    try {
        // The time and data of the hit are stored before any test, so they are kept even when no
        // counter follows.
        underAttackTime_ = wallClock();
        underAttackData_ = data;
        // gotoSkillObj takes precedence over the current skill; without either there is nothing to
        // counter with.
        const Value skill = gotoSkillObj.isObject() ? gotoSkillObj : currSkillObj();
        if (!skill.isObject()) return false;
        auto attacker = data.get("gs").asHost<KGameSprite>();
        // A hit from a sprite with "道具" anywhere in its name does not set off a counter.
        if (attacker && attacker->name().find("道具") != std::string::npos) return false;
        if (skill.get("gotoSkillCon").isNullish() || skill.get("gotoSkill").isNullish()) return false;
        Value con = skill.get("gotoSkillCon");
        // A condition given as text is parsed on the first hit and written back to the skill, so
        // later hits find the parsed value.
        if (con.isString()) {
            con = Util::formatParams(con);
            skill.set("gotoSkillCon", con);
        }
        // The entry "挨打" is how long after the skill's start a hit is countered. With 300 and a
        // start at 1000, a hit at 1200 is countered and one at 1300 is not, as 300 > 300 is false.
        const double window = con.get("挨打").isNullish() ? NaN : con.get("挨打").toNumber();
        const double since = skillClock() - skill.get("startTime").toNumber();
        // Written as a negated comparison so that NaN on either side, such as a missing window,
        // also ends here.
        if (!(window > since)) return false;
        if (!gotoSkill(skill.get("gotoSkill"))) return false;
        // The attacker recoils only after the counter skill has really started.
        if (attacker && attacker->getIsExistLabel("弹刀")) {
            attacker->_isHoleMovie = false;
            attacker->gotoAndPlayLabel("弹刀");
        }
        return true;
    } catch (const std::exception& e) {
        // An exception from the skill data or the skill itself is logged and counts as no counter,
        // so it does not reach the event dispatch.
        Log::debug(std::string("checkUnderAttack:") + e.what(), Log::ERROR);
        return false;
    }
}

// ----- the per-frame handler -----

void BasicPerson::enterFrameHandle() {
    // Read once, so the checks below go by the label the frame began with.
    const std::optional<std::string> label = getCurrLabel();
    // A person on its flying idle label that is not in the air has jumpY lowered by flySpeed_; a
    // NaN speed leaves it where it is.
    if (label == "飞待机" && !isFly() && !std::isnan(flySpeed_)) jumpY(jumpY() - flySpeed_);
    if (isWalkTurnLabel(label) && keyX != 0) {
        // A key against the facing direction turns the person. With the key along it, a person
        // that has "后退" turns only when its AI target is behind.
        if (keyX != gameDirection()) {
            turnDirection();
        } else if (getIsExistLabel("后退")) {
            if (auto ai = aiLogic())
                if (auto t = ai->target()) {
                    // Facing -1, a target at a larger x is behind; facing 1, it is one at a
                    // smaller x, such as a target at 300 for a person at 400.
                    const bool behind = gameDirection() == -1 ? t->x() > x() : t->x() < x();
                    if (behind) {
                        turnDirection();
                        // Set only for this turn towards the target, not for a turn made by the
                        // key.
                        lockTargetDir = true;
                    }
                }
        }
    }
    // Remembering the frame makes its effect show once, even if this handler runs several times
    // while the frame stays the same.
    if (skillAct_.isObject() && mcObj().has("frameInfo") && currentFrame() != rowEffectFrame_) {
        rowEffectFrame_ = currentFrame();
        const Value entry = mcObj().get("frameInfo").get(Value(currentFrame()));
        if (entry.isObject() && entry.has("position")) {
            Value position = entry.get("position");
            // Position text is parsed once and stored back in the frame entry. Text that cannot be
            // parsed is stored as null, so it is not tried again and shows nothing.
            if (position.isString()) {
                position = pf::Json::parse(position.toString()).value_or(Value::null());
                entry.set("position", position);
            }
            if (position.isObject()) showRowEffect(position);
        }
    }
    // A step above may have led to disposal, and the base handler must not run on a person being
    // disposed.
    if (isDisposing()) return;
    KGameSprite::enterFrameHandle();
}

// ----- stun -----

void BasicPerson::xuanyun(double time) {
    // Lets at most two calls through per clock reading: the first sets the count to 0, the second
    // raises it to 1, the third reaches 2 and returns. That leaves room for the inner call with
    // time 0 while stopping longer recursion.
    const double now = wallClock();
    if (now == parentExeXuanyunTime_) {
        if (++parentExecXuanyunNum_ >= 2) return;
    } else {
        parentExecXuanyunNum_ = 0;
    }
    parentExeXuanyunTime_ = now;
    // No time given means 5000 ms. A time of 0 skips the scheduling and shows the stun at once,
    // leaving its end to the caller.
    if (std::isnan(time)) time = 5000;
    if (time != 0) {
        // The lasting-effect runner keeps the stun's clock; without one the
        // stun shows now and ends after its time.
        BufferRunner* runner = ensureBufferRunner();
        // When the runner accepts the stun, nothing more is done here; otherwise this method shows
        // it and sets its own timer.
        if (runner && runner->xuanyun(time)) return;
        xuanyun(0);
        // A weak pointer keeps the timer from holding the person alive, and the callback does
        // nothing if it is gone or being disposed.
        std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
        KSetTimeout::getInstance().setTimeout(
            [weak] {
                if (auto self = std::static_pointer_cast<BasicPerson>(weak.lock()); self && !self->isDisposing())
                    self->xuanyunFin();
            },
            time);
        return;
    }
    // The effect is made once and used again if the stun is renewed before it ends; xuanyunFin()
    // disposes of it. Without the library or the symbol the stun goes on with no effect.
    if (!xuanyunEffect_) {
        const Value effectLib = KAssetManager::getInstance().getLibObj("effect.kmc");
        if (effectLib.isObject() && Util::getMcObject(effectLib, "眩晕").isObject()) {
            KMovieClipOptions o;
            o.set_blendMode = true;
            xuanyunEffect_ = KMovieClip::create(effectLib, "眩晕", 1, o);
            xuanyunEffect_->play();
        }
    }
    // Stops the horizontal movement, so the stunned person does not keep sliding.
    if (kml) kml->stopMoveX();
    if (xuanyunEffect_) addEffect(xuanyunEffect_);
    // The stun label becomes the idle label while the stun lasts, with the start label preferred
    // over the plain one. Without either, the usual idle label stays.
    if (getIsExistLabel("眩晕开始")) defaultWait = "眩晕开始";
    else if (getIsExistLabel("眩晕")) defaultWait = "眩晕";
    if (!isFly()) {
        // A person already in a hit reaction keeps its current animation; the hit state and the
        // label change only when it was free.
        if (!isUnderAttack()) {
            isUnderAttack(true);
            _isHoleMovie = false;
            if (defaultWait) {
                baseGotoAndPlayLabel(*defaultWait);
                // The label event is sent by hand because the jump goes through the base method.
                dispatchEventWith(EVENT_GOTOANDPLAYLABEL, false, Value(*defaultWait));
            }
        }
    } else if (getCurrLabel() != "击倒" && getCurrLabel() != "击飞") {
        // In the air the stun knocks the person down, unless it is already falling on one of the
        // two labels tested above.
        _isHoleMovie = false;
        baseGotoAndPlayLabel("击倒");
        dispatchEventWith(EVENT_GOTOANDPLAYLABEL, false, Value("击倒"));
    }
    isXuanyuning = true;
}

void BasicPerson::xuanyunFin() {
    if (xuanyunEffect_) {
        // Taken off the person before it is disposed of; the reset lets the next stun build a new
        // one.
        removeEffect(xuanyunEffect_);
        xuanyunEffect_->dispose();
        xuanyunEffect_.reset();
    }
    // Restored before the wait() calls below, so the stun label is no longer the idle one when
    // they run.
    defaultWait = daiji;
    isXuanyuning = false;
    const std::optional<std::string> now = getCurrLabel();
    // Only a person still on a stun label is moved on. One that was knocked down or hit meanwhile
    // keeps playing what it is on.
    if (now == "眩晕" || now == "眩晕开始" || now == "眩晕循环") {
        _isHoleMovie = false;
        if (getIsExistLabel("眩晕结束")) gotoAndPlayLabel("眩晕结束");
        else wait();
    } else if (now == daiji && !isDie && !isFly() && !hitStop) {
        // A person without stun labels stood its stun out on its idle label:
        // it is no longer under attack, and a key held meanwhile takes over.
        isUnderAttack(false);
        _isHoleMovie = false;
        wait();
    }
}

// ----- burrowing -----

void BasicPerson::zuandiStart(bool b, const std::string& waitLabel, const std::string& walkLabel,
                              const std::string& jumpOut, int aiType) {
    // Going under swaps the idle and walk labels and takes the other moves away; coming out undoes
    // each of these. The mode and the AI type are stored in both cases.
    isZuandiIng = b;
    zuandiAIType = aiType;
    static const char* const moves[] = {"起走", "后退", "走停", "起跑", "跑", "跑停", "跳界", "转身"};
    // Both the start and the end work on the label that defaultWait names at that moment, so it
    // has to be the same at both calls for the swap to be undone.
    const std::string idle = defaultWait.value_or(daiji);
    if (b) {
        jumpOutLabel = jumpOut;
        // A replacement that the symbol does not have is skipped, and the normal label stays in
        // use.
        if (getLabelObject(waitLabel).isObject()) replaceLabel(idle, waitLabel);
        if (getLabelObject(walkLabel).isObject()) replaceLabel("走", walkLabel);
        // With these labels removed, the person has no start, stop, run, step back or turn
        // animation while burrowed.
        for (const char* l : moves) removeLabel(l);
    } else {
        jumpOutLabel.reset();
        // Recovery runs for all the labels, including ones that were never replaced at the start.
        recoverLabel(idle);
        recoverLabel(std::string("走"));
        for (const char* l : moves) recoverLabel(std::string(l));
    }
}

// ----- AI, energy meter, player control -----

pf::Value BasicPerson::getAi() {
    // The AI is made on first request and kept in ai. During disposal none is made, so the result
    // can be null. It gets a plain pointer to this person and does not own it.
    if (ai.isNullish() && !isDisposing()) ai = Value(std::static_pointer_cast<pf::Host>(std::make_shared<KAI>(this)));
    return ai;
}

// Unlike getAi(), this never creates an AI: it returns null when there is none or when ai holds
// some other kind of object.
std::shared_ptr<KAI> BasicPerson::aiLogic() const { return std::dynamic_pointer_cast<KAI>(ai.asHost()); }

// Makes the meter on first use and keeps it in pl, replacing anything there that is not a
// PowerLogic. The reference holds only while pl does, so it must not be kept past dispose().
PowerLogic& BasicPerson::powerLogic() {
    auto meter = std::dynamic_pointer_cast<PowerLogic>(pl.asHost());
    if (!meter) {
        meter = std::make_shared<PowerLogic>(this);
        pl = Value(std::static_pointer_cast<pf::Host>(meter));
    }
    return *meter;
}

// A person without a controller counts as stopped.
bool BasicPerson::isContralStop() const { return !kc || kc->isContralStop(); }

// The first call makes the controller and sets the player's hit colours. Later calls only restart
// the existing one with the given type and do not use libObj.
void BasicPerson::contralStart(const Value& libObj, int type) {
    if (kc) {
        kc->start(type);
    } else {
        kc = makeController(libObj, type);
        hitColor = kPlayerHitColor;
        critHitColor = kPlayerCritHitColor;
    }
    isContralStart = true;
}

void BasicPerson::contralStop(bool noUpKey) {
    if (!kc) return;
    kc->stop(noUpKey);
    kc->visible(false);
    isContralStart = false;
    // With noUpKey set, the current label goes on playing; otherwise a person caught running drops
    // to the matching walk label below, if it has one.
    if (noUpKey) return;
    const std::optional<std::string> cur = getCurrLabel();
    if (cur == "起跑" && getIsExistLabel("起走")) gotoAndPlayLabel("起走");
    else if (cur == "跑" && getIsExistLabel("走")) gotoAndPlayLabel("走");
}

// ----- disposal -----

void BasicPerson::dispose() {
    // A second call, or one made from within the disposal, does nothing.
    if (isDisposing()) return;
    // A delayed wait must not fire on a person that is gone.
    if (delayWaitTimer_ != 0)
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(delayWaitTimer_);
    delayWaitTimer_ = 0;
    // The controller and jll are each released in their own try block, so an exception from one is
    // logged and the rest of the cleanup still runs.
    try {
        if (kc) kc->dispose();
    } catch (const std::exception& e) {
        Log::debug(std::string("BasicPerson kc dispose:") + e.what());
    }
    kc.reset();
    try {
        jll = Value::null();
    } catch (const std::exception& e) {
        Log::debug(std::string("BasicPerson jll dispose:") + e.what());
    }
    // The meter was given a plain pointer to this person, so it is disposed of while the person
    // still exists, before pl lets go of it.
    if (auto meter = std::dynamic_pointer_cast<PowerLogic>(pl.asHost())) meter->dispose();
    pl = Value::null();
    kmh_.reset();
    // The base part goes last, after this class has released what it holds itself.
    KGameSprite::dispose();
}

// ----- the script face -----

const pf::Members<BasicPerson>& BasicPerson::members() {
    using P = BasicPerson;
    // Gives void methods a null result. The entries capture it by value because the static table
    // outlives this local.
    auto none = [] { return Value::null(); };
    // Built on the first call and shared by all persons. Entries with one function are given no
    // setter; skillActionName, fightDataId and skillId read as null, and writing them calls the
    // method of that name.
    static const auto table =
        pf::Members<P>()
            .field("underAttackBtBl", [](const P& p) { return Value(p.underAttackBtBl); },
                   [](P& p, const Value& v) { p.underAttackBtBl = v.toNumber(); })
            .field("maxJumpNum", [](const P& p) { return Value(p.maxJumpNum); },
                   [](P& p, const Value& v) { p.maxJumpNum = v.toInt32(); })
            .field("noShowHPUI", [](const P& p) { return Value(p.noShowHPUI); },
                   [](P& p, const Value& v) { p.noShowHPUI = v.toBoolean(); })
            .field("underAttackPush", [](const P& p) { return Value(p.underAttackPush); },
                   [](P& p, const Value& v) { p.underAttackPush = v.toBoolean(); })
            .field("delayWaitID", [](const P& p) { return Value(p.delayWaitID); },
                   [](P& p, const Value& v) { p.delayWaitID = v.toInt32(); })
            .field("aidaArr", [](const P& p) { return p.aidaArr; })
            .field("aidaXPArr", [](const P& p) { return p.aidaXPArr; })
            .field("aidaSTArr", [](const P& p) { return p.aidaSTArr; })
            .field("currDownKey", [](const P& p) { return Value(p.currDownKey); },
                   [](P& p, const Value& v) { p.currDownKey = v.isNullish() ? std::string() : v.toString(); })
            .field("keyDirectionArr", [](const P& p) { return p.keyDirectionArr; },
                   [](P& p, const Value& v) { p.keyDirectionArr = v; })
            .field("keyC", [](const P& p) { return Value(p.keyC); }, [](P& p, const Value& v) { p.keyC = v.toInt32(); })
            .field("key_Y", [](const P& p) { return Value(p.key_Y); },
                   [](P& p, const Value& v) { p.key_Y = v.toInt32(); })
            .field("lockTargetDir", [](const P& p) { return Value(p.lockTargetDir); },
                   [](P& p, const Value& v) { p.lockTargetDir = v.toBoolean(); })
            .field("skillActionName", [](const P&) { return Value::null(); },
                   [](P& p, const Value& v) { p.skillActionName(v.toString()); })
            .field("fightDataId", [](const P&) { return Value::null(); },
                   [](P& p, const Value& v) { p.fightDataId(v.toString()); })
            .field("skillId", [](const P&) { return Value::null(); },
                   [](P& p, const Value& v) { p.skillId(v.toString()); })
            .field("keyObj", [](const P& p) { return p.keyObj(); }, [](P& p, const Value& v) { p.keyObj(v); })
            // What an action sequence's steps set.
            .field("isModifyF_label", [](const P& p) { return Value(p.isModifyF_label); })
            .field("isSkillWD", [](const P& p) { return Value(p.isSkillWD); })
            .field("ghostAl", [](const P& p) { return Value(p.ghostAl); })
            .field("ghostInterval", [](const P& p) { return Value(p.ghostInterval); })
            .field("ghostObj", [](const P& p) { return p.ghostObj; })
            .field("visible", [](const P& p) { return Value(p.visible()); },
                   [](P& p, const Value& v) { p.setSpriteVisible(v.toBoolean()); })
            .method("fightInit",
                    [none](P& p, const pf::Args&) {
                        p.fightInit();
                        return none();
                    })
            .method("isJumpEnable", [](P& p, const pf::Args&) { return Value(p.isJumpEnable()); })
            .method("addJumpNum",
                    [none](P& p, const pf::Args&) {
                        p.addJumpNum();
                        return none();
                    })
            .method("doubleJump",
                    [none](P& p, const pf::Args&) {
                        p.doubleJump();
                        return none();
                    })
            .method("isContralStop", [](P& p, const pf::Args&) { return Value(p.isContralStop()); })
            .method("zuandiStart",
                    [none](P& p, const pf::Args& a) {
                        // Left-out labels take the defaults given here and the AI type becomes 0,
                        // so a script can start burrowing with just the flag.
                        p.zuandiStart(a.boolean(0), a.str(1, "地下"), a.str(2, "地下移动"), a.str(3, "出地"),
                                      a.integer(4, 0));
                        return none();
                    })
            .method("checkUnderAttack", [](P& p, const pf::Args& a) { return Value(p.checkUnderAttack(a.val(0))); })
            .method("xuanyunFin",
                    [none](P& p, const pf::Args&) {
                        p.xuanyunFin();
                        return none();
                    })
            .method("setDebugInfo",
                    [none](P& p, const pf::Args& a) {
                        p.setDebugInfo(a.val(0), a.val(1));
                        return none();
                    })
            .method("gotoAndPlayAct",
                    [none](P& p, const pf::Args& a) {
                        p.gotoAndPlayAct(a.str(0));
                        return none();
                    })
            .method("startAct",
                    [none](P& p, const pf::Args&) {
                        p.startAct();
                        return none();
                    })
            .method("gotoSkill", [](P& p, const pf::Args& a) { return Value(p.gotoSkill(a.val(0), a.boolean(1))); })
            .method("key_up",
                    [none](P& p, const pf::Args& a) {
                        p.key_up(a.boolean(0));
                        return none();
                    })
            .method("key_down",
                    [none](P& p, const pf::Args& a) {
                        p.key_down(a.boolean(0));
                        return none();
                    })
            .method("key_left",
                    [none](P& p, const pf::Args& a) {
                        p.key_left(a.boolean(0));
                        return none();
                    })
            .method("key_right",
                    [none](P& p, const pf::Args& a) {
                        p.key_right(a.boolean(0));
                        return none();
                    })
            .method("key_a",
                    [none](P& p, const pf::Args& a) {
                        p.key_a(a.boolean(0));
                        return none();
                    })
            .method("key_b",
                    [none](P& p, const pf::Args& a) {
                        p.key_b(a.boolean(0));
                        return none();
                    })
            .method("key_c",
                    [none](P& p, const pf::Args& a) {
                        p.key_c(a.boolean(0));
                        return none();
                    })
            .method("key_x",
                    [none](P& p, const pf::Args& a) {
                        p.key_x(a.boolean(0));
                        return none();
                    })
            .method("key_y",
                    [none](P& p, const pf::Args& a) {
                        p.key_y(a.boolean(0));
                        return none();
                    })
            .method("key_z",
                    [none](P& p, const pf::Args& a) {
                        p.key_z(a.boolean(0));
                        return none();
                    })
            .method("jumpLine",
                    [none](P& p, const pf::Args& a) {
                        p.jumpLine(a.boolean(0));
                        return none();
                    })
            .method("fightStartJumpLine",
                    [none](P& p, const pf::Args&) {
                        p.fightStartJumpLine();
                        return none();
                    })
            .method("skillPlay",
                    [none](P& p, const pf::Args& a) {
                        p.skillPlay(a.str(0));
                        return none();
                    })
            .method("contralStart",
                    [none](P& p, const pf::Args& a) {
                        // A script that leaves the type out gets 1.
                        p.contralStart(a.val(0), a.integer(1, 1));
                        return none();
                    })
            .method("contralStop",
                    [none](P& p, const pf::Args& a) {
                        p.contralStop(a.boolean(0));
                        return none();
                    })
            .method("areaX", [](P& p, const pf::Args&) { return Value(p.areaX()); })
            .method("getRejectArea", [](P& p, const pf::Args&) { return p.getRejectArea(); })
            .method("setPowerLevel", [none](P&, const pf::Args&) { return none(); })
            .method("setPowerProgress", [none](P&, const pf::Args&) { return none(); })
            .method("exeSo", [](P& p, const pf::Args& a) { return Value(p.exeSo(a.val(0), a.boolean(1, true), a.boolean(2))); })
            .method("addKeyList",
                    [](P& p, const pf::Args& a) { return Value(p.addKeyList(a.str(0), a.boolean(1, true))); })
            .method("keyStart", [](P& p, const pf::Args& a) { return Value(p.keyStart(a.val(0))); })
            .method("execSkillAction", [](P& p, const pf::Args& a) { return Value(p.execSkillAction(a.str(0))); })
            .method("endSkillAction", [](P& p, const pf::Args& a) { return Value(p.endSkillAction(a.str(0))); })
            .method("clearBufferAction",
                    [none](P& p, const pf::Args& a) {
                        p.clearBufferAction(a.val(0));
                        return none();
                    });
    return table;
}

PF_MEMBERS_HOST(BasicPerson, KGameSprite)

void BasicPerson::registerClass(pf::ModuleClasses& classes) {
    pf::ClassRecord& record = classes.add(kClassName);
    // (libObj, mcName, scale, delayInit, isInSkeleton, initObj)
    record.factory([](std::span<const Value> args) {
        // Only the scale has a default written here: it is 1 when the argument is left out.
        const pf::Args a(args);
        // The cast goes by way of KGameSprite, so the script receives the Host part of that base.
        return Value(std::static_pointer_cast<pf::Host>(std::static_pointer_cast<KGameSprite>(
            BasicPerson::create(a.val(0), a.str(1), a.num(2, 1), a.boolean(3), a.boolean(4), a.val(5)))));
    });
    record.staticMember("className", pf::StaticMember{[] { return Value(std::string(classCode)); }, nullptr, pf::Fn()});
    // The getters capture the name by value, since they live on after the loop.
    for (std::string_view name : {EVENT_POWER_END_LISTENER, EVENT_KEY_LISTENER, EVENT_POWER_PROGRESS}) {
        // The power-end event is published under the name of its constant, while the other two use
        // the event text itself as the member name.
        const std::string key = name == EVENT_POWER_END_LISTENER ? "EVENT_POWER_END_LISTENER" : std::string(name);
        record.staticMember(key, pf::StaticMember{[name] { return Value(std::string(name)); }, nullptr, pf::Fn()});
    }
    Util::addEngineClass(kClassName);
}
