// Opening addresses on the desktop, and the scheme test of every opener.
#include "platform/media/DesktopUrlOpener.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/runtime/Runtime.h"

namespace pf::media {

namespace {

// The schemes the app opens: web pages, the app market and the dialer.
constexpr std::string_view kAllowedSchemes[] = {"http", "https", "market", "tel"};

}  // namespace

std::shared_ptr<UrlOpener> UrlOpener::create(Runtime& runtime) {
    return std::make_shared<DesktopUrlOpener>(runtime.isHeadless());
}

bool UrlOpener::isAllowed(std::string_view url) {
    // A control character or blank could split the address where the system
    // passes it on to a helper program.
    if (url.empty() || std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; }))
        return false;
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string scheme;
    for (char c : url.substr(0, colon)) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::find(std::begin(kAllowedSchemes), std::end(kAllowedSchemes), scheme) != std::end(kAllowedSchemes);
}

bool DesktopUrlOpener::open(std::string_view url) {
    if (!isAllowed(url)) {
        refused_.emplace_back(url);
        return false;
    }
    opened_.emplace_back(url);
    if (headless_) return true;
    return SDL_OpenURL(std::string(url).c_str()) == 0;
}

}  // namespace pf::media
