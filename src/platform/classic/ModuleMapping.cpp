// Mapping module bytes as a shared object through a sealed memory file.
#include "platform/classic/ModuleMapping.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

}  // namespace

ModuleMapping::ModuleMapping(void* handle, int fd, std::string path, std::string name)
    : handle_(handle), fd_(fd), path_(std::move(path)), name_(std::move(name)) {}

ModuleResult<std::shared_ptr<ModuleMapping>> ModuleMapping::map(std::string_view name,
                                                                std::span<const std::uint8_t> bytes) {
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
