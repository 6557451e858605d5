// KMovieClip: frame effects. A frame's effect records {libName, mcName, p}
// make effect clips when the frame shows: placed inside the clip or beside
// it in its parent, kept (fl, isInMC, ht), named (cName), bound to a bind
// point of the symbol (bind), laid as a trail (ftx), limited in how often
// they are made (reCreateTime), and ended by their pass, their hold time,
// a label change or the clip's disposal. The property record object keys
// the clip's tables for the clip's whole life. Global effects alias an
// effect library name (by its pinyin) to another library.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/FollowTileX.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/KPDParticleSystem.h"
#include "engine/movie/KParticle.h"
#include "engine/movie/MovieHelpers.h"
#include "hanzi/PinYinUtil.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BlendMode.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/Stage.h"

namespace {

// Tests the value, not the key: a property stored as null counts as missing here, so such a record
// falls back to its defaults.
bool has(const pf::Value& o, std::string_view key) { return !o.get(key).isNullish(); }
bool flag(const pf::Value& o, std::string_view key) { return o.get(key).toBoolean(); }
// The fallback covers a missing or null value and nothing else. num(p, "s", 1) gives 1 without an
// s, but 0 when s is 0, since a value that is present goes through toNumber.
double num(const pf::Value& o, std::string_view key, double fallback = 0) {
    pf::Value v = o.get(key);
    return v.isNullish() ? fallback : v.toNumber();
}

// The stamps in rcD_ and the test against reCreateTime both read this clock, so the two can be
// subtracted. Don't mix in another time source.
double engineNow() { return KSetTimeout::getInstance().getNow(); }

// The tables of global effects are keyed by this form. effectPass looks them up with the record's
// libName as it stands, so an entry applies to records whose libName already equals the pinyin
// form.
std::string pinyin(const std::string& name) { return PinYinUtil::toPinyin(name); }

// Gives null for a library that isn't loaded yet or when there is no asset manager. Nothing is
// loaded from here; the caller skips its work or queues the load itself.
pf::Value loadedLib(const std::string& name) {
    KAssetManager* assets = KAssetManager::instance();
    pf::Value lib = assets ? assets->getLibObj(name) : pf::Value::null();
    return lib.isObject() ? lib : pf::Value::null();
}

// The library's globalProperty, parsed once and stored back.
pf::Value globalProperty(const pf::Value& lib) {
    pf::Value gp = lib.get("globalProperty");
    if (gp.isString()) {
        gp = Util::formatParams(std::string_view(gp.toString()));
        lib.set("globalProperty", gp);
    }
    // Anything that is still not an object after parsing becomes null, so callers need a single
    // isObject test.
    return gp.isObject() ? gp : pf::Value::null();
}

}  // namespace

// ----- global effects -----

pf::Value KMovieClip::setGlobalEffect(const std::string& geName, const pf::Value& libName) {
    // Returns {str, color}: the alias that was in force before the call, or null, and the result
    // of applying the new library's colour. A null libName removes the alias.
    if (!aliasEffectLib_) aliasEffectLib_ = std::make_shared<pf::Object>();
    const std::string key = pinyin(geName);
    // Read before the table changes below, because the old alias is part of the result.
    pf::Value previous = aliasEffectLib_->has(key) ? aliasEffectLib_->get(key) : pf::Value::null();
    pf::Value color = pf::Value::null();
    if (libName.isNullish()) {
        aliasEffectLib_->remove(key);
    } else {
        // The alias is stored in pinyin form too, since it serves both as the name for loadedLib
        // and as the stem of the .kmc file to load.
        const std::string alias = pinyin(libName.toString());
        aliasEffectLib_->set(key, pf::Value(alias));
        pf::Value lib = loadedLib(alias);
        if (lib.isObject()) {
            color = globalColor(lib);
        } else if (KAssetManager* assets = &KAssetManager::getInstance()) {
            // With the library not loaded, the call returns a null colour and the tint is applied
            // later, when the load calls back. The clip may be gone by then, so the callback holds
            // a weak reference instead of keeping the clip alive.
            std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
            assets->addLoad(alias + ".kmc", pf::Value("effect"), pf::Fn(
                                [weak, this](std::span<const pf::Value> args) {
                                    // weak.expired() has to come first: isDispose_ is read through
                                    // this, which is valid only while the clip exists.
                                    if (weak.expired() || isDispose_ || args.empty()) return pf::Value();
                                    if (args[0].isObject()) globalColor(args[0]);
                                    return pf::Value();
                                },
                                1));
            assets->loadStart();
        }
    }
    return pf::Value::object({{"str", previous}, {"color", color}});
}

pf::Value KMovieClip::globalColor(const pf::Value& lib) {
    // Gives null when the library has no global colour, and the clip's tint then stays as it was.
    pf::Value gp = globalProperty(lib);
    if (!gp.isObject() || !gp.has("color")) return pf::Value::null();
    return setImageColorByStr(gp.get("color").toString());
}

pf::Value KMovieClip::getGlobalEffect(const std::string& geName) const {
    // A missing table and a missing entry both give null, so the caller can't tell them apart.
    if (!aliasEffectLib_) return pf::Value::null();
    const std::string key = pinyin(geName);
    return aliasEffectLib_->has(key) ? aliasEffectLib_->get(key) : pf::Value::null();
}

void KMovieClip::hiddenGlobalEffect(const std::string& geName, bool isHidden) {
    // The table isn't created here: while the clip has none, the call changes nothing.
    if (!hiddenEffect_) return;
    hiddenEffect_->set(pinyin(geName), pf::Value(isHidden));
}

bool KMovieClip::isHiddenGlobalEffect(const std::string& geName) const {
    return hiddenEffect_ && hiddenEffect_->get(pinyin(geName)).toBoolean();
}

void KMovieClip::setGlobalEffectProperty(const std::string& geName, const pf::Value& value) {
    // The value is "colour|alpha|blend", with the last two optional. "X|0.5|add" stores al 0.5 and
    // b "add"; "X" alone stores al 1 and no b, which leaves the blend mode untouched. A null value
    // removes the entry.
    const std::string key = pinyin(geName);
    if (value.isNullish()) {
        aliasEffectProperty_.erase(key);
        return;
    }
    const std::vector<std::string> parts = movie::splitFields(value.toString(), '|');
    pf::Value record = pf::Value::object({{"col", Util::formatColor(parts[0])},
                                          {"al", parts.size() > 1 ? pf::Value(parts[1]).toNumber() : 1.0}});
    if (parts.size() > 2) record.set("b", pf::Value(parts[2]));
    // Replaces the whole record, so fields left out of the new value don't survive from the old
    // one. effectPass applies it right after making an effect; effects already showing aren't
    // changed from here.
    aliasEffectProperty_[key] = record;
}

pf::Value KMovieClip::getGlobalEffectProperty(const std::string& geName) const {
    auto it = aliasEffectProperty_.find(pinyin(geName));
    return it == aliasEffectProperty_.end() ? pf::Value::null() : it->second;
}

// ----- the effect pass -----

KMovieClip::Kept* KMovieClip::findKept(const pf::Value& p) {
    // Matches by the identity of the record object, not by its contents. The returned pointer goes
    // into flD_ and is dead as soon as that vector grows or shrinks.
    for (Kept& k : flD_)
        if (strictEquals(k.p, p)) return &k;
    return nullptr;
}

std::shared_ptr<KMovieClip> KMovieClip::getKeptEffect(const pf::Value& p) const {
    // The clip is returned without a dispose test; effectPass makes that test for itself on the
    // entry it finds.
    for (const Kept& k : flD_)
        if (strictEquals(k.p, p)) return k.mc;
    return nullptr;
}

std::shared_ptr<KMovieClip> KMovieClip::getEffectByName(const std::string& name) const {
    // The table holds weak references, so a name whose clip has been freed gives nullptr just like
    // an unknown name.
    auto it = cEffectObj_.find(name);
    return it == cEffectObj_.end() ? nullptr : it->second.lock();
}

void KMovieClip::effectPass(std::vector<KMovieClip*>& stepped) {
    std::shared_ptr<pf::Array> list = currFrameObj_.get("effect").asArray();
    // Effects normally go beside this clip in its parent, so without a parent there is nowhere to
    // put them. A clip that is itself inside an effect takes them as children and needs no parent.
    if (!list || (!parent() && !isInEffectMC_)) return;
    // Works on a copy, because the events sent below can run code that changes the frame's list.
    const std::vector<pf::Value> records = list->items();
    // Goes from last to first. With records A, B, C placed on top by addChild, C is made first and
    // A last, so A ends up in front. With isBack inside the clip each goes to index 0, and A ends
    // up rearmost.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        // Tested for each record, since a listener called for an earlier one may have disposed
        // this clip.
        if (isDispose_) return;
        const pf::Value& e = *it;
        if (!e.isObject()) continue;
        pf::Value p = e.get("p");
        // A record without properties gets an object that is stored back into it. A fresh object
        // on each pass would never match in flD_, rcD_ or ftxCatch_, which compare identity.
        if (!p.isObject()) {
            p = pf::Value::object();
            e.set("p", p);
        }
        const pf::Value libName = e.get("libName");
        const std::string libKey = libName.isNullish() ? std::string() : libName.toString();
        if (libKey == "daoguang") daoguangMcName = e.get("mcName").toString();
        // One trail per record: while its trail is listed, the record makes no second one.
        if (flag(p, "ftx") && std::any_of(ftxCatch_.begin(), ftxCatch_.end(), [&](const auto& f) {
                return strictEquals(f->p, p);
            }))
            continue;
        pf::Value lib;
        // No libName means the symbol comes from this clip's own library. Otherwise an alias that
        // isn't hidden decides the library, and a hidden one falls back to the name in the record.
        if (libName.isNullish()) {
            lib = libObj_;
        } else if (aliasEffectLib_ && aliasEffectLib_->has(libKey) &&
                   !(hiddenEffect_ && hiddenEffect_->get(libKey).toBoolean())) {
            lib = loadedLib(aliasEffectLib_->get(libKey).toString());
            // Written into the shared record, so it stays set on later passes. createEffect reads
            // it to tie the new clip's frame to its parent's.
            p.set("forceSync", true);
        } else {
            lib = loadedLib(libKey);
        }
        const bool shown = !p.has("showCon") || checkIsShowEffect(p);
        // The reference to a configuration row is replaced in the record by the row's text, so the
        // next pass finds the resolved value. A row that isn't found leaves null, and op then
        // counts as absent.
        if (pf::Value op = p.get("op"); op.isString() && op.toString().starts_with("配置:")) {
            std::optional<std::string> row = Util::getPeizhi(op.toString());
            p.set("op", row ? pf::Value(*row) : pf::Value::null());
        }
        // A library that is still loading skips the record for this pass only; the next pass that
        // shows the frame tries again.
        if (!lib.isObject() || !shown) continue;
        // Two ways to place an effect. Both a and b present mean a matrix: {a:1, b:0, x:10, y:5}
        // becomes matr {1, 0, 0, 1, 10, 5}. Otherwise scale, position and rotation get their
        // defaults. matr is built once, so changing a or x afterwards has no effect while matr is
        // there.
        if (p.has("a") && p.has("b")) {
            if (!p.has("matr"))
                p.set("matr", pf::Value::object({{"a", num(p, "a", 1)}, {"b", num(p, "b")}, {"c", num(p, "c")},
                                                 {"d", num(p, "d", 1)}, {"x", num(p, "x")}, {"y", num(p, "y")}}));
        } else {
            if (!p.has("s")) p.set("s", 1);
            if (!p.has("x")) p.set("x", 0);
            if (!p.has("y")) p.set("y", 0);
            if (!p.has("r")) p.set("r", 0);
        }
        // formatProperty relies on this default: an alpha of 1 gives way to the alpha set for the
        // whole library.
        if (!p.has("alpha")) p.set("alpha", 1);
        // These records make no clip here. The library and the record go to the listeners of
        // EVENT_MC_PROP, and the tables for kept or named effects aren't touched.
        if (has(p, "px") || has(p, "py") || has(p, "cNum") || flag(p, "hit")) {
            dispatchSafely(EVENT_MC_PROP, pf::Value::object({{"libObj", lib}, {"cfo", p}, {"e_o", e}}));
            continue;
        }
        std::shared_ptr<KMovieClip> kept;
        // A kept effect outlives the frame that made it, so its record first looks for the running
        // clip. An entry whose clip has been disposed is dropped, and a new clip is made below.
        if (flag(p, "fl") || flag(p, "isInMC") || has(p, "ht")) {
            if (Kept* k = findKept(p)) {
                if (k->mc && !k->mc->isDispose()) kept = k->mc;
                else std::erase_if(flD_, [&](const Kept& x) { return strictEquals(x.p, p); });
            }
        }
        if (kept) {
            // An fl effect is left running as it is. The isInMC and ht effects get their
            // placement, speed and parent set again on each pass, which is why setEffectProperty
            // must bear repeated calls.
            if (!flag(p, "fl")) setEffectProperty(p, kept);
            continue;
        }
        if (has(p, "reCreateTime")) {
            auto at = std::find_if(rcD_.begin(), rcD_.end(), [&](const auto& r) { return strictEquals(r.first, p); });
            // With a stamp of 1000 and a reCreateTime of 500, a pass at 1300 is skipped and one at
            // 1500 goes on. createEffect writes the stamp and a label change clears it.
            if (at != rcD_.end() && engineNow() - at->second < num(p, "reCreateTime")) continue;
        }
        if (has(p, "cName")) {
            const std::string cName = p.get("cName").toString();
            if (std::shared_ptr<KMovieClip> named = getEffectByName(cName)) {
                // A record with dispose is an order to end the effect of that name. When no such
                // effect is alive, the branch further down skips the record, so it never creates
                // one.
                if (flag(p, "dispose")) {
                    disposeEffect(named.get());
                    continue;
                }
                // The same library and symbol under the same name means the running clip is
                // reused. A different symbol ends the old clip and frees the name for the new one.
                if (strictEquals(named->libObj(), lib) && named->mcName() == e.get("mcName").toString()) {
                    if (named->stage() || named->parent()) {
                        // A clip that neither plays by itself nor was stopped is moved on from
                        // here and reported to the caller through stepped.
                        if (!named->isPlay() && !named->isStopped()) {
                            named->nextFrame(false);
                            stepped.push_back(named.get());
                        }
                        // Changed properties are applied in full; with equal ones, an f in the
                        // record still sends the clip back to that frame.
                        if (!checkEffectP(*named, p)) formatProperty(*named, p);
                        else if (has(p, "f")) named->gotoAndPlay(static_cast<int>(num(p, "f")));
                        continue;
                    }
                    // The clip is alive but no longer on display, so its name is freed and the
                    // code goes on to make a new one.
                    cEffectObj_.erase(cName);
                } else {
                    named->dispose();
                    cEffectObj_.erase(cName);
                }
            } else if (flag(p, "dispose")) {
                continue;
            }
        }
        // Null means there is nothing to finish: the symbol is missing, the name was already used,
        // or this clip or the new one was disposed meanwhile.
        std::shared_ptr<KMovieClip> made = createEffect(lib, e, p);
        if (!made) continue;
        // Comes after createEffect so that these values win over the library's and the record's.
        // The key is the name in the record, not the alias it resolved to.
        if (auto gp = aliasEffectProperty_.find(libKey); gp != aliasEffectProperty_.end()) {
            made->color(gp->second.get("col").toNumber());
            made->setAlpha(num(gp->second, "al", 1));
            if (gp->second.has("b")) {
                const std::string mode = Util::getBlendMode(gp->second.get("b").toString());
                if (pf::gpu::BlendMode::isRegistered(mode)) made->setBlendMode(mode);
            }
        }
        // A full-screen effect goes to the stage's origin and is stretched to the stage's size. It
        // plays by itself and ends with its pass, so it isn't added to stepped.
        if (pf::Value op = p.get("op"); op.isString() && op.toString().find("全屏特效") != std::string::npos) {
            made->play();
            if (pf::gpu::Stage* st = stage()) {
                made->completeDispose = true;
                made->setX(0);
                made->setY(0);
                st->addChild(made);
                made->setWidth(st->stageWidth());
                made->setHeight(st->stageHeight());
            }
        } else {
            stepped.push_back(made.get());
        }
    }
}

std::shared_ptr<KMovieClip> KMovieClip::createEffect(const pf::Value& lib, const pf::Value& e, const pf::Value& p) {
    if (isDispose_) return nullptr;
    const std::string mcName = e.get("mcName").toString();
    // Tested before the name is noted below, so that a missing symbol doesn't use up the effect's
    // cName.
    if (!lib.get("mcObjs").get(std::string_view(mcName)).isObject()) return nullptr;
    if (has(p, "cName")) {
        const std::string cName = p.get("cName").toString();
        // A name is made once until stopFld clears the set, even if its clip has ended by then.
        // This keeps a frame that shows repeatedly from restarting a finished effect.
        if (labelCNameCatch_.count(cName)) return nullptr;
        labelCNameCatch_.insert(cName);
    }
    // The new clip inherits this clip's way of handling blend modes, filters and volume. The
    // symbol's own blend modes are switched off when the record names one, and sound is off with
    // stopSound.
    Options o;
    o.isInSkeleton = isInSkeleton_;
    o.set_blendMode = setBlendMode_ && !has(p, "blendMode");
    o.isAutoSetFilters = isAutoSetFilters_;
    o.isPlaySound = !flag(p, "stopSound");
    o.initObj = pf::Value::object({{"maxEffectScale", maxEffectScale}, {"volumeScale", volumeScale_}});
    std::shared_ptr<KMovieClip> clip = create(lib, mcName, num(p, "s", 1), o);
    if (flag(p, "forceSync")) clip->isSyncParentFrame(true);
    // The library's own values go on first; setEffectProperty below can then override them from
    // the record.
    if (pf::Value gp = globalProperty(lib); gp.isObject()) {
        if (gp.has("b")) {
            const std::string mode = Util::getBlendMode(gp.get("b").toString());
            if (pf::gpu::BlendMode::isRegistered(mode)) clip->setBlendMode(mode);
        }
        if (gp.has("al")) clip->setAlpha(gp.get("al").toNumber());
    }
    // The clip and the frame's record share this object, which is how later passes find the clip
    // again by identity.
    clip->obj = p;
    p.set("mcType", "effect");
    effectClips_.push_back(clip);
    // The list holds weak references; dropping the dead ones at each creation keeps it from
    // growing with every effect ever made.
    std::erase_if(effectClips_, [](const auto& w) { return w.expired(); });
    if (flag(p, "fl") || flag(p, "isInMC") || has(p, "ht")) {
        // A kept effect starts at its start label, or failing that at its loop label. One with an
        // initialisation label isn't moved and plays from where it stands.
        if (!clip->getIsExistLabel("初始化")) {
            if (clip->getIsExistLabel("开始")) clip->gotoAndPlayLabel("开始");
            else if (clip->getIsExistLabel("循环")) clip->gotoAndPlayLabel("循环");
        }
        clip->play();
        flD_.push_back(Kept{p, clip});
    }
    // ht is the hold time; -1 sets no timer. As stopFld passes over ht records on a label change,
    // such a clip stays until it is disposed in some other way.
    if (has(p, "ht") && num(p, "ht") != -1) {
        // A record has at most one timer. If an older one fired, delayDisposeEffect would erase
        // the record's entry from ded_ and with it the id of the newer timer.
        auto pending = std::find_if(ded_.begin(), ded_.end(), [&](const auto& d) { return strictEquals(d.first, p); });
        if (pending != ded_.end()) {
            KSetTimeout::getInstance().clearTimeout(pending->second);
            ded_.erase(pending);
        }
        // Both references are weak, so a waiting timer keeps neither clip alive. self guards the
        // use of this; weakClip is tested in delayDisposeEffect.
        std::weak_ptr<KMovieClip> weakClip = clip;
        std::weak_ptr<pf::gpu::DisplayObject> self = sharedFromThis();
        const double id = KSetTimeout::getInstance().setTimeout(
            [self, this, weakClip, p] {
                if (self.expired()) return;
                delayDisposeEffect(weakClip, p);
            },
            num(p, "ht"));
        ded_.emplace_back(p, id);
    }
    // Sent before setEffectProperty, so listeners get the clip before the record's placement is
    // applied.
    if (has(p, "dape"))
        dispatchSafely(EVENT_PROP_KEEP, pf::Value::object({{"dape", p.get("dape")}, {"mc", pf::Value(clip)}}));
    // Starts the waiting time that effectPass checks. The stamp is renewed in place, so a record
    // has one entry.
    if (has(p, "reCreateTime") && !has(p, "cNum")) {
        auto at = std::find_if(rcD_.begin(), rcD_.end(), [&](const auto& r) { return strictEquals(r.first, p); });
        if (at != rcD_.end()) at->second = engineNow();
        else rcD_.emplace_back(p, engineNow());
    }
    // This sends events, and a listener may dispose the clip; the test after it keeps a dead clip
    // from reaching the caller.
    setEffectProperty(p, clip);
    if (clip->isDispose()) return nullptr;
    // Comes after setEffectProperty, so a col in the record wins over its color.
    formatEffectColor(*clip, p);
    // Has to follow setEffectProperty, which starts the clip playing and would undo the stop.
    if (flag(p, "initHidden")) {
        clip->stop();
        clip->noHiddenPlay = true;
        clip->setVisible(false);
    }
    // Bound trails are left out, as setEffectProperty has already listed those.
    if (has(p, "bind") && !flag(p, "ftx")) {
        BindEffect entry;
        entry.mc = clip;
        entry.p = p;
        bindEffectArr_.push_back(entry);
        // The listener holds a raw pointer because a shared one would make the clip own itself
        // through its own listener. The entry in bindEffectArr_ does own the clip, so it must go
        // when the clip is disposed.
        KMovieClip* raw = clip.get();
        clip->addEventListener(EVENT_MC_DISPOSE, [w = weakSelf(), this, raw](pf::gpu::Event&) {
            if (w.expired()) return;
            std::erase_if(bindEffectArr_, [raw](const BindEffect& b) { return b.mc.get() == raw; });
        });
        // Moves the clip to its bind point at once; otherwise it would sit at its unbound place
        // until the next flush.
        flushBindEffect();
    }
    return clip;
}

void KMovieClip::setEffectProperty(const pf::Value& p, const std::shared_ptr<KMovieClip>& clip) {
    // Runs at creation and again for kept effects, so listeners are added behind the flags
    // listensComplete_ and relaysAreas_. playSpeed counts only as a real number and multiplies
    // this clip's time scale: 2 with a playSpeed of 0.5 gives 1.
    const double speed = p.get("playSpeed").isNumber() ? p.get("playSpeed").toNumber() : 1;
    if (flag(p, "stopSound")) clip->isPlaySound(false);
    clip->timeScale(timeScale() * speed);
    formatProperty(*clip, p);
    if (has(p, "color")) clip->color(p.get("color").toNumber());
    // Inside means the effect becomes a child of this clip. formatProperty makes the same
    // distinction, so the two conditions must stay in step.
    const bool inside = isInEffectMC_ || flag(p, "isInMC");
    KMovieClip* raw = clip.get();
    // Ends the effect when its pass completes. The flag is shared with finDispose in
    // formatProperty, so one of the two adds the listener, not both.
    auto endOnPass = [this, raw] {
        if (raw->listensComplete_) return;
        raw->listensComplete_ = true;
        raw->addEventListener(EVENT_FRAME_COMPLETE, [w = weakSelf(), this, raw](pf::gpu::Event&) {
            if (w.expired()) return;
            disposeEffect(raw); 
        });
    };
    // An effect beside the clip ends in one of three ways: fl by a label change, ht by its timer,
    // and the rest when their pass completes.
    if (!flag(p, "fl") && !inside) {
        if (!has(p, "ht")) endOnPass();
        clip->play();
    }
    // An area event of the effect goes out from this clip as EVENT_EFFECT_AREA carrying the
    // effect. One that already comes as EVENT_EFFECT_AREA is passed on with its data unchanged, so
    // nested effects reach the outermost clip's listeners. movieOnly turns both off.
    if (!flag(p, "movieOnly") && !clip->relaysAreas_) {
        clip->relaysAreas_ = true;
        clip->addEventListener(EVENT_AREA, [w = weakSelf(), this, raw](pf::gpu::Event&) {
            if (w.expired()) return;
            effectAreaRelay(*raw); 
        });
        clip->addEventListener(EVENT_EFFECT_AREA,
                               [w = weakSelf(), this](pf::gpu::Event& ev) {
            if (w.expired()) return;
            dispatchSafely(EVENT_EFFECT_AREA, ev.data()); 
        });
    }
    if (inside) {
        if (flag(p, "isBack")) addChildAt(clip, 0);
        else addChild(clip);
        if (!clip->isPlay()) clip->play();
        if (flag(p, "completeDispose")) endOnPass();
    } else if (flag(p, "isFloor") && !has(p, "bind")) {
        if (flag(p, "ftx")) {
            std::shared_ptr<FollowTileX> trail = FollowTileX::create(clip, p, *this);
            ftxCatch_.push_back(trail);
            dispatchSafely(EVENT_ADD_EFFECT_FLOOR, pf::Value(std::static_pointer_cast<pf::gpu::DisplayObject>(trail)));
        } else {
            dispatchSafely(EVENT_ADD_EFFECT_FLOOR, pf::Value(clip));
        }
    } else if (flag(p, "isFloor")) {
        // The entry carries the trail and no mc, so flushBindEffect lets the trail move itself
        // instead of placing a clip.
        if (flag(p, "ftx")) {
            std::shared_ptr<FollowTileX> trail = FollowTileX::create(clip, p, *this);
            BindEffect entry;
            entry.ftx = trail;
            entry.p = p;
            bindEffectArr_.push_back(entry);
            dispatchSafely(EVENT_ADD_EFFECT_FLOOR, pf::Value(std::static_pointer_cast<pf::gpu::DisplayObject>(trail)));
        }
    } else if (pf::gpu::DisplayObjectContainer* holder = parent()) {
        // isBack puts the effect just behind this clip: with the clip at index 3 the effect takes
        // 3 and the clip moves to 4. The max covers an index below zero.
        const int at = holder->getChildIndex(this);
        if (flag(p, "isBack")) holder->addChildAt(clip, std::max(at, 0));
        else holder->addChild(clip);
    }
    if (!flag(p, "isInMC")) dispatchSafely(EVENT_ADD_MOVIE_CLIP, pf::Value(clip));
    // The life span isn't timed here; listeners get the clip and the record.
    if (has(p, "killTime"))
        dispatchSafely(EVENT_KILL_EFFECT, pf::Value::object({{"mc", pf::Value(clip)}, {"p", p}}));
    if (has(p, "name") || has(p, "cName")) nameListener(clip, 100);
}

// Names the base class so that no override in this class is used: the result is the plain
// placement of this clip in its parent.
pf::gpu::Matrix KMovieClip::ownMatrix() const { return DisplayObject::transformationMatrix(); }

// Applies a record to an effect. With isFollow it sets the placement again and returns before
// flips, alpha, names and listeners, which were dealt with in the first call.
void KMovieClip::formatProperty(KMovieClip& effect, const pf::Value& p, bool isFollow) {
    effect.effectP = p;
    pf::Value matr = p.get("matr");
    if (matr.isObject()) {
        pf::gpu::Matrix m{num(matr, "a", 1), num(matr, "b"), num(matr, "c"), num(matr, "d", 1), num(matr, "x"),
                          num(matr, "y")};
        // A library with an input scale has its matrix shrunk by that factor, but not the
        // position: inputScale 2 turns a from 1 into 0.5 and leaves tx as it is.
        const double input = num(effect.libObj().get("inputScale").isNumber() ? effect.libObj() : pf::Value::object(),
                                 "inputScale", 1);
        if (1 / input != 1) {
            const double k = 1 / input;
            m = pf::gpu::Matrix{m.a * k, m.b * k, m.c * k, m.d * k, m.tx, m.ty};
        }
        effect.transformationMatrix(m);
    } else {
        // Reset first, because a kept effect comes through here repeatedly and a flip or skew from
        // an earlier call would otherwise remain.
        effect.transformationMatrix(pf::gpu::Matrix{});
        effect.DisplayObject::setX(num(p, "x"));
        effect.DisplayObject::setY(num(p, "y"));
        effect.setRotation(num(p, "r"));
        effect.scale(num(p, "s", 1));
    }
    effect.reverse_ = p.get("reverse").isBoolean() && p.get("reverse").toBoolean();
    if (has(p, "f")) {
        const int f = static_cast<int>(num(p, "f"));
        // Held to the last frame: f 15 in a clip of 10 frames goes to 9, and a clip without frames
        // goes to 0.
        effect.gotoAndPlay(std::min(f, std::max(effect.totalFrame() - 1, 0)));
    }
    if (isFollow) {
        pf::gpu::Matrix m = effect.DisplayObject::transformationMatrix();
        // Places the effect relative to this clip and then carries it into the parent's space,
        // with this clip's present matrix.
        m.concat(ownMatrix());
        effect.transformationMatrix(m);
        return;
    }
    // The scale was rebuilt from the record above, so a repeated call negates the same starting
    // value and doesn't flip back and forth.
    if (flag(p, "flipHorizintal")) effect.setScaleX(-effect.scaleX());
    if (flag(p, "flipVertical")) effect.setScaleY(-effect.scaleY());
    KMovieClip* raw = &effect;
    // Shares its flag with endOnPass in setEffectProperty, so the effect gets one such listener.
    if (flag(p, "finDispose") && !raw->listensComplete_) {
        raw->listensComplete_ = true;
        raw->addEventListener(EVENT_FRAME_COMPLETE, [w = weakSelf(), this, raw](pf::gpu::Event&) {
            if (w.expired()) return;
            disposeEffect(raw); 
        });
    }
    // An alpha of 1 is taken as not set when the library has its own al. With a library al of 0.5,
    // alpha 1 leaves 0.5, while alpha 0.8 sets 0.8.
    pf::Value gp = globalProperty(effect.libObj());
    const bool globalAlpha = gp.isObject() && gp.has("al");
    if (has(p, "al")) {
        if (!(globalAlpha && num(p, "alpha", 1) == 1)) effect.setAlpha(num(p, "al"));
    } else if (has(p, "alpha")) {
        if (!(globalAlpha && num(p, "alpha") == 1)) effect.setAlpha(num(p, "alpha"));
    }
    // From here on getEffectByName finds the clip. A named effect also ends with its pass, unless
    // labelDispose is set.
    if (has(p, "cName")) {
        if (auto self = std::dynamic_pointer_cast<KMovieClip>(effect.sharedFromThis()))
            cEffectObj_[p.get("cName").toString()] = self;
        if (!flag(p, "labelDispose")) effect.completeDispose = true;
    }
    if (has(p, "name")) effect.setName(p.get("name").toString());
    else if (has(p, "cName")) effect.setName(p.get("cName").toString());
    if (has(p, "blendMode")) {
        const std::string mode = p.get("blendMode").toString();
        // An unregistered mode is ignored and the clip keeps the one it had.
        if (pf::gpu::BlendMode::isRegistered(mode)) effect.setBlendMode(mode);
    }
    // The record's values are relative to this clip, but the effect lies in the parent, so this
    // clip's matrix is added. With this clip at x 100 and scale 2, an effect at x 10 lands at 120.
    // A child gets this from the display tree and is left as it is.
    if (!isInEffectMC_ && !flag(p, "isInMC")) {
        pf::gpu::Matrix m = effect.DisplayObject::transformationMatrix();
        m.concat(ownMatrix());
        effect.transformationMatrix(m);
    } else if (has(p, "ff")) {
        effect.gotoAndPlay(static_cast<int>(num(p, "ff")));
    }
    if (flag(p, "isFollow")) {
        // Kept effects pass here again, so the list is searched first; a clip listed twice would
        // be placed twice on each follow.
        const bool listed = std::any_of(followArr_.begin(), followArr_.end(),
                                        [&](const FollowEffect& f) { return f.mc.lock().get() == &effect; });
        if (!listed) followArr_.push_back(FollowEffect{std::dynamic_pointer_cast<KMovieClip>(effect.sharedFromThis()), p});
    }
}

bool KMovieClip::checkEffectP(const KMovieClip& effect, const pf::Value& p) const {
    if (effect.effectP.isNullish() && p.isNullish()) return true;
    std::shared_ptr<pf::Object> mine = p.asObject();
    if (!mine || !effect.effectP.isObject()) return false;
    // Compares in one direction: a key that only the clip's current record has goes unnoticed.
    // matr is left out because it is an object compared by identity, and two records with equal
    // matrices would differ.
    for (const auto& [key, value] : *mine) {
        if (key == "matr") continue;
        if (!strictEquals(effect.effectP.get(std::string_view(key)), value)) return false;
    }
    return true;
}

void KMovieClip::formatEffectColor(KMovieClip& clip, const pf::Value& p) {
    pf::Value col = p.get("col");
    // Three forms are tried in turn: a number, a string that reads as a number, and otherwise the
    // name of a script function.
    if (col.isNumber()) {
        clip.color(col.toNumber());
    } else if (col.isString() && !std::isnan(col.toNumber()) && !col.toString().empty()) {
        clip.color(col.toNumber());
    } else if (col.isString() && eck && kobj.isObject()) {
        // The name of a function of this clip's scripts that gives the tint.
        try {
            const pf::Value fun = kobj.get(std::string_view(col.toString()));
            if (fun.isFunction()) {
                const pf::Value tint = fun.call();
                if (tint.isNumber() && !std::isnan(tint.toNumber())) clip.color(tint.toNumber());
            }
        } catch (const std::exception&) {
        }
    }
    // The new filter replaces the old one, and nothing of the old adjustments is carried over. The
    // order of the four calls matters, since each one works on the matrix left by the one before.
    if (has(p, "bri") || has(p, "co") || has(p, "hu") || has(p, "sa")) {
        if (clip.filter()) clip.filter()->dispose();
        auto cm = std::make_shared<pf::gpu::ColorMatrixFilter>();
        if (has(p, "bri")) cm->adjustBrightness(num(p, "bri"));
        if (has(p, "co")) cm->adjustContrast(num(p, "co"));
        if (has(p, "hu")) cm->adjustHue(num(p, "hu"));
        if (has(p, "sa")) cm->adjustSaturation(num(p, "sa"));
        clip.setFilter(cm);
    }
}

void KMovieClip::effectAreaRelay(KMovieClip& from) {
    // The effect itself is the event's data, so listeners know which clip has the area.
    if (auto self = from.sharedFromThis()) dispatchSafely(EVENT_EFFECT_AREA, pf::Value(self));
}

// ----- follow -----

void KMovieClip::formatFollow() {
    // Goes backwards, so erasing an entry doesn't shift those still to come. The size is checked
    // again each time because placing an effect can run code that shortens the list.
    for (std::size_t k = followArr_.size(); k-- > 0;) {
        if (k >= followArr_.size()) continue;
        std::shared_ptr<KMovieClip> mc = followArr_[k].mc.lock();
        // A clip that was freed or taken off display is forgotten; nothing is disposed here.
        if (!mc || !mc->parent()) {
            followArr_.erase(followArr_.begin() + static_cast<std::ptrdiff_t>(k));
            continue;
        }
        try {
            formatProperty(*mc, followArr_[k].p, true);
        } catch (const std::exception&) {
        }
    }
}

// ----- bind points -----

pf::Value KMovieClip::getBindData(const std::string& bind, int frameIndex) const {
    // The table goes from frame index to bind name to point. A frameIndex of -1 means the current
    // frame, and a gap at any level gives null.
    pf::Value info = mcObj_.isNullish() ? pf::Value::null() : mcObj_.get("effectMoveInfo");
    if (info.isNullish()) return pf::Value::null();
    pf::Value frame = info.get(pf::Value(frameIndex == -1 ? currFrame_ : frameIndex));
    pf::Value point = frame.isNullish() ? pf::Value::null() : frame.get(std::string_view(bind));
    return point.isObject() ? point : pf::Value::null();
}

void KMovieClip::flushBindEffect() {
    if (bindEffectArr_.empty()) return;
    pf::Value info = mcObj_.isNullish() ? pf::Value::null() : mcObj_.get("effectMoveInfo");
    if (info.isNullish()) return;
    pf::Value frame = info.get(pf::Value(currFrame_));
    const bool hasPoints = frame.isObject();
    // Backwards and with a repeated size check: disposeBind removes entry k, and the dispose
    // listener from createEffect may remove others during the same call.
    for (std::size_t k = bindEffectArr_.size(); k-- > 0;) {
        if (k >= bindEffectArr_.size()) continue;
        BindEffect& entry = bindEffectArr_[k];
        // In a frame without points, bound effects stay where they are. Those with bindDispose
        // end, as do entries that carry no clip, particle or trail.
        if (!hasPoints) {
            if (flag(entry.p, "bindDispose") || (!entry.mc && !entry.isP && !entry.ftx)) disposeBind(k);
            continue;
        }
        pf::Value point = frame.get(std::string_view(entry.p.get("bind").toString()));
        if (!point.isObject()) {
            // The frame has points, but not this one. A clip or particle waits unless bindDispose
            // is set; a trail ends in either case, unlike in a frame without any points.
            if (flag(entry.p, "bindDispose") || !entry.mc) {
                if (!entry.isP || flag(entry.p, "bindDispose")) disposeBind(k);
            }
            continue;
        }
        if (entry.mc) {
            KMovieClip& mc = *entry.mc;
            const double px = num(point, "x"), py = num(point, "y");
            if (flag(entry.p, "forceBind")) {
                mc.DisplayObject::setX(px);
                mc.DisplayObject::setY(py);
            } else {
                // The distance between the effect and its point is measured once and then kept. An
                // effect at x 130 with its point at 100 has tx 30, so when the point moves to 150
                // the effect goes to 180. forceBind drops the distance and sits on the point.
                if (!entry.measured) {
                    entry.measured = true;
                    entry.tx = mc.x() - px;
                    entry.ty = mc.y() - py;
                    entry.srcW = mc.width();
                }
                mc.DisplayObject::setX(px + entry.tx);
                mc.DisplayObject::setY(py + entry.ty);
            }
            mc.setRotation(num(point, "r"));
            if (point.has("al")) mc.setAlpha(num(point, "al"));
            // Stretches the effect to the point's width: w 50 against a source width of 100 gives
            // scale 0.5. The source width is taken before the first stretch, or the scale would
            // feed back into itself. With forceBind nothing was measured above, so it is taken
            // here; a width of 0 is never divided by.
            if (flag(entry.p, "bindW")) {
                if (entry.srcW == 0 && !entry.measured) entry.srcW = mc.width();
                if (entry.srcW != 0) mc.setScaleX(num(point, "w") / entry.srcW);
            }
        } else if (entry.ftx) {
            entry.ftx->flushMove();
        } else if (entry.isP) {
            auto emitter = std::make_shared<KParticle>();
            addChild(emitter);
            const pf::Value p = entry.p;
            // Splitting and floor setup need a running emitter and are skipped when start fails.
            if (emitter->start(p, this)) {
                if (flag(p, "split")) splitDisplayParent(emitter);
                if (flag(p, "checkFloor")) setParticleFloor(*emitter);
            }
        }
    }
}

void KMovieClip::disposeBind(std::size_t i) {
    // Copied and erased before ending: the copy keeps the clip alive, and the dispose listener,
    // which edits the same vector, finds the entry already gone. A particle entry is just dropped.
    BindEffect entry = bindEffectArr_[i];
    bindEffectArr_.erase(bindEffectArr_.begin() + static_cast<std::ptrdiff_t>(i));
    if (entry.mc) endWithLabel(entry.mc, false);
    else if (entry.ftx) entry.ftx->delayDispose();
}

// ----- ending -----

void KMovieClip::endWithLabel(const std::shared_ptr<KMovieClip>& clip, bool finFirst) {
    // Picks the closing label. finFirst prefers the end label and otherwise the destroy label
    // comes first, with the other as substitute: a clip with just the end label plays it either
    // way. Without both, the effect is disposed at once.
    const char* first = finFirst ? "结束" : "销毁";
    const char* second = finFirst ? "销毁" : "结束";
    const char* label = clip->getIsExistLabel(first) ? first : clip->getIsExistLabel(second) ? second : nullptr;
    if (!label) {
        disposeEffect(clip.get());
        return;
    }
    // A clip already in its closing label isn't sent back to its start, so a second call doesn't
    // prolong the ending.
    if (clip->getCurrLabel() != label) clip->gotoAndPlayLabel(label);
    KMovieClip* raw = clip.get();
    raw->addEventListener(EVENT_FRAME_COMPLETE, [w = weakSelf(), this, raw](pf::gpu::Event&) {
            if (w.expired()) return;
            disposeEffect(raw); 
        });
}

void KMovieClip::disposeEffect(KMovieClip* clip) {
    if (!clip) return;
    // The entry in flD_ may be the last owner, and erasing it would free the clip before dispose
    // is called.
    std::shared_ptr<pf::gpu::DisplayObject> keep = clip->sharedFromThis();
    for (auto it = cEffectObj_.begin(); it != cEffectObj_.end(); ++it) {
        if (it->second.lock().get() == clip) {
            cEffectObj_.erase(it);
            break;
        }
    }
    // The tables are cleared before dispose, so code that runs during disposal no longer finds the
    // clip as kept, named or following. Bound entries are removed by their own dispose listener.
    std::erase_if(flD_, [clip](const Kept& k) { return k.mc.get() == clip; });
    for (std::size_t k = followArr_.size(); k-- > 0;) {
        if (followArr_[k].mc.lock().get() == clip) {
            followArr_.erase(followArr_.begin() + static_cast<std::ptrdiff_t>(k));
            break;
        }
    }
    clip->dispose();
}

void KMovieClip::delayDisposeEffect(const std::weak_ptr<KMovieClip>& weakClip, const pf::Value& p) {
    // The timer has fired, so its id is dropped even if the clip is already gone.
    std::erase_if(ded_, [&](const auto& d) { return strictEquals(d.first, p); });
    std::shared_ptr<KMovieClip> clip = weakClip.lock();
    if (!clip || clip->isDispose()) return;
    // Forgotten before the closing label plays, so that the next pass makes a new clip instead of
    // reusing the one that is ending.
    std::erase_if(flD_, [&](const Kept& k) { return strictEquals(k.p, p); });
    endWithLabel(clip, false);
}

void KMovieClip::stopFld(bool disposing) {
    // A copy, because disposeEffect and the erase below both change flD_.
    std::vector<Kept> kept = flD_;
    for (const Kept& k : kept) {
        if (!k.mc || k.mc->isDispose()) continue;
        // These end with their own pass, so a label change doesn't cut them short.
        if (flag(k.p, "finDispose") || flag(k.p, "completeDispose")) continue;
        // When this clip goes away there is no time for a closing label. This comes before the ht
        // test, so timed effects end here too.
        if (disposing) {
            disposeEffect(k.mc.get());
            continue;
        }
        if (has(k.p, "ht")) continue;
        std::erase_if(flD_, [&](const Kept& x) { return x.mc == k.mc; });
        endWithLabel(k.mc, true);
    }
    // Lets named effects be made again under the next label.
    labelCNameCatch_.clear();
}

void KMovieClip::onLabelChange() {
    // Following effects keep their last place and are no longer moved along. Clearing rcD_ lets
    // records with a reCreateTime fire at once under the new label.
    followArr_.clear();
    rcD_.clear();
    hiddenImgLV_.reset();
    daoguangMcName.clear();
    if (!flD_.empty()) stopFld();
}

// ----- frame particles -----

std::vector<pf::Value> KMovieClip::frameEntries(std::string_view table) const {
    std::vector<pf::Value> entries;
    // Gives the current frame's entries from last to first, in a list of its own, so callers can
    // loop over it while events change the clip. Entries that aren't objects are dropped.
    if (std::shared_ptr<pf::Array> list = frameInfoList(table))
        for (auto it = list->items().rbegin(); it != list->items().rend(); ++it)
            if (it->isObject()) entries.push_back(*it);
    return entries;
}

void KMovieClip::frameMeo() {
    // Both hooks are optional; without either of them, or off the stage, there is nothing to
    // displace.
    if (!stage() || !Util::showDisplacement || !Util::sceneMonsterLayer) return;
    for (const pf::Value& entry : frameEntries("meo")) {
        if (isDispose_) return;
        if (entry.has("showCon") && !checkIsShowEffect(entry)) continue;
        // Without a scene the entry is skipped.
        pf::gpu::DisplayObject* layer = Util::sceneMonsterLayer();
        if (!layer) continue;
        // The entry's x and y are in this clip's space; they go through global coordinates into
        // the space of the layer.
        const pf::gpu::Point p =
            layer->globalToLocal(localToGlobal(pf::gpu::Point{num(entry, "x", 0), num(entry, "y", 0)}));
        Util::showDisplacement(p, num(entry, "ts", 10), num(entry, "time", 1), num(entry, "size", 200));
    }
}

void KMovieClip::framePeo(std::vector<KMovieClip*>&) {
    if (!stage()) return;
    // The particle-description systems come first, so emitters added below lie in front of them.
    framePeo2();
    for (const pf::Value& entry : frameEntries("peo")) {
        if (isDispose_) return;
        // The emitter takes its textures from the clip's library (given
        // with the clip, not written into the shared record, which the
        // library holds: a record holding its library would never be freed).
        if (!has(entry, "id")) continue;
        if (entry.has("showCon") && !checkIsShowEffect(entry)) continue;
        const std::string id = entry.get("id").toString();
        // Such entries are gathered once each in movePeoCatch_ and make no emitter here. This
        // happens before the particle switch is tested, so they are gathered even with particles
        // off.
        if (flag(entry, "fmove")) {
            if (std::none_of(movePeoCatch_.begin(), movePeoCatch_.end(),
                             [&](const pf::Value& v) { return strictEquals(v, entry); }))
                movePeoCatch_.push_back(entry);
            continue;
        }
        if (!Util::isShowParticle()) continue;
        std::shared_ptr<KParticle> emitter;
        for (const auto& child : children()) {
            if (child->name() == id) {
                emitter = std::dynamic_pointer_cast<KParticle>(child);
                if (emitter) break;
            }
        }
        // A split emitter kept with fld may no longer be among the children, so it is looked up by
        // id in its own table. Without this a second one would be made on each pass.
        if (!emitter) {
            auto kept = splitParentCatch_.find(id);
            if (kept != splitParentCatch_.end()) emitter = kept->second.lock();
        }
        const bool isNew = !emitter;
        if (isNew) {
            emitter = std::make_shared<KParticle>();
            emitter->setName(id);
            addChild(emitter);
            dispatchSafely(EVENT_MC_NAME, pf::Value(std::static_pointer_cast<pf::gpu::DisplayObject>(emitter)));
            nameListener(emitter, 0);
            // The entry holds the record and no emitter; flushBindEffect makes one when the frame
            // has the point.
            if (has(entry, "bind")) {
                BindEffect b;
                b.p = entry;
                b.isP = true;
                bindEffectArr_.push_back(b);
            }
        }
        // start is called for an emitter that was found as well as for a new one, so the record is
        // applied each time its frame shows.
        if (emitter->start(entry, this) && flag(entry, "split")) {
            splitDisplayParent(emitter);
            if (isNew && flag(entry, "fld")) {
                splitParentCatch_[id] = emitter;
                KParticle* raw = emitter.get();
                emitter->addEventListener(KParticle::EVENT_MC_DISPOSE, [w = weakSelf(), this, id, raw](pf::gpu::Event&) {
                    if (w.expired()) return;
                    auto at = splitParentCatch_.find(id);
                    // Compares the emitter as well as the id, so that a late disposal doesn't
                    // remove a newer emitter stored under the same id.
                    if (at != splitParentCatch_.end() && at->second.lock().get() == raw) splitParentCatch_.erase(at);
                });
            }
            if (isNew && flag(entry, "flm")) followPeo_.push_back(emitter);
        }
        if (isNew && flag(entry, "checkFloor")) setParticleFloor(*emitter);
    }
}

// ----- frame particle-description systems -----

std::shared_ptr<pf::Array> KMovieClip::frameInfoList(std::string_view table) const {
    // `frameInfo` keeps, beside the frames' info records, the tables of
    // frame index -> list.
    if (!frameInfo_.isObject()) return nullptr;
    // A table or frame that is missing ends in a null list, which callers read as nothing to do.
    return frameInfo_.get(table).get(pf::Value(currFrame_)).asArray();
}

void KMovieClip::framePeo2() {
    std::shared_ptr<pf::Array> list = frameInfoList("peo2");
    if (!list) return;
    const std::vector<pf::Value> entries = list->items();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const pf::Value& entry = *it;
        if (!entry.isObject() || !has(entry, "id")) continue;
        const std::string id = entry.get("id").toString();
        // The id doubles as the child's name: a system that is still a child keeps running and
        // isn't made again.
        if (getChildByName(id)) continue;
        std::shared_ptr<KPDParticleSystem> pd = KPDParticleSystem::create(libObj_, entry.get("libName").toString());
        pd->setName(id);
        pd->setTouchable(DisplayObject::touchable());
        pd->setX(num(entry, "x"));
        pd->setY(num(entry, "y"));
        if (has(entry, "s")) pd->setScale(num(entry, "s"));
        // The record gives degrees and the system takes radians: 90 becomes about 1.571.
        if (has(entry, "r")) pd->setRotation(num(entry, "r") * M_PI / 180);
        if (has(entry, "b")) {
            const std::string mode = Util::getBlendMode(entry.get("b").toString());
            if (pf::gpu::BlendMode::isRegistered(mode)) pd->setBlendMode(mode);
        }
        // The flip follows setScale and sets the sign outright, so the result is negative whatever
        // sign the record's scale had: s -2 with fh still gives -2.
        if (flag(entry, "fh")) pd->setScaleX(-std::abs(pd->scaleX()));
        if (flag(entry, "fv")) pd->setScaleY(-std::abs(pd->scaleY()));
        addChild(pd);
        // Sent after addChild, so listeners find the system already in the tree under its name.
        dispatchSafely(EVENT_MC_NAME, pf::Value(std::static_pointer_cast<pf::gpu::DisplayObject>(pd)));
        nameListener(pd, 0);
    }
}
