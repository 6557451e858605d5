#pragma once
// A classic node with children, drawn in order (the last on top). Children
// are owned; a child's parent is a back pointer cleared on removal. Adding a
// child that has a parent moves it. "added"/"addedToStage" and
// "removed"/"removedFromStage" are sent as on the GPU tree.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>
#include "platform/classic/DisplayObject.h"

namespace pf::classic {

class DisplayObjectContainer : public DisplayObject {
public:
    DisplayObjectContainer();
    ~DisplayObjectContainer() override;

    int numChildren() const { return static_cast<int>(children_.size()); }
    // Null when the index is out of range or the child would become its own
    // ancestor; a programming error in the source runtime, harmless here.
    DisplayObject* addChild(const std::shared_ptr<DisplayObject>& child);
    DisplayObject* addChildAt(const std::shared_ptr<DisplayObject>& child, int index);
    // The removed child, kept alive for the caller; null when it is not ours.
    std::shared_ptr<DisplayObject> removeChild(DisplayObject* child);
    std::shared_ptr<DisplayObject> removeChildAt(int index);
    void removeChildren();
    DisplayObject* getChildAt(int index) const;
    std::shared_ptr<DisplayObject> sharedChildAt(int index) const;
    DisplayObject* getChildByName(std::string_view name) const;
    int getChildIndex(const DisplayObject* child) const;
    bool setChildIndex(DisplayObject* child, int index);
    // True for the object itself and every descendant.
    bool contains(const DisplayObject* object) const;

    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }

    gpu::Rectangle localBounds() const override;
    DisplayObject* hitTest(const gpu::Point& local) override;
    bool containsLocalPoint(const gpu::Point& local) const override;
    bool isInteractive() const override { return true; }

    std::string_view className() const override { return "DisplayObjectContainer"; }

protected:
    void render(gpu::Painter& painter) override;
    void renderSilhouette(gpu::Painter& painter, std::uint32_t color, double alpha) override;
    // The container's own drawing under its children (a sprite's graphics).
    virtual void renderOwn(gpu::Painter&) {}
    virtual void renderOwnSilhouette(gpu::Painter&, std::uint32_t, double) {}
    virtual gpu::Rectangle ownBounds() const { return {}; }
    virtual bool ownContains(const gpu::Point&) const { return false; }

private:
    std::vector<std::shared_ptr<DisplayObject>> children_;
    bool mouseChildren_ = true;
};

}  // namespace pf::classic
