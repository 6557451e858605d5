#pragma once
// HitTextEffect: the scene's damage-number batch. Every text over the fight
// (damage numbers, "N hit" counts, named texts such as "levelup") is drawn
// from the textures of the engine library "effect" into one quad batch,
// redrawn on every frame of the animation clock while a text is up:
// - a number: the digit textures "_0".."_9", 60 × powerScale high, 0.6 of
//   a digit apart, tinted; it pops from 0.1 to its scale over 1 s
//   ("easeOutBack") while rising 200 × powerScale, then after a random wait
//   below 0.5 s shrinks and fades over 0.3 to 0.8 s;
// - a count followed by "hit": the textures "h_0".."h_9" and "hit", as a number;
// - a text naming a texture: 80 × powerScale high for "levelup", else 50;
//   it floats up 5 × powerScale a frame and fades once 200 × powerScale up.
// Numbers shown while others are still up over the same place do not land
// on them: a new number takes the nearest free place beside or below the
// ones showing (all numbers move alike, so a newer one below an older one
// never catches it up; see placeNumber). Texts that arrive before the
// library are kept and shown once it loads;
// a text without textures is dropped. The batch joins its container while
// a text is up and leaves it when none is left. Its glyphs are drawn into
// one quad batch per texture they come from (a batch takes one texture).
#include <memory>
#include <string>
#include <vector>

#include "engine/movie/LayerElements.h"
#include "platform/gpu/Sprite.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Animatable.h"

namespace pf::gpu {
class DisplayObjectContainer;
class Texture;
}  // namespace pf::gpu

class HitTextEffect : public pf::gpu::Sprite, public pf::gpu::Animatable {
public:
    // Starts loading "effect.kmc" of the folder "effect" unless it is there.
    explicit HitTextEffect(std::weak_ptr<pf::gpu::DisplayObjectContainer> container);
    ~HitTextEffect() override;

    void showEffectText(const std::string& str, double x, double y, double color = 0xFFFFFF, double scale = 1);
    void advanceTime(double seconds) override;
    void dispose() override;

    struct Glyph {
        std::shared_ptr<pf::gpu::Texture> t;
        double x = 0, w = 0, h = 0;
    };
    struct Text {
        std::string str;
        std::vector<Glyph> glyphs;
        double x = 0, y = 0, y0 = 0, scale = 1, targetScale = 1, alpha = 1;
        std::uint32_t color = 0xFFFFFF;
        bool isNumber = true;
        double time = 0, wait = 0, fadeTime = 0.5;
    };
    const std::vector<Text>& texts() const { return texts_; }
    std::size_t waiting() const { return queue_.size(); }

private:
    bool build(Text& t);
    // Moves a new number's start off the numbers showing.
    void placeNumber(Text& t) const;
    void redraw();
    void joinClock();
    struct Queued {
        std::string str;
        double x, y, color, scale;
    };
    // The batch of a glyph's texture (made on first use).
    KQuadBatch& batchFor(const pf::gpu::Texture& t);
    std::vector<std::pair<const void*, std::shared_ptr<KQuadBatch>>> batches_;
    std::weak_ptr<pf::gpu::DisplayObjectContainer> container_;
    std::vector<Text> texts_;
    std::vector<Queued> queue_;
    pf::Value lib_ = pf::Value::null();
    bool onClock_ = false, loading_ = false, disposed_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
