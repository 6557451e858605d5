// The installed classic display adapter.
#include "core/tools/ClassicDisplayHooks.h"

namespace {

std::shared_ptr<ClassicDisplayHooks>& installed() {
    static std::shared_ptr<ClassicDisplayHooks> hooks;
    return hooks;
}

}  // namespace

ClassicDisplayHooks::~ClassicDisplayHooks() = default;

ClassicDisplayHooks* ClassicDisplayHooks::current() { return installed().get(); }

std::shared_ptr<ClassicDisplayHooks> ClassicDisplayHooks::install(std::shared_ptr<ClassicDisplayHooks> hooks) {
    auto previous = std::move(installed());
    installed() = std::move(hooks);
    return previous;
}
