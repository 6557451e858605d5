#pragma once
// A mesh style that drops every pixel whose texture alpha lies below a
// threshold, so that a textured image used as a mask masks exactly where
// its picture is at least that opaque. Pixels at the threshold are kept.
#include "platform/gpu/MeshStyle.h"

namespace pf::gpu {

class AlphaThresholdStyle : public MeshStyle {
public:
    explicit AlphaThresholdStyle(double threshold = 0.5) : threshold_(threshold) {}

    double threshold() const { return threshold_; }
    void setThreshold(double t);

    std::string fragmentShader(bool textured) const override;
    void setUniforms(Program& program) const override;
    bool canBatchWith(const MeshStyle& other) const override;

private:
    double threshold_;
};

}  // namespace pf::gpu
