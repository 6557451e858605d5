#pragma once
// hanzi::ClassicDisplayNode: a node of the classic display list seen as a
// hanzi::DisplayNode, so ZHCharTrans's container walks rewrite the text
// fields of real classic containers (screens, alerts, lesson clips):
//     hanzi::ClassicDisplayNode root(container);
//     ZHCharTrans::CNToTWForContainer(&root, true);
//
// The walk holds children as plain DisplayNode pointers, so each node keeps
// the adapters of the children asked for so far, and with each its child
// alive: every pointer it hands out stays valid while the root adapter
// lives, even when a text change makes a field leave its container. Keep
// the root adapter for one walk, not across changes of the tree.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "hanzi/DisplayNode.h"

namespace pf::classic {
class DisplayObject;
}

namespace hanzi {

class ClassicDisplayNode : public DisplayNode {
public:
    // A null object is neither kind and has no children.
    explicit ClassicDisplayNode(std::shared_ptr<pf::classic::DisplayObject> object);
    ~ClassicDisplayNode() override;
    ClassicDisplayNode(const ClassicDisplayNode&) = delete;
    ClassicDisplayNode& operator=(const ClassicDisplayNode&) = delete;

    bool isTextField() const override;
    bool isContainer() const override;
    std::size_t numChildren() const override;
    DisplayNode* getChildAt(std::size_t index) override;
    std::string text() const override;
    void setText(std::string_view text) override;

    const std::shared_ptr<pf::classic::DisplayObject>& object() const { return object_; }

private:
    std::shared_ptr<pf::classic::DisplayObject> object_;
    // Keyed by the child each adapter wraps, so asking again for a child
    // gives the same adapter; the adapter's own reference keeps the key's
    // address from being reused by another object.
    std::unordered_map<const pf::classic::DisplayObject*, std::unique_ptr<ClassicDisplayNode>> children_;
};

}  // namespace hanzi
