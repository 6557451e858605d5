#pragma once
// A display object with an ordered list of children, drawn first to last (the
// last on top). Adding and removing children announce themselves with
// "added" and "removed" (both bubble) and, when the container is on the
// stage, with "addedToStage" and "removedFromStage" to the child and all its
// descendants.
//
// Index arguments out of range are programming errors when adding or
// re-ordering (std::out_of_range); lookups and removals by index answer null
// instead, since callers often probe.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gpu/DisplayObject.h"

namespace pf::gpu {

class DisplayObjectContainer : public DisplayObject {
public:
    using Child = std::shared_ptr<DisplayObject>;

    DisplayObjectContainer();
    ~DisplayObjectContainer() override;

    // Disposes every child as well.
    void dispose() override;

    int numChildren() const { return static_cast<int>(children_.size()); }
    const std::vector<Child>& children() const { return children_; }
    // A negative index counts from the end (-1 is the top child).
    Child getChildAt(int index) const;
    Child getChildByName(std::string_view name) const;
    // -1 when the object is not a child.
    int getChildIndex(const DisplayObject* child) const;
    // True for the container itself and every descendant.
    bool contains(const DisplayObject* object) const;

    Child addChild(Child child);
    // A child of another container leaves it first; a child of this one only
    // moves (without events).
    Child addChildAt(Child child, int index);
    Child removeChild(DisplayObject* child, bool dispose = false);
    Child removeChild(const Child& child, bool dispose = false) { return removeChild(child.get(), dispose); }
    Child removeChildAt(int index, bool dispose = false);
    // Children from `beginIndex` to `endIndex` inclusive; -1 means the last.
    void removeChildren(int beginIndex = 0, int endIndex = -1, bool dispose = false);
    void setChildIndex(DisplayObject* child, int index);
    void swapChildren(DisplayObject* a, DisplayObject* b);
    void swapChildrenAt(int a, int b);
    // A stable sort by the given "less than".
    void sortChildren(const std::function<bool(const DisplayObject&, const DisplayObject&)>& less);

    // Dispatches the event to this container and every descendant (no
    // bubbling), in depth-first order, parents before children. The set of
    // receivers is fixed before the first listener runs.
    void broadcastEvent(const std::shared_ptr<Event>& event);
    void broadcastEventWith(std::string_view type, pf::Value data = {});

    // When set, hits on any child answer the container itself.
    bool touchGroup() const { return touchGroup_; }
    void setTouchGroup(bool v) { touchGroup_ = v; }

    Rectangle getBounds(const DisplayObject* targetSpace) const override;
    DisplayObject* hitTest(const Point& local) override;
    bool containsShapePoint(const Point& local) const override;
    void render(Painter& painter) override;

    std::string_view className() const override { return "DisplayObjectContainer"; }

protected:
    // Child list changes without any event, for wrappers that move children
    // between frames (bundle clips): the parent link is set or cleared.
    void addChildQuietly(Child child);
    bool removeChildQuietly(DisplayObject* child);
    void clearChildrenQuietly();
    // Draws the children; sprites with a clip rectangle wrap it.
    void renderChildren(Painter& painter);

private:
    void collectReceivers(std::string_view type, std::vector<std::shared_ptr<DisplayObject>>& out);

    std::vector<Child> children_;
    bool touchGroup_ = false;
};

}  // namespace pf::gpu
