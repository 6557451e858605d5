// SwfBlendMode: blend names of bundle records.
#include "bundle/swf/SwfBlendMode.h"

#include <algorithm>
#include <string>

#include "platform/gpu/DisplayObject.h"

// Matches blend names exactly and with case against a fixed list, so an empty or unknown name
// reaches the target as "normal".
bool SwfBlendMode::isMode(std::string_view name) {
    return std::find(modes.begin(), modes.end(), name) != modes.end();
}

void SwfBlendMode::setBlendMode(pf::gpu::DisplayObject& target, std::string_view name) {
    target.setBlendMode(std::string(isMode(name) ? name : std::string_view("normal")));
}
