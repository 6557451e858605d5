// ParticleConfig: reading particle descriptions.
#include "platform/media/ParticleConfig.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <pugixml.hpp>
#include <string>

namespace pf::media {

namespace {

// More particles than this in one emitter is a broken description, not a
// wish: each costs four vertices a frame, and mesh indices are 16-bit.
constexpr int kMaxParticlesCap = 16000;

// Turns infinity and NaN into the fallback, so a value such as 1e999 in a description leaves the
// setting as it was. The clamps in parse() depend on this, since NaN would pass through them into
// an integer cast.
double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// Element names differ in case between description versions.
pugi::xml_node child(const pugi::xml_node& root, const char* name) {
    // The four-iterator form of equal also compares lengths, so a name that is merely a prefix
    // does not match. The first match in document order wins when an element is repeated.
    for (auto n : root.children())
        if (std::equal(std::string_view(n.name()).begin(), std::string_view(n.name()).end(), std::string_view(name).begin(),
                       std::string_view(name).end(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
            return n;
    // An empty node tests false, which is how the readers below recognise a missing element.
    return {};
}

void readValue(const pugi::xml_node& root, const char* name, double& out) {
    // The current value of out serves as the default twice, for a missing attribute and for a
    // number that is not finite, so the caller must set it beforehand.
    if (auto n = child(root, name)) out = finiteOr(n.attribute("value").as_double(out), out);
}

void readPair(const pugi::xml_node& root, const char* name, double& x, double& y) {
    if (auto n = child(root, name)) {
        // Each coordinate falls back by itself: an element with only x="5" changes x and keeps y.
        x = finiteOr(n.attribute("x").as_double(x), x);
        y = finiteOr(n.attribute("y").as_double(y), y);
    }
}

void readColor(const pugi::xml_node& root, const char* name, ParticleColor& c) {
    if (auto n = child(root, name)) {
        // Channels are taken as written, without limiting them to the range 0 to 1; a missing
        // channel keeps its earlier value.
        c.r = finiteOr(n.attribute("red").as_double(c.r), c.r);
        c.g = finiteOr(n.attribute("green").as_double(c.g), c.g);
        c.b = finiteOr(n.attribute("blue").as_double(c.b), c.b);
        c.a = finiteOr(n.attribute("alpha").as_double(c.a), c.a);
    }
}

}  // namespace

std::optional<ParticleConfig> ParticleConfig::parse(std::string_view xml) {
    pugi::xml_document doc;
    // The length is passed along, so the text need not end in a null character. Malformed XML ends
    // here, before any setting is read.
    if (!doc.load_buffer(xml.data(), xml.size())) return std::nullopt;
    // Unlike the settings under it, the root's name is matched with its exact case.
    auto root = doc.child("particleEmitterConfig");
    if (!root) return std::nullopt;
    ParticleConfig c;
    // The whole-number settings are read as doubles first and start from the defaults, so a
    // missing element survives the round trip unchanged.
    double type = 0, maxParticles = c.maxParticles, blendSrc = c.blendFuncSource, blendDst = c.blendFuncDestination;
    readValue(root, "emitterType", type);
    // Only exactly 1 selects the radial type; 0, 2 or 1.5 all give a gravity emitter.
    c.emitterType = type == 1 ? EmitterType::Radial : EmitterType::Gravity;
    readValue(root, "maxParticles", maxParticles);
    // Clamping comes before the cast because converting a double beyond the range of int is
    // undefined. So 1e12 becomes 16000, -5 becomes 0 and 99.9 is cut to 99.
    c.maxParticles = static_cast<int>(std::clamp(maxParticles, 0.0, static_cast<double>(kMaxParticlesCap)));
    readValue(root, "duration", c.duration);
    readValue(root, "particleLifeSpan", c.lifespan);
    readValue(root, "particleLifespanVariance", c.lifespanVariance);
    readPair(root, "sourcePositionVariance", c.sourceVarianceX, c.sourceVarianceY);
    readValue(root, "angle", c.angle);
    readValue(root, "angleVariance", c.angleVariance);
    readValue(root, "startParticleSize", c.startSize);
    readValue(root, "startParticleSizeVariance", c.startSizeVariance);
    readValue(root, "finishParticleSize", c.finishSize);
    readValue(root, "finishParticleSizeVariance", c.finishSizeVariance);
    readValue(root, "rotationStart", c.rotationStart);
    readValue(root, "rotationStartVariance", c.rotationStartVariance);
    readValue(root, "rotationEnd", c.rotationEnd);
    readValue(root, "rotationEndVariance", c.rotationEndVariance);
    readColor(root, "startColor", c.startColor);
    readColor(root, "startColorVariance", c.startColorVariance);
    readColor(root, "finishColor", c.finishColor);
    readColor(root, "finishColorVariance", c.finishColorVariance);
    readValue(root, "speed", c.speed);
    readValue(root, "speedVariance", c.speedVariance);
    readPair(root, "gravity", c.gravityX, c.gravityY);
    readValue(root, "radialAcceleration", c.radialAcceleration);
    readValue(root, "radialAccelVariance", c.radialAccelerationVariance);
    readValue(root, "tangentialAcceleration", c.tangentialAcceleration);
    readValue(root, "tangentialAccelVariance", c.tangentialAccelerationVariance);
    readValue(root, "maxRadius", c.maxRadius);
    readValue(root, "maxRadiusVariance", c.maxRadiusVariance);
    readValue(root, "minRadius", c.minRadius);
    readValue(root, "rotatePerSecond", c.rotatePerSecond);
    readValue(root, "rotatePerSecondVariance", c.rotatePerSecondVariance);
    readValue(root, "blendFuncSource", blendSrc);
    readValue(root, "blendFuncDestination", blendDst);
    // Limited before the cast for the same reason as the particle count; the default 0x303, which
    // is 771, passes unchanged.
    c.blendFuncSource = static_cast<int>(std::clamp(blendSrc, 0.0, 65535.0));
    c.blendFuncDestination = static_cast<int>(std::clamp(blendDst, 0.0, 65535.0));
    // A negative lifespan becomes 0, while the variance and a negative duration stay as written.
    c.lifespan = std::max(0.0, c.lifespan);
    return c;
}

}  // namespace pf::media
