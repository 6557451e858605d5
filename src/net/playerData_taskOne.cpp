// One task entry.
#include "net/playerData_taskOne.h"

// A bare number 100 gives step 100 and leaves time unset; an object fills both fields.
std::shared_ptr<playerData_taskOne> playerData_taskOne::from(const pf::Value& value) {
    auto task = std::make_shared<playerData_taskOne>();
    if (value.isNumber()) {
        task->step = value.toInt32();
        return task;
    }
    task->step = value.get("step").toInt32();
    const pf::Value time = value.get("time");
    // A missing or null time stays nullopt, so it reads back as null and not as a piece of text.
    if (!time.isNullish()) task->time = time.toString();
    return task;
}

bool playerData_taskOne::hasProperty(std::string_view name) const { return name == "step" || name == "time"; }

pf::Value playerData_taskOne::getProperty(std::string_view name) const {
    if (name == "step") return step;
    if (name == "time") return time ? pf::Value(*time) : pf::Value::null();
    // Unknown names give a default Value, which keeps them apart from a time that is known but
    // unset.
    return pf::Value();
}

bool playerData_taskOne::setProperty(std::string_view name, const pf::Value& value) {
    if (name == "step") {
        step = value.toInt32();
        return true;
    }
    if (name == "time") {
        time = value.isNullish() ? std::nullopt : std::optional<std::string>(value.toString());
        return true;
    }
    return false;
}

// Reads time through getProperty, so an unset time is written out as null and the key stays in
// place.
pf::Value playerData_taskOne::toJsonValue() const {
    return pf::Value::object({{"step", step}, {"time", getProperty("time")}});
}
