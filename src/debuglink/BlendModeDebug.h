#pragma once
// BlendModeDebug: the frame-script API's blend-mode probe. debug (display,
// input) registers a blend mode for every pair of blend factor names
// (source_destination, as Util::getBlendMode names them) and, on each
// press let go on the input display (the GPU stage when null) and each key
// pressed on the app's stage, gives the display the next pair's mode and
// logs the pair. A second debug for the same display replaces the first;
// a probe ends with its display.
#include <memory>
#include <string>
#include <vector>

namespace pf::gpu {
class DisplayObject;
}

class BlendModeDebug {
public:
    BlendModeDebug() = delete;

    static void debug(const std::shared_ptr<pf::gpu::DisplayObject>& display,
                      const std::shared_ptr<pf::gpu::DisplayObject>& input = nullptr);
    // The registered modes in the order the probe walks them.
    static const std::vector<std::string>& modes();
    // Ends every probe.
    static void disposeAll();
    static std::size_t probeCount();
};
