// SoundWave: the ripple picture of a display.
#include "engine/movie/SoundWave.h"

#include <cmath>

#include "engine/movie/KRenderTexture.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Matrix.h"

namespace {

// Draws a display into one render texture, then stamps growing, fading copies of it into a second
// one, which is the texture this image shows. create builds the first picture, each advanceTime
// redraws the display and its copies, and out fades the image and ends in dispose. The juggler is
// looked up at each use and is null without a GPU runtime; out then disposes at once, and dispose
// skips the clock.
pf::gpu::Juggler* juggler() {
    auto* gpu = pf::gpu::GpuRuntime::current();
    return gpu ? &gpu->juggler() : nullptr;
}

constexpr double kAlphaStep = 0.1;
constexpr double kFadeSeconds = 0.5;

}  // namespace

std::shared_ptr<SoundWave> SoundWave::create(const std::shared_ptr<pf::gpu::DisplayObject>& d, double tx, double ty,
                                             double scale, double option) {
    // The constructor leaves the textures and the stamp image unset; the steps below must fill
    // them before advanceTime runs, as it uses them unchecked.
    std::shared_ptr<SoundWave> wave(new SoundWave(d, scale, option));
    // A display without size counts as 1 by 1, and sizes are rounded up, so a positive scale gives
    // textures of at least one pixel: width 100.2 at scale 0.5 gives 51.
    const double w = std::max(1.0, d->width()), h = std::max(1.0, d->height());
    wave->rt_ = std::make_shared<KRenderTexture>(static_cast<int>(std::ceil(w * scale)),
                                                 static_cast<int>(std::ceil(h * scale)));
    wave->rt_->draw(*d, pf::gpu::Matrix());
    wave->tmpImg_ = std::make_shared<pf::gpu::Image>(wave->rt_);
    // Pivot and position are the same point, so (tx, ty) stays fixed while the copies grow around
    // it.
    wave->tmpImg_->setPivotX(tx);
    wave->tmpImg_->setPivotY(ty);
    wave->tmpImg_->setX(tx);
    wave->tmpImg_->setY(ty);
    wave->tmpImg_->setScaleX(wave->tmpImg_->scaleX() / scale);
    wave->tmpImg_->setScaleY(wave->tmpImg_->scaleY() / scale);
    // Measured before drawCopies enlarges the stamp image; advanceTime goes back to this size.
    wave->srcW_ = wave->tmpImg_->width();
    wave->srcH_ = wave->tmpImg_->height();
    wave->rt2_ = std::make_shared<KRenderTexture>(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
    wave->drawCopies();
    wave->setTexture(wave->rt2_);
    wave->readjustSize();
    return wave;
}

SoundWave::SoundWave(std::shared_ptr<pf::gpu::DisplayObject> d, double scale, double option)
    : pf::gpu::Image(nullptr), d_(std::move(d)), scale_(scale), option_(option) {
    setTouchable(false);
}

SoundWave::~SoundWave() = default;

void SoundWave::drawCopies() {
    copies_ = 0;
    rt2_->drawBundled([this] {
        // Alpha 1, 0.9, ... while above 0 (counted in whole steps, so ten copies).
        for (int step = 0; 1 - step * kAlphaStep > 1e-9; ++step) {
            tmpImg_->setAlpha(1 - step * kAlphaStep);
            rt2_->draw(*tmpImg_);
            // The scale grows by a fixed step after each copy: from 1 with option 0.1, the ten
            // copies are drawn at 1, 1.1 and so on to 1.9, and the stamp image is left at 2.
            tmpImg_->setScaleX(tmpImg_->scaleX() + option_);
            tmpImg_->setScaleY(tmpImg_->scaleY() + option_);
            ++copies_;
        }
    });
}

// The elapsed time is not used; each call redraws the display as it looks now.
void SoundWave::advanceTime(double) {
    if (disposed_) return;
    rt_->clear();
    rt2_->clear();
    rt_->draw(*d_, pf::gpu::Matrix());
    // Undoes what the last drawCopies left, alpha 0.1 and the enlarged size; otherwise the ripple
    // would start larger on each call.
    tmpImg_->setAlpha(1);
    tmpImg_->setWidth(srcW_);
    tmpImg_->setHeight(srcH_);
    drawCopies();
}

void SoundWave::out() {
    // A fade already under way is not started again.
    if (fade_ || disposed_) return;
    setAlpha(0.5);
    pf::gpu::Juggler* clock = juggler();
    if (!clock) return dispose();
    // Off the clock, the wave is no longer redrawn, so the fade works on its last picture.
    clock->remove(static_cast<pf::gpu::Animatable*>(this));
    std::weak_ptr<SoundWave> weak = std::static_pointer_cast<SoundWave>(shared_from_this());
    pf::Value to = pf::Value::object({{"alpha", pf::Value(0)}, {"transition", pf::Value("easeOut")}});
    to.set("onComplete", pf::Value(pf::Fn::make([weak] {
               if (auto wave = weak.lock()) wave->dispose();
           })));
    fade_ = clock->tween(std::static_pointer_cast<pf::Host>(shared_from_this()), kFadeSeconds, to);
}

void SoundWave::dispose() {
    if (disposed_) return;
    // Set before anything is released, so a call that comes back here during disposal returns at
    // once.
    disposed_ = true;
    if (pf::gpu::Juggler* clock = juggler()) {
        clock->remove(static_cast<pf::gpu::Animatable*>(this));
        // Stops a fade still under way, which would otherwise go on changing a disposed image.
        if (fade_) clock->removeById(fade_);
    }
    if (rt_) rt_->dispose();
    if (tmpImg_) tmpImg_->dispose();
    // The image leaves the display tree before rt2_, the texture it shows, is disposed.
    removeFromParent();
    if (rt2_) rt2_->dispose();
    pf::gpu::Image::dispose();
}
