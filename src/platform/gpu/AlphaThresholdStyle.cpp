// The alpha-threshold mesh style.
#include "platform/gpu/AlphaThresholdStyle.h"

#include "platform/gpu/Program.h"
#include "platform/gpu/RedrawTracker.h"

namespace pf::gpu {

void AlphaThresholdStyle::setThreshold(double t) {
    if (t == threshold_) return;
    threshold_ = t;
    RedrawTracker::touch();
}

std::string AlphaThresholdStyle::fragmentShader(bool textured) const {
    if (!textured) return MeshStyle::fragmentShader(false);
    // Texel alpha is compared in 8-bit steps so that "at the threshold" means
    // what it says for values such as 0.1 that have no exact float form.
    return R"(
precision mediump float;
uniform sampler2D uTexture;
uniform float uThreshold;
varying vec2 vTexCoords;
varying vec4 vColor;
void main() {
    vec4 c = texture2D(uTexture, vTexCoords);
    if (floor(c.a * 255.0 + 0.5) < floor(uThreshold * 255.0 + 0.5)) discard;
    gl_FragColor = c * vColor;
}
)";
}

void AlphaThresholdStyle::setUniforms(Program& program) const {
    program.setFloat("uThreshold", static_cast<float>(threshold_));
}

bool AlphaThresholdStyle::canBatchWith(const MeshStyle& other) const {
    const auto* o = dynamic_cast<const AlphaThresholdStyle*>(&other);
    return o != nullptr && o->threshold_ == threshold_;
}

}  // namespace pf::gpu
