#pragma once
// Point: the source model's geometry point (x, y) as a dynamic value. Config's
// log text form prints it as "POINT::{...}"; the geometry helpers accept it
// like any value with numeric x and y.
#include <memory>
#include <string>
#include <string_view>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

class Point : public pf::Host {
public:
    Point() = default;
    Point(double x, double y) : x(x), y(y) {}

    static pf::Value make(double x = 0, double y = 0);

    std::string_view className() const override { return "Point"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    // "(x=1, y=2)", the source runtime's form.
    std::string toString() const override;
    bool deepEquals(const pf::Host& other) const override;

    double x = 0;
    double y = 0;
};
