// The one whole-file reader: no links, no blocking, regular files only,
// size checked before reading.
#include "platform/io/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pf::io {

namespace {

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

WholeFile::Result failed(ReadFailure failure) { return WholeFile::Result{std::nullopt, failure}; }

ReadFailure failureOfOpen(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ReadFailure::Missing;
    case ELOOP:  // the last component is a link (O_NOFOLLOW)
        return ReadFailure::NotRegular;
    default:
        return ReadFailure::Unreadable;
    }
}

// Reads until `out` is full; false on an error or an early end.
bool readFully(int fd, WholeFile::Bytes& out) {
    std::size_t used = 0;
    while (used < out.size()) {
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        used += static_cast<std::size_t>(n);
    }
    return true;
}

// True when the file has nothing past what was read: it did not grow.
bool atEnd(int fd) {
    std::uint8_t extra = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &extra, 1);
        if (n < 0 && errno == EINTR) continue;
        return n == 0;
    }
}

}  // namespace

std::string_view describe(ReadFailure failure) {
    switch (failure) {
    case ReadFailure::Missing:
        return "no such file";
    case ReadFailure::NotRegular:
        return "not a regular file";
    case ReadFailure::WrongSize:
        return "size out of bounds";
    case ReadFailure::Outside:
        return "outside its root";
    case ReadFailure::Unreadable:
        return "unreadable";
    }
    return "unreadable";
}

WholeFile::Result WholeFile::read(const std::filesystem::path& path, ReadLimit limit) {
    // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a
    // writer. It has no effect on regular files.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return failed(failureOfOpen(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return failed(ReadFailure::Unreadable);
    if (!S_ISREG(st.st_mode)) return failed(ReadFailure::NotRegular);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > limit.bytes || (limit.exact && size != limit.bytes)) return failed(ReadFailure::WrongSize);

    Bytes bytes(static_cast<std::size_t>(size));
    if (!readFully(fd.get(), bytes) || !atEnd(fd.get())) return failed(ReadFailure::Unreadable);
    return Result{std::move(bytes), ReadFailure::Missing};
}

}  // namespace pf::io
