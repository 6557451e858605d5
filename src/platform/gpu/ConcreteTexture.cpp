// GPU storage of textures, uploads, framebuffers and context-loss handling.
#include "platform/gpu/ConcreteTexture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/RedrawTracker.h"
#include "platform/gpu/RenderContext.h"

namespace pf::gpu {

namespace {

// Gives each texture its GL storage, fills it with pixels and brings it back after the drawing
// context is replaced. Uploads and framebuffer requests go through `ensureStorage`, which compares
// the texture's generation with the current context's and makes new storage when they differ. The
// set returned here holds a raw pointer to each live texture, entered by the constructor and
// removed by the destructor, so the static functions can reach them all. Around a context loss,
// `forgetStorageOf` drops the old names first; `restoreAll` then refills textures that have no
// name.
std::unordered_set<ConcreteTexture*>& registry() {
    static std::unordered_set<ConcreteTexture*> live;
    return live;
}

// A power of two has a single bit set, so clearing its lowest bit leaves zero: 64 & 63 is 0, but
// 96 & 95 is 64. Zero would pass that test too, hence the check for a positive value.
bool isPot(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Adding 127 before the division rounds to nearest: 5 at alpha 200 gives (1000 + 127) / 255 = 4,
// where plain truncation would give 3. Opaque pixels stay as they are.
std::vector<std::uint8_t> premultiply(std::span<const std::uint8_t> rgba) {
    std::vector<std::uint8_t> out(rgba.begin(), rgba.end());
    for (std::size_t i = 0; i + 3 < out.size(); i += 4) {
        const unsigned a = out[i + 3];
        if (a == 255) continue;
        out[i] = static_cast<std::uint8_t>((out[i] * a + 127) / 255);
        out[i + 1] = static_cast<std::uint8_t>((out[i + 1] * a + 127) / 255);
        out[i + 2] = static_cast<std::uint8_t>((out[i + 2] * a + 127) / 255);
    }
    return out;
}

}  // namespace

// Sizes below 1 become 1, and a scale that is zero, negative or not finite becomes 1.0, because
// `width()` and `height()` divide by it.
ConcreteTexture::ConcreteTexture(int nativeWidth, int nativeHeight, double scale, bool mipMapping, bool renderTarget)
    : nativeW_(std::max(1, nativeWidth)),
      nativeH_(std::max(1, nativeHeight)),
      scale_(scale > 0 && std::isfinite(scale) ? scale : 1.0),
      mipMapping_(mipMapping),
      renderTarget_(renderTarget) {
    registry().insert(this);
    ensureStorage();
}

ConcreteTexture::~ConcreteTexture() {
    registry().erase(this);
    releaseStorage();
}

// Shares ownership with the existing holders, so the texture must already be owned by a
// `shared_ptr`; otherwise `shared_from_this` throws.
std::shared_ptr<ConcreteTexture> ConcreteTexture::sharedRoot() const {
    return std::static_pointer_cast<ConcreteTexture>(std::const_pointer_cast<Texture>(shared_from_this()));
}

bool ConcreteTexture::isPowerOfTwo() const { return isPot(nativeW_) && isPot(nativeH_); }

// Returns true only with a usable name in the current context. Making storage leaves this texture
// bound to GL_TEXTURE_2D.
bool ConcreteTexture::ensureStorage() {
    if (disposed_) return false;
    RenderContext* ctx = RenderContext::current();
    if (ctx == nullptr) return false;
    if (name_ != 0 && generation_ == ctx->generation()) return true;
    // Names from an older context are gone with it; never delete them here.
    name_ = fbo_ = stencil_ = 0;
    generation_ = ctx->generation();
    GLuint name = 0;
    glGenTextures(1, &name);
    name_ = name;
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A minifying filter without mip levels keeps the texture complete while only level 0 exists.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Null data reserves the memory but leaves its pixels undefined until something fills them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, nativeW_, nativeH_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return true;
}

void ConcreteTexture::releaseStorage() {
    RenderContext* ctx = RenderContext::current();
    // After a context change the same numbers may name other textures' objects, so names of
    // another generation are only forgotten, not deleted.
    if (ctx != nullptr && generation_ == ctx->generation()) {
        if (fbo_ != 0) {
            GLuint f = fbo_;
            glDeleteFramebuffers(1, &f);
        }
        if (stencil_ != 0) {
            GLuint s = stencil_;
            glDeleteRenderbuffers(1, &s);
        }
        if (name_ != 0) {
            GLuint n = name_;
            glDeleteTextures(1, &n);
        }
    }
    name_ = fbo_ = stencil_ = 0;
}

unsigned ConcreteTexture::glName() {
    if (!ensureStorage()) return 0;
    return name_;
}

bool ConcreteTexture::uploadPixels(std::span<const std::uint8_t> rgba) {
    if (rgba.size() != static_cast<std::size_t>(nativeW_) * static_cast<std::size_t>(nativeH_) * 4) return false;
    if (!ensureStorage()) return false;
    const std::vector<std::uint8_t> px = premultiply(rgba);
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, nativeW_, nativeH_, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // OpenGL ES 2 generates mipmaps only for power-of-two sizes; other textures keep just level 0.
    if (mipMapping_ && isPowerOfTwo()) glGenerateMipmap(GL_TEXTURE_2D);
    contentLost_ = false;
    RedrawTracker::touch();
    return true;
}

bool ConcreteTexture::uploadLevel(int level, int width, int height, std::span<const std::uint8_t> rgba) {
    if (level < 0 || width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return false;
    // Only level 0 can be checked against the texture's size; for other levels the caller must
    // pass the right dimensions.
    if (level == 0 && (width != nativeW_ || height != nativeH_)) return false;
    if (!ensureStorage()) return false;
    glBindTexture(GL_TEXTURE_2D, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (level == 0) contentLost_ = false;
    RedrawTracker::touch();
    return glGetError() == GL_NO_ERROR;
}

bool ConcreteTexture::uploadCompressedLevel(int level, unsigned glFormat, int width, int height,
                                            std::span<const std::uint8_t> blocks) {
    if (level < 0 || width <= 0 || height <= 0 || blocks.empty()) return false;
    if (level == 0 && (width != nativeW_ || height != nativeH_)) return false;
    if (!ensureStorage()) return false;
    // Empties errors left by earlier calls, so the check after the upload reports this upload
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindTexture(GL_TEXTURE_2D, name_);
    glCompressedTexImage2D(GL_TEXTURE_2D, level, glFormat, width, height, 0, static_cast<GLsizei>(blocks.size()),
                           blocks.data());
    if (glGetError() != GL_NO_ERROR) return false;
    if (level == 0) contentLost_ = false;
    RedrawTracker::touch();
    return true;
}

bool ConcreteTexture::uploadBitmapData(const BitmapData& bitmap) {
    if (bitmap.width() != nativeW_ || bitmap.height() != nativeH_) return false;
    return uploadPixels(bitmap.pixels());
}

// Builds straight-alpha pixels and leaves premultiplying to `uploadPixels`. With 0xFF8000 at alpha
// 0.5, alpha becomes 128 and the stored colour 128, 64, 0.
void ConcreteTexture::clear(std::uint32_t rgb, double alpha) {
    if (!ensureStorage()) return;
    alpha = std::clamp(alpha, 0.0, 1.0);
    const auto a = static_cast<std::uint8_t>(std::lround(alpha * 255));
    std::vector<std::uint8_t> px(static_cast<std::size_t>(nativeW_) * static_cast<std::size_t>(nativeH_) * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<std::uint8_t>((rgb >> 16) & 0xFF);
        px[i + 1] = static_cast<std::uint8_t>((rgb >> 8) & 0xFF);
        px[i + 2] = static_cast<std::uint8_t>(rgb & 0xFF);
        px[i + 3] = a;
    }
    uploadPixels(px);
}

// Made on first request and then reused. The caller's framebuffer binding is put back, and a
// failed attempt leaves both names at 0, so the next call tries again.
unsigned ConcreteTexture::framebuffer() {
    if (!ensureStorage()) return 0;
    if (fbo_ != 0) return fbo_;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0, rb = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name_, 0);
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, nativeW_, nativeH_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    fbo_ = fbo;
    stencil_ = rb;
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &rb);
        fbo_ = stencil_ = 0;
    }
    return fbo_;
}

// Storage must go before the flag is set for good: from then on `ensureStorage` refuses, so
// uploads fail and `glName` gives 0.
void ConcreteTexture::dispose() {
    if (disposed_) return;
    releaseStorage();
    disposed_ = true;
    onRestore_ = nullptr;
    restoreSource_.reset();
    RedrawTracker::touch();
}

void ConcreteTexture::forgetStorageOf(std::uint64_t generation) {
    for (ConcreteTexture* t : registry()) {
        if (t->generation_ != generation) continue;
        t->name_ = t->fbo_ = t->stencil_ = 0;
        t->generation_ = 0;
        if (!t->disposed_) t->contentLost_ = true;
    }
}

void ConcreteTexture::restoreAll() {
    // Copy: a restore hook may make or dispose textures.
    std::vector<ConcreteTexture*> all(registry().begin(), registry().end());
    for (ConcreteTexture* t : all) {
        // The registry lookup comes first because an earlier hook may have destroyed this texture,
        // leaving a dangling pointer.
        if (registry().count(t) == 0 || t->disposed_ || t->name_ != 0) continue;
        if (!t->ensureStorage()) continue;
        t->contentLost_ = true;
        // Keep the texture alive through its hook (a hook may drop the owner).
        std::shared_ptr<const Texture> hold = t->weak_from_this().lock();
        if (t->onRestore_) {
            // Runs a copy, since the hook may replace `onRestore_` or dispose the texture, which
            // would destroy the function while it runs.
            RestoreHook hook = t->onRestore_;
            hook(*t);
        } else if (t->restoreSource_) {
            t->uploadBitmapData(*t->restoreSource_);
        } else {
            // Transparent rather than whatever the driver left in new storage.
            t->clear(0, 0);
            // `clear` marks the texture as filled through `uploadPixels`, but the real content is
            // still gone, so the flag is set again.
            t->contentLost_ = true;
        }
    }
    RedrawTracker::touch();
}

std::size_t ConcreteTexture::liveCount() { return registry().size(); }

}  // namespace pf::gpu
