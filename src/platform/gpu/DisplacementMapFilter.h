#pragma once
// Moves each pixel of the target by an amount read from a map texture: the
// chosen channel of the map's pixel, minus one half, times the scale, in
// points along x and y, weighted by the map pixel's alpha (a transparent
// pixel moves nothing). The map lies over the filtered area with its top
// left at `mapPoint` (points from the area's top left); outside it nothing
// moves.
#include <memory>

#include "platform/gpu/FragmentFilter.h"
#include "platform/gpu/Point.h"

namespace pf::gpu {

class Texture;

class DisplacementMapFilter : public FragmentFilter {
public:
    // Channel selectors, as in the classic filter: 1 red, 2 green, 4 blue, 8 alpha.
    enum Channel : int { Red = 1, Green = 2, Blue = 4, Alpha = 8 };

    DisplacementMapFilter(std::shared_ptr<Texture> map, Point mapPoint = {}, int componentX = Red,
                          int componentY = Red, double scaleX = 0, double scaleY = 0);

    const std::shared_ptr<Texture>& map() const { return map_; }
    void setMap(std::shared_ptr<Texture> map);
    void setScale(double x, double y);
    void setMapPoint(Point p);

    std::string_view className() const override { return "DisplacementMapFilter"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

protected:
    ConcreteTexture* process(ConcreteTexture& input) override;
    double extraPadding() const override;

private:
    std::shared_ptr<Texture> map_;
    Point mapPoint_;
    int componentX_;
    int componentY_;
    double scaleX_;
    double scaleY_;
};

}  // namespace pf::gpu
