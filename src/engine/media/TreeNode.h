#pragma once
// TreeNode: one cell of a KHitCheck index. Inner cells split their rectangle
// in four at a whole-number point and route boxes to the children they
// reach; leaves hold the boxes registered in them, oldest first.
#include <memory>
#include <optional>
#include <string>
#include <vector>

class KHitCheck;
class KHitNode;

class TreeNode : public std::enable_shared_from_this<TreeNode> {
public:
    // deep: levels still to make below this cell (0 for a leaf).
    TreeNode(KHitCheck* owner, TreeNode* parent, double x, double y, double w, double h, int deep, int depth);
    void build();

    std::shared_ptr<TreeNode> q1, q2, q3, q4;  // top-right, bottom-right, bottom-left, top-left
    TreeNode* parent;
    std::vector<std::shared_ptr<KHitNode>> data;
    int deep;
    int depth;
    double _x, _y, _w, _h;
    double check1x = 0;
    double check1y = 0;
    int key;

    // Routes the box to the leaves it reaches: inserting it there, or, with a
    // query, testing the leaves' boxes against it.
    struct Query {
        const std::optional<std::string>* group;
        int checkType;
    };
    void check(double x, double y, double x2, double y2, const std::shared_ptr<KHitNode>& insert,
               const Query* query);
    void clear();
    void checkAllkHit();
    // Every overlapping pair of this leaf, reported to the index.
    void checkNode();
    void remove(const KHitNode* node);
    bool isLeaf() const { return deep == 0; }

private:
    KHitCheck* owner_;
    static inline int keyCounter_ = 0;
};
