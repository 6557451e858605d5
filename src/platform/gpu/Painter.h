#pragma once
// The renderer: walks of the display tree hand it meshes, and it draws them
// with OpenGL ES 2.0 in as few calls as it can. Consecutive meshes that share
// root texture, smoothing, wrap mode, blend mode, style and clip rectangle
// go into one vertex batch and one draw call; anything else ends the batch.
//
// State is a stack: each child pushes its transformation, alpha and blend
// mode on top of its parent's. Vertices are transformed on the CPU into the
// render target's points, so a batch may mix meshes of any transformation.
//
// Render targets stack too: the window's back buffer at the bottom, then
// render textures and filter passes. Each target has its own stencil buffer
// for masks and its own clip rectangles.
//
// Anti-aliasing smooths the window's frames. At a level above 1 a frame is
// drawn into a buffer of its own and shown at finishFrame: a multisampled
// buffer of `level` samples (within what the context allows) resolved into
// the window, where the context has multisampled buffers (OpenGL ES 3);
// elsewhere a buffer of ceil(sqrt(level)) times the window's size each way,
// averaged down into the window (level 4: two by two pixels per pixel).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gpu/BlendMode.h"
#include "platform/gpu/Matrix.h"
#include "platform/gpu/Rectangle.h"
#include "platform/gpu/TextureSmoothing.h"

namespace pf::gpu {

class ConcreteTexture;
class DisplayObject;
class Mesh;
class MeshStyle;
class Program;
class RenderContext;

class Painter {
public:
    struct State {
        Matrix modelview;
        double alpha = 1.0;
        BlendFactors blend;
    };

    explicit Painter(RenderContext& context);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // The painter of the live drawing context, or null.
    static Painter* current();
    RenderContext& context() { return context_; }

    // ----- frames -----
    // Starts drawing into the window: stage points [0, w] × [0, h] map onto
    // the view port (window pixels, from the top left).
    void beginFrame(const Rectangle& viewPort, double stageWidth, double stageHeight);
    void finishFrame();
    // Fills the current target (within its area) with a colour.
    void clear(std::uint32_t rgb, double alpha);

    // ----- state -----
    const State& state() const { return state_; }
    void pushState();
    void popState();
    // Appends a child's transformation, multiplies its alpha and takes its
    // blend mode ("auto" keeps the current one).
    void setStateTo(const Matrix& transform, double alpha, const std::string& blendMode);
    void setModelview(const Matrix& m) { state_.modelview = m; }
    void setAlpha(double a) { state_.alpha = a; }
    void setBlendMode(const std::string& mode);

    // ----- drawing -----
    void batchMesh(const Mesh& mesh);
    void finishBatch();
    // Draws a texture over a rectangle of the target (points, current
    // modelview) with a program of the caller, whose uniforms `setup` sets;
    // the standard textured program when none is given. Drawn at once.
    void drawTexture(ConcreteTexture& texture, const Rectangle& rect, Program* program = nullptr,
                     const std::function<void(Program&)>& setup = nullptr,
                     TextureSmoothing smoothing = TextureSmoothing::Bilinear);

    // Stencil masks: only what is drawn between the two calls, inside the
    // mask's shape (outside when the maskee's mask is inverted), shows.
    void drawMask(DisplayObject& mask, DisplayObject& maskee);
    void eraseMask(DisplayObject& mask, DisplayObject& maskee);

    // Clips to a rectangle of the current space (its bounds on the target);
    // false, with nothing pushed, when nothing of it remains visible.
    bool pushClipRect(const Rectangle& local);
    void popClipRect();

    // ----- render targets -----
    // Draws into the texture from now on; `area` is the part of the current
    // space (points) that the whole texture shows; default its own size.
    // The texture's stencil is cleared (before its first mask); its colour
    // is kept.
    bool pushRenderTarget(ConcreteTexture& target, std::optional<Rectangle> area = std::nullopt);
    void popRenderTarget();
    // The area of the current target, in its points.
    Rectangle targetArea() const;
    // Target pixels per point of the current target.
    double targetPixelScale() const;
    // The texture that draws an area of the current target at `resolution`
    // texture pixels per target pixel: the area widened to whole target
    // pixels (so an unmoved picture keeps its sharpness) and then to whole
    // texture pixels, the scale (pixels per point, within the largest
    // texture) and the size in pixels.
    struct PassArea {
        Rectangle bounds;
        double scale = 1;
        int width = 1, height = 1;
    };
    PassArea passArea(const Rectangle& bounds, double resolution, int maxTextureSize) const;

    // ----- programs -----
    Program* program(const MeshStyle& style, bool textured);
    // A program by key, compiled from the sources on first use; null when it
    // does not compile (the error goes to stderr once).
    Program* program(const std::string& key, const std::string& vertexSource, const std::string& fragmentSource);

    // ----- anti-aliasing -----
    // 0 or 1 draws straight into the window. Takes effect from the next
    // beginFrame; the buffers follow the window's size.
    void setAntiAliasing(int level);
    int antiAliasing() const { return antiAliasing_; }
    // Uses the enlarged buffer even where multisampling is available.
    void setPreferSupersampling(bool v) { preferSupersampling_ = v; }
    enum class Smoothing { None, Multisample, Supersample };
    // How the last frame begun is smoothed.
    Smoothing smoothingInUse() const { return smoothingInUse_; }
    // Samples per pixel of the last frame: 1, the multisample count, or the
    // square of the supersampling factor.
    int samplesInUse() const { return samplesInUse_; }

    // Draw calls since the last reset (beginFrame resets).
    int drawCount() const { return drawCount_; }
    // Seconds spent in the driver's calls (clears, uploads, draws) since the
    // last beginFrame: the part of a frame that is not the painter's own.
    double driverSeconds() const { return driverSeconds_; }

    // One vertex as the driver gets it: target points, texture coordinates
    // and a premultiplied colour.
    struct GpuVertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
    };
    // A draw call as it goes to the driver, for measuring what a frame
    // draws: its vertices, indices, texture (GL name, 0 for none), blend
    // factors and whether it draws into the window.
    struct DrawCall {
        const GpuVertex* vertices = nullptr;
        std::size_t vertexCount = 0;
        const std::uint16_t* indices = nullptr;
        std::size_t indexCount = 0;
        unsigned texture = 0;
        BlendFactors blend;
        bool window = true;
    };
    // Sees every draw call of the batches (none when empty).
    void setDrawObserver(std::function<void(const DrawCall&)> observer) { drawObserver_ = std::move(observer); }

private:
    struct Target {
        ConcreteTexture* texture = nullptr;  // null: the window
        unsigned fbo = 0;
        int pixelWidth = 0, pixelHeight = 0;
        Rectangle area;        // points shown
        Rectangle viewPort;    // window only: pixels, from the top left
        double pixelScale = 1; // window only: buffer pixels per window pixel
        int maskDepth = 0;
        bool stencilCleared = false;   // cleared at its first mask
        std::vector<Rectangle> clips;  // in target points
    };
    struct BatchKey {
        ConcreteTexture* texture = nullptr;
        unsigned glName = 0;
        TextureSmoothing smoothing = TextureSmoothing::Bilinear;
        bool repeat = false;
        BlendFactors blend;
        const MeshStyle* style = nullptr;
        std::optional<Rectangle> clip;
    };
    // The window's own buffer: 0, or the smoothing buffer with its factor.
    struct WindowBuffer {
        unsigned fbo = 0;
        double scale = 1;
    };
    WindowBuffer prepareSmoothing(int windowWidth, int windowHeight);
    void releaseSmoothing();
    void resolveSmoothing();
    void applyTarget();
    void applyStencil();
    void applyScissor(const std::optional<Rectangle>& clip);
    void flush(Program* overrideProgram, const std::function<void(Program&)>& setup);
    void batchRect(const Rectangle& rect);
    void renderMaskShape(DisplayObject& mask);
    std::optional<Rectangle> currentClip() const;
    bool compatible(const BatchKey& a, const BatchKey& b) const;

    RenderContext& context_;
    State state_;
    std::vector<State> stack_;
    std::vector<Target> targets_;
    std::vector<GpuVertex> vertices_;
    std::vector<std::uint16_t> indices_;
    BatchKey key_;
    std::shared_ptr<MeshStyle> untexturedStyle_;
    unsigned vbo_ = 0, ibo_ = 0;
    int drawCount_ = 0;
    double driverSeconds_ = 0;
    std::function<void(const DrawCall&)> drawObserver_;
    std::unordered_map<std::string, std::unique_ptr<Program>> programs_;
    std::unordered_map<std::string, bool> failedPrograms_;

    int antiAliasing_ = 0;
    bool preferSupersampling_ = false;
    Smoothing smoothingInUse_ = Smoothing::None;
    int samplesInUse_ = 1;
    // The smoothing buffer and what it was made for.
    struct SmoothingBuffer {
        Smoothing kind = Smoothing::None;
        int level = 0, width = 0, height = 0, factor = 1;
        unsigned fbo = 0, color = 0, stencil = 0, texture = 0;
    } smooth_;
};

}  // namespace pf::gpu
