#pragma once
// A Gaussian blur, separately along x and y (one unit of blur spreads an
// edge with σ = 3 points).
#include "platform/gpu/FragmentFilter.h"

namespace pf::gpu {

class BlurFilter : public FragmentFilter {
public:
    BlurFilter(double blurX = 1.0, double blurY = 1.0, double resolution = 1.0);

    double blurX() const { return blurX_; }
    double blurY() const { return blurY_; }
    void setBlurX(double v);
    void setBlurY(double v);

    std::string_view className() const override { return "BlurFilter"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

protected:
    ConcreteTexture* process(ConcreteTexture& input) override;
    double extraPadding() const override;

private:
    double blurX_;
    double blurY_;
};

}  // namespace pf::gpu
