// Filter rendering: target to texture, passes, output to the target space.
#include "platform/gpu/FragmentFilter.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/Program.h"
#include "platform/gpu/RedrawTracker.h"
#include "platform/gpu/RenderContext.h"

namespace pf::gpu {

namespace {

// Taps on each side of the centre of one blur pass; the kernel spans 3σ.
constexpr int kBlurTaps = 7;

// The 8 weights are the centre and the 7 taps that are mirrored to both sides, so the array size
// and loop bound must stay kBlurTaps + 1. GLSL ES 1.00 wants a constant loop bound, hence the
// literal.
const char* kBlurShader = R"(
precision mediump float;
uniform sampler2D uTexture;
uniform vec2 uStep;
uniform float uWeights[8];
varying vec2 vTexCoords;
void main() {
    vec4 sum = texture2D(uTexture, vTexCoords) * uWeights[0];
    for (int i = 1; i < 8; i++) {
        vec2 o = uStep * float(i);
        sum += (texture2D(uTexture, vTexCoords + o) + texture2D(uTexture, vTexCoords - o)) * uWeights[i];
    }
    gl_FragColor = sum;
}
)";

}  // namespace

FragmentFilter::FragmentFilter() = default;
FragmentFilter::~FragmentFilter() = default;

void FragmentFilter::setPadding(double points) {
    // NaN, infinite and negative values all become 0.
    padding_ = std::isfinite(points) && points > 0 ? points : 0;
    propertiesChanged();
}

void FragmentFilter::setResolution(double r) {
    // Written as !(r > 0) so that NaN is refused too; a refused value leaves the old resolution in
    // place.
    if (!(r > 0) || !std::isfinite(r)) return;
    resolution_ = r;
    propertiesChanged();
}

void FragmentFilter::cache() {
    cacheRequested_ = true;
    // Dropping the old picture sends the next render through the full path, which stores a new one
    // at its end.
    cached_.reset();
    RedrawTracker::touch();
}

void FragmentFilter::clearCache() {
    cacheRequested_ = false;
    cached_.reset();
    RedrawTracker::touch();
}

void FragmentFilter::propertiesChanged() {
    // The cache request itself stays, so a cached filter is drawn once more with the new values
    // and then cached again.
    cached_.reset();
    RedrawTracker::touch();
}

void FragmentFilter::dispose() {
    cached_.reset();
    pool_.clear();
}

ConcreteTexture* FragmentFilter::acquireTexture() {
    // Inside a chain the textures come from the owner's pool and are counted there.
    if (poolOwner_ != nullptr) return poolOwner_->acquireTexture();
    // Textures are handed out in order and none twice within one render. A blur on both axes takes
    // the second and third, after the input that render itself acquired.
    if (poolUsed_ < pool_.size()) return pool_[poolUsed_++].get();
    auto t = std::make_shared<ConcreteTexture>(passW_, passH_, passScale_, false, true);
    pool_.push_back(t);
    ++poolUsed_;
    return t.get();
}

Program* FragmentFilter::passProgram(const std::string& key, const std::string& fragmentSource) {
    // The painter is set only while render runs; outside it the result is null, which runPass
    // takes as nothing to draw.
    if (painter_ == nullptr) return nullptr;
    return painter_->program("filter:" + key, Program::standardVertexShader(), fragmentSource);
}

void FragmentFilter::runPass(Program* program, ConcreteTexture& input, ConcreteTexture& output,
                             const std::function<void(Program&)>& setup) {
    if (painter_ == nullptr || program == nullptr) return;
    Painter& p = *painter_;
    // Returns before any state is pushed, so the pushes and pops stay balanced.
    if (!p.pushRenderTarget(output)) return;
    p.clear(0, 0);
    p.pushState();
    // The target's transformation and alpha already went into the input texture, so a pass must
    // apply neither again.
    p.setModelview(Matrix{});
    p.setAlpha(1);
    p.setBlendMode("none");
    const float tw = 1.0f / float(output.pixelWidth()), th = 1.0f / float(output.pixelHeight());
    p.drawTexture(input, Rectangle{0, 0, output.width(), output.height()}, program, [&](Program& prog) {
        prog.setVec2("uTexelSize", tw, th);
        if (setup) setup(prog);
    });
    p.popState();
    p.popRenderTarget();
}

void FragmentFilter::blurPass(ConcreteTexture& input, ConcreteTexture& output, double sigma, bool horizontal) {
    // Spreads the 7 taps over 3σ but never closer than one pixel: σ = 7 gives a step of 3 pixels,
    // σ = 1 would give 0.43 and is raised to 1. Sigma must be above 0, since the weights divide by
    // its square.
    const double stepPx = std::max(1.0, 3.0 * sigma / kBlurTaps);
    float weights[8] = {};
    double sum = 0;
    for (int i = 0; i <= kBlurTaps; ++i) {
        const double x = i * stepPx;
        weights[i] = float(std::exp(-(x * x) / (2 * sigma * sigma)));
        // Each outer weight counts twice because the shader samples it on both sides of the
        // centre.
        sum += (i == 0 ? 1 : 2) * weights[i];
    }
    // With a sum of 1 the blur neither brightens nor darkens the picture.
    for (float& w : weights) w = float(w / sum);
    const float sx = horizontal ? float(stepPx / input.pixelWidth()) : 0.0f;
    const float sy = horizontal ? 0.0f : float(stepPx / input.pixelHeight());
    runPass(passProgram("blur", kBlurShader), input, output, [&](Program& prog) {
        prog.setVec2("uStep", sx, sy);
        prog.setFloatArray("uWeights", weights);
    });
}

ConcreteTexture* FragmentFilter::blurTexture(ConcreteTexture& input, double blurX, double blurY) {
    ConcreteTexture* current = &input;
    // Converts blur units to pass pixels: a blur of 1 at a pass scale of 0.5 gives σ = 1 × 3 × 0.5
    // = 1.5. The sign of the blur has no effect.
    const double sx = std::abs(blurX) * kBlurSigma * passScale_;
    const double sy = std::abs(blurY) * kBlurSigma * passScale_;
    // Below a tenth of a pixel a blur shows nothing.
    if (sx > 0.1) {
        ConcreteTexture* out = acquireTexture();
        blurPass(*current, *out, sx, true);
        current = out;
    }
    if (sy > 0.1) {
        // A texture cannot be read while it is drawn into, so the second axis needs another one.
        ConcreteTexture* out = acquireTexture();
        blurPass(*current, *out, sy, false);
        current = out;
    }
    return current;
}

ConcreteTexture* FragmentFilter::process(ConcreteTexture& input) {
    const std::string source = fragmentShader();
    if (source.empty()) return &input;
    ConcreteTexture* out = acquireTexture();
    // The dynamic type's name serves as the key, so each subclass gets a program of its own.
    runPass(passProgram(std::string(typeid(*this).name()), source), input, *out,
            [this](Program& prog) { setUniforms(prog); });
    return out;
}

void FragmentFilter::render(Painter& painter, DisplayObject& target) {
    if (cached_) {
        // The cached picture was made under another transformation: move it
        // along with the target.
        Matrix toNow = cachedModelview_.inverted();
        // Undoes the old transformation, then applies the present one: a target cached at x = 10
        // and now at x = 25 has its picture moved by 15.
        toNow.concat(painter.state().modelview);
        painter.pushState();
        painter.setModelview(toNow);
        painter.setAlpha(1);
        painter.drawTexture(*cached_, cachedBounds_);
        painter.popState();
        return;
    }
    RenderContext* ctx = RenderContext::current();
    if (ctx == nullptr) return;

    const Matrix modelview = painter.state().modelview;
    Rectangle bounds = modelview.transformRect(target.getBounds(&target));
    const double pad = padding_ + extraPadding();
    bounds = Rectangle{bounds.x - pad, bounds.y - pad, bounds.width + 2 * pad, bounds.height + 2 * pad};
    const Rectangle area = painter.targetArea();
    // The visible area grows by the padding too, because a part just outside it can still blur or
    // glow into view.
    bounds = bounds.intersection(Rectangle{area.x - pad, area.y - pad, area.width + 2 * pad, area.height + 2 * pad});
    if (bounds.isEmpty()) return;

    const Painter::PassArea pass = painter.passArea(bounds, resolution_, ctx->maxTextureSize());
    const int w = pass.width, h = pass.height;
    const double scale = pass.scale;
    // All pooled textures share one size and scale, so a change of either discards them.
    if (w != passW_ || h != passH_ || scale != passScale_) {
        pool_.clear();
        passW_ = w;
        passH_ = h;
        passScale_ = scale;
    }
    bounds = pass.bounds;
    passBounds_ = bounds;
    passOrigin_ = modelview.transformPoint(0, 0);
    poolUsed_ = 0;
    painter_ = &painter;

    ConcreteTexture* input = acquireTexture();
    // The pass area is mapped onto the whole input texture, and the same bounds place the output
    // at the end.
    if (!painter.pushRenderTarget(*input, bounds)) {
        painter_ = nullptr;
        return;
    }
    painter.clear(0, 0);
    painter.pushState();
    // The target's own blend mode is kept for drawing the output onto the background; here the
    // target meets only an empty texture.
    painter.setBlendMode("normal");
    target.render(painter);
    painter.popState();
    painter.popRenderTarget();

    ConcreteTexture* output = process(*input);
    painter_ = nullptr;
    if (output == nullptr) return;

    painter.pushState();
    // The bounds are already in the target space and the alpha is already in the pixels, so both
    // are neutral here.
    painter.setModelview(Matrix{});
    painter.setAlpha(1);
    painter.drawTexture(*output, bounds);
    painter.popState();

    if (cacheRequested_) {
        // The output is a bare pointer into the pool; the matching shared pointer keeps it alive
        // once the pool is cleared.
        for (const auto& t : pool_)
            if (t.get() == output) cached_ = t;
        cachedBounds_ = bounds;
        cachedModelview_ = modelview;
        // A cached output must not be drawn over by the next render's passes.
        pool_.clear();
        // A size of 0 makes the next full render set up its pass size afresh.
        passW_ = passH_ = 0;
    }
}

}  // namespace pf::gpu
