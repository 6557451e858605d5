// The account screens' settings and their overrides.
#include "account/AccountSettings.h"

#include <algorithm>
#include <charconv>

#include "core/Config.h"
#include "core/tools/Utf16.h"
#include "hall/HallSettings.h"
#include "platform/runtime/CommandLine.h"

namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::string_view kHttp = "http://";
constexpr std::size_t kMaxPhoneDigits = 20;

struct Values {
    std::string arithmeticAgreement{AccountSettings::kDefaultAgreementHost};
    std::string pinyinAgreement{AccountSettings::kDefaultAgreementHost};
    std::string otherAgreement{AccountSettings::kDefaultAgreementHost};
    std::string servicePhone;
    std::vector<std::string> gate;
};

// Splits by UTF-16 unit, one string for each: "甲乙丙丁戊" gives five entries. A character that needs a
// surrogate pair gives two, which counts against the length check in setGateCharacters.
std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> out;
    for (char16_t unit : Utf16::fromUtf8(text)) out.push_back(Utf16::fromUnit(unit));
    return out;
}

// Built on the first call, so the getters return the defaults even if configure never ran. The
// getters hand out references into this one object, so a later setter or restoreDefaults changes
// what a kept reference shows.
Values& values() {
    static Values v = [] {
        Values fresh;
        fresh.gate = characters(AccountSettings::kDefaultGateCharacters);
        return fresh;
    }();
    return v;
}

// Any other product name, the empty one included, shares the third slot; configure passes "" to
// reach it.
std::string& agreementSlot(std::string_view product) {
    if (product == "Ziver算术") return values().arithmeticAgreement;
    if (product == "Ziver拼音") return values().pinyinAgreement;
    return values().otherAgreement;
}

}  // namespace

// The host and the folder are chosen separately by the same product name. "Ziver算术" with privacy
// true gives its host followed by "/ziver/agreement/vtko/privacy.html"; an unknown product gets
// the folder "hwra".
std::string AccountSettings::agreementPage(std::string_view product, bool privacy) {
    std::string_view folder = "hwra";
    if (product == "Ziver算术") folder = "vtko";
    else if (product == "Ziver拼音") folder = "vtne";
    return agreementHost(product) + "/ziver/agreement/" + std::string(folder) + (privacy ? "/privacy.html" : "/use.html");
}

const std::string& AccountSettings::agreementHost(std::string_view product) { return agreementSlot(product); }

const std::string& AccountSettings::servicePhone() { return values().servicePhone; }

const std::vector<std::string>& AccountSettings::gateCharacters() { return values().gate; }

bool AccountSettings::setAgreementHost(std::string_view product, std::string_view url) {
    while (!url.empty() && url.back() == '/') url.remove_suffix(1);
    std::string_view name;
    if (url.starts_with(kHttps)) name = url.substr(kHttps.size());
    else if (url.starts_with(kHttp)) name = url.substr(kHttp.size());
    else return false;
    if (!HallSettings::isHostName(name)) return false;
    agreementSlot(product) = std::string(url);
    return true;
}

bool AccountSettings::setServicePhone(std::string_view digits) {
    // The limit counts hyphens as well as digits.
    if (digits.empty() || digits.size() > kMaxPhoneDigits) return false;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; }))
        return false;
    values().servicePhone = std::string(digits);
    return true;
}

bool AccountSettings::setGateCharacters(std::string_view text) {
    // The new list is checked in full before it replaces the old one, so the gate never holds a
    // partly accepted set.
    auto list = characters(text);
    if (list.size() != kGateCharacterCount) return false;
    for (const std::string& c : list)
        if (c == " " || c.empty()) return false;
    values().gate = std::move(list);
    return true;
}

void AccountSettings::configure(const pf::CommandLine& options) {
    // Reads one setting and passes it to its setter; an absent one is skipped without a log line.
    // The setters change nothing when they return false, which is what keeps the previous value,
    // and the log names the flag but not the refused text.
    auto take = [&](std::string_view flag, std::string_view variable, auto&& set) {
        if (auto value = options.setting(flag, variable); value && !set(*value))
            Config::Log("设置无效：" + std::string(flag));
    };
    take("--agreement-host", "PF_AGREEMENT_HOST", [](std::string_view v) { return setAgreementHost("", v); });
    take("--arithmetic-agreement-host", "PF_ARITHMETIC_AGREEMENT_HOST",
         [](std::string_view v) { return setAgreementHost("Ziver算术", v); });
    take("--pinyin-agreement-host", "PF_PINYIN_AGREEMENT_HOST",
         [](std::string_view v) { return setAgreementHost("Ziver拼音", v); });
    take("--service-phone", "PF_SERVICE_PHONE", setServicePhone);
    take("--gate-characters", "PF_GATE_CHARACTERS", setGateCharacters);
}

// Replaces all the values at once, so overrides taken by configure are lost until it runs again.
void AccountSettings::restoreDefaults() {
    Values fresh;
    fresh.gate = characters(kDefaultGateCharacters);
    values() = std::move(fresh);
}
