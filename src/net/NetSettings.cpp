// The guest password setting and its overrides.
#include "net/NetSettings.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <system_error>
#include <string>

#include "core/Config.h"
#include "platform/runtime/CommandLine.h"

namespace {

constexpr std::size_t kGuestPasswordDigits = 6;

}  // namespace

int NetSettings::guestPassword_ = NetSettings::kDefaultGuestPassword;

int NetSettings::guestPassword() { return guestPassword_; }

bool NetSettings::setGuestPassword(std::string_view digits) {
    if (digits.size() != kGuestPasswordDigits) return false;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    guestPassword_ = value;
    return true;
}

namespace {

bool plainHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return false;
    return true;
}

void readHost(const pf::CommandLine& options, std::string_view flag, std::string_view variable, std::string& target) {
    const std::optional<std::string> text = options.setting(flag, variable);
    if (!text) return;
    if (plainHost(*text)) target = *text;
    else Config::Log("服务器地址设置无效：" + *text);
}

void readPort(const pf::CommandLine& options, std::string_view flag, std::string_view variable, int& target) {
    const std::optional<std::string> text = options.setting(flag, variable);
    if (!text) return;
    int port = 0;
    const auto* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, port);
    if (ec == std::errc() && ptr == end && port > 0 && port < 65536) target = port;
    else Config::Log("服务器端口设置无效：" + *text);
}

}  // namespace

void NetSettings::configure(const pf::CommandLine& options) {
    readHost(options, "--game-host", "PF_GAME_HOST", gameHost);
    readHost(options, "--arithmetic-host", "PF_ARITHMETIC_HOST", arithmeticHost);
    readPort(options, "--game-http-port", "PF_GAME_HTTP_PORT", httpPort);
    readPort(options, "--game-ws-port", "PF_GAME_WS_PORT", wsPort);
    const std::optional<std::string> text = options.setting(kGuestPasswordFlag, kGuestPasswordVariable);
    if (!text) return;
    // The value itself is a secret of sorts: say that it was refused, not what it was.
    if (!setGuestPassword(*text)) Config::Log("游客密码设置无效，需要6位数字");
}

void NetSettings::restoreDefaults() {
    guestPassword_ = kDefaultGuestPassword;
    gameHost = kDefaultGameHost;
    arithmeticHost = kDefaultGameHost;
    httpPort = 0;
    wsPort = 0;
}
