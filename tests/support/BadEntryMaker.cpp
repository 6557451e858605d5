/*
 * Turns each BadKind into a real file system entry at a given path. The path is cleared and its
 * parent made first, so a kind can follow any other at the same place. Links point into the
 * outside folder, and failures throw, so a test cannot go on with a missing entry.
 */
#include "support/BadEntryMaker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace pf::test {

namespace fs = std::filesystem;

std::string nameOf(BadKind kind) {
    switch (kind) {
    case BadKind::Fifo:
        return "named pipe";
    case BadKind::Folder:
        return "folder";
    case BadKind::DanglingLink:
        return "dangling link";
    case BadKind::LinkOutside:
        return "link out of the root";
    case BadKind::Oversized:
        return "oversized file";
    }
    return "?";
}

fs::path BadEntryMaker::targetOf(const fs::path& path) const { return outside_ / path.filename(); }

void BadEntryMaker::make(BadKind kind, const fs::path& path, std::uint64_t limit) const {
    // If a link is there, remove_all takes the link itself and leaves its target alone.
    fs::remove_all(path);
    fs::create_directories(path.parent_path());
    switch (kind) {
    case BadKind::Fifo:
        if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
        return;
    case BadKind::Folder:
        fs::create_directories(path / "inside");
        return;
    case BadKind::DanglingLink:
        fs::create_symlink(outside_ / "nothing-here", path);
        return;
    case BadKind::LinkOutside: {
        fs::create_directories(outside_);
        std::ofstream(targetOf(path), std::ios::binary) << kOutsideContent;
        fs::create_symlink(targetOf(path), path);
        return;
    }
    case BadKind::Oversized: {
        std::ofstream(path, std::ios::binary) << "x";
        // Lengthens the one-byte file: a limit of 100 gives 101 bytes.
        if (::truncate(path.c_str(), static_cast<off_t>(limit + 1)) != 0) throw std::runtime_error("truncate failed");
        return;
    }
    }
}

}  // namespace pf::test
