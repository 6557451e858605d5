#pragma once
// A texture that display objects are drawn into: draw an object with a
// transformation and an alpha, several at once in a bundle, or clear it.
// Persistent textures keep their content from one drawing to the next; the
// others are cleared before each drawing. After a lost context the content
// is gone: the restore hook, when set, is called (the engine disposes such
// textures then), otherwise the texture comes back cleared.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Texture.h"

namespace pf::gpu {

class DisplayObject;

class RenderTexture : public Texture {
public:
    // Size in points; scale 0 or less takes the GPU runtime's content scale.
    RenderTexture(double width, double height, bool persistent = true, double scale = 1.0);
    ~RenderTexture() override;

    // Draws the object with the matrix (default: its own transformation)
    // and an alpha factor. False without a drawing context.
    bool draw(DisplayObject& object, const std::optional<Matrix>& matrix = std::nullopt, double alpha = 1.0);
    // Runs `drawing`, in which draw() calls share one target pass.
    bool drawBundled(const std::function<void()>& drawing);
    void clear(std::uint32_t rgb = 0, double alpha = 0.0);

    bool isPersistent() const { return persistent_; }
    bool isValid() const { return root_ != nullptr; }
    void setOnRestore(std::function<void(RenderTexture&)> hook);

    double width() const override { return root_ ? root_->width() : 0; }
    double height() const override { return root_ ? root_->height() : 0; }
    double scale() const override { return root_ ? root_->scale() : 1; }
    ConcreteTexture* root() const override { return root_.get(); }
    std::shared_ptr<ConcreteTexture> sharedRoot() const override { return root_; }
    Matrix transformationMatrixToRoot() const override { return Matrix{}; }
    void dispose() override;

private:
    bool drawOne(DisplayObject& object, const std::optional<Matrix>& matrix, double alpha);

    std::shared_ptr<ConcreteTexture> root_;
    bool persistent_;
    bool bundling_ = false;
    bool drewInBundle_ = false;
};

}  // namespace pf::gpu
