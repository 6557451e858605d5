// The nine-slice cut of a UI symbol's image and its slice step.
#include <algorithm>
#include <cmath>

#include "engine/media/KUI.h"
#include "engine/movie/LayerElements.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Mesh.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/SubTexture.h"
#include "platform/gpu/Texture.h"

using pf::gpu::DisplayObject;
using pf::gpu::Rectangle;
using pf::gpu::Texture;

namespace {
// Ascending numeric order, each boundary cut to a whole number.
std::vector<double> boundaries(const pf::Value& list) {
    std::vector<double> out;
    // Anything but an array leaves the list empty, so that axis is not cut.
    if (auto a = list.asArray()) {
        for (std::size_t i = 0; i < a->length(); ++i) out.push_back(a->get(i).toNumber());
    }
    // Ascending order lets initObj9 take each slice's size as the distance from the boundary
    // before it.
    std::sort(out.begin(), out.end(), [](double x, double y) { return x < y; });
    for (double& v : out) v = pf::toInt32(v);
    return out;
}
}  // namespace

// Cuts in two passes: full-width rows at cutY, then each row into columns at cutX, filling yxArr
// one column at a time. A height of 100 with cutY 20 and 70 gives rows of 20, 50 and 30.
void KUI::initObj9() {
    const pf::Value mc = mcObj();
    if (!mc.isObject() || !mc["uiObj9"].isObject()) return;
    if (numChildren() == 0) return;
    auto image = std::dynamic_pointer_cast<KImage>(getChildAt(0));
    if (!image || !image->texture()) return;
    try {
        const std::shared_ptr<Texture> T = image->texture();
        const std::vector<double> cutY = boundaries(mc["uiObj9"]["cutY"]);
        const std::vector<double> cutX = boundaries(mc["uiObj9"]["cutX"]);
        std::vector<std::shared_ptr<Texture>> rows;
        double start = 0;
        for (double y : cutY) {
            rows.push_back(Texture::fromTexture(T, Rectangle{0, start, T->width(), y - start}));
            start = y;
        }
        // The rest below the last boundary; with no cutY this is the whole image as a single row.
        rows.push_back(Texture::fromTexture(T, Rectangle{0, start, T->width(), T->height() - start}));
        auto column = [&](double from, double width) {
            std::vector<std::shared_ptr<DisplayObject>> col;
            double y = 0;
            for (const auto& row : rows) {
                // The last column passes -1, which stands for everything right of its start.
                const double w = width < 0 ? row->width() - from : width;
                auto piece = std::make_shared<KImage>(Texture::fromTexture(row, Rectangle{from, 0, w, row->height()}));
                piece->setX(pf::toInt32(from));
                piece->setY(pf::toInt32(y));
                y += piece->height();
                addChild(piece);
                col.push_back(piece);
            }
            yxArr.push_back(std::move(col));
        };
        start = 0;
        for (double x : cutX) {
            column(start, x - start);
            start = x;
        }
        column(start, -1);
    } catch (...) {
        // A bad cut keeps what was made.
    }
    // The type follows from the number of boundaries, not from the pieces made, so resizeObj9
    // checks yxArr before it indexes. Two cuts on both axes give a grid, two on one axis alone a
    // bar; other counts give 0, and resizeObj9 then moves nothing.
    const std::size_t ny = mc["uiObj9"]["cutY"].isArray() ? mc["uiObj9"]["cutY"].asArray()->length() : 0;
    const std::size_t nx = mc["uiObj9"]["cutX"].isArray() ? mc["uiObj9"]["cutX"].asArray()->length() : 0;
    ro9Type = ny == 2 && nx == 2 ? 1 : ny == 2 && nx == 0 ? 2 : ny == 0 && nx == 2 ? 3 : 0;
    // The clip base keeps this image as its first layer's element and may
    // put it back when it composes that frame again: it stays alive and
    // hidden, and the clip base frees it with its layer elements.
    image->setVisible(false);
    removeChild(image.get());
    cutSource_ = image;
}

// Looks for a script entry whose span covers the current frame, both ends included: key "10" with
// frameNum 5 covers 10 to 15. An entry without a numeric share is passed over, and 0.5 is the
// fallback.
double KUI::centreShare() const {
    const pf::Value scripts = mcObj()["scriptObj"];
    auto entries = scripts.asObject();
    if (!entries) return 0.5;
    const int frame = std::max(0, currentFrame());
    for (const auto& [key, entry] : *entries) {
        const double first = pf::stringToNumber(key);
        const double last = first + std::max(0, entry["frameNum"].toInt32());
        // Written as a negated test so that a key that parses to NaN is skipped too.
        if (!(frame >= first && frame <= last)) continue;
        const pf::Value share = entry["o_info"]["中心缩放"];
        if (share.isNumber() && !std::isnan(share.toNumber())) return share.toNumber();
    }
    return 0.5;
}

void KUI::resizeObj9() {
    if (ro9Type == 0) return;
    // The pieces sit inside the scaled clip, so the set size is turned into local units: _w 300 at
    // scaleX 1.5 gives W 200.
    const double H = _h / scaleY(), W = _w / scaleX();
    try {
        if (ro9Type == 1) {
            if (yxArr.size() < 3 || yxArr[0].size() < 3 || yxArr[1].size() < 3 || yxArr[2].size() < 3) return;
            auto& left = yxArr[0];
            auto& centre = yxArr[1];
            auto& right = yxArr[2];
            // Measured once, before the first stretch; a later reading would take the already
            // stretched pieces. These are the smallest sizes the middle pieces are drawn at before
            // they are clipped instead.
            if (std::isnan(srcWNum)) {
                const double share = centreShare();
                srcWNum = centre[0]->width() * share;
                srcHNum = left[1]->height() * share;
            }
            // The far corners move first, because the room for the middle pieces is read from
            // their positions.
            left[2]->setY(H - left[2]->height());
            right[0]->setX(W - right[0]->width());
            double midH = std::max(3.0, left[2]->y() - left[1]->y());
            double midW = std::max(3.0, right[0]->x() - centre[0]->x());
            double clipH = kNaN, clipW = kNaN;
            // With srcHNum 25 and room for 10, the pieces are set to 25 and clipped to 10. With
            // room for 40 they stretch to 40, and clipH stays NaN, which lifts an earlier mask.
            if (midH < srcHNum) {
                clipH = midH;
                midH = srcHNum;
            }
            if (midW < srcWNum) {
                clipW = midW;
                midW = srcWNum;
            }
            for (auto* piece : {&left[1], &centre[1], &right[1]}) (*piece)->setHeight(midH);
            centre[2]->setY(left[2]->y());
            right[2]->setY(left[2]->y());
            for (auto* piece : {&centre[0], &centre[1], &centre[2]}) (*piece)->setWidth(midW);
            right[1]->setX(right[0]->x());
            right[2]->setX(right[0]->x());
            // Masks come last, since setMask copies the piece's final position and its size on a
            // side given as NaN.
            setMask(clipW, clipH, centre[1]);
            setMask(kNaN, clipH, left[1]);
            setMask(kNaN, clipH, right[1]);
            setMask(clipW, kNaN, centre[0]);
            setMask(clipW, kNaN, centre[2]);
            return;
        }
        const bool vertical = ro9Type == 2;
        // Returns a reference, so that the wrapper made below can replace the middle piece in
        // yxArr.
        auto piece = [&](int i) -> std::shared_ptr<DisplayObject>& { return vertical ? yxArr[0][i] : yxArr[i][0]; };
        if (vertical ? yxArr.empty() || yxArr[0].size() < 3 : yxArr.size() < 3) return;
        auto& last = piece(2);
        double avail;
        if (vertical) {
            last->setY(H - last->height());
            avail = last->y() - piece(1)->y();
        } else {
            last->setX(W - last->width());
            avail = last->x() - piece(1)->x();
        }
        // Wrapped on the first layout only; later calls find the wrapper in the slot and keep the
        // built size it recorded.
        if (!std::dynamic_pointer_cast<ResizeUISprite>(piece(1))) piece(1) = ResizeUISprite::create(piece(1));
        auto wrapper = std::static_pointer_cast<ResizeUISprite>(piece(1));
        // With no room left the middle is hidden rather than given a zero or negative size.
        if (avail <= 0) {
            wrapper->setVisible(false);
        } else {
            wrapper->setVisible(true);
            vertical ? wrapper->setHeight(avail) : wrapper->setWidth(avail);
        }
    } catch (...) {
        // A failed slice step keeps the pieces as they stand.
    }
}

void KUI::setMask(double width, double height, const std::shared_ptr<DisplayObject>& piece) {
    if (!piece) return;
    if (std::isnan(width) && std::isnan(height)) {
        auto found = maskCatch_.find(piece.get());
        if (found != maskCatch_.end() && piece->mask()) {
            found->second->removeFromParent();
            piece->setMask(nullptr);
        }
        return;
    }
    if (std::isnan(width)) width = piece->width();
    if (std::isnan(height)) height = piece->height();
    // One quad per piece, kept here so that it outlives its removal from the parent and can be
    // used again.
    std::shared_ptr<pf::gpu::Quad>& quad = maskCatch_[piece.get()];
    if (!quad) {
        // The quad is 1 by 1, so the scales set below are its width and height.
        quad = std::make_shared<pf::gpu::Quad>(1, 1, kMaskColor);
        quad->setTouchable(false);
    }
    quad->setX(piece->x());
    quad->setY(piece->y());
    quad->setScaleX(width);
    quad->setScaleY(height);
    // The quad becomes a sibling of the piece, which is why the piece's own x and y place it
    // correctly.
    if (auto* parent = piece->parent()) parent->addChild(quad);
    piece->setMask(quad);
}

// ----- the bar's middle piece -----

std::shared_ptr<ResizeUISprite> ResizeUISprite::create(const std::shared_ptr<DisplayObject>& d) {
    auto s = std::make_shared<ResizeUISprite>();
    s->d = d;
    // The built size is the threshold at which the setters switch between clipping and stretching.
    s->_w = s->w = d->width();
    s->_h = s->h = d->height();
    // The wrapper must join the parent before it takes d in, as that changes d's parent; d's
    // position is likewise copied before it is zeroed.
    if (auto* parent = d->parent()) parent->addChild(s);
    s->setX(d->x());
    s->setY(d->y());
    s->addChild(d);
    d->setX(0);
    d->setY(0);
    return s;
}

// Built 40 wide, a value of 30 keeps d at 40 and clips it to 30, while 60 drops the clip and
// stretches d.
void ResizeUISprite::setWidth(double value) {
    w = value;
    if (_w > value) {
        d->setWidth(_w);
        clipRect(Rectangle{0, 0, value, _h});
    } else {
        clipRect(std::nullopt);
        d->setWidth(value);
    }
}

// Works like setWidth, with the clip spanning the built width. Each setter replaces or clears the
// other's clip, so a bar drives one axis only.
void ResizeUISprite::setHeight(double value) {
    h = value;
    if (_h > value) {
        d->setHeight(_h);
        clipRect(Rectangle{0, 0, _w, value});
    } else {
        clipRect(std::nullopt);
        d->setHeight(value);
    }
}

void ResizeUISprite::color(std::uint32_t value) {
    for (int i = 0; i < numChildren(); ++i) {
        if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(getChildAt(i).get())) mesh->setColor(value);
    }
}
