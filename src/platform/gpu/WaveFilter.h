#pragma once
// The wave filter: a moving distortion of its target by the waves of two
// sources (bundle "wave" records and the filter helpers put it on objects).
// Each pixel is displaced by the
// sum of the waves of two sources; a source is given as
//
//     (kind, length, frequency, wavelength, speed, centre, decay)
//
// kind 0 is a plane wave running along x, kind 1 a circular wave spreading
// from `centre` (fractions of the filtered area); `length` is the largest
// displacement as a fraction of the area, `frequency` the oscillations per
// second, `wavelength` and `speed` shape the wave in pixels, and `decay`
// fades a circular wave with distance from its centre.
//
// The filter moves while it sits on the GPU layer's animation clock: the
// clock holds only a weak ticket, so a filter nobody holds any more leaves
// the clock by itself.
#include <array>
#include <memory>

#include "platform/gpu/Point.h"
#include "platform/gpu/ShaderFilter.h"

namespace pf::gpu {

class Juggler;

class WaveFilter : public ShaderFilter {
public:
    struct WaveSource {
        int kind = 0;
        double length = 0.01;
        double frequency = 0.5;
        double wavelength = 50;
        double speed = 30;
        Point centre{0.5, 0.5};
        double decay = 0;
    };

    WaveFilter(const WaveSource& first, const WaveSource& second);

    const std::array<WaveSource, 2>& sources() const { return sources_; }
    double time() const { return time_; }
    void advanceTime(double seconds);
    // Puts the filter on the clock (the current GPU runtime's when null).
    void startOn(Juggler* juggler = nullptr);

    std::string_view className() const override { return "WaveFilter"; }


private:
    void upload();

    std::array<WaveSource, 2> sources_;
    double time_ = 0;
};

}  // namespace pf::gpu
