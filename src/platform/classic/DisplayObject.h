#pragma once
// A node of the classic display list: the vector layer that sits above the
// GPU tree (agreement screen, alerts, logo, lesson animations). Positions are
// in the classic stage's coordinates, which are window pixels. Every node is
// a pf::Host, and properties that its class does not declare can be set on
// it by name at run time, as timeline code does with its clips.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "platform/classic/BitmapFilter.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/EventDispatcher.h"
#include "platform/gpu/Matrix.h"
#include "platform/gpu/Point.h"
#include "platform/gpu/Rectangle.h"

namespace pf::gpu {
class Painter;
}

namespace pf::classic {

class DisplayObjectContainer;
class Stage;

class DisplayObject : public gpu::EventDispatcher {
public:
    DisplayObject();
    ~DisplayObject() override;

    // ----- place in the list -----
    DisplayObjectContainer* parent() const { return parent_; }
    // The stage this object is on, or null while it is off the list.
    Stage* stage() const;
    // The movie's root as this object's clips read "root": the nearest
    // object above (or this one) marked as the root of a loaded movie, else
    // the topmost container above it (the stage's child).
    DisplayObject* root() const;
    // Marks the root content of a loaded movie: the objects inside it reach
    // it as their root wherever the movie stands on the list.
    void setMovieRoot(bool on) { movieRoot_ = on; }
    bool isMovieRoot() const { return movieRoot_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // ----- transformation -----
    double x() const { return x_; }
    double y() const { return y_; }
    void setX(double v);
    void setY(double v);
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    void setScaleX(double v);
    void setScaleY(double v);
    // Degrees, clockwise, as the classic list counts them.
    double rotation() const { return rotation_; }
    void setRotation(double degrees);
    double alpha() const { return alpha_; }
    void setAlpha(double v);
    bool visible() const { return visible_; }
    void setVisible(bool v);
    // Width and height of the bounds in the parent's space; setting one
    // scales the object to it.
    double width() const;
    double height() const;
    void setWidth(double v);
    void setHeight(double v);

    gpu::Matrix transformationMatrix() const;
    // This object's space to the stage's (window pixels).
    gpu::Matrix concatenatedMatrix() const;
    gpu::Point localToGlobal(const gpu::Point& local) const;
    gpu::Point globalToLocal(const gpu::Point& global) const;
    // Bounds of the content in the space of `targetSpace` (null: the stage).
    virtual gpu::Rectangle getBounds(const DisplayObject* targetSpace) const;
    // Content bounds in this object's own space; empty for nothing drawn.
    virtual gpu::Rectangle localBounds() const { return {}; }

    // ----- mouse -----
    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }
    // Whether a stage point lies on the drawn shape (shapeFlag) or merely
    // within the bounds.
    bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;
    // The object that the mouse hits at a point of this object's space:
    // itself, a descendant, or null. Containers answer with the interactive
    // object that owns the hit.
    virtual DisplayObject* hitTest(const gpu::Point& local);
    // On the drawn content, in this object's own space.
    virtual bool containsLocalPoint(const gpu::Point& local) const;
    virtual bool isInteractive() const { return false; }

    // ----- filters -----
    const std::vector<std::shared_ptr<BitmapFilter>>& filters() const { return filters_; }
    void setFilters(std::vector<std::shared_ptr<BitmapFilter>> filters);

    // ----- drawing -----
    // Draws this object with the painter's state already holding its
    // parent's transformation.
    void renderTo(gpu::Painter& painter);

    // ----- dynamic properties -----
    std::string_view className() const override { return "DisplayObject"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

    std::shared_ptr<DisplayObject> sharedFromThis();

protected:
    // Draws the content in this object's own space.
    virtual void render(gpu::Painter& painter) = 0;
    // Draws the object's own vector drawing in one colour, for the shadows
    // and glows of its filters; objects without one draw nothing.
    virtual void renderSilhouette(gpu::Painter&, std::uint32_t /*color*/, double /*alpha*/) {}
    // Draws the object in its parent's space as renderTo does, but as a
    // silhouette; containers draw their children's silhouettes so.
    void renderSilhouetteTo(gpu::Painter& painter, std::uint32_t color, double alpha);
    EventDispatcher* bubbleParent() const override;
    static void changed();

private:
    friend class DisplayObjectContainer;
    void renderFiltered(gpu::Painter& painter);

    DisplayObjectContainer* parent_ = nullptr;  // cleared on removal
    std::string name_;
    double x_ = 0, y_ = 0;
    double scaleX_ = 1, scaleY_ = 1;
    double rotation_ = 0;
    double alpha_ = 1;
    bool visible_ = true;
    bool mouseEnabled_ = true;
    bool movieRoot_ = false;
    std::vector<std::shared_ptr<BitmapFilter>> filters_;
    // Properties set by name that the class does not declare.
    pf::Object dynamicProperties_;
};

}  // namespace pf::classic
