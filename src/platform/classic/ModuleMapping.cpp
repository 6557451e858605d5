// Mapping module bytes as a shared object through a sealed memory file.
#include "platform/classic/ModuleMapping.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace pf::classic {

namespace {

// The memory file's name only shows in /proc/<pid>/maps; keep it short and plain.
constexpr std::size_t kMaxMemoryFileName = 64;

std::string memoryFileName(std::string_view name) {
    std::string out = "pf-module-";
    for (char c : name.substr(0, kMaxMemoryFileName)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-';
        out += plain ? c : '_';
    }
    return out;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

ModuleError mapFailed(std::string message) { return ModuleError{ModuleError::Code::MapFailed, std::move(message)}; }

ModuleError cutShort(std::string_view name, std::size_t size, const std::string& what) {
    return ModuleError{ModuleError::Code::CutShort, "module " + std::string(name) + " is cut short: its " +
                                                        std::to_string(size) + " bytes end inside " + what};
}

bool holds(std::size_t size, std::uint64_t offset, std::uint64_t length) {
    return offset <= size && length <= size - offset;
}

// The dynamic linker maps each segment the program headers name, whatever
// the file's length, and the first touch of a mapped page past the end of
// the memory file kills the process (SIGBUS). So every part of the file the
// headers describe must lie within the bytes. A file that is no shared
// object of this machine's class passes: the dynamic linker refuses it with
// its own reason.
std::optional<ModuleError> checkWhole(std::string_view name, std::span<const std::uint8_t> bytes) {
    using Header = ElfW(Ehdr);
    using Segment = ElfW(Phdr);
    const std::size_t size = bytes.size();
    if (size < SELFMAG || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0) return std::nullopt;
    if (size < sizeof(Header)) return cutShort(name, size, "its file header");
    Header header;
    std::memcpy(&header, bytes.data(), sizeof header);
    constexpr unsigned char kNativeClass = __ELF_NATIVE_CLASS == 64 ? ELFCLASS64 : ELFCLASS32;
    if (header.e_ident[EI_CLASS] != kNativeClass || header.e_phentsize != sizeof(Segment))
        return std::nullopt;
    if (!holds(size, header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(Segment)))
        return cutShort(name, size, "its program headers");
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        Segment segment;
        std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof(Segment), sizeof segment);
        if (segment.p_filesz == 0 || holds(size, segment.p_offset, segment.p_filesz)) continue;
        return cutShort(name, size,
                        "segment " + std::to_string(i) + " (" + std::to_string(segment.p_filesz) + " bytes at " +
                            std::to_string(segment.p_offset) + ")");
    }
    return std::nullopt;
}

}  // namespace

ModuleMapping::ModuleMapping(void* handle, int fd, std::string path, std::string name)
    : handle_(handle), fd_(fd), path_(std::move(path)), name_(std::move(name)) {}

ModuleResult<std::shared_ptr<ModuleMapping>> ModuleMapping::map(std::string_view name,
                                                                std::span<const std::uint8_t> bytes) {
    if (auto cut = checkWhole(name, bytes)) return *cut;
    const int fd = memfd_create(memoryFileName(name).c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return mapFailed("cannot make a memory file for module " + std::string(name) + ": " + std::strerror(errno));
    if (!writeAll(fd, bytes)) {
        const int err = errno;
        ::close(fd);
        return mapFailed("cannot write module " + std::string(name) + " to memory: " + std::strerror(err));
    }
    // Nothing may change the bytes between the check and the mapping.
    if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        const int err = errno;
        ::close(fd);
        return mapFailed("cannot seal the memory file of module " + std::string(name) + ": " + std::strerror(err));
    }

    std::string path = "/proc/self/fd/" + std::to_string(fd);
    // A resident object under this name would be handed back instead of a
    // fresh load; memory files of resident objects stay open, so this only
    // guards against someone else's dlopen of the same name.
    if (void* stale = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
        dlclose(stale);
        ::close(fd);
        return mapFailed("another shared object is mapped as " + path);
    }

    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        ::close(fd);
        return mapFailed("cannot map module " + std::string(name) + ": " + (why ? why : "unknown error"));
    }
    return std::shared_ptr<ModuleMapping>(new ModuleMapping(handle, fd, std::move(path), std::string(name)));
}

ModuleMapping::~ModuleMapping() {
    dlclose(handle_);
    if (void* still = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
        dlclose(still);
        std::fprintf(stderr, "module %s stays mapped after unloading; its memory file %s is kept open\n",
                     name_.c_str(), path_.c_str());
        return;
    }
    ::close(fd_);
    *unmapped_ = true;
}

void* ModuleMapping::symbol(const char* name) const { return dlsym(handle_, name); }

}  // namespace pf::classic
