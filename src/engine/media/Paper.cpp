// Sheet and fold geometry of the page-turning book.
#include "engine/media/Paper.h"

#include <cmath>
#include <numbers>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Texture.h"

using pf::gpu::DisplayObject;
using pf::gpu::Point;

namespace {
constexpr double kPi = std::numbers::pi;
bool isNumber(double v) { return !std::isnan(v); }
// Clamps p to the circle of the given radius around from, keeping its direction. With from (0, 0),
// p (30, 40) and radius 25 the distance is 50, so the result is (15, 20).
Point towards(const Point& from, const Point& p, double radius) {
    const double d = std::hypot(p.x - from.x, p.y - from.y);
    if (d <= radius || d == 0) return p;
    return {from.x + (p.x - from.x) * radius / d, from.y + (p.y - from.y) * radius / d};
}
}  // namespace

// ----- corner constraint -----

void LimitPoint::setSize(double wid, double hei, const Point& initPoint) {
    _point = {};
    width = wid;
    height = hei;
    // These ends are laid out for isTop false. changeTo swaps them together with the flag, so
    // bPoint stays the gutter end on the dragged corner's own edge and tPoint the opposite one.
    tPoint = {Op.x, Op.y - hei / 2};
    bPoint = {Op.x, Op.y + hei / 2};
    dia = std::sqrt(wid * wid + hei * hei);
    update(initPoint.x, initPoint.y);
}

void LimitPoint::changeTo(const std::string& where) {
    // Acts only on a real change of edge, because swapping twice for the same edge would put the
    // ends out of step with isTop.
    if ((where == "top" && !isTop) || (where == "bottom" && isTop)) {
        std::swap(tPoint, bPoint);
        isTop = !isTop;
    }
}

// With width 300, height 400, the gutter from (0, 0) to (0, 400) and a bottom corner, a request
// for (300, 500) lies beyond the edge. Its distance from (0, 0) is about 583, the limit is 500,
// and the point becomes about (257, 429).
void LimitPoint::update(double x, double y) {
    Point p{x, y};
    const double edge = isTop ? Op.y - height / 2 : Op.y + height / 2;
    const bool pageSide = isTop ? y >= edge : y <= edge;
    // On the page's side the corner stays within w of the gutter end on its
    // edge; beyond the edge within D of the other end.
    p = pageSide ? towards(bPoint, p, width) : towards(tPoint, p, dia);
    // For a gutter at x 0 both circles already keep x within -width to width, so this catches
    // rounding overshoot and snaps it to the exact corner.
    if (p.x < -width) {
        p = {-width, edge};
    } else if (p.x > width) {
        p = {width, edge};
    }
    _point = p;
}

// ----- faces -----

std::shared_ptr<Page> Page::create(std::shared_ptr<DisplayObject> pa, std::shared_ptr<DisplayObject> pb, double w,
                                   double h) {
    auto page = std::make_shared<Page>();
    page->pa = std::move(pa);
    page->pb = std::move(pb);
    page->wid = w;
    page->hei = h;
    page->c_mc1 = std::make_shared<pf::gpu::Sprite>();
    page->c_mc2 = std::make_shared<pf::gpu::Sprite>();
    page->addChild(page->c_mc1);
    page->addChild(page->c_mc2);
    if (page->pa) page->c_mc1->addChild(page->pa);
    if (page->pb) page->c_mc2->addChild(page->pb);
    page->target = page->c_mc2;
    return page;
}

// Left codes make c_mc1 the moving container, right codes c_mc2. Each face is offset so that its
// container's origin is the dragged corner, which lets Paper place the container at the corner
// point and rotate it there.
void Page::setCor(const std::string& code) {
    auto place = [](const std::shared_ptr<DisplayObject>& d, double x, double y) {
        if (!d) return;
        d->setX(x);
        d->setY(y);
    };
    const double w = wid, h = hei;
    std::shared_ptr<pf::gpu::Sprite> other;
    if (code == "TL") {
        place(pa, -w, 0);
        place(pb, -w, 0);
        target = c_mc1;
        targetPoint = {-w, 0};
        other = c_mc2;
        other->setX(0);
        other->setY(0);
    } else if (code == "TR") {
        place(pa, 0, 0);
        c_mc1->setX(0);
        c_mc1->setY(0);
        place(pb, 0, 0);
        target = c_mc2;
        targetPoint = {w, 0};
        other = c_mc1;
    } else if (code == "BL") {
        place(pa, -w, -h);
        place(pb, -w, 0);
        target = c_mc1;
        targetPoint = {-w, h};
        other = c_mc2;
        other->setX(0);
        other->setY(0);
    } else {
        place(pa, 0, 0);
        place(pb, 0, -h);
        target = c_mc2;
        targetPoint = {w, h};
        other = c_mc1;
        other->setX(0);
        other->setY(0);
    }
    other->setRotation(0);
    addChild(target);  // the moving container above the other
}

void Page::updateRotation(double x, double y) {
    // For a rest corner (300, 400) and a corner at (0, 100) the differences are 300 and 300, so
    // angle is pi/4 and the face turns by pi/2. When both points coincide, atan2(0, 0) gives 0 and
    // the face is unturned.
    angle = std::atan2(targetPoint.y - y, targetPoint.x - x);
    _rotation = 2 * angle;
    target->setRotation(_rotation);
}

// The new face is parented but not positioned; the offsets for the current corner are given only
// by setCor.
void Page::setPageA(std::shared_ptr<DisplayObject> a) {
    if (pa) pa->removeFromParent();
    pa = std::move(a);
    if (pa) c_mc1->addChild(pa);
}

void Page::setPageB(std::shared_ptr<DisplayObject> b) {
    if (pb) pb->removeFromParent();
    pb = std::move(b);
    if (pb) c_mc2->addChild(pb);
}

void Page::flush_pa() {
    if (pa) c_mc1->addChild(pa);
}

void Page::flush_pb() {
    if (pb) c_mc2->addChild(pb);
}

// ----- the sheet -----

std::shared_ptr<pf::gpu::Texture> Paper::alignTexture() {
    if (AlignT) return AlignT;
    auto bitmap = std::make_shared<pf::gpu::BitmapData>(50, 100, 0x00000000);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 50; ++x) {
            // Tests pixel centres against a disc of radius 50 centred at (50, 50), the middle of
            // the bitmap's right side. Pixel (0, 49) gives 2450.5 and is filled; pixel (0, 0)
            // gives 4900.5 and stays transparent.
            const double dx = x + 0.5 - 50, dy = y + 0.5 - 50;
            if (dx * dx + dy * dy <= 2500) bitmap->setPixel32(x, y, 0xFFFF0000);
        }
    }
    // The picture is kept for a lost context; without a drawing context the
    // sheet still lays out on a texture of the same size.
    AlignT = pf::gpu::Texture::fromBitmapData(bitmap);
    if (!AlignT) AlignT = std::make_shared<pf::gpu::ConcreteTexture>(50, 100);
    return AlignT;
}

std::shared_ptr<Paper> Paper::create(std::shared_ptr<DisplayObject> pa, std::shared_ptr<DisplayObject> pb, double w,
                                     double h) {
    auto paper = std::make_shared<Paper>();
    paper->w = w;
    paper->h = h;
    const double D = std::sqrt(w * w + h * h);
    paper->img = std::make_shared<pf::gpu::Image>(alignTexture());
    // The pivot is the middle of the half disc's straight side, so moving and rotating the image
    // moves that side as the fold line.
    paper->img->setPivotX(50);
    paper->img->setPivotY(50);
    // Scales the half disc to radius D. No two points of a page are further apart than its
    // diagonal, so from a fold point on the page's edge the mask reaches the whole page on its
    // side.
    paper->img->setWidth(D);
    paper->img->setHeight(2 * D);
    paper->img->setTouchable(false);
    paper->addChild(paper->img);
    // The gutter's middle must be set first, since setSize derives both gutter ends from it.
    paper->lp.O({0, h / 2});
    paper->lp.setSize(w, h, {0, 0});
    paper->pageMC = Page::create(std::move(pa), std::move(pb), w, h);
    paper->pageMC->setMask(paper->img);
    paper->addChild(paper->pageMC);
    paper->setCor("BR");
    return paper;
}

void Paper::setCor(const std::string& code) {
    currentCor = code;
    pageMC->setCor(code);
    targetPage = pageMC->_target();
    const bool top = code == "TL" || code == "TR";
    currentDir = code == "TR" || code == "BR" ? "right" : "left";
    if (top) {
        // The mask's pivot rides on the dragged corner's horizontal edge. draw changes only its x
        // and rotation, so its y has to be set here.
        img->setY(0);
        lp.changeTo("top");
    } else {
        lp.changeTo("bottom");
        img->setY(h);
    }
    // The rest pose: the mask covers the sheet's own page and the moving
    // face lies outside it.
    double maskX = 0, maskRotation = kPi, targetX = -w, targetRotation = 0;
    if (code == "TL") {
        maskX = -w;
        targetRotation = 1;
    } else if (code == "BL") {
        maskRotation = 0;
        targetX = w;
    }
    img->setX(maskX);
    img->setRotation(maskRotation);
    targetPage->setX(targetX);
    targetPage->setRotation(targetRotation);
}

void Paper::Update(const Point& point) {
    lp.update(point.x, point.y);
    draw(lp.point());
}

void Paper::close() {
    lp.close();
    draw(lp.point());
}

// maskX is where the fold crosses the corner's edge, the point equally far from P and the rest
// corner. For "BR" with w 300, h 400 and P (0, 100), angle is pi/4 and s is 1, so maskX is 300 -
// 300 / 1 = 0; (0, 400) is 300 away from both.
void Paper::draw(const Point& P) {
    targetPage->setX(P.x);
    targetPage->setY(P.y);
    pageMC->updateRotation(P.x, P.y);
    const double angle = pageMC->angle;
    const double s = std::sin(2 * angle);
    const bool sUsable = s != 0 && isNumber(s);
    double maskX = 0, maskRotation = angle;
    if (currentCor == "BR") {
        // With P on the edge the quotient would be 0 / 0, so the midpoint is used: w 300 and P.x
        // 100 give 200.
        maskX = sUsable ? w - (h - P.y) / s : w - (w - P.x) / 2;
    } else if (currentCor == "TR") {
        maskX = sUsable ? w + P.y / s : w - (w - P.x) / 2;
    } else if (currentCor == "TL") {
        // Must come before the sUsable test: in doubles the sine of 2 * kPi is a tiny nonzero
        // number, and the division would put the fold at -w instead of the midpoint. With w 300
        // and P.x 100 the midpoint is -100.
        if (angle == kPi) {
            maskX = P.x + (-w - P.x) / 2;
        } else if (sUsable) {
            maskX = P.y / s - w;
        } else {
            // Reached when P is the rest corner, where angle is 0. The half turn makes the mask
            // cover everything right of -w, so the flat sheet stays visible.
            maskX = -w;
            maskRotation = kPi;
        }
    } else {
        if (angle == kPi) {
            maskX = P.x + (-w - P.x) / 2;
        } else if (sUsable) {
            maskX = -w - (h - P.y) / s;
        } else {
            maskX = -w;
            maskRotation = kPi;
        }
    }
    img->setX(maskX);
    img->setRotation(maskRotation);
}

void Paper::start() {
    // The pose is drawn before the sheet is made visible, so the previous one does not show.
    close();
    setVisible(true);
}

void Paper::show() {
    setVisible(true);
    img->setVisible(true);
}

void Paper::hide() {
    setVisible(false);
    img->setVisible(false);
}

std::shared_ptr<DisplayObject> Paper::page() const {
    return targetPage && targetPage->numChildren() ? targetPage->getChildAt(0) : nullptr;
}

int Paper::changedPageNum() {
    const double x = lp.point().x;
    // Within 3 units counts as reaching the edge. From "right", reads at -w give 1 and then 0, and
    // a later read at w gives -1. Positions in between leave MemoryDir alone.
    if (std::abs(x + w) < 3) {
        if (MemoryDir == "right") {
            MemoryDir = "left";
            return 1;
        }
        return 0;
    }
    if (std::abs(x - w) < 3) {
        if (MemoryDir == "left") {
            MemoryDir = "right";
            return -1;
        }
        return 0;
    }
    return 0;
}
