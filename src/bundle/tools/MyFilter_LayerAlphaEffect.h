#pragma once
// MyFilter_LayerAlphaEffect: the shader side of the layer-alpha filter: the
// fragment program and its constant vector (1, 1, 1, alpha), of which the
// program reads only the fourth component. The program multiplies the
// target's layer (premultiplied) by alpha and squares the alpha channel, so
// overlapping children fade as one picture.
#include <array>
#include <string>

namespace pf::gpu {
class ShaderFilter;
}

class MyFilter_LayerAlphaEffect {
public:
    // The fragment program (the vertex stage is the GPU layer's own).
    static const std::string& program();
    static constexpr const char* kConstantName = "uAlpha";

    double alpha() const { return constant_[3]; }
    void setAlpha(double a) { constant_[3] = a; }
    const std::array<double, 4>& constant() const { return constant_; }
    // Uploads the constant vector before a draw.
    void upload(pf::gpu::ShaderFilter& filter) const;

private:
    std::array<double, 4> constant_{1, 1, 1, 1};
};
