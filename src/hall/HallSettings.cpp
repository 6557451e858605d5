/*
 * Keeps the hall's deployment settings in static fields and checks text before it reaches them.
 * configure reads each setting from the options and passes host and port through their setters,
 * which leave the old value in place when they refuse a new one. The message address is put
 * together from these fields on each call, so a changed host or port shows at once.
 */
#include "hall/HallSettings.h"

#include <algorithm>
#include <charconv>

#include "core/Config.h"
#include "platform/runtime/CommandLine.h"

namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::string_view kHttp = "http://";

// The host of an address of the form scheme://host[:port][/...].
std::string_view hostOf(std::string_view rest) {
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // An IPv6 host has colons of its own, so it is cut after its bracket: "[::1]:80" gives
    // "[::1]". Without a closing bracket, npos + 1 wraps to 0 and the result is empty.
    if (rest.starts_with('[')) return rest.substr(0, rest.find(']') + 1);
    return rest.substr(0, rest.find(':'));
}

bool loopback(std::string_view host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host.starts_with("127.");
}

}  // namespace

bool HallSettings::isHostName(std::string_view name) {
    // Only the characters are checked, not the form. Slashes, question marks and "@" are refused,
    // so a path or query cannot pass as part of a name.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == ':' || c == '[' || c == ']';
    });
}

std::string HallSettings::messageAddress() {
    if (messageHost.empty()) return {};
    return messageHost + ":" + std::to_string(messagePort) + std::string(kMessagePath);
}

bool HallSettings::setMessageHost(std::string_view host) {
    std::string address;
    if (host.starts_with(kHttps)) {
        if (!isHostName(host.substr(kHttps.size()))) return false;
        address = std::string(host);
    } else if (host.starts_with(kHttp)) {
        if (!isHostName(host.substr(kHttp.size())) || !loopback(hostOf(host.substr(kHttp.size())))) return false;
        address = std::string(host);
    } else {
        if (!isHostName(host)) return false;
        // A bare loopback name gets plain http, any other bare name https.
        address = std::string(loopback(hostOf(host)) ? kHttp : kHttps) + std::string(host);
    }
    // Reached only after the checks, so a refused host leaves the earlier one standing.
    messageHost = std::move(address);
    return true;
}

bool HallSettings::setMessagePort(std::string_view port) {
    int value = 0;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The whole text must be a number from 1 to 65535: "43001x" stops before its end, "70000" is
    // out of range, and a number too big for int reports an error.
    if (error != std::errc() || end != port.data() + port.size() || value <= 0 || value >= 65536) return false;
    messagePort = value;
    return true;
}

bool HallSettings::isAccountAddress(std::string_view url) {
    if (url.starts_with(kHttps)) return isHostName(hostOf(url.substr(kHttps.size())));
    if (url.starts_with(kHttp)) return loopback(hostOf(url.substr(kHttp.size())));
    return false;
}

void HallSettings::configure(const pf::CommandLine& options) {
    // A setting that is not given skips its setter and keeps the current value; only a given but
    // refused one is logged.
    if (auto host = options.setting("--message-host", "PF_MESSAGE_HOST"); host && !setMessageHost(*host))
        Config::Log("留言服务器地址设置无效：", *host);
    if (auto port = options.setting("--message-port", "PF_MESSAGE_PORT"); port && !setMessagePort(*port))
        Config::Log("留言服务器端口设置无效：", *port);
    if (auto number = options.setting("--filing-number", "PF_FILING_NUMBER")) filingNumber = *number;
}

void HallSettings::restoreDefaults() {
    messageHost.clear();
    messagePort = kDefaultMessagePort;
    filingNumber.clear();
}
