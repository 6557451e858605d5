#pragma once
// pf::Object: a plain object of the source model with string keys in
// insertion order. An object decoded from a typed record (an AMF 3 class
// alias) keeps its traits, so it encodes back the way it came.
#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/OrderedMap.h"
#include "platform/dyn/SharedMark.h"
#include "platform/dyn/Value.h"

namespace pf {

struct ClassTraits {
    std::string className;                 // "" for an anonymous object
    std::vector<std::string> sealedNames;  // members in declaration order
    bool dynamic = true;
    bool externalizable = false;
};

class Object : public SharedMark {
public:
    using Props = OrderedMap<std::string, Value>;

    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
    Object(Object&&) noexcept = default;
    Object& operator=(Object&&) noexcept = default;
    // Frees nested members without recursing (NestedRelease).
    ~Object();

    // An object with room for `members` entries in its own block: the
    // holders' count, the object and its entries are one allocation (and one
    // release), for readers that know how many members they will set. Past
    // that many the entries move to storage of their own, as they do when
    // the object is moved.
    static std::shared_ptr<Object> withRoom(std::size_t members);

    Value get(std::string_view key) const;
    // Any text: a std::string passed by value or moved is kept as it is.
    template <class Key>
        requires std::convertible_to<Key, std::string_view>
    void set(Key&& key, Value value) {
        props_.set(std::forward<Key>(key), std::move(value));
    }
    bool has(std::string_view key) const { return props_.contains(key); }
    bool remove(std::string_view key) { return props_.erase(key); }
    void reserve(std::size_t n) { props_.reserve(n); }
    std::size_t size() const { return props_.size(); }
    bool empty() const { return props_.empty(); }

    Props::const_iterator begin() const { return props_.begin(); }
    Props::const_iterator end() const { return props_.end(); }
    Props& props() { return props_; }
    const Props& props() const { return props_; }

    std::string_view className() const { return traits ? std::string_view(traits->className) : std::string_view(); }

    // Null for an anonymous plain object.
    std::shared_ptr<const ClassTraits> traits;

private:
    Props props_;
};

}  // namespace pf
