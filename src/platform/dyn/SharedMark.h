#pragma once
// SharedMark: the mark that arrays, objects and dictionaries carry when they
// belong to shared read-only data (a loaded bundle's records, parsed tables),
// which many holders keep and the destroy helpers must leave whole.
//
// The mark is the number of the marking walk that last met the container
// (0: never marked), so a walk over a tree needs no table of what it has
// seen: meeting a container that already carries its own number is meeting
// it again, as in a record that contains itself. A copy of a container is
// unmarked.
#include <cstddef>
#include <cstdint>

namespace pf {

class SharedMark {
public:
    bool isSharedData() const noexcept { return walk_ != 0; }
    // Marks the container for walk `walk` (not 0); false when that walk has
    // already met it.
    bool markSharedData(std::uint32_t walk) noexcept;

    // Marked containers alive in the process (those freed inside a release
    // still running count until it ends).
    static std::size_t markedAlive() noexcept;
    // Takes `n` freed containers off that count.
    static void forget(std::size_t n) noexcept;

protected:
    SharedMark() noexcept = default;
    SharedMark(const SharedMark&) noexcept {}
    SharedMark& operator=(const SharedMark&) noexcept { return *this; }
    ~SharedMark();

private:
    std::uint32_t walk_ = 0;
};

}  // namespace pf
