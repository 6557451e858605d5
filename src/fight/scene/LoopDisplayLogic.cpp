// LoopDisplayLogic: an endless strip of one picture.
#include "fight/scene/LoopDisplayLogic.h"

#include <cmath>

#include "engine/movie/KMovieClip.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/TextureSmoothing.h"

// Tiles one picture into a child sprite and slides that sprite along x. The factory puts the
// object under a shared pointer before it calls build, which needs one to hand the object to the
// animation clock. build lays the tiles and sets the start position, advanceTime moves the strip
// until the distance covered passes the period, and dispose leaves the clock before it releases
// the source.
LoopDisplayLogic::LoopDisplayLogic() : strip_(std::make_shared<KSprite>()) {
    setTouchable(false);
    strip_->setTouchable(false);
    addChild(strip_);
}

LoopDisplayLogic::~LoopDisplayLogic() = default;

std::shared_ptr<LoopDisplayLogic> LoopDisplayLogic::create(const std::shared_ptr<pf::gpu::DisplayObject>& d,
                                                           double viewW, double speedX) {
    auto self = std::make_shared<LoopDisplayLogic>();
    if (d) self->build(d, viewW, speedX);
    return self;
}

void LoopDisplayLogic::build(const std::shared_ptr<pf::gpu::DisplayObject>& d, double viewW, double speedX) {
    source_ = d;
    // NaN has to become 0 here: it would pass the speedX_ != 0 test below and spoil the tile
    // count.
    speedX_ = std::isnan(speedX) ? 0 : speedX;
    period_ = d->width();
    strip_->setY(d->y());

    // The tile: the display itself when it is an image, else the first
    // image of a container (a large picture), stretched to its width.
    std::shared_ptr<pf::gpu::Image> tile = std::dynamic_pointer_cast<pf::gpu::Image>(d);
    double tileScaleX = d->scaleX(), tileScaleY = d->scaleY();
    if (!tile) {
        if (auto* c = dynamic_cast<pf::gpu::DisplayObjectContainer*>(d.get()); c && c->numChildren() > 0) {
            tile = std::dynamic_pointer_cast<pf::gpu::Image>(c->getChildAt(0));
            // Scale that makes the image as wide as its container: an image 200 wide at scale 1 in
            // a container 400 wide gets 2, and t becomes 400.
            if (tile && tile->width() > 0) tileScaleX = d->width() / tile->width() * tile->scaleX();
        }
    }
    const double t = tile ? tile->width() * (tileScaleX / tile->scaleX()) : 0;
    if (!tile || !tile->texture() || !(t > 0)) {
        // Nothing to tile: the display stands as it is.
        strip_->addChild(d);
    } else {
        // The loop runs to n inclusive, which adds one spare tile. With view 1000, tile 300 and
        // speed 5, n is 4 + 1 = 5, so six tiles span 1800.
        const int n = static_cast<int>(std::ceil(viewW / t) + std::ceil(std::fabs(speedX_) / t));
        for (int i = 0; i <= n; ++i) {
            auto img = std::make_shared<pf::gpu::Image>(tile->texture());
            img->setTextureSmoothing(pf::gpu::TextureSmoothing::None);
            img->setTouchable(false);
            img->setScaleX(tileScaleX);
            img->setScaleY(tileScaleY);
            img->setX(i * t);
            strip_->addChild(img);
        }
        strip_->flatten();
    }
    if (speedX_ > 0) {
        // Moving right, the spare tiles must wait on the left: view 1000 and strip 1800 start at
        // -800.
        startX_ = viewW - strip_->width();
        strip_->setX(startX_);
    }
    if (speedX_ != 0) {
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) {
            auto self = std::dynamic_pointer_cast<pf::gpu::Animatable>(sharedFromThis());
            onClock_ = self && clock->add(self) != 0;
        }
    }
}

void LoopDisplayLogic::advanceTime(double) {
    strip_->setX(strip_->x() + speedX_);
    // Summed without sign, so both directions share one limit test.
    moved_ += std::fabs(speedX_);
    if (moved_ > period_) {
        moved_ = 0;
        strip_->setX(startX_);
    }
}

void LoopDisplayLogic::dispose() {
    if (isDisposed()) return;
    if (onClock_) {
        onClock_ = false;
        if (pf::gpu::Juggler* clock = KMovieClip::animationClock()) clock->remove(this);
    }
    if (source_ && !source_->isDisposed()) {
        // A tiled source is not a child of the strip, so it has to be disposed of here.
        source_->removeFromParent();
        source_->dispose();
    }
    source_.reset();
    KSprite::dispose();
}
