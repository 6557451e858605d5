#pragma once
// Tool_ImgUtils: image helpers on the GPU display tree: texture smoothing on
// and off over a tree, image clones, images from textures, the mipmap walk
// the pannable map uses below half scale, and textures from bitmaps that
// survive a lost GPU context.
#include <memory>
#include <optional>
#include <string>

namespace pf::gpu {
class BitmapData;
class DisplayObject;
class DisplayObjectContainer;
class Image;
class Sprite;
class Texture;
}  // namespace pf::gpu

class Tool_ImgUtils {
public:
    // Images lose smoothing; sprites pass the call to children whose own
    // scale is below the limit (children scaled up further keep theirs).
    static void onNoSmooth(pf::gpu::DisplayObject* object, double scaleLimit = 3);
    static void onAddSmooth(pf::gpu::DisplayObject* object);
    // Same texture, transformation, pivot and position.
    static std::shared_ptr<pf::gpu::Image> cloneImage(const pf::gpu::Image& image);
    static std::shared_ptr<pf::gpu::Image> onNewImageFromTexture(const std::shared_ptr<pf::gpu::Texture>& texture);
    // Walks sprites and bundle clips' caches down to images, which sample
    // their textures trilinearly while on and bilinearly when off.
    static void setMipMap(pf::gpu::DisplayObject* object, bool on);
    // A texture that uploads the same bitmap again after a lost context (it
    // keeps the bitmap alive); null when no texture can be made.
    static std::shared_ptr<pf::gpu::Texture> getTextureFromBitmap(const std::shared_ptr<pf::gpu::BitmapData>& bitmap);
    // A digit-image number of font `prefix` and bundle `swf` (none: no
    // bundle) in the place of `spr`'s direct child `url`; null without it.
    // The number comes from the UI layer's factory (SpriteControlHooks).
    static std::shared_ptr<pf::gpu::Sprite> _生成ImageNum(const std::string& prefix,
                                                         const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                                         const std::string& url,
                                                         const std::optional<std::string>& swf = std::nullopt);
};
