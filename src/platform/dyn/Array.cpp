/*
 * Implements an array as a dense run of items plus a table of named members, where an index too
 * far past the run is stored under its decimal text. Large element buffers are recycled per
 * thread: the destructor and growTo hand emptied ones to a spare store, and growTo looks there
 * before allocating. The store's byte total is bounded, and it is bypassed once the thread has
 * destroyed it.
 */
#include "platform/dyn/Array.h"

#include <algorithm>

#include "platform/dyn/NestedRelease.h"

namespace pf {

namespace {

// Element storage kept on one thread, emptied vectors with their capacity.
struct SpareStorage {
    std::vector<std::vector<Value>> kept;
    // Must equal the summed bytesOf of the kept vectors, so take and give adjust it with every
    // change.
    std::size_t bytes = 0;
    ~SpareStorage();

    static std::size_t bytesOf(const std::vector<Value>& v) { return v.capacity() * sizeof(Value); }

    // The smallest kept vector that holds n elements, or an empty one.
    std::vector<Value> take(std::size_t n) {
        std::size_t best = kept.size();
        for (std::size_t i = 0; i < kept.size(); ++i)
            if (kept[i].capacity() >= n && (best == kept.size() || kept[i].capacity() < kept[best].capacity())) best = i;
        if (best == kept.size()) return {};
        std::vector<Value> out = std::move(kept[best]);
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(best));
        bytes -= bytesOf(out);
        return out;
    }
    // Keeps the emptied vector when it fits, dropping smaller ones to make room.
    void give(std::vector<Value>&& v) {
        const std::size_t size = bytesOf(v);
        if (size > Array::kSpareBytes) return;
        // With nothing kept the total is zero and the size check above has passed, so the loop
        // never searches an empty list.
        while (bytes + size > Array::kSpareBytes) {
            auto smallest = std::min_element(kept.begin(), kept.end(),
                                             [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
            if (smallest->capacity() >= v.capacity()) return;
            bytes -= bytesOf(*smallest);
            kept.erase(smallest);
        }
        kept.push_back(std::move(v));
        bytes += size;
    }
};

// Set once the thread's storage is gone: arrays freed later in the thread's
// exit free their storage as usual.
thread_local bool spareClosed = false;
thread_local SpareStorage spare;

SpareStorage::~SpareStorage() { spareClosed = true; }

bool keepsStorage(const std::vector<Value>& v) { return v.capacity() >= Array::kSpareFromElements && !spareClosed; }

}  // namespace

Array::~Array() {
    NestedRelease release;
    if (release.inPlace()) {
        // Last first (see NestedRelease).
        while (!items_.empty()) items_.pop_back();
        named_.clear();
    } else {
        for (Value& v : items_) release.defer(v);
        for (auto& entry : named_) release.defer(entry.second);
    }
    if (keepsStorage(items_)) {
        // Clearing destroys the elements but keeps the capacity, which is what makes the buffer
        // worth giving.
        items_.clear();
        spare.give(std::move(items_));
    }
}

std::size_t Array::spareBytes() { return spareClosed ? 0 : spare.bytes; }

void Array::growTo(std::size_t n) {
    // At least doubling keeps repeated appends cheap: capacity 8 with 9 needed grows to 16.
    const std::size_t wanted = std::max(n, items_.capacity() * 2);
    if (wanted < kSpareFromElements || spareClosed) {
        items_.reserve(wanted);
        return;
    }
    std::vector<Value> next = spare.take(wanted);
    // Allocates only when no spare was large enough; the moves below then never reallocate.
    next.reserve(wanted);
    for (Value& v : items_) next.push_back(std::move(v));
    items_.swap(next);
    if (keepsStorage(next)) {
        next.clear();
        spare.give(std::move(next));
    }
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
    // The index is at or past the size here, so the subtraction cannot wrap. Larger gaps go to the
    // named table instead of filling memory with holes.
    if (index - items_.size() > kMaxGrowth) {
        named_.set(std::to_string(index), std::move(value));
        return;
    }
    if (index >= items_.capacity()) growTo(index + 1);
    items_.resize(index + 1);
    items_[index] = std::move(value);
}

Value Array::pop() {
    if (items_.empty()) return Value();
    Value v = std::move(items_.back());
    items_.pop_back();
    return v;
}

// Accepts only the canonical decimal form, so "0" and "10" are indices but "01" is a name. Ten
// digits cannot overflow the 64-bit sum, and the largest index is 4294967294, which keeps index +
// 1 within 32 bits.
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
