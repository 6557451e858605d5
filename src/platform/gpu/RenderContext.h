#pragma once
// The drawing context of the GPU layer: one SDL window (hidden and
// offscreen when headless) with an OpenGL ES 2.0 context in it.
//
// The GL context can be thrown away and made anew in the same window, which
// is what a lost context is on a phone: every texture, shader and buffer is
// gone and must be rebuilt. While no GL context exists the driver text is
// "Disposed". Each new GL context has a new generation number, so that GL
// names kept from an older one are known to be stale.
#include <cstdint>
#include <memory>
#include <string>

namespace pf::gpu {

class BitmapData;

class RenderContext {
public:
    struct Options {
        bool headless = true;
        // Window (device) size in pixels.
        int width = 1280;
        int height = 640;
        std::string title = "Ziver";
        // "auto" picks from what the device offers; other names are kept.
        std::string profile = "auto";
        bool resizable = false;
    };

    // Null, with `error` set, when no window or GL context can be made.
    static std::unique_ptr<RenderContext> create(const Options& options, std::string& error);
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // The context whose GL context is current and alive, or null.
    static RenderContext* current();

    bool isValid() const;
    // The GL version and renderer, or "Disposed" without a GL context.
    std::string driverInfo() const;
    // The profile in use: the requested one, or for "auto" the best that the
    // device offers ("standardExtended" with 4096-pixel textures, else
    // "baseline").
    const std::string& profile() const { return profile_; }
    std::uint64_t generation() const { return generation_; }
    bool isHeadless() const { return headless_; }

    // Drops the GL context (every GL object with it); the window stays.
    void disposeGlContext();
    // Makes a new GL context in the window with the profile ("auto" allowed).
    bool createGlContext(const std::string& profile, std::string& error);
    void makeCurrent();
    void present();

    int windowWidth() const;
    int windowHeight() const;
    void setWindowSize(int width, int height);
    std::uint32_t windowId() const;
    int maxTextureSize() const { return maxTextureSize_; }

    // Multisampled buffers (OpenGL ES 3): the most samples a buffer may
    // have, 0 when the context has none.
    int maxSamples() const { return maxSamples_; }
    // Gives the bound renderbuffer multisampled storage; false without.
    bool renderbufferStorageMultisample(int samples, unsigned format, int width, int height) const;
    // Resolves a multisampled framebuffer into the window's, pixel for pixel.
    void resolveIntoWindow(unsigned framebuffer, int width, int height) const;
    // Whether the context decodes ETC2 compressed pictures itself (OpenGL
    // ES 3 does).
    bool hasEtc2() const { return hasEtc2_; }

    // Reads a rectangle of the current framebuffer (window coordinates from
    // the top) into a picture; colours come as drawn (premultiplied).
    std::shared_ptr<BitmapData> readPixels(int x, int y, int width, int height) const;

private:
    RenderContext() = default;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string profile_;
    std::uint64_t generation_ = 0;
    int maxTextureSize_ = 2048;
    int maxSamples_ = 0;
    bool hasEtc2_ = false;
    bool headless_ = true;
};

}  // namespace pf::gpu
