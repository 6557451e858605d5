// A loaded movie module: class lookup, statics and unloading.
#include "platform/classic/LoadedModule.h"

#include <utility>

#include "platform/classic/ModuleMapping.h"

namespace pf::classic {

LoadedModule::LoadedModule(std::string name, ModuleOrigin origin, Runtime& runtime,
                           std::shared_ptr<ModuleMapping> mapping, ModuleCloseEntry closeEntry)
    : name_(std::move(name)),
      origin_(origin),
      runtime_(runtime),
      mapping_(std::move(mapping)),
      unmapped_(mapping_->unmappedFlag()),
      context_(std::make_unique<ModuleContext>(name_, runtime_)),
      closeEntry_(closeEntry),
      moduleId_(context_->moduleId()) {}

LoadedModule::~LoadedModule() { unload(); }

const ClassRecord* LoadedModule::findClass(std::string_view name) const {
    if (!context_) return nullptr;
    const std::string wanted = ClassRegistry::normalizeName(name);
    const auto own = ClassRegistry::instance().classesOf(moduleId_);
    for (const ClassRecord* record : own)
        if (record->qualifiedName() == wanted) return record;
    if (wanted.find('.') != std::string::npos) return nullptr;
    for (const ClassRecord* record : own)
        if (record->shortName() == wanted) return record;
    return nullptr;
}

std::vector<const ClassRecord*> LoadedModule::classes() const {
    if (!context_) return {};
    return ClassRegistry::instance().classesOf(moduleId_);
}

bool LoadedModule::setStatic(std::string_view className, std::string_view member, const Value& value) const {
    const ClassRecord* record = findClass(className);
    return record != nullptr && record->setStatic(member, value);
}

Value LoadedModule::getStatic(std::string_view className, std::string_view member) const {
    const ClassRecord* record = findClass(className);
    return record != nullptr ? record->getStatic(member) : Value();
}

void LoadedModule::unload() { release(true); }

void LoadedModule::abandon() { release(false); }

void LoadedModule::release(bool runCloseEntry) {
    if (!context_) return;
    const ModuleCloseEntry close = std::exchange(closeEntry_, nullptr);
    if (runCloseEntry && close != nullptr) close(context_.get());
    context_->releaseAll();
    context_.reset();
    releaseMapping();
}

void LoadedModule::releaseMapping() {
    if (!mapping_) return;
    if (!runtime_.inFrame()) {
        mapping_.reset();
        return;
    }
    // A hook added now runs in this frame's AfterFrame phase, or in the next
    // frame's when that phase is running: either way after the module's code
    // has returned and after the runtime has dropped the removed callbacks.
    auto held = std::make_shared<std::shared_ptr<ModuleMapping>>(std::move(mapping_));
    auto id = std::make_shared<HookId>();
    Runtime* runtime = &runtime_;
    *id = runtime_.addHook(Phase::AfterFrame, [held, id, runtime] {
        held->reset();
        runtime->removeHook(*id);
    });
}

bool LoadedModule::isUnmapped() const { return *unmapped_; }

std::size_t LoadedModule::liveRegistrations() const { return context_ ? context_->liveRegistrations() : 0; }

}  // namespace pf::classic
