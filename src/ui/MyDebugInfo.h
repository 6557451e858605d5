#pragma once
// MyDebugInfo: the app's log on the device. While `Config.Debug` is on, the
// core's log (`Config.Log`) hands every line, followed by "\n", to `Trace`
// (through CoreHooks::debugTrace, which UiHooks fills). The overlay stands on
// the classic stage itself, above every layer: a text area with the lines,
// kept showing the latest, and a yellow disc in the top-left corner whose
// press hides and shows the text. Nothing else in it takes the mouse.
//
// Nothing here turns debug mode on; the flag is the developer's own setting
// and defaults to off.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/classic/Sprite.h"

namespace pf::classic {
class Stage;
class TextField;
}  // namespace pf::classic

class MyDebugInfo : public pf::classic::Sprite {
public:
    static constexpr double kTextSize = 16;
    static constexpr double kDiscRadius = 20;
    static constexpr std::uint32_t kDiscColour = 0xFFFF00;

    // The single overlay, made by the first Trace.
    static inline std::shared_ptr<MyDebugInfo> Instance;
    // Text colour, read when the overlay is made.
    static inline std::uint32_t Col = 0xFFFFFF;
    // The classic stage the overlay stands on; the main module's entry sets it.
    static inline std::weak_ptr<pf::classic::Stage> stage;

    // Makes the overlay on first use, puts it on top of the stage again and
    // appends `str`, showing the last lines.
    static void Trace(std::string_view str);
    // Takes the overlay off the stage and forgets it.
    static void destroyF();

    MyDebugInfo(double width, double height);

    std::shared_ptr<pf::classic::Sprite> btn;
    std::shared_ptr<pf::classic::TextField> TX;

    // Everything logged since the overlay was made (never trimmed).
    const std::string& log() const { return log_; }
    void append(std::string_view str);

    std::string_view className() const override { return "MyDebugInfo"; }

private:
    // Fills the text area with the latest lines that fit.
    void showLatest();

    std::shared_ptr<pf::classic::TextField> label_;
    std::string log_;
};
