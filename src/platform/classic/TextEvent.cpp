// The link text of a classic text event for dynamic listeners.
#include "platform/classic/TextEvent.h"

#include "platform/dyn/Value.h"

namespace pf::classic {

pf::Value TextEvent::getProperty(std::string_view n) const {
    if (n == "text") return text;
    return gpu::Event::getProperty(n);
}

}  // namespace pf::classic
