// KGameSprite: option strings read with a parse cache kept on the record,
// the scaled copy of a projectile's option record, and the action-label
// tools (families by a front prefix, replacement, disabled labels).
//
// An option string is "key:value;key;..." (Util::formatParams: the first
// of repeated keys wins, "配置:" names a row of the lasting-effect
// parameter table). The parse is written into the record that holds the
// string (`oiObj`, `oiArr`), so every user of that shared record parses it
// once; a later change of `oi` is not seen.
#include <cmath>
#include <numbers>

#include "engine/foundation/Util.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace {

// The cached parse of o.oi, or null when o has none or a "配置:" row is missing.
pf::Value parsedOI(const pf::Value& o) {
    if (!o.isObject()) return pf::Value::null();
    pf::Value cached = o.get("oiObj");
    if (cached.isObject()) return cached;
    const pf::Value oi = o.get("oi");
    if (oi.isNullish()) return pf::Value::null();
    pf::Value parsed = Util::formatParams(oi);
    if (!parsed.isObject()) return pf::Value::null();
    o.set("oiObj", parsed);
    return parsed;
}

bool readsAsNumber(const pf::Value& v) { return !std::isnan(v.toNumber()); }

// A nested record of the copy: true flags copied, numbers scaled, the rest dropped.
pf::Value scaledRecord(const pf::Value& from, double scale) {
    pf::Value out = pf::Value::object();
    if (auto o = from.asObject()) {
        for (const auto& [k, v] : *o) {
            if (v.isBoolean() && v.toBoolean()) out.set(std::string_view(k), v);
            else if (readsAsNumber(v)) out.set(std::string_view(k), v.toNumber() * scale);
        }
    }
    return out;
}

// The number key of a scale, as the copies are filed in the record.
std::string scaleKey(double scale) { return pf::Value(scale).toString(); }

}  // namespace

pf::Value KGameSprite::getUArr(const pf::Value& o) {
    if (!o.isObject()) return pf::Value::array();
    pf::Value cached = o.get("oiArr");
    if (cached.isArray()) return cached;
    pf::Value list = pf::Value::array();
    const pf::Value oi = o.get("oi");
    if (!oi.isNullish()) {
        const std::string text = oi.toString();
        std::size_t start = 0;
        while (true) {
            const std::size_t end = text.find(';', start);
            list.asArray()->push(pf::Value(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    o.set("oiArr", list);
    return list;
}

pf::Value KGameSprite::getOIObj(std::string_view key, const pf::Value& o) {
    const pf::Value parsed = parsedOI(o);
    if (!parsed.isObject() || !parsed.has(key)) return pf::Value::null();
    const pf::Value v = parsed.get(key);
    return v.isNullish() ? pf::Value::null() : v;
}

int KGameSprite::getOILevel(std::string_view key, const pf::Value& o) {
    const pf::Value parsed = parsedOI(o);
    if (!parsed.isObject() || !parsed.has(key)) return -1;
    const pf::Value v = parsed.get(key);
    if (v.isNullish()) return 0;
    // A text that is no number gives 0; a fraction is cut toward zero.
    const double n = v.toNumber();
    return std::isfinite(n) ? static_cast<int>(std::trunc(n)) : 0;
}

bool KGameSprite::checkOI(std::string_view key, const pf::Value& o, int) {
    const pf::Value parsed = parsedOI(o);
    return parsed.isObject() && parsed.has(key);
}

bool KGameSprite::checkIsUnderAttack(std::string_view label) {
    static constexpr std::string_view kinds[] = {"撞墙", "死亡", "被抓投", "弹刀", "挨打",
                                                 "击退", "击飞", "击落", "击倒", "躺"};
    for (std::string_view k : kinds)
        if (label.starts_with(k)) return true;
    return false;
}

pf::Value KGameSprite::getFormatOP(const pf::Value& op, double scale) {
    if (!op.isObject()) return pf::Value::null();
    const std::string key = scaleKey(scale);
    pf::Value copy = op.get(std::string_view(key));
    if (copy.isObject()) return copy;
    copy = pf::Value::object();
    // Filed before the loop, which meets it (and every other copy) and skips it.
    op.set(std::string_view(key), copy);
    std::vector<std::pair<std::string, pf::Value>> entries;
    if (auto o = op.asObject())
        for (const auto& [k, v] : *o) entries.emplace_back(k, v);
    for (const auto& [k, v] : entries) {
        try {
            if (k == "op") {
                pf::Value inner = v;
                if (inner.isString()) {
                    inner = Util::formatParams(inner);
                    op.set("op", inner);
                }
                copy.set("op", inner);
            } else if (k == "alpha" || (v.isBoolean() && v.toBoolean())) {
                copy.set(std::string_view(k), v);
            } else if (readsAsNumber(v)) {
                const double f = (k == "mr" || k == "fr") ? std::numbers::pi / 180 : scale;
                copy.set(std::string_view(k), v.toNumber() * f);
            } else if (readsAsNumber(pf::Value(k))) {
                // A cached copy of another scale.
            } else {
                copy.set(std::string_view(k), scaledRecord(v, scale));
            }
        } catch (const std::exception&) {
            // That key is skipped.
        }
    }
    if (!copy.has("p_o")) copy.set("p_o", pf::Value::object({{"gravity", copy.get("gravity")}, {"force", copy.get("force")}}));
    if (!copy.has("px")) copy.set("px", 0);
    if (!copy.has("py")) copy.set("py", 0);
    pf::Value p_o = copy.get("p_o");
    if (p_o.isObject()) {
        if (p_o.get("gravity").isUndefined()) p_o.set("gravity", 0);
        if (p_o.get("force").isUndefined()) p_o.set("force", 100);
    }
    if (copy.has("ar")) {
        copy.set("autoRotation", true);
        const double ar = std::round(copy.get("ar").toNumber() * 100) / 100;
        if (ar != 0.4) copy.set("arNum", ar);
    }
    return copy;
}

// ----- action labels -----

namespace {

// The name after the prefix and one more character (the separator).
std::string afterSeparator(const std::string& name, std::size_t prefixSize) {
    std::size_t cut = prefixSize;
    if (cut >= name.size()) return {};
    do ++cut;
    while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80);
    return name.substr(cut);
}

}  // namespace

void KGameSprite::turnFrontLabel(const std::string& prefix) {
    currTurnFrontLabel = prefix;
    const pf::Value labels = getLabels();
    auto table = labels.asObject();
    if (!table) return;
    std::vector<std::string> names;
    for (const auto& [name, record] : *table) names.push_back(name);
    for (const std::string& name : names)
        if (!name.starts_with(prefix)) removeLabel(name);
    for (const std::string& name : names) {
        if (!name.starts_with(prefix)) continue;
        const std::string shortName = afterSeparator(name, prefix.size());
        if (!shortName.empty()) replaceLabel(name, shortName);
    }
    // The family's prefix stays set (removeLabel and replaceLabel keep it).
    currTurnFrontLabel = prefix;
}

void KGameSprite::autoReplaceFrontLabel(const std::string& prefix) {
    const pf::Value labels = getLabels();
    auto table = labels.asObject();
    if (!table) return;
    std::vector<std::string> names;
    for (const auto& [name, record] : *table) names.push_back(name);
    for (const std::string& name : names) {
        if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
        const std::string plain = name.substr(prefix.size());
        if (table->has(plain)) replaceLabel(name, plain);
    }
}

void KGameSprite::shoujian() {
    const struct {
        const char* label;
        bool reverse;
    } choices[] = {{"收剑", false}, {"战备", true}, {"战斗", true}};
    for (const auto& c : choices) {
        if (!getIsExistLabel(c.label)) continue;
        _isHoleMovie = false;
        gotoAndPlayLabel(c.label, std::nullopt, c.reverse);
        return;
    }
}

void KGameSprite::addDisableLabel(const std::string& name) {
    if (std::find(dLabelCatch_.begin(), dLabelCatch_.end(), name) == dLabelCatch_.end()) dLabelCatch_.push_back(name);
}

void KGameSprite::removeDisableLabel(const std::string& name) { std::erase(dLabelCatch_, name); }

std::string KGameSprite::familyName(const std::string& label) const {
    if (currTurnFrontLabel.empty() || !label.starts_with(currTurnFrontLabel)) return label;
    return afterSeparator(label, currTurnFrontLabel.size());
}

bool KGameSprite::getIsExistLabel(const std::string& labelIn) const {
    const std::string label = familyName(labelIn);
    if (std::find(dLabelCatch_.begin(), dLabelCatch_.end(), label) != dLabelCatch_.end()) return false;
    return KGameMovieClip::getIsExistLabel(label);
}
