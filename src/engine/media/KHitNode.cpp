// A box registered in a KHitCheck index.
#include "engine/media/KHitNode.h"

#include <algorithm>

#include "engine/media/KHitCheck.h"
#include "engine/media/TreeNode.h"

// The counter is shared by all indexes, so keys follow creation order across them.
KHitNode::KHitNode(const void* owner) : o(owner), key(keyCounter_++) {}

void KHitNode::addHited(KHitNode* node) {
    if (std::find(hited.begin(), hited.end(), node) == hited.end()) hited.push_back(node);
}

void KHitNode::clear(bool isClearOnly) {
    if (!isClearOnly) {
        for (auto it = tns.rbegin(); it != tns.rend(); ++it) {
            // Locking skips leaves that are gone and keeps a living one alive during the removal.
            if (auto leaf = it->lock()) leaf->remove(this);
        }
    }
    tns.clear();
    hited.clear();
}

// Updates this node's list only, not the lists of the boxes it meets. Two boxes sharing several
// leaves meet more than once; addHited drops the repeats.
void KHitNode::check() {
    hited.clear();
    for (const auto& weakLeaf : tns) {
        auto leaf = weakLeaf.lock();
        if (!leaf) continue;
        for (const auto& other : leaf->data) {
            if (other.get() == this) continue;
            if (KHitCheck::checkIsHit(x, y, x2, y2, other->x, other->y, other->x2, other->y2)) addHited(other.get());
        }
    }
}
