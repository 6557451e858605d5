// The typed vector host: element access with coercion, and its property view.
#include "platform/dyn/TypedVector.h"

#include <cmath>
#include <set>
#include <utility>

#include "platform/dyn/Array.h"

namespace pf {

namespace {

// Element equality in which NaN equals NaN; the vector's own == would call a vector holding NaN
// different from its copy.
bool sameElements(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) return false;
    return true;
}

// Inside TypedVector::deepEquals the member's name hides the free function for values, so the call
// goes through this wrapper.
bool sameValue(const Value& a, const Value& b) { return deepEquals(a, b); }

}  // namespace

TypedVector::TypedVector(VectorKind kind, bool fixed, std::string typeName)
    : kind_(kind), fixed_(fixed), typeName_(std::move(typeName)) {
    // The variant alternative is chosen here once and must match kind_, since the methods below
    // pick ints(), uints(), doubles() or objects() by kind_ alone.
    switch (kind_) {
        case VectorKind::Int:
            className_ = "Vector.<int>";
            items_.emplace<std::vector<std::int32_t>>();
            break;
        case VectorKind::Uint:
            className_ = "Vector.<uint>";
            items_.emplace<std::vector<std::uint32_t>>();
            break;
        case VectorKind::Double:
            className_ = "Vector.<Number>";
            items_.emplace<std::vector<double>>();
            break;
        case VectorKind::Object:
            // An unnamed element class shows as "*", but typeName_ stays empty, so deepEquals
            // still tells it from a vector declared with "*".
            className_ = "Vector.<" + (typeName_.empty() ? std::string("*") : typeName_) + ">";
            items_.emplace<std::vector<Value>>();
            break;
    }
}

std::size_t TypedVector::length() const {
    return std::visit([](const auto& v) { return v.size(); }, items_);
}

Value TypedVector::get(std::size_t index) const {
    if (index >= length()) return Value();
    switch (kind_) {
        case VectorKind::Int: return Value(ints()[index]);
        case VectorKind::Uint: return Value(uints()[index]);
        case VectorKind::Double: return Value(doubles()[index]);
        case VectorKind::Object: return objects()[index];
    }
    return Value();
}

bool TypedVector::set(std::size_t index, const Value& value) {
    std::size_t n = length();
    // Writing past the end is refused and not padded, so a vector gets no gaps this way.
    if (index > n || (index == n && fixed_)) return false;
    if (index == n) std::visit([n](auto& v) { v.resize(n + 1); }, items_);
    switch (kind_) {
        // Coercion happens on the way in: -1 written to a Vector.<uint> is stored as 4294967295.
        case VectorKind::Int: ints()[index] = value.toInt32(); break;
        case VectorKind::Uint: uints()[index] = value.toUint32(); break;
        case VectorKind::Double: doubles()[index] = value.toNumber(); break;
        case VectorKind::Object: objects()[index] = value; break;
    }
    return true;
}

bool TypedVector::setLength(std::size_t length) {
    // A fixed vector still accepts its present length, which changes nothing and reports success.
    if (fixed_ && length != this->length()) return false;
    // Growing fills with zeros for the numeric kinds and undefined for objects.
    std::visit([length](auto& v) { v.resize(length); }, items_);
    return true;
}

bool TypedVector::hasProperty(std::string_view name) const {
    if (name == "length" || name == "fixed") return true;
    // A key that is neither a known name nor an index below the length is no property.
    auto index = Array::indexFromKey(name);
    return index && *index < length();
}

Value TypedVector::getProperty(std::string_view name) const {
    if (name == "length") return Value(length());
    if (name == "fixed") return Value(fixed_);
    auto index = Array::indexFromKey(name);
    return index ? get(*index) : Value();
}

bool TypedVector::setProperty(std::string_view name, const Value& value) {
    if (name == "fixed") {
        // The property view can lift or set the fixed state at any time.
        fixed_ = value.toBoolean();
        return true;
    }
    if (name == "length") return setLength(value.toUint32());
    auto index = Array::indexFromKey(name);
    return index && set(*index, value);
}

std::string TypedVector::toString() const {
    std::string out;
    for (std::size_t i = 0, n = length(); i < n; ++i) {
        if (i) out.push_back(',');
        // Null and undefined elements print as "null" and "undefined" here, whereas Array::join
        // leaves them blank.
        out += get(i).toString();
    }
    return out;
}

// Builds a new array, so adding to or replacing its elements leaves the vector as it was.
Value TypedVector::toJsonValue() const {
    std::vector<Value> items;
    items.reserve(length());
    for (std::size_t i = 0, n = length(); i < n; ++i) items.push_back(get(i));
    return Value::array(std::move(items));
}

bool TypedVector::deepEquals(const Host& other) const {
    auto* o = dynamic_cast<const TypedVector*>(&other);
    // Kind, fixed state and declared type must agree before elements are looked at; equal numbers
    // in an int and a uint vector do not make them equal.
    if (!o || o->kind_ != kind_ || o->fixed_ != fixed_ || o->typeName_ != typeName_) return false;
    switch (kind_) {
        case VectorKind::Int: return ints() == o->ints();
        case VectorKind::Uint: return uints() == o->uints();
        case VectorKind::Double: return sameElements(doubles(), o->doubles());
        case VectorKind::Object: break;
    }
    if (length() != o->length()) return false;
    // Object vectors may sit on a cycle that runs back through them; a pair
    // already under comparison counts as equal, as the value comparison does.
    static std::set<std::pair<const void*, const void*>> comparing;
    auto key = std::make_pair(static_cast<const void*>(this), static_cast<const void*>(o));
    // Needed because each element comparison below starts a value walk with its own record of
    // pairs met. That record does not reach an outer walk, so only this set can stop a cycle
    // through the vector.
    if (!comparing.insert(key).second) return true;
    bool equal = true;
    for (std::size_t i = 0; i < length() && equal; ++i) equal = sameValue(objects()[i], o->objects()[i]);
    // Removed once done, so a later comparison of the same two vectors looks at their elements
    // afresh.
    comparing.erase(key);
    return equal;
}

}  // namespace pf
