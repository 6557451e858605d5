#pragma once
// Tool_ViewFit: moves and scales the parts of a screen laid out for the
// design stage into the visible area of the device (fit type 2): adaptive
// layout of a sprite's children by edge anchors and the bundle's "适配"
// rules, and whole-window fitting by a numbered mode. Stateless; fitting is
// done once, when a screen or window is made.
#include <memory>

namespace pf::gpu {
class DisplayObject;
class DisplayObjectContainer;
}  // namespace pf::gpu

namespace pf::classic {
class DisplayObject;
}

class Tool_ViewFit {
public:
    // The device is at least as wide as the design's 2:1.
    static bool isFat();
    // The smaller of the truncated visible-to-design ratios.
    static double scaleAuto();

    // Adaptive layout of `target`'s direct children; rules are read from a
    // bundle sprite's metadata "适配". Does nothing unless the fit type is 2.
    static void onViewFitF(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& target);

    // Fits a whole window by mode; modes that match no rule change nothing.
    static void onWindowFitScreen(const std::shared_ptr<pf::gpu::DisplayObject>& window, double mode = 0);
    // The same for a window of the classic display list.
    static void onWindowFitScreen(const std::shared_ptr<pf::classic::DisplayObject>& window, double mode = 0);

    // Lets the older layout (Tool_Function.onFitViewToScreen) read the
    // metadata and class link of bundle sprites.
    static void installHooks();
};
