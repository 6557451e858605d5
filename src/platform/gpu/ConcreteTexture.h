#pragma once
// A texture with its own GPU storage. It can be drawn into (as the target of
// render textures and filter passes) and it survives the loss of the drawing
// context as far as it can: when a new context comes, storage of the same
// size is made again and the restore hook, if any, fills it (textures made
// from a picture upload the picture again by default). Without a hook the
// content is gone and the texture says so (`isContentLost`).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/gpu/Texture.h"

namespace pf::gpu {

class ConcreteTexture : public Texture {
public:
    using RestoreHook = std::function<void(ConcreteTexture&)>;

    // Native size in pixels. Storage is made at once when a context exists.
    ConcreteTexture(int nativeWidth, int nativeHeight, double scale = 1.0, bool mipMapping = false,
                    bool renderTarget = false);
    ~ConcreteTexture() override;

    double width() const override { return nativeW_ / scale_; }
    double height() const override { return nativeH_ / scale_; }
    double scale() const override { return scale_; }
    int pixelWidth() const { return nativeW_; }
    int pixelHeight() const { return nativeH_; }
    bool mipMapping() const { return mipMapping_; }
    bool isRenderTarget() const { return renderTarget_; }
    bool isPowerOfTwo() const;
    ConcreteTexture* root() const override { return const_cast<ConcreteTexture*>(this); }
    std::shared_ptr<ConcreteTexture> sharedRoot() const override;
    Matrix transformationMatrixToRoot() const override { return Matrix{}; }

    // Straight-alpha RGBA of exactly the texture's size; premultiplied on
    // the way up. False on a size mismatch or without a context.
    bool uploadBitmapData(const BitmapData& bitmap);
    bool uploadPixels(std::span<const std::uint8_t> rgba);
    // One level of the texture as it is: premultiplied RGBA pixels, or the
    // blocks of a compressed format that the context decodes (its GL name).
    // Level 0 fills the texture. False on a size mismatch, a refused upload
    // or without a context.
    bool uploadLevel(int level, int width, int height, std::span<const std::uint8_t> premultipliedRgba);
    bool uploadCompressedLevel(int level, unsigned glFormat, int width, int height,
                               std::span<const std::uint8_t> blocks);
    // Fills the texture with one colour (premultiplied on the way up).
    void clear(std::uint32_t rgb = 0, double alpha = 0.0);

    void setOnRestore(RestoreHook hook) { onRestore_ = std::move(hook); }
    const RestoreHook& onRestore() const { return onRestore_; }
    // Keeps a picture that the default restore uploads again.
    void setRestoreSource(std::shared_ptr<BitmapData> bitmap) { restoreSource_ = std::move(bitmap); }
    // True from a context loss until something filled the texture again.
    bool isContentLost() const { return contentLost_; }
    // Drawing into the texture (render textures, filter passes) fills it.
    void markFilled() { contentLost_ = false; }
    bool isDisposed() const { return disposed_; }

    // The GL texture name in the current context (made when stale); 0 when
    // there is no context or the texture was disposed.
    unsigned glName();
    // The framebuffer that draws into this texture, with a stencil buffer for
    // masks; 0 when it cannot be made.
    unsigned framebuffer();

    void dispose() override;

    // Called by the runtime around a lost context: textures of the lost
    // context's generation forget their GL names; after a new context is
    // made, every texture without storage gets it back and is restored.
    static void forgetStorageOf(std::uint64_t generation);
    static void restoreAll();
    static std::size_t liveCount();

private:
    bool ensureStorage();
    void releaseStorage();

    int nativeW_;
    int nativeH_;
    double scale_;
    bool mipMapping_;
    bool renderTarget_;
    bool disposed_ = false;
    bool contentLost_ = false;
    unsigned name_ = 0;
    unsigned fbo_ = 0;
    unsigned stencil_ = 0;
    std::uint64_t generation_ = 0;
    RestoreHook onRestore_;
    std::shared_ptr<BitmapData> restoreSource_;
};

}  // namespace pf::gpu
