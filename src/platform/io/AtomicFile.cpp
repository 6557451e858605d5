// Temporary file, flush, rename: the one way this layer replaces a file.
#include "platform/io/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace pf::io {

namespace {

// Tries this many temporary names before giving up; a clash needs a stale
// temporary file of this process with the same counter, so more is pointless.
constexpr int kTempNameAttempts = 16;

std::atomic<unsigned> tempCounter{0};

constexpr std::string_view kTempMark = ".tmp-";

// ".NAME.tmp-PID-COUNTER", the temporary name of NAME.
std::string tempPrefix(const std::string& name) { return "." + name + std::string(kTempMark); }

// The writer's process id of a temporary name with the given prefix, or
// nothing when the name is not one.
std::optional<long> writerOf(std::string_view entry, std::string_view prefix) {
    if (!entry.starts_with(prefix)) return std::nullopt;
    entry.remove_prefix(prefix.size());
    const auto dash = entry.find('-');
    if (dash == 0 || dash == std::string_view::npos) return std::nullopt;
    long pid = 0;
    for (const char c : entry.substr(0, dash)) {
        if (c < '0' || c > '9' || pid > 1'000'000'000) return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// Takes the writer's lock on an open temporary file. False when the file
// system has no locks (then a temporary file's writer is told by its PID).
bool lockExclusive(int fd, bool wait) {
    for (;;) {
        if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Opens the temporary file `temp`, just made as `fd`, once more and takes
// the writer's lock on it; the descriptor that holds it, or -1 when a cleaner
// came between the making and the lock, found the file free and removed it
// (another name is then tried). Without locks on the file system the
// descriptor is only opened.
int takeWriterLock(int fd, const std::filesystem::path& temp) {
    const int lock = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (lock < 0) return -1;
    struct stat made {};
    struct stat locked {};
    const bool locks = lockExclusive(lock, true);
    if (::fstat(fd, &made) != 0 || ::fstat(lock, &locked) != 0 || made.st_ino != locked.st_ino ||
        made.st_dev != locked.st_dev || (locks && locked.st_nlink == 0)) {
        ::close(lock);
        return -1;
    }
    return lock;
}

// Where locks do not work: the writer is gone when no process has its PID.
// A PID given again to a later process keeps the file, which is the safe
// side; such a file system is the exception.
bool writerIsGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Removes the temporary file `path` when no writer holds it, never a link,
// and never another file that came to stand at the name.
void removeIfAbandoned(const std::filesystem::path& path, long pid) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened {};
    struct stat named {};
    bool abandoned = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    if (abandoned && !lockExclusive(fd, false)) abandoned = errno != EWOULDBLOCK && writerIsGone(pid);
    // Holding the lock, the file is this one still: its writer renames it
    // only while it holds the lock itself.
    if (abandoned && ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
        named.st_ino == opened.st_ino)
        ::unlink(path.c_str());
    ::close(fd);
}

// Removes the abandoned temporary entries of `folder` whose names start with
// a prefix `matches` accepts (returning the prefix's length).
template <class Matches>
void removeStale(const std::filesystem::path& folder, Matches matches) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return;
        const std::string name = it->path().filename().string();
        const auto prefix = matches(name);
        if (!prefix) continue;
        const auto pid = writerOf(name, *prefix);
        std::error_code typeEc;
        if (pid && it->symlink_status(typeEc).type() == std::filesystem::file_type::regular)
            removeIfAbandoned(it->path(), *pid);
    }
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename itself durable; a failure here cannot be undone and does
// not make the write wrong, so it is not reported.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool AtomicFile::write(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                       Durability durability, unsigned mode) {
    if (!target.has_filename()) return false;
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;

    std::filesystem::path temp;
    int fd = -1;
    // The lock is held through a second, read-only open of the temporary
    // file: the written one is closed before the rename, so that its close
    // reports a late write error (a network file system does) and readers
    // watching the folder see the write closed under the temporary name,
    // while the lock covers the file until it stands under the target's.
    int lock = -1;
    for (int attempt = 0; attempt < kTempNameAttempts && lock < 0; ++attempt) {
        temp = folder / (tempPrefix(target.filename().string()) + std::to_string(::getpid()) + "-" +
                         std::to_string(tempCounter.fetch_add(1)));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd < 0) {
            if (errno != EEXIST) return false;
            continue;
        }
        lock = takeWriterLock(fd, temp);
        if (lock < 0) {
            ::close(fd);
            ::unlink(temp.c_str());  // the name is this write's alone
            fd = -1;
        }
    }
    if (lock < 0) return false;

    bool ok = writeAll(fd, bytes);
    if (ok && durability == Durability::Synced) ok = ::fsync(fd) == 0;
    if (ok && midWriteHook) midWriteHook(temp);
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    ::close(lock);
    if (!ok) return false;
    if (durability == Durability::Synced) syncFolder(folder);
    return true;
}

void AtomicFile::removeStaleTemporaries(const std::filesystem::path& target) {
    if (!target.has_filename()) return;
    const std::string prefix = tempPrefix(target.filename().string());
    removeStale(target.parent_path(), [&](const std::string& name) -> std::optional<std::string_view> {
        if (!name.starts_with(prefix)) return std::nullopt;
        return std::string_view(prefix);
    });
}

void AtomicFile::removeStaleTemporariesIn(const std::filesystem::path& folder) {
    removeStale(folder, [](const std::string& name) -> std::optional<std::string_view> {
        // ".NAME.tmp-": the last mark, since NAME may hold one itself.
        const auto mark = name.rfind(kTempMark);
        if (!name.starts_with('.') || mark == std::string::npos || mark < 2) return std::nullopt;
        return std::string_view(name).substr(0, mark + kTempMark.size());
    });
}

}  // namespace pf::io
