#pragma once
// IMovieDisplay: what every playable engine movie display offers, so that
// code which receives a movie from a library neither knows nor cares
// whether it plays frame by frame (KMovieClip) or drives a skeleton.
//
// The second argument of gotoAndPlayLabel belongs to the implementer,
// meaning and default alike; leaving it out (nullopt) takes the default of
// the object called.
#include <optional>
#include <string>

#include "platform/dyn/Value.h"

class IMovieDisplay {
public:
    virtual ~IMovieDisplay() = default;

    virtual void play() = 0;
    virtual void stop(bool isStopChild = true) = 0;
    virtual void turnDirection(bool isForce = false) = 0;
    virtual void scale(double value) = 0;
    virtual double scale() const = 0;
    virtual void setX(double value) = 0;
    virtual void setY(double value) = 0;
    virtual double x() const = 0;
    virtual double y() const = 0;
    virtual void setWidth(double value) = 0;
    virtual void setHeight(double value) = 0;
    virtual double width() = 0;
    virtual double height() = 0;
    virtual std::string mcName() const = 0;
    virtual int totalFrame() const = 0;
    virtual void gotoAndPlay(int frame) = 0;
    virtual pf::Value gotoAndPlayLabel(const std::string& label, std::optional<bool> flag = std::nullopt,
                                       bool reverse = false) = 0;
    virtual int currentFrame() const = 0;
    virtual void nextFrame(bool isStop = true) = 0;
    virtual void prevFrame() = 0;
    virtual std::optional<std::string> getCurrLabel() const = 0;
    virtual pf::Value getCurrLabelObj() const = 0;
    virtual pf::Value getLabels() const = 0;
    virtual pf::Value gotoAndStopLabel(const std::string& label, bool isStopChild = true) = 0;
    virtual pf::Value getLabelObj(const std::string& label) const = 0;
    virtual void gotoAndStop(int frame, bool isStopChild = true) = 0;
    virtual void dispose() = 0;
    virtual void setName(std::string name) = 0;
};
