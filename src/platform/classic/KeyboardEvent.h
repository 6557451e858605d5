#pragma once
// A key event of the classic stage, with the source runtime's key codes
// (see Keyboard). A listener that calls preventDefault() keeps the key's
// default action from happening: the back key then does not leave the app.
#include <cstdint>
#include <string>
#include "platform/gpu/Event.h"

namespace pf::classic {

class KeyboardEvent : public gpu::Event {
public:
    static constexpr std::string_view kKeyDown = "keyDown";
    static constexpr std::string_view kKeyUp = "keyUp";

    KeyboardEvent(std::string type, std::uint32_t keyCode, std::uint32_t charCode = 0)
        : gpu::Event(std::move(type), true), keyCode(keyCode), charCode(charCode) {}

    void preventDefault() { defaultPrevented_ = true; }
    bool isDefaultPrevented() const { return defaultPrevented_; }

    std::string_view className() const override { return "KeyboardEvent"; }
    pf::Value getProperty(std::string_view name) const override;
    bool hasProperty(std::string_view name) const override;
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

    std::uint32_t keyCode;
    std::uint32_t charCode;
    bool ctrlKey = false;
    bool shiftKey = false;
    bool altKey = false;

private:
    bool defaultPrevented_ = false;
};

}  // namespace pf::classic
