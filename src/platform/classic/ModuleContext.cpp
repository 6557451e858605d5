// The tracked registrations of one loaded module.
#include "platform/classic/ModuleContext.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace pf::classic {

ModuleContext::ModuleContext(std::string moduleName, Runtime& runtime)
    : moduleName_(std::move(moduleName)), runtime_(runtime), classes_(std::make_unique<ModuleClasses>(moduleName_)) {}

ModuleContext::~ModuleContext() { releaseAll(); }

ModuleId ModuleContext::moduleId() const { return classes_ ? classes_->id() : kCoreModule; }

ClassRecord& ModuleContext::addClass(std::string_view qualifiedName) {
    if (!classes_) throw std::logic_error("ModuleContext::addClass after the module was released");
    return classes_->add(qualifiedName);
}

ModuleClasses& ModuleContext::classes() {
    if (!classes_) throw std::logic_error("ModuleContext::classes after the module was released");
    return *classes_;
}

HookId ModuleContext::addHook(Phase phase, std::function<void()> callback) {
    const HookId id = runtime_.addHook(phase, std::move(callback));
    hooks_.push_back(id);
    return id;
}

bool ModuleContext::removeHook(HookId id) {
    std::erase(hooks_, id);
    return runtime_.removeHook(id);
}

TimerId ModuleContext::setTimeout(double delayMs, std::function<void()> callback) {
    pruneFiredTimers();
    const TimerId id = runtime_.setTimeout(delayMs, std::move(callback));
    timers_.push_back(id);
    return id;
}

TimerId ModuleContext::setInterval(double intervalMs, std::function<void()> callback) {
    pruneFiredTimers();
    const TimerId id = runtime_.setInterval(intervalMs, std::move(callback));
    timers_.push_back(id);
    return id;
}

bool ModuleContext::cancelTimer(TimerId id) {
    std::erase(timers_, id);
    return runtime_.cancelTimer(id);
}

ListenerId ModuleContext::addActivationListener(std::function<void(bool active)> listener) {
    const ListenerId id = runtime_.addActivationListener(std::move(listener));
    listeners_.push_back(id);
    return id;
}

bool ModuleContext::removeActivationListener(ListenerId id) {
    std::erase(listeners_, id);
    return runtime_.removeActivationListener(id);
}

CleanupId ModuleContext::addCleanup(std::function<void()> release) {
    const CleanupId id{nextCleanup_++};
    cleanups_.emplace_back(id, std::move(release));
    return id;
}

bool ModuleContext::removeCleanup(CleanupId id) {
    return std::erase_if(cleanups_, [id](const auto& entry) { return entry.first == id; }) > 0;
}

std::size_t ModuleContext::liveRegistrations() const {
    std::size_t n = cleanups_.size();
    for (HookId id : hooks_) n += runtime_.hasHook(id) ? 1 : 0;
    for (TimerId id : timers_) n += runtime_.hasTimer(id) ? 1 : 0;
    // Activation listeners cannot be asked about; every one not removed counts.
    return n + listeners_.size();
}

void ModuleContext::pruneFiredTimers() {
    // One-shot timers that fired are gone from the runtime; a module that
    // arms timers all its life should not grow this list without end.
    std::erase_if(timers_, [this](TimerId id) { return !runtime_.hasTimer(id); });
}

void ModuleContext::releaseAll() {
    for (HookId id : std::exchange(hooks_, {})) runtime_.removeHook(id);
    for (TimerId id : std::exchange(timers_, {})) runtime_.cancelTimer(id);
    for (ListenerId id : std::exchange(listeners_, {})) runtime_.removeActivationListener(id);

    auto cleanups = std::exchange(cleanups_, {});
    for (auto it = cleanups.rbegin(); it != cleanups.rend(); ++it) {
        // A failing cleanup must not keep the others (or the unmapping that
        // follows) from happening.
        try {
            it->second();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "module %s: a cleanup failed: %s\n", moduleName_.c_str(), e.what());
        } catch (...) {
            std::fprintf(stderr, "module %s: a cleanup failed\n", moduleName_.c_str());
        }
    }
    cleanups.clear();
    classes_.reset();
}

}  // namespace pf::classic
