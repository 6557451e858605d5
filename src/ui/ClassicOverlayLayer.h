#pragma once
// ClassicOverlayLayer: a layer of the classic display list (LayerManager's
// `viewLayer` or `topLayer`) that is a real classic sprite on the classic
// stage, so that classic alerts, toasts and the busy clip have somewhere to
// go. `LayerManager::makeLayer` = ClassicOverlayLayer::maker(stage) puts it in
// place; the overlays find its sprite through `spriteOf`.
#include <functional>
#include <memory>

#include "bundle/layers/ClassicLayer.h"

namespace pf::classic {
class Sprite;
class Stage;
}

class ClassicOverlayLayer : public ClassicLayer {
public:
    explicit ClassicOverlayLayer(const std::shared_ptr<pf::classic::Stage>& stage);
    ~ClassicOverlayLayer() override;

    // A layer factory that adds each new layer on top of `stage`.
    static std::function<std::shared_ptr<ClassicLayer>(AppStage&)> maker(std::shared_ptr<pf::classic::Stage> stage);
    // The classic sprite of a layer made here; null for any other layer.
    static std::shared_ptr<pf::classic::Sprite> spriteOf(const std::shared_ptr<ClassicLayer>& layer);

    const std::shared_ptr<pf::classic::Sprite>& sprite() const { return sprite_; }

    double x() const override;
    double y() const override;
    double scaleX() const override;
    double scaleY() const override;
    void setX(double v) override;
    void setY(double v) override;
    void setScaleX(double v) override;
    void setScaleY(double v) override;
    void clearChildren() override;
    void removeFromStage() override;

private:
    std::shared_ptr<pf::classic::Sprite> sprite_;
};
