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

// What a reader that meets the same records again and again (a fight's box
// records, every frame of every sprite) has made of an object's members, kept
// on the object until one of them changes. A memo reads the object's own
// members only: a change inside a member that is itself a container is not
// seen by it. Each kind of memo has a tag of its own (the address of a static
// of its class), so readers of different kinds never take each other's.
class ObjectMemo {
public:
    explicit ObjectMemo(const void* tag) noexcept : tag_(tag) {}
    virtual ~ObjectMemo() = default;
    ObjectMemo(const ObjectMemo&) = delete;
    ObjectMemo& operator=(const ObjectMemo&) = delete;
    const void* tag() const noexcept { return tag_; }

private:
    const void* tag_;
};

class Object : public SharedMark {
public:
    using Props = OrderedMap<std::string, Value>;

    Object() = default;
    // A copy or a move starts without a memo, and a move takes the source's
    // away: a memo may point at the entries, which a move can put elsewhere
    // (out of the object's own block).
    Object(const Object& other) : SharedMark(other), traits(other.traits), props_(other.props_) {}
    Object& operator=(const Object& other) {
        if (this != &other) {
            memo_.reset();
            traits = other.traits;
            props_ = other.props_;
        }
        return *this;
    }
    Object(Object&& other) noexcept
        : SharedMark(other), traits(std::move(other.traits)), props_(std::move(other.props_)) {
        other.memo_.reset();
    }
    Object& operator=(Object&& other) noexcept {
        if (this != &other) {
            memo_.reset();
            other.memo_.reset();
            traits = std::move(other.traits);
            props_ = std::move(other.props_);
        }
        return *this;
    }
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
        dropMemo();
        props_.set(std::forward<Key>(key), std::move(value));
    }
    bool has(std::string_view key) const { return props_.contains(key); }
    bool remove(std::string_view key) {
        dropMemo();
        return props_.erase(key);
    }
    // Room for n entries may move them: the memo goes too.
    void reserve(std::size_t n) {
        dropMemo();
        props_.reserve(n);
    }
    std::size_t size() const { return props_.size(); }
    bool empty() const { return props_.empty(); }

    Props::const_iterator begin() const { return props_.begin(); }
    Props::const_iterator end() const { return props_.end(); }
    // The members to change: the memo is dropped here, so take this again
    // for each change rather than keeping it across other code.
    Props& props() {
        dropMemo();
        return props_;
    }
    const Props& props() const { return props_; }

    // The memo of kind M (its tag `M::kTag`), or null when there is none or
    // the members changed since it was made.
    template <class M>
    M* memo() const noexcept {
        return memo_ && memo_->tag() == &M::kTag ? static_cast<M*>(memo_.get()) : nullptr;
    }
    // Keeps `m` as the object's memo in place of any other.
    template <class M>
    M& keepMemo(std::unique_ptr<M> m) const {
        M& kept = *m;
        memo_ = std::move(m);
        return kept;
    }

    std::string_view className() const { return traits ? std::string_view(traits->className) : std::string_view(); }

    // Null for an anonymous plain object.
    std::shared_ptr<const ClassTraits> traits;

private:
    void dropMemo() noexcept {
        if (memo_) [[unlikely]]
            memo_.reset();
    }

    Props props_;
    mutable std::unique_ptr<ObjectMemo> memo_;
};

}  // namespace pf
