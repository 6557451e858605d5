#pragma once
// ModuleMapping: one movie module's shared object, mapped from bytes in
// memory. The bytes go into a sealed memory file (memfd) that is opened with
// dlopen through /proc/self/fd, so a module never touches the file system
// and the bytes that were checked are the bytes that run. Bytes that end
// inside the shared object they begin (a cut file) are refused before the
// dynamic linker sees them (CutShort): it would map the missing parts too,
// and the first touch of one kills the process.
//
// Dropping the mapping closes the shared object. The memory file is closed
// only once the object is really gone: a shared object the dynamic linker
// keeps resident (one with unique symbols, say) keeps its memory file, so its
// /proc/self/fd name is never handed to another module while it is mapped.
// Internal to the module loader.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/classic/ModuleResult.h"

namespace pf::classic {

class ModuleMapping {
public:
    static ModuleResult<std::shared_ptr<ModuleMapping>> map(std::string_view name,
                                                            std::span<const std::uint8_t> bytes);
    ~ModuleMapping();
    ModuleMapping(const ModuleMapping&) = delete;
    ModuleMapping& operator=(const ModuleMapping&) = delete;

    // The address of an exported symbol, or null.
    void* symbol(const char* name) const;
    const std::string& path() const { return path_; }
    // Becomes true when the object has left the address space.
    std::shared_ptr<const bool> unmappedFlag() const { return unmapped_; }

private:
    ModuleMapping(void* handle, int fd, std::string path, std::string name);

    void* handle_;
    int fd_;
    std::string path_;
    std::string name_;
    std::shared_ptr<bool> unmapped_ = std::make_shared<bool>(false);
};

}  // namespace pf::classic
