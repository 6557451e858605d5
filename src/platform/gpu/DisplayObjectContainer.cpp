// Child list management, broadcasting, bounds, hit tests and drawing of
// containers.
#include "platform/gpu/DisplayObjectContainer.h"

#include <algorithm>
#include <stdexcept>

#include "platform/gpu/FragmentFilter.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/Stage.h"

namespace pf::gpu {

// Keeps an ordered child list whose index is the drawing order: rendering walks it forwards and
// hit testing backwards. Public additions end in addChildAt and removals in removeChildAt, which
// change the list and the parent links together and dispatch the events. Listeners run in the
// middle of these two and may change the tree, so positions are worked out again after each
// dispatch. Broadcasts first collect their receivers from the whole subtree, then dispatch to them
// one by one.
DisplayObjectContainer::DisplayObjectContainer() = default;

// Children are shared and can outlive the container, so their plain parent pointers are cleared
// here. A child whose link already names another parent is left alone.
DisplayObjectContainer::~DisplayObjectContainer() {
    for (auto& c : children_)
        if (c->parent() == this) c->setParent(nullptr);
}

void DisplayObjectContainer::dispose() {
    // Copy: a child's dispose may touch this list.
    const std::vector<Child> kids = children_;
    // Children go first, while the container's own state is still intact.
    for (const auto& c : kids) c->dispose();
    DisplayObject::dispose();
}

DisplayObjectContainer::Child DisplayObjectContainer::getChildAt(int index) const {
    const int n = numChildren();
    // With 3 children, -1 becomes 2, while -4 becomes -1 and answers null.
    if (index < 0) index += n;
    if (index < 0 || index >= n) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

DisplayObjectContainer::Child DisplayObjectContainer::getChildByName(std::string_view name) const {
    for (const auto& c : children_)
        if (c->name() == name) return c;
    return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    return -1;
}

bool DisplayObjectContainer::contains(const DisplayObject* object) const {
    // Climbs the parent links from the object, so the cost grows with its depth and not with the
    // size of this subtree. Null answers false.
    for (const DisplayObject* o = object; o != nullptr; o = o->parent())
        if (o == this) return true;
    return false;
}

DisplayObjectContainer::Child DisplayObjectContainer::addChild(Child child) {
    return addChildAt(std::move(child), numChildren());
}

namespace {
// A container passes the event on to its whole subtree; a leaf can only receive it itself.
void announceToStage(DisplayObject& object, std::string_view type) {
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(&object))
        c->broadcastEventWith(type);
    else
        object.dispatchEventWith(type);
}
}  // namespace

DisplayObjectContainer::Child DisplayObjectContainer::addChildAt(Child child, int index) {
    if (!child) return nullptr;
    // An index equal to the number of children is valid here and appends. All checks come before
    // the first change, so a throw leaves both parents as they were.
    if (index < 0 || index > numChildren()) throw std::out_of_range("child index out of range");
    // The child contains this container when it is the container itself or one of its ancestors;
    // linking it would close a loop that the parent walks never leave.
    if (auto* asContainer = dynamic_cast<DisplayObjectContainer*>(child.get()); asContainer && asContainer->contains(this))
        throw std::invalid_argument("an object cannot be added as a child to itself or one of its children");
    if (dynamic_cast<Stage*>(child.get()) != nullptr) throw std::invalid_argument("the stage cannot be a child");

    if (child->parent() == this) {
        // Moving within the list adds no slot, so the append position is pulled back: with 3
        // children, index 3 becomes 2.
        setChildIndex(child.get(), std::min(index, numChildren() - 1));
        return child;
    }
    child->removeFromParent(false);
    // The removal may have run listeners that changed this list.
    index = std::min(index, numChildren());
    children_.insert(children_.begin() + index, child);
    child->setParent(this);
    setRequiresRedraw();
    // Sent once the parent link is set, so that the event can bubble up through this container.
    child->dispatchEventWith(Event::kAdded, true);
    // A listener of the event above may have taken the child out again; the parent check then
    // keeps it from being told that it reached the stage.
    if (stage() != nullptr && child->parent() == this) announceToStage(*child, Event::kAddedToStage);
    return child;
}

DisplayObjectContainer::Child DisplayObjectContainer::removeChild(DisplayObject* child, bool dispose) {
    const int index = getChildIndex(child);
    if (index < 0) return nullptr;
    return removeChildAt(index, dispose);
}

DisplayObjectContainer::Child DisplayObjectContainer::removeChildAt(int index, bool dispose) {
    if (index < 0 || index >= numChildren()) return nullptr;
    // This reference keeps the child alive after the list drops its own, through disposal and for
    // the return value.
    Child child = children_[static_cast<std::size_t>(index)];
    // Both events go out while the child is still linked, so the first can bubble through the old
    // ancestors and listeners still see the child in its place.
    child->dispatchEventWith(Event::kRemoved, true);
    if (stage() != nullptr) announceToStage(*child, Event::kRemovedFromStage);
    // Listeners may have moved the child already; remove it wherever it is now.
    child->setParent(nullptr);
    // The index passed in may be stale after the listeners ran, and -1 means that one of them
    // already took the child out.
    const int now = getChildIndex(child.get());
    if (now >= 0) children_.erase(children_.begin() + now);
    setRequiresRedraw();
    if (dispose) child->dispose();
    return child;
}

void DisplayObjectContainer::removeChildren(int beginIndex, int endIndex, bool dispose) {
    // In an empty container this gives -1, so the loop below does not run.
    if (endIndex < 0 || endIndex >= numChildren()) endIndex = numChildren() - 1;
    if (beginIndex < 0) beginIndex = 0;
    // Each removal moves the later children down, so the same position is removed again and again
    // while i only counts. For 1 to 3 of five children, position 1 is removed three times. The
    // second condition ends the loop when listeners have shortened the list.
    for (int i = beginIndex; i <= endIndex && beginIndex < numChildren(); ++i) removeChildAt(beginIndex, dispose);
}

// The index is the child's place after the move. Moving A to 2 in A B C D first leaves B C D, then
// gives B C A D.
void DisplayObjectContainer::setChildIndex(DisplayObject* child, int index) {
    const int old = getChildIndex(child);
    if (old < 0) throw std::invalid_argument("not a child of this container");
    if (index < 0 || index >= numChildren()) throw std::out_of_range("child index out of range");
    if (old == index) return;
    // Holds the child while it is out of the list, as the list may own the last reference.
    Child keep = children_[static_cast<std::size_t>(old)];
    children_.erase(children_.begin() + old);
    children_.insert(children_.begin() + index, keep);
    setRequiresRedraw();
}

void DisplayObjectContainer::swapChildren(DisplayObject* a, DisplayObject* b) {
    const int ia = getChildIndex(a);
    const int ib = getChildIndex(b);
    if (ia < 0 || ib < 0) throw std::invalid_argument("not a child of this container");
    swapChildrenAt(ia, ib);
}

void DisplayObjectContainer::swapChildrenAt(int a, int b) {
    if (a < 0 || b < 0 || a >= numChildren() || b >= numChildren()) throw std::out_of_range("child index out of range");
    std::swap(children_[static_cast<std::size_t>(a)], children_[static_cast<std::size_t>(b)]);
    setRequiresRedraw();
}

void DisplayObjectContainer::sortChildren(const std::function<bool(const DisplayObject&, const DisplayObject&)>& less) {
    // Children that compare equal keep their drawing order, so repeated sorting does not make them
    // change places.
    std::stable_sort(children_.begin(), children_.end(), [&](const Child& x, const Child& y) { return less(*x, *y); });
    setRequiresRedraw();
}

// Adds the container before its children, which gives the parents-first order. Shared references
// keep a receiver alive until its turn, even if an earlier listener drops it from the tree.
void DisplayObjectContainer::collectReceivers(std::string_view type, std::vector<std::shared_ptr<DisplayObject>>& out) {
    if (hasEventListener(type)) out.push_back(sharedFromThis());
    for (const auto& c : children_) {
        if (auto* sub = dynamic_cast<DisplayObjectContainer*>(c.get()))
            sub->collectReceivers(type, out);
        else if (c->hasEventListener(type))
            out.push_back(c);
    }
}

void DisplayObjectContainer::broadcastEvent(const std::shared_ptr<Event>& event) {
    if (!event) return;
    std::vector<std::shared_ptr<DisplayObject>> receivers;
    collectReceivers(event->type(), receivers);
    for (const auto& r : receivers) {
        if (r) r->dispatchEvent(event);
        // A broadcast reaches every receiver: stopping applies to bubbling only.
    }
}

void DisplayObjectContainer::broadcastEventWith(std::string_view type, pf::Value data) {
    // Built as not bubbling; otherwise each receiver's ancestors would get the event again.
    broadcastEvent(std::make_shared<Event>(std::string(type), false, std::move(data)));
}

Rectangle DisplayObjectContainer::getBounds(const DisplayObject* targetSpace) const {
    if (children_.empty()) {
        // Without children the answer is a rectangle of no size at the container's own origin,
        // expressed in the target space.
        const Point p = getTransformationMatrix(targetSpace).transformPoint(0, 0);
        return Rectangle{p.x, p.y, 0, 0};
    }
    bool first = true;
    Rectangle out;
    for (const auto& c : children_) {
        const Rectangle r = c->getBounds(targetSpace);
        // The first child's bounds replace the default rectangle, which would otherwise take part
        // in the union. Hidden children count as well.
        out = first ? r : out.unionWith(r);
        first = false;
    }
    return out;
}

DisplayObject* DisplayObjectContainer::hitTest(const Point& local) {
    if (!visible() || !touchable()) return nullptr;
    if (!hitTestMask(local)) return nullptr;
    // Walks from the last child to the first, as the one drawn on top must win.
    for (std::size_t i = children_.size(); i-- > 0;) {
        DisplayObject* child = children_[i].get();
        if (child->isMask()) continue;
        Matrix m = child->transformationMatrix();
        // The inverse takes the point from this container's space into the child's: for a child
        // moved by 10, x 15 becomes 5. A matrix without an inverse, such as one with zero scale,
        // leaves nothing to hit.
        if (!m.invert()) continue;
        if (DisplayObject* hit = child->hitTest(m.transformPoint(local))) return touchGroup_ ? this : hit;
    }
    return nullptr;
}

// Asks for the shape only: unlike hitTest it ignores touchable and masks, and it skips hidden
// children itself. Any match is enough, so the order of the children does not matter.
bool DisplayObjectContainer::containsShapePoint(const Point& local) const {
    for (const auto& c : children_) {
        if (!c->visible()) continue;
        Matrix m = c->transformationMatrix();
        if (!m.invert()) continue;
        if (c->containsShapePoint(m.transformPoint(local))) return true;
    }
    return false;
}

// Makes none of addChildAt's checks and does not take the child out of a former parent; that is up
// to the caller.
void DisplayObjectContainer::addChildQuietly(Child child) {
    if (!child) return;
    children_.push_back(child);
    child->setParent(this);
    setRequiresRedraw();
}

bool DisplayObjectContainer::removeChildQuietly(DisplayObject* child) {
    const int i = getChildIndex(child);
    setRequiresRedraw();
    if (i < 0) return false;
    // The link is cleared first, because erasing may release the last reference to the child.
    children_[static_cast<std::size_t>(i)]->setParent(nullptr);
    children_.erase(children_.begin() + i);
    return true;
}

void DisplayObjectContainer::clearChildrenQuietly() {
    for (auto& c : children_) c->setParent(nullptr);
    children_.clear();
    setRequiresRedraw();
}

void DisplayObjectContainer::render(Painter& painter) { renderChildren(painter); }

void DisplayObjectContainer::renderChildren(Painter& painter) {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        DisplayObject& child = *children_[i];
        // Skipped before pushState, so that every push below has its matching pop.
        if (!child.hasVisibleArea()) continue;
        painter.pushState();
        painter.setStateTo(child.transformationMatrix(), child.alpha(), child.blendMode());
        DisplayObject* mask = child.mask().get();
        // The mask must be in place before the child draws and is erased only afterwards, still
        // within the child's pushed state.
        if (mask) painter.drawMask(*mask, child);
        // A filter takes over the drawing of the child, which is not rendered directly here as
        // well.
        if (child.filter())
            child.filter()->render(painter, child);
        else
            child.render(painter);
        if (mask) painter.eraseMask(*mask, child);
        painter.popState();
    }
}

}  // namespace pf::gpu
