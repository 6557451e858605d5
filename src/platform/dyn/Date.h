#pragma once
// pf::Date: the source runtime's Date as a host value: one instant, in
// milliseconds since 1970-01-01 UTC (NaN for an invalid date). AMF 3 dates
// decode to it and encode from it.
#include <span>
#include <string>
#include <string_view>

#include "platform/dyn/Host.h"

namespace pf {

class Date : public Host {
public:
    explicit Date(double time) : time_(time) {}

    double time() const { return time_; }
    void setTime(double time) { time_ = time; }

    std::string_view className() const override { return "Date"; }
    bool hasProperty(std::string_view name) const override;
    Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const Value& value) override;
    // getTime, setTime and valueOf.
    Value callMethod(std::string_view name, std::span<const Value> args) override;
    // Local time in the source runtime's form, "Thu Jan 1 08:00:00 GMT+0800 1970";
    // "Invalid Date" for NaN.
    std::string toString() const override;
    Value toJsonValue() const override;
    bool deepEquals(const Host& other) const override;

private:
    double time_;
};

}  // namespace pf
