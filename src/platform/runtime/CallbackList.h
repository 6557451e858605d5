#pragma once
// An ordered list of registered callbacks that may change while it runs: the
// runtime's frame phases and lifecycle listeners are built on it.
//
// The rule during a pass: a callback added while the list runs waits for the
// next pass; a callback removed while the list runs is not called from then
// on, even in the current pass. The second half matters in C++: a listener is
// usually removed because its owner is being destroyed, and calling it later
// in the same pass would reach a dead object.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pf {

template <class Id, class... Args>
class CallbackList {
public:
    using Callback = std::function<void(Args...)>;

    void add(Id id, Callback callback) {
        entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(callback), false}));
    }

    // True when `id` was registered here and had not been removed yet.
    bool remove(Id id) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i]->id != id || entries_[i]->removed) continue;
            entries_[i]->removed = true;
            if (depth_ == 0)
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            else
                dirty_ = true;
            return true;
        }
        return false;
    }

    bool contains(Id id) const {
        for (const auto& e : entries_)
            if (e->id == id && !e->removed) return true;
        return false;
    }

    void clear() {
        for (auto& e : entries_) e->removed = true;
        if (depth_ == 0)
            entries_.clear();
        else
            dirty_ = true;
    }

    std::size_t size() const {
        std::size_t n = 0;
        for (const auto& e : entries_) n += e->removed ? 0 : 1;
        return n;
    }

    // Calls every callback registered before the pass began, in registration
    // order. Entries are never erased during a pass, so indices stay stable;
    // the entry is held while it runs so that it may remove itself.
    void run(Args... args) {
        const std::size_t count = entries_.size();
        PassGuard guard(*this);
        for (std::size_t i = 0; i < count; ++i) {
            std::shared_ptr<Entry> entry = entries_[i];
            if (!entry->removed) entry->callback(args...);
        }
    }

private:
    struct Entry {
        Id id;
        Callback callback;
        bool removed;
    };

    // Counts nested passes and drops removed entries once the outermost ends,
    // also when a callback throws.
    struct PassGuard {
        explicit PassGuard(CallbackList& list) : list(list) { ++list.depth_; }
        ~PassGuard() {
            if (--list.depth_ != 0 || !list.dirty_) return;
            std::erase_if(list.entries_, [](const std::shared_ptr<Entry>& e) { return e->removed; });
            list.dirty_ = false;
        }
        CallbackList& list;
    };

    std::vector<std::shared_ptr<Entry>> entries_;
    int depth_ = 0;
    bool dirty_ = false;
};

}  // namespace pf
