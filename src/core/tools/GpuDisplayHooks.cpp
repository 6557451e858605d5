// The installed GPU display adapter.
#include "core/tools/GpuDisplayHooks.h"

namespace {

std::shared_ptr<GpuDisplayHooks>& installed() {
    static std::shared_ptr<GpuDisplayHooks> hooks;
    return hooks;
}

}  // namespace

GpuDisplayHooks::~GpuDisplayHooks() = default;

GpuDisplayHooks* GpuDisplayHooks::current() { return installed().get(); }

std::shared_ptr<GpuDisplayHooks> GpuDisplayHooks::install(std::shared_ptr<GpuDisplayHooks> hooks) {
    auto previous = std::move(installed());
    installed() = std::move(hooks);
    return previous;
}

pf::Value GpuDisplayHooks::cloneImage(const pf::Host&) const { return pf::Value::null(); }
pf::Value GpuDisplayHooks::cloneSprite(const pf::Host&) const { return pf::Value::null(); }
