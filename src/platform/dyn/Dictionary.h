#pragma once
// pf::Dictionary: the source model's Dictionary, keyed by any value:
// primitives by value (1 and 1.0 are one key, "1" another), references by
// identity. Entries enumerate in insertion order.
#include "platform/dyn/OrderedMap.h"
#include "platform/dyn/SharedMark.h"
#include "platform/dyn/Value.h"

namespace pf {

struct ValueKeyHash {
    std::size_t operator()(const Value& v) const { return keyHash(v); }
};
struct ValueKeyEq {
    bool operator()(const Value& a, const Value& b) const { return sameKey(a, b); }
};

class Dictionary : public SharedMark {
public:
    using Entries = OrderedMap<Value, Value, ValueKeyHash, ValueKeyEq>;

    explicit Dictionary(bool weakKeys = false) : weakKeys_(weakKeys) {}
    Dictionary(const Dictionary&) = default;
    Dictionary& operator=(const Dictionary&) = default;
    Dictionary(Dictionary&&) noexcept = default;
    Dictionary& operator=(Dictionary&&) noexcept = default;
    // Frees nested keys and members without recursing (NestedRelease).
    ~Dictionary();

    Value get(const Value& key) const;
    void set(const Value& key, Value value) { entries_.set(key, std::move(value)); }
    bool has(const Value& key) const { return entries_.contains(key); }
    bool remove(const Value& key) { return entries_.erase(key); }
    std::size_t size() const { return entries_.size(); }

    Entries::const_iterator begin() const { return entries_.begin(); }
    Entries::const_iterator end() const { return entries_.end(); }
    Entries& entries() { return entries_; }
    const Entries& entries() const { return entries_; }

    // Kept for encoding; this runtime holds every key strongly.
    bool weakKeys() const { return weakKeys_; }

private:
    Entries entries_;
    bool weakKeys_ = false;
};

}  // namespace pf
