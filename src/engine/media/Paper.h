#pragma once
// One sheet of the page-turning book and its geometry.
//
// Book coordinates: the origin is the top of the gutter, x grows to the
// right and y downwards; a page is w × h, the left page covers x from -w to
// 0 and the right page 0 to w; D = sqrt(w² + h²). Corner codes "TL", "TR",
// "BL", "BR" rest at (-w, 0), (w, 0), (-w, h), (w, h). Rotations are radians,
// clockwise on screen.
//
// For a wanted corner position the sheet constrains it (LimitPoint), turns
// the moving face by twice the angle from the corner P to the rest corner C
// (the mirror image over the fold, the perpendicular bisector of C and P)
// and places its fold mask so that it keeps the flat part of the sheet.
#include <memory>
#include <string>

#include "platform/gpu/Image.h"
#include "platform/gpu/Point.h"
#include "platform/gpu/Sprite.h"

namespace pf::gpu {
class Texture;
}

class LimitPoint {
public:
    // The gutter's middle; set before setSize.
    void O(const pf::gpu::Point& p) { Op = p; }
    void setSize(double wid, double hei, const pf::gpu::Point& initPoint);
    // "top" or "bottom"; other values do nothing.
    void changeTo(const std::string& where);
    void update(double x, double y);
    void close() { _point = {width, height}; }
    const pf::gpu::Point& point() const { return _point; }

    double width = 0, height = 0;
    pf::gpu::Point Op, bPoint, tPoint;
    bool isTop = false;
    double dia = 0;
    pf::gpu::Point _point;
};

// The two faces of a sheet; one container of them turns.
class Page : public pf::gpu::Sprite {
public:
    static std::shared_ptr<Page> create(std::shared_ptr<pf::gpu::DisplayObject> pa,
                                        std::shared_ptr<pf::gpu::DisplayObject> pb, double w, double h);
    void setCor(const std::string& code);
    void updateRotation(double x, double y);
    const std::shared_ptr<pf::gpu::Sprite>& _target() const { return target; }
    void setPageA(std::shared_ptr<pf::gpu::DisplayObject> a);
    void setPageB(std::shared_ptr<pf::gpu::DisplayObject> b);
    void flush_pa();
    void flush_pb();

    std::shared_ptr<pf::gpu::DisplayObject> pa, pb;
    double wid = 0, hei = 0;
    std::shared_ptr<pf::gpu::Sprite> c_mc1, c_mc2, target;
    pf::gpu::Point targetPoint;
    double angle = 0;
    double _rotation = 0;

    std::string_view className() const override { return "Page"; }
};

class Paper : public pf::gpu::Sprite {
public:
    static std::shared_ptr<Paper> create(std::shared_ptr<pf::gpu::DisplayObject> pa,
                                         std::shared_ptr<pf::gpu::DisplayObject> pb, double w, double h);
    // Switches to a corner and gives the sheet that corner's rest pose.
    void setCor(const std::string& code);
    // Constrains the point and draws the sheet for it.
    void Update(const pf::gpu::Point& point);
    void close();
    void start();
    void show();
    void hide();
    double mask_rotation() const { return img->rotation(); }
    double mask_x() const { return img->x(); }
    double mask_y() const { return img->y(); }
    // The moving face.
    std::shared_ptr<pf::gpu::DisplayObject> page() const;
    // 1 when the corner reached the left edge (first read after coming from
    // the right), -1 at the right edge (likewise), else 0. Reading it moves
    // MemoryDir.
    int changedPageNum();
    const std::shared_ptr<pf::gpu::DisplayObject>& getPageA() const { return pageMC->pa; }
    const std::shared_ptr<pf::gpu::DisplayObject>& getPageB() const { return pageMC->pb; }
    void setPageA(std::shared_ptr<pf::gpu::DisplayObject> a) { pageMC->setPageA(std::move(a)); }
    void setPageB(std::shared_ptr<pf::gpu::DisplayObject> b) { pageMC->setPageB(std::move(b)); }
    void flushPageA() { pageMC->flush_pa(); }
    void flushPageB() { pageMC->flush_pb(); }

    // The shared fold-mask texture: the left half of a disc, 50 × 100.
    static std::shared_ptr<pf::gpu::Texture> alignTexture();

    double w = 0, h = 0;
    std::shared_ptr<pf::gpu::Image> img;
    std::shared_ptr<Page> pageMC;
    LimitPoint lp;
    std::string currentCor = "BR";
    std::string currentDir = "right";
    std::shared_ptr<pf::gpu::Sprite> targetPage;
    std::string MemoryDir = "right";

    std::string_view className() const override { return "Paper"; }

private:
    void draw(const pf::gpu::Point& P);
    static inline std::shared_ptr<pf::gpu::Texture> AlignT;
};
