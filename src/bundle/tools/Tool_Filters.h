#pragma once
// Tool_Filters: the filter helpers screens use: wave, layer alpha, colour
// matrices by kind ("灰度" grey, "亮度" brightness, "反色" invert, "颜色" tint),
// glow and blur, and clearing a filter. Each adder replaces the target's
// filter.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObject;
class FragmentFilter;
}  // namespace pf::gpu

class Tool_Filters {
public:
    static void addWaveFilter(pf::gpu::DisplayObject& target);
    static void addLayerAlpha(pf::gpu::DisplayObject& target, double alpha = 0.5);
    // The filter set on the target; null (and nothing set) for a null target
    // or another kind.
    static std::shared_ptr<pf::gpu::FragmentFilter> addColorFilter(pf::gpu::DisplayObject* target,
                                                                   std::string_view kind,
                                                                   const pf::Value& value = {});
    static void addGlowFilter(pf::gpu::DisplayObject& target, std::uint32_t color = 0xFFFF00, double alpha = 1,
                              double blur = 1, double quality = 0.5, bool cache = false);
    static void addBlurFilter(pf::gpu::DisplayObject& target, double blurX = 1, double blurY = 1,
                              double quality = 1, bool cache = false);
    // Clears the filter's cache and takes it off the target (not disposed).
    static void onClearFilters(pf::gpu::DisplayObject* target);
};
