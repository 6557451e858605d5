#pragma once
// SwfFilter: turns the filter records of bundle placements into GPU-layer
// filters. A record's keys name filter kinds exactly as the export tool
// writes them ("flash.filters::GlowFilter", "flash.filters::BlurFilter",
// "wave"); other kinds, drop shadows among them, make nothing.
#include <array>
#include <memory>
#include <string_view>

#include "platform/dyn/Value.h"

namespace pf::gpu {
class FragmentFilter;
class WaveFilter;
}  // namespace pf::gpu

class SwfFilter {
public:
    static constexpr std::string_view kGlow = "flash.filters::GlowFilter";
    static constexpr std::string_view kDropShadow = "flash.filters::DropShadowFilter";
    static constexpr std::string_view kBlur = "flash.filters::BlurFilter";
    static constexpr std::string_view kWave = "wave";
    // The kinds known by name, in this order.
    static constexpr std::array<std::string_view, 3> filters = {kGlow, kDropShadow, kBlur};

    // A glow's alpha is its record's strength times this.
    static constexpr double kGlowStrengthToAlpha = 1.5;
    // Records give blurs in pixels of a box blur; the GPU layer's unit is ten.
    static constexpr double kBlurRecordUnit = 10.0;
    // The first wave source's length and frequency when a record gives none.
    static constexpr double kWaveLength = 0.01;
    static constexpr double kWaveFrequency = 0.5;

    // A chain of the record's filters (glow, blur, wave in that order), or
    // null when the record makes none.
    static std::shared_ptr<pf::gpu::FragmentFilter> createFilter(const pf::Value& record);
    // The two-source wave that bundles and the filter helper share, already
    // moving on the GPU layer's clock.
    static std::shared_ptr<pf::gpu::WaveFilter> createWaveFilter(double length = kWaveLength,
                                                           double frequency = kWaveFrequency);
    // Text-field filters of the classic display list, as descriptions: one
    // object per known kind with "type" and the record's settings for it;
    // null when none is made.
    static pf::Value createTextFieldFilter(const pf::Value& record);
};
