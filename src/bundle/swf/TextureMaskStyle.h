#pragma once
// TextureMaskStyle: the mesh style that lets a textured bundle image act as a
// shaped mask: pixels whose texture alpha lies below the threshold are
// dropped, the rest draw as the standard style draws them. Bundle masks use
// a threshold of 0.1, so soft edges still mask.
#include "platform/gpu/AlphaThresholdStyle.h"

class TextureMaskStyle : public pf::gpu::AlphaThresholdStyle {
public:
    static constexpr double kDefaultThreshold = 0.5;
    // What the "遮罩" metadata gives its masks.
    static constexpr double kBundleMaskThreshold = 0.1;

    explicit TextureMaskStyle(double threshold = kDefaultThreshold) : AlphaThresholdStyle(threshold) {}
    // Takes the other style's threshold.
    void copyFrom(const TextureMaskStyle& other) { setThreshold(other.threshold()); }
};
