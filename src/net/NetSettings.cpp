// The guest password setting and its overrides.
#include "net/NetSettings.h"

#include <optional>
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

}  // namespace

int NetSettings::guestPassword_ = NetSettings::kDefaultGuestPassword;
std::set<std::string> NetSettings::approvedPopupScripts_;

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
}

void NetSettings::restoreDefaults() {
    guestPassword_ = kDefaultGuestPassword;
    approvedPopupScripts_.clear();
}
