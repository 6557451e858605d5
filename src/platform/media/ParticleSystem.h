#pragma once
// ParticleSystem: a particle emitter of the GPU display tree, configured by
// a particle description (ParticleConfig) and drawn as one mesh of
// textured quads, one per living particle. Gravity emitters shoot particles
// from the emitter with a speed and accelerate them (gravity, radial and
// tangential acceleration); radial emitters turn them around the emitter
// while their radius shrinks from the maximum to the minimum. Colour, size
// and rotation run from their start to their finish values over each
// particle's life.
//
// It moves while it sits on an animation clock (startOn); the clock holds it
// weakly, so a system nobody holds any more leaves the clock by itself.
// Randomness comes from a seedable generator so that tests can repeat runs.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "platform/gpu/Animatable.h"
#include "platform/gpu/Mesh.h"
#include "platform/media/ParticleConfig.h"

namespace pf::gpu {
class Juggler;
class Texture;
}  // namespace pf::gpu

namespace pf::media {

class ParticleSystem : public pf::gpu::Mesh, public pf::gpu::Animatable {
public:
    ParticleSystem(const ParticleConfig& config, std::shared_ptr<pf::gpu::Texture> texture);
    ~ParticleSystem() override;

    // Null when the description does not read or there is no texture.
    static std::shared_ptr<ParticleSystem> fromXml(std::string_view xml, std::shared_ptr<pf::gpu::Texture> texture);

    const ParticleConfig& config() const { return config_; }
    // Emits for the duration (the description's when below 0; infinite when
    // that is below 0 too).
    void start(double duration = -1);
    // Stops emitting; with `clearParticles` the living ones go too.
    void stop(bool clearParticles = false);
    bool isEmitting() const { return emitting_; }
    int numParticles() const { return static_cast<int>(particles_.size()); }
    int capacity() const { return config_.maxParticles; }

    // Where new particles start, in the system's own space.
    double emitterX() const { return emitterX_; }
    double emitterY() const { return emitterY_; }
    void setEmitterX(double x) { emitterX_ = x; }
    void setEmitterY(double y) { emitterY_ = y; }
    // The direction new particles fly in, in radians (0 along x, growing
    // towards y); the description's angle at first.
    double emitAngle() const { return emitAngle_; }
    void setEmitAngle(double radians) { emitAngle_ = radians; }

    void seed(std::uint32_t value) { random_.seed(value); }
    void advanceTime(double seconds) override;
    void startOn(pf::gpu::Juggler& juggler);

    pf::gpu::Rectangle getBounds(const pf::gpu::DisplayObject* targetSpace) const override;
    pf::gpu::DisplayObject* hitTest(const pf::gpu::Point& local) override;
    std::string_view className() const override { return "ParticleSystem"; }

private:
    struct Particle {
        double x = 0, y = 0, startX = 0, startY = 0;
        double velocityX = 0, velocityY = 0;
        double radialAcceleration = 0, tangentialAcceleration = 0;
        double emitRadius = 0, emitRadiusDelta = 0, emitRotation = 0, emitRotationDelta = 0;
        double rotation = 0, rotationDelta = 0;
        double scale = 1, scaleDelta = 0;
        ParticleColor color, colorDelta;
        double currentTime = 0, totalTime = 1;
    };
    double variance(double base, double spread);
    void spawn();
    void step(Particle& p, double seconds);
    void rebuildMesh();

    ParticleConfig config_;
    std::vector<Particle> particles_;
    double emitterX_ = 0, emitterY_ = 0;
    double emitAngle_ = 0;
    double frameTime_ = 0;
    double emissionTime_ = 0;
    bool emitting_ = false;
    double textureWidth_ = 1;
    double textureHeight_ = 1;
    std::mt19937 random_{0x5EED};
};

}  // namespace pf::media
