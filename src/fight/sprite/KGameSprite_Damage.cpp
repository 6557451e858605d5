// KGameSprite: the damage step of a received hit, the hit effects of body
// and attack boxes (`due`), the question whether a lasting effect runs and
// the time factor lasting effects ask for.
//
// Numbers the step reads from content (the plug-in's hp and armour
// damage, lifesteal percentages, kept attack and defence factors) count
// only when they read as finite numbers; anything else takes the step's
// default, so a broken row or plug-in never turns hit points into NaN.
#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/MovieHelpers.h"
#include "hanzi/PinYinUtil.h"
#include "fight/effect/KDisplacementMapEffect.h"
#include "fight/hud/RoleInfo.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/BufferRunner.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

// A blocked hit keeps a fifth of its damage: -50 becomes -10. It is applied after the raise to at
// least one point, so a blocked -1 ends as -0.2.
constexpr double kBlockFactor = 0.2;
// Negative because hp in this step is a change to hit points: below 0 is damage, above 0 is
// healing.
constexpr double kHitKill = -100000;
// The counter has to exceed this, so the text first shows on the fourth hit.
constexpr int kHitCountFrom = 3;

// The sprite must already be owned by a shared_ptr, as sharedFromThis needs an owner. A null
// sprite becomes a null Value.
Value hostOf(KGameSprite* s) {
    if (!s) return Value::null();
    return Value(std::static_pointer_cast<pf::Host>(std::static_pointer_cast<KGameSprite>(s->sharedFromThis())));
}

// A finite number, or NaN.
double finite(const Value& v) {
    // Missing values and containers are turned away before the conversion, so they cannot come out
    // of it as a number such as 0.
    if (v.isNullish() || v.isObject() || v.isArray()) return NAN;
    const double n = v.toNumber();
    return std::isfinite(n) ? n : NAN;
}

// The number a kept effect carries under key (its option object's value),
// NaN when it has none that reads as a positive finite number.
double keptFactor(BufferRunner* runner, const char* key) {
    if (!runner) return NAN;
    try {
        const Value rec = runner->checkKeep(key);
        const double v = finite(rec.get("property").get(key));
        // Zero and negative factors are refused too, because the damage step divides by the
        // defence factor. The NaN tells the caller to leave the damage as it is.
        return v > 0 ? v : NAN;
    } catch (const std::exception&) {
        return NAN;
    }
}

// Magnitudes below 1 become 1 and keep their sign; 0 stays no change.
double atLeastOne(double hp) {
    // -0.4 becomes -1 and 0.3 becomes 1, so scaling a hit down never makes it vanish. NaN fails
    // both tests and passes through.
    if (hp < 0 && hp > -1) return -1;
    if (hp > 0 && hp < 1) return 1;
    return hp;
}

}  // namespace

// Works on one result object, ret, whose hp is rewritten stage by stage: plug-in answer, numScale,
// block, instant kill, lifesteal, kept factors, then modifyHP. With -50 from the plug-in, numScale
// 2 gives -100, a block -20, and a lifesteal of 50 heals the attacker by 10. Defence 2 and attack
// 1.5 then make it -15. The caller gets ret with the final hp, or null when nothing produced a
// result.
Value KGameSprite::underAttackModifyHPLogic(KGameSprite* a_g, const Value& data, double numScale, int hitType) {
    Value ret = Value::null();
    try {
        if (!data.isObject() || !a_g) return Value::null();
        const Value h_o = data.get("h_o");
        if (data.get("isNoHitCheck").toBoolean() || h_o.get("nhc").toBoolean()) return Value::null();
        // Type 0 alone counts towards the hit counters, and further down it is also the one type
        // that can be blocked.
        if (hitType == 0) {
            addHitNum(a_g, data);
            a_g->addAttackHitNum(this, data);
            if (hitNum > kHitCountFrom)
                if (KWorld* w = world())
                    w->showEffectText("hit" + std::to_string(hitNum), x(), data.get("p").get("y").toNumber());
        }
        // The running skills of both sides apply their effects before the plug-in is asked, so its
        // answer can take them into account. The attacker's skill gets this sprite as its target,
        // the sprite's own skill gets none.
        if (const Value skill = a_g->getCurrSkillObj(); !skill.isNullish()) a_g->execBufferByObj(skill, this, false, data);
        if (const Value skill = getCurrSkillObj(); !skill.isNullish()) execBufferByObj(skill, nullptr, false, data);
        checkBufferTimeout();
        a_g->checkBufferTimeout();
        if (isDebugArea) showDebugBuffer(this, a_g);
        // With isStopAttackNum set the plug-in is not asked and ret stays null, though the instant
        // kill below can still create a result. A throwing plug-in is caught here so that the rest
        // of the step still runs.
        if (const Value hook = Util::pluginObj().get("underAttack"); hook.isFunction() && !isStopAttackNum) {
            try {
                const Value args[] = {hostOf(this), data};
                const Value answer = hook.call(args);
                if (answer.isObject()) ret = answer;
            } catch (const std::exception& e) {
                Log::debug(std::string("Util.pluginObj.underAttack:") + e.what(), Log::ERROR);
            }
        }
        // What the plug-in answered counts only as numbers and lists.
        if (ret.isObject()) {
            // Removing the key is what switches the later stages off: they all test hasHp, so a
            // result without a usable hp changes no hit points but can still carry effects.
            if (ret.has("hp") && std::isnan(finite(ret.get("hp")))) ret.remove(Value("hp"));
            if (ret.has("buffer") && !ret.get("buffer").isArray()) ret.remove(Value("buffer"));
        }
        // Both read ret anew at each call, because the stages between the calls replace its hp.
        const auto hasHp = [&ret] { return ret.isObject() && ret.has("hp"); };
        const auto hpOf = [&ret] { return ret.get("hp").toNumber(); };
        // A NaN scale means no scaling. From 2 upwards the result is marked as critical, even when
        // it carries no hp.
        if (!std::isnan(numScale) && ret.isObject()) {
            if (hasHp()) ret.set("hp", Value(atLeastOne(hpOf() * numScale)));
            if (numScale >= 2) ret.set("isCrit", Value(true));
        }
        // Only damage is blocked.
        if (hitType == 0 && hasHp() && hpOf() < 0 && checkIsFangyu(h_o, data.get("u_o")))
            ret.set("hp", Value(hpOf() * kBlockFactor));
        // Set after scaling and blocking, so neither reduces it, while the kept factors below
        // still do: defence 2 turns it into -50000. The sprite named "user" and group "-1" are
        // exempt.
        if (Util::isHitkill && name() != "user" && group() != "-1") {
            if (!ret.isObject()) ret = Value::object();
            ret.set("hp", Value(kHitKill));
        }
        if (ret.isObject()) ret.set("hitType", Value(hitType));
        // Lifesteal is measured on the damage before the kept attack and defence factors change
        // it.
        if (hasHp() && hpOf() < 0 && h_o.isObject() && !h_o.get("dape").isNullish()) {
            const Value pairs = Util::formatParams(h_o.get("dape"));
            if (pairs.isObject() && pairs.has("吸血")) {
                double pct = finite(pairs.get("吸血"));
                // An entry without a readable percentage, or with 0, counts as 100: the attacker
                // heals by the full damage.
                if (std::isnan(pct) || pct == 0) pct = 100;
                a_g->modifyHP(std::abs(hpOf()) * pct / 100, Value::null(), NAN, ret);
            }
        }
        // Reached for both sides whether or not the hit produced a result.
        bufferHitFin();
        a_g->bufferHitFin();
        if (ret.isObject()) {
            // modifyHP is handed a hit point, so one is made up at the sprite's standing height
            // when the hit brought none. It is written into the caller's data.
            if (hasHp() && !(data.get("p").isObject() || data.get("p").isHost()))
                data.set("p", Value::object({{"x", x()}, {"y", y_ + jumpY_ - waitHeightOr() * scaleY()}}));
            if (hasHp() && hpOf() < 0) {
                double hp = hpOf();
                // Defence divides and attack multiplies, so -20 with defence 2 and attack 1.5
                // becomes -15. The result is not rounded or raised to one point again.
                if (const double d = keptFactor(ebl_.get(), "防御力"); !std::isnan(d)) hp /= d;
                if (const double f = keptFactor(a_g->bufferRunner().get(), "攻击力"); !std::isnan(f)) hp *= f;
                ret.set("hp", Value(hp));
                if (pl.isHost() && maxHP > 0) {
                    try {
                        // The power change is the share of full health lost: -50 of 200 gives
                        // 0.25. The maxHP test above prevents a division by zero, and a failing
                        // call does not stop the damage.
                        const Value args[] = {Value(-hp / maxHP)};
                        pl.asHost()->callMethod("modifyPower", args);
                    } catch (const std::exception&) {
                    }
                }
                // The totals ask the AI that is there; they never make one.
                if (!ai.isNullish() && !ai.get("noAI").toBoolean()) {
                    // hp is negative here, so both totals collect negative numbers. A hit by a
                    // sprite whose prop_user is the player's counts as the player's own attack.
                    if (RoleInfo* role = RoleInfo::instance()) {
                        auto user = role->user();
                        auto owner = a_g->prop_user.lock();
                        if (user.get() == this)
                            role->underAttackNum += hp;
                        else if (user && (user.get() == a_g || owner == user))
                            role->attackNum += hp;
                    }
                }
            }
            if (hasHp()) {
                // Stored before modifyHP, so code reached from that call already finds this hit in
                // uaObj.
                uaObj = ret;
                modifyHP(hpOf(), data.get("p"), finite(ret.get("armorNum")), ret);
            }
            if (const Value rows = ret.get("buffer"); rows.isArray()) {
                // Iterates over a copy, as running an effect may change the list it came from.
                // Rows run last to first; type "2" goes to the attacker, other types to this
                // sprite.
                const std::vector<Value> list = rows.asArray()->items();
                for (auto it = list.rbegin(); it != list.rend(); ++it) {
                    if (!it->isObject()) continue;
                    if (it->get("type").toString() == "2")
                        a_g->execBuffer(*it);
                    else
                        execBuffer(*it);
                }
            }
        }
        // The attacker's chance, in percent, that its hit goes through armour.
        if (const double r = finite(Value(a_g->randHitNoRighdBody)); !std::isnan(r) && r != 0)
            if (Util::randomProbability(static_cast<int>(r))) isRigidBody(false);
        return ret;
    } catch (const std::exception& e) {
        // The caller receives ret as far as it had got, so its hp may not have been applied.
        Log::debug(std::string("underAttackModifyHPLogic err:") + e.what(), Log::ERROR);
        return ret;
    }
}

void KGameSprite::showDebugBuffer(KGameSprite* u_g, KGameSprite* a_g) {
    const auto list = [](KGameSprite* s, const std::string& who) {
        const Value kept = s ? s->bufferCatch : Value::null();
        if (!Util::isObjContent(kept)) {
            Log::debug(who + "身上无Buffer", Log::TIP);
            return;
        }
        Log::debug("------------" + who + "身上的Buffer_start--------------", Log::TIP);
        // bufferCatch maps an id to a list of rows. Entries that are not lists are skipped, and
        // each list prints its last row first.
        for (const auto& [id, rows] : *kept.objectPtr())
            if (auto* a = rows.arrayPtr())
                for (auto it = a->items().rbegin(); it != a->items().rend(); ++it)
                    Log::debug(pf::Json::stringify(*it).value_or(""), Log::TIP);
        Log::debug("------------" + who + "身上的Buffer_end--------------", Log::TIP);
    };
    list(u_g, "挨打者");
    list(a_g, "攻击者");
}

// `due` is a list split at semicolons. An entry is either "library:symbol" or a bare symbol, and
// entries play from last to first. One that cannot be found is skipped without stopping the
// others.
void KGameSprite::playEffectDUE(const Value& u_o, const Value& p) {
    if (!u_o.isObject() || u_o.get("due").isNullish() || isDisposing()) return;
    const std::vector<std::string> entries = movie::splitFields(u_o.get("due").toString(), ';');
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->empty()) continue;
        // The scene's screen ripple, swelling out from the hit point.
        if (*it == "波纹") {
            KDisplacementMapEffect::getInstance().show(pf::gpu::Point{p.get("x").toNumber(), p.get("y").toNumber()});
            continue;
        }
        const std::vector<std::string> parts = movie::splitFields(*it, ':');
        Value lib;
        std::string symbol;
        if (parts.size() >= 2) {
            lib = KAssetManager::getInstance().getLibObj(PinYinUtil::toPinyin(parts[0]) + ".kmc");
            symbol = parts[1];
        } else {
            // A bare symbol is looked up in the library of the clip the box came with, or in the
            // sprite's own library when the box names no clip.
            auto km = u_o.get("km").asHost<KMovieClip>();
            lib = km ? km->libObj() : libObj();
            symbol = parts.empty() ? *it : parts[0];
        }
        if (lib.isNullish() || KAssetManager::getInstance().getMCObject(lib, symbol).isNullish()) continue;
        KMovieClipOptions options;
        Value init = Value::object();
        if (!std::isnan(maxEffectScale)) init.set("maxEffectScale", Value(maxEffectScale));
        if (!std::isnan(volumeScale())) init.set("volumeScale", Value(volumeScale()));
        options.initObj = init;
        auto clip = KMovieClip::create(lib, symbol, 1, options);
        if (!clip || !parent()) continue;
        // No reference to the clip is kept here, so it is marked to dispose of itself on
        // completion.
        clip->completeDispose = true;
        if (const double a = finite(u_o.get("duaa")); !std::isnan(a)) clip->setAlpha(a);
        if (const double s = finite(u_o.get("duas")); !std::isnan(s)) clip->scale(s);
        clip->play();
        // The clip joins the sprite's parent, so p is read in the parent's coordinates and the
        // clip stays at the hit point when the sprite moves on.
        clip->setX(p.get("x").toNumber());
        clip->setY(p.get("y").toNumber());
        parent()->addChild(clip);
    }
}

bool KGameSprite::getIsBufferIng(const std::string& mcName) { return ebl_ && ebl_->getIsBufferIng(mcName); }

void KGameSprite::bufferTimeScale(double v) {
    if (std::isnan(v) || v == bufferTimeScale_) return;
    bufferTimeScale_ = v;
    // During a hit a new factor is stored without touching the running time scale; a return to 1
    // is passed on at once even then.
    if (!isUnderAttack_ || v == 1) timeScale(v);
}
