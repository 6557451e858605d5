#pragma once
// FillItem: one part of the colour-fill picture that the child colours. The
// part is drawn as an outline (dark strokes on paper or on nothing); its
// region is what the outline encloses: the pixels that cannot be reached
// from the picture's border without crossing ink. The region is worked out
// once, from the part's own pixels, into a white mask that lies beneath the
// outline; colouring the part tints that mask, so a fill shows in the next
// frame drawn, stays inside the outline and leaves the strokes as they are.
//
// Anti-aliased stroke edges are partly transparent or partly light; any
// pixel with even a little ink counts as a wall (`kInkWall`), and walls are
// followed with four neighbours only, so a fill never slips through the
// soft corner pixels of a diagonal stroke. The mask also takes the wall
// pixels that touch the region, so the inner soft edge of a stroke blends
// with the fill rather than with the paper.
//
// A part that encloses nothing (a plain shape) is tinted as a whole.
#include <cstdint>
#include <memory>

#include "platform/gpu/Rectangle.h"
#include "platform/gpu/Sprite.h"

namespace pf::gpu {
class BitmapData;
}

class FillItem : public pf::gpu::Sprite {
public:
    // Ink (alpha × darkness, 0 to 1) from which a pixel walls a region in.
    static constexpr double kInkWall = 0.08;

    // Wraps `part` in its place (position, index, name) and works out its region.
    static std::shared_ptr<FillItem> wrap(const std::shared_ptr<pf::gpu::DisplayObject>& part);
    // The region mask of an outline picture: opaque white where the fill
    // goes, transparent elsewhere; null when the outline encloses nothing.
    static std::shared_ptr<pf::gpu::BitmapData> regionMask(const pf::gpu::BitmapData& outline);

    // Colours the part (0xRRGGBB).
    void fill(std::uint32_t rgb);
    std::uint32_t color() const { return color_; }
    bool filled() const { return filled_; }
    const std::shared_ptr<pf::gpu::DisplayObject>& part() const { return part_; }
    // The fill layer beneath the outline, or null for a plain shape.
    const std::shared_ptr<pf::gpu::DisplayObject>& region() const { return region_; }

    std::string_view className() const override { return "FillItem"; }

private:
    FillItem() = default;

    std::shared_ptr<pf::gpu::DisplayObject> part_;
    std::shared_ptr<pf::gpu::DisplayObject> region_;
    std::uint32_t color_ = 0xFFFFFF;
    bool filled_ = false;
};
