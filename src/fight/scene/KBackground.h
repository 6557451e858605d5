#pragma once
// KBackground: one background group of the scene (far, main, middle,
// foreground, light foreground). Its layers live in one inner container,
// `contSp`, which takes the scene scale and the groups' position; the
// group's own transform is left to the zoom pulse, so a pulse scales the
// whole group about its pivot without touching the layout. To scripts the
// group's x, y, scaleX, scaleY and child operations are those of the inner
// container, as content expects of a group.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/dyn/Members.h"
#include "platform/gpu/Sprite.h"

class KWorldBackground;

class KBackground : public pf::gpu::Sprite {
public:
    KBackground();
    ~KBackground() override;

    pf::gpu::Sprite& contSp() { return *contSp_; }
    const pf::gpu::Sprite& contSp() const { return *contSp_; }
    // The group's layers, bottom first.
    std::vector<KWorldBackground*> layers() const;
    void addLayer(const std::shared_ptr<KWorldBackground>& layer);

    // The vertical factor of the layer named with "floor" (set by resize).
    double floorScale = 0;
    // Lays the layers out for a view w × h (pixels) over a floor maxWidth
    // units wide: the k-th layer from the bottom gets the vertical factor
    // factor + k × step; returns the factor after the last layer.
    double resize(double w, double h, double maxWidth, double factor = 0, double step = 0.1);
    // Camera offsets handed to every layer, in the layers' units.
    void updateX(double x);
    void updateCameraX(double scale, double x);
    void updateYScale(double scale, double dScale);
    void shakeY(double v);
    // The zoom pulse of the group (see FloorSprite::setScale).
    void setScale(double num, double time);
    void dispose() override;

    std::string_view className() const override { return "KBackground"; }
    static const pf::Members<KBackground>& members();
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    std::shared_ptr<pf::gpu::Sprite> contSp_;
    double delayBack_ = 0;
};

// The pulse both kinds of layer share: scale to num about (pivotX, pivotY)
// and back to 1 after time ms on the engine's timeouts.
namespace fight_detail {
// The pending return's timeout id (0 when none) is kept in `pending`.
void pulse(pf::gpu::DisplayObject& d, double num, double time, double& pending);
void cancelPulse(double& pending);
// Half the engine's stage height as a whole number.
double halfStageH();
}  // namespace fight_detail
