#pragma once
// The phases of a touch: a finger (or the mouse) goes down ("began"), moves
// or stays ("moved", "stationary"), and lifts ("ended"); a mouse pointer
// without a button pressed "hovers".
#include <cstdint>
#include <optional>
#include <string_view>

namespace pf::gpu {

enum class TouchPhase : std::uint8_t { Hover, Began, Moved, Stationary, Ended };

std::string_view touchPhaseName(TouchPhase phase);
std::optional<TouchPhase> parseTouchPhase(std::string_view name);

}  // namespace pf::gpu
