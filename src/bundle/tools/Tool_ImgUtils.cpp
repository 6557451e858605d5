// Tool_ImgUtils: image helpers.
#include "bundle/tools/Tool_ImgUtils.h"

#include "bundle/swf/SwfMovieClip.h"
#include "bundle/tools/SpriteControlHooks.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Texture.h"

// Handles GPU display objects by their kind: an image is changed directly, while a container is
// walked recursively down to the images below it. The smoothing and mipmap walks write the same
// image setting, so whichever reaches an image last decides how it is sampled. The other helpers
// create images, textures and number controls; the last of these need the factories in
// SpriteControlHooks to be installed beforehand.
void Tool_ImgUtils::onNoSmooth(pf::gpu::DisplayObject* object, double scaleLimit) {
    if (auto* image = dynamic_cast<pf::gpu::Image*>(object)) {
        image->setTextureSmoothing(pf::gpu::TextureSmoothing::None);
        return;
    }
    auto* container = dynamic_cast<pf::gpu::DisplayObjectContainer*>(object);
    if (!container) return;
    // Both axes must be below the limit: at the default of 3, a child scaled 4 by 1 is skipped
    // together with everything under it. The scale of the object first passed in is not tested.
    for (const auto& child : container->children())
        if (child->scaleX() < scaleLimit && child->scaleY() < scaleLimit) onNoSmooth(child.get(), scaleLimit);
}

// Has no scale limit, so it also sets images that onNoSmooth passed over. A null object fails both
// casts and nothing happens.
void Tool_ImgUtils::onAddSmooth(pf::gpu::DisplayObject* object) {
    if (auto* image = dynamic_cast<pf::gpu::Image*>(object)) {
        image->setTextureSmoothing(pf::gpu::TextureSmoothing::Bilinear);
        return;
    }
    auto* container = dynamic_cast<pf::gpu::DisplayObjectContainer*>(object);
    if (!container) return;
    for (const auto& child : container->children()) onAddSmooth(child.get());
}

std::shared_ptr<pf::gpu::Image> Tool_ImgUtils::cloneImage(const pf::gpu::Image& image) {
    auto copy = std::make_shared<pf::gpu::Image>(image.texture());
    // The size is the untransformed one, as the matrix below brings in the scaling. Pivot and
    // position are written after the matrix so that the source's own values stand last.
    copy->readjustSize(image.localWidth(), image.localHeight());
    copy->setTransformationMatrix(image.transformationMatrix());
    copy->setPivotX(image.pivotX());
    copy->setPivotY(image.pivotY());
    copy->setX(image.x());
    copy->setY(image.y());
    return copy;
}

std::shared_ptr<pf::gpu::Image> Tool_ImgUtils::onNewImageFromTexture(const std::shared_ptr<pf::gpu::Texture>& texture) {
    return texture ? std::make_shared<pf::gpu::Image>(texture) : nullptr;
}

void Tool_ImgUtils::setMipMap(pf::gpu::DisplayObject* object, bool on) {
    if (!object) return;
    if (auto* image = dynamic_cast<pf::gpu::Image*>(object)) {
        image->setTextureSmoothing(on ? pf::gpu::TextureSmoothing::Trilinear : pf::gpu::TextureSmoothing::Bilinear);
        return;
    }
    // The clip's stored objects are walked instead of its child list, so one that is not a child
    // at the moment is reached too. This test must precede the container test, which would
    // otherwise take a clip that is also a container.
    if (auto* clip = dynamic_cast<SwfMovieClip*>(object)) {
        for (const auto& [link, objects] : clip->_displayObjects)
            for (const auto& o : objects)
                if (o) setMipMap(o.get(), on);
        return;
    }
    if (auto* container = dynamic_cast<pf::gpu::DisplayObjectContainer*>(object))
        for (const auto& child : container->children()) setMipMap(child.get(), on);
}

std::shared_ptr<pf::gpu::Texture> Tool_ImgUtils::getTextureFromBitmap(const std::shared_ptr<pf::gpu::BitmapData>& bitmap) {
    if (!bitmap || bitmap->isEmpty()) return nullptr;
    return pf::gpu::Texture::fromBitmapData(bitmap);
}

std::shared_ptr<pf::gpu::Sprite> Tool_ImgUtils::_生成ImageNum(const std::string& prefix,
                                                             const std::shared_ptr<pf::gpu::DisplayObjectContainer>& spr,
                                                             const std::string& url,
                                                             const std::optional<std::string>& swf) {
    if (!spr || !SpriteControlHooks::makeImageNum) return nullptr;
    // Looked up before the factory runs, so a name that is not found creates no number.
    auto child = spr->getChildByName(url);
    if (!child) return nullptr;
    auto number = SpriteControlHooks::makeImageNum(prefix, swf.value_or(std::string()));
    // Without the setter the number is still returned, but it has not been given the child whose
    // place it should take.
    if (number && SpriteControlHooks::setImageNumValue)
        SpriteControlHooks::setImageNumValue(*number, "父对象", pf::Value(child));
    return number;
}
