#pragma once
// A classic blur of the object by `blurX` × `blurY` pixels.
#include "platform/classic/BitmapFilter.h"

namespace pf::classic {

class BlurFilter : public BitmapFilter {
public:
    explicit BlurFilter(double blurX = 4, double blurY = 4, int quality = 1)
        : blurX(blurX), blurY(blurY), quality(quality) {}
    std::string_view kind() const override { return "blur"; }
    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<BlurFilter>(*this); }

    double blurX, blurY;
    int quality;
};

}  // namespace pf::classic
