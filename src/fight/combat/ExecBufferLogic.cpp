// ExecBufferLogic: buffer rows, stuns and effect queries, then the kept and
// repeated effect clips of effect strings.
#include "fight/combat/ExecBufferLogic.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/MovieHelpers.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Tween.h"

namespace {

using pf::Value;

// Keeps one list of timed effects on a sprite and takes their influence back when they end. start
// applies a buffer row and show an effect clip; both can leave an Entry in entries_ that joins a
// record with its timer. When a timer fires, find locates the entry by the record's identity, the
// entry is erased, and recovery recomputes rate, silence, confusion, tint and speed from those
// that remain. Armour lent by clips is tracked apart, in btCheckCatch_ and srcBtNum. dispose
// cancels the entry and stun timers, after which disposed_ stops the entry points.
constexpr double NaN_ = std::numeric_limits<double>::quiet_NaN();

bool has(const Value& o, std::string_view key) { return o.isObject() && o.has(key); }

// A number read from a value; NaN when it does not read as one.
double numberOf(const Value& v) {
    // Nullish is answered before the conversion, so a missing key reads as NaN and not as some
    // number.
    if (v.isNullish()) return NaN_;
    return v.toNumber();
}

std::shared_ptr<KMovieClip> clipOf(const Value& record) { return record.get("km").asHost<KMovieClip>(); }

// A library given as an object or as the name of a loaded one.
Value resolveLib(const Value& lib) {
    if (lib.isString()) return KAssetManager::getInstance().getLibObj(lib.toString());
    return lib;
}

bool sameLib(const Value& a, const Value& b) {
    // As soon as one side is a name, both are compared as text. Two objects match only when they
    // are the same object, and values without an identity do not match each other.
    if (a.isString() || b.isString()) return a.toString() == b.toString();
    return a.identity() && a.identity() == b.identity();
}

// A name from content stays one component of the effect folder.
bool plainName(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The names of a "|"-separated list, each one whole.
bool listNames(const Value& list, const std::string& name) {
    // Whole names are compared because a substring search would find "ab" in the list "abc|d".
    if (list.isNullish() || name.empty()) return false;
    for (const std::string& n : movie::splitFields(list.toString(), '|'))
        if (n == name) return true;
    return false;
}

Value hostOf(const std::shared_ptr<KMovieClip>& km) {
    return km ? Value(std::static_pointer_cast<pf::Host>(km)) : Value::null();
}

}  // namespace

// The kind is read once here. Only these two kinds get the sprite's xuanyun and xuanyunFin calls
// when a stun starts and ends.
ExecBufferLogic::ExecBufferLogic(KGameSprite& kg) : kg_(&kg), isPerson_(kg.cn == "BP" || kg.cn == "SCBP") {}

// Timers and listeners hold this flag weakly. After destruction they find it gone or false and do
// not touch the object.
ExecBufferLogic::~ExecBufferLogic() { *alive_ = false; }

// Every timer of this class is set through here, so none needs its own test for a destroyed owner.
// The returned id is what cancel expects.
double ExecBufferLogic::later(double ms, std::function<void()> f) {
    std::weak_ptr<bool> alive = alive_;
    return KSetTimeout::getInstance().setTimeout(
        [alive, f = std::move(f)] {
            auto a = alive.lock();
            if (a && *a) f();
        },
        ms);
}

void ExecBufferLogic::cancel(double id) {
    // 0 stands for no timer, so callers may pass the id of an entry whose timer has already fired.
    if (id == 0) return;
    if (KSetTimeout* t = KSetTimeout::instance()) t->clearTimeout(id);
}

int ExecBufferLogic::find(const Value& record) const {
    // Records are compared by identity, so two rows with equal content stay distinct. The search
    // runs from the newest entry and gives -1 when the record has been removed.
    for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i)
        if (entries_[static_cast<std::size_t>(i)].o.identity() == record.identity()) return i;
    return -1;
}

// ----- value syntax -----

Value ExecBufferLogic::checkValByString(const Value& textIn) {
    const std::string text = textIn.isNullish() ? std::string() : textIn.toString();
    // Empty or unreadable text counts as 0 here.
    const auto number = [](const std::string& t) {
        if (t.empty()) return 0.0;
        const double n = Value(t).toNumber();
        return std::isnan(n) ? 0.0 : n;
    };
    // A leading sign makes the rest a factor or divisor: "*1.5" gives num 1.5 and fuhao "*".
    // Unreadable text after the sign stays NaN instead of becoming 0.
    if (!text.empty() && (text[0] == '*' || text[0] == '/'))
        return Value::object({{"num", Value(text.substr(1)).toNumber()}, {"fuhao", std::string(1, text[0])}});
    // "25%" gives num 25 with bl true. A percent sign in first place is no share, and the text is
    // then read as a plain number.
    if (const auto at = text.find('%'); at != std::string::npos && at > 0)
        return Value::object({{"num", number(text.substr(0, at))}, {"bl", true}});
    return Value::object({{"num", number(text)}, {"bl", false}});
}

// The parsed value is stored in the row as valObj and reused from then on, so a later change of
// val has no effect while valObj is there.
Value ExecBufferLogic::checkVal(const Value& row) {
    if (!row.isObject()) return checkValByString(Value::null());
    Value v = row.get("valObj");
    if (v.isObject()) return v;
    v = checkValByString(row.get("val"));
    row.set("valObj", v);
    return v;
}

// ----- buffer rows -----

void ExecBufferLogic::start(const Value& row) {
    if (disposed_ || !row.isObject()) return;
    KGameSprite& kg = *kg_;
    // An unreadable numTime counts as no duration at all.
    const bool hasTime = has(row, "numTime") && !std::isnan(numberOf(row.get("numTime")));
    const double numTime = hasTime ? numberOf(row.get("numTime")) : NaN_;
    // Only the string "false" turns stacking off. The newest entry with the same id is then
    // dropped before the row is applied again.
    if (row.get("overlying").isString() && row.get("overlying").toString() == "false") {
        const std::string id = row.get("id").toString();
        for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i) {
            const Value& o = entries_[static_cast<std::size_t>(i)].o;
            if (!has(o, "id") || o.get("id").toString() != id) continue;
            // The timer goes before the entry, because its id is lost with the erase.
            cancel(entries_[static_cast<std::size_t>(i)].id);
            entries_.erase(entries_.begin() + i);
            break;
        }
    }
    const std::string var = row.get("var").toString();
    if (var == "眩晕") {
        xuanyun(hasTime ? numTime : kDefaultStunMs);
    } else if (var == "霸体") {
        kg.isRigidBody(true);
    } else if (var == "hp") {
        const Value v = checkVal(row);
        const double n = v.get("num").toNumber();
        // With maxHP 2000, "-10%" takes 200, "*0.5" gives 1000, "/4" gives 500 and a plain "300"
        // gives 300.
        double amount = n;
        if (v.get("bl").toBoolean()) amount = kg.maxHP * n / 100;
        else if (v.get("fuhao").toString() == "*") amount = kg.maxHP * n;
        else if (v.get("fuhao").toString() == "/") amount = kg.maxHP / n;
        // An amount that is no finite number changes nothing.
        if (std::isfinite(amount) && amount != 0) kg.modifyHP(amount);
    } else {
        // Parsing comes first so that the row already carries valObj when the sprite receives it.
        checkVal(row);
        kg.addBufferObj(row);
    }
    // The calls above may lead to dispose, and then no effect or timer may be started.
    if (disposed_) return;
    // An eid takes precedence; model is looked at only without one.
    if (has(row, "eid") && !row.get("eid").isNullish()) {
        playEffect(row.get("eid"), row);
    } else if (has(row, "model") && !row.get("model").isNullish()) {
        const std::string model = row.get("model").toString();
        std::string lib = model, symbol;
        // "fire:burn" means clip burn in library fire. Without a colon the whole text is the
        // library and no mcName is passed on.
        if (const auto colon = model.find(':'); colon != std::string::npos && colon > 0) {
            lib = model.substr(0, colon);
            symbol = model.substr(colon + 1);
        }
        if (plainName(lib)) {
            Value cs = Value::object({{"o", row}});
            if (!symbol.empty()) cs.set("mcName", Value(symbol));
            kg.showEffect(lib + ".kmc", "effect", cs);
        } else {
            Log::debug("buffer model:" + model, Log::ERROR);
        }
    }
    // num counts the runs left, the present one included: num 3 with numTime 1000 runs at 0, 1000
    // and 2000 ms. The count is written into the row itself, so the same row object does not start
    // over with its full number.
    if (has(row, "num") && !row.get("num").isNullish()) {
        const double left = row.get("num").toNumber() - 1;
        row.set("num", Value(left));
        if (left > 0 && hasTime) {
            Entry e;
            e.o = row;
            e.kind = Kind::Repeat;
            e.id = later(numTime, [this, row] {
                if (disposed_) return;
                // The old entry has to go first, since start adds a new one for the next run.
                if (const int i = find(row); i >= 0) entries_.erase(entries_.begin() + i);
                start(row);
            });
            entries_.push_back(e);
        }
    } else if (hasTime) {
        // This timer's id lives in the row and not in entries_, so dispose does not cancel it; the
        // disposed_ test stops a late call.
        KGameSprite* kg2 = kg_;
        row.set("startTime", Value(KSetTimeout::getInstance().getNow()));
        row.set("timeoutID", Value(later(numTime, [this, kg2, row] {
                    if (!disposed_) kg2->bufferDispose(row);
                })));
    }
}

void ExecBufferLogic::playEffect(const Value& eid, const Value& row) {
    if (disposed_ || eid.isNullish()) return;
    const Value sheet = KAssetManager::getInstance().getLibObj("jinengbiao.jobj").get("特效表");
    const Value rows = sheet.isObject() ? sheet.get(std::string_view(eid.toString())) : Value::null();
    // An unknown eid or an empty list shows nothing. Of several rows only the first is used.
    if (!rows.isArray() || rows.length() == 0) return;
    const Value first = rows.at(0);
    if (!has(first, "model") || first.get("model").isNullish()) return;
    const std::string model = first.get("model").toString();
    if (!plainName(model)) return;
    // The sheet belongs to the loaded library, so the changes are made on a copy. Removing model
    // from the original would make the next lookup of this eid fail.
    Value cs = Util::clone(first);
    cs.remove(Value("model"));
    if (row.isObject()) cs.set("o", row);
    kg_->showEffect(model + ".kmc", "effect", cs);
}

bool ExecBufferLogic::xuanyun(double time) {
    // The runner keeps every stun, also one resisted or shorter than the one running.
    if (disposed_) return true;
    if (std::isnan(time)) time = kDefaultStunMs;
    KGameSprite& kg = *kg_;
    Value property = kg.mcObj().get("property");
    Value other = property.get("other");
    // The text form is parsed once and the result written back, so later stuns find an object.
    if (other.isString()) {
        other = Util::formatParams(other);
        if (property.isObject()) property.set("other", other);
    }
    if (const double r = numberOf(other.get("眩晕抗性")); !std::isnan(r) && Util::randomProbability(static_cast<int>(r)))
        return true;
    const double now = KSetTimeout::getInstance().getNow();
    const Value rec = bufferObj.get("眩晕");
    // The time left of the running stun decides. One of 3000 ms has 1500 left after 1500 ms: a new
    // one of 1000 is dropped, one of 2000 replaces it. The record of a finished stun has nothing
    // left and so does not block a new one.
    if (rec.isObject() && rec.get("time").toNumber() - (now - rec.get("execTime").toNumber()) > time) return true;
    if (!bufferObj.isObject()) bufferObj = Value::object();
    bufferObj.set("眩晕", Value::object({{"time", time}, {"execTime", now}}));
    // Left running, the older timer would end the new stun too early.
    cancel(xuanyunID_);
    KGameSprite* s = kg_;
    const bool person = isPerson_;
    xuanyunID_ = later(time, [this, s, person] {
        xuanyunID_ = 0;
        if (!disposed_ && person) s->xuanyunFin();
    });
    if (isPerson_) kg.xuanyun(0);
    return true;
}

// ----- queries -----

Value ExecBufferLogic::checkKeep(const std::string& name) {
    if (disposed_) return Value::null();
    // The newest entry with the property wins, and the answer is its own record, not a copy.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        const Value property = it->o.get("property");
        if (property.isObject() && property.has(std::string_view(name))) return it->o;
    }
    return Value::null();
}

// Looks in turn at the kept records, the sprite's bindObj and the property of its clip data. A
// kept record with "属性免疫" grants immunity to every name, the lists only to those they contain.
bool ExecBufferLogic::immune(const std::string& name) {
    if (disposed_) return false;
    if (checkKeep("属性免疫").isObject()) return true;
    for (const Entry& e : entries_)
        if (listNames(e.o.get("property").get("免疫"), name)) return true;
    if (listNames(kg_->bindObj.get("免疫"), name)) return true;
    Value symbol = kg_->mcObj();
    Value property = symbol.get("property");
    if (property.isString()) {
        property = Util::formatParams(property);
        if (symbol.isObject()) symbol.set("property", property);
    }
    return listNames(property.get("免疫"), name);
}

bool ExecBufferLogic::getIsBufferIng(const std::string& mcName) {
    if (disposed_ || entries_.empty()) return false;
    // An empty name asks whether there is an entry of whatever kind.
    if (mcName.empty()) return true;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (auto km = clipOf(it->o); km && km->mcName() == mcName) return true;
    return false;
}

// A second call does nothing. The clips themselves are not ended here, only the entries and timers
// that refer to them.
void ExecBufferLogic::dispose() {
    if (disposed_) return;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) cancel(it->id);
    cancel(xuanyunID_);
    xuanyunID_ = 0;
    if (batiListening_ && kg_) kg_->removeEventListener(KGameSprite::EVENT_BATI_DISABLE, batiListener_);
    batiListening_ = false;
    entries_.clear();
    btCheckCatch_.clear();
    disposed_ = true;
}

// ----- effects of effect strings -----

void ExecBufferLogic::playEffectLogic(const Value& libObj, const std::string& mcName, const Value& property,
                                      int keepNum, double keepTime, double speed, double color, const Value& km) {
    // The null delayObj marks a first showing; repeats come from delayShowEffect, which passes its
    // record instead.
    show(libObj, mcName, property, keepNum, keepTime, speed, color, Value::null(), km);
}

void ExecBufferLogic::show(const Value& libObj, const std::string& mcName, const Value& property, int keepNum,
                           double keepTime, double speed, double color, const Value& delayObj, const Value& skm) {
    if (disposed_) return;
    KGameSprite& kg = *kg_;
    if (std::isnan(keepTime)) keepTime = 0;
    // Tested before anything else, so a resisted effect leaves no clip, tint or entry behind.
    if (has(property, "属性") && immune(property.get("属性").toString())) return;
    // A delayed effect is queued with its full count and shows nothing yet. With keepNum 3 and
    // keepTime 500 it shows at 500, 1000 and 1500 ms, without the delay at 0, 500 and 1000. When
    // the timer calls back, delayObj is set and this branch is passed by.
    if (has(property, "延迟") && delayObj.isNullish() && keepTime != 0 && keepNum != 0) {
        delayShow(libObj, mcName, property, keepNum, keepTime, speed, color, skm);
        return;
    }
    std::shared_ptr<KMovieClip> km = skm.asHost<KMovieClip>();
    // While isZuandiIng is set no new clip is made and no option applied, yet tint, speed and the
    // entry below still follow.
    if (!kg.isZuandiIng) {
        if (!km) {
            const Value lib = resolveLib(libObj);
            // A missing clip ends the call before the sprite has been changed.
            if (lib.isNullish() || KAssetManager::getInstance().getMCObject(lib, mcName).isNullish()) {
                Log::debug("没有找到动画:" + mcName, Log::ERROR);
                return;
            }
            try {
                // A live clip with the same library and name is reused, so a repeated effect does
                // not pile up copies. endClip relies on the entries to see such sharing.
                for (auto it = entries_.rbegin(); it != entries_.rend() && !km; ++it) {
                    auto c = clipOf(it->o);
                    if (c && !c->isDispose() && sameLib(c->libObj(), lib) && c->mcName() == mcName) km = c;
                }
                if (!km) km = kg.showEffectLib(lib, mcName, 1, NaN_, property);
            } catch (const std::exception& e) {
                Log::debug(std::string("playEffectLogic:") + e.what(), Log::ERROR);
                return;
            }
            if (!km) return;
        }
        if (property.isObject()) applyOptions(property, km);
        // The options can deal damage and so may lead to dispose; nothing may be added to the list
        // after that.
        if (disposed_) return;
    }
    // kNoTint and a speed of 1 mean no change, so such an effect does not overwrite what another
    // one has set.
    if (color != kNoTint && !std::isnan(color)) kg.color(color);
    if (speed != 1 && !std::isnan(speed)) kg.bufferTimeScale(speed);
    const Value kmValue = hostOf(km);
    // A repeat is planned only when the clip was not handed in by the caller. The count drops by
    // one because this showing has just taken place.
    if (keepNum != 0 && skm.isNullish()) {
        --keepNum;
        if (delayObj.isNullish()) {
            delayShow(libObj, mcName, property, keepNum, keepTime, speed, color, Value::null());
        } else if (const int i = find(delayObj); i >= 0) {
            // A repeat keeps its entry and only gets a new timer. If the entry was removed during
            // this call, find fails and the cycle ends.
            delayObj.set("keepNum", Value(keepNum));
            const Value rec = delayObj;
            entries_[static_cast<std::size_t>(i)].id = later(keepTime, [this, rec] { delayShowEffect(rec); });
        }
    } else if (keepTime != 0 || !skm.isNullish()) {
        if (has(property, "属性")) {
            const std::string name = property.get("属性").toString();
            // An older effect with the same "属性" is ended first, so that the new one replaces it.
            removeKeepProperty(name);
            kg.addKeepProperty(name);
        }
        Entry e;
        e.kind = Kind::Kept;
        e.o = Value::object({{"km", kmValue}, {"property", property}, {"color", color}, {"speed", speed}});
        const Value rec = e.o;
        if (skm.isNullish()) {
            // The timer decides when this clip ends, so it must not dispose itself on completion.
            if (km) km->completeDispose = false;
            e.id = later(keepTime, [this, rec] { effectShowComplete(rec); });
        } else if (km) {
            // The listener keeps only an address for comparison. A shared pointer stored in the
            // clip's own listener would keep the clip alive.
            const KMovieClip* raw = km.get();
            std::weak_ptr<bool> alive = alive_;
            km->addEventListener(KMovieClip::EVENT_MC_DISPOSE, [this, alive, raw](pf::gpu::Event&) {
                auto a = alive.lock();
                if (a && *a) disposeByKM(raw);
            });
        }
        entries_.push_back(e);
    }
}

void ExecBufferLogic::applyOptions(const Value& property, const std::shared_ptr<KMovieClip>& km) {
    KGameSprite& kg = *kg_;
    // The pairs are copied first because the loop writes to and removes from the same object,
    // which would disturb a direct iteration.
    std::vector<std::pair<std::string, Value>> keys;
    if (auto* o = property.objectPtr())
        for (const auto& [k, v] : *o) keys.emplace_back(k, v);
    for (const auto& [key, value] : keys) {
        if (disposed_) return;
        if (key == "攻击判定") {
            auto gs = property.get("gs").asHost<KGameSprite>();
            // Without a game sprite under "gs" there is nobody to credit the hit to, so no damage
            // is dealt.
            if (!gs) continue;
            const Value ho = property.get("ho");
            // The base share is 0.1 and hitNumScale multiplies it: a value of 2 gives 0.2.
            double scale = 0.1;
            if (has(ho, "hitNumScale") && !std::isnan(numberOf(ho.get("hitNumScale"))))
                scale *= ho.get("hitNumScale").toNumber();
            kg.underAttackModifyHPLogic(gs.get(), Value::object({{"gs", property.get("gs")}, {"h_o", ho}, {"isBuffer", true}}),
                                        scale, 1);
        } else if (key == "挨打动作") {
            std::string label = value.isNullish() ? std::string() : value.toString();
            if (label.empty()) {
                // The default label is written back, so later showings with this property find it
                // there.
                label = "挨打";
                property.set("挨打动作", Value(label));
            }
            if (kg.isJumpLineing || kg.isUnderAttack() || !kg.getIsExistLabel(label) ||
                kg.getCurrLabel().value_or("") == "起身")
                continue;
            kg._isHoleMovie = false;
            // The flag covers this one label jump and is lowered right after it.
            kg.isNoEvade = true;
            kg.gotoAndPlayLabel(label);
            kg.isNoEvade = false;
        } else if (key.starts_with("恢复")) {
            // Of the keys with this prefix only "恢复hp" acts. The prefix is cut by its length in
            // bytes, which matches the multi-byte text.
            if (key.substr(std::string_view("恢复").size()) != "hp" || value.isNullish()) continue;
            std::string text = value.toString();
            bool share = false;
            // "5%" with maxHP 2000 restores 100, a plain "5" restores 5.
            if (const auto at = text.find('%'); at != std::string::npos && at > 0) {
                text.erase(at);
                share = true;
            }
            double n = Value(text).toNumber();
            if (share) n = n / 100 * kg.maxHP;
            if (std::isfinite(n) && n != 0) kg.modifyHP(n);
        } else if (key == "行走速率") {
            // A bare key leaves the walking rate alone.
            if (const double n = numberOf(value); !std::isnan(n)) kg.walkScale(n);
        } else if (key == "沉默") {
            // This and the confusion below are only switched on here; recovery switches them off
            // once no entry carries the key.
            kg.isSilent(true);
        } else if (key == "混乱") {
            kg.crazy(true);
        } else if (key == "霸体") {
            const double v = numberOf(value);
            if (std::isnan(v)) continue;
            // Repeats pass the same property object, so removing the key makes the armour a single
            // grant.
            property.remove(Value("霸体"));
            // The sprite's own value is saved only by the first armour effect. Overlapping ones
            // then give back the original and not a value set by another effect.
            if (std::isnan(srcBtNum)) srcBtNum = std::isnan(kg.srcBtNum) ? 0 : kg.srcBtNum;
            if (std::isnan(kg.srcBtNum) || v > kg.srcBtNum)
                kg.setBatiNum(v);
            else
                kg.recoveryBt();
            if (km) {
                // A clip is listed once, even if several effects reuse it, because returnArmour
                // waits until the list is empty.
                const bool known = std::any_of(btCheckCatch_.begin(), btCheckCatch_.end(),
                                               [&](const std::weak_ptr<KMovieClip>& w) { return w.lock() == km; });
                if (!known) btCheckCatch_.push_back(km);
            }
            // One listener serves all armour clips; returnArmour or batiCancel takes it off again.
            if (!batiListening_) {
                batiListening_ = true;
                std::weak_ptr<bool> alive = alive_;
                batiListener_ = kg.addEventListener(KGameSprite::EVENT_BATI_DISABLE, [this, alive](pf::gpu::Event&) {
                    auto a = alive.lock();
                    if (a && *a) batiCancel();
                });
            }
        }
    }
}

void ExecBufferLogic::delayShow(const Value& libObj, const std::string& mcName, const Value& property, int keepNum,
                                double keepTime, double speed, double color, const Value& km) {
    if (disposed_) return;
    // A waiting cycle of the same clip is replaced, so starting it twice does not run two cycles
    // side by side.
    removeKeepEffect(libObj, mcName);
    if (has(property, "属性")) {
        const std::string name = property.get("属性").toString();
        removeKeepProperty(name);
        kg_->addKeepProperty(name);
    }
    Entry e;
    e.kind = Kind::Pending;
    // The record holds what delayShowEffect needs to call show again, and recovery reads color and
    // speed from it.
    e.o = Value::object({{"libObj", libObj},
                         {"mcName", mcName},
                         {"keepNum", keepNum},
                         {"keepTime", keepTime},
                         {"property", property},
                         {"color", color},
                         {"speed", speed},
                         {"km", km}});
    // The copy refers to the same object, so find recognises it and a later change of keepNum is
    // seen.
    const Value rec = e.o;
    e.id = later(keepTime, [this, rec] { delayShowEffect(rec); });
    entries_.push_back(e);
}

void ExecBufferLogic::delayShowEffect(const Value& rec) {
    if (disposed_) return;
    const int i = find(rec);
    // The entry may have been removed since the timer was set; the effect then stays gone.
    if (i < 0) return;
    // The timer has fired, so its id must not be cancelled later.
    entries_[static_cast<std::size_t>(i)].id = 0;
    if (rec.get("keepNum").toNumber() <= 0) {
        // The entry is erased before the two checks, because both judge by the entries that are
        // left.
        entries_.erase(entries_.begin() + i);
        const Value property = rec.get("property");
        if (has(property, "属性")) checkKeepProperty(property.get("属性").toString());
        recovery();
        return;
    }
    // Repeats pass neutral speed and tint, since the first showing has already applied them; the
    // record keeps the real values for recovery.
    show(rec.get("libObj"), rec.get("mcName").toString(), rec.get("property"), rec.get("keepNum").toInt32(),
         rec.get("keepTime").toNumber(), 1, kNoTint, rec, rec.get("km"));
}

void ExecBufferLogic::returnArmour(const KMovieClip* km) {
    if (!km) return;
    const auto before = btCheckCatch_.size();
    // Clips that no longer exist are dropped along with km, so they cannot hold the armour back.
    std::erase_if(btCheckCatch_, [km](const std::weak_ptr<KMovieClip>& w) {
        auto c = w.lock();
        return !c || c.get() == km;
    });
    // An unchanged size means this clip lent no armour. If others are still listed, the armour
    // stays until the last one ends.
    if (btCheckCatch_.size() == before || !btCheckCatch_.empty()) return;
    if (batiListening_) kg_->removeEventListener(KGameSprite::EVENT_BATI_DISABLE, batiListener_);
    batiListening_ = false;
    if (!std::isnan(srcBtNum)) {
        const double own = srcBtNum;
        // Cleared before the call, so that the next armour effect saves the sprite's value anew.
        srcBtNum = NaN_;
        kg_->setBatiNum(own, false);
    }
}

// Expects the record to be out of entries_ already; otherwise the search below would find it and
// the clip would never end.
void ExecBufferLogic::endClip(const Value& record) {
    auto km = clipOf(record);
    returnArmour(km.get());
    if (!km) return;
    // Another entry still uses the same clip, so it keeps playing.
    for (const Entry& e : entries_)
        if (clipOf(e.o) == km) return;
    if (km->isDispose()) return;
    // The clip's own ending is preferred, "销毁" before "结束", with disposal on completion. A clip
    // without either fades out on the animation clock, and with no clock it is disposed at once.
    if (km->getIsExistLabel("销毁")) {
        km->completeDispose = true;
        km->gotoAndPlayLabel("销毁");
    } else if (km->getIsExistLabel("结束")) {
        km->completeDispose = true;
        km->gotoAndPlayLabel("结束");
    } else if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) {
        auto fade = std::make_shared<pf::gpu::Tween>(std::static_pointer_cast<pf::Host>(km), 0.5);
        fade->fadeTo(0);
        // The callback does not own the clip, and one disposed during the fade is left alone.
        std::weak_ptr<KMovieClip> weak = km;
        fade->setOnComplete([weak] {
            if (auto c = weak.lock(); c && !c->isDispose()) c->dispose();
        });
        clock->add(fade);
    } else {
        km->dispose();
    }
}

void ExecBufferLogic::effectShowComplete(const Value& rec) {
    if (disposed_) return;
    const int i = find(rec);
    if (i >= 0) {
        // The call can also come from the clip's disposal, before the timer has fired.
        cancel(entries_[static_cast<std::size_t>(i)].id);
        entries_.erase(entries_.begin() + i);
    }
    auto km = clipOf(rec);
    returnArmour(km.get());
    if (i >= 0) {
        // Runs after the erase, so the finished effect no longer counts towards the sprite's
        // state.
        recovery();
        const Value property = rec.get("property");
        if (has(property, "属性")) checkKeepProperty(property.get("属性").toString());
    }
    // endClip calls returnArmour again, which then finds the clip no longer listed and returns.
    endClip(rec);
}

void ExecBufferLogic::disposeByKM(const KMovieClip* km) {
    if (disposed_ || !km) return;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (clipOf(it->o).get() == km) {
            // The record is copied because effectShowComplete erases the entry it comes from. The
            // iterator is invalid after that, hence the return.
            const Value rec = it->o;
            effectShowComplete(rec);
            return;
        }
}

void ExecBufferLogic::batiCancel() {
    if (disposed_) return;
    if (batiListening_) kg_->removeEventListener(KGameSprite::EVENT_BATI_DISABLE, batiListener_);
    batiListening_ = false;
    // The loop needs a copy, since each disposeByKM call can remove clips from btCheckCatch_
    // through returnArmour.
    std::vector<std::weak_ptr<KMovieClip>> clips = btCheckCatch_;
    for (auto it = clips.rbegin(); it != clips.rend(); ++it)
        if (auto km = it->lock()) disposeByKM(km.get());
}

void ExecBufferLogic::removeKeepEffect(const Value& libObj, const std::string& mcName) {
    // Walking backwards by index, an erase shifts only entries that have already been visited.
    for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i) {
        const Entry& e = entries_[static_cast<std::size_t>(i)];
        if (e.kind != Kind::Pending || e.o.get("mcName").toString() != mcName || !sameLib(e.o.get("libObj"), libObj))
            continue;
        cancel(e.id);
        entries_.erase(entries_.begin() + i);
    }
}

void ExecBufferLogic::removeKeepProperty(const std::string& name) {
    for (int i = static_cast<int>(entries_.size()) - 1; i >= 0; --i) {
        // A copy is taken here because the entry is still needed after the erase.
        const Entry e = entries_[static_cast<std::size_t>(i)];
        const Value property = e.o.get("property");
        if (!has(property, "属性") || property.get("属性").toString() != name) continue;
        cancel(e.id);
        entries_.erase(entries_.begin() + i);
        // Buffer rows waiting for a repeat are only dropped; clips of the other kinds are ended.
        if (e.kind != Kind::Repeat) endClip(e.o);
    }
}

void ExecBufferLogic::cancelProperty(const std::string& names) {
    if (disposed_) return;
    const std::vector<std::string> list = movie::splitFields(names, '|');
    for (auto n = list.rbegin(); n != list.rend(); ++n) {
        if (n->empty()) continue;
        const auto before = entries_.size();
        removeKeepProperty(*n);
        // An unchanged size shows that no entry had this property, so the sprite is not told and
        // nothing is recomputed.
        if (entries_.size() == before) continue;
        kg_->removeKeepProperty(*n);
        recovery();
    }
}

void ExecBufferLogic::checkKeepProperty(const std::string& name) {
    // The sprite loses the property only with the last entry that carries it, so callers erase
    // their own entry first.
    for (const Entry& e : entries_) {
        const Value property = e.o.get("property");
        if (has(property, "属性") && property.get("属性").toString() == name) return;
    }
    kg_->removeKeepProperty(name);
}

void ExecBufferLogic::recovery() {
    if (disposed_) return;
    KGameSprite& kg = *kg_;
    if (kg.walkScale() != 1 || kg.isSilent() || kg.crazy()) {
        double walk = NaN_;
        bool silent = false, confused = false;
        for (const Entry& e : entries_) {
            const Value property = e.o.get("property");
            if (!property.isObject()) continue;
            // The walking rate comes from the oldest entry that has one: with 0.5 added before
            // 0.8, the result is 0.5.
            if (std::isnan(walk) && has(property, "行走速率") && !std::isnan(numberOf(property.get("行走速率"))))
                walk = property.get("行走速率").toNumber();
            silent = silent || has(property, "沉默");
            confused = confused || has(property, "混乱");
        }
        // With no entry left that sets a rate, the sprite walks at 1 again.
        kg.walkScale(std::isnan(walk) ? 1 : walk);
        kg.isSilent(silent);
        if (!confused && kg.crazy()) kg.crazy(false);
    }
    double color = NaN_, speed = NaN_;
    // Tint and speed are taken from the newest entries and searched separately, so they can come
    // from two different ones.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (std::isnan(color) && has(it->o, "color")) color = numberOf(it->o.get("color"));
        if (std::isnan(speed) && has(it->o, "speed")) speed = numberOf(it->o.get("speed"));
        if (!std::isnan(color) && !std::isnan(speed)) break;
    }
    kg.color(std::isnan(color) ? kNoTint : color);
    kg.bufferTimeScale(std::isnan(speed) ? 1 : speed);
}

const pf::Members<ExecBufferLogic>& ExecBufferLogic::members() {
    using E = ExecBufferLogic;
    static const auto table =
        pf::Members<E>()
            .field("bufferObj", [](const E& e) { return e.bufferObj; })
            .field("delayIdCatch",
                   [](const E& e) {
                       // After dispose the answer is null, not an empty array.
                       if (e.disposed_) return Value::null();
                       std::vector<Value> list;
                       // Scripts receive the records themselves, so a change they make reaches the
                       // running effect.
                       for (const Entry& en : e.entries_) list.push_back(Value::object({{"id", en.id}, {"o", en.o}}));
                       return Value::array(std::move(list));
                   })
            .method("start",
                    [](E& e, const pf::Args& a) {
                        e.start(a.val(0));
                        return Value::null();
                    })
            .method("playEffect",
                    [](E& e, const pf::Args& a) {
                        e.playEffect(a.val(0), a.val(1));
                        return Value::null();
                    })
            .method("xuanyun",
                    [](E& e, const pf::Args& a) {
                        // A NaN becomes kDefaultStunMs inside xuanyun.
                        e.xuanyun(a.num(0));
                        return Value::null();
                    })
            .method("checkKeep", [](E& e, const pf::Args& a) { return e.checkKeep(a.str(0)); })
            .method("immune", [](E& e, const pf::Args& a) { return Value(e.immune(a.str(0))); })
            .method("cancelProperty", [](E& e, const pf::Args& a) {
                e.cancelProperty(a.str(0));
                return Value::null();
            });
    return table;
}

PF_MEMBERS_HOST(ExecBufferLogic, pf::Host)
