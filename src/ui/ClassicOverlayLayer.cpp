// A classic layer that is a sprite on the classic stage.
#include "ui/ClassicOverlayLayer.h"

#include "platform/classic/Sprite.h"
#include "platform/classic/Stage.h"

// Presents one classic sprite as a layer: position, scale and child removal are forwarded to the
// sprite, which the constructor creates and puts on the stage if there is one. A factory from
// maker builds such layers, and spriteOf gets the sprite back from a layer known only by its base
// type.
ClassicOverlayLayer::ClassicOverlayLayer(const std::shared_ptr<pf::classic::Stage>& stage)
    : sprite_(std::make_shared<pf::classic::Sprite>()) {
    if (stage) stage->addChild(sprite_);
}

ClassicOverlayLayer::~ClassicOverlayLayer() = default;

std::function<std::shared_ptr<ClassicLayer>(AppStage&)> ClassicOverlayLayer::maker(
    std::shared_ptr<pf::classic::Stage> stage) {
    // The closure shares ownership of the stage, so the stage lives at least as long as the
    // factory.
    return [stage](AppStage&) -> std::shared_ptr<ClassicLayer> { return std::make_shared<ClassicOverlayLayer>(stage); };
}

std::shared_ptr<pf::classic::Sprite> ClassicOverlayLayer::spriteOf(const std::shared_ptr<ClassicLayer>& layer) {
    auto* overlay = dynamic_cast<ClassicOverlayLayer*>(layer.get());
    return overlay ? overlay->sprite_ : nullptr;
}

double ClassicOverlayLayer::x() const { return sprite_->x(); }
double ClassicOverlayLayer::y() const { return sprite_->y(); }
double ClassicOverlayLayer::scaleX() const { return sprite_->scaleX(); }
double ClassicOverlayLayer::scaleY() const { return sprite_->scaleY(); }
void ClassicOverlayLayer::setX(double v) { sprite_->setX(v); }
void ClassicOverlayLayer::setY(double v) { sprite_->setY(v); }
void ClassicOverlayLayer::setScaleX(double v) { sprite_->setScaleX(v); }
void ClassicOverlayLayer::setScaleY(double v) { sprite_->setScaleY(v); }

void ClassicOverlayLayer::clearChildren() {
    while (sprite_->numChildren() > 0) sprite_->removeChild(sprite_->getChildAt(0));
}

void ClassicOverlayLayer::removeFromStage() {
    // Only the parent's hold ends; sprite_ stays, so the getters and setters keep working.
    if (auto* parent = sprite_->parent()) parent->removeChild(sprite_.get());
}
