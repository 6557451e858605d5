// The server link's settings and their overrides.
#include "net/NetSettings.h"

#include <optional>
#include <string>

#include "core/Config.h"
#include "platform/runtime/CommandLine.h"

namespace {

constexpr std::size_t kGuestPasswordDigits = 6;
constexpr int kMaxPort = 65535;

// A host name or address alone: no scheme, port, path, user or space.
bool plainHost(std::string_view host) {
    return !host.empty() && host.find_first_of("/?#@: \t") == std::string_view::npos;
}

bool readPort(std::string_view text, int& port) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxPort) return false;
    port = value;
    return true;
}

}  // namespace

int NetSettings::guestPassword_ = NetSettings::kDefaultGuestPassword;
std::string NetSettings::gameHost_(NetSettings::kDefaultGameHost);
std::string NetSettings::arithmeticGameHost_(NetSettings::kDefaultArithmeticGameHost);
int NetSettings::gameWsPort_ = 0;
int NetSettings::gameHttpPort_ = 0;

const std::string& NetSettings::gameHost(std::string_view productName) {
    return productName == kArithmeticProduct ? arithmeticGameHost_ : gameHost_;
}

int NetSettings::gameWsPort(int productPort) { return gameWsPort_ != 0 ? gameWsPort_ : productPort; }
int NetSettings::gameHttpPort(int productPort) { return gameHttpPort_ != 0 ? gameHttpPort_ : productPort; }

bool NetSettings::setGameHost(std::string_view host) {
    if (!plainHost(host)) return false;
    gameHost_ = host;
    return true;
}

bool NetSettings::setArithmeticGameHost(std::string_view host) {
    if (!plainHost(host)) return false;
    arithmeticGameHost_ = host;
    return true;
}

bool NetSettings::setGameWsPort(std::string_view port) { return readPort(port, gameWsPort_); }
bool NetSettings::setGameHttpPort(std::string_view port) { return readPort(port, gameHttpPort_); }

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

void NetSettings::configure(const pf::CommandLine& options) {
    const std::optional<std::string> text = options.setting(kGuestPasswordFlag, kGuestPasswordVariable);
    // The value itself is a secret of sorts: say that it was refused, not what it was.
    if (text && !setGuestPassword(*text)) Config::Log("游客密码设置无效，需要6位数字");
    if (auto host = options.setting(kGameHostFlag, kGameHostVariable); host && !setGameHost(*host))
        Config::Log("游戏服务器地址设置无效：", *host);
    if (auto host = options.setting(kArithmeticGameHostFlag, kArithmeticGameHostVariable);
        host && !setArithmeticGameHost(*host))
        Config::Log("游戏服务器地址设置无效：", *host);
    if (auto port = options.setting(kGameWsPortFlag, kGameWsPortVariable); port && !setGameWsPort(*port))
        Config::Log("游戏服务器端口设置无效：", *port);
    if (auto port = options.setting(kGameHttpPortFlag, kGameHttpPortVariable); port && !setGameHttpPort(*port))
        Config::Log("游戏服务器端口设置无效：", *port);
}

void NetSettings::restoreDefaults() {
    guestPassword_ = kDefaultGuestPassword;
    gameHost_ = kDefaultGameHost;
    arithmeticGameHost_ = kDefaultArithmeticGameHost;
    gameWsPort_ = 0;
    gameHttpPort_ = 0;
}
