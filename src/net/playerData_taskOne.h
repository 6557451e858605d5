#pragma once
// playerData_taskOne: one task entry of the player record: the step reached
// (the course map shows three stars for step 100 or 99) and the completion
// time as the server sends it. It lives inside the record's task object, so
// scripts and the course map read it by name.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

class playerData_taskOne : public pf::Host {
public:
    // A task value from the server: a number is the step alone, anything
    // else an object with "step" and "time".
    static std::shared_ptr<playerData_taskOne> from(const pf::Value& value);

    std::int32_t step = 0;
    std::optional<std::string> time;

    std::string_view className() const override { return "playerData_taskOne"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value toJsonValue() const override;
};
