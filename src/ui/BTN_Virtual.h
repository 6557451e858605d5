#pragma once
// BTN_Virtual: a hit area: a rectangle (edges included), a triangle, a
// compound of rectangles and triangles, or a circle, in whole pixels. Buttons
// test presses against one; list items and the classic button keep their
// bounds in one. An area made from a bundle sprite whose metadata carries
// "鼠标区域" takes that area and clears the sprite's metadata, so the sprite's
// own hit test becomes the ordinary one.
//
// The making argument is a list as the system's callers give it:
//   type 0: [display object] (its bounds in its parent's space) or [x0, x1, y0, y1]
//   type 1: [x1, y1, x2, y2, x3, y3]
//   type 2: [N, rect 1 ... rect N, M, triangle 1 ... triangle M], each part a list
//   type 3: [cx, cy, r]
// Missing numbers read as 0.
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObject;
}

class BTN_Virtual : public pf::Host, public IDestroyable {
public:
    enum Shape : unsigned { Rectangle = 0, Triangle = 1, Compound = 2, Circle = 3 };

    BTN_Virtual(unsigned type, const pf::Value& arr);
    // Type 0 over an object.
    static std::shared_ptr<BTN_Virtual> fromObject(const std::shared_ptr<pf::gpu::DisplayObject>& object);
    static std::shared_ptr<BTN_Virtual> rect(int x0, int x1, int y0, int y1);

    unsigned lookLike = Rectangle;
    std::shared_ptr<pf::gpu::DisplayObject> tar;
    int startX = 0, endX = 0, startY = 0, endY = 0;
    std::array<int, 2> pointArr1{}, pointArr2{}, pointArr3{};
    std::vector<std::shared_ptr<BTN_Virtual>> Arr_square;
    int _圆心x = 0, _圆心y = 0, _半径 = 0;

    bool checkIn(int x, int y) const;
    // Whether `other`, shifted by (dx, dy), overlaps this area.
    bool hitTest(const BTN_Virtual& other, int dx, int dy) const;
    void destroyF() override { tar = nullptr; }

    std::string_view className() const override { return "BTN_Virtual"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    bool fromMetadata(const pf::Value& arr);
    void makeRectangle(const pf::Value& arr);
    void makeTriangle(const pf::Value& arr);
    void makeCompound(const pf::Value& arr);
    static double triangleArea(double x1, double y1, double x2, double y2, double x3, double y3);

    double area_ = 0;
    std::vector<std::shared_ptr<BTN_Virtual>> triangles_;
};
