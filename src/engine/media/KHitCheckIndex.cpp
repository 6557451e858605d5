// KHitCheck as an index: registering boxes in the fixed 16-leaf tree and
// querying it.
#include <algorithm>

#include "engine/media/KHitCheck.h"
#include "engine/media/TreeNode.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Quad.h"

namespace {

// Levels below the root: 4 inner cells, 16 leaves.
constexpr int kTreeDeep = 2;
constexpr std::uint32_t kDebugColor = 0xFF0000;
constexpr double kDebugAlpha = 0.3;

}  // namespace

// debugSp may be null; with one, addCheck also draws a quad for the box it registers.
KHitCheck::KHitCheck(double x, double y, double w, double h, std::shared_ptr<pf::gpu::DisplayObjectContainer> debugSp)
    : debugSp_(std::move(debugSp)) {
    resize(x, y, w, h);
}

KHitCheck::~KHitCheck() = default;

// Replaces the whole tree but leaves d_ alone. Nodes hold their old leaves weakly and are not
// filed again here, so a box needs another addCheck to enter the new tree.
void KHitCheck::resize(double x, double y, double w, double h) {
    rootTN_ = std::make_shared<TreeNode>(this, nullptr, x, y, w, h, kTreeDeep, 0);
    rootTN_->build();
}

// Returns null for a zero width or height, leaving an earlier registration of o as it was.
// Otherwise o keeps one node, reused and moved on later calls: x 10 with w 30 gives x2 40.
KHitNode* KHitCheck::addCheck(double x, double y, double w, double h, const void* o, Group group, bool isClearOnly) {
    if (w == 0 || h == 0) return nullptr;
    if (debugSp_) {
        auto rect = std::make_shared<pf::gpu::Quad>(w, h, kDebugColor);
        rect->setX(x);
        rect->setY(y);
        rect->setAlpha(kDebugAlpha);
        debugSp_->addChild(rect);
    }
    std::shared_ptr<KHitNode>& node = d_[o];
    if (!node) node = std::make_shared<KHitNode>(o);
    node->x = x;
    node->y = y;
    node->x2 = x + w;
    node->y2 = y + h;
    node->group = std::move(group);
    // Must come before the tree call, so that the node starts with an empty leaf list. With
    // isClearOnly the old leaves are forgotten without being told.
    node->clear(isClearOnly);
    rootTN_->check(node->x, node->y, node->x2, node->y2, node, nullptr);
    return node.get();
}

void KHitCheck::removeCheck(const void* o) {
    auto it = d_.find(o);
    if (it == d_.end()) return;
    // Moved out first, so the node outlives the erase and can still take itself out of its leaves.
    std::shared_ptr<KHitNode> node = std::move(it->second);
    d_.erase(it);
    node->clear(false);
}

void KHitCheck::clear() {
    if (debugSp_) debugSp_->removeChildren();
    rootTN_->clear();
}

std::vector<KHitNode*>& KHitCheck::resetHits() {
    hitV_.clear();
    return hitV_;
}

const std::vector<KHitNode*>& KHitCheck::checkHit(double x, double y, double w, double h, const Group& passGroup,
                                                  int checkType) {
    resetHits();
    const TreeNode::Query query{&passGroup, checkType};
    rootTN_->check(x, y, x + w, y + h, nullptr, &query);
    // The queries share this one list and empty it first, so a caller must copy a result to keep
    // it.
    return hitV_;
}

const std::vector<KHitNode*>& KHitCheck::checkAllkHit() {
    resetHits();
    rootTN_->checkAllkHit();
    return hitV_;
}

void KHitCheck::addHitNode(KHitNode* node) {
    // A box can sit in several leaves and be reported from more than one; the search keeps it to a
    // single entry.
    if (std::find(hitV_.begin(), hitV_.end(), node) == hitV_.end()) hitV_.push_back(node);
}

void KHitCheck::addHit(KHitNode* a, KHitNode* b) {
    addHitNode(a);
    addHitNode(b);
}

KHitNode* KHitCheck::nodeOf(const void* o) const {
    auto it = d_.find(o);
    return it == d_.end() ? nullptr : it->second.get();
}
