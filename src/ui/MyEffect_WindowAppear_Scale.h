#pragma once
// MyEffect_WindowAppear_Scale: the pop with which GPU-layer windows open:
// the window grows from a fifth of its size and fades in from almost
// transparent in 0.2 s, overshooting a little at the end ("easeOutBack"),
// then calls back once. It runs on the GPU layer's animation clock, so it
// stands still while the app is in the background.
#include <memory>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObject;
class Sprite;
class Tween;
}

class MyEffect_WindowAppear_Scale : public pf::Host {
public:
    static constexpr double kStartScale = 0.2;
    static constexpr double kStartAlpha = 0.1;
    static constexpr double kSeconds = 0.2;

    // `selfIsLayer`: false (a wrapper around the target, growing about the
    // visible screen's centre), true (the target about its own origin) or
    // "self" (the target about its own centre, from its current scale).
    MyEffect_WindowAppear_Scale(const std::shared_ptr<pf::gpu::DisplayObject>& mc, const pf::Value& f = pf::Value::null(),
                                const pf::Value& selfIsLayer = pf::Value(false));
    ~MyEffect_WindowAppear_Scale() override;

    // Ends the effect at once, without calling back.
    void destroyF();

    pf::Value Fun;
    std::shared_ptr<pf::gpu::DisplayObject> MC;
    std::shared_ptr<pf::gpu::DisplayObject> layer;
    int W = 0;
    int H = 0;
    double S = kStartScale;
    double startS = 1;
    double time = kSeconds;
    std::shared_ptr<pf::gpu::Tween> tween;

    std::string_view className() const override { return "MyEffect_WindowAppear_Scale"; }
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    void end();

    std::shared_ptr<pf::gpu::Sprite> wrapper_;
    bool ended_ = false;
};
