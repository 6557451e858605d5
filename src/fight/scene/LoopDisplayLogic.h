#pragma once
// LoopDisplayLogic: an endless strip. The scene wraps the first child of a
// layer that its display script gives a strip speed (`loopH`): the
// picture is laid side by side over the view plus one step, drawn with
// smoothing off, and the strip moves by its speed on every frame tick,
// jumping back by one picture width so that it never ends. With speed 0
// it is a still tiled strip and stays off the clock.
#include <memory>

#include "engine/movie/KSprite.h"
#include "platform/gpu/Animatable.h"

class LoopDisplayLogic : public KSprite, public pf::gpu::Animatable {
public:
    // d: the display to tile; viewW: the width to cover; speedX: per tick.
    static std::shared_ptr<LoopDisplayLogic> create(const std::shared_ptr<pf::gpu::DisplayObject>& d, double viewW,
                                                    double speedX);
    LoopDisplayLogic();
    ~LoopDisplayLogic() override;

    const std::shared_ptr<KSprite>& strip() const { return strip_; }
    double period() const { return period_; }
    double speedX() const { return speedX_; }
    void advanceTime(double seconds) override;
    void dispose() override;
    std::string_view className() const override { return "LoopDisplayLogic"; }

private:
    void build(const std::shared_ptr<pf::gpu::DisplayObject>& d, double viewW, double speedX);

    std::shared_ptr<KSprite> strip_;
    std::shared_ptr<pf::gpu::DisplayObject> source_;
    double speedX_ = 0;
    double period_ = 0;
    double startX_ = 0;
    double moved_ = 0;
    bool onClock_ = false;
};
