// Checking, mapping and opening movie modules.
#include "platform/classic/ModuleLoader.h"

#include <utility>

#include "platform/classic/ModuleEntry.h"
#include "platform/classic/ModuleMapping.h"

namespace pf::classic {

namespace {

ModuleError error(ModuleError::Code code, std::string message) { return ModuleError{code, std::move(message)}; }

}  // namespace

ModuleLoader::ModuleLoader(Runtime& runtime) : ModuleLoader(runtime, ModuleSignature::buildKey()) {}

ModuleLoader::ModuleLoader(Runtime& runtime, ModuleSignature trustedKey)
    : runtime_(runtime), trustedKey_(std::move(trustedKey)) {}

ModuleResult<std::shared_ptr<LoadedModule>> ModuleLoader::load(const ModuleImage& image,
                                                               const LoadOptions& options) const {
    using Code = ModuleError::Code;
    const std::string& name = image.name;
    if (image.bytes.empty()) return error(Code::Empty, "module " + name + " has no bytes");
    if (image.origin == ModuleOrigin::Stored) {
        if (image.signature.empty()) return error(Code::BadSignature, "stored module " + name + " has no signature");
        if (!trustedKey_.verify(image.bytes, image.signature))
            return error(Code::BadSignature, "the signature of stored module " + name + " does not verify");
    }

    auto mapped = ModuleMapping::map(name, image.bytes);
    if (!mapped) return mapped.error();
    std::shared_ptr<ModuleMapping> mapping = std::move(mapped.value());

    auto abi = reinterpret_cast<ModuleAbiEntry>(mapping->symbol(kModuleAbiSymbol));
    auto open = reinterpret_cast<ModuleOpenEntry>(mapping->symbol(kModuleOpenSymbol));
    auto close = reinterpret_cast<ModuleCloseEntry>(mapping->symbol(kModuleCloseSymbol));
    if (abi == nullptr || open == nullptr || close == nullptr)
        return error(Code::NotAModule, name + " is a shared object without the module entry points");
    if (const int version = abi(); version != kModuleAbiVersion)
        return error(Code::WrongAbi, "module " + name + " was built for module ABI " + std::to_string(version) +
                                         ", this libpf has " + std::to_string(kModuleAbiVersion));

    std::shared_ptr<LoadedModule> module(new LoadedModule(name, image.origin, runtime_, std::move(mapping), close));
    if (open(&module->context()) != 0) {
        std::string why = module->context().failure();
        module->abandon();
        return error(Code::OpenFailed, "module " + name + " failed to open" + (why.empty() ? "" : ": " + why));
    }
    module->rootClass_ = module->context().rootClass();

    for (const std::string& wanted : options.requiredClasses) {
        if (module->findClass(wanted) != nullptr) continue;
        module->unload();
        return error(Code::MissingClass, "module " + name + " has no class " + wanted);
    }
    return module;
}

}  // namespace pf::classic
