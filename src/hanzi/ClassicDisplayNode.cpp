// Classic containers and text fields as nodes of the character conversion's
// container walks.
#include "hanzi/ClassicDisplayNode.h"

#include <limits>
#include <utility>

#include "platform/classic/DisplayObjectContainer.h"
#include "platform/classic/TextField.h"

namespace hanzi {

namespace {

// Null for a null object as well as for one of another kind, which is how a node without an object
// answers as neither kind.
pf::classic::DisplayObjectContainer* asContainer(const std::shared_ptr<pf::classic::DisplayObject>& object) {
    return dynamic_cast<pf::classic::DisplayObjectContainer*>(object.get());
}

pf::classic::TextField* asTextField(const std::shared_ptr<pf::classic::DisplayObject>& object) {
    return dynamic_cast<pf::classic::TextField*>(object.get());
}

}  // namespace

ClassicDisplayNode::ClassicDisplayNode(std::shared_ptr<pf::classic::DisplayObject> object)
    : object_(std::move(object)) {}

ClassicDisplayNode::~ClassicDisplayNode() = default;

bool ClassicDisplayNode::isTextField() const { return asTextField(object_) != nullptr; }

bool ClassicDisplayNode::isContainer() const { return asContainer(object_) != nullptr; }

std::size_t ClassicDisplayNode::numChildren() const {
    const auto* container = asContainer(object_);
    return container ? static_cast<std::size_t>(container->numChildren()) : 0;
}

// Returns the same adapter for the same child on repeated calls. The pointer belongs to this node,
// so the caller must not delete it or keep it longer than the node.
DisplayNode* ClassicDisplayNode::getChildAt(std::size_t index) {
    const auto* container = asContainer(object_);
    // The display list counts in int; a larger index would change its value in the cast, so it is
    // answered as out of range.
    if (!container || index > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
    std::shared_ptr<pf::classic::DisplayObject> child = container->sharedChildAt(static_cast<int>(index));
    if (!child) return nullptr;
    // operator[] adds an empty slot for a child seen for the first time, and the next line fills
    // it. The key is read before child is moved into the adapter.
    auto& adapter = children_[child.get()];
    if (!adapter) adapter = std::make_unique<ClassicDisplayNode>(std::move(child));
    return adapter.get();
}

std::string ClassicDisplayNode::text() const {
    const auto* field = asTextField(object_);
    return field ? field->text() : std::string();
}

void ClassicDisplayNode::setText(std::string_view text) {
    // On a node that is no text field this does nothing.
    if (auto* field = asTextField(object_)) field->setText(text);
}

}  // namespace hanzi
