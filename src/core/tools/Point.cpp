// The point value: its members by name and its text form.
#include "core/tools/Point.h"

#include "platform/dyn/NumberConversion.h"

// Holds a pair of doubles that C++ code reads directly and scripts read and write by name.
pf::Value Point::make(double x, double y) { return pf::Value(std::make_shared<Point>(x, y)); }

bool Point::hasProperty(std::string_view name) const { return name == "x" || name == "y"; }

pf::Value Point::getProperty(std::string_view name) const {
    if (name == "x") return pf::Value(x);
    if (name == "y") return pf::Value(y);
    return pf::Value();
}

bool Point::setProperty(std::string_view name, const pf::Value& value) {
    double* slot = name == "x" ? &x : name == "y" ? &y : nullptr;
    // An unknown name is refused before the value is converted, so neither coordinate changes.
    if (!slot) return false;
    *slot = value.toNumber();
    return true;
}

std::string Point::toString() const {
    return "(x=" + pf::numberToString(x) + ", y=" + pf::numberToString(y) + ")";
}

bool Point::deepEquals(const pf::Host& other) const {
    // A host of another type casts to null and is unequal; coordinates compare exactly, so a NaN
    // makes even a point unequal to itself.
    auto* p = dynamic_cast<const Point*>(&other);
    return p && p->x == x && p->y == y;
}
