// KGameSprite: effect strings. Content writes effects as pairs of a key,
// ":" and a value joined by ",". Two dialects: the lasting-effect string
// (`showEffectByString`: an effect held on the sprite for a time or a
// number of showings, a stun or a bind) and the effect-sprite string
// (`playEffectByStr`: short-lived sprites spawned at a point or across an
// area, falling rocks or sparks, which may hit). Both may name a row of the
// parameter table ("配置:" and the row name) instead of the text.
#include <cmath>
#include <numbers>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/MovieHelpers.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/BufferRunner.h"
#include "fight/sprite/KGameSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "hanzi/PinYinUtil.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

// Used in both directions: playEffectDAPE recognises a row reference by it, and showEffectByString
// puts it before a row name so that parseEffect resolves the row.
constexpr std::string_view kPeizhi = "配置:";
// 0xFFFFFF, taken when the string gives no readable "叠加颜色".
constexpr double kWhite = 16777215;

// A number of the string; absent or unreadable: NaN.
double numOf(const Value& v) {
    // NaN keeps "not given" apart from a written 0. Callers test for it and choose their own
    // default, so a new caller must do the same before calculating with the result.
    if (v.isNullish()) return KGameSprite::NaN;
    const std::string text = v.toString();
    if (text.empty()) return KGameSprite::NaN;
    return v.toNumber();
}

// The object test comes first, so a null property map can be asked without a check by the caller.
bool has(const Value& o, std::string_view key) { return o.isObject() && o.has(key); }

// The answer for "nothing to hold". playEffectDAPE tells it from an effect description by the
// presence of "ret", and reads true as "this alternative took effect".
Value retOf(bool ret) { return Value::object({{"ret", ret}}); }

// Keys the runner and the clip read from the string as they are.
bool isPropertyKey(const std::string& key, const Value& value) {
    // A key that is missing here can be taken for a clip name in showEffectByString: an unlisted
    // "foo:bar" means symbol "bar" of the library named after "foo". A new property therefore has
    // to be added to this list.
    static const char* const names[] = {"霸体", "行走速率", "攻击力", "防御力", "属性", "免疫", "取消属性", "攻击判定",
                                        "挨打动作", "延迟", "b", "al", "ss", "缩放", "方向", "gs", "ho"};
    if (value.isNullish()) return true;
    if (key.starts_with("恢复")) return true;
    for (const char* n : names)
        if (key == n) return true;
    return false;
}

// The string parsed with "," (a leading "配置:" resolved); null when the
// parameter row is missing.
Value parseEffect(const Value& text) {
    // An absent text gives an empty object, not null, so the caller goes on with its defaults
    // instead of stopping as it does for a missing row.
    if (text.isNullish()) return Value::object();
    return Util::formatParams(std::string_view(text.toString()), ",");
}

Value hostOf(KGameSprite* s) {
    if (!s) return Value::null();
    return Value(std::static_pointer_cast<pf::Host>(std::static_pointer_cast<KGameSprite>(s->sharedFromThis())));
}

}  // namespace

// Narrows the string step by step: nested text, chance, condition, stun, bind, and last the clip
// with its properties. With playType 0 the effect starts at once; with 1 an unconditional effect
// is only described and returned, for playEffectDAPE to play later; with 2 unconditional effects
// are refused. An effect whose condition holds starts in each of these modes. The answer is null
// for a missing row, {"ret": bool}, or an object to be held.
Value KGameSprite::showEffectByString(const Value& dapeIn, int playType, KGameSprite* gs, const Value& ho,
                                      const Value& km) {
    Value o = parseEffect(dapeIn);
    if (o.isNullish()) return Value::null();
    double delay = numOf(o.get("延迟"));
    // The outer delay wins and the nested one only fills a gap: 300 outside and 500 inside gives
    // 300, while 0 or nothing outside gives 500.
    const auto innerDelay = [&delay](const Value& parsed) {
        if (std::isnan(delay) || delay == 0) delay = numOf(parsed.get("延迟"));
    };
    if (has(o, "特效")) {
        // The nested text replaces the whole object, so of the outer keys only the delay, read
        // above, survives.
        o = parseEffect(o.get("特效"));
        if (o.isNullish()) return Value::null();
        innerDelay(o);
    } else if (!o.get("配置").isNullish()) {
        o = parseEffect(Value(std::string(kPeizhi) + o.get("配置").toString()));
        if (o.isNullish()) return Value::null();
        innerDelay(o);
    }
    if (has(o, "概率")) {
        const double chance = numOf(o.get("概率"));
        // A lost roll answers false, which lets playEffectDAPE go on to the next alternative.
        if (std::isnan(chance) || !Util::randomProbability(static_cast<int>(chance))) return retOf(false);
        // Removed because the entry loop below would otherwise take "概率" for the name of a clip.
        // The same holds for "条件".
        o.remove(Value("概率"));
    }
    bool conditional = false;
    if (has(o, "条件")) {
        conditional = true;
        const std::string con = o.get("条件").toString();
        o.remove(Value("条件"));
        if (con.starts_with("属性") && !checkKeepProperty(con.substr(std::string_view("属性").size())))
            return retOf(false);
    } else if (playType == 2) {
        // Mode 2 means that a conditional alternative has already taken effect, so one without a
        // condition no longer counts.
        return retOf(false);
    }
    if (has(o, "眩晕")) {
        // The parsed object itself is returned. playEffectDAPE finds the "眩晕" key in it and stuns
        // only if this alternative is still held at the end.
        if (!conditional && playType != 0) return o;
        xuanyun(numOf(o.get("眩晕")));
        return retOf(true);
    }
    if (has(o, "束缚逻辑")) {
        if (!conditional && playType != 0) return o;
        bindLogicByObj(o, gs);
        // Answers false although the bind was made, so in playEffectDAPE a conditional bind
        // neither drops the held effect nor shuts out the unconditional ones.
        return retOf(false);
    }

    // Stays null until the first key is set, so an effect without properties hands on null and not
    // an empty object.
    Value property = Value::null();
    const auto prop = [&property](const std::string& key, const Value& v) {
        if (!property.isObject()) property = Value::object();
        property.set(std::string_view(key), v);
    };
    double speed = 1, color = kWhite, keepTime = 0;
    int keepNum = 0;
    Value lib = Value::null();
    std::string symbol;
    bool named = false;
    if (auto* entries = o.objectPtr()) {
        // The first entry that is neither a setting nor a property names the clip, and later ones
        // of that kind are ignored. In "燃烧:火焰,持续时间:3000,霸体:1" the symbol is "火焰" from the library
        // named by the pinyin of "燃烧", keepTime is 3000, and "霸体" goes into the property map.
        for (const auto& [key, value] : *entries) {
            if (key == "速率") speed = numOf(value);
            else if (key == "叠加颜色") color = numOf(value);
            else if (key == "持续次数") keepNum = static_cast<int>(numOf(value));
            else if (key == "持续间隔时间" || key == "持续时间") keepTime = numOf(value);
            else if (!km.isNullish() || isPropertyKey(key, value)) prop(key, value);
            else if (!named) {
                named = true;
                const std::string text = value.toString();
                // A key without a value is a symbol of this sprite's own library, so no library
                // name is built and nothing has to be loaded.
                if (text.empty()) {
                    lib = libObj();
                    symbol = key;
                    continue;
                }
                const std::string libName = PinYinUtil::toPinyin(key);
                symbol = text;
                lib = KAssetManager::getInstance().getLibObj(libName + ".kmc");
                if (lib.isNullish()) {
                    // Loaded from the effect folder; the string runs again then.
                    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
                    // Carried through the loader and handed back as `cs`. It holds the text as it
                    // was given, not the parsed object, from which keys have been removed by now.
                    const Value args = Value::object(
                        {{"dape", dapeIn}, {"playType", playType}, {"gs", hostOf(gs)}, {"ho", ho}});
                    KAssetManager& assets = KAssetManager::getInstance();
                    assets.addLoad(libName + ".kmc", Value("effect"),
                                   pf::Fn::make([weak](const Value& loaded, const Value& cs) {
                                       auto self = std::static_pointer_cast<KGameSprite>(weak.lock());
                                       // The load can end after the sprite is gone or without a
                                       // library; both end the matter here.
                                       if (!self || loaded.isNullish() || self->isDisposing()) return;
                                       auto attacker = std::dynamic_pointer_cast<KGameSprite>(cs.get("gs").asHost());
                                       self->showEffectByString(cs.get("dape"), cs.get("playType").toInt32(),
                                                                attacker.get(), cs.get("ho"));
                                   }),
                                   args);
                    assets.loadStart();
                    return retOf(true);
                }
            }
        }
    }
    // Unreadable numbers fall back to the neutral values: normal speed, white and no time.
    if (std::isnan(speed)) speed = 1;
    if (std::isnan(color)) color = kWhite;
    if (std::isnan(keepTime)) keepTime = 0;
    // Set after the loop, so the real objects replace whatever text the string gave under "gs" or
    // "ho", both of which pass as property keys.
    if (gs) prop("gs", hostOf(gs));
    if (!ho.isNullish()) prop("ho", ho);

    const bool now = std::isnan(delay) || delay == 0;
    std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
    // Everything is taken by value because the timer may fire long after this call has returned.
    // The sprite is held weakly, so a waiting effect does not keep it alive. Without a timer
    // instance a delayed effect is dropped.
    const auto run = [weak, now, delay](Value libObj, std::string mc, int n, double t, double sp, double col,
                                        Value property, Value clip) {
        auto self = std::static_pointer_cast<KGameSprite>(weak.lock());
        if (!self) return;
        if (now) return self->playEffectLogic(libObj, mc, n, t, sp, col, property, clip);
        if (KSetTimeout* timer = KSetTimeout::instance())
            timer->setTimeout(
                [weak, libObj, mc, n, t, sp, col, property, clip] {
                    if (auto s = std::static_pointer_cast<KGameSprite>(weak.lock()))
                        s->playEffectLogic(libObj, mc, n, t, sp, col, property, clip);
                },
                delay);
    };
    // The caller brought its own clip, so no library or symbol is needed and the keys that would
    // have named one have gone into the property map.
    if (!km.isNullish()) {
        run(Value::null(), {}, keepNum, keepTime, speed, color, property, km);
        return retOf(false);
    }
    // A string of settings and properties alone, such as "霸体:1,持续时间:2000", still needs a clip to
    // carry it, so the empty one from the common effect library is used.
    if (!named) {
        lib = KAssetManager::getInstance().getLibObj("effect.kmc");
        symbol = "空Buffer效果";
    }
    if (lib.isNullish()) return retOf(false);
    if (conditional || playType == 0) {
        run(lib, symbol, keepNum, keepTime, speed, color, property, Value::null());
        return retOf(true);
    }
    // Nothing has been played yet. playEffectDAPE reads these fields back by name, so the keys
    // have to agree in both methods.
    return Value::object({{"eObj", lib},
                          {"mcStr", symbol},
                          {"keepNum", keepNum},
                          {"keepTime", keepTime},
                          {"speed", speed},
                          {"color", color},
                          {"property", property}});
}

// Tries the alternatives between ";" from last to first. An unconditional one is held and replaced
// by the next one to its left; a conditional one that takes effect drops the held one and refuses
// unconditional ones from there on. With "U1;C;U2", U2 is held first; if C plays, nothing else
// follows, and if C fails, U1 replaces U2 and is played after the loop.
void KGameSprite::playEffectDAPE(const Value& h_o, KGameSprite* gs, const Value& ho) {
    if (!h_o.isObject() || h_o.get("dape").isNullish()) return;
    std::string text = h_o.get("dape").toString();
    // Resolved before the split because the row may itself contain ";" alternatives. parseEffect
    // would only split it at ",".
    if (text.starts_with(kPeizhi)) {
        std::optional<std::string> row = Util::getPeizhi(text);
        if (!row) return;
        text = *row;
    }
    const std::vector<std::string> alternatives = movie::splitFields(text, ';');
    int playType = 1;
    Value held = Value::null();
    for (auto it = alternatives.rbegin(); it != alternatives.rend(); ++it) {
        if (it->empty()) continue;
        const Value answer = showEffectByString(Value(*it), playType, gs, ho);
        if (!answer.isObject()) continue;
        if (answer.has("ret")) {
            if (answer.get("ret").toBoolean()) {
                // Whatever was held stood further right in the text and loses to the alternative
                // that has just taken effect.
                held = Value::null();
                playType = 2;
            }
            continue;
        }
        held = answer;
    }
    if (!held.isObject()) return;
    // What is held is either the parsed string of a stun or bind, or the description built at the
    // end of showEffectByString. The two keys tell them apart before the description fields are
    // read.
    if (held.has("眩晕")) return xuanyun(numOf(held.get("眩晕")));
    if (held.has("束缚逻辑")) return bindLogicByObj(held, gs);
    playEffectLogic(held.get("eObj"), held.get("mcStr").toString(), held.get("keepNum").toInt32(),
                    held.get("keepTime").toNumber(), held.get("speed").toNumber(), held.get("color").toNumber(),
                    held.get("property"));
}

void KGameSprite::playEffectLogic(const Value& lib, const std::string& mcName, int keepNum, double keepTime,
                                  double speed, double color, const Value& property, const Value& km) {
    if (isDisposing() || isDisposed()) return;
    // The runner is made on the first effect and kept for later ones. Without a factory there is
    // no runner and the effect is silently dropped.
    if (!ebl_ && bufferRunnerFactory) ebl_ = bufferRunnerFactory(*this);
    if (!ebl_) return;
    // Runs before the new effect is handed over, so the cancelling acts on what the runner held
    // until then. An immunity thus also ends what it would have kept out.
    for (const char* key : {"取消属性", "免疫"})
        if (has(property, key) && !property.get(key).isNullish()) ebl_->cancelProperty(property.get(key).toString());
    ebl_->playEffectLogic(lib, mcName, property, keepNum, keepTime, speed, color, km);
}

void KGameSprite::bindLogicByObj(const Value& o, KGameSprite* gs) {
    if (!o.isObject() || isDisposing()) return;
    const std::string bind = o.get("束缚逻辑").toString();
    Value lib = Value::null();
    std::string symbol = bind;
    // "library:symbol" names the library; a bare symbol is looked up in the attacker's library, or
    // in this sprite's own if there is no attacker. Unlike showEffectByString, a library that is
    // not there is not requested and the bind is given up.
    if (const std::size_t colon = bind.find(':'); colon != std::string::npos) {
        lib = KAssetManager::getInstance().getLibObj(PinYinUtil::toPinyin(bind.substr(0, colon)) + ".kmc");
        symbol = bind.substr(colon + 1);
        if (lib.isNullish()) return;
    } else {
        lib = gs ? gs->libObj() : libObj();
    }
    double time = numOf(o.get("束缚时间"));
    // A bind without a readable time lasts 5000, so it does not become endless or empty by a slip
    // in the text.
    if (std::isnan(time)) time = 5000;
    // Only the presence of the key counts; its value is not read.
    const int type = has(o, "强制地面") ? 1 : 0;
    // Needed here only for the cancelling below; the bind itself goes on without a runner.
    if (!ebl_ && bufferRunnerFactory) ebl_ = bufferRunnerFactory(*this);
    if (ebl_)
        for (const char* key : {"取消属性", "免疫"})
            if (!o.get(key).isNullish()) ebl_->cancelProperty(o.get(key).toString());
    bindLogic(lib, symbol, gs, time, type, o);
}

// Fixes the point, finds the clip, then spawns `num` sprites, each with its own start. `isDelay`
// marks a repeated run, after the delay or after a library load, so that the delay is not waited
// for twice. `pobj` carries the point of the first run along, so the effect appears where it was
// asked for even if the sprite has moved since.
void KGameSprite::playEffectByStr(const Value& str, KGameSprite* gsIn, const Value& h_o, bool isDelay, Value pobj) {
    if (str.isNullish() || str.toString() == "遮罩" || isDisposing()) return;
    KGameSprite* gs = gsIn ? gsIn : this;
    const Value o = parseEffect(str);
    if (!o.isObject()) return;
    const auto fillPoint = [&] {
        // Fills only what the caller left out, so a caller can give an area or a parent and leave
        // the rest to the sprite.
        if (!pobj.isObject()) pobj = Value::object({{"x", x()}, {"y", floorY()}});
        if (pobj.get("line").isNullish()) pobj.set("line", Value(line()));
        if (pobj.get("par").isNullish() && parent())
            pobj.set("par", Value(std::static_pointer_cast<pf::Host>(parent()->sharedFromThis())));
        if (pobj.get("dir").isNullish()) pobj.set("dir", Value(gs->gameDirection()));
    };
    const double delay = numOf(o.get("延迟"));
    if (!isDelay && !std::isnan(delay) && delay != 0) {
        // Done before waiting, so that position, line, parent and direction are those of the call
        // and not of the moment the timer fires.
        fillPoint();
        std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis(), weakGs = gs->sharedFromThis();
        if (KSetTimeout* t = KSetTimeout::instance())
            t->setTimeout(
                [weak, weakGs, str, h_o, pobj] {
                    auto self = std::static_pointer_cast<KGameSprite>(weak.lock());
                    // If the attacker is gone by now this is null, and the repeated run takes the
                    // sprite itself in its place.
                    auto g = std::static_pointer_cast<KGameSprite>(weakGs.lock());
                    if (self) self->playEffectByStr(str, g.get(), h_o, true, pobj);
                },
                delay);
        return;
    }
    fillPoint();

    const double ps = std::isnan(Util::powerScale) ? 1 : Util::powerScale;
    Value lib = gs->libObj();
    std::string symbol;
    bool libNamed = false;
    std::string libName;
    // The options of this dialect. The first key outside the list names the clip, so a new option
    // has to be added here or it can be taken for a symbol.
    static const char* const known[] = {"延迟", "num",  "随机间隔时间", "随机x", "最小高", "最大高", "s",  "跟随大小",
                                        "空中", "地面", "角度",         "打击判定", "al",   "b",      "col", "ts", "时间"};
    if (auto* entries = o.objectPtr()) {
        for (const auto& [key, value] : *entries) {
            bool isKnown = false;
            for (const char* k : known) isKnown = isKnown || key == k;
            if (isKnown || !symbol.empty()) continue;
            const std::string text = value.isNullish() ? std::string() : value.toString();
            if (text.empty()) {
                // As in the other dialect, a key without a value is a symbol, but here it is
                // looked up in the attacker's library.
                symbol = key;
            } else {
                libNamed = true;
                libName = PinYinUtil::toPinyin(key);
                symbol = text;
                lib = KAssetManager::getInstance().getLibObj(libName + ".kmc");
            }
        }
    }
    // A negative number counts as 0, and "num:0" spawns nothing.
    const int num = has(o, "num") ? std::max(0, static_cast<int>(numOf(o.get("num")))) : 1;
    double spread = numOf(o.get("随机间隔时间"));
    // Several sprites, or a given interval, start at random moments so that they do not fall
    // together. With "num:5" and no interval the spread is 500, and a random value of 0.4 starts
    // that sprite after 200. A single sprite without the key starts at once.
    const bool randomStart = num > 1 || !std::isnan(spread);
    if (std::isnan(spread)) spread = 500;

    for (int i = 0; i < num; ++i) {
        const Value symbolObj =
            lib.isNullish() ? Value::null() : KAssetManager::getInstance().getMCObject(lib, symbol);
        if (symbolObj.isNullish()) {
            if (libNamed && lib.isNullish()) {
                // The whole string runs again once its library is there.
                std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis(), weakGs = gs->sharedFromThis();
                KAssetManager& assets = KAssetManager::getInstance();
                assets.addLoad(libName + ".kmc", Value("effect"),
                               pf::Fn::make([weak, weakGs, str, h_o, pobj](const Value& loaded, const Value&) {
                                   auto self = std::static_pointer_cast<KGameSprite>(weak.lock());
                                   auto g = std::static_pointer_cast<KGameSprite>(weakGs.lock());
                                   if (!self || loaded.isNullish()) return;
                                   self->playEffectByStr(str, g.get(), h_o, true, pobj);
                               }));
                assets.loadStart();
                // Leaves the whole loop, because the repeated run spawns all `num` sprites itself.
                // The library is missing from the first pass on, so nothing has been spawned yet
                // that could come twice.
                return;
            }
            Log::debug("没有找到动画文件:" + symbol, Log::ERROR);
            continue;
        }
        const double startDelay = randomStart ? Util::getRandom() * spread : 0;
        std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis(), weakGs = gs->sharedFromThis();
        // Each start holds both sprites weakly and does nothing if either is gone when its time
        // comes.
        auto make = [weak, weakGs, o, lib, symbol, h_o, pobj, ps] {
            auto self = std::static_pointer_cast<KGameSprite>(weak.lock());
            auto g = std::static_pointer_cast<KGameSprite>(weakGs.lock());
            if (!self || !g) return;
            self->spawnEffectSprite(o, lib, symbol, *g, h_o, pobj, ps);
        };
        if (startDelay <= 0) {
            make();
        } else if (KSetTimeout* t = KSetTimeout::instance()) {
            t->setTimeout(make, startDelay);
        }
    }
}

void KGameSprite::spawnEffectSprite(const Value& o, const Value& lib, const std::string& symbol, KGameSprite& gs,
                                    const Value& h_o, const Value& pobj, double ps) {
    KWorld* w = KWorld::instance.get();
    double s = 1;
    if (has(o, "s")) {
        const std::string text = o.get("s").toString();
        // "0.5_1.5" is a range: a random value of 0.4 gives 0.5 + 0.4 * 1.0 = 0.9. If either half
        // is unreadable the result is NaN and the scale falls back to 1.
        if (const std::size_t bar = text.find('_'); bar != std::string::npos) {
            const double a = numOf(Value(text.substr(0, bar))), b = numOf(Value(text.substr(bar + 1)));
            s = a + Util::getRandom() * (b - a);
        } else {
            s = numOf(o.get("s"));
        }
        if (std::isnan(s)) s = 1;
    }
    Value init = Value::object();
    if (!std::isnan(maxEffectScale)) init.set("maxEffectScale", Value(maxEffectScale));
    if (!std::isnan(volumeScale())) init.set("volumeScale", Value(volumeScale()));
    auto kg = KGameSprite::create(lib, symbol, 1, false, false, NaN, init);
    if (!kg) return;
    double x = pobj.get("x").toNumber();
    // With a width the point is the left edge of an area: x 100, w 200 and a random value of 0.25
    // give 150. When a hit object is given the point is taken as it stands.
    if (h_o.isNullish() && !pobj.get("w").isNullish()) x += Util::getRandom() * pobj.get("w").toNumber();
    if (has(o, "随机x")) {
        // One roll gives the distance and a second one the side, so "随机x:50" at a power scale of 2
        // spreads over -100 to 100 around x.
        const double r = Util::getRandom() * numOf(o.get("随机x")) * ps;
        x += Util::getRandom() < 0.5 ? -r : r;
    }
    if (has(o, "打击判定")) {
        // A copy, because the keys changed below must stay as they are in the hit object shared
        // with the other sprites of this string. Without a hit object an empty one is still set as
        // the check point.
        Value point = h_o.isObject() ? Util::clone(h_o) : Value::object();
        point.remove(Value("due"));
        point.remove(Value("nhc"));
        point.set("isCross", Value(false));
        kg->checkPoint = point;
    }
    if (has(o, "跟随大小") && kg->width() > 0) {
        const double idle = std::min(numOf(Value(waitWidth)), numOf(Value(waitHeight)));
        // Makes the effect as wide as the smaller idle side of the sprite it plays on. Idle 80 by
        // 120, scaleY 1.5, s 1 and an effect width of 60 give 80 * 1.5 / 60 = 2.
        if (!std::isnan(idle)) s = idle * scaleY() * s / kg->width();
    }
    kg->scale(s);
    // Measured after the scale is applied, since the limits below concern the height as shown.
    // Height 100 against a minimum of 200 at power scale 1 doubles the scale. The maximum is
    // looked at only if the minimum did not apply.
    const double h = kg->height();
    if (has(o, "最小高") && h > 0 && h < numOf(o.get("最小高")) * ps) kg->scale(s * numOf(o.get("最小高")) * ps / h);
    else if (has(o, "最大高") && h > 0 && h > numOf(o.get("最大高")) * ps)
        kg->scale(s * numOf(o.get("最大高")) * ps / h);
    kg->isCheckBorder = false;
    // Marks the sprite as spawned by another one. checkProp and dieShowProp return early for such
    // a sprite, so it brings no drops of its own.
    kg->prop_user = std::static_pointer_cast<KGameSprite>(gs.sharedFromThis());
    kg->group(gs.group());
    if (has(o, "al")) kg->setAlpha(numOf(o.get("al")));
    if (has(o, "b")) kg->setBlendMode(Util::getBlendMode(o.get("b").toString()));
    if (has(o, "col")) kg->color(numOf(o.get("col")));
    kg->shadowType = -1;
    if (w) kg->setWorld(w);
    kg->setTouchable(false);
    if (has(o, "ts")) kg->timeScale(numOf(o.get("ts")));
    // Labels may come as an array or as an object, so both forms are tested for content. A clip
    // with neither labels nor "时间" has no timer below to end it and gets completeDispose instead.
    const Value labels = kg->getLabels();
    const bool hasLabels = (labels.asArray() && labels.asArray()->length() > 0) ||
                           (labels.objectPtr() && labels.objectPtr()->begin() != labels.objectPtr()->end());
    if (!hasLabels && !has(o, "时间")) kg->completeDispose = true;
    // Turns only when the two signs differ; a direction of 0 counts with the positive side.
    if ((pobj.get("dir").toNumber() < 0) != (kg->gameDirection() < 0)) kg->turnDirection(true);
    kg->setFloorY(pobj.get("y").toNumber());
    kg->setX(x);
    const bool inAir = has(o, "空中");
    std::shared_ptr<pf::gpu::DisplayObjectContainer> layer =
        std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(pobj.get("par").asHost());
    if (inAir) {
        // Lifts the sprite to the top edge of the view: floor 600 and camera top 100 give a jumpY
        // of -500. The floor position has to be set before this.
        if (w) kg->jumpY(-(kg->floorY() - w->getCameraTop()));
        kg->gotoAndPlayLabel(kg->getIsExistLabel("空中") ? "空中" : "开始");
    } else if ((has(o, "地面") || (h_o.isObject() && h_o.get("onHit").get("hpt").toNumber() == 1)) && w &&
               w->floorSp) {
        // The ground layer takes precedence over the parent given with the point, but airborne
        // sprites never come here.
        layer = w->floorSp;
    }
    if (layer) layer->addChild(kg);
    kg->line(pobj.get("line").toInt32());
    if (has(o, "角度")) {
        const double angle = numOf(o.get("角度")) * std::numbers::pi / 180;
        kg->setRotation(angle * kg->gameDirection());
        // Moves the start back along the slant so that the fall meets the floor at the wanted x.
        // From 500 high at 45 degrees, facing right, that is 500 to the left. A tangent of 0 is
        // left out to avoid the division.
        if (inAir && std::tan(angle) != 0) kg->setX(kg->x() - (-kg->jumpY() / std::tan(angle)) * kg->gameDirection());
    }
    if (inAir) {
        // A landing label that the sprite already has is kept.
        if (!kg->f_label() && kg->getIsExistLabel("落地")) {
            kg->f_label(std::string("落地"));
            kg->touchFloorRotation = 0;
        }
        if (kg->kml) kg->kml->setMovie(20 * ps, 0, 0, 0);
    }
    // Airborne sprites were given their label above; the others start only now, after joining
    // their layer.
    if (!inAir) {
        if (kg->getIsExistLabel("开始")) kg->gotoAndPlayLabel("开始");
        else kg->play();
    }
    // If the attacker was itself spawned by a sprite, the jump scale comes from that owner.
    auto owner = gs.prop_user.lock();
    kg->jScale((owner ? *owner : gs).jScale());
    if (has(o, "时间")) {
        std::weak_ptr<pf::gpu::DisplayObject> weak = kg->sharedFromThis();
        if (KSetTimeout* t = KSetTimeout::instance())
            kg->delayDispose = t->setTimeout(
                [weak] {
                    auto e = std::static_pointer_cast<KGameSprite>(weak.lock());
                    if (!e || e->isDisposing()) return;
                    if (e->getIsExistLabel("销毁")) {
                        // Set before the closing label is played, so that the sprite goes away by
                        // itself at its end. A clip without that label is disposed of at once.
                        e->completeDispose = true;
                        e->gotoAndPlayLabel("销毁");
                    } else {
                        e->dispose();
                    }
                },
                numOf(o.get("时间")));
    }
}
