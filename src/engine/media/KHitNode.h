#pragma once
// KHitNode: one box registered in a KHitCheck index, with the owner it
// stands for, its group, and the leaf cells that hold it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TreeNode;

class KHitNode {
public:
    explicit KHitNode(const void* owner);

    double x = 0;
    double y = 0;
    double x2 = 0;
    double y2 = 0;
    std::optional<std::string> group;
    // The leaves that hold the box; a leaf of a tree since replaced by
    // resize is simply gone.
    std::vector<std::weak_ptr<TreeNode>> tns;
    // The boxes found overlapping this one by its last `check`.
    std::vector<KHitNode*> hited;
    const void* o;
    int key;

    void addHited(KHitNode* node);
    // Leaves every leaf it is in (unless isClearOnly) and forgets them.
    void clear(bool isClearOnly);
    // Records in `hited` every box sharing a leaf with this one that
    // overlaps it.
    void check();

private:
    static inline int keyCounter_ = 0;
};
