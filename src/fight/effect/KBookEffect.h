#pragma once
// KBookEffect: the whole screen turns over like a book page. The stage is
// photographed in two halves, laid into a flip book over the screen, and
// the right half turns over (after `delay` ms, in `speed` s) onto the next
// display, or onto whatever the stage shows by then; at the end the next
// display lies on the stage beneath the book, which fades out over 0.5 s,
// and finRet runs. The video player's intro page turn is this effect.
//
// While a turn is on the stage a further start is refused; its finRet runs
// when that turn is over, so no caller waits for ever.
#include <functional>
#include <memory>
#include <vector>

#include "engine/video/VideoEffects.h"

namespace pf::gpu {
class DisplayObject;
class Image;
class RenderTexture;
class Stage;
class Tween;
}  // namespace pf::gpu
class KFlipBook;

class KBookEffect : public IPageTurnEffect, public std::enable_shared_from_this<KBookEffect> {
public:
    static std::shared_ptr<KBookEffect> getInstance();
    static KBookEffect* instance() { return instance_.get(); }
    ~KBookEffect() override;

    bool start(std::function<void()> finRet, std::shared_ptr<pf::gpu::DisplayObject> next, double delayMs = 0,
               double speed = 0.5) override;
    // Ends the page turn at once and calls finRet.
    void dispose();

    const std::shared_ptr<KFlipBook>& book() const { return book_; }
    bool isTurning() const;
    // The snapshots still held (of the four halves).
    int heldSnapshots() const;

private:
    KBookEffect() = default;
    void turnEnd();
    static pf::gpu::Stage* stage();
    void release(std::shared_ptr<pf::gpu::RenderTexture>& t);

    static inline std::shared_ptr<KBookEffect> instance_;
    std::shared_ptr<pf::gpu::RenderTexture> s1_, s2_, s3_, s4_;
    std::shared_ptr<pf::gpu::Image> img4_;
    std::shared_ptr<KFlipBook> book_;
    std::shared_ptr<pf::gpu::DisplayObject> next_;
    std::shared_ptr<pf::gpu::Tween> fade_, fadeIn_;
    std::function<void()> finRet_;
    std::vector<std::function<void()>> waiting_;
    double delayTimer_ = 0;
};

// EffectLogic: the brush wipe. `show` lays a still picture of the stage
// (over a colour) on top of it; `start` sweeps a brush stroke (the picture
// "shuaxiao.png" of the folder "other", loaded once through an asset
// manager of its own) from the left edge across it over 0.5 s ("easeIn"),
// erasing it as it goes, then releases it and calls the callback. Without
// the brush picture the still picture is taken away at once.
class EffectLogic : public IScreenWipe, public std::enable_shared_from_this<EffectLogic> {
public:
    static std::shared_ptr<EffectLogic> getInstance();
    static EffectLogic* instance() { return instance_.get(); }
    ~EffectLogic() override;

    // NaN: no colour beneath the stage.
    void show(double color) override;
    void start(std::function<void()> finRet) override;

    const std::shared_ptr<pf::gpu::Image>& still() const { return still_; }
    double sweepX() const { return sweepX_; }

private:
    EffectLogic() = default;
    void sweep(std::function<void()> finRet);
    void end(std::function<void()> finRet);

    static inline std::shared_ptr<EffectLogic> instance_;
    std::shared_ptr<pf::gpu::RenderTexture> picture_;
    std::shared_ptr<pf::gpu::Image> still_, brush_;
    std::shared_ptr<pf::gpu::Tween> tween_;
    double sweepX_ = 0;
};
