// Children of a classic node: adding, moving, removing, the draw and the
// mouse's hit walk (topmost child first).
#include "platform/classic/DisplayObjectContainer.h"

#include <algorithm>

#include "platform/classic/Stage.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Painter.h"

namespace pf::classic {

namespace {

// Keeps an ordered list of owned children and carries events, bounds, hits and drawing through
// them. A link has two sides, the entry in children_ and the child's parent_, and adding and
// removing change both. Bounds, hits and drawing join the container's own content, given by
// overridable hooks, with that of its children, each seen through its own matrix. Listeners may
// change the tree while an event is sent, so the code holds shared pointers and looks up counts,
// positions and parents again afterwards.
void sendToSubtree(DisplayObject& node, std::string_view type) {
    node.dispatchEventWith(type);
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(&node)) {
        for (int i = 0; i < c->numChildren(); ++i) {
            auto child = c->sharedChildAt(i);
            if (child) sendToSubtree(*child, type);
        }
    }
}

}  // namespace

DisplayObjectContainer::DisplayObjectContainer() = default;

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children held elsewhere outlive the container, and their back pointers would dangle.
    for (auto& c : children_) c->parent_ = nullptr;
}

DisplayObject* DisplayObjectContainer::addChild(const std::shared_ptr<DisplayObject>& child) {
    // A child already here does not lengthen the list, so its last valid index is one lower: with
    // three children it moves to 2, while a new one goes in at 3.
    const int at = child && child->parent_ == this ? numChildren() - 1 : numChildren();
    return addChildAt(child, at);
}

DisplayObject* DisplayObjectContainer::addChildAt(const std::shared_ptr<DisplayObject>& child, int index) {
    if (!child || child.get() == this) return nullptr;
    // Adding an ancestor would close a loop, and the walks up parent_ would never end.
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(child.get()); c != nullptr && c->contains(this)) return nullptr;
    if (child->parent_ == this) {
        // A move within the same parent only reorders: no added or removed events are sent.
        if (index < 0 || index >= numChildren()) return nullptr;
        setChildIndex(child.get(), index);
        return child.get();
    }
    if (index < 0 || index > numChildren()) return nullptr;
    // The argument is a reference and may be the very slot that the old parent erases below; this
    // copy keeps the child alive and reachable.
    auto keep = child;
    if (child->parent_ != nullptr) {
        child->parent_->removeChild(child.get());
        // Removal listeners may have shortened this list since the index was checked.
        index = std::min(index, numChildren());
    }
    children_.insert(children_.begin() + index, keep);
    keep->parent_ = this;
    changed();
    keep->dispatchEventWith(gpu::Event::kAdded, true);
    // A listener of the added event may already have taken the child away again; then the stage
    // event is not sent from here.
    if (stage() != nullptr && keep->parent_ == this) sendToSubtree(*keep, gpu::Event::kAddedToStage);
    return keep.get();
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(DisplayObject* child) {
    const int i = getChildIndex(child);
    if (i < 0) return nullptr;
    return removeChildAt(i);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return nullptr;
    auto child = children_[static_cast<std::size_t>(index)];
    // The events go out before the unlinking, so listeners can still reach the child's parent and
    // stage.
    child->dispatchEventWith(gpu::Event::kRemoved, true);
    if (Stage* s = stage()) {
        sendToSubtree(*child, gpu::Event::kRemovedFromStage);
        s->forgetTargetsWithin(*child);
    }
    // Listeners may have moved things: remove it wherever it now is.
    const int now = getChildIndex(child.get());
    // If a listener has already moved the child elsewhere it is not found here, and the parent_
    // its new container set stays as it is.
    if (now >= 0) {
        children_.erase(children_.begin() + now);
        child->parent_ = nullptr;
    }
    changed();
    return child;
}

// Runs until the list is empty, so children added by removal listeners go too. Taking the last one
// first spares shifting the rest.
void DisplayObjectContainer::removeChildren() {
    while (!children_.empty()) removeChildAt(numChildren() - 1);
}

DisplayObject* DisplayObjectContainer::getChildAt(int index) const { return sharedChildAt(index).get(); }

std::shared_ptr<DisplayObject> DisplayObjectContainer::sharedChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

DisplayObject* DisplayObjectContainer::getChildByName(std::string_view name) const {
    // Looks at direct children only; of several with the same name, the one lowest in the drawing
    // order wins.
    for (const auto& c : children_)
        if (c->name() == name) return c.get();
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    return -1;
}

bool DisplayObjectContainer::setChildIndex(DisplayObject* child, int index) {
    const int from = getChildIndex(child);
    if (from < 0 || index < 0 || index >= numChildren()) return false;
    auto keep = children_[static_cast<std::size_t>(from)];
    children_.erase(children_.begin() + from);
    // The index is the final position, counted after the erase: moving A in A, B, C to 2 gives B,
    // C, A.
    children_.insert(children_.begin() + index, keep);
    changed();
    return true;
}

bool DisplayObjectContainer::contains(const DisplayObject* object) const {
    for (const DisplayObject* p = object; p != nullptr; p = p->parent())
        if (p == this) return true;
    return false;
}

gpu::Rectangle DisplayObjectContainer::localBounds() const {
    gpu::Rectangle result = ownBounds();
    bool any = !result.isEmpty();
    for (const auto& c : children_) {
        const gpu::Rectangle r = c->transformationMatrix().transformRect(c->localBounds());
        // An empty child is skipped, or its position would stretch the bounds. Hidden children do
        // count, unlike in the hit tests.
        if (c->localBounds().isEmpty()) continue;
        result = any ? result.unionWith(r) : r;
        any = true;
    }
    return result;
}

DisplayObject* DisplayObjectContainer::hitTest(const gpu::Point& local) {
    if (!visible()) return nullptr;
    for (int i = numChildren() - 1; i >= 0; --i) {
        DisplayObject* c = children_[static_cast<std::size_t>(i)].get();
        const gpu::Point p = c->transformationMatrix().inverted().transformPoint(local);
        DisplayObject* hit = c->hitTest(p);
        // A null lets the next child down be tried, whether this one was missed, is hidden, or is
        // a container with its mouse off that would have answered for itself.
        if (hit == nullptr) continue;
        // Non-interactive content (shapes) and children of a container that
        // keeps the mouse to itself belong to this container.
        if (!mouseChildren_ || !hit->isInteractive() || !hit->mouseEnabled()) return mouseEnabled() ? this : nullptr;
        return hit;
    }
    if (ownContains(local)) return mouseEnabled() ? this : nullptr;
    return nullptr;
}

// Asks only about visible content: the mouse flags that steer hitTest play no part.
bool DisplayObjectContainer::containsLocalPoint(const gpu::Point& local) const {
    if (ownContains(local)) return true;
    for (const auto& c : children_) {
        if (!c->visible()) continue;
        if (c->containsLocalPoint(c->transformationMatrix().inverted().transformPoint(local))) return true;
    }
    return false;
}

void DisplayObjectContainer::renderSilhouette(gpu::Painter& painter, std::uint32_t color, double alpha) {
    renderOwnSilhouette(painter, color, alpha);
    const auto children = children_;
    // A child that does not override renderSilhouette, such as a Bitmap, adds nothing to the
    // container's shadow or glow.
    for (const auto& c : children) c->renderSilhouetteTo(painter, color, alpha);
}

void DisplayObjectContainer::render(gpu::Painter& painter) {
    renderOwn(painter);
    // A copy: drawing never changes the list, but a child kept alive here
    // cannot vanish under the walk either.
    const auto children = children_;
    for (const auto& c : children) c->renderTo(painter);
}

}  // namespace pf::classic
