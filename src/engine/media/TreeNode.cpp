// A cell of a KHitCheck index: routing boxes to the leaves they reach.
#include "engine/media/TreeNode.h"

#include <algorithm>

#include "engine/media/KHitCheck.h"
#include "engine/media/KHitNode.h"
#include "platform/dyn/NumberConversion.h"

// Builds a tree of cells of fixed depth and sends boxes down it by comparing them with each cell's
// split point. Inserting and querying share this routing, so boxes that overlap meet in at least
// one leaf. Insertion stores the box in the leaf and the leaf in the box, while queries and
// checkAllkHit report hits to the owner, once for every leaf in which they are found. A cell with
// deep above 0 needs build before any other call, as its children are null until then.
TreeNode::TreeNode(KHitCheck* owner, TreeNode* parent, double x, double y, double w, double h, int deep, int depth)
    : parent(parent), deep(deep), depth(depth), _x(x), _y(y), _w(w), _h(h), key(keyCounter_++), owner_(owner) {}

void TreeNode::build() {
    if (deep <= 0) return;
    // Whole-number halves: with odd sizes the children lose the last column
    // or row; routing looks at the split point only.
    const double hw = pf::toInt32(_w) >> 1;
    const double hh = pf::toInt32(_h) >> 1;
    // With _x = 0 and _w = 101, hw is 50 and the split lies at 50. The right child's rectangle
    // ends at 100, yet a box at x = 100 still goes right, because 100 > 50.
    check1x = _x + hw;
    check1y = _y + hh;
    auto make = [&](double x, double y) {
        auto child = std::make_shared<TreeNode>(owner_, this, x, y, hw, hh, deep - 1, depth + 1);
        // The recursion ends at deep 0, so a root with deep 3 gets 4 * 4 * 4 = 64 leaves.
        child->build();
        return child;
    };
    q1 = make(_x + hw, _y);
    q2 = make(_x + hw, _y + hh);
    q3 = make(_x, _y + hh);
    q4 = make(_x, _y);
}

namespace {

bool passes(const KHitNode& node, const TreeNode::Query& query) {
    const std::optional<std::string>& group = *query.group;
    if (!group) return true;
    // Type 0 picks the boxes of other groups, and any other type those of the same group: for
    // group "a", a box of group "b" passes only with type 0.
    return query.checkType == 0 ? node.group != group : node.group == group;
}

}  // namespace

void TreeNode::check(double x, double y, double x2, double y2, const std::shared_ptr<KHitNode>& insert,
                     const Query* query) {
    if (isLeaf()) {
        if (insert) {
            data.push_back(insert);
            // The leaf owns the box, so the link back is weak to avoid a cycle. It is empty unless
            // a shared_ptr owns the leaf.
            insert->tns.push_back(weak_from_this());
            return;
        }
        for (auto it = data.rbegin(); it != data.rend(); ++it) {
            KHitNode& node = **it;
            // query is read here without a test, so a call without insert must bring one.
            if (!passes(node, *query)) continue;
            if (KHitCheck::checkIsHit(node.x, node.y, node.x2, node.y2, x, y, x2, y2)) owner_->addHitNode(&node);
        }
        return;
    }
    auto visit = [&](const std::shared_ptr<TreeNode>& child) { child->check(x, y, x2, y2, insert, query); };
    // With the split at (50, 50), a box from (60, 40) to (70, 60) takes this branch, fails y > 50,
    // passes y2 > 50 and visits q1 and q2. A box that starts exactly on the split counts for both
    // sides if it extends beyond it, so it still meets a box that ends there.
    if (x > check1x) {
        if (y > check1y) {
            visit(q2);
        } else if (y2 > check1y) {
            visit(q1);
            visit(q2);
        } else {
            visit(q1);
        }
    } else if (x2 <= check1x) {
        if (y > check1y) {
            visit(q3);
        } else if (y2 > check1y) {
            visit(q3);
            visit(q4);
        } else {
            visit(q4);
        }
    } else {
        // Across the vertical split: the top cells always, the bottom ones
        // when the box reaches below the split.
        visit(q1);
        visit(q4);
        if (y2 > check1y) {
            visit(q2);
            visit(q3);
        }
    }
}

// Empties the leaves but keeps the cells for reuse. The links in each box's tns are not touched.
void TreeNode::clear() {
    data.clear();
    if (isLeaf()) return;
    for (auto* child : {&q1, &q2, &q3, &q4}) (*child)->clear();
}

void TreeNode::checkAllkHit() {
    if (isLeaf()) {
        checkNode();
        return;
    }
    for (auto* child : {&q1, &q2, &q3, &q4}) (*child)->checkAllkHit();
}

void TreeNode::checkNode() {
    // Three boxes give the pairs (2,1), (2,0) and (1,0), newest first and each once. With none or
    // one the loop body never runs, so the unsigned index does no harm.
    for (std::size_t i = data.size(); i-- > 1;) {
        for (std::size_t j = i; j-- > 0;) {
            KHitNode& a = *data[i];
            KHitNode& b = *data[j];
            if (KHitCheck::checkIsHit(a.x, a.y, a.x2, a.y2, b.x, b.y, b.x2, b.y2)) owner_->addHit(&a, &b);
        }
    }
}

// Works on this cell's own list only, so a box lying in several leaves must be removed from each
// of them.
void TreeNode::remove(const KHitNode* node) {
    auto it = std::find_if(data.begin(), data.end(), [&](const auto& n) { return n.get() == node; });
    if (it != data.end()) data.erase(it);
}
