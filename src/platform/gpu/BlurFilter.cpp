// The blur filter.
#include "platform/gpu/BlurFilter.h"

#include <algorithm>
#include <cmath>

namespace pf::gpu {

BlurFilter::BlurFilter(double blurX, double blurY, double resolution) : blurX_(blurX), blurY_(blurY) {
    setResolution(resolution);
}

// A NaN or infinite value becomes 0, as it would otherwise spread into the padding.
// propertiesChanged comes after the store, so whoever reacts to it reads the new value.
void BlurFilter::setBlurX(double v) {
    blurX_ = std::isfinite(v) ? v : 0;
    propertiesChanged();
}

void BlurFilter::setBlurY(double v) {
    blurY_ = std::isfinite(v) ? v : 0;
    propertiesChanged();
}

ConcreteTexture* BlurFilter::process(ConcreteTexture& input) { return blurTexture(input, blurX_, blurY_); }

// Pads by three sigmas of the stronger axis, using magnitudes: blurs of 2 and -4 give 12 *
// kBlurSigma.
double BlurFilter::extraPadding() const { return 3 * kBlurSigma * std::max(std::abs(blurX_), std::abs(blurY_)); }

bool BlurFilter::hasProperty(std::string_view n) const { return n == "blurX" || n == "blurY" || n == "blur"; }

pf::Value BlurFilter::getProperty(std::string_view n) const {
    if (n == "blurX" || n == "blur") return blurX_;
    if (n == "blurY") return blurY_;
    return {};
}

bool BlurFilter::setProperty(std::string_view n, const pf::Value& v) {
    if (n == "blurX") return setBlurX(v.toNumber()), true;
    if (n == "blurY") return setBlurY(v.toNumber()), true;
    // "blur" writes both axes, while reading it back yields blurX_ alone, even when the two
    // differ.
    if (n == "blur") return setBlurX(v.toNumber()), setBlurY(v.toNumber()), true;
    return false;
}

}  // namespace pf::gpu
