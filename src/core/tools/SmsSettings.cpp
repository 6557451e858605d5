// The SMS service's settings and their overrides.
#include "core/tools/SmsSettings.h"

#include <algorithm>
#include <optional>

#include "core/Config.h"
#include "platform/runtime/CommandLine.h"

namespace {

// Holds one process-wide set of service settings, starting from built-in defaults with no
// application id or key. Each setter checks the whole text before storing, so a refused value
// leaves the old one in place. configure passes whatever the command line or environment supplies
// through those setters and logs refusals, and the getters return references into the shared set,
// which show later changes.
constexpr std::size_t kAppIdDigits = 10;
constexpr std::size_t kAppKeyDigits = 32;
// Template ids are small numbers; more digits than this would not fit an int.
constexpr std::size_t kMaxTemplateDigits = 9;

// The initialisers here are the defaults that restoreDefaults returns to.
struct Values {
    std::string host{SmsSettings::kDefaultHost};
    std::string appId;
    std::string appKey;
    int templateId = SmsSettings::kDefaultTemplateId;
};

Values& values() {
    static Values v;
    return v;
}

// Empty text is refused here, which setTemplateId relies on because it checks only an upper
// length.
bool digitsOnly(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Empty text passes, so the caller has to check the length as well.
bool lowerHexOnly(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Brackets and the colon admit a port or an IPv6 literal; the absence of '/', '?' and '@' keeps
// out paths, queries and user names.
bool hostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == ':' || c == '[' || c == ']';
}

}  // namespace

const std::string& SmsSettings::host() { return values().host; }
const std::string& SmsSettings::appId() { return values().appId; }
const std::string& SmsSettings::appKey() { return values().appKey; }
int SmsSettings::templateId() { return values().templateId; }
bool SmsSettings::isConfigured() { return !values().appId.empty() && !values().appKey.empty(); }

bool SmsSettings::setHost(std::string_view url) {
    while (!url.empty() && url.back() == '/') url.remove_suffix(1);
    std::string_view name;
    if (url.starts_with("https://"))
        name = url.substr(8);
    else if (url.starts_with("http://"))
        name = url.substr(7);
    else
        return false;
    if (name.empty() || !std::all_of(name.begin(), name.end(), hostNameChar)) return false;
    values().host = std::string(url);
    return true;
}

bool SmsSettings::setAppId(std::string_view digits) {
    if (digits.size() != kAppIdDigits || !digitsOnly(digits)) return false;
    values().appId = std::string(digits);
    return true;
}

bool SmsSettings::setAppKey(std::string_view hex) {
    if (hex.size() != kAppKeyDigits || !lowerHexOnly(hex)) return false;
    values().appKey = std::string(hex);
    return true;
}

bool SmsSettings::setTemplateId(std::string_view digits) {
    if (digits.size() > kMaxTemplateDigits || !digitsOnly(digits)) return false;
    int value = 0;
    // Nine digits reach at most 999999999, which fits a 32-bit int. "154" builds up as 1, 15, 154,
    // and leading zeros drop out.
    for (char c : digits) value = value * 10 + (c - '0');
    values().templateId = value;
    return true;
}

void SmsSettings::configure(const pf::CommandLine& options) {
    // An absent setting skips both the setter and the log line, and a refused one does not stop
    // those after it.
    if (auto text = options.setting(kHostFlag, kHostVariable); text && !setHost(*text))
        Config::Log("短信服务地址设置无效");
    if (auto text = options.setting(kAppIdFlag, kAppIdVariable); text && !setAppId(*text))
        Config::Log("短信服务应用ID设置无效，需要10位数字");
    // Never echo the key, not even a wrong one: it may be the right key mistyped.
    if (auto text = options.setting(kAppKeyFlag, kAppKeyVariable); text && !setAppKey(*text))
        Config::Log("短信服务密钥设置无效，需要32位小写十六进制");
    if (auto text = options.setting(kTemplateIdFlag, kTemplateIdVariable); text && !setTemplateId(*text))
        Config::Log("短信模板ID设置无效");
}

// This clears the application id and key too, so isConfigured() is false until both are set again.
void SmsSettings::restoreDefaults() { values() = Values(); }
