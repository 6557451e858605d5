/*
 * Makes a drawn outline colourable by placing a white mask of its enclosed area beneath it. wrap
 * draws the part to a bitmap, regionMask floods that bitmap from the border to find what is
 * enclosed, and fill later only tints and shows the result. When no mask can be made, region_
 * stays null and fill tints the part itself.
 */
#include "lesson/FillItem.h"

#include <algorithm>
#include <vector>

#include "bundle/tools/Tool_SpriteUtils.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Matrix.h"
#include "platform/gpu/Texture.h"

namespace {

// Reads four bytes as red, green, blue, alpha. Opaque grey 230 gives about 0.098 and is a wall at
// kInkWall 0.08; opaque grey 240 gives about 0.059 and stays open.
double ink(const std::uint8_t* p) {
    const double alpha = p[3] / 255.0;
    const double luma = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
    return alpha * (1 - luma);
}

}  // namespace

// Sorts pixels into open and wall, floods the open ones from the border, then keeps what the flood
// missed. In a 5 by 5 picture with a closed 3 by 3 ring of ink, the centre pixel stays Open; the
// mask takes it and the four ring pixels beside it, but not the ring's corners.
std::shared_ptr<pf::gpu::BitmapData> FillItem::regionMask(const pf::gpu::BitmapData& outline) {
    const int w = outline.width(), h = outline.height();
    if (w <= 0 || h <= 0) return nullptr;
    const auto& px = outline.pixels();
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    enum : std::uint8_t { Open, Wall, Outside };
    std::vector<std::uint8_t> kind(n);
    for (std::size_t i = 0; i < n; ++i) kind[i] = ink(&px[i * 4]) >= kInkWall ? Wall : Open;

    // Everything open that the border reaches is outside the outline.
    std::vector<std::size_t> stack;
    auto seed = [&](int x, int y) {
        const std::size_t i = static_cast<std::size_t>(y) * w + x;
        if (kind[i] != Open) return;
        // Marked when pushed, not when popped, so a pixel enters the stack at most once and the
        // corners, seeded from two sides, do no harm.
        kind[i] = Outside;
        stack.push_back(i);
    };
    for (int x = 0; x < w; ++x) seed(x, 0), seed(x, h - 1);
    for (int y = 0; y < h; ++y) seed(0, y), seed(w - 1, y);
    while (!stack.empty()) {
        const std::size_t i = stack.back();
        stack.pop_back();
        const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
        if (x > 0) seed(x - 1, y);
        if (x + 1 < w) seed(x + 1, y);
        if (y > 0) seed(x, y - 1);
        if (y + 1 < h) seed(x, y + 1);
    }

    auto mask = std::make_shared<pf::gpu::BitmapData>(w, h);
    bool any = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            bool in = kind[i] == Open;
            if (kind[i] == Wall) {
                // The stroke's inner edge: a wall pixel beside the region.
                in = (x > 0 && kind[i - 1] == Open) || (x + 1 < w && kind[i + 1] == Open) ||
                     (y > 0 && kind[i - w] == Open) || (y + 1 < h && kind[i + w] == Open);
            }
            if (!in) continue;
            mask->setPixel32(x, y, 0xFFFFFFFF);
            any = any || kind[i] == Open;
        }
    return any ? mask : nullptr;
}

std::shared_ptr<FillItem> FillItem::wrap(const std::shared_ptr<pf::gpu::DisplayObject>& part) {
    std::shared_ptr<FillItem> item(new FillItem());
    item->part_ = part;
    const pf::gpu::Rectangle bounds = part->getBounds(part.get());
    // The bounds and the bitmap are both taken before the part moves into the item; the part's
    // matrix is read after the move, when it is relative to the item.
    auto outline = Tool_SpriteUtils::onDrawToBitmapData(*part);
    Tool_SpriteUtils::onAddchild_ChangeParent(item, part);
    if (!outline) return item;
    auto mask = regionMask(*outline);
    if (!mask) return item;
    auto texture = pf::gpu::Texture::fromBitmapData(mask);
    if (!texture) return item;
    auto region = std::make_shared<pf::gpu::Image>(texture);
    // The mask is drawn in the part's own space, where its bounds begin; the
    // part keeps its own scale (the screen fit scales each child) and turn
    // inside the item, so the region takes the same transform, or a fitted
    // part would be coloured off its outline.
    pf::gpu::Matrix place = pf::gpu::Matrix::translation(bounds.x, bounds.y);
    place.concat(part->transformationMatrix());
    region->setTransformationMatrix(place);
    // Hidden until the first fill, so an uncoloured part looks as it did before wrapping.
    region->setVisible(false);
    region->setTouchable(false);
    item->addChildAt(region, 0);
    item->region_ = region;
    return item;
}

void FillItem::fill(std::uint32_t rgb) {
    color_ = rgb & 0xFFFFFF;
    filled_ = true;
    // The cast gives null for a null region_ too, which leads plain shapes to the tint below.
    // Filling again replaces the earlier colour.
    if (auto* region = dynamic_cast<pf::gpu::Image*>(region_.get())) {
        region->setColor(color_);
        region->setVisible(true);
        return;
    }
    Tool_SpriteUtils::changeColor(part_.get(), color_);
}
