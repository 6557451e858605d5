#pragma once
// An insertion-ordered map: the storage of objects and dictionaries, whose
// keys enumerate in the order they were first set, as the source model
// enumerates them.
//
// The entries are one flat array and each key is stored once, in its entry.
// The array may be room its owner made in its own block (an object read with
// a known count of members, see Object::withRoom): the map never frees that
// room, grows out of it into storage of its own like any array, and moves its
// entries out of it when the map itself is moved.
// Small maps (most records of this system have a handful of members) are
// searched linearly and carry nothing else; past kIndexFrom entries a hash
// index of entry positions (open addressing, no nodes) is kept beside them.
// Erasing one key shifts the entries after it and renumbers the index in
// place (no key is hashed again); `eraseIf` takes out any number of keys in
// one pass over the map, so dropping many keys stays linear in its size.
//
// Lookups are heterogeneous: maps with text keys take std::string_view (or
// anything their hash and equality accept) without making a std::string.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace pf {

// Hashes any text the same way, so std::string keys can be looked up by
// std::string_view or a literal.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <class K>
struct OrderedMapHash {
    using type = std::hash<K>;
};
template <>
struct OrderedMapHash<std::string> {
    using type = TextHash;
};

namespace detail {

// The entries of an ordered map: an array that grows by doubling, in
// storage of its own or in room lent by the map's owner (never freed here).
// Entries are destroyed last first (see NestedRelease for why).
template <class T>
class EntryStore {
public:
    EntryStore() noexcept = default;
    EntryStore(const EntryStore& other) {
        if (other.size_ == 0) return;
        T* to = allocate(other.size_);
        try {
            std::uninitialized_copy(other.begin(), other.end(), to);
        } catch (...) {
            ::operator delete(to);
            throw;
        }
        data_ = to;
        size_ = room_ = other.size_;
    }
    EntryStore& operator=(const EntryStore& other) {
        if (this != &other) {
            EntryStore copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    // Lent room stays with its owner: the entries move out of it.
    EntryStore(EntryStore&& other) noexcept { take(other); }
    EntryStore& operator=(EntryStore&& other) noexcept {
        if (this != &other) {
            clear();
            if (!lent()) ::operator delete(data_);
            data_ = nullptr;
            room_ = 0;
            take(other);
        }
        return *this;
    }
    ~EntryStore() {
        clear();
        if (!lent()) ::operator delete(data_);
    }

    // Takes `n` entries of room that outlives this store; the store is empty
    // and has no storage yet.
    void lend(T* room, std::size_t n) noexcept {
        data_ = room;
        room_ = static_cast<std::uint32_t>(n) | kLent;
    }

    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    std::size_t capacity() const noexcept { return room_ & ~kLent; }
    T* begin() noexcept { return data_; }
    T* end() noexcept { return data_ + size_; }
    const T* begin() const noexcept { return data_; }
    const T* end() const noexcept { return data_ + size_; }
    T& operator[](std::size_t i) noexcept { return data_[i]; }
    const T& operator[](std::size_t i) const noexcept { return data_[i]; }

    void reserve(std::size_t n) {
        if (n > capacity()) moveTo(n);
    }

    template <class... A>
    void emplace_back(A&&... args) {
        if (size_ < capacity()) {
            ::new (static_cast<void*>(data_ + size_)) T(std::forward<A>(args)...);
            ++size_;
            return;
        }
        // The new entry is made before the old ones move: its arguments may
        // refer to them.
        const std::size_t n = size_ == 0 ? 1 : std::size_t{size_} * 2;
        T* to = allocate(n);
        try {
            ::new (static_cast<void*>(to + size_)) T(std::forward<A>(args)...);
        } catch (...) {
            ::operator delete(to);
            throw;
        }
        try {
            relocate(to);
        } catch (...) {
            to[size_].~T();
            ::operator delete(to);
            throw;
        }
        adopt(to, n);
        ++size_;
    }

    void pop_back() noexcept { data_[--size_].~T(); }
    void erase(T* at) {
        std::move(at + 1, end(), at);
        pop_back();
    }
    void erase(T* from, T* to) {
        T* kept = std::move(to, end(), from);
        while (end() != kept) pop_back();
    }
    // Last first; the storage stays.
    void clear() noexcept {
        while (size_ != 0) pop_back();
    }

private:
    static constexpr std::uint32_t kLent = std::uint32_t{1} << 31;

    bool lent() const noexcept { return (room_ & kLent) != 0; }

    static T* allocate(std::size_t n) {
        if (n >= kLent) throw std::length_error("ordered map too large");
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }

    // Moves (or, when a move may throw, copies) the entries into `to`.
    void relocate(T* to) {
        if constexpr (std::is_nothrow_move_constructible_v<T> || !std::is_copy_constructible_v<T>)
            std::uninitialized_move(begin(), end(), to);
        else
            std::uninitialized_copy(begin(), end(), to);
    }
    // Frees the old entries and storage and keeps `to` of `n` entries.
    void adopt(T* to, std::size_t n) noexcept {
        for (T* p = end(); p != begin();) (--p)->~T();
        if (!lent()) ::operator delete(data_);
        data_ = to;
        room_ = static_cast<std::uint32_t>(n);
    }
    void moveTo(std::size_t n) {
        T* to = allocate(n);
        try {
            relocate(to);
        } catch (...) {
            ::operator delete(to);
            throw;
        }
        adopt(to, n);
    }

    void take(EntryStore& other) noexcept {
        if (!other.lent()) {
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            room_ = std::exchange(other.room_, 0);
            return;
        }
        if (other.size_ == 0) return;
        // Storage of its own, exactly as large (a failure here ends the
        // process, as a failed allocation in any noexcept move would).
        data_ = allocate(other.size_);
        std::uninitialized_move(other.begin(), other.end(), data_);
        size_ = room_ = other.size_;
        other.clear();
    }

    T* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t room_ = 0;  // capacity, and kLent for lent room
};

}  // namespace detail

template <class K, class V, class Hash = typename OrderedMapHash<K>::type, class Eq = std::equal_to<>>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;
    using iterator = Entry*;
    using const_iterator = const Entry*;

    // Up to this many entries a lookup scans them; a larger map keeps an index.
    static constexpr std::size_t kIndexFrom = 12;

    OrderedMap() = default;
    OrderedMap(const OrderedMap& other) : entries_(other.entries_) { rebuildIndex(); }
    OrderedMap& operator=(const OrderedMap& other) {
        if (this != &other) {
            entries_ = other.entries_;
            rebuildIndex();
        }
        return *this;
    }
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void reserve(std::size_t n) { entries_.reserve(n); }
    // Keeps the entries in `room` (n of them) while they fit: room that its
    // owner frees after the map. The map is empty and has no storage yet.
    void lendRoom(Entry* room, std::size_t n) noexcept { entries_.lend(room, n); }

    template <class Q>
    const V* find(const Q& key) const {
        std::size_t at = position(key);
        return at == npos ? nullptr : &entries_[at].second;
    }
    template <class Q>
    V* find(const Q& key) {
        std::size_t at = position(key);
        return at == npos ? nullptr : &entries_[at].second;
    }
    template <class Q>
    bool contains(const Q& key) const {
        return position(key) != npos;
    }

    // Setting an existing key keeps its place in the order. The key is turned
    // into a K only when it is new.
    template <class Q>
    void set(Q&& key, V value) {
        if (std::size_t at = position(key); at != npos) {
            entries_[at].second = std::move(value);
            return;
        }
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<Q>(key)),
                              std::forward_as_tuple(std::move(value)));
        if (index_)
            insertIndex(entries_.size() - 1);
        else if (entries_.size() > kIndexFrom)
            rebuildIndex();
    }

    template <class Q>
    bool erase(const Q& key) {
        std::size_t at = position(key);
        if (at == npos) return false;
        entries_.erase(entries_.begin() + at);
        if (index_ && entries_.size() > kIndexFrom)
            unindex(at);
        else
            rebuildIndex();
        return true;
    }

    // Erases every entry whose key `pred` accepts; the others keep their
    // order. Returns how many went.
    template <class Pred>
    std::size_t eraseIf(Pred pred) {
        auto kept = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return pred(e.first); });
        const auto gone = static_cast<std::size_t>(entries_.end() - kept);
        if (gone == 0) return 0;
        entries_.erase(kept, entries_.end());
        rebuildIndex();
        return gone;
    }

    // The entries are freed last first in one pass (as a container's release
    // wants, see NestedRelease); the storage stays for the map's end.
    void clear() noexcept {
        index_.reset();
        entries_.clear();
    }

    const Entry& at(std::size_t i) const { return entries_[i]; }
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

private:
    static constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();
    static constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();

    // The index: index_[0] holds its number of bits, the slots follow. A
    // slot holds an entry's position, or kEmpty.
    std::size_t slotCount() const { return std::size_t{1} << index_[0]; }
    std::uint32_t* slots() const { return index_.get() + 1; }

    // Fibonacci hashing spreads hashes with poor low bits (std::hash of a
    // pointer is the pointer) over the slots.
    std::size_t slotOf(std::size_t hash) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >>
                                        (64 - index_[0]));
    }

    template <class Q>
    std::size_t position(const Q& key) const {
        if (!index_) {
            for (std::size_t i = 0; i < entries_.size(); ++i)
                if (Eq{}(entries_[i].first, key)) return i;
            return npos;
        }
        const std::size_t mask = slotCount() - 1;
        const std::uint32_t* slot = slots();
        for (std::size_t s = slotOf(Hash{}(key));; s = (s + 1) & mask) {
            std::uint32_t at = slot[s];
            if (at == kEmpty) return npos;
            if (Eq{}(entries_[at].first, key)) return at;
        }
    }

    void place(std::size_t at) {
        const std::size_t mask = slotCount() - 1;
        std::uint32_t* slot = slots();
        std::size_t s = slotOf(Hash{}(entries_[at].first));
        while (slot[s] != kEmpty) s = (s + 1) & mask;
        slot[s] = static_cast<std::uint32_t>(at);
    }

    void insertIndex(std::size_t at) {
        // At most half full, so probes stay short.
        if (entries_.size() * 2 > slotCount())
            rebuildIndex();
        else
            place(at);
    }

    // After the entry at `at` left the vector: empties its slot, moves the
    // slots of its probe run back so that no lookup stops short, and counts
    // every later position one down.
    void unindex(std::size_t at) {
        const std::size_t mask = slotCount() - 1;
        std::uint32_t* slot = slots();
        std::size_t hole = 0;
        while (slot[hole] != at) ++hole;
        slot[hole] = kEmpty;
        for (std::size_t s = (hole + 1) & mask; slot[s] != kEmpty; s = (s + 1) & mask) {
            const std::uint32_t pos = slot[s];
            // Where the entry's key would sit with no collisions (positions
            // past `at` are already one down in the vector).
            const std::size_t home = slotOf(Hash{}(entries_[pos > at ? pos - 1 : pos].first));
            // The entry may fill the hole unless its home lies after the hole
            // on the way to its slot.
            if (((s - home) & mask) >= ((s - hole) & mask)) {
                slot[hole] = pos;
                slot[s] = kEmpty;
                hole = s;
            }
        }
        const auto gone = static_cast<std::uint32_t>(at);
        for (std::size_t s = 0; s < slotCount(); ++s)
            if (slot[s] != kEmpty && slot[s] > gone) --slot[s];
    }

    void rebuildIndex() {
        if (entries_.size() <= kIndexFrom) {
            index_.reset();
            return;
        }
        std::uint32_t bits = 4;
        while ((std::size_t{1} << bits) < entries_.size() * 4) ++bits;
        index_ = std::make_unique_for_overwrite<std::uint32_t[]>((std::size_t{1} << bits) + 1);
        index_[0] = bits;
        std::fill_n(slots(), slotCount(), kEmpty);
        for (std::size_t i = 0; i < entries_.size(); ++i) place(i);
    }

    detail::EntryStore<Entry> entries_;
    std::unique_ptr<std::uint32_t[]> index_;  // null while the map is small
};

}  // namespace pf
