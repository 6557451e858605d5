#pragma once
// KHitCheck: the engine's axis-aligned hit tests, and a small spatial index
// of boxes.
//
// The static tests take plain numbers so that the fight layer can run them
// for every attack box against every body box on every frame without
// allocating. Two box shapes occur: the corner box (x, y, x2, y2), in stage
// coordinates when it comes from a display, and the sized box (x, y, w, h)
// of a movie frame's area records. No test orders a box: a box whose right
// edge lies left of its left edge is used as it stands. Point tests count the
// edges as inside; overlap tests do not count boxes that only touch.
//
// An instance is a quadtree of fixed depth over one rectangle: a root, four
// inner cells and sixteen leaves. A registered box lives in every leaf it
// reaches; the queries report each overlapping box once, in the order found,
// in one result list that the next query of the same index empties.
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/media/KHitNode.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Point.h"

namespace pf::gpu {
class BitmapData;
class DisplayObject;
class DisplayObjectContainer;
}  // namespace pf::gpu

class TreeNode;

class KHitCheck {
public:
    // The corner box {x, y, x2, y2} of a display in stage coordinates.
    struct Box {
        double x = 0;
        double y = 0;
        double x2 = 0;
        double y2 = 0;
    };
    using Point = pf::gpu::Point;
    using Group = std::optional<std::string>;

    // ----- static tests -----
    static bool checkHitPoint(double x, double y, double w, double h, const Point& point);
    static bool checkHitPoint2(double x, double y, double x2, double y2, double cx, double cy);
    // By the area's drawing (`igd` at scale `i_s`) when it has one, else by
    // its box. The rasterised drawing is kept on the record as `bd`.
    static bool checkHitPointObject(const pf::Value& area, const Point& point);
    static bool checkIsHit(double x1, double y1, double x12, double y12, double x2, double y2, double x22,
                           double y22);
    static bool checkIsHit2(double x1, double y1, double w1, double h1, double x2, double y2, double w2,
                            double h2);
    static bool checkIsHitX(double x1, double x12, double x2, double x22);
    static bool checkHitX(double x1, double x2, double x);
    static double crossX(double x1, double x12, double x2, double x22, double x2w = kNaN, double x1w = kNaN);
    static Point crossPoint(double x1, double y1, double x12, double y12, double x2, double y2, double x22,
                            double y22);
    // The display's bounds in its parent, grown or shrunk about their centre
    // by s, as the stage box that holds them; nothing off the stage.
    static std::optional<Box> getDisplayAreaObject(const pf::gpu::DisplayObject* display, double s = 1);
    static bool checkHitDisplay(const pf::gpu::DisplayObject* display, double x, double y, double s = 1);
    static bool checkHitDisplayObj(const std::optional<Box>& box, double x, double y);
    static bool checkHitDisplayLocal(const pf::gpu::DisplayObject* display, double x, double y);

    // The transparent bitmap of an area's drawing items at `scale` (its
    // fills only); null when the scaled drawing has no width or height.
    static std::shared_ptr<pf::gpu::BitmapData> rasterizeDrawing(const pf::Value& items, double scale);

    // ----- the index -----
    KHitCheck(double x, double y, double w, double h, std::shared_ptr<pf::gpu::DisplayObjectContainer> debugSp = {});
    ~KHitCheck();
    KHitCheck(const KHitCheck&) = delete;
    KHitCheck& operator=(const KHitCheck&) = delete;

    // A new tree over the rectangle; registered boxes stay in the owner table
    // but are in none of the new cells until registered again.
    void resize(double x, double y, double w, double h);
    // Null, and the owner's earlier box left as it was, for a box of zero
    // width or height. isClearOnly leaves the old cells alone (after clear).
    KHitNode* addCheck(double x, double y, double w, double h, const void* o, Group group = std::nullopt,
                       bool isClearOnly = false);
    void removeCheck(const void* o);
    // Empties every leaf (and the debug container); owners stay known.
    void clear();
    // checkType 0 passes over the boxes of passGroup; any other keeps only them.
    const std::vector<KHitNode*>& checkHit(double x, double y, double w, double h, const Group& passGroup = std::nullopt,
                                           int checkType = 0);
    const std::vector<KHitNode*>& checkAllkHit();
    void addHitNode(KHitNode* node);
    void addHit(KHitNode* a, KHitNode* b);

    const std::shared_ptr<TreeNode>& rootTN() const { return rootTN_; }
    // The registered box of an owner, or null.
    KHitNode* nodeOf(const void* o) const;

    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

private:
    std::vector<KHitNode*>& resetHits();

    std::unordered_map<const void*, std::shared_ptr<KHitNode>> d_;  // owner -> its box
    std::shared_ptr<TreeNode> rootTN_;
    std::vector<KHitNode*> hitV_;                                   // the one result list
    std::shared_ptr<pf::gpu::DisplayObjectContainer> debugSp_;      // a debug rectangle per registration
};
