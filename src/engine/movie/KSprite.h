#pragma once
// KSprite: the engine's container on the GPU display tree. It can clip its
// children to a rectangle through one quad it owns and uses as its mask
// (made on the first rectangle, moved and resized by later ones, disposed
// when the clip is removed), and offers flatten/unflatten, which the scene
// and the clips call on still content: flatten stops a display that can
// stop (its nested movies too); nothing is cached or drawn.
#include <memory>
#include <optional>

#include "platform/gpu/Quad.h"
#include "platform/gpu/Rectangle.h"
#include "platform/gpu/Sprite.h"

class KSprite : public pf::gpu::Sprite {
public:
    KSprite();
    ~KSprite() override;

    void dispose() override;

    // Null removes the clip and frees the mask quad.
    void clipRect(const std::optional<pf::gpu::Rectangle>& rect);
    const std::optional<pf::gpu::Rectangle>& clipRect() const { return clipRect_; }
    // The mask quad while a clip rectangle is set.
    const std::shared_ptr<pf::gpu::Quad>& maskQuad() const { return maskQuad_; }

    // Stops the display and its nested movies when it can stop; a failure
    // of the stop is swallowed.
    void flatten();
    void unflatten() {}

    std::string_view className() const override { return "KSprite"; }

protected:
    // Displays that can stop (movie clips) answer here; flatten calls it.
    virtual void stopForFlatten() {}

private:
    std::optional<pf::gpu::Rectangle> clipRect_;
    std::shared_ptr<pf::gpu::Quad> maskQuad_;
};
