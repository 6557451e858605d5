#pragma once
// ParticleConfig: the settings of a particle emitter as its particle
// description (an XML document with a <particleEmitterConfig> root whose
// children carry "value", "x"/"y" or "red"/"green"/"blue"/"alpha"
// attributes) gives them. Sizes and positions are in points, angles in
// degrees as written, times in seconds.
#include <optional>
#include <string_view>

namespace pf::media {

struct ParticleColor {
    double r = 1, g = 1, b = 1, a = 1;
};

struct ParticleConfig {
    enum class EmitterType { Gravity = 0, Radial = 1 };

    EmitterType emitterType = EmitterType::Gravity;
    int maxParticles = 100;
    // Below 0: emits until stopped.
    double duration = -1;
    double lifespan = 1, lifespanVariance = 0;
    double sourceVarianceX = 0, sourceVarianceY = 0;
    double angle = 0, angleVariance = 0;
    double startSize = 10, startSizeVariance = 0;
    double finishSize = 10, finishSizeVariance = 0;
    double rotationStart = 0, rotationStartVariance = 0;
    double rotationEnd = 0, rotationEndVariance = 0;
    ParticleColor startColor, startColorVariance{0, 0, 0, 0};
    ParticleColor finishColor, finishColorVariance{0, 0, 0, 0};
    // Gravity emitters.
    double speed = 100, speedVariance = 0;
    double gravityX = 0, gravityY = 0;
    double radialAcceleration = 0, radialAccelerationVariance = 0;
    double tangentialAcceleration = 0, tangentialAccelerationVariance = 0;
    // Radial emitters.
    double maxRadius = 100, maxRadiusVariance = 0, minRadius = 0;
    double rotatePerSecond = 0, rotatePerSecondVariance = 0;
    // GL blend factors as the description writes them (1 = one, 0x303 = one
    // minus source alpha, ...).
    int blendFuncSource = 1, blendFuncDestination = 0x303;

    // Null when the text is not XML with a <particleEmitterConfig> root;
    // missing elements keep the defaults above.
    static std::optional<ParticleConfig> parse(std::string_view xml);
};

}  // namespace pf::media
