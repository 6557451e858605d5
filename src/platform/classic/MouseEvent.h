#pragma once
// A mouse event of the classic display list. It bubbles from the object
// under the mouse up to the stage; positions are stage coordinates (window
// pixels) and the target's local coordinates.
#include <string>
#include "platform/gpu/Event.h"

namespace pf::classic {

class MouseEvent : public gpu::Event {
public:
    static constexpr std::string_view kMouseDown = "mouseDown";
    static constexpr std::string_view kMouseUp = "mouseUp";
    static constexpr std::string_view kClick = "click";
    static constexpr std::string_view kMouseMove = "mouseMove";
    static constexpr std::string_view kRollOver = "rollOver";
    static constexpr std::string_view kRollOut = "rollOut";
    static constexpr std::string_view kMouseOver = "mouseOver";
    static constexpr std::string_view kMouseOut = "mouseOut";
    static constexpr std::string_view kMouseWheel = "mouseWheel";
    static constexpr std::string_view kRightMouseDown = "rightMouseDown";
    static constexpr std::string_view kRightMouseUp = "rightMouseUp";
    static constexpr std::string_view kRightClick = "rightClick";

    MouseEvent(std::string type, bool bubbles, double stageX, double stageY, double localX, double localY)
        : gpu::Event(std::move(type), bubbles), stageX(stageX), stageY(stageY), localX(localX), localY(localY) {}

    std::string_view className() const override { return "MouseEvent"; }
    pf::Value getProperty(std::string_view name) const override;
    bool hasProperty(std::string_view name) const override;

    double stageX, stageY;
    double localX, localY;
    // Wheel steps, positive away from the user.
    int delta = 0;
    bool buttonDown = false;
    bool ctrlKey = false;
    bool shiftKey = false;
    bool altKey = false;
};

}  // namespace pf::classic
