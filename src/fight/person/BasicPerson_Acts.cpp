// BasicPerson: action sequences. A skill plays its moves as a text of steps
// joined by ";": a label of the person's movie, optionally followed by ":"
// and options ("key:value" pairs joined by ","), or the special steps
// "修改落地:<label>" (the label to play on landing) and "特效:..." (an effect
// string). The pending steps wait in `actArr`; each completion of the
// current label plays the next one (the game sprite's frame completion
// calls `gotoAndPlayActFin`).
//
// Step options: 无敌 (invincible; "false" makes the person hittable
// again), 速率 / 加速率 (play speed set or multiplied; the speed from before
// the sequence comes back with the next sequence or when the skill's
// actions are cleared), the afterimage 残像 / 特效残像 / 残像类型 (on) with
// its settings 残像透明度, 残像颜色, 残像叠加, 残像采集间隔, and the blade light
// 刀光 (with "color" present the effect's own images keep showing).
#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/MovieHelpers.h"
#include "fight/person/BasicPerson.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

using pf::Value;

namespace {

// "name:options" when ":" stands after the first character.
std::pair<std::string, std::string> splitStep(const std::string& step) {
    const std::size_t colon = step.find(':');
    if (colon == std::string::npos || colon == 0) return {step, {}};
    return {step.substr(0, colon), step.substr(colon + 1)};
}

double numberOf(const Value& v) { return v.isNullish() ? KGameSprite::NaN : Value(v.toString()).toNumber(); }

}  // namespace

void BasicPerson::gotoAndPlayAct(const std::string& act) {
    if (!std::isnan(srcActTimeScale_)) {
        timeScale(srcActTimeScale_);
        srcActTimeScale_ = NaN;
    }
    std::vector<Value> steps;
    for (const std::string& step : movie::splitFields(act, ';'))
        if (!step.empty()) steps.push_back(Value(step));
    actArr = steps.empty() ? Value::null() : Value::array(std::move(steps));
    gotoAndPlayActFin();
}

void BasicPerson::startAct() { gotoAndPlayActFin(); }

void BasicPerson::restoreActTimeScale() {
    if (std::isnan(srcActTimeScale_)) return;
    timeScale(srcActTimeScale_);
    srcActTimeScale_ = NaN;
}

bool BasicPerson::applyStepOptions(const std::string& options) {
    if (options.empty()) return false;
    const Value o = Util::formatParams(std::string_view(options), ",");
    if (!o.isObject()) return false;
    bool ghost = false;
    if (o.has("无敌")) {
        const bool off = o.get("无敌").isString() && o.get("无敌").toString() == "false";
        isNoUnderAttack = !off;
        isSkillWD = !off;
        if (!off) {
            isUnderAttack(false);
            delayHitPlay.reset();
        }
    }
    auto speed = [&](const char* key, bool multiply) {
        if (!o.has(key)) return;
        const double v = numberOf(o.get(key));
        if (std::isnan(v)) return;
        if (std::isnan(srcActTimeScale_)) srcActTimeScale_ = timeScale();
        timeScale(multiply ? timeScale() * v : v);
    };
    speed("速率", false);
    speed("加速率", true);
    if (o.has("残像")) {
        ghost = true;
        effectGhost = false;
    }
    if (o.has("特效残像")) {
        ghost = true;
        effectGhost = true;
    }
    if (const double v = numberOf(o.get("残像透明度")); !std::isnan(v)) ghostAl = v;
    if (o.has("残像颜色") && !o.get("残像颜色").isNullish()) ghostColor = Util::formatColor(o.get("残像颜色").toString());
    if (o.has("残像叠加") && !o.get("残像叠加").isNullish()) ghostBlend = o.get("残像叠加").toString();
    if (const double v = numberOf(o.get("残像采集间隔")); !std::isnan(v)) ghostInterval = static_cast<int>(v);
    if (o.has("残像类型")) {
        ghost = true;
        const std::string kind = o.get("残像类型").isNullish() ? std::string() : o.get("残像类型").toString();
        if (!ghostObj.isObject()) ghostObj = Value::object();
        if (kind == "扩散") ghostObj.set("cxt", "ks");
        else if (kind == "收缩") ghostObj.set("cxt", "ss");
    }
    if (o.has("刀光") && !o.get("刀光").isNullish()) bladeLight(o.get("刀光").toString(), o.has("color"));
    return ghost;
}

void BasicPerson::bladeLight(const std::string& lib, bool keepImages) {
    const Value result = setGlobalEffect("刀光", Value(lib));
    if (isCurrSkilling()) hiddenGlobalEffect("刀光", false);
    if (!srcGlobalEffect.isObject()) srcGlobalEffect = Value::object();
    if (!srcGlobalEffect.has("刀光")) srcGlobalEffect.set("刀光", result.get("str"));
    const Value colour = result.get("color");
    if (!keepImages && !colour.isObject()) hiddenImg("_guang");
    if (colour.isObject()) {
        if (!srcColorObj.isObject()) srcColorObj = Value::object();
        const std::string link = colour.get("imgLinkName").toString();
        if (!srcColorObj.has(std::string_view(link))) srcColorObj.set(std::string_view(link), colour);
    }
}

void BasicPerson::modifyLanding(const std::string& label) {
    f_label(label);
    isModifyF_label = true;
    Log::debug("修改落地标签:" + label, Log::TIP);
}

void BasicPerson::gotoAndPlayActFin() {
    if (isUnderAttack()) return;
    pf::Array* steps = actArr.arrayPtr();
    const bool pending = steps && steps->length() > 0;
    if (pending && !actplayStart) {
        actplayStart = true;
        actPassTime = 0;
    }
    // Airborne: above the floor. A landing label a sequence set counts as
    // in the air for the sprite, and would hold a sequence on the ground for
    // good (a standing person never lands).
    const bool airborne = isFly() && jumpY() < 0;
    if (airborne && isModifyF_label) {
        fallFun();
        Log::debug("禁止空中切换动作");
        return;
    }
    const std::optional<std::string>& landing = f_label();
    const auto cur = getCurrLabel();
    if (airborne && pending && landing && !landing->empty() && cur && getLabelObj(*cur).get("noLoop").toBoolean()) {
        const std::string next = steps->get(0).toString();
        const std::string after = steps->length() > 1 ? steps->get(1).toString() : std::string();
        const bool airSkill = !currSkillObj().get("floatType").isNullish();
        if (next.find("修改落地") == std::string::npos && next.find("特效:") == std::string::npos &&
            !after.starts_with("修改落地") && !airSkill) {
            fallFun();
            Log::debug("禁止空中切换动作", Log::TIP);
            return;
        }
    }
    if (!pending) {
        actArr = Value::null();
        _isHoleMovie = false;
        wait();
        return;
    }
    const std::string step = steps->get(0).toString();
    steps->items().erase(steps->items().begin());
    if (steps->length() == 0) actArr = Value::null();
    const auto [name, options] = splitStep(step);
    ghostInit();
    const bool ghost = applyStepOptions(options);
    if (name == "修改落地") {
        modifyLanding(options);
        return;
    }
    if (name == "特效") {
        showEffectByString(Value(step));
        return;
    }
    if (skillActObj_.isObject() && skillActObj_.has(std::string_view(name)) && skillAct_.isNullish()) {
        startTableRow(name);
        return;
    }
    _isHoleMovie = false;
    if (!getIsExistLabel(name)) {
        Log::debug("没有找到标签:" + name, Log::ERROR);
        gotoAndPlayActFin();
        return;
    }
    Log::debug("播放技能动作:" + name, Log::TIP);
    isStopGhost = false;
    gotoAndPlayLabel(name);
    isStopGhost = true;
    if (isDisposing()) return;
    if (ghost || !currSkillObj().get("ghost").isNullish()) ghostStart();
    // A landing change or an effect right after the label applies now.
    if (pf::Array* rest = actArr.arrayPtr(); rest && rest->length() > 0) {
        const std::string next = rest->get(0).toString();
        const auto [nextName, nextOptions] = splitStep(next);
        if (nextName != next && (nextName == "修改落地" || nextName == "特效")) {
            rest->items().erase(rest->items().begin());
            if (rest->length() == 0) actArr = Value::null();
            if (nextName == "修改落地") modifyLanding(nextOptions);
            else showEffectByString(Value(next));
        }
    }
    // The label's own end label would cut the sequence short.
    if (actArr.arrayPtr() && actArr.arrayPtr()->length() > 0 && endLabel()) endLabel(std::nullopt);
}
