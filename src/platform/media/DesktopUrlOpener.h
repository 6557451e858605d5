#pragma once
// DesktopUrlOpener: the desktop's UrlOpener. It records every address it is
// asked to open; on a desktop with a display it hands allowed ones to the
// system through SDL_OpenURL, and headless (tests, CI) it never launches
// anything.
#include <string>
#include <vector>

#include "platform/media/UrlOpener.h"

namespace pf::media {

class DesktopUrlOpener final : public UrlOpener {
public:
    explicit DesktopUrlOpener(bool headless) : headless_(headless) {}

    // Headless: true for an allowed address, which is only recorded.
    bool open(std::string_view url) override;

    // Every allowed address asked for, in order.
    const std::vector<std::string>& opened() const { return opened_; }
    // Addresses refused by the scheme test.
    const std::vector<std::string>& refused() const { return refused_; }

private:
    bool headless_;
    std::vector<std::string> opened_;
    std::vector<std::string> refused_;
};

}  // namespace pf::media
