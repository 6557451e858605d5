// The rectangle value: its members by name and its text form.
#include "core/tools/Rectangle.h"

#include "platform/dyn/NumberConversion.h"

// Stores an origin and a size, and computes the edges from them whenever they are read by name.
// Only the four stored numbers can be written, compared or printed.
pf::Value Rectangle::make(double x, double y, double width, double height) {
    return pf::Value(std::make_shared<Rectangle>(x, y, width, height));
}

bool Rectangle::hasProperty(std::string_view name) const {
    return name == "x" || name == "y" || name == "width" || name == "height" || name == "left" || name == "top" ||
           name == "right" || name == "bottom";
}

pf::Value Rectangle::getProperty(std::string_view name) const {
    if (name == "x" || name == "left") return pf::Value(x);
    if (name == "y" || name == "top") return pf::Value(y);
    if (name == "width") return pf::Value(width);
    if (name == "height") return pf::Value(height);
    // Computed on each read, so it follows later writes: x 10 and width 30 give 40, and setting x
    // to 20 makes it 50.
    if (name == "right") return pf::Value(x + width);
    if (name == "bottom") return pf::Value(y + height);
    return pf::Value();
}

bool Rectangle::setProperty(std::string_view name, const pf::Value& value) {
    // The edge names are readable but have no slot, so writing left, top, right or bottom returns
    // false and changes nothing.
    double* slot = name == "x" ? &x : name == "y" ? &y : name == "width" ? &width : name == "height" ? &height : nullptr;
    if (!slot) return false;
    *slot = value.toNumber();
    return true;
}

std::string Rectangle::toString() const {
    return "(x=" + pf::numberToString(x) + ", y=" + pf::numberToString(y) + ", w=" + pf::numberToString(width) +
           ", h=" + pf::numberToString(height) + ")";
}

bool Rectangle::deepEquals(const pf::Host& other) const {
    // A host of another type casts to null and counts as unequal.
    auto* r = dynamic_cast<const Rectangle*>(&other);
    return r && r->x == x && r->y == y && r->width == width && r->height == height;
}
