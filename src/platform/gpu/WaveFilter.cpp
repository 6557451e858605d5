// The moving wave distortion.
#include "platform/gpu/WaveFilter.h"


#include "platform/gpu/Animatable.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Juggler.h"

namespace pf::gpu {

namespace {

// Distorts a texture by shifting each lookup by the sum of two waves, straight or circular. The
// constructor sends both wave sources to the shader as uniforms, and after that advanceTime
// changes only the time. startOn puts a small ticket on a juggler, which passes the clock's time
// on to the filter for as long as the filter exists.
constexpr const char* kWaveProgram = R"(
precision mediump float;
uniform sampler2D uTexture;
uniform vec4 uA0;
uniform vec4 uB0;
uniform vec4 uA1;
uniform vec4 uB1;
uniform vec4 uTime;
varying vec2 vTexCoords;

// a: kind, length, frequency, wavelength (in uv); b: speed (uv/s), centre, decay
vec2 wave(vec4 a, vec4 b, vec2 uv) {
    float phase;
    vec2 dir;
    float fade = 1.0;
    if (a.x < 0.5) {
        phase = uv.x / max(a.w, 0.0001);
        dir = vec2(0.0, 1.0);
    } else {
        vec2 d = uv - b.yz;
        float dist = length(d);
        phase = dist / max(a.w, 0.0001);
        dir = dist > 0.0001 ? d / dist : vec2(0.0);
        fade = 1.0 / (1.0 + b.w * dist * 10.0);
    }
    float s = sin(6.2831853 * (phase - uTime.x * a.z) - uTime.x * b.x);
    return dir * s * a.y * fade;
}

void main() {
    vec2 uv = vTexCoords + wave(uA0, uB0, vTexCoords) + wave(uA1, uB1, vTexCoords);
    gl_FragColor = texture2D(uTexture, clamp(uv, 0.0, 1.0));
}
)";

// Wavelengths and speeds are given in pixels of a 1000-pixel reference area,
// so a wave looks alike on small and large targets.
constexpr double kReferencePixels = 1000.0;

// The clock's hold on a filter: weak, so the filter's owners decide how long
// it lives; the ticket leaves the clock once the filter is gone.
class WaveTicket : public Animatable {
public:
    // The juggler is not owned; it must be the one the ticket is added to, as the ticket later
    // removes itself from it.
    WaveTicket(std::weak_ptr<WaveFilter> filter, Juggler* juggler)
        : filter_(std::move(filter)), juggler_(juggler) {}
    void advanceTime(double seconds) override {
        // The lock keeps the filter alive for the length of the call.
        if (auto f = filter_.lock()) {
            f->advanceTime(seconds);
            return;
        }
        // Removal may free this ticket, so nothing may touch its members afterwards.
        juggler_->remove(this);
    }

private:
    std::weak_ptr<WaveFilter> filter_;
    Juggler* juggler_;
};

}  // namespace

WaveFilter::WaveFilter(const WaveSource& first, const WaveSource& second)
    : ShaderFilter(kWaveProgram), sources_{first, second} {
    upload();
}

void WaveFilter::advanceTime(double seconds) {
    // Summed as double and narrowed only for the shader, so small steps are not lost to float
    // rounding.
    time_ += seconds;
    setUniform("uTime", static_cast<float>(time_));
}

// Without a juggler the current runtime's is used; without a runtime nothing happens.
void WaveFilter::startOn(Juggler* juggler) {
    if (!juggler) {
        auto* runtime = GpuRuntime::current();
        if (!runtime) return;
        juggler = &runtime->juggler();
    }
    // The filter must already be held by a shared_ptr, so this cannot run in its constructor.
    auto self = std::dynamic_pointer_cast<WaveFilter>(shared_from_this());
    if (self) juggler->add(std::make_shared<WaveTicket>(self, juggler));
}

void WaveFilter::upload() {
    const char* names[2][2] = {{"uA0", "uB0"}, {"uA1", "uB1"}};
    for (int i = 0; i < 2; ++i) {
        const WaveSource& s = sources_[static_cast<std::size_t>(i)];
        // The order must match a and b in the shader's wave function. A wavelength of 200 becomes
        // 0.2, five waves across the texture.
        setUniform(names[i][0], static_cast<float>(s.kind), static_cast<float>(s.length),
                   static_cast<float>(s.frequency), static_cast<float>(s.wavelength / kReferencePixels));
        setUniform(names[i][1], static_cast<float>(s.speed / kReferencePixels), static_cast<float>(s.centre.x),
                   static_cast<float>(s.centre.y), static_cast<float>(s.decay));
    }
    setUniform("uTime", static_cast<float>(time_));
}

}  // namespace pf::gpu
