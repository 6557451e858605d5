// The server link's settings and their overrides.
#include "net/NetSettings.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <system_error>
#include <string>

#include "core/Config.h"
#include "platform/dyn/Sha256.h"
#include "platform/runtime/CommandLine.h"

namespace {

constexpr std::size_t kGuestPasswordDigits = 6;
constexpr std::size_t kDigestDigits = 64;

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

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

std::optional<pf::classic::ModuleSignature> buildUpdateKey() {
    if (!pf::classic::ModuleSignature::hasBuildKey()) return std::nullopt;
    return pf::classic::ModuleSignature::buildKey();
}

}  // namespace

int NetSettings::guestPassword_ = NetSettings::kDefaultGuestPassword;
std::set<std::string> NetSettings::approvedPopupScripts_;
std::string NetSettings::gameHost_(NetSettings::kDefaultGameHost);
std::string NetSettings::arithmeticGameHost_(NetSettings::kDefaultArithmeticGameHost);
int NetSettings::gameWsPort_ = 0;
int NetSettings::gameHttpPort_ = 0;
std::optional<pf::classic::ModuleSignature> NetSettings::updateKey_ = buildUpdateKey();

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

bool NetSettings::isApprovedPopupScript(std::string_view source) {
    return !approvedPopupScripts_.empty() && approvedPopupScripts_.contains(pf::sha256Hex(source));
}

bool NetSettings::setApprovedPopupScripts(std::string_view digests) {
    std::set<std::string> list;
    while (!trimmed(digests).empty()) {
        const auto comma = digests.find(',');
        const std::string_view entry = trimmed(digests.substr(0, comma));
        digests = comma == std::string_view::npos ? std::string_view() : digests.substr(comma + 1);
        if (entry.size() != kDigestDigits) return false;
        std::string digest;
        for (char c : entry) {
            if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
            digest += c;
        }
        list.insert(std::move(digest));
    }
    approvedPopupScripts_ = std::move(list);
    return true;
}

void NetSettings::configure(const pf::CommandLine& options) {
    // The value itself is a secret of sorts: say that it was refused, not what it was.
    if (const auto text = options.setting(kGuestPasswordFlag, kGuestPasswordVariable))
        if (!setGuestPassword(*text)) Config::Log("游客密码设置无效，需要6位数字");
    if (const auto text = options.setting(kPopupScriptsFlag, kPopupScriptsVariable))
        if (!setApprovedPopupScripts(*text)) Config::Log("弹窗脚本列表无效，每项需要64位十六进制SHA-256");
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
    updateKey_ = buildUpdateKey();
    guestPassword_ = kDefaultGuestPassword;
    approvedPopupScripts_.clear();
    gameHost_ = kDefaultGameHost;
    arithmeticGameHost_ = kDefaultArithmeticGameHost;
    gameWsPort_ = 0;
    gameHttpPort_ = 0;
}
