// The blend mode registry.
#include "platform/gpu/BlendMode.h"

#include <map>

namespace pf::gpu {

namespace {

using F = BlendFactor;

// The table is a local static, so it is built on first use and a registration made during static
// initialisation already finds it. The transparent comparator std::less<> lets lookups take a
// string_view without building a string.
std::map<std::string, BlendFactors, std::less<>>& modes() {
    static std::map<std::string, BlendFactors, std::less<>> table = {
        {"none", {F::One, F::Zero}},
        {"normal", {F::One, F::OneMinusSourceAlpha}},
        {"add", {F::One, F::One}},
        {"multiply", {F::DestinationColor, F::OneMinusSourceAlpha}},
        {"screen", {F::One, F::OneMinusSourceColor}},
        {"erase", {F::Zero, F::OneMinusSourceAlpha}},
        {"mask", {F::Zero, F::SourceAlpha}},
        {"below", {F::OneMinusDestinationAlpha, F::DestinationAlpha}},
    };
    return table;
}

}  // namespace

std::optional<BlendFactor> BlendMode::parseFactor(std::string_view n) {
    if (n == "zero") return F::Zero;
    if (n == "one") return F::One;
    if (n == "sourceColor") return F::SourceColor;
    if (n == "oneMinusSourceColor") return F::OneMinusSourceColor;
    if (n == "sourceAlpha") return F::SourceAlpha;
    if (n == "oneMinusSourceAlpha") return F::OneMinusSourceAlpha;
    if (n == "destinationColor") return F::DestinationColor;
    if (n == "oneMinusDestinationColor") return F::OneMinusDestinationColor;
    if (n == "destinationAlpha") return F::DestinationAlpha;
    if (n == "oneMinusDestinationAlpha") return F::OneMinusDestinationAlpha;
    return std::nullopt;
}

// Both factor names are parsed before anything is stored, so one bad name leaves the table, and an
// earlier mode of that name, unchanged.
bool BlendMode::registerMode(std::string_view name, std::string_view sourceFactor, std::string_view destinationFactor) {
    const auto s = parseFactor(sourceFactor);
    const auto d = parseFactor(destinationFactor);
    if (!s || !d || name.empty() || name == kAuto) return false;
    registerMode(name, BlendFactors{*s, *d});
    return true;
}

void BlendMode::registerMode(std::string_view name, BlendFactors factors) {
    if (name.empty() || name == kAuto) return;
    // Assignment through operator[] adds or replaces, and the built-in modes can be replaced in
    // the same way.
    modes()[std::string(name)] = factors;
}

// Counts "auto" as registered although get returns nothing for it, so a caller has to resolve
// "auto" to a real mode before asking for factors.
bool BlendMode::isRegistered(std::string_view name) { return name == kAuto || modes().find(name) != modes().end(); }

std::optional<BlendFactors> BlendMode::get(std::string_view name) {
    auto it = modes().find(name);
    if (it == modes().end()) return std::nullopt;
    return it->second;
}

}  // namespace pf::gpu
