// BasicPerson: the key buffer. Every press and release the player's
// controller hands the person is recorded (oldest first) and turned into
// key names: directions relative to the facing, held keys ("蓄" after 200
// ms), chains of two or three keys (";" joined, oldest first, within 230
// ms), double taps ("双击", within 300 ms) and swipes. Each name is offered
// to the skills bound to it; the best one starts, and a release may end
// the running skill (charge releases, release actions, follow-ups).
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/person/BasicPerson.h"
#include "fight/person/PowerLogic.h"
#include "fight/person/SkillFields.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;
using namespace skillfields;

// Just these keys get a hold timer, so no other key can produce a 蓄 name.
bool isHoldKey(const std::string& k) { return k == "a" || k == "上" || k == "前" || k == "后" || k == "下"; }

// The HUD's buttons that send a press and never a release.
bool isPressOnly(const std::string& k) { return k == "闪避" || k == "技能"; }

// Compares identity, not content: two records with equal fields are still different. It serves key
// entries as well as skills.
bool sameSkill(const Value& a, const Value& b) { return a.isObject() && b.isObject() && a.identity() == b.identity(); }

}  // namespace

// ----- presses and releases -----

bool BasicPerson::addKeyList(const std::string& key, bool isKeyDown) {
    if (isDie) return false;
    const double now = wallClock();
    std::string name = key;
    // Names follow the facing at the moment of the call: with direction 1, left is 后 and right is
    // 前; otherwise they swap.
    if (key == "up") name = "上";
    else if (key == "down") name = "下";
    else if (key == "left") name = gameDirection() == 1 ? "后" : "前";
    else if (key == "right") name = gameDirection() == 1 ? "前" : "后";
    if (!keyDirectionArr.isArray()) keyDirectionArr = Value::array();
    if (!holdIDCatch_.isObject()) holdIDCatch_ = Value::object();
    // A new press or a release of the same key cancels its waiting hold timer, so a short tap does
    // not turn into a hold.
    if (const Value id = holdIDCatch_.get(std::string_view(name)); !id.isNullish()) {
        KSetTimeout::getInstance().clearTimeout(id.toNumber());
        holdIDCatch_.remove(Value(name));
    }
    auto& entries = keyDirectionArr.asArray()->items();
    if (isKeyDown) {
        if (isHoldKey(name)) {
            std::weak_ptr<pf::gpu::DisplayObject> weak = sharedFromThis();
            const double id = KSetTimeout::getInstance().setTimeout(
                [weak, name] {
                    if (auto self = std::dynamic_pointer_cast<BasicPerson>(weak.lock())) self->holdStart(name);
                },
                kHoldMs);
            holdIDCatch_.set(std::string_view(name), Value(id));
        }
        const Value entry = Value::object({{"k", Value(name)}, {"t", Value(now)}});
        entries.push_back(entry);
        // Looks at no more than the six oldest entries and drops those already released; keys
        // still held stay, however old. Going backwards keeps the remaining indices right after an
        // erase.
        if (entries.size() > kBufferTrim)
            for (std::size_t i = std::min<std::size_t>(5, entries.size() - 1) + 1; i-- > 0;)
                if (!entries[i].get("et").isNullish()) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        const bool started = keyStart(entry);
        // The HUD never sends their release: they count as let go at once,
        // so they neither chain with later presses nor stay in the buffer.
        if (isPressOnly(name)) entry.set("et", Value(now));
        return started;
    }
    std::optional<std::size_t> oldest;
    // Closes all open entries of this key, not just the last one. The loop runs from newest to
    // oldest, so the index left at the end is the oldest of them, and that entry is the one judged
    // by keyEnd.
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (entries[i].get("k").toString() != name || !entries[i].get("et").isNullish()) continue;
        entries[i].set("et", Value(now));
        oldest = i;
    }
    // A release without a recorded open press has nothing to end.
    if (!oldest) return false;
    return keyEnd(entries[*oldest], *oldest);
}

void BasicPerson::holdStart(const std::string& name) {
    // The timer has fired, so its id is forgotten before a later press or release could try to
    // cancel it.
    if (holdIDCatch_.isObject()) holdIDCatch_.remove(Value(name));
    auto keys = keyDirectionArr.asArray();
    if (!keys) return;
    for (std::size_t i = keys->length(); i-- > 0;) {
        const Value entry = keys->items()[i];
        if (entry.get("k").toString() != name) continue;
        // The mark changes how keyStart and later keyEnd name this entry: both switch to the 蓄
        // form. The newest entry of the key is used.
        entry.set("hold", Value(true));
        keyStart(entry);
        return;
    }
}

// Builds the names that a press or a hold can mean, longest first, and stops at the first one that
// starts a skill. A chain therefore wins over the single key that ends it.
bool BasicPerson::keyStart(const Value& entry) {
    auto keys = keyDirectionArr.asArray();
    if (!keys || !entry.isObject()) return false;
    const auto& items = keys->items();
    const std::size_t n = items.size();
    const std::string k = entry.get("k").toString();
    const double t = entry.get("t").toNumber();
    std::vector<std::string> names;
    if (entry.get("hold").toBoolean()) {
        const std::string held = k + "蓄";
        if (n >= 2) {
            const Value before = items[n - 2];
            // If another key was pressed while this one was held, the entry before the last can be
            // this very entry, and it must not chain with itself. The times compared are the two
            // presses, not the moment the hold was recognised.
            if (!sameSkill(before, entry) && !before.get("hold").toBoolean() && t - before.get("t").toNumber() < kChainMs)
                names.push_back(before.get("k").toString() + ";" + held);
        }
        names.push_back(held);
    } else {
        // A chain needs the previous key to be still down. The time limit applies to the gap
        // between the first two keys of three: 下 at 0, 前 at 100 and a at 180 ms, with 前 held, give
        // "下;前;a", then "前;a", then "a".
        if (n >= 2 && items[n - 2].get("et").isNullish()) {
            const Value prev = items[n - 2];
            const std::string two = prev.get("k").toString() + ";" + k;
            if (n >= 3 && prev.get("t").toNumber() - items[n - 3].get("t").toNumber() < kChainMs)
                names.push_back(items[n - 3].get("k").toString() + ";" + two);
            names.push_back(two);
        }
        names.push_back(k);
    }
    if (!skillActionObj.isObject()) return false;
    for (const std::string& name : names)
        if (execSkillAction(name)) return true;
    return false;
}

// Handles a release in a fixed order: skills bound to the release itself, the end of a three-key
// skill, a double tap, and last the end of the running skill under its hold or plain name.
bool BasicPerson::keyEnd(const Value& entry, std::size_t position) {
    const std::string k = entry.get("k").toString();
    if (holdIDCatch_.isObject())
        if (const Value id = holdIDCatch_.get(std::string_view(k)); !id.isNullish()) {
            KSetTimeout::getInstance().clearTimeout(id.toNumber());
            holdIDCatch_.remove(Value(k));
        }
    if (execSkillAction(k + "抬起")) return true;
    // Two separators mean that the running skill was started by three keys, so releasing one of
    // them may end it under its whole name.
    if (std::count(currDownKey.begin(), currDownKey.end(), ';') == 2 && endSkillAction(currDownKey)) return true;
    const auto& items = keyDirectionArr.asArray()->items();
    const Value prev = position > 0 && position - 1 < items.size() ? items[position - 1] : Value::null();
    const bool hold = entry.get("hold").toBoolean();
    std::string name = k;
    bool chained = false;
    std::string doubleName;
    if (hold) {
        name = k + "蓄";
        // The same naming rule as in keyStart, so a skill started by "前;a蓄" can be found again
        // when a is released.
        if (prev.isObject() && !prev.get("hold").toBoolean() &&
            entry.get("t").toNumber() - prev.get("t").toNumber() < kChainMs) {
            name = prev.get("k").toString() + ";" + name;
            chained = true;
        }
    } else if (prev.isObject() && prev.get("k").toString() == k && !entry.get("double").toBoolean() &&
               entry.get("et").toNumber() - prev.get("t").toNumber() < kDoubleMs) {
        entry.set("double", Value(true));
        doubleName = k + "双击";
    }
    if (!skillActionObj.isObject()) return false;
    if (!doubleName.empty() && execSkillAction(doubleName)) return true;
    // Falls back from the most exact name to the plainest. For a held a after 前 the order is
    // "前;a蓄", "a蓄", "a"; the last one covers a skill that the plain press started before the hold
    // was recognised.
    bool ended = endSkillAction(name);
    if (!ended && chained) ended = endSkillAction(k + "蓄");
    if (!ended && hold) return endSkillAction(k);
    return ended;
}

// ----- choosing and running the skill of a name -----

bool BasicPerson::execSkillAction(const std::string& key) {
    try {
        std::string name = key;
        // Swipes arrive by screen side and become forward or backward by facing, like the arrow
        // keys.
        if (key == "左滑") name = gameDirection() == 1 ? "后滑" : "前滑";
        else if (key == "右滑") name = gameDirection() == 1 ? "前滑" : "后滑";
        // Any-time skills and first-act fallbacks need this; the other keyed skills are judged by
        // checkSo instead.
        const bool free = !p_kgs.lock() && !isXuanyuning;
        std::vector<Value> skills;
        if (skillActionObj.isObject())
            if (auto list = skillActionObj.get(std::string_view(name)).asArray()) skills = list->items();
        // Any-time skills first.
        for (std::size_t i = skills.size(); i-- > 0;) {
            if (textOf(skills[i].get("con")) != "随时" || !free) continue;
            if (exeSo(skills[i])) {
                currDownKey = name;
                return true;
            }
        }
        // The release of a charge.
        const Value current = currSkillObj();
        // A follow-up skill in progress takes precedence over the skill it came from, both for the
        // charge and for its end.
        const Value charging = gotoSkillObj.isObject() ? gotoSkillObj : current;
        if (charging.isObject() && isSet(charging.get("time")) && !pl.isNullish()) {
            std::string releaseKey;
            // The first text found wins: the charging record's upKey, then its action, then the
            // same two of the current skill.
            for (const Value& v : {charging.get("upKey"), charging.get("action"), current.get("upKey"), current.get("action")})
                if (releaseKey.empty()) releaseKey = textOf(v);
            // A charge begun by holding a is let go by releasing a, and keyEnd offers that release
            // as a抬起.
            if (releaseKey == "a蓄") releaseKey = "a抬起";
            PowerLogic& meter = powerLogic();
            const std::string cancel = textOf(charging.get("cancelAction"));
            // A cancelAction replaces the release key rather than adding to it. A full meter
            // (powerBL of 1) is not ended here.
            if (meter.isPlay && meter.powerBL != 1 && (cancel.empty() ? releaseKey == name : cancel == name)) {
                meter.stop();
                playSkillEnd(charging);
                return true;
            }
        }
        // Keyed skills: the best candidate, else the first-act fallback.
        Value fallback = Value::null();
        // The list is walked backwards, so the skill listed first ends up last in candidates, and
        // the fallback left over is likewise the first one listed.
        std::vector<Value> candidates;
        for (std::size_t i = skills.size(); i-- > 0;) {
            const Value& s = skills[i];
            if (textOf(s.get("con")) == "随时") continue;
            if (isSet(s.get("firstAct"))) {
                if (free) fallback = s;
            } else if (checkSo(s)) {
                candidates.push_back(s);
            }
        }
        Value best = Value::null();
        if (!candidates.empty()) {
            if (isDebugArea)
                Log::debug(pf::Json::stringify(Value::array(candidates)).value_or(""), Log::TIP);
            // Starts from the skill listed first and lets the others challenge it in list order.
            // The winner of each comparison meets the next one, so each candidate is compared
            // once.
            best = candidates.back();
            for (std::size_t i = candidates.size() - 1; i-- > 0;)
                if (checkExecCon(candidates[i].get("con"), best.get("con"), candidates[i], best)) best = candidates[i];
        }
        // The fallback also gets its turn when the best candidate was chosen but refused to start.
        if ((best.isObject() && exeSo(best)) || (fallback.isObject() && exeSo(fallback))) {
            currDownKey = name;
            return true;
        }
        // An unused swipe is tried again under wider names: 前滑 becomes 平滑, then 滑. The chain ends
        // there because 滑 matches none of these tests.
        if (name == "前滑" || name == "后滑") return execSkillAction("平滑");
        if (name == "上滑" || name == "下滑") return execSkillAction("竖滑");
        if (name == "平滑" || name == "竖滑") return execSkillAction("滑");
        return false;
    } catch (const std::exception& e) {
        // A failure in one skill's data is logged and counts as "nothing started", so it does not
        // break the handling of keys.
        Log::debug(std::string("execSkillAction:") + e.what(), Log::ERROR);
        return false;
    }
}

// Tells whether a keyed skill may start now, checking in turn the cooldown, the height, its
// conditions and the label it has to follow.
bool BasicPerson::checkSo(const Value& so) {
    if (!so.isObject() || isExecsoType == -1) return false;
    // With a cd of 500 and a start at 1000, a clock of 1400 refuses the skill (500 > 400) and 1500
    // allows it. A skill without a numeric startTime is not cooling down.
    if (isSet(so.get("cd")) && so.get("startTime").isNumber() &&
        so.get("cd").toNumber() > skillClock() - so.get("startTime").toNumber()) {
        Log::debug("CD未完成，不能再次发动技能", Log::TIP);
        return false;
    }
    const double height = -jumpY();
    const bool high = height > minJumpY;
    const std::string floatType = textOf(so.get("floatType"));
    // An empty floatType means near the ground, 1 means above minJumpY and 2 means both. Other
    // values do not pass at any height.
    if (!((!high && floatType.empty()) || (floatType == "1" && high) || floatType == "2")) return false;
    const std::string con = textOf(so.get("con"));
    if (con.empty()) return true;
    if (!checkCon(so, nullptr)) return false;
    const std::string delay = textOf(so.get("delay"));
    // Here delay names a label of the person, and the skill can follow just a running skill that
    // is at that label or still lists it among its steps. Delays that match no label are not
    // checked here.
    if (!delay.empty() && getIsExistLabel(delay) && !has(con, "无技能") && !has(con, "动作:")) {
        if (!currSkillObj().isObject()) return false;
        if (getCurrLabel() == delay) return true;
        if (auto steps = actArr.asArray())
            for (const Value& step : steps->items())
                if (has(step.toString(), delay)) return true;
        return false;
    }
    return true;
}

// True when the first skill should replace the second as best candidate. More conditions win; with
// an equal number, the kinds of condition are compared in order.
bool BasicPerson::checkExecCon(const Value& con1, const Value& con2, const Value& so1, const Value& so2) {
    const std::string c1 = textOf(con1), c2 = textOf(con2);
    if (c1 == c2) {
        const std::string d1 = textOf(so1.get("delay")), d2 = textOf(so2.get("delay"));
        // Skills with the same condition and the same delay share the key by a coin toss.
        // Otherwise having a delay beats having none, a smaller number beats a larger one, and an
        // earlier label in the running steps beats a later one.
        if (d1 == d2) return Util::getRandom() < 0.5;
        if (d2.empty()) return true;
        if (d1.empty()) return false;
        const double n1 = numberOf(so1.get("delay")), n2 = numberOf(so2.get("delay"));
        if (!std::isnan(n1) && !std::isnan(n2)) return n1 < n2;
        const int p1 = getActArrNum(d1), p2 = getActArrNum(d2);
        // Both labels must be found. A -1 for either leaves the current best in place, because it
        // would otherwise look like the earliest position.
        return p1 >= 0 && p2 >= 0 && p1 < p2;
    }
    auto split = [](const std::string& text) {
        std::vector<std::string> parts;
        // An empty condition has to count as no parts; the code below would return one empty part
        // for it and spoil the comparison of sizes.
        if (text.empty()) return parts;
        std::size_t start = 0;
        for (std::size_t at; (at = text.find(';', start)) != std::string::npos; start = at + 1)
            parts.push_back(text.substr(start, at - start));
        parts.push_back(text.substr(start));
        return parts;
    };
    const auto p1 = split(c1), p2 = split(c2);
    if (p1.size() != p2.size()) return p1.size() > p2.size();
    if (p1.empty()) return false;
    auto byKey = [](const std::vector<std::string>& parts) {
        Value book = Value::object();
        for (const std::string& part : parts) {
            const Value o = getExecConObj(part);
            // Parts are filed by their key, so if a condition repeats a key the later part
            // replaces the earlier one.
            book.set(std::string_view(o.get("key").toString()), o);
        }
        return book;
    };
    const Value b1 = byKey(p1), b2 = byKey(p2);
    auto num = [](const Value& o) { return o.get("num").toNumber(); };
    auto beats = [&](const Value& a, const Value& b) { return (num(a) < 0 && num(b) >= 0) || num(a) > num(b); };
    // A 技能 condition beats its absence. 动作 is compared when the first skill has no 技能 but both
    // have 动作.
    if (b1.has("技能")) {
        if (!b2.has("技能") || beats(b1.get("技能"), b2.get("技能"))) return true;
    } else if (b1.has("动作") && b2.has("动作")) {
        if (beats(b1.get("动作"), b2.get("动作"))) return true;
    }
    if (b1.has("power") && b2.has("power") &&
        numberOf(b1.get("power").get("val")) > numberOf(b2.get("power").get("val")))
        return true;
    // Last resort: a condition with 概率 beats one without it, and two of them are settled by a coin
    // toss.
    if (b1.has("概率")) return !b2.has("概率") || Util::getRandom() < 0.5;
    return false;
}

// Splits "key:val:num". The sign carries the comparison: "技能:x:大于3" gives num -3, while "小于3" and
// a plain "3" both give 3. A missing or unreadable number becomes 0.
Value BasicPerson::getExecConObj(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(':', start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    double n = 0;
    if (parts.size() > 2) {
        const std::string third = parts[2];
        static const std::string more = "大于", less = "小于";
        if (third.rfind(more, 0) == 0) n = -numberOf(Value(third.substr(more.size())));
        else if (third.rfind(less, 0) == 0) n = numberOf(Value(third.substr(less.size())));
        else n = numberOf(Value(third));
        if (std::isnan(n)) n = 0;
    }
    return Value::object({{"key", Value(parts[0])},
                          {"val", parts.size() > 1 ? Value(parts[1]) : Value::null()},
                          {"num", Value(n)}});
}

// Position of a label in the running skill: 0 when it is playing now, step index plus one when it
// is found in the list, -1 when it is absent. In the steps A, B the label B gives 2; if several
// steps begin with the label, the last one counts.
int BasicPerson::getActArrNum(const std::string& label) const {
    if (getCurrLabel() == label) return 0;
    int found = -1;
    if (auto steps = actArr.asArray())
        for (std::size_t i = 0; i < steps->length(); ++i)
            if (steps->items()[i].toString().rfind(label, 0) == 0) found = static_cast<int>(i) + 1;
    return found;
}

// ----- releases while a skill runs -----

void BasicPerson::playSkillEnd(const Value& so) {
    // The end effects run under the skill's id with "_end" added, which keeps them apart from the
    // effects filed under the plain id.
    execBufferById(so.get("endBuffer"), textOf(so.get("id")) + "_end", nullptr, so.get("action"));
    if (const std::string act3 = textOf(so.get("act3")); !act3.empty()) {
        gotoAndPlayAct(act3);
    } else {
        // Without a closing act the person goes straight back to waiting.
        _isHoleMovie = false;
        wait();
    }
}

bool BasicPerson::isCurrSoKey(const std::string& name) const {
    const Value current = currSkillObj();
    if (!current.isObject()) return false;
    const std::string upKey = textOf(current.get("upKey"));
    // When the skill names an upKey, that key alone decides. Otherwise the key counts if the
    // running skill is among the skills bound to it.
    if (!upKey.empty() && upKey != name) return false;
    if (upKey == name) return true;
    if (skillActionObj.isObject())
        if (auto list = skillActionObj.get(std::string_view(name)).asArray())
            for (const Value& s : list->items())
                if (sameSkill(s, current)) return true;
    return false;
}

// Handles a release while a skill runs. A looping label is ended at once and gives true; a label
// with an end of its own is just marked to finish and gives false, so keyEnd goes on to its other
// names.
bool BasicPerson::endSkillAction(const std::string& name) {
    const Value current = currSkillObj();
    if (!current.isObject()) return false;
    const Value record = getCurrLabel() ? getLabelObj(*getCurrLabel()) : Value::null();
    const Value loop = record.get("loop");
    // A missing loop must not count as 0, hence the test for null before the number is read.
    const bool endless = !loop.isNullish() && loop.toInt32() == 0;
    if (!endless && !record.get("noLoop").toBoolean()) {
        // isEnd makes sure that checkFinActArr runs once per running skill, however many names or
        // releases arrive.
        if (isCurrSoKey(name) && !current.get("isEnd").toBoolean()) {
            checkFinActArr();
            current.set("isEnd", Value(true));
        }
        return false;
    }
    const std::string upKey = textOf(current.get("upKey"));
    // A looping label ignores the release unless the skill asks for it with endKeyStop, the name
    // is its upKey, or the name is that of a hold.
    if (!isSet(current.get("endKeyStop")) && name != upKey && !has(name, "蓄")) return false;
    std::vector<Value> skills;
    if (skillActionObj.isObject())
        if (auto list = skillActionObj.get(std::string_view(name)).asArray()) skills = list->items();
    for (std::size_t i = skills.size(); i-- > 0;) {
        if (!sameSkill(skills[i], current) && upKey != name) continue;
        if (!upKey.empty() && upKey != name) return false;
        const Value target = gotoSkillObj.isObject() ? gotoSkillObj : current;
        const Value hit = underAttackData();
        auto attacker = hit.isObject() ? hit.get("gs").asHost<KGameSprite>() : nullptr;
        // Follow-up for a release soon after being hit: the attacker must exist, not have 道具 in
        // its name, and the skill must define both the condition and the skill to go to.
        if (attacker && !has(attacker->name(), "道具") && isSet(target.get("gotoSkillCon")) &&
            isSet(target.get("gotoSkill"))) {
            Value con = target.get("gotoSkillCon");
            // A condition given as text is parsed once and stored back, so later releases find the
            // parsed form.
            if (con.isString()) {
                con = Util::formatParams(con);
                target.set("gotoSkillCon", con);
            }
            const double window = numberOf(con.get("抬起挨打"));
            // With a window of 500, a hit 300 ms ago leads to the follow-up skill and one 600 ms
            // ago does not. If the follow-up refuses to start, the normal end below still happens.
            if (window > wallClock() - underAttackTime() && gotoSkill(target.get("gotoSkill"))) return true;
        }
        // A charging skill first offers the release to its meter; if the meter takes it, the end
        // act below is not played.
        if (isSet(target.get("time")) && !pl.isNullish() && powerLogic().exec()) return true;
        // The running effects are cleared before playSkillEnd adds the closing ones.
        clearBufferAction(current.get("id"));
        playSkillEnd(target);
        return true;
    }
    return false;
}
