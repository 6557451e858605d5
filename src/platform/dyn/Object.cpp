#include "platform/dyn/Object.h"

#include <cstddef>
#include <new>

#include "platform/dyn/NestedRelease.h"

namespace pf {

namespace {

// The room asked for the next block (bytes after the object), and where it
// begins once allocated. The allocator reads it from here rather than
// carrying it, so the holders' count keeps no copy of it.
struct Room {
    std::size_t bytes = 0;
    void* at = nullptr;
};
PF_DYN_TLS_MODEL constinit thread_local Room room;

// Allocates the block of a shared object with its room behind it.
template <class T>
struct RoomAllocator {
    using value_type = T;
    RoomAllocator() noexcept = default;
    template <class U>
    RoomAllocator(const RoomAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        constexpr std::size_t align = alignof(Object::Props::Entry);
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        const std::size_t head = (n * sizeof(T) + align - 1) / align * align;
        auto* block = static_cast<unsigned char*>(::operator new(head + room.bytes));
        room.at = block + head;
        return reinterpret_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { ::operator delete(block); }

    template <class U>
    friend bool operator==(const RoomAllocator&, const RoomAllocator<U>&) noexcept {
        return true;
    }
};

}  // namespace

std::shared_ptr<Object> Object::withRoom(std::size_t members) {
    if (members == 0 || members > 0x7FFFFFFF) {
        auto o = std::make_shared<Object>();
        o->reserve(members);
        return o;
    }
    using Entry = Props::Entry;
    room.bytes = members * sizeof(Entry);
    std::shared_ptr<Object> o = std::allocate_shared<Object>(RoomAllocator<Object>());
    room.bytes = 0;
    o->props_.lendRoom(static_cast<Entry*>(room.at), members);
    return o;
}

Object::~Object() {
    NestedRelease release;
    if (release.inPlace()) {
        props_.clear();
    } else {
        for (auto& entry : props_) release.defer(entry.second);
    }
}

Value Object::get(std::string_view key) const {
    if (const auto* v = props_.find(key)) return *v;
    return Value();
}

}  // namespace pf
