#pragma once
// Puts at a path the kinds of entry that a hostile or broken device leaves
// where a file should be, so that tests can show each reader copes: a named
// pipe (a read that blocked would hang the test), a folder, a dangling link,
// a link to a real file outside the root, and a file one byte over its limit
// (sparse, so it costs no disk).
#include <cstdint>
#include <filesystem>
#include <string>

namespace pf::test {

enum class BadKind : std::uint8_t { Fifo, Folder, DanglingLink, LinkOutside, Oversized };

inline constexpr BadKind kAllBadKinds[] = {BadKind::Fifo, BadKind::Folder, BadKind::DanglingLink,
                                           BadKind::LinkOutside, BadKind::Oversized};

std::string nameOf(BadKind kind);

class BadEntryMaker {
public:
    // `outside` is a folder outside every root, for the targets of links.
    explicit BadEntryMaker(std::filesystem::path outside) : outside_(std::move(outside)) {}

    // Replaces whatever is at `path` (making its folder). `limit` is the
    // largest size a good file there may have.
    void make(BadKind kind, const std::filesystem::path& path, std::uint64_t limit) const;

    // The file a LinkOutside entry at `path` points to, and its content,
    // which no reader may change.
    std::filesystem::path targetOf(const std::filesystem::path& path) const;
    static constexpr const char* kOutsideContent = "not the app's";

private:
    std::filesystem::path outside_;
};

}  // namespace pf::test
