// Fields of a classic mouse event for dynamic listeners.
#include "platform/classic/MouseEvent.h"

#include "platform/dyn/Value.h"

namespace pf::classic {

// Answers lookups by name for a mouse event's own fields and passes other names on to gpu::Event.
// Both methods test the same nine names, so a field added to one must be added to the other, or
// they would disagree about it.
pf::Value MouseEvent::getProperty(std::string_view n) const {
    if (n == "stageX") return stageX;
    if (n == "stageY") return stageY;
    if (n == "localX") return localX;
    if (n == "localY") return localY;
    if (n == "delta") return delta;
    if (n == "buttonDown") return buttonDown;
    if (n == "ctrlKey") return ctrlKey;
    if (n == "shiftKey") return shiftKey;
    if (n == "altKey") return altKey;
    return gpu::Event::getProperty(n);
}

bool MouseEvent::hasProperty(std::string_view n) const {
    return n == "stageX" || n == "stageY" || n == "localX" || n == "localY" || n == "delta" || n == "buttonDown" ||
           n == "ctrlKey" || n == "shiftKey" || n == "altKey" || gpu::Event::hasProperty(n);
}

}  // namespace pf::classic
