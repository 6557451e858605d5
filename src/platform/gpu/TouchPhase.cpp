// Names of the touch phases.
#include "platform/gpu/TouchPhase.h"

namespace pf::gpu {

// Turns touch phases into lower-case names and back, with both functions using the same five
// words.
std::string_view touchPhaseName(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Hover: return "hover";
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
    }
    // Reached only by a value outside the enumerators, such as a cast number.
    return "hover";
}

// Matches whole words with case, so "Began" gives nullopt.
std::optional<TouchPhase> parseTouchPhase(std::string_view n) {
    if (n == "hover") return TouchPhase::Hover;
    if (n == "began") return TouchPhase::Began;
    if (n == "moved") return TouchPhase::Moved;
    if (n == "stationary") return TouchPhase::Stationary;
    if (n == "ended") return TouchPhase::Ended;
    return std::nullopt;
}

}  // namespace pf::gpu
