// ParticleSystem: particle emitters drawn as one mesh.
#include "platform/media/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/gpu/Juggler.h"
#include "platform/gpu/Texture.h"

namespace pf::media {

namespace {

// Simulates short-lived particles and turns them into textured quads in one mesh. advanceTime
// drives a frame: it steps the living particles, erases those whose life is over, spawns new ones
// at a steady rate while emission runs, then writes the vertex list anew. Positions are in the
// system's own space and rates are per second. start and stop set the emission state, and new
// particles appear with the next advanceTime. startOn hooks the system to a juggler through a
// ticket that does not keep it alive.
constexpr double kDegToRad = std::numbers::pi / 180.0;
// GL's blend factor numbers as the description writes them.
constexpr int kGlOne = 1;

// The clock's weak hold on a system.
class ParticleTicket : public pf::gpu::Animatable {
public:
    ParticleTicket(std::weak_ptr<ParticleSystem> system, pf::gpu::Juggler* juggler)
        : system_(std::move(system)), juggler_(juggler) {}
    void advanceTime(double seconds) override {
        if (auto s = system_.lock()) {
            s->advanceTime(seconds);
            return;
        }
        // The system is gone, so the ticket takes itself off the clock. The juggler may hold the
        // last reference to the ticket, so nothing may touch a member after this call.
        juggler_->remove(this);
    }

private:
    std::weak_ptr<ParticleSystem> system_;
    pf::gpu::Juggler* juggler_;
};

}  // namespace

ParticleSystem::ParticleSystem(const ParticleConfig& config, std::shared_ptr<pf::gpu::Texture> texture)
    : Mesh({}, {}), config_(config), emitAngle_(config.angle * kDegToRad) {
    // The sizes must be read before the pointer is moved into the mesh below. Without a texture
    // they stay 1.
    if (texture) {
        textureWidth_ = texture->frameWidth();
        textureHeight_ = texture->frameHeight();
    }
    setTexture(std::move(texture));
    setTouchable(false);
    if (config_.blendFuncDestination == kGlOne) setBlendMode("add");
    particles_.reserve(static_cast<std::size_t>(config_.maxParticles));
}

ParticleSystem::~ParticleSystem() = default;

std::shared_ptr<ParticleSystem> ParticleSystem::fromXml(std::string_view xml, std::shared_ptr<pf::gpu::Texture> texture) {
    if (!texture) return nullptr;
    auto config = ParticleConfig::parse(xml);
    if (!config) return nullptr;
    return std::make_shared<ParticleSystem>(*config, std::move(texture));
}

void ParticleSystem::start(double duration) {
    if (duration < 0) duration = config_.duration;
    emitting_ = true;
    // Infinity marks emission without an end, which advanceTime leaves out of its countdown. A
    // duration of 0 still emits for one frame, because the countdown is checked after spawning.
    emissionTime_ = duration < 0 ? std::numeric_limits<double>::infinity() : duration;
}

void ParticleSystem::stop(bool clearParticles) {
    emitting_ = false;
    emissionTime_ = 0;
    if (clearParticles) {
        particles_.clear();
        // Clearing the list alone would leave the old quads in the mesh until the next
        // advanceTime.
        rebuildMesh();
    }
}

// Makes a new ticket on each call, so call it once per clock: two tickets would step the system
// twice a frame. The system has to be owned by a shared_ptr, as fromXml makes it.
void ParticleSystem::startOn(pf::gpu::Juggler& juggler) {
    auto self = std::dynamic_pointer_cast<ParticleSystem>(sharedFromThis());
    if (self) juggler.add(std::make_shared<ParticleTicket>(self, &juggler));
}

// A base of 10 with a spread of 3 gives values from 7 to 13. Each call draws from the generator,
// even with a spread of 0, so the order of calls in spawn is part of what a seed repeats.
double ParticleSystem::variance(double base, double spread) {
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    return base + spread * d(random_);
}

void ParticleSystem::spawn() {
    Particle p;
    // The floor keeps the divisions by life below finite when the variance reaches the lifespan.
    const double life = std::max(0.01, variance(config_.lifespan, config_.lifespanVariance));
    p.totalTime = life;
    p.x = variance(emitterX_, config_.sourceVarianceX);
    p.y = variance(emitterY_, config_.sourceVarianceY);
    // The emitter's own position, not the varied one: step measures the radial and tangential
    // directions from here, and a later move of the emitter does not bend particles already
    // flying.
    p.startX = emitterX_;
    p.startY = emitterY_;
    const double angle = variance(emitAngle_, config_.angleVariance * kDegToRad);
    const double speed = variance(config_.speed, config_.speedVariance);
    p.velocityX = speed * std::cos(angle);
    p.velocityY = speed * std::sin(angle);
    p.emitRadius = variance(config_.maxRadius, config_.maxRadiusVariance);
    // From radius 100 to a minimum of 20 over 2 seconds this is -40 per second.
    p.emitRadiusDelta = (config_.minRadius - p.emitRadius) / life;
    p.emitRotation = angle;
    p.emitRotationDelta = variance(config_.rotatePerSecond, config_.rotatePerSecondVariance) * kDegToRad;
    p.radialAcceleration = variance(config_.radialAcceleration, config_.radialAccelerationVariance);
    p.tangentialAcceleration = variance(config_.tangentialAcceleration, config_.tangentialAccelerationVariance);
    const double startSize = std::max(0.1, variance(config_.startSize, config_.startSizeVariance));
    const double finishSize = std::max(0.1, variance(config_.finishSize, config_.finishSizeVariance));
    // Sizes are widths in the texture's units: size 16 on a 32 wide texture is scale 0.5. The
    // height follows by the same scale, so a 32 by 64 texture is drawn 16 by 32.
    p.scale = startSize / textureWidth_;
    p.scaleDelta = (finishSize - startSize) / life / textureWidth_;
    const ParticleColor& sc = config_.startColor;
    const ParticleColor& sv = config_.startColorVariance;
    const ParticleColor& fc = config_.finishColor;
    const ParticleColor& fv = config_.finishColorVariance;
    // Braces evaluate the draws from left to right, which keeps seeded runs repeatable.
    p.color = {variance(sc.r, sv.r), variance(sc.g, sv.g), variance(sc.b, sv.b), variance(sc.a, sv.a)};
    const ParticleColor end{variance(fc.r, fv.r), variance(fc.g, fv.g), variance(fc.b, fv.b), variance(fc.a, fv.a)};
    p.colorDelta = {(end.r - p.color.r) / life, (end.g - p.color.g) / life, (end.b - p.color.b) / life,
                    (end.a - p.color.a) / life};
    const double rotStart = variance(config_.rotationStart, config_.rotationStartVariance);
    const double rotEnd = variance(config_.rotationEnd, config_.rotationEndVariance);
    p.rotation = rotStart * kDegToRad;
    p.rotationDelta = (rotEnd - rotStart) / life * kDegToRad;
    particles_.push_back(p);
}

void ParticleSystem::step(Particle& p, double seconds) {
    // The last step is cut to the life that remains, so the linear deltas end on the finish values
    // instead of running past them.
    const double t = std::min(seconds, p.totalTime - p.currentTime);
    p.currentTime += t;
    if (config_.emitterType == ParticleConfig::EmitterType::Radial) {
        p.emitRotation += p.emitRotationDelta * t;
        p.emitRadius += p.emitRadiusDelta * t;
        // The position is computed afresh from angle and radius around the present emitter, so
        // radial particles follow an emitter that moves.
        p.x = emitterX_ - std::cos(p.emitRotation) * p.emitRadius;
        p.y = emitterY_ - std::sin(p.emitRotation) * p.emitRadius;
    } else {
        const double dx = p.x - p.startX;
        const double dy = p.y - p.startY;
        // The floor avoids a division by zero for a particle still on its start point; its
        // direction is then (0, 0) and gravity alone accelerates it.
        const double dist = std::max(0.01, std::hypot(dx, dy));
        const double rx = dx / dist, ry = dy / dist;
        // (rx, ry) points away from the start and (-ry, rx) is the same vector turned by a
        // quarter, so the two accelerations act at right angles.
        const double ax = rx * p.radialAcceleration - ry * p.tangentialAcceleration + config_.gravityX;
        const double ay = ry * p.radialAcceleration + rx * p.tangentialAcceleration + config_.gravityY;
        p.velocityX += ax * t;
        p.velocityY += ay * t;
        p.x += p.velocityX * t;
        p.y += p.velocityY * t;
    }
    p.scale += p.scaleDelta * t;
    p.rotation += p.rotationDelta * t;
    p.color.r += p.colorDelta.r * t;
    p.color.g += p.colorDelta.g * t;
    p.color.b += p.colorDelta.b * t;
    p.color.a += p.colorDelta.a * t;
}

void ParticleSystem::advanceTime(double seconds) {
    // Written as a negation so that a NaN is refused along with zero and negative times.
    if (!(seconds > 0) || isDisposed()) return;
    for (auto& p : particles_) step(p, seconds);
    // Erasing before spawning frees places that new particles can take in the same frame.
    std::erase_if(particles_, [](const Particle& p) { return p.currentTime >= p.totalTime; });
    if (emitting_ && config_.lifespan > 0 && config_.maxParticles > 0) {
        const double between = config_.lifespan / config_.maxParticles;
        frameTime_ += seconds;
        // Spawns whatever is due and carries the rest over. With a lifespan of 2 and 100 particles
        // one is due every 0.02 seconds: a first frame of 0.05 spawns three, aged 0.05, 0.03 and
        // 0.01, and leaves -0.01 for the next frame.
        while (frameTime_ > 0) {
            if (numParticles() < capacity()) {
                spawn();
                // Ages the newcomer by the time since it was due, which spreads the particles of
                // one frame out instead of stacking them at the emitter.
                step(particles_.back(), frameTime_);
            }
            // Counted down even when the system is full, so missed particles are dropped and do
            // not burst out later.
            frameTime_ -= between;
        }
        if (std::isfinite(emissionTime_)) {
            emissionTime_ -= seconds;
            if (emissionTime_ <= 0) stop(false);
        }
    }
    rebuildMesh();
}

void ParticleSystem::rebuildMesh() {
    auto& vertices = mutableVertices();
    auto& indices = mutableIndices();
    vertices.clear();
    indices.clear();
    for (const auto& p : particles_) {
        const double halfW = textureWidth_ * p.scale / 2;
        const double halfH = textureHeight_ * p.scale / 2;
        const double c = std::cos(p.rotation), s = std::sin(p.rotation);
        const double corners[4][2] = {{-halfW, -halfH}, {halfW, -halfH}, {-halfW, halfH}, {halfW, halfH}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        // Start values with their variance can lie outside 0 to 1, and converting a negative
        // double to an unsigned integer is undefined. Adding 0.5 rounds: 0.5 becomes 128.
        const auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
        const std::uint32_t rgb = (static_cast<std::uint32_t>(clamp01(p.color.r) * 255 + 0.5) << 16) |
                                  (static_cast<std::uint32_t>(clamp01(p.color.g) * 255 + 0.5) << 8) |
                                  static_cast<std::uint32_t>(clamp01(p.color.b) * 255 + 0.5);
        const auto base = static_cast<std::uint16_t>(vertices.size());
        for (int i = 0; i < 4; ++i) {
            pf::gpu::Vertex v;
            v.x = static_cast<float>(p.x + corners[i][0] * c - corners[i][1] * s);
            v.y = static_cast<float>(p.y + corners[i][0] * s + corners[i][1] * c);
            v.u = uv[i][0];
            v.v = uv[i][1];
            v.color = rgb;
            v.alpha = static_cast<float>(clamp01(p.color.a));
            vertices.push_back(v);
        }
        // Corners run top left, top right, bottom left, bottom right; the two triangles share the
        // edge 1-2 and turn the same way.
        for (std::uint16_t i : {0, 1, 2, 1, 3, 2}) indices.push_back(static_cast<std::uint16_t>(base + i));
    }
    vertexDataChanged();
}

pf::gpu::Rectangle ParticleSystem::getBounds(const pf::gpu::DisplayObject* targetSpace) const {
    // An empty mesh has no corners to measure, so the bounds become a point of no size at the
    // emitter.
    if (particles_.empty()) {
        const pf::gpu::Point at = getTransformationMatrix(targetSpace).transformPoint({emitterX_, emitterY_});
        return {at.x, at.y, 0, 0};
    }
    return Mesh::getBounds(targetSpace);
}

pf::gpu::DisplayObject* ParticleSystem::hitTest(const pf::gpu::Point&) { return nullptr; }

}  // namespace pf::media
