// Util's display-tree helpers and CPU bitmaps.
#include <sys/utsname.h>

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/LayerElements.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Point.h"
#include "platform/gpu/Rectangle.h"

namespace {

// Folds only the ASCII letters A to Z, whatever the locale, which is enough for the plain names
// osOfDescription looks for.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Bilinear sample of straight-alpha RGBA at (x, y) in pixel centres.
std::array<double, 4> sample(const pf::gpu::BitmapData& bd, double x, double y) {
    // The bitmap must not be empty: a width of 0 would put the upper bound of the clamp below its
    // lower one. resizeBitmap checks this before it samples.
    const int w = bd.width(), h = bd.height();
    // Subtracting 0.5 turns a position in pixel centres into an index, and the clamp repeats the
    // edge pixel beyond the image. With w = 4, x = 4.2 becomes 3.7 and then 3.
    x = std::clamp(x - 0.5, 0.0, double(w - 1));
    y = std::clamp(y - 0.5, 0.0, double(h - 1));
    const int x0 = int(x), y0 = int(y);
    // In the last column or row the neighbour falls back to the pixel itself, so `at` does not
    // read past the buffer.
    const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
    const double fx = x - x0, fy = y - y0;
    const std::vector<std::uint8_t>& px = bd.pixels();
    std::array<double, 4> out{};
    for (int c = 0; c < 4; ++c) {
        auto at = [&](int xx, int yy) { return double(px[(std::size_t(yy) * w + xx) * 4 + c]); };
        out[c] = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
    }
    return out;
}

}  // namespace

// A direct child beats a deeper match; after that the branches are searched depth first, starting
// with the last child. `d` itself is not compared with the name. The raw pointer returned does not
// keep the object alive.
pf::gpu::DisplayObject* Util::findDisplayByName(pf::gpu::DisplayObject* d, std::string_view findName) {
    auto* container = dynamic_cast<pf::gpu::DisplayObjectContainer*>(d);
    if (!container) return nullptr;
    if (auto child = container->getChildByName(findName)) return child.get();
    const auto& children = container->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (pf::gpu::DisplayObject* found = findDisplayByName(it->get(), findName)) return found;
    return nullptr;
}

// Depth-first search that asks a clip's own frame table before its children. The result pairs the
// stored position "o" with "dc", the clip whose table held the key, which may lie far below the
// object passed in. Null means no match.
pf::Value Util::getPointByName(pf::gpu::DisplayObject* dc, std::string_view key) {
    if (!dc) return pf::Value::null();
    if (auto* mc = dynamic_cast<KMovieClip*>(dc)) {
        const pf::Value table = mc->mcObj().get("frameInfo");
        if (auto infos = table.asObject()) {
            for (const auto& [frame, info] : *infos) {
                const pf::Value position = KMovieClip::positionsOf(info);
                if (position.isObject() && position.has(key))
                    return pf::Value::object({{"o", position.get(key)}, {"dc", pf::Value(mc->sharedFromThis())}});
            }
        }
    }
    auto* container = dynamic_cast<pf::gpu::DisplayObjectContainer*>(dc);
    if (!container) return pf::Value::null();
    // Walks a copy of the list, last child first, the same order as in findDisplayByName.
    const auto children = container->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        pf::Value found = getPointByName(it->get(), key);
        if (!found.isNull()) return found;
    }
    return pf::Value::null();
}

// Draws into the canvas passed in and hands the same one back; a new one is made only when `c` is
// null.
std::shared_ptr<KShap> Util::getDrawCanvas(const pf::Value& arr, std::shared_ptr<KShap> c) {
    if (!c) c = std::make_shared<KShap>();
    c->draw(arr);
    return c;
}

void Util::disposeDisplay(const std::shared_ptr<pf::gpu::DisplayObject>& d) {
    if (!d) return;
    d->removeFromParent();
    d->dispose();
}

void Util::clearDisposeDisplay(pf::gpu::DisplayObjectContainer* d) {
    if (!d) return;
    // Counting down keeps the indexes still to be visited valid, since removing the last child
    // does not shift the ones before it.
    for (int i = d->numChildren() - 1; i >= 0; --i) {
        // This shared pointer keeps the child alive between its removal and dispose().
        std::shared_ptr<pf::gpu::DisplayObject> child = d->getChildAt(i);
        // Removal and disposal have separate try blocks, so a child that fails to detach is still
        // disposed and the loop goes on to the next one.
        try {
            d->removeChild(child.get());
        } catch (const std::exception& e) {
            Util::log(std::string("clearDisposeDisplay2:") + e.what(), 0);
        }
        try {
            if (child) child->dispose();
        } catch (const std::exception& e) {
            Util::log(std::string("clearDisposeDisplay:") + e.what(), 0);
        }
    }
}

// Puts d1 directly above or below d2 in d2's parent. If d1 comes from elsewhere, its corners are
// carried over through global coordinates first, so that it keeps its place and size on screen.
void Util::setDisplayDepth(const std::shared_ptr<pf::gpu::DisplayObject>& d1, pf::gpu::DisplayObject* d2,
                           bool isFront) {
    if (!d1 || !d2 || !d2->parent()) return;
    pf::gpu::DisplayObjectContainer* target = d2->parent();
    if (d1->parent() != target) {
        // The signs are read before setWidth and setHeight change the scale, and multiplied back
        // in afterwards to keep a mirrored object mirrored.
        const double signX = d1->scaleX() < 0 ? -1 : 1;
        const double signY = d1->scaleY() < 0 ? -1 : 1;
        pf::gpu::Point a{d1->x(), d1->y()};
        pf::gpu::Point b{d1->x() + d1->width(), d1->y() + d1->height()};
        if (pf::gpu::DisplayObjectContainer* from = d1->parent()) {
            a = from->localToGlobal(a);
            b = from->localToGlobal(b);
        }
        a = target->globalToLocal(a);
        b = target->globalToLocal(b);
        d1->setX(a.x);
        d1->setY(a.y);
        d1->setWidth(b.x - a.x);
        d1->setHeight(b.y - a.y);
        d1->setScaleX(d1->scaleX() * signX);
        d1->setScaleY(d1->scaleY() * signY);
    }
    int index = target->getChildIndex(d2);
    // The index is counted as if d1 had already left the list. With [d1, x, d2] d2 moves from 2 to
    // 1, and isFront inserts at 2, giving [x, d2, d1].
    if (d1->parent() == target && target->getChildIndex(d1.get()) < index) --index;
    target->addChildAt(d1, index + (isFront ? 1 : 0));
}

pf::gpu::Point Util::getPointByOtherDisplay(const pf::gpu::DisplayObject& d, const pf::gpu::Point& p,
                                            const pf::gpu::DisplayObject& d2) {
    return d2.globalToLocal(d.localToGlobal(p));
}

std::string Util::osOfDescription(std::string_view description) {
    const std::string os = lower(description);
    // The order decides when several names occur: a text with both "iPhone" and "Mac OS" gives
    // "iphone".
    for (const char* name : {"linux", "windows", "iphone", "mac os"})
        if (os.find(name) != std::string::npos) return name;
    return "windows";
}

std::string Util::getCurrOS() {
    // The system is asked once, on the first call, and the answer is kept for the life of the
    // process.
    static const std::string os = [] {
        utsname info{};
        return osOfDescription(uname(&info) == 0 ? info.sysname : "");
    }();
    return os;
}

std::shared_ptr<pf::gpu::BitmapData> Util::cutEmptyImage(const std::shared_ptr<pf::gpu::BitmapData>& bd,
                                                         pf::gpu::Rectangle* retR) {
    if (!bd || bd->isEmpty()) return nullptr;
    // The bounds start inside out, so the first non-zero pixel sets all four. If none is found,
    // `right` stays at -1, which is the test for a blank image below.
    int left = bd->width(), top = bd->height(), right = -1, bottom = -1;
    for (int y = 0; y < bd->height(); ++y)
        for (int x = 0; x < bd->width(); ++x)
            if (bd->getPixel32(x, y) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return nullptr;
    // Both bounds are inclusive, hence the + 1: columns 3 to 5 give a width of 3.
    const int w = right - left + 1, h = bottom - top + 1;
    auto out = std::make_shared<pf::gpu::BitmapData>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out->setPixel32(x, y, bd->getPixel32(left + x, top + y));
    if (retR) *retR = pf::gpu::Rectangle{double(left), double(top), double(w), double(h)};
    return out;
}

std::shared_ptr<pf::gpu::BitmapData> Util::resizeBitmap(const std::shared_ptr<pf::gpu::BitmapData>& bd, double scale,
                                                        const Size* fWH, const pf::gpu::Point* position) {
    if (!bd || bd->isEmpty()) return nullptr;
    if (fWH) {
        // The canvas is twice fWH in each direction, with the bitmap centred on it and then moved
        // by `position`. Parts that fall outside are cut off.
        const int cw = int(fWH->w * 2), ch = int(fWH->h * 2);
        if (cw <= 0 || ch <= 0) return nullptr;
        auto canvas = std::make_shared<pf::gpu::BitmapData>(cw, ch);
        int ox = cw / 2 - bd->width() / 2, oy = ch / 2 - bd->height() / 2;
        if (position) {
            ox += int(std::lround(position->x));
            oy += int(std::lround(position->y));
        }
        for (int y = 0; y < bd->height(); ++y)
            for (int x = 0; x < bd->width(); ++x)
                if (x + ox >= 0 && y + oy >= 0 && x + ox < cw && y + oy < ch)
                    canvas->setPixel32(x + ox, y + oy, bd->getPixel32(x, y));
        if (scale == 1) return canvas;
        // Without fWH the call takes the plain scaling path below, so it recurses just once.
        return resizeBitmap(canvas, scale);
    }
    // At scale 1 the caller gets the same bitmap back, not a copy, so changes to the result also
    // change the source.
    if (scale == 1) return bd;
    const double w = std::floor(bd->width() * scale), h = std::floor(bd->height() * scale);
    // The negated comparisons also reject a NaN scale, which `w < 1` would let through.
    if (!(w >= 1) || !(h >= 1) || w > 16384 || h > 16384) return nullptr;
    auto out = std::make_shared<pf::gpu::BitmapData>(int(w), int(h));
    std::vector<std::uint8_t>& px = out->pixels();
    for (int y = 0; y < int(h); ++y)
        for (int x = 0; x < int(w); ++x) {
            // Maps the centre of the target pixel back to the source. At scale 2, x = 1 gives
            // 0.75, which `sample` reads as three parts of pixel 0 and one part of pixel 1.
            std::array<double, 4> c = sample(*bd, (x + 0.5) / scale, (y + 0.5) / scale);
            for (int k = 0; k < 4; ++k)
                px[(std::size_t(y) * int(w) + x) * 4 + k] = std::uint8_t(std::lround(std::clamp(c[k], 0.0, 255.0)));
        }
    return out;
}

std::shared_ptr<pf::gpu::BitmapData> Util::getWaterBitmapData(int _w, int _h, int wn) {
    auto out = std::make_shared<pf::gpu::BitmapData>(std::max(_w, 1), std::max(_h, 1));
    // Each of the wn waves takes two bands, one running forward and one back: _h = 200 with wn = 2
    // gives bands of 50 rows.
    const double band = wn > 0 ? double(_h) / (2.0 * wn) : double(_h);
    // The gradient runs from red at ratio 55 to blue at ratio 200 over one
    // band and is mirrored into the next.
    for (int y = 0; y < out->height(); ++y) {
        // Folds the position into 0 to 1 and back. With bands of 50, row 49 gives 0.99 and row 50
        // gives 1.01, folded to 0.99, so the bands join without a jump.
        double f = std::fmod((y + 0.5) / band, 2.0);
        if (f > 1) f = 2 - f;
        const double ratio = f * 255;
        const double t = std::clamp((ratio - 55) / (200 - 55), 0.0, 1.0);
        const auto r = std::uint32_t(std::lround(255 * (1 - t)));
        const auto b = std::uint32_t(std::lround(255 * t));
        for (int x = 0; x < out->width(); ++x) out->setPixel32(x, y, 0xFF000000u | (r << 16) | b);
    }
    return out;
}
