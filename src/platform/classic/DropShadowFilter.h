#pragma once
// A classic drop shadow: the object's shape in one colour, blurred and set
// off by `distance` pixels at `angle` degrees.
#include <cstdint>
#include "platform/classic/BitmapFilter.h"

namespace pf::classic {

class DropShadowFilter : public BitmapFilter {
public:
    DropShadowFilter(double distance = 4, double angle = 45, std::uint32_t color = 0x000000, double alpha = 1,
                     double blurX = 4, double blurY = 4, double strength = 1, int quality = 1)
        : distance(distance), angle(angle), color(color), alpha(alpha), blurX(blurX), blurY(blurY),
          strength(strength), quality(quality) {}
    std::string_view kind() const override { return "dropShadow"; }
    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<DropShadowFilter>(*this); }

    double distance;  // pixels
    double angle;     // degrees
    std::uint32_t color;
    double alpha;
    double blurX, blurY;
    double strength;
    int quality;
};

}  // namespace pf::classic
