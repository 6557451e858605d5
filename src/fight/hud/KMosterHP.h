#pragma once
// KMosterHP: the hp bar over a person: green for the player's group "-1",
// red for any other. `flush` takes the fraction from the person's hp and
// maxHP; the bar goes away (isRemoved) when the person dies or is gone.
// It is drawn over the person's head from the HUD library's symbol
// "怪物血条" (its fills "绿血" and "红血") when that library is loaded.
#include <cstdint>
#include <memory>

#include "platform/gpu/EventDispatcher.h"

class KGameSprite;
class KMovieClip;

class KMosterHP {
public:
    static constexpr std::uint32_t kGreen = 0x33CC33, kRed = 0xDD2222;

    explicit KMosterHP(const std::shared_ptr<KGameSprite>& person);
    ~KMosterHP();

    void flush();
    std::uint32_t color() const { return color_; }
    // 0..1 of the bar that is filled.
    double fraction() const { return fraction_; }
    bool isRemoved() const { return removed_; }
    const std::shared_ptr<KMovieClip>& view() const { return view_; }

private:
    void remove();

    std::weak_ptr<KGameSprite> person_;
    pf::gpu::EventListenerId dieId_{}, hpId_{};
    std::shared_ptr<KMovieClip> view_;
    std::uint32_t color_ = kRed;
    double fraction_ = 1;
    bool removed_ = false;
};
