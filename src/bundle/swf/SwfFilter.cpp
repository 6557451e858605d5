// SwfFilter: filters from bundle filter records.
#include "bundle/swf/SwfFilter.h"

#include <vector>

#include "platform/gpu/WaveFilter.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BlurFilter.h"
#include "platform/gpu/FilterChain.h"
#include "platform/gpu/GlowFilter.h"

namespace {

// The settings each classic text filter has.
constexpr std::array<std::string_view, 6> kGlowSettings = {"color", "alpha", "blurX", "blurY", "strength", "quality"};
constexpr std::array<std::string_view, 9> kShadowSettings = {"distance", "angle",    "color",   "alpha",  "blurX",
                                                             "blurY",    "strength", "quality", "inner"};
constexpr std::array<std::string_view, 3> kBlurSettings = {"blurX", "blurY", "quality"};

// Copies just the settings the record has: an absent key stays absent in the result and gets no
// default.
template <std::size_t N>
pf::Value copySettings(std::string_view kind, const pf::Value& from, const std::array<std::string_view, N>& keys) {
    pf::Value out = pf::Value::object({{"type", pf::Value(kind)}});
    for (auto key : keys)
        if (from.has(key)) out.set(key, from[key]);
    return out;
}

}  // namespace

// The arguments shape the first source only; the second is fixed. The filter is started before it
// is returned, so callers need not start it.
std::shared_ptr<pf::gpu::WaveFilter> SwfFilter::createWaveFilter(double length, double frequency) {
    pf::gpu::WaveFilter::WaveSource first{0, length, frequency, 50, 30, {0.5, 0.5}, 0};
    pf::gpu::WaveFilter::WaveSource second{1, 0.02, 5, 60, 5, {0.3, 0.3}, 1};
    auto filter = std::make_shared<pf::gpu::WaveFilter>(first, second);
    filter->startOn();
    return filter;
}

// The order of the checks fixes the order in the chain, whatever the key order in the record. A
// record that is no object, or has none of the three kinds, gives null and not an empty chain.
std::shared_ptr<pf::gpu::FragmentFilter> SwfFilter::createFilter(const pf::Value& record) {
    if (!record.isObject()) return nullptr;
    std::vector<std::shared_ptr<pf::gpu::FragmentFilter>> made;
    if (record.has(kGlow)) {
        pf::Value g = record[kGlow];
        // The mask keeps the low 24 bits, so 0xFFFF0000 becomes 0xFF0000. A strength of 2 gives an
        // alpha of 3.
        made.push_back(std::make_shared<pf::gpu::GlowFilter>(g["color"].toUint32() & 0xFFFFFF,
                                                             g["strength"].toNumber() * kGlowStrengthToAlpha,
                                                             g["blurX"].toNumber(), 1.0));
    }
    if (record.has(kBlur)) {
        pf::Value b = record[kBlur];
        // Each axis is scaled by itself: a record blur of 20 by 5 becomes 2 by 0.5.
        made.push_back(std::make_shared<pf::gpu::BlurFilter>(b["blurX"].toNumber() / kBlurRecordUnit,
                                                             b["blurY"].toNumber() / kBlurRecordUnit));
    }
    // The key's presence is enough; its value is not read and the default wave is made.
    if (record.has(kWave)) made.push_back(createWaveFilter());
    if (made.empty()) return nullptr;
    return std::make_shared<pf::gpu::FilterChain>(std::move(made));
}

// Unlike createFilter this keeps drop shadows and leaves out waves. An empty list is returned as
// null, so callers have one "no filter" case to test.
pf::Value SwfFilter::createTextFieldFilter(const pf::Value& record) {
    if (!record.isObject()) return pf::Value::null();
    pf::Value out = pf::Value::array();
    if (record.has(kGlow)) out.asArray()->push(copySettings(kGlow, record[kGlow], kGlowSettings));
    if (record.has(kDropShadow)) out.asArray()->push(copySettings(kDropShadow, record[kDropShadow], kShadowSettings));
    if (record.has(kBlur)) out.asArray()->push(copySettings(kBlur, record[kBlur], kBlurSettings));
    return out.length() == 0 ? pf::Value::null() : out;
}
