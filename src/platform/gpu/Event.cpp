// Events of the GPU display tree.
#include "platform/gpu/Event.h"

#include <utility>

namespace pf::gpu {

// Carries a type, a bubbling flag and a free value, and lets dynamic code read these three by
// name.
Event::Event(std::string type, bool bubbles, pf::Value data)
    : type_(std::move(type)), bubbles_(bubbles), data_(std::move(data)) {}

bool Event::hasProperty(std::string_view name) const {
    return name == "type" || name == "bubbles" || name == "data";
}

// Answers the same names as hasProperty, so extend both together; an unknown name gives an empty
// value.
pf::Value Event::getProperty(std::string_view name) const {
    if (name == "type") return pf::Value(type_);
    if (name == "bubbles") return pf::Value(bubbles_);
    if (name == "data") return data_;
    return {};
}

}  // namespace pf::gpu
