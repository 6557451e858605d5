// Making and reading result objects.
#include "net/NetResult.h"

pf::Value NetResult::failure(std::string_view reason) {
    return pf::Value::object({{kResultKey, false}, {kReasonKey, pf::Value(reason)}});
}

bool NetResult::isSuccess(const pf::Value& result) {
    return result.isObject() && result.get(kResultKey).toBoolean();
}
