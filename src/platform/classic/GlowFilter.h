#pragma once
// A classic glow: a blurred halo of one colour around the object's shape
// (inside it with `inner`, the object hidden with `knockout`).
#include <cstdint>
#include "platform/classic/BitmapFilter.h"

namespace pf::classic {

class GlowFilter : public BitmapFilter {
public:
    GlowFilter(std::uint32_t color = 0xFF0000, double alpha = 1, double blurX = 6, double blurY = 6,
               double strength = 2, int quality = 1, bool inner = false, bool knockout = false)
        : color(color), alpha(alpha), blurX(blurX), blurY(blurY), strength(strength), quality(quality),
          inner(inner), knockout(knockout) {}
    std::string_view kind() const override { return "glow"; }
    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<GlowFilter>(*this); }

    std::uint32_t color;
    double alpha;
    double blurX, blurY;  // pixels
    double strength;
    int quality;
    bool inner;
    bool knockout;
};

}  // namespace pf::classic
