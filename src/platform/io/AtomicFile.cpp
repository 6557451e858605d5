// Temporary file, flush, rename: the one way this layer replaces a file.
#include "platform/io/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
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

bool isStale(long pid) {
    if (pid == static_cast<long>(::getpid())) return true;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the stale temporary entries of `folder` whose names start with a
// prefix `matches` accepts (returning the prefix's length), never following
// a link.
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
        if (!pid || !isStale(*pid)) continue;
        std::error_code ignored;
        if (it->symlink_status(ignored).type() == std::filesystem::file_type::regular) std::filesystem::remove(it->path(), ignored);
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
    for (int attempt = 0; attempt < kTempNameAttempts && fd < 0; ++attempt) {
        temp = folder / (tempPrefix(target.filename().string()) + std::to_string(::getpid()) + "-" +
                         std::to_string(tempCounter.fetch_add(1)));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = writeAll(fd, bytes);
    if (ok && durability == Durability::Synced) ok = ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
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
