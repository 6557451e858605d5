#pragma once
// A classic text event: "link" when an "event:" link of an HTML text field
// is clicked, its text being the rest of the link's href.
#include <string>
#include "platform/gpu/Event.h"

namespace pf::classic {

class TextEvent : public gpu::Event {
public:
    static constexpr std::string_view kLink = "link";

    TextEvent(std::string type, std::string text) : gpu::Event(std::move(type), true), text(std::move(text)) {}

    std::string_view className() const override { return "TextEvent"; }
    pf::Value getProperty(std::string_view name) const override;
    bool hasProperty(std::string_view name) const override { return name == "text" || gpu::Event::hasProperty(name); }

    std::string text;
};

}  // namespace pf::classic
