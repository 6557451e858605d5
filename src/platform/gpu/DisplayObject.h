#pragma once
// The base of everything on the GPU display tree: position, pivot, scale,
// skew, rotation, alpha, visibility, touchability, name, blend mode, filter
// and mask, the transformation matrix derived from them, bounds in any
// coordinate space, conversion between local and global points, and hit
// tests.
//
// Ownership: containers hold their children by shared_ptr; a child's parent
// is a plain back pointer, cleared on removal. Display objects are made with
// std::make_shared (the tree hands out shared pointers to them).
//
// Properties are also reachable by name (pf::Host), which is how tweens and
// scripts animate "x", "alpha", "scaleX" and the rest.
#include <memory>
#include <string>
#include <string_view>

#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Matrix.h"
#include "platform/gpu/Point.h"
#include "platform/gpu/Rectangle.h"
#include "platform/gpu/RedrawTracker.h"

namespace pf::gpu {

class DisplayObjectContainer;
class FragmentFilter;
class Painter;
class Stage;

class DisplayObject : public EventDispatcher {
public:
    DisplayObject();
    ~DisplayObject() override;

    // Releases what the object holds (filter, listeners) and leaves its
    // parent's child list alone; containers dispose their children too.
    virtual void dispose();
    bool isDisposed() const { return disposed_; }
    // Leaves the parent (if any), optionally disposing the object.
    void removeFromParent(bool dispose = false);

    // ----- transformation -----
    double x() const { return x_; }
    double y() const { return y_; }
    double pivotX() const { return pivotX_; }
    double pivotY() const { return pivotY_; }
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    double skewX() const { return skewX_; }
    double skewY() const { return skewY_; }
    // Radians, kept within (-π, π].
    double rotation() const { return rotation_; }
    void setX(double v);
    void setY(double v);
    void setPivotX(double v);
    void setPivotY(double v);
    void setScaleX(double v);
    void setScaleY(double v);
    void setScale(double v);
    void setSkewX(double v);
    void setSkewY(double v);
    void setRotation(double radians);
    // Moves the pivot to a side or the centre of the object's own bounds:
    // "left", "center", "right" and "top", "center", "bottom".
    void alignPivot(std::string_view horizontal = "center", std::string_view vertical = "center");

    // The matrix from this object's space to its parent's.
    const Matrix& transformationMatrix() const;
    // Takes position, scale, skew and rotation from the matrix; the pivot
    // becomes 0, so the object stands exactly where the matrix puts it.
    void setTransformationMatrix(const Matrix& m);
    // The matrix from this object's space to `targetSpace`; null means the
    // space of the topmost ancestor's parent (the stage's, for objects on it).
    Matrix getTransformationMatrix(const DisplayObject* targetSpace) const;

    // ----- appearance -----
    double alpha() const { return alpha_; }
    void setAlpha(double v);
    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool touchable() const { return touchable_; }
    void setTouchable(bool v) { touchable_ = v; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    // A blend mode name (see BlendMode); "auto" takes the parent's.
    const std::string& blendMode() const { return blendMode_; }
    void setBlendMode(std::string mode);
    const std::shared_ptr<FragmentFilter>& filter() const { return filter_; }
    void setFilter(std::shared_ptr<FragmentFilter> filter);
    // Only pixels inside the mask's shape are drawn (outside, when inverted).
    // A mask that is not on the stage is placed in this object's own space.
    const std::shared_ptr<DisplayObject>& mask() const { return mask_; }
    void setMask(std::shared_ptr<DisplayObject> mask);
    bool maskInverted() const { return maskInverted_; }
    void setMaskInverted(bool v);
    // Whether some object uses this one as its mask.
    bool isMask() const { return maskee_ != nullptr; }
    // Worth drawing: visible, not fully transparent, not scaled to nothing and
    // not serving as a mask.
    bool hasVisibleArea() const;

    // ----- size and space -----
    virtual Rectangle getBounds(const DisplayObject* targetSpace) const = 0;
    // Width and height of the bounds in the parent's space; setting them scales.
    double width() const;
    double height() const;
    virtual void setWidth(double v);
    virtual void setHeight(double v);
    Point localToGlobal(const Point& local) const;
    Point globalToLocal(const Point& global) const;

    // The topmost object under a point of this object's space, or null.
    // Invisible and untouchable objects, and points outside the mask, are no
    // hit. Subclasses may answer themselves in place of a child.
    virtual DisplayObject* hitTest(const Point& local);
    // Whether the point lies in the mask (or outside it, when inverted); true
    // without a mask.
    bool hitTestMask(const Point& local) const;
    // Whether the point lies on the object's drawn shape, ignoring
    // visibility and touchability (used where the object serves as a mask).
    virtual bool containsShapePoint(const Point& local) const;

    // ----- tree -----
    DisplayObjectContainer* parent() const { return parent_; }
    // The topmost ancestor (this object when it has no parent).
    DisplayObject* base();
    const DisplayObject* base() const;
    // The stage this object is on, or null.
    Stage* stage() const;
    std::shared_ptr<DisplayObject> sharedFromThis();

    virtual void render(Painter& painter) = 0;

    // ----- dynamic access -----
    std::string_view className() const override { return "DisplayObject"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

protected:
    EventDispatcher* bubbleParent() const override;
    // Called whenever something that shows on screen changed.
    void setRequiresRedraw() const;
    // From now on the object's moves also count in WatchedPlaceTracker: for
    // objects whose places a reader files apart from the rest of the tree.
    void watchPlace() { watchPlace_ = true; }
    // Where the object stands changed (its transformation or its parent).
    void placeChanged() const {
        PlaceTracker::touch();
        if (watchPlace_) WatchedPlaceTracker::touch();
    }

private:
    friend class DisplayObjectContainer;
    // A parent change moves the object.
    void setParent(DisplayObjectContainer* parent) {
        parent_ = parent;
        placeChanged();
    }
    void invalidateMatrix();

    double x_ = 0, y_ = 0, pivotX_ = 0, pivotY_ = 0;
    double scaleX_ = 1, scaleY_ = 1, skewX_ = 0, skewY_ = 0, rotation_ = 0;
    double alpha_ = 1;
    bool visible_ = true;
    bool touchable_ = true;
    bool maskInverted_ = false;
    bool disposed_ = false;
    bool watchPlace_ = false;
    std::string name_;
    std::string blendMode_ = "auto";
    std::shared_ptr<FragmentFilter> filter_;
    std::shared_ptr<DisplayObject> mask_;
    DisplayObject* maskee_ = nullptr;
    DisplayObjectContainer* parent_ = nullptr;

    mutable Matrix matrix_;
    mutable bool matrixDirty_ = true;
};

}  // namespace pf::gpu
