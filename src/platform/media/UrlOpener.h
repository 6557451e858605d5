#pragma once
// UrlOpener: hands an address to the system: the browser for web pages, the
// app market for "market://" and the phone dialer for "tel:". A device build
// implements it natively; the desktop has DesktopUrlOpener.
//
// Addresses come from content and server data, so only the schemes the app
// opens are handed on (http, https, market, tel); anything else (file:,
// javascript:, a custom scheme that would start some local program) is
// refused.
#include <memory>
#include <string>
#include <string_view>

namespace pf {
class Runtime;
}

namespace pf::media {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // This build's opener for `runtime`: on the desktop, DesktopUrlOpener.
    static std::shared_ptr<UrlOpener> create(Runtime& runtime);

    // True when the address was handed to the system.
    virtual bool open(std::string_view url) = 0;

    // The scheme test every implementation applies first.
    static bool isAllowed(std::string_view url);
};

}  // namespace pf::media
