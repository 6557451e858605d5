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
    void setLength(std::size_t n) {
        if (n > items_.capacity()) growTo(n);
        items_.resize(n);
    }
    Value get(std::size_t index) const;
    void set(std::size_t index, Value value);
    void push(Value value) {
        if (items_.size() == items_.capacity()) [[unlikely]] growTo(items_.size() + 1);
        items_.push_back(std::move(value));
    }
    Value pop();
    std::string join(std::string_view separator = ",") const;

    std::vector<Value>& items() { return items_; }
    const std::vector<Value>& items() const { return items_; }
    OrderedMap<std::string, Value>& named() { return named_; }
    const OrderedMap<std::string, Value>& named() const { return named_; }

    // The array index a property name stands for: "0", "17", never "017" or "-1".
    static std::optional<std::uint32_t> indexFromKey(std::string_view key);

    // Large element storage is kept when its array dies or grows out of it,
    // for the next arrays that grow that large on the same thread: a script
    // that builds an array of a million elements on every run would else
    // have the C library hand the block back to the kernel each time and
    // fault every page of it in again on the next growth. Storage of at
    // least kSpareFromElements is kept, up to kSpareBytes per thread.
    static constexpr std::size_t kSpareFromElements = std::size_t(1) << 15;
    static constexpr std::size_t kSpareBytes = std::size_t(96) << 20;
    // The bytes of element storage kept now on this thread.
    static std::size_t spareBytes();

private:
    // Makes room for at least n elements, doubling as the vector would, in
    // kept storage when some is large enough.
    void growTo(std::size_t n);

    std::vector<Value> items_;
    OrderedMap<std::string, Value> named_;
};

}  // namespace pf
