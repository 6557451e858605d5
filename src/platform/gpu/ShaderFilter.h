#pragma once
// A filter with a fragment program of the caller's (see FragmentFilter for
// its inputs) and named uniforms: how the system's own filters (layer
// alpha, masks by alpha threshold) bring their shaders.
#include <array>
#include <map>
#include <string>

#include "platform/gpu/FragmentFilter.h"

namespace pf::gpu {

class ShaderFilter : public FragmentFilter {
public:
    // The program compiles on first use; one that fails draws nothing (and
    // says why on stderr once).
    explicit ShaderFilter(std::string fragmentSource);

    // A vec4 uniform (a float uniform reads the first component).
    void setUniform(const std::string& name, float x, float y = 0, float z = 0, float w = 0);
    std::array<float, 4> uniform(const std::string& name) const;
    void setExtraPadding(double points);

    std::string_view className() const override { return "ShaderFilter"; }

protected:
    ConcreteTexture* process(ConcreteTexture& input) override;
    double extraPadding() const override { return extraPadding_; }

private:
    std::string source_;
    std::string key_;
    std::map<std::string, std::array<float, 4>> uniforms_;
    double extraPadding_ = 0;
};

}  // namespace pf::gpu
