#pragma once
// ModuleFiles: movie modules as files. A packaged module is its bytes as
// they are under the application directory. A stored module lives in app
// storage as two files:
//
//   NAME       the module's bytes inside the stored-file wrapper (StoredFile)
//   NAME.sig   the 64-byte Ed25519 signature over the module's bytes (not
//              over the wrapper, whose filler changes with every write), as
//              the update server sent it with the download
//
// The signature travels beside the wrapper rather than inside it so that the
// wrapper keeps its fixed form. writeStored verifies before it writes
// anything, and writes the signature before the module, so a write cut short
// leaves a pair that fails the check (and falls back) instead of one that
// passes with the wrong bytes.
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/classic/ModuleImage.h"
#include "platform/classic/ModuleResult.h"
#include "platform/classic/ModuleSignature.h"
#include "platform/io/Files.h"

namespace pf::classic {

class ModuleFiles {
public:
    static constexpr std::string_view kSignatureSuffix = ".sig";

    // A missing signature file (or one not exactly 64 bytes) gives an image
    // without signature, which the loader refuses.
    static ModuleResult<ModuleImage> readStored(const io::Files& files, std::string_view name);
    static ModuleResult<ModuleImage> readPackaged(const io::Files& files, std::string_view path);

    // False, with nothing written, when the signature does not verify with
    // `key` or a write fails.
    static bool writeStored(io::Files& files, std::string_view name, std::span<const std::uint8_t> module,
                            std::span<const std::uint8_t> signature,
                            const ModuleSignature& key = ModuleSignature::buildKey());
    // Deletes both entries, whatever they are; true when the module file was
    // there.
    static bool removeStored(io::Files& files, std::string_view name);
};

}  // namespace pf::classic
