#pragma once
// ModuleLoader: loads movie modules (the main module, the logo, lesson
// animations) from their bytes with their code.
//
// A module from app storage is mapped only after its signature verifies
// with the trusted key; one that fails is refused without ever being mapped,
// so none of its code (not even its static constructors) runs. A packaged
// module is part of the shipped app and trusted as it is, as the launcher
// trusts the packaged main module. After mapping, the loader checks the entry
// points and their ABI version, runs the module's open entry with a fresh
// ModuleContext, and checks that the classes the caller requires are there;
// any failure unloads the module again and reports why.
//
// Loading is synchronous: callers that must answer later (the launcher's
// load-complete step, the movie helper's callback) defer the answer
// themselves.
#include <memory>
#include <string>
#include <vector>

#include "platform/classic/LoadedModule.h"
#include "platform/classic/ModuleImage.h"
#include "platform/classic/ModuleResult.h"
#include "platform/classic/ModuleSignature.h"
#include "platform/runtime/Runtime.h"

namespace pf::classic {

struct LoadOptions {
    // Qualified class names the module must define, such as
    // "com.MyClass.Config" for the main module.
    std::vector<std::string> requiredClasses;
};

class ModuleLoader {
public:
    // A loader on `runtime` (which must outlive every module it loads) that
    // trusts the key this build was configured with.
    explicit ModuleLoader(Runtime& runtime = Runtime::instance());
    ModuleLoader(Runtime& runtime, ModuleSignature trustedKey);

    ModuleResult<std::shared_ptr<LoadedModule>> load(const ModuleImage& image, const LoadOptions& options = {}) const;

    const ModuleSignature& trustedKey() const { return trustedKey_; }

private:
    Runtime& runtime_;
    ModuleSignature trustedKey_;
};

}  // namespace pf::classic
