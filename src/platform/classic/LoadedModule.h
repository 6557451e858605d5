#pragma once
// LoadedModule: one movie module while it is loaded: its classes, found by
// name through the class registry, their statics, and unloading.
//
// Unloading first runs the module's close entry, then takes away everything
// its context recorded (frame hooks, timers, activation listeners, cleanups)
// and its classes, and last unmaps its shared object. From the moment
// unload() returns none of the module's code is called again. The unmapping
// itself waits for the end of the current frame when unload() is called
// during one, because the module's own code may be on the stack (a module
// asking to be reloaded from its frame script) and the runtime may still
// hold copies of its callbacks for the pass that is running.
//
// Unloading is only safe when nothing else still holds the module's code: no
// value made by it (a host of one of its classes, a function it made) may
// outlive it. The module's teardown and its owner see to that.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classic/ModuleEntry.h"
#include "platform/classic/ModuleImage.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/runtime/Runtime.h"

namespace pf::classic {

class ModuleMapping;

class LoadedModule {
public:
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    const std::string& name() const { return name_; }
    ModuleOrigin origin() const { return origin_; }
    bool isLoaded() const { return context_ != nullptr; }
    ModuleId moduleId() const { return moduleId_; }
    // The qualified name of the module's root content class ("" if it named none).
    const std::string& rootClass() const { return rootClass_; }

    // One of this module's own classes by qualified name (either form) or,
    // failing that, by short name; null when it has none such or is unloaded.
    const ClassRecord* findClass(std::string_view name) const;
    std::vector<const ClassRecord*> classes() const;
    // False when the class or the writable member is missing.
    bool setStatic(std::string_view className, std::string_view member, const Value& value) const;
    // Undefined when the class or the member is missing.
    Value getStatic(std::string_view className, std::string_view member) const;

    void unload();
    // True once the shared object has left the address space.
    bool isUnmapped() const;
    // What the context still tracks (0 after unload).
    std::size_t liveRegistrations() const;

private:
    friend class ModuleLoader;

    LoadedModule(std::string name, ModuleOrigin origin, Runtime& runtime, std::shared_ptr<ModuleMapping> mapping,
                 ModuleCloseEntry closeEntry);
    ModuleContext& context() { return *context_; }
    // Unloading without the close entry, for a module whose open failed.
    void abandon();
    void release(bool runCloseEntry);
    void releaseMapping();

    std::string name_;
    ModuleOrigin origin_;
    Runtime& runtime_;
    std::shared_ptr<ModuleMapping> mapping_;
    std::shared_ptr<const bool> unmapped_;
    std::unique_ptr<ModuleContext> context_;
    ModuleCloseEntry closeEntry_;
    ModuleId moduleId_;
    std::string rootClass_;
};

}  // namespace pf::classic
