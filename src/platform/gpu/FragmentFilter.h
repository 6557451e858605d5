#pragma once
// A filter: the target is drawn into a texture, one or more shader passes
// turn that texture into the output, and the output is drawn where the
// target would have been. Subclasses give a fragment program (one pass) or
// override `process` for several passes. Filters may spread beyond the
// target (blur, glow): `padding` widens the area they draw into.
//
// Pass programs are GLSL ES 1.00 fragment shaders with these inputs:
//
//     varying vec2 vTexCoords;     0..1 over the pass texture
//     uniform sampler2D uTexture;  the input of the pass (premultiplied)
//     uniform vec2 uTexelSize;     1 / the pass texture's size in pixels
//
// A cached filter draws once and shows that result until the cache is
// cleared or a property of the filter changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Matrix.h"
#include "platform/gpu/Point.h"
#include "platform/gpu/Rectangle.h"

namespace pf::gpu {

class ConcreteTexture;
class DisplayObject;
class Painter;
class Program;

class FragmentFilter : public pf::Host {
public:
    FragmentFilter();
    ~FragmentFilter() override;

    // Draws the target through the filter; the painter's state holds the
    // target's transformation, alpha and blend mode.
    void render(Painter& painter, DisplayObject& target);

    // Extra room around the target on every side, in points.
    double padding() const { return padding_; }
    void setPadding(double points);
    // Pass textures have this many pixels per target pixel (1: as dense as
    // the screen; lower is faster and softer).
    double resolution() const { return resolution_; }
    void setResolution(double r);

    void cache();
    void clearCache();
    bool isCached() const { return cacheRequested_; }

    virtual void dispose();
    std::string_view className() const override { return "FragmentFilter"; }

protected:
    friend class FilterChain;

    // Turns the input into the output (which may be the input itself).
    virtual ConcreteTexture* process(ConcreteTexture& input);
    // The one-pass program of the default `process`; empty: pass through.
    virtual std::string fragmentShader() const { return {}; }
    virtual void setUniforms(Program&) const {}
    // The room the filter itself needs around the target, in points.
    virtual double extraPadding() const { return 0; }
    // Subclasses call this when a property changes.
    void propertiesChanged();

    // ----- pass helpers, valid inside process() -----
    ConcreteTexture* acquireTexture();
    Program* passProgram(const std::string& key, const std::string& fragmentSource);
    // Draws `input` into `output` with the program; `setup` sets uniforms.
    void runPass(Program* program, ConcreteTexture& input, ConcreteTexture& output,
                 const std::function<void(Program&)>& setup = nullptr);
    // A separable Gaussian blur (σ = blur × kBlurSigma points); the input
    // when both blurs are 0.
    ConcreteTexture* blurTexture(ConcreteTexture& input, double blurX, double blurY);
    // Pass pixels per point of the target space.
    double passPixelScale() const { return passScale_; }
    // The pass area in the target's space, in points.
    const Rectangle& passBounds() const { return passBounds_; }
    // The target's own origin in the target space, in points.
    const Point& passOrigin() const { return passOrigin_; }

    // Spread (σ) of one unit of blur, in points: a unit blurs about as much
    // as a 10-pixel box blur, the scale bundle records are written in.
    static constexpr double kBlurSigma = 3.0;

private:
    void blurPass(ConcreteTexture& input, ConcreteTexture& output, double sigma, bool horizontal);

    double padding_ = 0;
    double resolution_ = 1;
    bool cacheRequested_ = false;
    std::shared_ptr<ConcreteTexture> cached_;
    Rectangle cachedBounds_;
    Matrix cachedModelview_;

    Painter* painter_ = nullptr;
    int passW_ = 0, passH_ = 0;
    double passScale_ = 1;
    Rectangle passBounds_;
    Point passOrigin_;
    std::vector<std::shared_ptr<ConcreteTexture>> pool_;
    std::size_t poolUsed_ = 0;
    // A chain lends its members its pass textures.
    FragmentFilter* poolOwner_ = nullptr;
};

}  // namespace pf::gpu
