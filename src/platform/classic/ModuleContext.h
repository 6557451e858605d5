#pragma once
// ModuleContext: what a loaded movie module is given to reach the rest of the
// process. Everything a module hooks into goes through here (its classes, its
// frame hooks, its timers, its activation listeners, and a cleanup for
// anything else), so that the loader can take every one of them away when
// the module is unloaded, whether or not the module's own close entry
// remembered to: none of the module's code may be called once its shared
// object is gone.
//
// The context lives in libpf and outlives the module's code: the loader
// releases it after the module's close entry and before unmapping.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dyn/ClassRegistry.h"
#include "platform/runtime/Runtime.h"

namespace pf::classic {

enum class CleanupId : std::uint64_t {};

class ModuleContext {
public:
    ModuleContext(std::string moduleName, Runtime& runtime);
    // Releases whatever is still registered.
    ~ModuleContext();
    ModuleContext(const ModuleContext&) = delete;
    ModuleContext& operator=(const ModuleContext&) = delete;

    const std::string& moduleName() const { return moduleName_; }
    Runtime& runtime() const { return runtime_; }

    // ----- classes -----
    ModuleId moduleId() const;
    // Registers one of the module's classes; it is removed at unload.
    ClassRecord& addClass(std::string_view qualifiedName);
    // The module's classes, for registration helpers that take them whole.
    ModuleClasses& classes();
    // The class whose instance is the module's root content (its document
    // class), made by whoever puts the module on a stage.
    void setRootClass(std::string qualifiedName) { rootClass_ = std::move(qualifiedName); }
    const std::string& rootClass() const { return rootClass_; }

    // ----- the runtime, tracked -----
    HookId addHook(Phase phase, std::function<void()> callback);
    bool removeHook(HookId id);
    TimerId setTimeout(double delayMs, std::function<void()> callback);
    TimerId setInterval(double intervalMs, std::function<void()> callback);
    bool cancelTimer(TimerId id);
    ListenerId addActivationListener(std::function<void(bool active)> listener);
    bool removeActivationListener(ListenerId id);

    // Anything else the module attaches its code to (a listener on a display
    // object, a callback stored in another module's class): `release` detaches
    // it. Cleanups run at unload, newest first, after the module's close entry.
    CleanupId addCleanup(std::function<void()> release);
    // Forgets a cleanup without running it (the module detached it itself).
    bool removeCleanup(CleanupId id);

    // The module's own account of why its open entry failed.
    void setFailure(std::string message) { failure_ = std::move(message); }
    const std::string& failure() const { return failure_; }

    // Hooks, timers, listeners and cleanups still registered.
    std::size_t liveRegistrations() const;

    // Removes every hook, timer and listener, runs the cleanups, then removes
    // the module's classes. Called by the loader; safe to call twice.
    void releaseAll();

private:
    void pruneFiredTimers();

    std::string moduleName_;
    Runtime& runtime_;
    std::unique_ptr<ModuleClasses> classes_;
    std::string rootClass_;
    std::string failure_;
    std::vector<HookId> hooks_;
    std::vector<TimerId> timers_;
    std::vector<ListenerId> listeners_;
    std::vector<std::pair<CleanupId, std::function<void()>>> cleanups_;
    std::uint64_t nextCleanup_ = 1;
};

}  // namespace pf::classic
