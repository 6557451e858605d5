#include "platform/dyn/Array.h"

#include "platform/dyn/NestedRelease.h"

namespace pf {

Array::~Array() {
    NestedRelease release;
    for (Value& v : items_) release.take(v);
    for (auto& entry : named_) release.take(entry.second);
}

Value Array::get(std::size_t index) const {
    if (index < items_.size()) return items_[index];
    if (auto* v = named_.find(std::to_string(index))) return *v;
    return Value();
}

void Array::set(std::size_t index, Value value) {
    if (index < items_.size()) {
        items_[index] = std::move(value);
        return;
    }
    if (index - items_.size() > kMaxGrowth) {
        named_.set(std::to_string(index), std::move(value));
        return;
    }
    items_.resize(index + 1);
    items_[index] = std::move(value);
}

Value Array::pop() {
    if (items_.empty()) return Value();
    Value v = std::move(items_.back());
    items_.pop_back();
    return v;
}

std::string Array::join(std::string_view separator) const {
    std::string out;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i) out += separator;
        if (!items_[i].isNullish()) out += items_[i].toString();
    }
    return out;
}

std::optional<std::uint32_t> Array::indexFromKey(std::string_view key) {
    if (key.empty() || key.size() > 10) return std::nullopt;
    if (key.size() > 1 && key[0] == '0') return std::nullopt;
    std::uint64_t v = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v >= 4294967295u) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

}  // namespace pf
