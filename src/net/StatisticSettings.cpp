// The statistics key setting and its override.
#include "net/StatisticSettings.h"

#include <optional>

#include "core/Config.h"
#include "platform/runtime/CommandLine.h"

// Holds the statistics key in one static string. setKey() checks the whole text before it assigns,
// so a refused text leaves the old key in place.
std::string StatisticSettings::key_{StatisticSettings::kDefaultKey};

const std::string& StatisticSettings::key() { return key_; }

bool StatisticSettings::setKey(std::string_view text) {
    if (text.size() != kKeyDigits) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    key_ = std::string(text);
    return true;
}

void StatisticSettings::configure(const pf::CommandLine& options) {
    const std::optional<std::string> text = options.setting(kKeyFlag, kKeyVariable);
    // An absent setting changes nothing and is not logged; only a present but refused one is.
    if (text && !setKey(*text)) Config::Log("统计appkey设置无效，需要32位大写十六进制数字");
}

void StatisticSettings::restoreDefaults() { key_ = std::string(kDefaultKey); }
