// HitEffectLogic: the hit-stop sequence of one landed hit.
#include "fight/combat/HitEffectLogic.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <unordered_map>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/ExecKScript.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/MovieHelpers.h"
#include "fight/combat/BatiLogic.h"
#include "fight/combat/GameHitCheck.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "hanzi/PinYinUtil.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Juggler.h"

namespace {

using pf::Value;

// The sequence now acting on each target. The address serves only as a key and is not followed;
// the weak value leaves the lifetime to the list below.
std::unordered_map<const KMovieClip*, std::weak_ptr<HitEffectLogic>>& hitEffectD() {
    static std::unordered_map<const KMovieClip*, std::weak_ptr<HitEffectLogic>> map;
    return map;
}
// Holds the strong reference that keeps a sequence alive while its clip and timers run; release()
// takes it out.
std::vector<std::shared_ptr<HitEffectLogic>>& hitEffectCatch() {
    static std::vector<std::shared_ptr<HitEffectLogic>> list;
    return list;
}

// A key that is present but null counts as missing.
bool has(const Value& o, std::string_view key) { return o.isObject() && o.has(key) && !o.get(key).isNullish(); }

double engineNow() { return KSetTimeout::getInstance().getNow(); }

// Plays the sound reference under name in record (volume vs); true when
// the record holds one.
bool playFrom(const Value& record, std::string_view name, double vs) {
    if (!has(record, name) || !Util::parseSoundReference(record.get(name))) return false;
    Util::playSoundFromStr(record, name, vs);
    return true;
}

bool hasSymbol(const Value& lib, const std::string& symbol) {
    return !lib.isNullish() && !symbol.empty() && !KAssetManager::getInstance().getMCObject(lib, symbol).isNullish();
}

Value loadedLib(const std::string& name) {
    return KAssetManager::getInstance().getLibObj(PinYinUtil::toPinyin(name) + ".kmc");
}

// "library:symbol" (the library loaded by its pinyin name) or a lone symbol
// of ownLib.
std::pair<Value, std::string> libAndSymbol(const std::string& text, const Value& ownLib) {
    // Fields after the second are ignored. Empty text gives a null library and an empty symbol,
    // which hasSymbol turns down.
    const std::vector<std::string> pair = movie::splitFields(text, ':');
    if (pair.size() >= 2) return {loadedLib(pair[0]), pair[1]};
    if (!pair.empty()) return {ownLib, pair[0]};
    return {Value::null(), std::string()};
}

}  // namespace

std::shared_ptr<HitEffectLogic> HitEffectLogic::create() {
    std::shared_ptr<HitEffectLogic> s(new HitEffectLogic());
    hitEffectCatch().push_back(s);
    return s;
}

HitEffectLogic::~HitEffectLogic() = default;

std::shared_ptr<HitEffectLogic> HitEffectLogic::current(const KMovieClip* target) {
    auto it = hitEffectD().find(target);
    return it == hitEffectD().end() ? nullptr : it->second.lock();
}

std::size_t HitEffectLogic::liveCount() { return hitEffectCatch().size(); }

// Drops every sequence without running its callback or moving its target back. The list is emptied
// into a local first, because release() erases from that same list and would upset the loop.
void HitEffectLogic::dispose() {
    hitEffectD().clear();
    std::vector<std::shared_ptr<HitEffectLogic>> all = std::move(hitEffectCatch());
    hitEffectCatch().clear();
    for (auto& s : all) {
        s->hitFinFun_ = nullptr;
        s->release();
    }
}

KGameSprite* HitEffectLogic::who() {
    auto d = who_.lock();
    auto* s = dynamic_cast<KGameSprite*>(d.get());
    return s && !s->isDisposing() && !s->isDisposed() ? s : nullptr;
}

KGameSprite* HitEffectLogic::targetSprite() {
    auto d = uWho_.lock();
    auto* s = dynamic_cast<KGameSprite*>(d.get());
    return s && !s->isDisposing() && !s->isDisposed() ? s : nullptr;
}

// Whether the object was freed or is being torn down. An object that is neither a sprite nor a
// clip counts as gone only once it is freed.
bool HitEffectLogic::gone(const std::weak_ptr<pf::gpu::DisplayObject>& w) {
    auto d = w.lock();
    if (!d) return true;
    if (auto* s = dynamic_cast<KGameSprite*>(d.get())) return s->isDisposing() || s->isDisposed();
    if (auto* c = dynamic_cast<KMovieClip*>(d.get())) return c->isDispose();
    return false;
}

// Runs one hit from effect choice to the first tick, once per sequence. The returned clip has no
// parent yet: the caller places it. Null means either that the call was refused or that no effect
// could be made, in which case the hit has already ended and the callback has run before the
// return.
std::shared_ptr<KMovieClip> HitEffectLogic::start(KGameSprite* whoIn, const Value& ho, KMovieClip* u_who,
                                                  const Value& uo, FinFun hitFinFun, const Value& finCS, int numIn,
                                                  int stopTime, const std::string& mcNameIn, int gsNumIn,
                                                  int shankNum, const Value& p) {
    if (isDispose || started_ || !whoIn || !u_who) return nullptr;
    started_ = true;
    const auto keep = shared_from_this();
    KGameSprite& gs = *whoIn;
    who_ = gs.sharedFromThis();
    uWho_ = u_who->sharedFromThis();
    // The raw address is kept beside the weak reference so that the registry entry can still be
    // found and erased after the target is freed.
    uWhoRaw_ = u_who;
    auto* target = dynamic_cast<KGameSprite*>(u_who);
    const std::string mcName = mcNameIn.empty() ? "打击效果" : mcNameIn;
    KGameSprite* owner = &gs;
    if (has(ho, "acp") && target && target->parent()) {
        auto pu = gs.prop_user.lock();
        // This needs who_ and uWho_, set just above, as the summon takes its group and place from
        // them.
        createACP(ho.get("acp"), pu ? pu.get() : &gs);
    }
    retEffect.reset();
    isHitFin = false;
    currNum = 0;
    delayPlayTime_ = 0;
    playTime = srcPlayTime;
    num = numIn;
    gsNum = gsNumIn;
    Value effectLib = KAssetManager::getInstance().getLibObj("effect.kmc");
    std::string effectName = mcName;
    Value appearance = ho;
    const Value uoOptions = uo.get("o");
    // The target's box may ask for its own shake count.
    const bool broken = target && target->batiLogic() && target->batiBroken();
    // For a broken target hsn2 is decisive: -1 keeps the caller's count and hsn is not looked at.
    // With numIn 4, hsn2 -1 and hsn 9 the count stays 4; without hsn2 it would be 9.
    if (broken && has(uoOptions, "hsn2")) {
        if (uoOptions.get("hsn2").toNumber() != -1) num = uoOptions.get("hsn2").toInt32();
    } else if (has(uoOptions, "hsn")) {
        num = uoOptions.get("hsn").toInt32();
    }
    if (has(uoOptions, "due")) {
        const std::string due = uoOptions.get("due").toString();
        // Sparks need the hit point p and a layer, so without either nothing is thrown. They fly
        // against the attacker's facing, back toward it.
        if (due == "火星") {
            if (p.isObject()) {
                const double js = gs.jScale();
                if (auto layer = gs.parent() ? std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
                                                   gs.parent()->sharedFromThis())
                                             : nullptr)
                    GameHitCheck::showSparkByPoint(p.get("x").toNumber(), p.get("y").toNumber(), 1, gs.floorY(), layer,
                                                   20, "光点", 0xff6600, "add", 0.6 * js, 0.1 * js,
                                                   -gs.gameDirection());
            }
        } else {
            // The prefix files the leading field under lib, where the next line reads it back; the
            // other fields travel along as options of the delayed effect.
            const Value opts = Util::formatParams(Value("lib:" + due), ",");
            const auto [lib, symbol] = libAndSymbol(opts.get("lib").toString(), u_who->libObj());
            opts.set("dueArr", Value::array({lib, Value(symbol)}));
            delayPlayEffect(lib, symbol, opts, 50, p);
        }
    }
    bool showBlood = false;
    const auto attackerLib = [&gs] { return gs.libObj(); };
    if (has(ho, "due")) {
        const std::vector<std::string> list = movie::splitFields(ho.get("due").toString(), ';');
        // The choices are written into the attack record itself (dueArr here, duelib and duename
        // below), so whoever reads ho after this sees them.
        ho.set("dueArr", Value::array([&] {
                   std::vector<Value> v;
                   for (const auto& e : list) v.emplace_back(e);
                   return v;
               }()));
        Value candLib = ho.get("duelib");
        std::string candName = has(ho, "duename") ? ho.get("duename").toString() : std::string();
        auto km = ho.get("km").asHost<KMovieClip>();
        // The walk goes from last to first and each plain entry overwrites the candidate, so the
        // first plain entry of the list becomes the main effect: of "a;b", b is taken and then
        // replaced by a.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const std::string& entry = *it;
            if (entry.empty()) continue;
            if (entry == "显示喷血") {
                showBlood = true;
                continue;
            }
            // These entries are not effects of a landed hit and are passed over here.
            if (entry.starts_with("碰撞特效") || entry.starts_with("碰撞声效")) continue;
            Value lib;
            std::string symText;
            const auto colon = entry.find(':');
            if (colon != std::string::npos && colon > 0) {
                const std::string libName = entry.substr(0, colon);
                lib = libName == "this" ? Value("this") : Value(PinYinUtil::toPinyin(libName) + ".kmc");
                symText = entry.substr(colon + 1);
            } else {
                // Without a library name the symbol belongs to the clip under km when the record
                // has one, else to the attacker's library.
                lib = km ? km->libObj() : attackerLib();
                symText = entry;
            }
            const auto resolve = [&](const Value& l) {
                if (l.isString() && l.toString() == "this") return attackerLib();
                if (l.isString()) return KAssetManager::getInstance().getLibObj(l.toString());
                return l;
            };
            const auto sep = symText.find_first_of(":,");
            if (sep != std::string::npos && sep > 0) {
                // An entry with options plays beside the main effect instead of becoming it. The
                // first key that names a symbol of the library is the effect and its value is the
                // delay: "spark:80,s:2" plays spark after 80 at scale 2. If no key matches, the
                // entry falls through and is taken as a plain one.
                const Value opts = Util::formatParams(Value(symText), ",");
                const Value resolved = resolve(lib);
                bool played = false;
                if (!resolved.isNullish())
                    if (auto* o = opts.objectPtr())
                        for (const auto& [key, value] : *o) {
                            if (!hasSymbol(resolved, key)) continue;
                            // A symbol given without a value plays with delay 0.
                            const double delay = value.isNullish() || value.toString().empty() ? 0 : value.toNumber();
                            if (!std::isnan(delay)) delayPlayEffect(resolved, key, opts, delay, p);
                            played = true;
                            break;
                        }
                if (played) {
                    candLib = ho.get("duelib");
                    candName = has(ho, "duename") ? ho.get("duename").toString() : std::string();
                    continue;
                }
            }
            candLib = lib;
            candName = symText;
            ho.set("duelib", lib);
            ho.set("duename", Value(symText));
        }
        const Value resolved = candLib.isString() && candLib.toString() == "this" ? attackerLib()
                               : candLib.isString() ? KAssetManager::getInstance().getLibObj(candLib.toString())
                                                    : candLib;
        // When nothing resolves, the choice made at the top stands: mcName from effect.kmc.
        if (!resolved.isNullish() && !candName.empty()) {
            effectLib = resolved;
            effectName = candName;
        }
    } else if (gs.defaultHitEffect && mcName == *gs.defaultHitEffect && gs.isShowDaoguang() &&
               !gs.getAliasEffectLib("daoguang").isNullish()) {
        // The blade light's library brings the hit effect of its blade.
        Value alias = gs.getAliasEffectLib("daoguang");
        if (alias.isString()) alias = KAssetManager::getInstance().getLibObj(alias.toString());
        if (hasSymbol(alias, mcName)) {
            effectLib = alias;
        } else if (alias.isObject()) {
            // The property text is parsed once and stored back as an object, so later hits with
            // this library skip the parsing.
            Value global = alias.get("globalProperty");
            if (global.isString()) {
                global = Util::formatParams(global);
                alias.set("globalProperty", global);
            }
            if (has(global, "打击效果")) {
                const auto [lib, symbol] = libAndSymbol(global.get("打击效果").toString(), alias);
                if (hasSymbol(lib, symbol)) {
                    effectLib = lib;
                    effectName = symbol;
                }
            }
            if (has(global, "持续") && target) target->showEffectByString(global.get("持续"));
        }
    } else if (gs.defaultHitEffect && mcName == *gs.defaultHitEffect) {
        // The attacker's own hit effect of its clip property.
        if (auto pu = gs.prop_user.lock()) owner = pu.get();
        const Value property = owner->mcObj().get("property");
        if (has(property, "due")) {
            const auto [lib, symbol] = libAndSymbol(property.get("due").toString(), owner->libObj());
            if (hasSymbol(lib, symbol)) {
                effectLib = lib;
                effectName = symbol;
            }
            // Colour, blend, scale and alpha of the clip are then read from this property instead
            // of the attack record, even when its own symbol was not found.
            appearance = property;
        }
    }
    // The earlier sequence on this target must end before srcX_ is read below. Ending it puts the
    // target back in place; a target resting at 300 but caught mid-shake at 305 would otherwise
    // take 305 as its home and creep with each hit. Its effect clip, if it has one, plays on.
    if (auto previous = current(u_who)) previous->stopDelay();
    // This replaces the earlier entry. When the earlier sequence is released later it compares
    // identities, so it does not erase this one.
    hitEffectD()[u_who] = std::static_pointer_cast<HitEffectLogic>(shared_from_this());
    // The hit sound: the target's box decides first, then the attack.
    bool handled = false, skipTarget = false;
    const double vs = std::isnan(gs.volumeScale()) ? 1 : gs.volumeScale();
    // The target's frame scripts may take the hit (and change its effect).
    if (u_who->eck) {
        // The script gets a record it may write to, and the effect is read back from it
        // afterwards, also when the script threw. A true result means that no hit sound is to be
        // chosen here.
        const Value effectRec = Value::object({{"libObj", effectLib}, {"mcName", effectName}});
        try {
            const Value gsHost(std::static_pointer_cast<pf::Host>(gs.sharedFromThis()));
            if (u_who->eck->onUnderAttack(gsHost, ho, uo, effectRec)) {
                handled = true;
                soundSource = "handled";
            }
        } catch (const std::exception& e) {
            Log::debug(std::string("onUnderAttack:") + e.what(), Log::ERROR);
        }
        effectLib = effectRec.get("libObj");
        effectName = effectRec.get("mcName").toString();
    }
    if (!handled && uo.isObject()) {
        // dus2 on the outer record goes before the one in its options. It counts only for a target
        // without bati logic or with its bati broken.
        const Value holder = has(uo, "dus2") ? uo : uoOptions;
        if (target && has(holder, "dus2") && (!target->batiLogic() || target->batiBroken())) {
            // This value passes over the target's own sounds altogether and leaves the choice to
            // the attack.
            if (holder.get("dus2").toString() == "默认") {
                skipTarget = true;
            } else if (playFrom(holder, "dus2", vs)) {
                handled = true;
                soundSource = "dus2";
            }
        }
        if (!handled && !skipTarget) {
            if (playFrom(uoOptions, "dus", vs)) {
                handled = true;
                soundSource = "uo.o.dus";
            } else if (playFrom(uo, "dus", vs)) {
                handled = true;
                soundSource = "uo.dus";
            }
        }
    }
    if (!handled) {
        // The attacker's side is asked last and plays at volume 1, while the target's sounds above
        // use the attacker's volume scale.
        if (playFrom(ho, "dus", 1)) {
            handled = true;
            soundSource = "ho.dus";
        } else if (playFrom(owner->mcObj().get("property"), "dus", 1)) {
            handled = true;
            soundSource = "property.dus";
        }
    }
    hitFinFun_ = std::move(hitFinFun);
    cs_ = finCS;
    whoSrcX_ = gs.x();
    KWorld* world = KWorld::instance.get();
    double pulse = NaN, pulseMs = 200;
    if (const Value onHit = ho.get("onHit"); has(onHit, "hitShakeScale")) pulse = onHit.get("hitShakeScale").toNumber();
    // A critical hit by the followed attacker overrides the attack's own pulse. The clip property
    // further down is consulted only when neither gave a value.
    if (gs.isCameraFollow && target && target->uaObj.get("isCrit").toBoolean()) {
        pulse = 1.06;
        pulseMs = 300;
    }
    if (std::isnan(pulse)) {
        const Value property = gs.mcObj().get("property");
        if (has(property, "hitShakeScale")) pulse = property.get("hitShakeScale").toNumber();
    }
    const bool pulsed = !std::isnan(pulse) && gs.isCameraFollow && world;
    if (pulsed) world->shakeScale(pulse, pulseMs);
    srcX_ = u_who->x();
    // A long shake of 8 swings or more on a followed target gives a slight pulse, unless the
    // attacker's pulse has already run.
    if (num >= 8 && !pulsed && target && target->isCameraFollow && world) world->shakeScale(1.02, 200);
    const double ps = world ? world->formatPower(1) : (std::isnan(Util::powerScale) ? 1 : Util::powerScale);
    // The first swing goes the way the attacker faces: shankNum 4 at a scale of 2 gives 8, or -8
    // when it faces left. advanceTime flips the sign after each swing.
    moveNum = (gs.gameDirection() == -1 ? -1 : 1) * shankNum * ps;
    auto holder = gs.setStopObj.asHost<HitEffectLogic>();
    // An attacker already held by another sequence is taken over only by a longer one: a holder
    // with num 3 yields to a num or gsNum of 6. The old holder then finds that it no longer owns
    // setStopObj and does not resume the attacker.
    const bool weaker = holder && holder.get() != this && (holder->num < num || holder->num < gsNum);
    // The option hns, on the record's options or one level deeper, lets the attacker go on without
    // a stop.
    const bool hns = has(cs_.get("o"), "hns") || has(cs_.get("o").get("o"), "hns");
    if (!hns && !gs.isDie) {
        if (gs.isPlay() || gs.isLoopStop() || weaker) {
            gs.stop();
            gs.setStopObj = Value(shared_from_this());
            isSetStop = true;
        } else if (gs.kml && gs.kml->isMoveing) {
            gs.kml->stop();
            isSetMoveStop = true;
        }
        // With stopTime 0 no timer is set and whoFin lets the attacker go when the shake ends.
        // Otherwise a non-zero delayPlayTime_ tells whoFin to leave that to the timer.
        if ((isSetStop || isSetMoveStop) && stopTime != 0) {
            // The stop timer outlives the sequence's release: it alone lets
            // the attacker play again.
            auto self = std::static_pointer_cast<HitEffectLogic>(shared_from_this());
            delayPlayTime_ = KSetTimeout::getInstance().setTimeout([self] { self->playStop(); }, stopTime);
        }
    }
    // whoFin clears isSetStop and isSetMoveStop, possibly before the timer fires, so playStop
    // works from these copies.
    stoppedPlay_ = isSetStop;
    stoppedMove_ = isSetMoveStop;
    // Without a clip there is no completion event to wait for, so the hit ends here. hitFin
    // already releases in this case, and the second call returns at once.
    if (!hasSymbol(effectLib, effectName)) {
        hitFin();
        release();
        return nullptr;
    }
    KMovieClipOptions options;
    options.set_libScale = NaN;
    // The clip's own sound is let through only when no hit sound was chosen, so that the two do
    // not double.
    options.isPlaySound = !handled;
    Value init = Value::object();
    if (!std::isnan(u_who->maxEffectScale)) init.set("maxEffectScale", Value(u_who->maxEffectScale));
    if (!std::isnan(u_who->volumeScale())) init.set("volumeScale", Value(u_who->volumeScale()));
    options.initObj = init;
    auto clip = KMovieClip::create(effectLib, effectName, 1, options);
    if (!clip) {
        hitFin();
        release();
        return nullptr;
    }
    clip->jScale(u_who->jScale());
    clip->setValue("isShowBlood", Value(showBlood));
    clip->setValue("u_who", Value(std::static_pointer_cast<pf::Host>(u_who->sharedFromThis())));
    if (gs.gameDirection() == -1) clip->turnDirection();
    if (const Value duec = appearance.get("duec"); !duec.isNullish()) {
        // Spaces and a leading # are cut and 0x is put in front if absent, so "#ff6600" and
        // "ff6600" both become 0xff6600, which is 16737792.
        std::string c = duec.toString();
        c.erase(0, c.find_first_not_of(" \t"));
        c.erase(c.find_last_not_of(" \t") + 1);
        if (c.starts_with("#")) c.erase(0, 1);
        if (!c.starts_with("0x")) c = "0x" + c;
        if (const double n = Value(c).toNumber(); !std::isnan(n)) clip->color(n);
    }
    if (has(appearance, "duaBlend")) clip->setBlendMode(Util::getBlendMode(appearance.get("duaBlend").toString()));
    if (has(appearance, "duas")) clip->scale(appearance.get("duas").toNumber());
    if (has(appearance, "duaa")) clip->setAlpha(appearance.get("duaa").toNumber());
    retEffect = clip;
    // The sequence owns the clip and the clip owns its listener, so a strong reference here would
    // be a cycle that keeps both alive.
    std::weak_ptr<pf::Host> weak = shared_from_this();
    completeListener_ = clip->addEventListener(KMovieClip::EVENT_FRAME_COMPLETE, [weak](pf::gpu::Event&) {
        if (auto s = std::static_pointer_cast<HitEffectLogic>(weak.lock())) s->completeHandle();
    });
    clip->play();
    // Zero marks that no swing has happened yet, so the first tick swings without waiting for
    // playTime.
    parTime = 0;
    if (pf::gpu::Juggler* c = KMovieClip::animationClock())
        c->add(std::dynamic_pointer_cast<HitEffectLogic>(shared_from_this()));
    // A count of 1 means no shake: the callback runs before start returns, while the clip stays
    // and plays to its end.
    if (num == 1) hitFin();
    // The last resort for a clip that never reports its end: the hit is ended first if need be, so
    // that the callback still runs, and then everything is let go.
    timeout_ = KSetTimeout::getInstance().setTimeout(
        [weak] {
            auto s = std::static_pointer_cast<HitEffectLogic>(weak.lock());
            if (!s) return;
            s->timeout_ = 0;
            Log::debug("打击效果超时未销毁，强制进行销毁");
            if (!s->isHitFin) s->hitFin();
            s->release();
        },
        kTimeoutMs);
    return clip;
}

void HitEffectLogic::timeScale(double v) {
    if (std::isnan(v) || v <= 0) return;
    // playTime is the least gap between swings, so 2 doubles it. It is worked out from
    // srcPlayTime, so repeated calls do not multiply up.
    playTime = srcPlayTime * v;
    if (retEffect) retEffect->timeScale(v);
}

// Ends the shake early but lets the effect clip play out. Before start there is no target, and the
// call does nothing.
void HitEffectLogic::stopDelay() {
    const auto keep = shared_from_this();
    if (uWhoRaw_) hitFin();
}

void HitEffectLogic::advanceTime(double) {
    if (isDispose) return;
    // release() may drop the last strong reference, so the sequence holds itself until this tick
    // is done.
    const auto keep = shared_from_this();
    if (gone(who_) || gone(uWho_)) {
        // A sprite of the sequence went: nothing moves or resumes it. A
        // target whose attacker went still ends its hit (back at its x, the
        // callback), or it would stay held.
        if (gone(uWho_)) hitFinFun_ = nullptr;
        if (!isHitFin) hitFin();
        release();
        return;
    }
    KGameSprite* gs = who();
    if (gs && !gs->isDie) {
        // Something else may have set the attacker playing during the hold, so it is stopped again
        // on each tick, but only while this sequence still owns the stop.
        if (isSetStop && gs->isPlay() && gs->setStopObj.asHost().get() == this)
            gs->stop();
        else if (isSetMoveStop && gs->kml && gs->kml->isMoveing)
            gs->kml->stop();
    }
    if (isHitFin) return;
    const double now = engineNow();
    // Ticks that come sooner than playTime after the last swing do nothing more.
    if (parTime != 0 && !(now - parTime > playTime)) return;
    parTime = now;
    // With num 3, moveNum 5 and a target at 100 the swings give 105, 100, 105. An odd count ends
    // off its place, which is why uWhoFin puts the target back at srcX_.
    if (currNum < num) {
        if (auto d = uWho_.lock()) moveTarget(d->x() + moveNum);
    }
    // The attacker swings against the target, for its own count gsNum.
    if (currNum < gsNum && gs) gs->moveToX(gs->x() - moveNum);
    moveNum = -moveNum;
    ++currNum;
    // The target's part ends here. If the attacker does not shake, the whole hit ends with it;
    // otherwise each half ends at its own count, and the later one calls hitFin. With num 2 and
    // gsNum 4 the callback runs at the second swing and the attacker is done at the fourth.
    if (currNum == num) {
        if (gsNum == 0) {
            hitFin();
            return;
        }
        uWhoFin();
    }
    if (gsNum != 0 && currNum == gsNum) whoFin();
}

void HitEffectLogic::moveTarget(double toX) {
    auto d = uWho_.lock();
    if (!d) return;
    // A sprite must go through moveToX, and only for a real change, since a move has effects
    // beyond the coordinate; a plain clip just gets its x.
    if (auto* s = dynamic_cast<KGameSprite*>(d.get())) {
        if (!s->isDisposing() && !s->isDisposed() && s->x() != toX) s->moveToX(toX);
    } else if (auto* c = dynamic_cast<KMovieClip*>(d.get()); c && !c->isDispose()) {
        c->setX(toX);
    }
}

void HitEffectLogic::hitFin() {
    if (isHitFin) return;
    const auto keep = shared_from_this();
    // Set before the two halves run: each calls hitFin again once the other is done, and this flag
    // stops that call.
    isHitFin = true;
    if (pf::gpu::Juggler* c = KMovieClip::animationClock()) c->remove(this);
    whoFin();
    uWhoFin();
    // While a clip is still playing the sequence stays for it, and completeHandle releases it
    // later.
    if (!retEffect) release();
}

void HitEffectLogic::whoFin() {
    if (isWhoFin) return;
    isWhoFin = true;
    if (KGameSprite* gs = who()) {
        // A sequence that ends inside its own start has moved nothing: no
        // move back (a move asks for the attacker's hit pass again).
        if (gsNum != 0 && gs->x() != whoSrcX_) gs->moveToX(whoSrcX_);
        if (isSetStop) {
            isSetStop = false;
            // Only the present owner of the stop may resume the attacker, and only when no stop
            // timer is pending.
            if (gs->setStopObj.asHost().get() == this && delayPlayTime_ == 0) gs->play();
        } else if (isSetMoveStop) {
            isSetMoveStop = false;
            if (delayPlayTime_ == 0 && gs->kml) gs->kml->play();
        }
    }
    isSetStop = isSetMoveStop = false;
    if (isUWhoFin) hitFin();
}

void HitEffectLogic::uWhoFin() {
    if (isUWhoFin) return;
    isUWhoFin = true;
    // The target is back in its place before the callback runs, so a reaction that moves it starts
    // from there and is not undone afterwards.
    moveTarget(srcX_);
    if (hitFinFun_) {
        // The callback is taken out before the call, so it runs at most once even if it leads back
        // into this sequence. An exception it throws ends here, and the rest of the teardown goes
        // on.
        FinFun f = std::move(hitFinFun_);
        hitFinFun_ = nullptr;
        try {
            f(cs_);
        } catch (...) {
        }
    }
    if (isWhoFin) hitFin();
}

// The end of the stop time, which may come before or after the end of the shake. Clearing the
// flags keeps advanceTime from stopping the attacker again and whoFin from resuming it twice. If
// another sequence has taken over the stop, the attacker stays held.
void HitEffectLogic::playStop() {
    delayPlayTime_ = 0;
    KGameSprite* gs = who();
    if (gs && stoppedPlay_ && gs->setStopObj.asHost().get() == this) gs->play();
    else if (gs && stoppedMove_ && gs->kml) gs->kml->play();
    stoppedPlay_ = stoppedMove_ = false;
    isSetStop = isSetMoveStop = false;
}

void HitEffectLogic::completeHandle() {
    const auto keep = shared_from_this();
    if (retEffect) {
        // The member is emptied before the clip is torn down, so release() finds no clip to
        // dispose a second time.
        auto clip = std::move(retEffect);
        retEffect.reset();
        clip->removeEventListener(KMovieClip::EVENT_FRAME_COMPLETE, completeListener_);
        clip->removeFromParent();
        clip->dispose();
    }
    if (auto it = hitEffectD().find(uWhoRaw_); it != hitEffectD().end() && it->second.lock().get() == this)
        hitEffectD().erase(it);
    // If the shake is still running the sequence stays, and hitFin releases it because no clip is
    // left.
    if (isHitFin) release();
}

// Lets go of everything without moving or resuming either fighter, so callers that want the hit to
// end properly call hitFin first. The stop timer is left running on purpose, as it holds its own
// reference.
void HitEffectLogic::release() {
    if (isDispose) return;
    if (timeout_ != 0)
        if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(timeout_);
    timeout_ = 0;
    isDispose = true;
    isHitFin = true;
    hitFinFun_ = nullptr;
    // The caller's hit record holds both fighters: a finished hit-stop lets go.
    cs_ = Value::null();
    if (pf::gpu::Juggler* c = KMovieClip::animationClock()) c->remove(this);
    if (retEffect) {
        auto clip = std::move(retEffect);
        retEffect.reset();
        clip->removeFromParent();
        clip->dispose();
    }
    if (auto it = hitEffectD().find(uWhoRaw_); it != hitEffectD().end() && it->second.lock().get() == this)
        hitEffectD().erase(it);
    auto& all = hitEffectCatch();
    // This may drop the last reference to the sequence, so it comes last and no member is touched
    // after it.
    std::erase_if(all, [this](const std::shared_ptr<HitEffectLogic>& s) { return s.get() == this; });
}

// Puts a summoned sprite at the target. It belongs to owner and fights in the attacker's group;
// nothing is made if a fighter, the target's parent or the symbol is missing.
void HitEffectLogic::createACP(const Value& value, KGameSprite* owner) {
    auto target = std::dynamic_pointer_cast<KGameSprite>(uWho_.lock());
    KGameSprite* gs = who();
    if (!target || !gs || !owner || !target->parent()) return;
    const auto [lib, symbol] = libAndSymbol(value.toString(), owner->libObj());
    const Value symbolObj = lib.isNullish() ? Value::null() : KAssetManager::getInstance().getMCObject(lib, symbol);
    if (symbolObj.isNullish()) return;
    const auto hostOf = [](KGameSprite* s) {
        return Value(std::static_pointer_cast<pf::Host>(std::static_pointer_cast<KGameSprite>(s->sharedFromThis())));
    };
    Value init = Value::object({{"prop_user", hostOf(owner)}, {"parentKGS", hostOf(gs)}, {"hitKGS", hostOf(target.get())}});
    if (!std::isnan(owner->maxEffectScale)) init.set("maxEffectScale", Value(owner->maxEffectScale));
    if (!std::isnan(owner->volumeScale())) init.set("volumeScale", Value(owner->volumeScale()));
    const Value labels = symbolObj.get("frameLabels");
    // A symbol with this frame label is built as a full person; one without it becomes a plain
    // sprite.
    std::shared_ptr<KGameSprite> summon =
        labels.isObject() && labels.has("待机") ? Util::newPerson(lib, Value(symbol), init).asHost<KGameSprite>()
                                               : KGameSprite::create(lib, symbol, 1, false, false, KGameSprite::NaN, init);
    if (!summon || summon->isDisposing() || summon->isDisposed()) return;
    summon->group(gs->group());
    summon->setX(target->x());
    summon->setFloorY(target->floorY());
    if (KWorld* w = KWorld::instance.get()) {
        summon->setWorld(w);
        w->addProp(summon);
    }
    target->parent()->addChild(summon);
    summon->play();
}

// Schedules an extra effect that does not depend on the sequence: the timer holds neither it nor
// the fighters strongly, and release() does not cancel it. If the target is gone when the time
// comes, nothing plays.
void HitEffectLogic::delayPlayEffect(const Value& lib, const std::string& symbol, const Value& options, double delay,
                                     const Value& p) {
    if (!hasSymbol(lib, symbol) || std::isnan(delay)) return;
    std::weak_ptr<pf::gpu::DisplayObject> weakTarget = uWho_, weakWho = who_;
    KSetTimeout::getInstance().setTimeout(
        [weakTarget, weakWho, lib, symbol, options, p] {
            auto d = weakTarget.lock();
            if (!d) return;
            auto* target = dynamic_cast<KGameSprite*>(d.get());
            if (target && (target->isDisposing() || target->isDisposed())) return;
            // A sprite shows the effect itself unless showType is 1; a missing showType is not
            // equal to 1 and goes this way too.
            if (target && options.get("showType").toNumber() != 1) {
                target->showEffectLib(lib, symbol, 1, KGameSprite::NaN, options, true);
                return;
            }
            auto* clipTarget = dynamic_cast<KMovieClip*>(d.get());
            auto attacker = weakWho.lock();
            // The loose clip goes into the attacker's layer, so both must still be on stage.
            if (!clipTarget || !clipTarget->parent() || !attacker || !attacker->parent()) return;
            double x = clipTarget->x(), y = clipTarget->y();
            int dir = 1;
            // The hit point wins when there is one, and the clip is then not mirrored. Otherwise
            // it sits at half the target's height: floor 500, jump -40 and height 120 at scale 1
            // give y 400.
            if (p.isObject()) {
                x = p.get("x").toNumber();
                y = p.get("y").toNumber();
            } else if (target) {
                const double h = std::isnan(target->waitHeight) ? target->height() : target->waitHeight;
                y = std::trunc(target->floorY() + target->jumpY() - h * target->scaleY() / 2);
                dir = target->gameDirection();
            }
            KMovieClipOptions o;
            o.set_libScale = KGameSprite::NaN;
            Value init = Value::object();
            if (!std::isnan(clipTarget->maxEffectScale)) init.set("maxEffectScale", Value(clipTarget->maxEffectScale));
            if (!std::isnan(clipTarget->volumeScale())) init.set("volumeScale", Value(clipTarget->volumeScale()));
            o.initObj = init;
            auto clip = KMovieClip::create(lib, symbol, 1, o);
            if (!clip) return;
            clip->jScale(clipTarget->jScale());
            clip->setValue("u_who", Value(std::static_pointer_cast<pf::Host>(d)));
            // No sequence keeps track of this clip, so its removal at the end is left to the clip
            // itself.
            clip->completeDispose = true;
            clip->setX(x);
            clip->setY(y);
            clip->play();
            attacker->parent()->addChild(clip);
            if (dir == -1) clip->turnDirection();
            // The option is in degrees and the rotation in radians: 90 becomes about 1.57.
            if (const Value a = options.get("角度"); !a.isNullish()) clip->setRotation(a.toNumber() * std::numbers::pi / 180);
            if (const Value s = options.get("s"); !s.isNullish()) clip->scale(s.toNumber());
        },
        delay);
}
