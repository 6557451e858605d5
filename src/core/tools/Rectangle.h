#pragma once
// Rectangle: the source model's geometry rectangle (x, y, width, height) as a
// dynamic value. Config's log text form prints it as "RECT::{...}"; the
// rectangle helpers accept it like any value with those four members.
#include <memory>
#include <string>
#include <string_view>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

class Rectangle : public pf::Host {
public:
    Rectangle() = default;
    Rectangle(double x, double y, double width, double height) : x(x), y(y), width(width), height(height) {}

    static pf::Value make(double x = 0, double y = 0, double width = 0, double height = 0);

    std::string_view className() const override { return "Rectangle"; }
    // x, y, width and height, plus the derived left, top, right and bottom.
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    // x, y, width and height; each write converts by the source model's rules.
    bool setProperty(std::string_view name, const pf::Value& value) override;
    // "(x=0, y=0, w=1280, h=640)", the source runtime's form.
    std::string toString() const override;
    bool deepEquals(const pf::Host& other) const override;

    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};
