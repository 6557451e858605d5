#pragma once
// A textured rectangle shown as a pie slice about its centre: the radial
// section of progress rings. At a ratio below 0.0001 it shows nothing; as the
// ratio grows the slice sweeps clockwise from the top centre, its moving edge
// pointing at the angle (2 × ratio − 0.5) × π from the x axis (y down),
// through the corners, and at 1 it shows the whole rectangle. It is a
// triangle fan from the centre, so it batches like any textured mesh.
#include <memory>

#include "platform/gpu/Mesh.h"

namespace pf::gpu {

class QuadSection : public Mesh {
public:
    // Ratios below this show nothing.
    static constexpr double kMinRatio = 0.0001;

    // The section has the texture's size.
    explicit QuadSection(std::shared_ptr<Texture> texture);
    QuadSection(double width, double height, std::uint32_t color = 0xFFFFFF);

    double ratio() const { return ratio_; }
    void setRatio(double r);
    double sectionWidth() const { return width_; }
    double sectionHeight() const { return height_; }

    std::uint32_t color() const override { return rgb_; }
    void setColor(std::uint32_t rgb) override;

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    std::string_view className() const override { return "QuadSection"; }

private:
    void rebuild();
    double width_ = 0, height_ = 0;
    double ratio_ = 0;
    std::uint32_t rgb_ = 0xFFFFFF;
};

}  // namespace pf::gpu
