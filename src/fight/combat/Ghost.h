#pragma once
// Ghost: one afterimage, an image of a sprite's silhouette that takes no
// touches. `start` runs it on the animation clock:
//   - option cxt "ss": it shrinks from exs (1.5) times its size to its size
//     while fading in over cxtime seconds (0.5, easing et, "easeIn");
//   - cxt "ks": it grows to exs times its size while fading out (easing
//     "easeOut");
//   - otherwise it loses 0.05 alpha a frame and, with a sprite, drifts 2 %
//     of its distance toward it a frame.
// It leaves its parent and disposes itself at the end (alpha 0, or the end
// of its grow or shrink). Options defc (centre pivot), cxpx and cxpy
// (offsets × powerScale, mirrored with the sign of its x scale).
#include <memory>

#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"
#include "platform/gpu/Image.h"

class KGameSprite;

class Ghost : public pf::gpu::Image, public pf::gpu::Animatable {
public:
    // ownsTexture: the texture was drawn for this afterimage alone and is
    // released with it.
    static std::shared_ptr<Ghost> create(std::shared_ptr<pf::gpu::Texture> texture,
                                         const std::shared_ptr<KGameSprite>& sprite = nullptr,
                                         const pf::Value& options = pf::Value::null(), bool ownsTexture = false);
    ~Ghost() override;

    void start();
    void advanceTime(double seconds) override;
    void dispose() override;
    bool isRunning() const { return running_; }

    explicit Ghost(std::shared_ptr<pf::gpu::Texture> texture);

private:
    void finish();
    std::weak_ptr<KGameSprite> sprite_;
    pf::Value options_ = pf::Value::null();
    bool ownsTexture_ = false;
    bool running_ = false;
    // The grow or shrink of cxt "ss" / "ks": 0 none, 1 shrink in, 2 grow out.
    int kind_ = 0;
    double elapsed_ = 0, duration_ = 0.5, exs_ = 1.5;
    double baseScaleX_ = 1, baseScaleY_ = 1, startAlpha_ = 1;
    std::string easing_;
};
