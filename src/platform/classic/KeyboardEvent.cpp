// Fields and preventDefault of a classic key event for dynamic listeners.
#include "platform/classic/KeyboardEvent.h"

#include "platform/dyn/Value.h"

namespace pf::classic {

pf::Value KeyboardEvent::getProperty(std::string_view n) const {
    if (n == "keyCode") return static_cast<double>(keyCode);
    if (n == "charCode") return static_cast<double>(charCode);
    if (n == "ctrlKey") return ctrlKey;
    if (n == "shiftKey") return shiftKey;
    if (n == "altKey") return altKey;
    return gpu::Event::getProperty(n);
}

bool KeyboardEvent::hasProperty(std::string_view n) const {
    return n == "keyCode" || n == "charCode" || n == "ctrlKey" || n == "shiftKey" || n == "altKey" ||
           gpu::Event::hasProperty(n);
}

pf::Value KeyboardEvent::callMethod(std::string_view name, std::span<const pf::Value> args) {
    if (name == "preventDefault") {
        preventDefault();
        return {};
    }
    if (name == "isDefaultPrevented") return defaultPrevented_;
    return gpu::Event::callMethod(name, args);
}

}  // namespace pf::classic
