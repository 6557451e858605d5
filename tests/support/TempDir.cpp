#include "support/TempDir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>

namespace pf::test {
namespace fs = std::filesystem;

namespace {

// Each folder has a lock file beside it ("<folder>.lock"), made and locked
// before the folder and removed after it; the lock, not the folder, is held,
// so a test may remove and remake its folder. Folders of this kind carry a
// '-' after the prefix (older runs named them by digits alone and held no
// lock; those are left to whoever made them).
constexpr std::string_view kLockedMark = "l-";
constexpr std::string_view kLockSuffix = ".lock";

fs::path lockFileOf(const fs::path& folder) { return fs::path(folder.string() + std::string(kLockSuffix)); }

// The lock file locked, or -1 when it is missing or another process holds it.
int lockFile(const fs::path& file, int flags) {
    const int fd = ::open(file.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// A lock goes with its owner, however the owner ended. A folder whose lock
// file is missing is left alone: its owner may be making or removing it.
void TempDir::removeOrphans() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) return;
    const std::string mark = std::string(TempDir::kPrefix) + std::string(kLockedMark);
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(mark)) continue;
        std::error_code kindError;
        if (it->is_symlink(kindError)) continue;
        const bool isLock = name.ends_with(kLockSuffix);
        const fs::path folder = isLock ? base / name.substr(0, name.size() - kLockSuffix.size()) : it->path();
        if (isLock && fs::exists(fs::symlink_status(folder, kindError))) continue;  // seen with its folder
        if (!isLock && !it->is_directory(kindError)) continue;
        const fs::path lock = lockFileOf(folder);
        const int fd = lockFile(lock, O_RDONLY);
        if (fd < 0) continue;  // its owner lives
        std::error_code removeError;
        fs::remove_all(folder, removeError);
        fs::remove(lock, removeError);
        ::close(fd);
    }
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = fs::temp_directory_path();
    static std::once_flag swept;
    std::call_once(swept, &TempDir::removeOrphans);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate =
            base / (std::string(kPrefix) + std::string(kLockedMark) + std::to_string(rd()) + std::to_string(rd()));
        const fs::path lock = lockFileOf(candidate);
        lock_ = lockFile(lock, O_RDWR | O_CREAT | O_EXCL);
        if (lock_ < 0) continue;
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
        std::error_code ec;
        fs::remove(lock, ec);
        ::close(lock_);
        lock_ = -1;
    }
    throw std::runtime_error("TempDir: could not make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
    fs::remove(lockFileOf(path_), ec);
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

fs::path picturePath(std::string_view name) {
    const fs::path dir = fs::temp_directory_path() / "pf-pictures";
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::path p = dir / name;
    std::cout << "[ picture  ] " << p.string() << std::endl;
    return p;
}

}  // namespace pf::test
