#pragma once
// DesktopClipboard: SDL's clipboard once SDL's video is up and the app is not
// headless; otherwise (tests, CI, before the window exists) a clipboard kept
// inside the process, so copying and pasting still work within the app.
#include <string>

#include "platform/media/Clipboard.h"

namespace pf::media {

class DesktopClipboard final : public Clipboard {
public:
    explicit DesktopClipboard(bool headless) : headless_(headless) {}

    bool setText(std::string_view text) override;
    std::string text() const override;
    // Whether the system's clipboard serves now.
    bool usesSystemClipboard() const;

private:
    bool headless_;
    std::string text_;
};

}  // namespace pf::media
