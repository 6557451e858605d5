#pragma once
// Small helpers the engine clips, emitters and trails share: splitting a
// field text and fading a display out on the animation clock before it is
// disposed.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pf::gpu {
class DisplayObject;
class Tween;
}  // namespace pf::gpu

namespace movie {

// The fields of text between the separators, empty ones included ("a||b"
// gives three); an empty text gives one empty field.
std::vector<std::string> splitFields(std::string_view text, char sep);

// Fades d's alpha to 0 over `seconds` on the animation clock and disposes
// it at the end; `running` holds the tween (a running one is stopped
// first). Without a clock, d is disposed at once.
void fadeOutAndDispose(const std::shared_ptr<pf::gpu::DisplayObject>& d, std::shared_ptr<pf::gpu::Tween>& running,
                       double seconds);

}  // namespace movie
