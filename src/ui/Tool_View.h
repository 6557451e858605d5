#pragma once
// Tool_View: three helpers that adapt a layout made for the 1280 × 640
// design stage to the part of the stage the device really shows (the
// visible size, `Config::visibleSize`). They complement `Tool_ViewFit` for
// the pinyin screens; each changes the objects in place.
//
//   适配one      moves a classic sprite towards the stage centre by the
//                visible fraction (only while `LayerManager::fit` holds)
//   适配宽高     stretches an object along one axis by the factor by which
//                the visible part is narrower or lower than the design
//   on适配区域   re-anchors each child of a container to the screen edges it
//                touches (fit type 2 only)
#include <memory>

namespace pf::classic {
class DisplayObject;
}
namespace pf::gpu {
class DisplayObject;
class DisplayObjectContainer;
}  // namespace pf::gpu

class Tool_View {
public:
    Tool_View() = delete;

    // The edge zone of `on适配区域`, in design pixels.
    static constexpr double kEdge = 50;

    static void 适配one(pf::classic::DisplayObject* spr);
    static void 适配宽高(pf::gpu::DisplayObject* obj);
    static void on适配区域(pf::gpu::DisplayObjectContainer* container);
};
