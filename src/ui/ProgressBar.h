#pragma once
// ProgressBar: makes a picture show progress. A ratio from 0 to 1 drives one
// of five kinds, chosen by the set-up called once after construction:
//   1    initScaling, wide picture: the bar's width;
//   1.1  initScaling, tall picture: the bar's height, growing upwards;
//   2    initQuadSection: the sweep of a radial section (a pie-slice mesh);
//   3    initMaskImage / initMaskSprite: a slide under a pixel mask (a
//        container that shows its content only where its mask is opaque);
//   4    initMc: the frame of a frame clip.
// Mostly the bar controls pictures that stay where the screen put them; only
// the radial kind made from an image or a texture shows inside the bar.
// The picture inside a sprite is its child "进度条".
#include <memory>
#include <span>
#include <string_view>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

namespace pf::gpu {
class QuadSection;
}

class ProgressBar : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr double kScaleWide = 1;
    static constexpr double kScaleTall = 1.1;
    static constexpr double kRadial = 2;
    static constexpr double kMask = 3;
    static constexpr double kFrames = 4;
    // Texture alpha from which a mask picture counts as opaque.
    static constexpr double kMaskAlpha = 0.5;

    ProgressBar() = default;
    ~ProgressBar() override;

    void initScaling(const pf::Value& obj);
    void initQuadSection(const pf::Value& obj);
    void initMaskImage(const pf::Value& image);
    void initMaskSprite(const pf::Value& sprite);
    void initMc(const pf::Value& sprite);

    double ratio() const { return _ratio; }
    // Clamped to 0..1; a value that is not a number shows as 0.
    void setRatio(double r);
    // The bar and the moved picture.
    void setVisible(bool v);
    void destroyF() override;

    double type() const { return _type; }
    std::shared_ptr<pf::gpu::DisplayObject> progressBar;
    const std::shared_ptr<pf::gpu::Sprite>& maskContainer() const { return beMasked; }

    std::string_view className() const override { return "ProgressBar"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    void maskSetUp(const std::shared_ptr<pf::gpu::DisplayObject>& content,
                   const std::shared_ptr<pf::gpu::DisplayObject>& maskCopy, bool moveMask);

    double _type = 0;
    double _width = 0;
    double y0 = 0;
    double _ratio = 0;
    bool isDestroy = false;
    std::shared_ptr<pf::gpu::DisplayObject> _maskedDisplayObject;
    std::shared_ptr<pf::gpu::Sprite> beMasked;
    double totalFrame = 0;
};
