// The guest password setting and its overrides.
#include "net/NetSettings.h"

#include <optional>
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

void NetSettings::configure(const pf::CommandLine& options) {
    const std::optional<std::string> text = options.setting(kGuestPasswordFlag, kGuestPasswordVariable);
    if (!text) return;
    // The value itself is a secret of sorts: say that it was refused, not what it was.
    if (!setGuestPassword(*text)) Config::Log("游客密码设置无效，需要6位数字");
}

void NetSettings::restoreDefaults() { guestPassword_ = kDefaultGuestPassword; }
