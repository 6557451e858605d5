#include "support/TempDir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>

namespace pf::test {
namespace fs = std::filesystem;

namespace {

// A folder is made under a name the sweep does not look at, locked, and
// only then given its final name, so no sweep can take a folder in the
// moment between its making and its lock.
constexpr std::string_view kUnlockedPrefix = ".pf-test-new-";
// Folders of this kind carry a '-' after the prefix (older runs named them
// by digits alone and held no lock; those are left to whoever made them).
constexpr std::string_view kLockedMark = "l-";

int lockFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// A folder's lock goes with its owner, however the owner ended.
void TempDir::removeOrphans() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return;
    const std::string mark = std::string(TempDir::kPrefix) + std::string(kLockedMark);
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(mark)) continue;
        std::error_code kindError;
        if (!it->is_directory(kindError) || it->is_symlink(kindError)) continue;
        const int fd = lockFolder(it->path());
        if (fd < 0) continue;  // its owner lives (or it is not ours to open)
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
        ::close(fd);
    }
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = fs::temp_directory_path();
    static std::once_flag swept;
    std::call_once(swept, &TempDir::removeOrphans);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string id = std::string(kLockedMark) + std::to_string(rd()) + std::to_string(rd());
        const auto fresh = base / (std::string(kUnlockedPrefix) + id);
        if (!fs::create_directory(fresh)) continue;
        const auto candidate = base / (std::string(kPrefix) + id);
        lock_ = lockFolder(fresh);
        std::error_code ec;
        if (lock_ >= 0 && !fs::exists(candidate, ec)) {
            fs::rename(fresh, candidate, ec);
            if (!ec) {
                path_ = candidate;
                return;
            }
        }
        if (lock_ >= 0) ::close(lock_);
        lock_ = -1;
        fs::remove_all(fresh, ec);
    }
    throw std::runtime_error("TempDir: could not make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
    if (lock_ >= 0) ::close(lock_);
}

std::filesystem::path TempDir::write(std::string_view name, std::string_view bytes) const {
    auto p = path_ / name;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string TempDir::read(std::string_view name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void placeForReading(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (fs::is_directory(from)) {
        if (!fs::is_directory(fs::symlink_status(to, ec))) fs::remove_all(to, ec);
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(from)) placeForReading(entry.path(), to / entry.path().filename());
        return;
    }
    fs::remove_all(to, ec);
    if (to.has_parent_path()) fs::create_directories(to.parent_path());
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to);
}

}  // namespace pf::test
