#pragma once
// pf::TypedVector: the source runtime's typed vectors (Vector.<int>,
// Vector.<uint>, Vector.<Number> and vectors of objects) as a host value.
// The numeric kinds keep their elements unboxed, so a long vector of numbers
// costs what its numbers cost; writes coerce to the element type, as the
// runtime's vectors do.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf {

enum class VectorKind : std::uint8_t { Int, Uint, Double, Object };

class TypedVector : public Host {
public:
    // `typeName` is an object vector's declared element class ("String",
    // "com.x.Item", "*"); the numeric kinds have none.
    explicit TypedVector(VectorKind kind, bool fixed = false, std::string typeName = {});

    VectorKind elementKind() const { return kind_; }
    bool fixed() const { return fixed_; }
    void setFixed(bool fixed) { fixed_ = fixed; }
    const std::string& typeName() const { return typeName_; }

    std::size_t length() const;
    // Undefined past the end.
    Value get(std::size_t index) const;
    // An index equal to the length appends. False past that, or when a fixed
    // vector would have to grow.
    bool set(std::size_t index, const Value& value);
    bool push(const Value& value) { return set(length(), value); }
    bool setLength(std::size_t length);

    // The elements of the matching kind; asking for another kind is a
    // programming error (std::bad_variant_access).
    std::vector<std::int32_t>& ints() { return std::get<std::vector<std::int32_t>>(items_); }
    const std::vector<std::int32_t>& ints() const { return std::get<std::vector<std::int32_t>>(items_); }
    std::vector<std::uint32_t>& uints() { return std::get<std::vector<std::uint32_t>>(items_); }
    const std::vector<std::uint32_t>& uints() const { return std::get<std::vector<std::uint32_t>>(items_); }
    std::vector<double>& doubles() { return std::get<std::vector<double>>(items_); }
    const std::vector<double>& doubles() const { return std::get<std::vector<double>>(items_); }
    std::vector<Value>& objects() { return std::get<std::vector<Value>>(items_); }
    const std::vector<Value>& objects() const { return std::get<std::vector<Value>>(items_); }

    // "Vector.<int>", "Vector.<uint>", "Vector.<Number>", "Vector.<String>".
    std::string_view className() const override { return className_; }
    // "length", "fixed" and the element indices.
    bool hasProperty(std::string_view name) const override;
    Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const Value& value) override;
    // The elements joined by ",".
    std::string toString() const override;
    // The elements as an array.
    Value toJsonValue() const override;
    bool deepEquals(const Host& other) const override;

private:
    using Items = std::variant<std::vector<std::int32_t>, std::vector<std::uint32_t>, std::vector<double>,
                               std::vector<Value>>;

    VectorKind kind_;
    bool fixed_;
    std::string typeName_;
    std::string className_;
    Items items_;
};

}  // namespace pf
