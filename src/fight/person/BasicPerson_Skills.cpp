// BasicPerson: the start of skill objects. A skill starts when the person
// may act (alive, not lane-jumping or stunned, at the skill's height), its
// lock, conditions, cool-down and energy cost allow it, and no skill waits;
// a skill asked while another runs may wait for it (its `delay`) as the one
// queued skill, which the sprite's frame and label ends start later.
#include <cmath>
#include <exception>
#include <string>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/hud/RoleInfo.h"
#include "fight/person/BasicPerson.h"
#include "fight/person/PowerLogic.h"
#include "fight/person/SkillFields.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;
using namespace skillfields;

// Label records chain through their end labels; a table whose end labels
// run in a circle must not loop for ever.
constexpr int kMaxEndLabelDepth = 32;

}  // namespace

// ----- asking for a start -----

bool BasicPerson::exeSo(const Value& so, bool isCheckCon, bool isClick) {
    // The checks run from cheap and absolute to costly: life, lock, state, height and label apply
    // to every caller, while queue, cool-down, energy and conditions apply only with `isCheckCon`.
    // A true result means the skill was accepted, which includes being already running or being
    // queued, not that it has just started.
    if (isDie) return false;
    if (!so.isObject()) return false;
    const std::string act = textOf(so.get("act"));
    // The only-allowed lock: a label, or one skill ("技能:" followed by its id).
    if (onlyAllowLabel) {
        // Lock "技能:12" admits only the skill whose id is 12, and the match uses the lock up. A
        // plain label lock is tested against `act` and stays in place, so a skill without an `act`
        // cannot pass it.
        const std::string lock = *onlyAllowLabel;
        if (const auto at = lock.find("技能:"); at != std::string::npos) {
            if (textOf(so.get("id")) != lock.substr(at + std::string_view("技能:").size())) return false;
            onlyAllowLabel.reset();
        } else if (act.empty() || !has(act, lock)) {
            return false;
        }
    }
    if (isJumpLineing || isXuanyuning) return false;
    const std::string floatType = textOf(so.get("floatType"));
    const bool fly = isFly();
    // An empty `floatType` means ground only, "1" means air only, and "2" passes at either height.
    if (fly && floatType.empty()) return false;
    if (!fly && floatType == "1") return false;
    // An `act` with ";" in it is not checked here. In "a:b" only the part before the colon has to
    // exist as a label.
    if (!act.empty() && !has(act, ";") && !getIsExistLabel(act.substr(0, act.find(':')))) return false;
    // Unchecked starts skip the queue, cool-down, energy and conditions, and report true whatever
    // execSoFun() returns.
    if (!isCheckCon) {
        if (isClick) gotoSkillObj = Value::null();
        execSoFun(so);
        return true;
    }
    // A skill of status "1" empties the queue first, so the next line, which refuses others while
    // one waits, cannot refuse it.
    if (textOf(so.get("status")) == "1") delaySo = Value::null();
    if (delaySo.isObject()) return false;
    // Asking again for the running skill counts as success without restarting it, provided it has
    // no `cd`. With a `cd` it goes on through the checks below.
    if (so.identity() == currSkillObj().identity() && !isSet(so.get("cd"))) return true;
    if (isExecsoType == -1) return false;
    // This only tests the energy; execSoFun() takes it at the real start, so a queued skill has
    // paid nothing yet.
    if (isSet(so.get("power"))) {
        if (pl.isNullish() || !powerLogic().checkPower(so.get("power").toNumber())) return false;
    }
    if (isSet(so.get("con"))) {
        // The parsed condition is kept on the skill object as `conObj`, so the text is parsed once
        // and not on each request.
        Value conObj = so.get("conObj");
        if (!conObj.isObject()) {
            conObj = Util::formatParams(so.get("con"));
            if (conObj.isObject()) so.set("conObj", conObj);
        }
        if (conObj.isObject() && conObj.has("属性") && textOf(conObj.get("属性")) != dam_type.value_or(""))
            return false;
    }
    // The tests above let unknown `floatType` values through; here anything but empty, "1" or "2"
    // is refused. addSkill() stands last so that it runs only for a skill that has passed the
    // other conditions.
    const bool fits = floatType == "2" || (floatType.empty() && !fly) || (floatType == "1" && fly);
    if (!fits || !addSkill(so, nullptr, false)) return false;
    // Clicks gathered by the current label wait as the queued skill.
    if (isExecsoType == 0 && getCurrLabel()) {
        const Value record = getLabelObj(*getCurrLabel());
        if (record.isObject() && record.get("delayClickCheck").toBoolean()) {
            delaySo = so;
            return true;
        }
    }
    // A click overrides the skill that gotoSkill() remembered.
    if (isClick) gotoSkillObj = Value::null();
    execSoFun(so);
    return true;
}

// ----- the start -----

bool BasicPerson::execSoFun(const Value& so, bool isCheckDelay) {
    // Either parks the skill in `delaySo` or starts it now. The queued start must come back here
    // with `isCheckDelay` false if it is not to be weighed for waiting again.
    if (!so.isObject()) return false;
    const bool ground = textOf(so.get("floatType")).empty();
    // A ground skill puts the person back on the floor before anything else, even when it is then
    // queued.
    if (ground && jumpY() != 0) jumpY(0);
    if (isCheckDelay && isSet(so.get("delay"))) {
        const std::string d = textOf(so.get("delay"));
        const double n = numberOf(so.get("delay"));
        bool queue = false;
        // With a skill running, "覆盖" always waits, a label waits if checkDelay() sees it coming,
        // and a number waits while it exceeds the running skill's `passTime`. Delay 5 against a
        // `passTime` of 3 queues; against 5 it starts at once. A null `passTime` counts as 0.
        if (const Value running = currSkillObj(); running.isObject()) {
            if (d == "覆盖") {
                queue = true;
            } else if (std::isnan(n)) {
                queue = checkDelay(n, d);
            } else if (n > (running.get("passTime").isNullish() ? 0 : running.get("passTime").toNumber())) {
                queue = true;
                so.set("delay", Value(n));
            }
        } else {
            // With no skill running, waiting makes sense only for a skill whose condition text
            // names "无技能" or "动作:".
            const std::string con = textOf(so.get("con"));
            queue = (has(con, "无技能") || has(con, "动作:")) && checkDelay(n, d);
        }
        // There is one slot: a newly queued skill replaces the one that waited.
        if (queue) {
            delaySo = so;
            updateStartTime(so);
            return true;
        }
    }
    // Must be read before `delaySo` is emptied below, or a queued start would look like a direct
    // one to execBufferByObj().
    const bool wasQueued = so.identity() == delaySo.identity();
    execBufferByObj(so, nullptr, wasQueued);
    delaySo = Value::null();
    // The old skill is cleared before the new one becomes current, because clearBufferAction()
    // also stops the power logic and restores the time scale; run later, it would undo the start
    // below. A restart of the same skill does not clear itself.
    if (const Value current = currSkillObj(); current.isObject() && current.identity() != so.identity())
        clearBufferAction(current.get("id"));
    currSkillObj(so);
    if (isSet(so.get("con")) && isUser && isCurrSkilling()) hiddenGlobalEffect("刀光", false);
    updateStartTime(so);
    // Numeric delays of later skills are measured against this count, so it starts from 0 each
    // time.
    so.set("passTime", Value(0));
    so.set("isEnd", Value(false));
    // The cost is written in percent: a `power` of 30 changes the energy by -0.3.
    if (isSet(so.get("power"))) powerLogic().modifyPower(-so.get("power").toNumber() / 100);
    if (!so.get("effect").isNullish()) execEffect(so.get("effect"));
    Log::debug("触发技能:" + textOf(so.get("id")), Log::TIP);
    if (isDebugArea) Log::debug(pf::Json::stringify(so).value_or(""), Log::TIP);
    if (isCurrSkilling() && isUser) hiddenGlobalEffect("刀光", false);
    if (isSet(so.get("time"))) powerLogic().start(so);
    if (textOf(so.get("bati")) == "1") defaultRigidBody = true;
    if (textOf(so.get("status")) == "1") isUnderAttack(false);
    // `act2` is played only when `act` is empty; with both empty the current label goes on.
    if (const std::string act = textOf(so.get("act")); !act.empty())
        gotoAndPlayAct(act);
    else if (const std::string act2 = textOf(so.get("act2")); !act2.empty())
        gotoAndPlayAct(act2);
    return true;
}

// Tells whether the moment named by `delay` still lies ahead. A number has been judged by the
// caller and passes. A label passes if it is playing now, is among the pending action steps or,
// when there are no steps, lies on the current label's chain of end labels.
bool BasicPerson::checkDelay(double n, const std::string& delay) {
    if (!std::isnan(n)) return true;
    if (getCurrLabel() == delay || delay == "max") return true;
    if (auto steps = actArr.asArray(); steps && steps->length() > 0) {
        for (const Value& step : steps->items())
            if (has(step.toString(), delay)) return true;
        return false;
    }
    return getCurrLabel() && checkEndLabel(delay, getLabelObj(*getCurrLabel()));
}

// Follows `e_label` from record to record. If A ends in B and B ends in C, a search for C from A
// fails on B, recurses into B's record and matches there. A record's own `fi_label` counts too.
// The walk ends without a match at an empty end label, a missing record or past the depth limit.
bool BasicPerson::checkEndLabel(const std::string& text, const Value& record, int depth) {
    if (!record.isObject() || depth > kMaxEndLabelDepth) return false;
    if (textOf(record.get("fi_label")) == text) return true;
    const std::string end = textOf(record.get("e_label"));
    if (end.empty()) return false;
    if (end == text) return true;
    return checkEndLabel(text, getLabelObj(end), depth + 1);
}

// ----- starts by id -----

bool BasicPerson::gotoSkill(const Value& idValue, bool force) {
    // Looks for the skill in the fight data, then by id, then in the action lists and, only when
    // forced, in the role's table. The first source that yields an object wins.
    try {
        if (isDie || idValue.isNullish()) return false;
        std::string id = idValue.toString();
        std::optional<int> level;
        // "12:3" asks for skill 12 at level 3.
        if (const auto colon = id.find(':'); colon != std::string::npos) {
            level = Value(id.substr(colon + 1)).toInt32();
            id.erase(colon);
        }
        Value so = Value::null();
        const Value map = fightData().get("skill");
        if (map.isObject()) {
            const Value entry = map.get(std::string_view(id));
            if (level) {
                // With a level given, the skill must be in the fight data's map, and at that level
                // unless forced.
                if (entry.isNullish()) return false;
                if (entry.get("level").toInt32() != *level && !force) return false;
            }
            if (entry.isObject() && entry.has("id")) so = entry;
        }
        if (!so.isObject()) so = getSkillObjById(id);
        if (!so.isObject() && skillActionObj.isObject())
            for (const auto& [key, list] : *skillActionObj.asObject())
                if (auto a = list.asArray())
                    for (const Value& s : a->items())
                        if (textOf(s.get("id")) == id) so = s;
        // Without `force` a skill the person does not hold is never fetched from the role table.
        if (!so.isObject() && force) {
            const Value rows = RoleInfo::getInstance().getSkillContArr(id);
            if (rows.isArray() && rows.length() > 0) so = rows.get(Value(0));
        }
        if (!so.isObject()) return false;
        // exeSo() makes the started skill the current one. The former one is put back and the new
        // one is kept in `gotoSkillObj` instead.
        const Value remembered = currSkillObj();
        if (!exeSo(so)) return false;
        currSkillObj(remembered);
        gotoSkillObj = so;
        if (isUser) hiddenGlobalEffect("刀光", false);
        return true;
    } catch (const std::exception& e) {
        Log::debug(std::string("gotoSkill:") + e.what(), Log::ERROR);
        return false;
    }
}

// ----- clearing a skill's actions -----

void BasicPerson::clearBufferAction(const Value& id) {
    // Taken before the base class runs, so the landing choice below rests on the state at entry.
    const bool landingSet = isModifyF_label;
    KGameSprite::clearBufferAction(id);
    if (isUnderAttack()) {
        actArr = Value::null();
        if (landingSet && getCurrLabel()) {
            const std::string cur = *getCurrLabel();
            // The label's own `f_label` comes first if the clip has it. Otherwise "击飞" tries
            // "击飞落地" and then "击倒落地", and "击倒" tries them the other way round; other labels get no
            // substitute and the landing stays unchanged.
            std::string landing = textOf(getLabelObj(cur).get("f_label"));
            if (landing.empty() || !getIsExistLabel(landing)) {
                landing.clear();
                const char* first = cur == "击飞" ? "击飞落地" : cur == "击倒" ? "击倒落地" : nullptr;
                const char* second = cur == "击飞" ? "击倒落地" : cur == "击倒" ? "击飞落地" : nullptr;
                if (first && getIsExistLabel(first))
                    landing = first;
                else if (second && getIsExistLabel(second))
                    landing = second;
            }
            if (!landing.empty()) f_label(landing);
        }
    }
    // From here on it applies whether or not the person is under attack: held keys and the queued
    // skill go as well, so a caller that still needs `delaySo` must read it first.
    currDownKey.clear();
    delaySo = Value::null();
    if (!pl.isNullish()) powerLogic().stop();
    restoreActTimeScale();
}
