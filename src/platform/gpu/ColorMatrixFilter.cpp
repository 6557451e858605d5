// The colour-matrix filter and its common adjustments.
#include "platform/gpu/ColorMatrixFilter.h"

#include <cmath>
#include <numbers>

#include "platform/dyn/Array.h"
#include "platform/gpu/Program.h"

namespace pf::gpu {

namespace {
// Luminance weights of red, green and blue.
constexpr double kLumR = 0.299, kLumG = 0.587, kLumB = 0.114;
}  // namespace

ColorMatrixFilter::ColorMatrixFilter(const Matrix20& matrix) : matrix_(matrix) {}

ColorMatrixFilter::Matrix20 ColorMatrixFilter::identityMatrix() {
    return {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
}

void ColorMatrixFilter::setMatrix(const Matrix20& m) {
    matrix_ = m;
    propertiesChanged();
}

// Computes m * matrix_ with both taken as 5 x 5 matrices whose last row is 0 0 0 0 1. That
// unstored row is why k stops at 4 and why m's own offset is added for column 4 alone. The product
// goes to a separate array because matrix_ is still being read.
void ColorMatrixFilter::concat(const Matrix20& m) {
    Matrix20 out{};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 5; ++col) {
            double v = 0;
            for (int k = 0; k < 4; ++k) v += m[row * 5 + k] * matrix_[k * 5 + col];
            if (col == 4) v += m[row * 5 + 4];
            out[row * 5 + col] = v;
        }
    }
    setMatrix(out);
}

void ColorMatrixFilter::invert() { concat({-1, 0, 0, 0, 255, 0, -1, 0, 0, 255, 0, 0, -1, 0, 255, 0, 0, 0, 1, 0}); }

// Blends each channel with the luminance. At -1, s is 0 and inv is 1, so all three colour rows
// become the weights and the result is grey; at 0 the matrix is the identity.
void ColorMatrixFilter::adjustSaturation(double sat) {
    const double s = sat + 1, inv = 1 - s;
    const double r = inv * kLumR, g = inv * kLumG, b = inv * kLumB;
    concat({r + s, g, b, 0, 0, r, g + s, b, 0, 0, r, g, b + s, 0, 0, 0, 0, 0, 1, 0});
}

// Scales around 128, which stays fixed. With c = 1, s is 2 and o is -128: 128 maps to 128 and 100
// to 72.
void ColorMatrixFilter::adjustContrast(double c) {
    const double s = c + 1, o = 128 * (1 - s);
    concat({s, 0, 0, 0, o, 0, s, 0, 0, o, 0, 0, s, 0, o, 0, 0, 0, 1, 0});
}

void ColorMatrixFilter::adjustBrightness(double b) {
    const double o = b * 255;
    concat({1, 0, 0, 0, o, 0, 1, 0, 0, o, 0, 0, 1, 0, o, 0, 0, 0, 1, 0});
}

// Takes hue in half turns, so 1 means 180 degrees. The coefficients of each row sum to 1 for any
// angle, which leaves greys unchanged; keep that property when editing a constant.
void ColorMatrixFilter::adjustHue(double hue) {
    const double a = hue * std::numbers::pi;
    const double c = std::cos(a), s = std::sin(a);
    concat({kLumR + c * (1 - kLumR) + s * -kLumR, kLumG + c * -kLumG + s * -kLumG, kLumB + c * -kLumB + s * (1 - kLumB), 0, 0,
            kLumR + c * -kLumR + s * 0.143, kLumG + c * (1 - kLumG) + s * 0.140, kLumB + c * -kLumB + s * -0.283, 0, 0,
            kLumR + c * -kLumR + s * -(1 - kLumR), kLumG + c * -kLumG + s * kLumG, kLumB + c * (1 - kLumB) + s * kLumB, 0, 0,
            0, 0, 0, 1, 0});
}

// Mixes the pixel, weighted q, with the tint colour scaled by the pixel's luminance. Pure red at
// amount 1 puts the luminance in the red row and zeros the green and blue rows.
void ColorMatrixFilter::tint(std::uint32_t rgb, double amount) {
    const double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
    const double q = 1 - amount;
    const double rA = amount * r, gA = amount * g, bA = amount * b;
    concat({q + rA * kLumR, rA * kLumG, rA * kLumB, 0, 0, gA * kLumR, q + gA * kLumG, gA * kLumB, 0, 0, bA * kLumR,
            bA * kLumG, q + bA * kLumB, 0, 0, 0, 0, 0, 1, 0});
}

// Divides by alpha before the matrix and multiplies again after it, because textures hold
// premultiplied colour. The test on c.a avoids a division by zero, and the clamp comes before the
// final multiplication so that colour cannot exceed alpha.
std::string ColorMatrixFilter::fragmentShader() const {
    return R"(
precision mediump float;
uniform sampler2D uTexture;
uniform vec4 uRows[4];
uniform vec4 uOffset;
varying vec2 vTexCoords;
void main() {
    vec4 c = texture2D(uTexture, vTexCoords);
    if (c.a > 0.0) c.rgb /= c.a;
    vec4 o = vec4(dot(uRows[0], c), dot(uRows[1], c), dot(uRows[2], c), dot(uRows[3], c)) + uOffset;
    o = clamp(o, 0.0, 1.0);
    gl_FragColor = vec4(o.rgb * o.a, o.a);
}
)";
}

// Splits each row of five into four weights and an offset. Offsets are divided by 255 because the
// shader works in 0..1 while the matrix keeps them in 0..255 units.
void ColorMatrixFilter::setUniforms(Program& program) const {
    float rows[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) rows[r * 4 + c] = float(matrix_[r * 5 + c]);
    program.setVec4Array("uRows", rows);
    program.setVec4("uOffset", float(matrix_[4] / 255), float(matrix_[9] / 255), float(matrix_[14] / 255),
                    float(matrix_[19] / 255));
}

bool ColorMatrixFilter::hasProperty(std::string_view name) const { return name == "matrix"; }

pf::Value ColorMatrixFilter::getProperty(std::string_view name) const {
    if (name != "matrix") return {};
    std::vector<pf::Value> items(matrix_.begin(), matrix_.end());
    return pf::Value::array(std::move(items));
}

bool ColorMatrixFilter::setProperty(std::string_view name, const pf::Value& value) {
    // Fewer than 20 items are refused and the matrix stays as it was; items after the twentieth
    // are ignored.
    if (name != "matrix" || value.length() < 20) return false;
    Matrix20 m{};
    for (std::size_t i = 0; i < 20; ++i) m[i] = value.at(i).toNumber();
    setMatrix(m);
    return true;
}

}  // namespace pf::gpu
