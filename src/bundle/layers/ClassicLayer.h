#pragma once
// ClassicLayer: one of the two layers that `LayerManager` keeps on the
// classic display list (`viewLayer`, `topLayer`). The classic display list
// plugs in behind it: `LayerManager::makeLayer` makes a sprite added on top
// of the classic stage. The layer manager only places, scales and empties
// them.
#include <memory>

#include "platform/dyn/Host.h"

class AppStage;

class ClassicLayer : public pf::Host {
public:
    ~ClassicLayer() override;

    virtual double x() const = 0;
    virtual double y() const = 0;
    virtual double scaleX() const = 0;
    virtual double scaleY() const = 0;
    virtual void setX(double v) = 0;
    virtual void setY(double v) = 0;
    virtual void setScaleX(double v) = 0;
    virtual void setScaleY(double v) = 0;
    // Removes and destroys every child (destroy helper).
    virtual void clearChildren() = 0;
    // Leaves the classic stage.
    virtual void removeFromStage() = 0;

    std::string_view className() const override { return "Sprite"; }
};
