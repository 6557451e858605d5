// SDL window and OpenGL ES context management, loss and re-creation.
#include "platform/gpu/RenderContext.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/SdlVideo.h"

namespace pf::gpu {

namespace {

// Owns an SDL window and the GL context in it, and keeps track of which RenderContext is current.
// create sets the SDL attributes, opens the window and calls createGlContext, which can be called
// again later to replace the GL context in the same window. Each success reads the limits of the
// new context and takes the next generation number. The current pointer, the list of live
// contexts, the generation counter and the two ES 3 function pointers are shared by all instances.
RenderContext* currentContext = nullptr;
// Every context alive, newest last: when the current one goes, the newest
// other one becomes current, so that a second runtime (in tests) leaves the
// first one usable.
std::vector<RenderContext*>& liveContexts() {
    static std::vector<RenderContext*> all;
    return all;
}
// Starts at 1, so the 0 of a RenderContext that never had a GL context matches no real generation.
std::uint64_t nextGeneration = 1;

// A texture side of this size is what the "extended" profiles promise.
constexpr int kExtendedTextureSize = 4096;

// OpenGL ES 3 names that the 2.0 headers lack.
constexpr GLenum kReadFramebuffer = 0x8CA8;
constexpr GLenum kDrawFramebuffer = 0x8CA9;
constexpr GLenum kMaxSamples = 0x8D57;

using StorageMultisampleFn = void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
using BlitFramebufferFn = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);

// Filled in by createGlContext on ES 3 only; callers must check maxSamples_ before going through
// either pointer.
StorageMultisampleFn storageMultisample = nullptr;
BlitFramebufferFn blitFramebuffer = nullptr;

// The major version of an "OpenGL ES x.y ..." text, 2 when it does not say.
int esMajorVersion() {
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString gives null when it fails, for instance with no context current.
    if (v == nullptr) return 2;
    const char* p = std::strstr(v, "OpenGL ES ");
    if (p == nullptr) return 2;
    p += std::strlen("OpenGL ES ");
    // Reads a single digit: "OpenGL ES 3.2" gives 3.
    return (*p >= '0' && *p <= '9') ? *p - '0' : 2;
}

}  // namespace

struct RenderContext::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
};

std::unique_ptr<RenderContext> RenderContext::create(const Options& options, std::string& error) {
    if (!SdlVideo::ensure(options.headless, error)) return nullptr;
    // SDL applies these attributes to windows and contexts made afterwards, so they have to be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.headless) flags |= SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    const int w = options.width > 0 ? options.width : 1;
    const int h = options.height > 0 ? options.height : 1;
    std::unique_ptr<RenderContext> ctx(new RenderContext());
    ctx->impl_ = std::make_unique<Impl>();
    // Listed before anything can fail: on an early return the destructor takes the entry out
    // again.
    liveContexts().push_back(ctx.get());
    ctx->headless_ = options.headless;
    ctx->impl_->window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (ctx->impl_->window == nullptr) {
        error = std::string("window: ") + SDL_GetError();
        return nullptr;
    }
    if (!ctx->createGlContext(options.profile, error)) return nullptr;
    return ctx;
}

RenderContext::~RenderContext() {
    std::erase(liveContexts(), this);
    if (!impl_) return;
    // The GL context goes before the window it belongs to.
    disposeGlContext();
    if (impl_->window != nullptr) SDL_DestroyWindow(impl_->window);
}

RenderContext* RenderContext::current() { return currentContext; }

bool RenderContext::isValid() const { return impl_ && impl_->gl != nullptr; }

std::string RenderContext::driverInfo() const {
    if (!isValid()) return "Disposed";
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(version ? version : "OpenGL ES") + " (" + (renderer ? renderer : "unknown") + ")";
}

void RenderContext::disposeGlContext() {
    if (!impl_ || impl_->gl == nullptr) return;
    // Noted before the pointer is cleared, because only the loss of the current context calls for
    // a successor.
    const bool wasCurrent = currentContext == this;
    if (wasCurrent) currentContext = nullptr;
    SDL_GL_MakeCurrent(impl_->window, nullptr);
    SDL_GL_DeleteContext(impl_->gl);
    impl_->gl = nullptr;
    if (!wasCurrent) return;
    // Searches from the newest back and passes over contexts whose GL context is gone; if none is
    // left, currentContext stays null.
    auto& all = liveContexts();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (*it != this && (*it)->isValid()) {
            (*it)->makeCurrent();
            break;
        }
}

bool RenderContext::createGlContext(const std::string& profile, std::string& error) {
    // Dropping the old context may make another RenderContext current; makeCurrent below takes
    // that back once the new one exists. If creation fails, the other one stays current and this
    // one is left invalid.
    disposeGlContext();
    impl_->gl = SDL_GL_CreateContext(impl_->window);
    if (impl_->gl == nullptr) {
        error = std::string("GL context: ") + SDL_GetError();
        return false;
    }
    // Has to come before the swap interval, the queries and the function lookups, which all
    // concern the current context.
    makeCurrent();
    // Drawing is paced by the runtime's frames, never by the display.
    SDL_GL_SetSwapInterval(0);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A driver that reports no size gets 2048, which "auto" then turns into "baseline".
    maxTextureSize_ = maxSize > 0 ? maxSize : 2048;
    if (profile.empty() || profile == "auto")
        profile_ = maxTextureSize_ >= kExtendedTextureSize ? "standardExtended" : "baseline";
    else
        profile_ = profile;
    // OpenGL ES 3 has multisampled renderbuffers with a blit to resolve
    // them, and decodes ETC2 pictures.
    maxSamples_ = 0;
    // Reset first, since the previous GL context in this window may have offered more.
    hasEtc2_ = false;
    if (esMajorVersion() >= 3) {
        storageMultisample =
            reinterpret_cast<StorageMultisampleFn>(SDL_GL_GetProcAddress("glRenderbufferStorageMultisample"));
        blitFramebuffer = reinterpret_cast<BlitFramebufferFn>(SDL_GL_GetProcAddress("glBlitFramebuffer"));
        GLint samples = 0;
        glGetIntegerv(kMaxSamples, &samples);
        // Set only when both functions were found, so a maxSamples_ above 1 guarantees that the
        // two pointers can be called.
        if (storageMultisample != nullptr && blitFramebuffer != nullptr && samples > 1) maxSamples_ = samples;
        hasEtc2_ = true;
    }
    // Empties the error queue, so that a leftover error from the set-up is not taken for a failure
    // by the first later check of glGetError.
    while (glGetError() != GL_NO_ERROR) {
    }
    // Reached only on success; a failed attempt uses up no number.
    generation_ = nextGeneration++;
    return true;
}

bool RenderContext::renderbufferStorageMultisample(int samples, unsigned format, int width, int height) const {
    if (maxSamples_ <= 1 || !isValid()) return false;
    // Acts on the renderbuffer bound at the time and passes the sample count on unchanged, so the
    // caller keeps it within maxSamples().
    storageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    return glGetError() == GL_NO_ERROR;
}

void RenderContext::resolveIntoWindow(unsigned framebuffer, int width, int height) const {
    if (maxSamples_ <= 1 || !isValid()) return;
    glBindFramebuffer(kReadFramebuffer, framebuffer);
    glBindFramebuffer(kDrawFramebuffer, 0);
    // Source and target have the same size, as a multisample resolve in ES 3 requires; nothing is
    // scaled.
    blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Binds the window for both reading and drawing, ending the split made above.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderContext::makeCurrent() {
    if (!isValid()) return;
    SDL_GL_MakeCurrent(impl_->window, impl_->gl);
    currentContext = this;
}

void RenderContext::present() {
    if (isValid()) SDL_GL_SwapWindow(impl_->window);
}

int RenderContext::windowWidth() const {
    int w = 0, h = 0;
    // The size in pixels, which on a high-DPI display can exceed the window size that
    // setWindowSize takes.
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int RenderContext::windowHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

void RenderContext::setWindowSize(int width, int height) {
    if (width > 0 && height > 0) SDL_SetWindowSize(impl_->window, width, height);
}

std::uint32_t RenderContext::windowId() const { return SDL_GetWindowID(impl_->window); }

std::shared_ptr<BitmapData> RenderContext::readPixels(int x, int y, int width, int height) const {
    if (!isValid() || width <= 0 || height <= 0) return nullptr;
    // The bound framebuffer decides how rows are counted. In a window 640 high, y 10 with height
    // 100 reads from GL row 530.
    GLint fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    // The window's rows count from the bottom; framebuffers of textures are
    // drawn with rows from the top, so only the window needs flipping.
    const int glY = fbo == 0 ? windowHeight() - y - height : y;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, glY, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    if (fbo == 0) {
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
        std::vector<std::uint8_t> row(rowBytes);
        // Swaps rows from the outside inwards; with an odd height the middle row stays: of 5 rows,
        // 0 and 4, then 1 and 3 change places.
        for (int r = 0; r < height / 2; ++r) {
            std::uint8_t* a = px.data() + static_cast<std::size_t>(r) * rowBytes;
            std::uint8_t* b = px.data() + static_cast<std::size_t>(height - 1 - r) * rowBytes;
            std::memcpy(row.data(), a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, row.data(), rowBytes);
        }
    }
    return std::make_shared<BitmapData>(width, height, std::move(px));
}

}  // namespace pf::gpu
