#pragma once
// A filter that maps every pixel's colour through a 4 × 5 matrix: rows for
// red, green, blue and alpha; columns weigh the input red, green, blue and
// alpha and add an offset in 0..255 units. The matrix acts on straight
// (unpremultiplied) colour.
#include <array>

#include "platform/gpu/FragmentFilter.h"

namespace pf::gpu {

class ColorMatrixFilter : public FragmentFilter {
public:
    using Matrix20 = std::array<double, 20>;

    explicit ColorMatrixFilter(const Matrix20& matrix = identityMatrix());

    static Matrix20 identityMatrix();
    const Matrix20& matrix() const { return matrix_; }
    void setMatrix(const Matrix20& m);
    void reset() { setMatrix(identityMatrix()); }
    // this := m applied after the current matrix.
    void concat(const Matrix20& m);

    void invert();
    // Each of these takes -1..1 (0 leaves the picture as it is).
    void adjustSaturation(double saturation);
    void adjustContrast(double contrast);
    void adjustBrightness(double brightness);
    void adjustHue(double hue);
    // Moves colours towards one colour by the amount (0..1).
    void tint(std::uint32_t rgb, double amount = 1.0);

    std::string_view className() const override { return "ColorMatrixFilter"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

protected:
    std::string fragmentShader() const override;
    void setUniforms(Program& program) const override;

private:
    Matrix20 matrix_;
};

}  // namespace pf::gpu
