/*
 * Adapts display objects in place from design-stage coordinates to the visible part of the stage.
 * The three helpers share one input, the design and visible sizes that stage() reads afresh on
 * each call, and keep no state between calls. Since each reads the object's current position or
 * scale and writes the result back, a second call on the same object adapts it again, so callers
 * apply a helper once per layout.
 */
#include "ui/Tool_View.h"

#include "bundle/layers/LayerManager.h"
#include "core/Config.h"
#include "platform/classic/DisplayObjectContainer.h"
#include "platform/gpu/DisplayObjectContainer.h"

namespace {

struct Stage {
    double W, H, Wv, Hv;
};

Stage stage() {
    auto [wv, hv] = Config::visibleSize();
    return {static_cast<double>(Config::stageW), static_cast<double>(Config::stageH), wv, hv};
}

}  // namespace

void Tool_View::适配one(pf::classic::DisplayObject* spr) {
    if (!spr || !LayerManager::fit) return;
    const Stage s = stage();
    const double sx = s.Wv / s.W, sy = s.Hv / s.H;
    // Scales the distance from the centre: with W 1280 and Wv 960, sx is 0.75 and x 240 becomes
    // 640 - 400 * 0.75 = 340.
    spr->setX(s.W / 2 - (s.W / 2 - spr->x()) * sx);
    spr->setY(s.H / 2 - (s.H / 2 - spr->y()) * sy);
    if (auto* parent = spr->parent()) {
        // Bounds are taken after the move, in the parent's space, so this tests the new right
        // edge.
        const pf::gpu::Rectangle b = spr->getBounds(parent);
        if (b.x + b.width > s.Wv) spr->setX(spr->x() - spr->width() * (1 - sx));
    }
}

void Tool_View::适配宽高(pf::gpu::DisplayObject* obj) {
    if (!obj) return;
    const Stage s = stage();
    const double dw = s.W - s.Wv, dh = s.H - s.Hv;
    if (dw == dh) return;
    // The axis that lost less is enlarged: with Wv 960 of 1280 and full height, scaleY is divided
    // by 0.75 and grows by a third.
    if (dw > dh) obj->setScaleY(obj->scaleY() / (s.Wv / s.W));
    else obj->setScaleX(obj->scaleX() / (s.Hv / s.H));
}

void Tool_View::on适配区域(pf::gpu::DisplayObjectContainer* container) {
    if (!container) return;
    if (Config::TypeFit != 2) {
        Config::Log("不需要适配");
        return;
    }
    const Stage s = stage();
    // Snapshot: moving a child never changes the list, but stay safe.
    const auto children = container->children();
    for (const auto& child : children) {
        const pf::gpu::Rectangle b = child->getBounds(container);
        const double right = b.x + b.width, bottom = b.y + b.height;
        const bool left = b.x < kEdge, rightEdge = right > s.W - kEdge;
        const bool top = b.y < kEdge, bottomEdge = bottom > s.H - kEdge;
        // 0 "中", -1 "左"/"上", 1 "右"/"下".
        const int h = left == rightEdge ? 0 : (left ? -1 : 1);
        // Touching both opposite edges counts the same as touching neither: the child is centred
        // on that axis.
        const int v = top == bottomEdge ? 0 : (top ? -1 : 1);
        if (h == 0 && v == 0 && child->x() == 0 && child->y() == 0) {
            // A full-screen background: stretched along the cut axis.
            const double rw = Config::deviceWidth / s.W, rh = Config::deviceHeight / s.H;
            if (rw < rh) child->setScaleX(child->scaleX() * (s.Wv / s.W));
            else if (rw > rh) child->setScaleY(child->scaleY() * (s.Hv / s.H));
            continue;
        }
        // Keeps the distance between the child's origin and its bounds, so a pivot or inner offset
        // survives the move.
        const double offX = child->x() - b.x, offY = child->y() - b.y;
        double nx = b.x, ny = b.y;
        // Keeps the design margin: with W 1280 and Wv 960, a 60-wide child ending at 1260 keeps
        // its 20 and lands at 960 - 20 - 60 = 880.
        if (h == 1) nx = s.Wv - (s.W - right) - b.width;
        else if (h == 0) nx = s.Wv / 2 + (b.x + b.width / 2 - s.W / 2) - b.width / 2;
        if (v == 1) ny = s.Hv - (s.H - bottom) - b.height;
        else if (v == 0) ny = s.Hv / 2 + (b.y + b.height / 2 - s.H / 2) - b.height / 2;
        child->setX(nx + offX);
        child->setY(ny + offY);
    }
}
