// Reading a reply body into a typed record.
#include "net/CmdDataDefault.h"

#include <cmath>

#include "net/NetResult.h"
#include "net/NetTrace.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Object.h"

CmdDataDefault::CmdDataDefault(std::string_view className) : cmd(numberFromClassName(className)) {}

CmdDataDefault::~CmdDataDefault() = default;

// Cuts the name down step by step: "CMD::CMD101_Data" becomes "CMD101_Data", then "CMD101", then
// "101". The first three characters are dropped without checking that they are "CMD". Without an
// underscore the rest of the name is used, and text that isn't a number gives 0.
int CmdDataDefault::numberFromClassName(std::string_view name) {
    const auto colon = name.rfind("::");
    if (colon != std::string_view::npos) name = name.substr(colon + 2);
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(dot + 1);
    name = name.substr(0, name.find('_'));
    if (name.size() < 3) return 0;
    const double n = pf::stringToNumber(name.substr(3));
    return std::isnan(n) ? 0 : pf::toInt32(n);
}

// A body that isn't an object changes nothing, so effect stays false on a new record. Fields are
// not reset first: filling the same record twice keeps old values for keys the second body lacks.
void CmdDataDefault::initF(const pf::Value& obj) {
    auto object = obj.asObject();
    if (!object) return;
    for (const auto& [key, value] : *object) {
        if (key == NetResult::kResultKey) {
            effect = value.toBoolean();
        } else if (key == NetResult::kReasonKey) {
            errorMeesage = value.isNullish() ? std::nullopt : std::optional<std::string>(value.toString());
        } else if (!setDefaultValue(key, value)) {
            NetTrace::line("cmd" + std::to_string(cmd) + "中无法赋值的变量：" + key);
        }
    }
}

// The base record has no fields of its own, so initF logs each remaining key as unassigned unless
// a subclass overrides this.
bool CmdDataDefault::setDefaultValue(std::string_view, const pf::Value&) { return false; }
