// The glow filter: blur the silhouette, colour it, put the target on top.
#include "platform/gpu/GlowFilter.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Program.h"

namespace pf::gpu {

namespace {
// Puts the premultiplied original over the glow, which shows only where the original is not
// opaque. The clamp lets an alpha above 1 lift soft edges: 0.3 × 2 gives 0.6, while 0.7 × 2 stops
// at 1.
const char* kComposeShader = R"(
precision mediump float;
uniform sampler2D uTexture;
uniform sampler2D uOriginal;
uniform vec4 uColor;
varying vec2 vTexCoords;
void main() {
    float a = clamp(texture2D(uTexture, vTexCoords).a * uColor.a, 0.0, 1.0);
    vec4 glow = vec4(uColor.rgb * a, a);
    vec4 o = texture2D(uOriginal, vTexCoords);
    gl_FragColor = o + glow * (1.0 - o.a);
}
)";
}  // namespace

GlowFilter::GlowFilter(std::uint32_t color, double alpha, double blur, double resolution)
    : color_(color & 0xFFFFFF), alpha_(alpha), blur_(blur) {
    // Goes through the setter, so an invalid value leaves the base class's default of 1.
    setResolution(resolution);
}

void GlowFilter::setColor(std::uint32_t rgb) {
    color_ = rgb & 0xFFFFFF;
    propertiesChanged();
}
void GlowFilter::setAlpha(double a) {
    alpha_ = std::isfinite(a) ? std::max(0.0, a) : 0;
    propertiesChanged();
}
void GlowFilter::setBlur(double b) {
    blur_ = std::isfinite(b) ? b : 0;
    propertiesChanged();
}

// Three σ on every side, the reach of the blur kernel: a blur of 1 needs 9 points.
double GlowFilter::extraPadding() const { return 3 * kBlurSigma * std::abs(blur_); }

ConcreteTexture* GlowFilter::process(ConcreteTexture& input) {
    // With a blur near 0 this is the input itself, so both samplers then read one texture.
    ConcreteTexture* blurred = blurTexture(input, blur_, blur_);
    ConcreteTexture* out = acquireTexture();
    const unsigned original = input.glName();
    runPass(passProgram("glow", kComposeShader), *blurred, *out, [&](Program& p) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, original);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Back to unit 0, so that later texture calls do not disturb the original bound to unit 1.
        glActiveTexture(GL_TEXTURE0);
        p.setSampler("uOriginal", 1);
        // Splits 0xRRGGBB into fractions: 0xFFFF00 becomes 1, 1, 0.
        p.setVec4("uColor", float(((color_ >> 16) & 0xFF) / 255.0), float(((color_ >> 8) & 0xFF) / 255.0),
                  float((color_ & 0xFF) / 255.0), float(alpha_));
    });
    return out;
}

bool GlowFilter::hasProperty(std::string_view n) const { return n == "color" || n == "alpha" || n == "blur"; }

pf::Value GlowFilter::getProperty(std::string_view n) const {
    if (n == "color") return static_cast<double>(color_);
    if (n == "alpha") return alpha_;
    if (n == "blur") return blur_;
    return {};
}

bool GlowFilter::setProperty(std::string_view n, const pf::Value& v) {
    // The comma runs the setter, which also drops the cached picture, and then reports the name as
    // known.
    if (n == "color") return setColor(v.toUint32()), true;
    if (n == "alpha") return setAlpha(v.toNumber()), true;
    if (n == "blur") return setBlur(v.toNumber()), true;
    return false;
}

}  // namespace pf::gpu
