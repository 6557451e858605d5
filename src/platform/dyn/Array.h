#pragma once
// pf::Array: the source model's Array, a dense list of values that may also
// carry named (non-index) properties, as arrays decoded from AMF 3 do.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/OrderedMap.h"
#include "platform/dyn/SharedMark.h"
#include "platform/dyn/Value.h"

namespace pf {

class Array : public SharedMark {
public:
    // Writes this far past the end go to the named part instead of growing the
    // dense part, so a stray huge index cannot allocate gigabytes.
    static constexpr std::size_t kMaxGrowth = 1u << 20;

    Array() = default;
    explicit Array(std::vector<Value> items) : items_(std::move(items)) {}
    Array(const Array&) = default;
    Array& operator=(const Array&) = default;
    Array(Array&&) noexcept = default;
    Array& operator=(Array&&) noexcept = default;
    // Frees nested members without recursing (NestedRelease).
    ~Array();

    std::size_t length() const { return items_.size(); }
    void setLength(std::size_t n) { items_.resize(n); }
    Value get(std::size_t index) const;
    void set(std::size_t index, Value value);
    void push(Value value) { items_.push_back(std::move(value)); }
    Value pop();
    std::string join(std::string_view separator = ",") const;

    std::vector<Value>& items() { return items_; }
    const std::vector<Value>& items() const { return items_; }
    OrderedMap<std::string, Value>& named() { return named_; }
    const OrderedMap<std::string, Value>& named() const { return named_; }

    // The array index a property name stands for: "0", "17", never "017" or "-1".
    static std::optional<std::uint32_t> indexFromKey(std::string_view key);

private:
    std::vector<Value> items_;
    OrderedMap<std::string, Value> named_;
};

}  // namespace pf
