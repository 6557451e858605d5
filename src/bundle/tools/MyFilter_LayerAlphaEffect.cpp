// MyFilter_LayerAlphaEffect: the layer-alpha program.
#include "bundle/tools/MyFilter_LayerAlphaEffect.h"

#include "platform/gpu/ShaderFilter.h"

// Supplies one fragment program, built on the first call and shared by reference afterwards, and
// passes the stored vector to a filter as floats. The alpha channel is squared after scaling: an
// opaque white pixel at alpha 0.5 leaves with colour 0.5 and alpha 0.25.
const std::string& MyFilter_LayerAlphaEffect::program() {
    static const std::string source = R"(
precision mediump float;
uniform sampler2D uTexture;
uniform vec4 uAlpha;
varying vec2 vTexCoords;
void main() {
    vec4 c = texture2D(uTexture, vTexCoords) * uAlpha.w;
    c.a = c.a * c.a;
    gl_FragColor = c;
}
)";
    return source;
}

void MyFilter_LayerAlphaEffect::upload(pf::gpu::ShaderFilter& filter) const {
    filter.setUniform(kConstantName, static_cast<float>(constant_[0]), static_cast<float>(constant_[1]),
                      static_cast<float>(constant_[2]), static_cast<float>(constant_[3]));
}
