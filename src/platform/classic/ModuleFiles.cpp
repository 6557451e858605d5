// Reading and writing movie modules in the two roots.
#include "platform/classic/ModuleFiles.h"

#include <string>

#include "platform/classic/StoredFile.h"

namespace pf::classic {

namespace {

std::string signatureName(std::string_view name) { return std::string(name) + std::string(ModuleFiles::kSignatureSuffix); }

}  // namespace

ModuleResult<ModuleImage> ModuleFiles::readStored(const io::Files& files, std::string_view name) {
    auto file = files.read(io::Root::Storage, name, io::ReadLimit::kModule);
    if (!file) return ModuleError{ModuleError::Code::NotFound, "no stored module " + std::string(name)};
    std::string why;
    auto payload = StoredFile::read(*file, &why);
    if (!payload) return ModuleError{ModuleError::Code::BadWrapper, std::string(name) + ": " + why};

    ModuleImage image;
    image.name = std::string(name);
    image.origin = ModuleOrigin::Stored;
    image.bytes = std::move(*payload);
    if (auto signature = files.read(io::Root::Storage, signatureName(name), io::ReadLimit::kSignature))
        image.signature = std::move(*signature);
    return image;
}

ModuleResult<ModuleImage> ModuleFiles::readPackaged(const io::Files& files, std::string_view path) {
    auto bytes = files.read(io::Root::Application, path, io::ReadLimit::kModule);
    if (!bytes) return ModuleError{ModuleError::Code::NotFound, "no packaged module " + std::string(path)};
    ModuleImage image;
    image.name = std::string(path);
    image.origin = ModuleOrigin::Packaged;
    image.bytes = std::move(*bytes);
    return image;
}

bool ModuleFiles::writeStored(io::Files& files, std::string_view name, std::span<const std::uint8_t> module,
                              std::span<const std::uint8_t> signature, const ModuleSignature& key) {
    if (module.empty() || !key.verify(module, signature)) return false;
    if (!files.write(io::Root::Storage, signatureName(name), signature)) return false;
    return files.write(io::Root::Storage, name, StoredFile::write(module));
}

bool ModuleFiles::removeStored(io::Files& files, std::string_view name) {
    // Whatever stands there goes, also an entry that is not a file (a
    // folder, a pipe, a link), or it would fail the next start again.
    const bool had = files.hasEntry(io::Root::Storage, name);
    files.removeEntry(io::Root::Storage, signatureName(name));
    return files.removeEntry(io::Root::Storage, name) && had;
}

}  // namespace pf::classic
