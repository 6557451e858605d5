// KGameSprite: skills. Registration by action key, the skill-condition
// language, the skill gate, cooldown starts shared by cooldown groups, the
// current skill and the skill icons of the person the player controls.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/MovieHelpers.h"
#include "fight/hud/KFightUI.h"
#include "fight/hud/KSkillIco.h"
#include "fight/hud/RoundSkillIco.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "hanzi/PinYinUtil.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"

namespace {

using pf::Value;

// Decides when a skill may act and keeps the sprite's books of skills. updateSkill sends entries
// with an action to addSkillAction, which files them by action key and, for icons, by label;
// entries of type 2 go to addSkill, which adds or removes their buffer as checkCon decides.
// checkCon leaves hit points, labels and nearby enemies to checkConFun, actionMatches and
// enemyNear. checkShowSkillIco draws its icons from the same books. Skills are shared dynamic
// objects compared by identity, and parsed or default values are written back into them, so a
// change is seen by each holder.
bool startsWith(const std::string& t, std::string_view p) { return t.compare(0, p.size(), p) == 0; }

double wallNow() {
    // Ages of labels are measured with this clock, while a skill's startTime uses skillClock;
    // times of the two must not be mixed.
    KSetTimeout* t = KSetTimeout::instance();
    return t ? t->getNow() : KMovieClip::nowMs();
}

// A field that counts as set: present, not empty, not 0.
bool isSet(const Value& v) {
    if (v.isNullish()) return false;
    const std::string t = v.toString();
    // The test is on the text, so only "0" itself counts as zero and a text such as "0.0" counts
    // as set.
    return !t.empty() && t != "0";
}

// The number a text reads as, or NaN (an empty text is no number).
double numberOf(const std::string& text) {
    if (text.find_first_not_of(" \t") == std::string::npos) return KGameSprite::NaN;
    return Value(text).toNumber();
}

// The labels from which a first attack may start. addSkillAction writes the same nine into the
// default condition of action "a", so both places have to change together.
constexpr std::string_view kWalkLabels[] = {"待机", "后退", "起跑", "跑", "跑停", "起走", "走", "走停", "转身"};

// Appends o to the list under key of the book (both made when missing).
void pushUnder(Value& book, const std::string& key, const Value& o) {
    if (!book.isObject()) book = Value::object();
    Value list = book.get(std::string_view(key));
    if (!list.isArray()) {
        list = Value::array();
        book.set(std::string_view(key), list);
    }
    list.asArray()->push(o);
}

// A condition that cannot be read: logged, and the skill does not act.
bool unreadable(const std::string& what, const std::string& text) {
    Log::debug(what + text, Log::ERROR);
    return false;
}

}  // namespace

// ----- the condition language -----

bool KGameSprite::checkCon(const Value& o, KGameSprite* u_g) {
    // All keys of a condition must hold, and the first that fails ends the check. No condition
    // means yes, and a key without a branch below passes too.
    if (!o.isObject()) return true;
    const Value con = o.get("con");
    if (con.isNullish() || (con.isString() && con.toString().empty())) return true;
    Value obj = o.get("conObj");
    // The parsed form is kept on the skill as `conObj`, so the text is read once per skill. An
    // unreadable condition is not stored and is therefore logged at each check.
    if (!obj.isObject()) {
        obj = con.isObject() ? con : Util::formatParams(con);
        bool readable = obj.isObject() && obj.objectPtr()->size() > 0;
        if (readable)
            for (const auto& [key, value] : *obj.asObject())
                if (key.empty() || key.front() == ':') readable = false;
        if (!readable) return unreadable("技能条件无法解析:", con.toString());
        o.set("conObj", obj);
    }
    try {
        const double power = pl.isNullish() ? 0 : pl.get("powerBL").toNumber();
        // The keys are copied first: an hp condition stores its parsed form back.
        std::vector<std::pair<std::string, Value>> keys(obj.asObject()->begin(), obj.asObject()->end());
        for (const auto& [key, value] : keys) {
            const std::string text = value.isNullish() ? std::string() : value.toString();
            bool pass = true;
            if (key == "按键") {
                // Forward means that a direction is held and equals the facing; with nothing held
                // keyX is 0, so "非前" passes.
                const bool forward = keyX != 0 && keyX == gameDirection();
                if (text == "前")
                    pass = forward;
                else if (text == "非前")
                    pass = !forward;
            } else if (key == "min_power" || key == "max_power" || key == "power") {
                const double n = numberOf(text);
                // `min_power` works as an upper bound and the other two as lower bounds: for a
                // value of 50, a power of 60 fails `min_power` and passes `max_power` and `power`.
                // A value that is no number sets no limit.
                if (!std::isnan(n)) pass = key == "min_power" ? power <= n : power >= n;
            } else if (key == "目标hp") {
                // Stands before the "目标" prefix test below, which would otherwise let it pass
                // unjudged. Without a target the condition counts as met.
                pass = !u_g || u_g->checkConFun(key, obj);
            } else if (startsWith(key, "目标") || key == "mp" || key == "随时") {
                pass = true;
            } else if (key == "hp") {
                pass = checkConFun(key, obj);
                {
                    // Re-checked whenever the hit points move, also while it
                    // fails, so a skill bound to a range switches on when the
                    // hit points enter it.
                    if (std::none_of(updateSkillV_.begin(), updateSkillV_.end(),
                                     [&](const Value& s) { return s.identity() == o.identity(); }))
                        updateSkillV_.push_back(o);
                    // One listener serves all hp-bound skills of the sprite; the flag keeps
                    // further checks from adding more.
                    if (!hpSkillListening_) {
                        hpSkillListening_ = true;
                        addEventListener(EVENT_MODIFY_HP, [this](pf::gpu::Event&) {
                            if (isDisposing()) return;
                            // A copy, because addSkill leads back to checkCon, which can append to
                            // updateSkillV_ while the loop runs.
                            const std::vector<Value> skills = updateSkillV_;
                            for (std::size_t i = skills.size(); i-- > 0;) addSkill(skills[i]);
                        });
                    }
                }
            } else if (key == "动作" || key == "前动作" || key == "技能") {
                pass = actionMatches(key, value);
            } else if (key == "首次攻击") {
                const std::string label = getCurrLabel().value_or("");
                pass = std::find(std::begin(kWalkLabels), std::end(kWalkLabels), label) != std::end(kWalkLabels);
            } else if (key == "敌近攻击") {
                pass = enemyNear(numberOf(text));
            } else if (key == "无技能") {
                pass = !isCurrSkilling();
            } else if (key == "概率") {
                std::string digits = text;
                std::erase(digits, '%');
                const double n = numberOf(digits);
                // "30%" and "30" both give 30, so a draw of 0.29 passes and one of 0.3 fails. Each
                // check draws anew, and a text that is no number always passes.
                pass = std::isnan(n) || Util::getRandom() * 100 < n;
            } else if (key == "非挨打") {
                pass = !isUnderAttack();
            }
            if (!pass) return false;
        }
    } catch (const std::exception& e) {
        // An error in any key refuses the skill instead of letting it act on a half-checked
        // condition.
        return unreadable(std::string("技能条件出错:") + e.what() + " ", con.toString());
    }
    return true;
}

bool KGameSprite::checkConFun(const std::string& key, const Value& obj) {
    Value value = obj.get(std::string_view(key));
    if (value.isNullish()) return false;
    // A text with a comparison or percent is replaced in `obj` by a record of num, numType and
    // con. Since `obj` is the skill's stored `conObj`, later checks find the record and skip the
    // parsing.
    if (!value.isObject()) {
        const std::string text = value.toString();
        // A plain number is read every time: exact hit points.
        if (const double exact = numberOf(text); !std::isnan(exact)) return hp == exact;
        std::string amount = text;
        Value record = Value::object({{"num", Value()}, {"numType", Value::null()}, {"con", Value::null()}});
        if (startsWith(amount, "小于")) {
            record.set("con", Value("<"));
            // size() counts bytes, as substr does, so exactly the prefix word is cut off whatever
            // its length in characters.
            amount = amount.substr(std::string_view("小于").size());
        } else if (startsWith(amount, "大于")) {
            record.set("con", Value(">"));
            amount = amount.substr(std::string_view("大于").size());
        }
        if (const auto pct = amount.find('%'); pct != std::string::npos && pct > 0) {
            record.set("numType", Value("%"));
            amount = amount.substr(0, pct);
        }
        const double n = numberOf(amount);
        if (std::isnan(n)) return unreadable("hp条件无法解析:", key + ":" + text);
        record.set("num", Value(n));
        obj.set(std::string_view(key), record);
        value = record;
    }
    double amount = value.get("num").toNumber();
    // Percent is taken of maxHP at the time of the check: "小于30%" with maxHP 200 gives 60. Both
    // comparisons include the bound, so 60 hit points pass "小于30%" and "大于30%" alike.
    if (value.get("numType").toString() == "%") amount = maxHP / 100 * amount;
    const std::string op = value.get("con").isNullish() ? std::string() : value.get("con").toString();
    if (op == "<") return hp <= amount;
    if (op == ">") return hp >= amount;
    return hp == amount;
}

bool KGameSprite::actionMatches(const std::string& key, const Value& value) {
    const std::string text = value.isNullish() ? std::string() : value.toString();
    const Value skillNow = getCurrSkillObj();
    // With no current skill there is no id to compare, so only the text "无技能" matches.
    if (key == "技能" && skillNow.isNullish()) return text == "无技能";
    const std::vector<std::string> alternatives = movie::splitFields(text, '|');
    // Each alternative reads as name, then an optional ":time", then an optional ",skill". One
    // that fits in all its parts is enough, so each failed part moves on to the next.
    for (std::size_t i = alternatives.size(); i-- > 0;) {
        std::string alt = alternatives[i];
        std::optional<std::string> skillPart;
        if (const auto comma = alt.find(','); comma != std::string::npos) {
            skillPart = alt.substr(comma + 1);
            alt.erase(comma);
        }
        std::string name = alt;
        double time = NaN;
        if (const auto colon = alt.find(':'); colon != std::string::npos) {
            name = alt.substr(0, colon);
            std::string t = alt.substr(colon + 1);
            double sign = 1;
            if (startsWith(t, "小于")) {
                t = t.substr(std::string_view("小于").size());
            } else if (startsWith(t, "大于")) {
                t = t.substr(std::string_view("大于").size());
                sign = -1;
            }
            // The sign carries the direction of the test: "400" and "小于400" give 400 and need less
            // than 400 elapsed, "大于400" gives -400 and needs more. A time that is no number stays
            // NaN and sets no limit.
            time = numberOf(t) * sign;
        }
        // 1. The name.
        double elapsed = 0;
        if (key == "技能") {
            if (name != skillNow.get("id").toString()) continue;
            elapsed = KGameSprite::skillClock() - skillNow.get("startTime").toNumber();
        } else {
            if (name == "首次攻击" && firstActLabel) name = *firstActLabel;
            const std::optional<std::string> label = key == "动作" ? getCurrLabel() : getParentPlayLabel();
            if (!label || *label != name) continue;
            elapsed = wallNow() - (key == "动作" ? gotoAndPlayTime : gotoAndPlayParentTime);
        }
        // 2. The time.
        const bool stopped = key == "动作" && world() && world()->isStop;
        if (!std::isnan(time) && !stopped) {
            if (time == 0) continue;
            if (time > 0 && !(elapsed < time)) continue;
            if (time < 0 && !(elapsed > -time)) continue;
        }
        // 3. The skill part.
        if (skillPart) {
            const bool none = *skillPart == "无技能";
            // With neither a current nor a delayed skill, only "无技能" fits. Otherwise the part fits
            // when it is the id of either one, or when it is "无技能" and the current skill does not
            // count for isCurrSkilling.
            if (currSkillObj_.isNullish() && delaySo.isNullish()) {
                if (!none) continue;
            } else if (!(none && !isCurrSkilling()) && currSkillObj_.get("id").toString() != *skillPart &&
                       delaySo.get("id").toString() != *skillPart) {
                continue;
            }
        }
        return true;
    }
    return false;
}

bool KGameSprite::enemyNear(double ms) {
    // Looks for a person of another line who is ahead, faces this sprite, is close and has
    // recently begun a label that contains an area box without an areaType.
    KWorld* w = world();
    if (!w) return false;
    const double now = wallNow();
    for (const auto& p : w->persons) {
        if (!p || p.get() == this || p->line() != line() || p->gameDirection() == gameDirection()) continue;
        const double dx = p->x() - x();
        if (gameDirection() == 1 ? dx < 0 : dx > 0) continue;
        // The gap runs from edge to edge: a distance of 300 with half-widths 50 and 60 leaves 190,
        // which is under the limit of 200 at power scale 1.
        const double gap = std::trunc(std::abs(dx) - halfX - p->halfX);
        // Both tests are negated so that NaN skips the person; an unreadable time in the condition
        // therefore finds nobody near.
        if (!(gap < 200 * Util::powerScale) || !(now - p->gotoAndPlayTime < ms)) continue;
        Value label = p->getCurrLabelObj();
        if (!label.isObject()) continue;
        // A label without an end runs to the last frame. The number is written into the label
        // object, so later calls find it there.
        if (label.get("end").isNullish()) label.set("end", Value(p->totalFrame()));
        const Value areas = p->mcObj().get("areaObject");
        const int begin = label.get("begin").toInt32(), end = label.get("end").toInt32();
        for (int f = begin; f < end; ++f) {
            // The areas may be an array by frame or an object keyed by the frame number as text.
            // `end` itself is not looked at.
            const Value list = areas.isArray() ? areas.at(static_cast<std::size_t>(f)) : areas.get(Value(std::to_string(f)));
            if (auto a = list.asArray())
                for (const Value& box : a->items())
                    if (box.isObject() && box.get("areaType").isNullish()) return true;
        }
    }
    return false;
}

// ----- the skill gate and registration -----

bool KGameSprite::addSkill(const Value& o, KGameSprite* u_g, bool isAddBuffer) {
    if (!o.isObject()) return false;
    const Value con = o.get("con");
    bool pass = con.isNullish() || con.toString().empty() || checkCon(o, u_g);
    if (pass && isSet(o.get("delay"))) {
        const std::string conText = con.isNullish() ? std::string() : con.toString();
        const std::string delay = o.get("delay").toString();
        // `delay` names a label the skill has to wait for. It counts only if the sprite has that
        // label and the condition does not already speak of "无技能" or "动作:". The skill then passes
        // while the label plays or is still among the steps of actArr, and fails without a current
        // skill.
        if (conText.find("无技能") == std::string::npos && conText.find("动作:") == std::string::npos &&
            getIsExistLabel(delay)) {
            if (currSkillObj_.isNullish()) {
                pass = false;
            } else if (getCurrLabel().value_or("") != delay) {
                bool pending = false;
                if (auto steps = actArr.asArray())
                    for (const Value& step : steps->items())
                        if (step.toString().find(delay) != std::string::npos) pending = true;
                pass = pending;
            }
        }
    }
    if (pass) return addBuffer(o, u_g, isAddBuffer);
    // A failed check also takes away a buffer added earlier under this id. This is how a skill
    // bound to a hit-point range switches off when the hp listener checks it again.
    removeBuffer(o.get("id").toString());
    return false;
}

void KGameSprite::addSkillIco(const Value& o) {
    const Value con = o.get("con");
    if (con.isNullish() || con.toString().empty()) return;
    Value ico = o.get("ico");
    if (ico.isString()) {
        const std::string text = ico.toString();
        Value record = Value::object();
        // "lib:name" names a library, turned to pinyin, and a symbol in it; without a colon the
        // whole text is the symbol. The record replaces the text in the skill, and
        // checkShowSkillIco reads its two fields.
        if (const auto colon = text.find(':'); colon != std::string::npos) {
            record.set("libObj", Value(PinYinUtil::toPinyin(text.substr(0, colon))));
            record.set("mcName", Value(text.substr(colon + 1)));
        } else {
            // The sprite's own library (the loaded library itself serves as its name).
            record.set("libObj", libObj());
            record.set("mcName", Value(text));
        }
        o.set("ico", record);
    }
    std::vector<std::string> names;
    if (con.toString() == "无动作") {
        names.push_back("无动作");
    } else {
        const Value parsed = Util::formatParams(con);
        if (parsed.isObject() && parsed.has("动作") && !parsed.get("动作").isNullish())
            names = movie::splitFields(parsed.get("动作").toString(), '|');
    }
    if (names.empty()) return;
    // Alternatives are filed whole, so one with a skill part forms a key of label, comma and part,
    // which is the form checkShowSkillIco looks up.
    for (const std::string& n : names) pushUnder(actionSkillActionCatch, n, o);
}

void KGameSprite::addSkillAction(const Value& o) {
    if (!o.isObject()) return;
    if (!skillActionObj.isObject()) skillActionObj = Value::object();
    // Has to come before the default conditions are set below: addSkillIco ignores a skill without
    // a condition, so one that merely gets a default is not filed for icons.
    if (!o.get("ico").isNullish()) addSkillIco(o);
    // The blade-light libraries of the action steps load ahead.
    bool queued = false;
    for (const char* field : {"act", "act2"}) {
        if (o.get(field).isNullish()) continue;
        for (const std::string& step : movie::splitFields(o.get(field).toString(), ';')) {
            const Value opts = Util::formatParams(std::string_view(step), ",");
            const Value blade = opts.get("刀光");
            if (blade.isNullish() || blade.toString() == "无") continue;
            KAssetManager::getInstance().addLoad(PinYinUtil::toPinyin(blade.toString()) + ".kmc", Value("effect"));
            queued = true;
        }
    }
    // Started once after both fields are read, so all blade-light files go out in one batch.
    if (queued) KAssetManager::getInstance().loadStart();
    const std::string action = o.get("action").toString();
    const Value con = o.get("con");
    if (con.isNullish() || con.toString().empty()) {
        if (action == "a") {
            o.set("con", Value("动作:待机|后退|起跑|跑|跑停|起走|走|走停|转身"));
            o.set("firstAct", Value(true));
            const Value act = o.get("act").isNullish() ? o.get("act2") : o.get("act");
            // The label is the part before the first colon of the first step: "攻击1:2;攻击2" gives
            // "攻击1". `act2` is used only when `act` is missing.
            if (!act.isNullish()) firstActLabel = movie::splitFields(movie::splitFields(act.toString(), ';')[0], ':')[0];
        } else if (action == "a蓄" || action == "a双击") {
            // Read by actionMatches as: the first attack's label is playing and began less than
            // 400 ms ago.
            o.set("con", Value("动作:首次攻击:400"));
        } else {
            o.set("con", Value("随时"));
        }
    } else if (con.toString().find("空中") != std::string::npos && con.toString().find("动作:") == std::string::npos) {
        // Conditions that mention "空中" but no label cannot be found through the current label, so
        // they are kept in a list of their own that checkShowSkillIco reads while the sprite
        // flies.
        if (!flySkillCheckArr.isArray()) flySkillCheckArr = Value::array();
        flySkillCheckArr.asArray()->push(o);
    }
    // One registration per id over all action keys.
    const std::string id = o.get("id").toString();
    std::vector<std::string> empty;
    for (const auto& [key, list] : *skillActionObj.asObject()) {
        if (auto a = list.asArray()) {
            // Registering an id again removes its old entry, also under another action key, and
            // the new one goes to the end of its list. Emptied keys are removed after the loop,
            // since removing them inside would disturb the map being walked.
            std::erase_if(a->items(), [&](const Value& s) { return s.get("id").toString() == id; });
            if (a->length() == 0) empty.push_back(key);
        }
    }
    for (const std::string& key : empty) skillActionObj.remove(Value(key));
    pushUnder(skillActionObj, action, o);
}

void KGameSprite::updateSkill(const Value& skill) {
    if (fightData_.isObject()) fightData_.set("skill", skill);
    auto* map = skill.objectPtr();
    if (!map) return;
    // A copy, because the hook's results are written into `skill` while the entries are walked.
    std::vector<std::pair<std::string, Value>> entries(map->begin(), map->end());
    if (const Value hook = Util::pluginObj().get("getSkillObject"); hook.isFunction()) {
        for (auto& [key, entry] : entries) {
            // An entry with its own id is complete and stays as it is. For the others the hook
            // makes the skill from the key, and an `effect` given in the entry is carried over as
            // `effectObj`.
            if (entry.isObject() && entry.has("id")) continue;
            try {
                const Value args[] = {Value(key)};
                const Value made = hook.call(args);
                if (made.isNullish()) continue;
                if (entry.isObject() && entry.has("effect")) made.set("effectObj", entry.get("effect"));
                skill.set(std::string_view(key), made);
                // The copy is updated too, so that the loop below registers the new object and not
                // the one it replaced.
                entry = made;
            } catch (const std::exception&) {
            }
        }
    }
    try {
        for (const auto& [key, entry] : entries) {
            if (!entry.isObject()) continue;
            if (entry.has("action"))
                addSkillAction(entry);
            else if (entry.get("type").toString() == "2")
                addSkill(entry);
        }
    } catch (const std::exception&) {
    }
}

bool KGameSprite::isCurrSkilling() const {
    // A current skill counts only if its skillType is not "0" and it costs power or has a
    // cooldown, so plain actions still pass as "无技能".
    if (currSkillObj_.isNullish() || currSkillObj_.get("skillType").toString() == "0") return false;
    return isSet(currSkillObj_.get("power")) || isSet(currSkillObj_.get("cd"));
}

void KGameSprite::updateStartTime(const Value& o) {
    if (!o.isObject()) return;
    const double now = KGameSprite::skillClock();
    o.set("startTime", Value(now));
    // Registered skills of the same cdGroup get the same start time, so using one starts the
    // cooldown of all. The skill itself is left out by identity because it is already stamped.
    if (const Value group = o.get("cdGroup"); isSet(group) && skillActionObj.isObject())
        for (const auto& [key, list] : *skillActionObj.asObject())
            if (auto a = list.asArray())
                for (const Value& s : a->items())
                    if (s.identity() != o.identity() && s.get("cdGroup").toString() == group.toString())
                        s.set("startTime", Value(now));
    if (isSet(o.get("cd"))) dispatchEventWith(EVENT_CD_MODIFY, false, o);
}

void KGameSprite::currSkillObj(const Value& o) {
    // Compared before the assignment: setting the same skill object again leaves the running move
    // particle alone.
    if (o.identity() != currSkillObj_.identity()) cancelMoveParticle();
    currSkillObj_ = o;
}

Value KGameSprite::getSkillObjById(const std::string& id) const {
    // Searches the icon book filled by addSkillIco, so a skill that was not filed there gives null
    // even if it is registered under an action.
    if (auto* index = actionSkillActionCatch.objectPtr())
        for (const auto& [key, list] : *index)
            if (auto a = list.asArray())
                for (const Value& s : a->items())
                    if (s.get("id").toString() == id) return s;
    return Value::null();
}

// ----- skill icons -----

void KGameSprite::checkShowSkillIco() {
    try {
        if (!actionSkillActionCatch.isObject() || isSilent() || !isCheckSkillIco()) return;
        // Only the person under running player control shows icons.
        if (!isContralStart) {
            KSkillIco::clearSkillUICatch();
            return;
        }
        const std::string label = getCurrLabel().value_or("");
        std::vector<Value> candidates;
        auto take = [&](const std::string& key) {
            if (auto a = actionSkillActionCatch.get(std::string_view(key)).asArray())
                for (const Value& s : a->items()) candidates.push_back(s);
        };
        // Three kinds of key are read: the bare label, the label with the current skill's id, or,
        // with no counting skill, the label with "无技能" and the general "无动作".
        take(label);
        if (isCurrSkilling()) {
            take(label + "," + currSkillObj_.get("id").toString());
        } else {
            take(label + ",无技能");
            take("无动作");
        }
        auto payable = [this](const Value& s) {
            if (!isSet(s.get("power"))) return true;
            const auto gauge = pl.asHost();
            // A skill that costs power cannot be paid for without a gauge, so its icon is not
            // offered; one without a cost is offered either way.
            if (!gauge) return false;
            const Value args[] = {s.get("power")};
            return gauge->callMethod("checkPower", args).toBoolean();
        };
        auto ownKind = [this](const Value& s) {
            const Value con = Util::formatParams(s.get("con"));
            const Value kind = con.isObject() ? con.get("属性") : Value::null();
            // A skill with an "属性" is offered only to a sprite of that very dam_type; a sprite
            // without one gets only skills that name none.
            return kind.isNullish() || (dam_type && kind.toString() == *dam_type);
        };
        // Backwards, so that an erase does not shift entries still to be tested.
        for (std::size_t i = candidates.size(); i-- > 0;)
            if (!payable(candidates[i]) || !ownKind(candidates[i])) candidates.erase(candidates.begin() + i);
        if (auto air = flySkillCheckArr.asArray(); air && isFly()) {
            for (const Value& s : air->items()) {
                // The skill being performed is not offered again, and one already found by its
                // label is not listed twice.
                if (s.identity() == currSkillObj_.identity()) continue;
                if (std::any_of(candidates.begin(), candidates.end(),
                                [&](const Value& c) { return c.identity() == s.identity(); }))
                    continue;
                const Value con = Util::formatParams(s.get("con"));
                if (!payable(s) || !ownKind(s)) continue;
                if (con.has("非挨打") && isUnderAttack()) continue;
                if (con.has("挨打") && !isUnderAttack()) continue;
                candidates.push_back(s);
            }
        }
        if (candidates.empty()) {
            KSkillIco::clearSkillUICatch();
            return;
        }
        if (isDebugArea) Log::debug("--------------------------", Log::TIP);
        // Shown icons not kept below go at the end.
        std::vector<std::shared_ptr<KSkillIco>> drop;
        // Starts as a copy of what is shown. Each candidate that already has an icon, matched by
        // skill id, is struck off and keeps it, so what remains is what has to go.
        if (KSkillIco::skillUICatch()) drop = *KSkillIco::skillUICatch();
        auto self = std::static_pointer_cast<KGameSprite>(sharedFromThis());
        for (std::size_t i = candidates.size(); i-- > 0;) {
            const Value& s = candidates[i];
            const std::string id = s.get("id").toString();
            auto shown = std::find_if(drop.begin(), drop.end(),
                                      [&](const auto& ico) { return ico->skill().get("id").toString() == id; });
            if (shown != drop.end()) {
                drop.erase(shown);
                continue;
            }
            const Value ico = s.get("ico");
            const Value symbol = KAssetManager::getInstance().getMCObject(ico.get("libObj"), ico.get("mcName").toString());
            // A symbol not loaded yet ends the rebuild; the next one finishes it.
            if (symbol.isNullish()) return;
            // A symbol without `screenW` goes through the fight UI, if there is one; the others
            // get their KSkillIco directly.
            if (symbol.get("screenW").isNullish()) {
                if (KFightUI* ui = KFightUI::instance()) ui->addSkillIco(s);
            } else {
                KSkillIco::make(s, self);
            }
        }
        if (auto& shownList = KSkillIco::skillUICatch()) {
            // Disposed first and then swept from the shared list by their state, so icons disposed
            // elsewhere leave it as well.
            for (const auto& ico : drop) ico->dispose();
            std::erase_if(*shownList, [](const auto& ico) { return ico->isDisposed(); });
        }
    } catch (const std::exception& e) {
        Log::debug(std::string("checkSkillIcoErr:") + e.what(), Log::ERROR);
    }
}

// ----- costs -----

bool KGameSprite::checkExpend(const Value& rows) {
    // A cost row {var, val} names what the skill needs: "hp" more hit points
    // than val (a number, or a percent of maxHP), "power" that much of the
    // power gauge, "霸体" that much armour. A row of another kind cannot be
    // judged and refuses the skill, so a cost is never passed unchecked.
    auto list = rows.asArray();
    // No list of costs means nothing to pay. This only judges: no hit points, power or armour are
    // taken here.
    if (!list) return true;
    for (const Value& row : list->items()) {
        const std::string var = row.get("var").toString();
        std::string text = row.get("val").toString();
        // A lone "%" is not treated as a percent; it stays in the text, reads as no number and
        // refuses the skill.
        const bool percent = text.size() > 1 && text.back() == '%';
        if (percent) text.pop_back();
        double n = numberOf(text);
        if (std::isnan(n)) return unreadable("技能消耗无法识别:", var + ":" + row.get("val").toString());
        if (var == "hp") {
            if (percent) n = maxHP / 100 * n;
            // Strictly more, so that paying leaves something: "25%" of a maxHP of 200 is 50, and
            // 50 hit points are refused while 51 pass.
            if (!(hp > n)) return false;
        } else if (var == "power") {
            const auto gauge = pl.asHost();
            if (!gauge) return false;
            const Value args[] = {Value(n)};
            if (!gauge->callMethod("checkPower", args).toBoolean()) return false;
        } else if (var == "霸体") {
            if (percent) n = maxBatiNum / 100 * n;
            // Armour has to be present and unbroken, and unlike hit points it may be used up
            // entirely: a batiNum equal to the cost passes.
            if (btl.isNullish() || batiBroken() || !(batiNum >= n)) return false;
        } else {
            return unreadable("技能消耗无法识别:", var + ":" + row.get("val").toString());
        }
    }
    return true;
}
