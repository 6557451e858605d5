// The batching OpenGL ES 2.0 renderer.
#include "platform/gpu/Painter.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <cstdio>

#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/Mesh.h"
#include "platform/gpu/MeshStyle.h"
#include "platform/gpu/Program.h"
#include "platform/gpu/RenderContext.h"
#include "platform/gpu/Texture.h"

namespace pf::gpu {

namespace {

// Adds the time of a stretch of driver calls to a frame's total.
class DriverTime {
public:
    // Starts the clock; the destructor adds the elapsed seconds, so the enclosing scope decides
    // what is measured. Two timers alive at once on the same total would count their common
    // stretch twice.
    explicit DriverTime(double& total) : total_(total), start_(std::chrono::steady_clock::now()) {}
    ~DriverTime() { total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
    DriverTime(const DriverTime&) = delete;
    DriverTime& operator=(const DriverTime&) = delete;

private:
    // A reference, so the total has to outlive the timer.
    double& total_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace

namespace {

// Live painters, newest last (tests may run a second runtime beside one).
std::vector<Painter*>& livePainters() {
    static std::vector<Painter*> painters;
    return painters;
}

// 16-bit indices address at most this many vertices in one batch.
constexpr std::size_t kMaxBatchVertices = 65535;

// OpenGL ES 3 names of the multisampled buffer's storage.
constexpr GLenum kRgba8 = 0x8058;
// Depth and stencil share one packed buffer here; the masks use only its stencil part.
constexpr GLenum kDepth24Stencil8 = 0x88F0;
constexpr GLenum kDepthStencilAttachment = 0x821A;

// Averages the enlarged frame down into the window: four bilinear taps,
// each the mean of two by two texels, at ±uOffset about the pixel's centre
// (no offset for a factor of two, one texel for a factor of four).
constexpr const char* kResolveVertex = R"(
attribute vec2 aPosition;
attribute vec2 aTexCoords;
varying vec2 vUv;
void main() {
    vUv = aTexCoords;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
)";
// For a factor of four, a pixel covers 4 by 4 texels with its centre at 2. Taps at 1 and 3 fall on
// corners between texels, where bilinear filtering already averages four, so four taps take in all
// sixteen.
constexpr const char* kResolveFragment = R"(
precision mediump float;
uniform sampler2D uTexture;
uniform vec2 uOffset;
varying vec2 vUv;
void main() {
    gl_FragColor = 0.25 * (texture2D(uTexture, vUv + vec2(-uOffset.x, -uOffset.y)) +
                           texture2D(uTexture, vUv + vec2(uOffset.x, -uOffset.y)) +
                           texture2D(uTexture, vUv + vec2(-uOffset.x, uOffset.y)) +
                           texture2D(uTexture, vUv + vec2(uOffset.x, uOffset.y)));
}
)";

// The switch has no default; the return after it serves a value outside the enumeration.
GLenum glFactor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::SourceColor: return GL_SRC_COLOR;
        case BlendFactor::OneMinusSourceColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SourceAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSourceAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DestinationColor: return GL_DST_COLOR;
        case BlendFactor::OneMinusDestinationColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::DestinationAlpha: return GL_DST_ALPHA;
        case BlendFactor::OneMinusDestinationAlpha: return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

// Clamps before scaling, so a product above 1 cannot wrap around, and rounds to nearest: 0.5 gives
// 127.5 and then 128.
std::uint8_t toByte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

}  // namespace

// Creates GL buffers, so the context has to be current on this thread already.
Painter::Painter(RenderContext& context) : context_(context) {
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    vbo_ = buffers[0];
    ibo_ = buffers[1];
    livePainters().push_back(this);
    state_.blend = *BlendMode::get(BlendMode::kNormal);
}

Painter::~Painter() {
    std::erase(livePainters(), this);
    // GL names mean something only in their own context. Deleting them while another is current
    // could remove that context's objects, so the calls are made only when this painter's context
    // is the current one.
    if (context_.isValid() && RenderContext::current() == &context_) {
        GLuint buffers[2] = {vbo_, ibo_};
        glDeleteBuffers(2, buffers);
        releaseSmoothing();
        programs_.clear();
    } else {
        // The context is gone and its programs with it: forget the names.
        for (auto& p : programs_) p.second->abandon();
    }
}

// Searches from the newest painter back, so when several share the current context the latest one
// wins.
Painter* Painter::current() {
    auto& all = livePainters();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (&(*it)->context_ == RenderContext::current()) return *it;
    return nullptr;
}

// ----- frames -----

void Painter::beginFrame(const Rectangle& viewPort, double stageWidth, double stageHeight) {
    // Whatever an earlier frame left behind, such as unpopped states or an undrawn batch, is
    // dropped before the new frame starts.
    targets_.clear();
    stack_.clear();
    vertices_.clear();
    indices_.clear();
    state_ = State{};
    state_.blend = *BlendMode::get(BlendMode::kNormal);
    drawCount_ = 0;
    driverSeconds_ = 0;
    DriverTime timed(driverSeconds_);
    Target window;
    window.pixelWidth = context_.windowWidth();
    window.pixelHeight = context_.windowHeight();
    // Comes before the target is filled in, because it decides which framebuffer the frame goes to
    // and how much larger than the window that is.
    const WindowBuffer buffer = prepareSmoothing(window.pixelWidth, window.pixelHeight);
    window.fbo = buffer.fbo;
    window.pixelScale = buffer.scale;
    // The target's pixel size is that of the buffer drawn into: an 800 by 600 window with a scale
    // of 2 gives 1600 by 1200. The viewport stays in window pixels and is scaled where it is used.
    window.pixelWidth = static_cast<int>(window.pixelWidth * buffer.scale);
    window.pixelHeight = static_cast<int>(window.pixelHeight * buffer.scale);
    // A stage side of zero or less becomes 1, as the projection and the scissor divide by the
    // area's size.
    window.area = Rectangle{0, 0, stageWidth > 0 ? stageWidth : 1, stageHeight > 0 ? stageHeight : 1};
    window.viewPort = viewPort;
    targets_.push_back(window);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
    // applyTarget and applyStencil read the last target, so they have to follow the push above.
    applyTarget();
    glDisable(GL_SCISSOR_TEST);
    applyStencil();
}

void Painter::finishFrame() {
    // The last batch belongs in the smoothing buffer and must be drawn before that is resolved. It
    // also runs before the timer starts, since flush measures itself.
    finishBatch();
    DriverTime timed(driverSeconds_);
    resolveSmoothing();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ----- anti-aliasing -----

void Painter::setAntiAliasing(int level) { antiAliasing_ = std::clamp(level, 0, 16); }

// Chooses the kind of smoothing for this window size and rebuilds the buffers only when the
// choice, the size or the sample count differs from what smooth_ records. Returns the framebuffer
// to draw the frame into and its scale.
Painter::WindowBuffer Painter::prepareSmoothing(int width, int height) {
    Smoothing kind = Smoothing::None;
    int factor = 1;
    if (antiAliasing_ > 1 && width > 0 && height > 0) {
        // Multisampling is preferred where the context offers it; the enlarged buffer is the
        // fallback, also after the driver has refused a multisampled one.
        if (context_.maxSamples() > 1 && !preferSupersampling_) {
            kind = Smoothing::Multisample;
        } else {
            // A factor of 4 gives 16 samples a pixel, a factor of 2 gives 4. The loop halves it
            // until both sides fit: 3000 pixels at 4 need 12000, too many for a limit of 8192,
            // while 6000 at 2 fit. At 1 there is no smoothing.
            factor = antiAliasing_ >= 16 ? 4 : 2;
            while (factor > 1 && (width * factor > context_.maxTextureSize() || height * factor > context_.maxTextureSize()))
                factor /= 2;
            if (factor > 1) kind = Smoothing::Supersample;
        }
    }
    const int samples = kind == Smoothing::Multisample ? std::min(antiAliasing_, context_.maxSamples()) : 1;
    if (smooth_.kind != kind || smooth_.width != width || smooth_.height != height || smooth_.factor != factor ||
        smooth_.level != samples) {
        // The old objects go first, because the new names are stored in the same fields.
        releaseSmoothing();
        smooth_.kind = kind;
        smooth_.width = width;
        smooth_.height = height;
        smooth_.factor = factor;
        smooth_.level = samples;
        if (kind != Smoothing::None) {
            glGenFramebuffers(1, &smooth_.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, smooth_.fbo);
            glGenRenderbuffers(1, &smooth_.stencil);
            glBindRenderbuffer(GL_RENDERBUFFER, smooth_.stencil);
            bool made = true;
            if (kind == Smoothing::Multisample) {
                glGenRenderbuffers(1, &smooth_.color);
                glBindRenderbuffer(GL_RENDERBUFFER, smooth_.color);
                // The result is only noted here; the check further down handles a refusal for both
                // kinds of buffer in one place.
                made = context_.renderbufferStorageMultisample(samples, kRgba8, width, height);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, smooth_.color);
                glBindRenderbuffer(GL_RENDERBUFFER, smooth_.stencil);
                made = made && context_.renderbufferStorageMultisample(samples, kDepth24Stencil8, width, height);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, kDepthStencilAttachment, GL_RENDERBUFFER, smooth_.stencil);
            } else {
                // The enlarged buffer needs its own stencil at the enlarged size, as masks are
                // drawn at that resolution.
                glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width * factor, height * factor);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, smooth_.stencil);
                glGenTextures(1, &smooth_.texture);
                glBindTexture(GL_TEXTURE_2D, smooth_.texture);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width * factor, height * factor, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             nullptr);
                // The resolve shader relies on linear filtering for its averages. The texture has
                // a single level, so a minifying filter that uses mipmaps would leave it
                // incomplete.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                // OpenGL ES 2.0 requires clamping for sizes that are not powers of two, and window
                // sizes rarely are.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
                glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, smooth_.texture, 0);
            }
            if (!made || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
                // A buffer the driver refuses: a refused multisampled one
                // gives way to the enlarged buffer from the next frame, a
                // refused enlarged one to drawing straight into the window.
                std::fprintf(stderr, "anti-aliasing buffer refused\n");
                if (kind == Smoothing::Multisample)
                    preferSupersampling_ = true;
                else
                    antiAliasing_ = 0;
                // Releasing also resets smooth_, so the next frame finds a mismatch and builds
                // again with the changed preference.
                releaseSmoothing();
                smooth_.kind = Smoothing::None;
            }
            // Setup leaves the window bound; applyTarget binds the buffer returned here when the
            // frame starts.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
    smoothingInUse_ = smooth_.kind;
    // Records what is really in use, which can differ from the level asked for: a factor of 4
    // counts as 16 samples.
    samplesInUse_ = smooth_.kind == Smoothing::Multisample   ? smooth_.level
                    : smooth_.kind == Smoothing::Supersample ? smooth_.factor * smooth_.factor
                                                             : 1;
    // A default WindowBuffer means drawing straight into the window.
    if (smooth_.kind == Smoothing::None) return WindowBuffer{};
    return WindowBuffer{smooth_.fbo, smooth_.kind == Smoothing::Supersample ? double(smooth_.factor) : 1.0};
}

// A zero name means the object was never made. The painter's context has to be current. Resetting
// the record keeps a second call from deleting the same names again.
void Painter::releaseSmoothing() {
    if (smooth_.fbo != 0) glDeleteFramebuffers(1, &smooth_.fbo);
    if (smooth_.color != 0) glDeleteRenderbuffers(1, &smooth_.color);
    if (smooth_.stencil != 0) glDeleteRenderbuffers(1, &smooth_.stencil);
    if (smooth_.texture != 0) glDeleteTextures(1, &smooth_.texture);
    smooth_ = SmoothingBuffer{};
}

void Painter::resolveSmoothing() {
    // The window target is the first one; with framebuffer 0 the frame is already in the window
    // and there is nothing to copy.
    if (targets_.empty() || targets_.front().fbo == 0) return;
    // Scissor, stencil test and colour mask may be left over from the last draw and would cut
    // pieces out of the copied frame.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (smooth_.kind == Smoothing::Multisample) {
        context_.resolveIntoWindow(smooth_.fbo, smooth_.width, smooth_.height);
        return;
    }
    Program* p = program("smoothing-resolve", kResolveVertex, kResolveFragment);
    if (p == nullptr) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The viewport is the window's real size, not the enlarged one: this draw is where the
    // reduction happens.
    glViewport(0, 0, smooth_.width, smooth_.height);
    p->use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, smooth_.texture);
    p->setSampler("uTexture", 0);
    // Half the distance between taps, in texels of the enlarged texture. At a factor of 2 all four
    // taps meet at the pixel's centre, where one bilinear read already averages its 2 by 2 texels.
    const float texel = smooth_.factor >= 4 ? 1.0f : 0.0f;
    p->setVec2("uOffset", texel / float(smooth_.width * smooth_.factor), texel / float(smooth_.height * smooth_.factor));
    // The averaged frame replaces the window's content instead of mixing with it.
    glDisable(GL_BLEND);
    // A strip over the whole of clip space. The colours only fill out the vertex layout: attribute
    // 2 is switched off below and the resolve program reads none.
    const GpuVertex quad[4] = {{-1, -1, 0, 0, 255, 255, 255, 255},
                               {1, -1, 1, 0, 255, 255, 255, 255},
                               {-1, 1, 0, 1, 255, 255, 255, 255},
                               {1, 1, 1, 1, 255, 255, 255, 255}};
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<const void*>(8));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++drawCount_;
}

// Fills the whole current target, whatever clip is set. The stencil is left alone, so masks in
// force keep their depth.
void Painter::clear(std::uint32_t rgb, double alpha) {
    // Meshes batched earlier must be drawn before the clear; left waiting, they would appear on
    // top of it.
    finishBatch();
    if (targets_.empty()) return;
    const double a = std::clamp(alpha, 0.0, 1.0);
    DriverTime timed(driverSeconds_);
    // glClear obeys the scissor and the colour mask. The scissor needs no restoring, as each flush
    // sets it anew.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The colour is multiplied by its alpha: 0xFF0000 at 0.5 clears to red 0.5 and alpha 0.5.
    glClearColor(float(((rgb >> 16) & 0xFF) / 255.0 * a), float(((rgb >> 8) & 0xFF) / 255.0 * a),
                 float((rgb & 0xFF) / 255.0 * a), float(a));
    glClear(GL_COLOR_BUFFER_BIT);
}

// ----- state -----

void Painter::pushState() { stack_.push_back(state_); }

// Restores only the drawing state. Clips, masks and render targets have their own push and pop
// calls.
void Painter::popState() {
    if (stack_.empty()) return;
    state_ = stack_.back();
    stack_.pop_back();
}

// Works relative to the current state, so a caller brackets it with pushState and popState. Alphas
// multiply: 0.5 inside 0.5 gives 0.25.
void Painter::setStateTo(const Matrix& transform, double alpha, const std::string& blendMode) {
    Matrix m = transform;
    m.concat(state_.modelview);
    state_.modelview = m;
    state_.alpha *= alpha;
    setBlendMode(blendMode);
}

void Painter::setBlendMode(const std::string& mode) {
    // "auto" means inheriting: the blend factors already in the state stay.
    if (mode == BlendMode::kAuto) return;
    // Unknown names draw as "normal" rather than not at all.
    const auto f = BlendMode::get(mode);
    state_.blend = f ? *f : *BlendMode::get(BlendMode::kNormal);
}

// ----- batching -----

std::optional<Rectangle> Painter::currentClip() const {
    if (targets_.empty()) return std::nullopt;
    const Target& t = targets_.back();
    if (t.clips.empty()) return std::nullopt;
    return t.clips.back();
}

// Says whether meshes with these two keys can share a draw call. The style of the first key, the
// open batch's, is the one asked, and the answer has to hold for the uniforms it will set.
bool Painter::compatible(const BatchKey& a, const BatchKey& b) const {
    // The GL name is compared besides the object, so a texture that has changed its storage starts
    // a new batch.
    if (a.texture != b.texture || a.glName != b.glName) return false;
    // Filtering and wrapping matter only with a texture; untextured meshes batch whatever their
    // settings.
    if (a.texture != nullptr && (a.smoothing != b.smoothing || a.repeat != b.repeat)) return false;
    if (!(a.blend == b.blend) || a.clip != b.clip) return false;
    if (a.style == nullptr || b.style == nullptr) return a.style == b.style;
    return a.style == b.style || a.style->canBatchWith(*b.style);
}

// Appends the mesh, already transformed to the target's coordinates, to the open batch. Drawing
// waits until flush, so whatever changes GL state or the target has to call finishBatch first.
void Painter::batchMesh(const Mesh& mesh) {
    if (mesh.indices().empty() || targets_.empty()) return;
    const Matrix& m = state_.modelview;
    // A mesh wholly outside what the target shows (its clip, else its area)
    // is left out: nothing of it would be drawn, and a large world then
    // costs only what is on screen.
    {
        // Clips are kept in the target's coordinates, the same ones the transformed vertices are
        // in, so the two compare directly.
        const std::optional<Rectangle> clip = currentClip();
        const Rectangle& shown = clip ? *clip : targets_.back().area;
        double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
        for (const Vertex& v : mesh.vertices()) {
            const double x = m.a * v.x + m.c * v.y + m.tx, y = m.b * v.x + m.d * v.y + m.ty;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        // The comparisons are strict, so a mesh that just touches the edge is kept.
        if (x1 < shown.x || y1 < shown.y || x0 > shown.right() || y0 > shown.bottom()) return;
    }
    BatchKey key;
    ConcreteTexture* root = mesh.texture() ? mesh.texture()->root() : nullptr;
    if (root != nullptr) {
        key.texture = root;
        key.glName = root->glName();
        if (key.glName == 0) return;  // disposed, or no storage to draw from
        key.smoothing = mesh.textureSmoothing();
        key.repeat = mesh.textureRepeat();
    }
    key.blend = state_.blend;
    // The key holds plain pointers to the style and the root texture, so both have to live until
    // the batch is flushed.
    key.style = mesh.style().get();
    key.clip = currentClip();
    // The limit counts both sets of vertices: 65000 held and 600 more would make 65600, so the
    // held ones are drawn first. key_ changes only after the flush, which still needs the old key.
    if (indices_.empty() || !compatible(key_, key) || vertices_.size() + mesh.vertices().size() > kMaxBatchVertices) {
        finishBatch();
        key_ = key;
    }
    // The batch binds the root texture, so coordinates within a part of it are mapped to the
    // whole. The common identity case skips the arithmetic.
    const Matrix uv = mesh.texture() ? mesh.texture()->transformationMatrixToRoot() : Matrix{};
    const bool uvIdentity = uv.isIdentity();
    // Read after the possible flush above, which empties the vertices and brings the base back to
    // 0.
    const auto base = static_cast<std::uint16_t>(vertices_.size());
    for (const Vertex& v : mesh.vertices()) {
        GpuVertex g;
        g.x = float(m.a * v.x + m.c * v.y + m.tx);
        g.y = float(m.b * v.x + m.d * v.y + m.ty);
        if (uvIdentity) {
            g.u = v.u;
            g.v = v.v;
        } else {
            g.u = float(uv.a * v.u + uv.c * v.v + uv.tx);
            g.v = float(uv.b * v.u + uv.d * v.v + uv.ty);
        }
        g.r = static_cast<std::uint8_t>((v.color >> 16) & 0xFF);
        g.g = static_cast<std::uint8_t>((v.color >> 8) & 0xFF);
        g.b = static_cast<std::uint8_t>(v.color & 0xFF);
        // Vertex alpha and inherited alpha are combined per vertex, which is why meshes of
        // different alpha can share a batch.
        g.a = toByte(v.alpha * state_.alpha);
        vertices_.push_back(g);
    }
    // With 4 vertices already waiting, the triangle 0, 1, 2 becomes 4, 5, 6.
    for (std::uint16_t i : mesh.indices()) indices_.push_back(static_cast<std::uint16_t>(base + i));
}

// Batches an opaque white rectangle under the current modelview, ignoring the state's alpha. The
// inverted masks use it to cover the whole target area in the stencil.
void Painter::batchRect(const Rectangle& r) {
    BatchKey key;
    key.blend = state_.blend;
    // Kept as a member because the key holds only a plain pointer, which must stay valid until the
    // flush.
    if (!untexturedStyle_) untexturedStyle_ = std::make_shared<MeshStyle>();
    key.style = untexturedStyle_.get();
    key.clip = currentClip();
    if (indices_.empty() || !compatible(key_, key) || vertices_.size() + 4 > kMaxBatchVertices) {
        finishBatch();
        key_ = key;
    }
    const Matrix& m = state_.modelview;
    const auto base = static_cast<std::uint16_t>(vertices_.size());
    const double xs[2] = {r.x, r.right()}, ys[2] = {r.y, r.bottom()};
    for (double y : ys)
        for (double x : xs) {
            const Point p = m.transformPoint(x, y);
            vertices_.push_back(GpuVertex{float(p.x), float(p.y), 0, 0, 255, 255, 255, 255});
        }
    // The corners lie in rows: 0 and 1 on top, 2 and 3 below. The two triangles share the diagonal
    // from 1 to 2.
    for (int i : {0, 1, 2, 1, 3, 2}) indices_.push_back(static_cast<std::uint16_t>(base + i));
}

void Painter::finishBatch() { flush(nullptr, nullptr); }

// Draws the open batch in one call and empties it. With an override program the style's program
// and uniforms are left out, and setup can supply what the override needs.
void Painter::flush(Program* overrideProgram, const std::function<void(Program&)>& setup) {
    if (indices_.empty()) return;
    if (targets_.empty()) {
        // With no target to draw to, the batch is dropped so that it cannot turn up in a later
        // frame.
        vertices_.clear();
        indices_.clear();
        return;
    }
    const bool textured = key_.texture != nullptr;
    Program* p = overrideProgram;
    if (p == nullptr) p = key_.style ? program(*key_.style, textured) : nullptr;
    if (p == nullptr) {
        // No usable program: the batch is discarded, or later compatible meshes would pile up on
        // it.
        vertices_.clear();
        indices_.clear();
        return;
    }
    DriverTime timed(driverSeconds_);
    p->use();
    const Target& t = targets_.back();
    const Rectangle& a = t.area;
    // The vector holds two scales, then two offsets. For the window y is flipped: in an 800 by 600
    // area y = 0 maps to 1, the top, and y = 600 to -1. A texture target is not flipped, so its
    // top row is stored first and later reads at v = 0.
    if (t.texture == nullptr)
        p->setVec4("uProjection", float(2 / a.width), float(-2 / a.height), float(-1 - 2 * a.x / a.width),
                   float(1 + 2 * a.y / a.height));
    else
        p->setVec4("uProjection", float(2 / a.width), float(2 / a.height), float(-1 - 2 * a.x / a.width),
                   float(-1 - 2 * a.y / a.height));
    if (overrideProgram == nullptr && key_.style) key_.style->setUniforms(*p);
    // Runs after the projection is set and the program is in use, so it can set uniforms directly.
    if (setup) setup(*p);
    if (textured) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, key_.glName);
        // Mipmap filters are used only with power-of-two sizes, as OpenGL ES 2.0 has no complete
        // mipmaps for others.
        const bool mip = key_.texture->mipMapping() && key_.texture->isPowerOfTwo();
        GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
        if (key_.smoothing == TextureSmoothing::None) {
            minFilter = mip ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
            magFilter = GL_NEAREST;
        } else if (key_.smoothing == TextureSmoothing::Trilinear) {
            minFilter = mip ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        } else if (mip) {
            minFilter = GL_LINEAR_MIPMAP_NEAREST;
        }
        // Filter and wrap modes belong to the texture object in OpenGL ES 2.0, so a batch with
        // other settings may have changed them; they are set again for each draw.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
        // Repeating needs power-of-two sizes in OpenGL ES 2.0.
        const GLint wrap = key_.repeat && key_.texture->isPowerOfTwo() ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        p->setSampler("uTexture", 0);
    }
    glEnable(GL_BLEND);
    glBlendFunc(glFactor(key_.blend.source), glFactor(key_.blend.destination));
    // Uses the clip recorded in the key, not the current one, which may have changed since the
    // meshes were batched.
    applyScissor(key_.clip);

    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The data is replaced on every flush and drawn once, hence the stream hint.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(GpuVertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint16_t)),
                 indices_.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), reinterpret_cast<const void*>(8));
    // A vertex takes 20 bytes: position at 0, texture coordinates at 8, colour at 16. The colour's
    // four bytes are normalised, so 255 arrives in the shader as 1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), reinterpret_cast<const void*>(16));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
    ++drawCount_;
    // The observer gets pointers into the batch's own arrays, so it is called before they are
    // emptied and must not keep them.
    if (drawObserver_)
        drawObserver_(DrawCall{vertices_.data(), vertices_.size(), indices_.data(), indices_.size(),
                               textured ? key_.glName : 0u, key_.blend, t.texture == nullptr});
    vertices_.clear();
    indices_.clear();
}

// Draws a whole texture into rect as a draw call of its own, through the given program or, if that
// is null, the standard style's.
void Painter::drawTexture(ConcreteTexture& texture, const Rectangle& rect, Program* program,
                          const std::function<void(Program&)>& setup, TextureSmoothing smoothing) {
    // Keeps the drawing order and empties the batch, which matters because the key is replaced and
    // the indices are assigned below.
    finishBatch();
    if (targets_.empty()) return;
    BatchKey key;
    key.texture = &texture;
    key.glName = texture.glName();
    if (key.glName == 0) return;
    key.smoothing = smoothing;
    key.blend = state_.blend;
    key.style = MeshStyle::standard().get();
    key.clip = currentClip();
    key_ = key;
    const Matrix& m = state_.modelview;
    const std::uint8_t a = toByte(state_.alpha);
    const double xs[2] = {rect.x, rect.right()}, ys[2] = {rect.y, rect.bottom()};
    // i and j pick the corner and are also its texture coordinates, so the full range from 0 to 1
    // covers rect.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const Point p = m.transformPoint(xs[i], ys[j]);
            vertices_.push_back(GpuVertex{float(p.x), float(p.y), float(i), float(j), 255, 255, 255, a});
        }
    indices_ = {0, 1, 2, 1, 3, 2};
    flush(program, setup);
}

// ----- masks -----

void Painter::renderMaskShape(DisplayObject& mask) {
    // Draws the mask's shape under the stencil settings the caller has made. A mask on the stage
    // is placed by its own matrix there, one without a stage relative to the current modelview.
    pushState();
    if (mask.stage() != nullptr) {
        state_.modelview = mask.getTransformationMatrix(nullptr);
    } else {
        Matrix m = mask.transformationMatrix();
        m.concat(state_.modelview);
        state_.modelview = m;
    }
    // Alpha inherited from the masked object has no part in the shape.
    state_.alpha = 1;
    mask.render(*this);
    // Must happen before returning, because the caller changes the stencil settings right
    // afterwards.
    finishBatch();
    popState();
}

// Narrows drawing to the mask's shape until eraseMask. Pixels visible through all masks so far
// hold the current depth; this raises those also inside the new mask by one.
void Painter::drawMask(DisplayObject& mask, DisplayObject& maskee) {
    // Meshes still waiting were added under the old depth and have to be drawn with it.
    finishBatch();
    if (targets_.empty()) return;
    Target& t = targets_.back();
    if (!t.stencilCleared) {
        // A target's stencil is cleared when its first mask comes: a frame
        // without masks does not pay for clearing it.
        DriverTime timed(driverSeconds_);
        // The scissor and the stencil mask both limit glClear, so they are opened first.
        glDisable(GL_SCISSOR_TEST);
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        t.stencilCleared = true;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    // Mask shapes write only to the stencil; their colours must not reach the target.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    const int d = t.maskDepth;
    if (!maskee.maskInverted()) {
        // At depth 1, pixels holding 1 rise to 2. Where the mask's triangles overlap, the second
        // finds 2, fails the test and changes nothing, so a pixel is raised only once.
        glStencilFunc(GL_EQUAL, d, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        renderMaskShape(mask);
    } else {
        // Raise the whole visible area, then lower it again where the mask
        // is: what stays raised lies outside the mask. Unlike drawing the mask
        // with a decrement alone, this nests inside other masks.
        glStencilFunc(GL_EQUAL, d, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        pushState();
        // The area is already in the target's coordinates, so no transformation may apply to it.
        state_.modelview = Matrix{};
        batchRect(t.area);
        finishBatch();
        popState();
        // From depth 0, the area has just risen to 1; the mask's pixels go back to 0, and the 1s
        // left outside it pass the test.
        glStencilFunc(GL_EQUAL, d + 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
        renderMaskShape(mask);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    t.maskDepth = d + 1;
    applyStencil();
}

// Undoes the latest drawMask on this target by lowering its pixels to the previous depth. Needs
// the same mask, inversion, modelview and clip as drawMask had; otherwise raised pixels stay
// behind and spoil later masks.
void Painter::eraseMask(DisplayObject& mask, DisplayObject& maskee) {
    // The masked content has to be drawn while its depth is still in force.
    finishBatch();
    if (targets_.empty()) return;
    Target& t = targets_.back();
    // A call without a matching drawMask is ignored, so the depth never drops below zero.
    if (t.maskDepth <= 0) return;
    const int d = t.maskDepth;
    glStencilMask(0xFF);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // With depth 2, only pixels holding 2 drop to 1, where they join the surroundings the outer
    // mask lets through.
    glStencilFunc(GL_EQUAL, d, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    if (!maskee.maskInverted()) {
        renderMaskShape(mask);
    } else {
        // The raised pixels lie outside the mask, so the whole area is drawn; the test picks out
        // those still at the current depth.
        pushState();
        state_.modelview = Matrix{};
        batchRect(t.area);
        finishBatch();
        popState();
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    t.maskDepth = d - 1;
    applyStencil();
}

// Sets the test for ordinary drawing: pixels at the target's full mask depth pass, and the stencil
// is not changed. Needs at least one target.
void Painter::applyStencil() {
    const Target& t = targets_.back();
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    if (t.maskDepth > 0) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_EQUAL, t.maskDepth, 0xFF);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
}

// ----- clipping -----

bool Painter::pushClipRect(const Rectangle& local) {
    // False means nothing was pushed, so the caller must not call popClipRect for it. No flush is
    // needed here, since the clip is part of the batch key.
    if (targets_.empty()) return false;
    Target& t = targets_.back();
    // A scissor is always upright, so under a rotation the clip is the rectangle around the turned
    // one.
    Rectangle r = state_.modelview.transformRect(local);
    // Cutting with the enclosing clip keeps nested clips from reaching outside it, and lets the
    // top of the stack stand for all of them.
    r = r.intersection(t.clips.empty() ? t.area : t.clips.back());
    if (r.isEmpty()) return false;
    t.clips.push_back(r);
    return true;
}

void Painter::popClipRect() {
    if (targets_.empty()) return;
    Target& t = targets_.back();
    if (!t.clips.empty()) t.clips.pop_back();
}

// Converts a clip from the target's coordinates to pixels, which GL counts from the bottom in the
// window.
void Painter::applyScissor(const std::optional<Rectangle>& clip) {
    if (!clip) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Target& t = targets_.back();
    const Rectangle& a = t.area;
    double x0, y0, x1, y1;
    if (t.texture == nullptr) {
        const double k = t.pixelScale;
        // In a 600 pixel high window showing a 300 unit high area at a scale of 2, a clip from y =
        // 10 to 60 lies 20 to 120 pixels from the top, so 480 to 580 from the bottom.
        const double sx = t.viewPort.width / a.width, sy = t.viewPort.height / a.height;
        x0 = (t.viewPort.x + (clip->x - a.x) * sx) * k;
        x1 = (t.viewPort.x + (clip->right() - a.x) * sx) * k;
        const double top = (t.viewPort.y + (clip->y - a.y) * sy) * k;
        const double bottom = (t.viewPort.y + (clip->bottom() - a.y) * sy) * k;
        y0 = t.pixelHeight - bottom;
        y1 = t.pixelHeight - top;
    } else {
        // Texture targets are drawn unflipped, so y needs no turning round here.
        const double sx = t.pixelWidth / a.width, sy = t.pixelHeight / a.height;
        x0 = (clip->x - a.x) * sx;
        x1 = (clip->right() - a.x) * sx;
        y0 = (clip->y - a.y) * sy;
        y1 = (clip->bottom() - a.y) * sy;
    }
    // Rounds outwards so that partly covered pixels stay in. The small tolerance absorbs
    // floating-point error: an edge at 220.0000001 ends at 220, not 221.
    const int ix = static_cast<int>(std::floor(x0 + 1e-6)), iy = static_cast<int>(std::floor(y0 + 1e-6));
    // glScissor reports an error for negative sizes, so an empty clip becomes zero.
    const int iw = std::max(0, static_cast<int>(std::ceil(x1 - 1e-6)) - ix);
    const int ih = std::max(0, static_cast<int>(std::ceil(y1 - 1e-6)) - iy);
    glEnable(GL_SCISSOR_TEST);
    glScissor(ix, iy, iw, ih);
}

// ----- render targets -----

bool Painter::pushRenderTarget(ConcreteTexture& target, std::optional<Rectangle> area) {
    // The waiting meshes belong to the target below and must be drawn before the framebuffer
    // changes.
    finishBatch();
    const unsigned fbo = target.framebuffer();
    // Nothing has been pushed in this case, so popRenderTarget must not follow: nested, it would
    // remove the outer target.
    if (fbo == 0) return false;
    Target t;
    t.texture = &target;
    t.fbo = fbo;
    t.pixelWidth = target.pixelWidth();
    t.pixelHeight = target.pixelHeight();
    t.area = area ? *area : Rectangle{0, 0, target.width(), target.height()};
    if (t.area.width <= 0) t.area.width = 1;
    if (t.area.height <= 0) t.area.height = 1;
    // Clips and mask depth belong to the target, so those of the outer one do not apply while this
    // one is on top.
    targets_.push_back(t);
    applyTarget();
    glDisable(GL_SCISSOR_TEST);
    applyStencil();
    target.markFilled();
    return true;
}

void Painter::popRenderTarget() {
    // The texture has to receive its last meshes before it stops being the target.
    finishBatch();
    // The window stays at the bottom; a texture target pushed outside a
    // frame leaves nothing below it.
    if (targets_.empty() || targets_.back().texture == nullptr) return;
    targets_.pop_back();
    if (targets_.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_STENCIL_TEST);
        return;
    }
    // Brings back the outer target's framebuffer, viewport and mask test. Its scissor comes with
    // the next flush.
    applyTarget();
    applyStencil();
}

void Painter::applyTarget() {
    const Target& t = targets_.back();
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (t.texture == nullptr) {
        const Rectangle& v = t.viewPort;
        const double k = t.pixelScale;
        // GL places a viewport by its lower edge: in a 600 pixel high window, one at y = 0 with a
        // height of 500 starts at 100.
        glViewport(static_cast<GLint>(std::lround(v.x * k)),
                   static_cast<GLint>(std::lround(t.pixelHeight - (v.y + v.height) * k)),
                   static_cast<GLsizei>(std::lround(v.width * k)), static_cast<GLsizei>(std::lround(v.height * k)));
    } else {
        glViewport(0, 0, t.pixelWidth, t.pixelHeight);
    }
}

Rectangle Painter::targetArea() const { return targets_.empty() ? Rectangle{} : targets_.back().area; }

// Pixels per unit of the target's area, measured horizontally. A viewport 800 wide over an area of
// 400, with the buffer enlarged twice, gives 800 * 2 / 400 = 4. Without a target it is 1.
double Painter::targetPixelScale() const {
    if (targets_.empty()) return 1;
    const Target& t = targets_.back();
    return t.texture == nullptr ? t.viewPort.width * t.pixelScale / t.area.width : t.pixelWidth / t.area.width;
}

// Works out the texture size and the area for an intermediate pass. The bounds grow outwards to
// whole target pixels: at a scale of 2, a span from 10.3 to 20.1 becomes 10 to 20.5, which at
// resolution 1 takes 21 pixels.
Painter::PassArea Painter::passArea(const Rectangle& in, double resolution, int maxTextureSize) const {
    const double targetScale = targetPixelScale();
    const double left = std::floor(in.x * targetScale) / targetScale;
    const double top = std::floor(in.y * targetScale) / targetScale;
    const double right = std::ceil(in.right() * targetScale) / targetScale;
    const double bottom = std::ceil(in.bottom() * targetScale) / targetScale;
    PassArea out;
    out.bounds = Rectangle{left, top, right - left, bottom - top};
    const double maxSide = maxTextureSize;
    // The scale drops when the texture would get too big: 3000 units at 2 exceed a limit of 4096,
    // so it becomes 4096 / 3000, about 1.37. One scale serves both axes, which keeps the
    // proportions.
    out.scale = std::min(targetScale * resolution, std::min(maxSide / out.bounds.width, maxSide / out.bounds.height));
    // The tolerance keeps rounding error from adding a pixel, which could also pass the limit.
    // Empty bounds still get one pixel.
    out.width = std::max(1, static_cast<int>(std::ceil(out.bounds.width * out.scale - 1e-6)));
    out.height = std::max(1, static_cast<int>(std::ceil(out.bounds.height * out.scale - 1e-6)));
    // The bounds are set again from the whole pixel counts, so width times scale is exactly the
    // texture's width.
    out.bounds.width = out.width / out.scale;
    out.bounds.height = out.height / out.scale;
    return out;
}

// ----- programs -----

Program* Painter::program(const MeshStyle& style, bool textured) {
    // The key is looked up first, so the style's shader source is built only when no compiled
    // program is found.
    const std::string key = style.programKey(textured);
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second.get();
    return program(key, Program::standardVertexShader(), style.fragmentShader(textured));
}

// Returns the cached program for the key or compiles it. On a hit the sources are not compared, so
// a key must stand for one pair of sources.
Program* Painter::program(const std::string& key, const std::string& vertexSource, const std::string& fragmentSource) {
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second.get();
    // A failure is remembered, so a broken shader is compiled and reported once and not for each
    // batch that uses it.
    if (failedPrograms_.count(key) != 0) return nullptr;
    std::string error;
    std::unique_ptr<Program> p = Program::create(vertexSource, fragmentSource, error);
    if (!p) {
        failedPrograms_[key] = true;
        std::fprintf(stderr, "gpu: program %s: %s\n", key.c_str(), error.c_str());
        return nullptr;
    }
    // Taken before ownership moves into the map. The program itself stays where it is as the map
    // grows, so the pointer is valid until programs_ is cleared.
    Program* raw = p.get();
    programs_.emplace(key, std::move(p));
    return raw;
}

}  // namespace pf::gpu
