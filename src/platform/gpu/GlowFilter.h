#pragma once
// A glow: the target's silhouette, blurred, in one colour, drawn behind the
// target. An alpha above 1 strengthens the glow's soft edge.
#include <cstdint>

#include "platform/gpu/FragmentFilter.h"

namespace pf::gpu {

class GlowFilter : public FragmentFilter {
public:
    GlowFilter(std::uint32_t color = 0xFFFF00, double alpha = 1.0, double blur = 1.0, double resolution = 0.5);

    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t rgb);
    double alpha() const { return alpha_; }
    void setAlpha(double a);
    double blur() const { return blur_; }
    void setBlur(double b);

    std::string_view className() const override { return "GlowFilter"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

protected:
    ConcreteTexture* process(ConcreteTexture& input) override;
    double extraPadding() const override;

private:
    std::uint32_t color_;
    double alpha_;
    double blur_;
};

}  // namespace pf::gpu
