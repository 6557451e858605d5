#pragma once
// An event of the GPU display tree. Dispatchers hand it to their listeners;
// events whose `bubbles` is set travel from the target up through its
// parents (touches do; display list changes announce "added" and "removed"
// that way too). The event is a Host so that dynamic listeners (pf::Fn) and
// scripts can receive it as a value.
#include <string>
#include <string_view>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {

class EventDispatcher;

class Event : public pf::Host {
public:
    // The event names of the display tree and its clock.
    static constexpr std::string_view kAdded = "added";
    static constexpr std::string_view kAddedToStage = "addedToStage";
    static constexpr std::string_view kRemoved = "removed";
    static constexpr std::string_view kRemovedFromStage = "removedFromStage";
    static constexpr std::string_view kEnterFrame = "enterFrame";
    static constexpr std::string_view kTouch = "touch";
    static constexpr std::string_view kComplete = "complete";
    static constexpr std::string_view kTriggered = "triggered";
    static constexpr std::string_view kResize = "resize";
    static constexpr std::string_view kChange = "change";
    static constexpr std::string_view kRemoveFromJuggler = "removeFromJuggler";
    static constexpr std::string_view kRootCreated = "rootCreated";
    static constexpr std::string_view kContextCreated = "context3DCreate";
    static constexpr std::string_view kContextLost = "contextLost";
    static constexpr std::string_view kTextureLost = "textureLost";
    static constexpr std::string_view kIoError = "ioError";

    explicit Event(std::string type, bool bubbles = false, pf::Value data = {});

    const std::string& type() const { return type_; }
    bool bubbles() const { return bubbles_; }
    const pf::Value& data() const { return data_; }
    // The object that dispatched the event, and the one whose listeners run
    // now (an ancestor of the target while the event bubbles).
    EventDispatcher* target() const { return target_; }
    EventDispatcher* currentTarget() const { return currentTarget_; }

    // Listeners of later objects on the bubbling path are not called.
    void stopPropagation() { stopsPropagation_ = true; }
    // Neither are the remaining listeners of the current object.
    void stopImmediatePropagation() {
        stopsPropagation_ = true;
        stopsImmediatePropagation_ = true;
    }
    bool stopsPropagation() const { return stopsPropagation_; }
    bool stopsImmediatePropagation() const { return stopsImmediatePropagation_; }

    std::string_view className() const override { return "Event"; }
    pf::Value getProperty(std::string_view name) const override;
    bool hasProperty(std::string_view name) const override;

private:
    friend class EventDispatcher;

    std::string type_;
    bool bubbles_;
    pf::Value data_;
    EventDispatcher* target_ = nullptr;
    EventDispatcher* currentTarget_ = nullptr;
    bool stopsPropagation_ = false;
    bool stopsImmediatePropagation_ = false;
};

}  // namespace pf::gpu
