// The account screens' settings and their overrides.
#include "account/AccountSettings.h"

#include <algorithm>
#include <charconv>

#include "core/Config.h"
#include "core/tools/Utf16.h"
#include "platform/runtime/CommandLine.h"

namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::string_view kHttp = "http://";
constexpr std::size_t kMaxPhoneDigits = 20;

struct Values {
    std::string arithmeticAgreement{AccountSettings::kDefaultAgreementHost};
    std::string pinyinAgreement{AccountSettings::kDefaultAgreementHost};
    std::string otherAgreement{AccountSettings::kDefaultAgreementHost};
    std::string filingNumber;
    std::string servicePhone;
    std::vector<std::string> gate;
    std::string messageHost;
    int messagePort = AccountSettings::kDefaultMessagePort;
};

std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> out;
    for (char16_t unit : Utf16::fromUtf8(text)) out.push_back(Utf16::fromUnit(unit));
    return out;
}

Values& values() {
    static Values v = [] {
        Values fresh;
        fresh.gate = characters(AccountSettings::kDefaultGateCharacters);
        return fresh;
    }();
    return v;
}

bool hostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == ':' || c == '[' || c == ']';
}

bool hostName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), hostNameChar);
}

// The host of an address of the form scheme://host[:port][/...].
std::string_view hostOf(std::string_view rest) {
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (rest.starts_with('[')) return rest.substr(0, rest.find(']') + 1);
    return rest.substr(0, rest.find(':'));
}

bool loopback(std::string_view host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host.starts_with("127.");
}

std::string& agreementSlot(std::string_view product) {
    if (product == "Ziver算术") return values().arithmeticAgreement;
    if (product == "Ziver拼音") return values().pinyinAgreement;
    return values().otherAgreement;
}

}  // namespace

std::string AccountSettings::agreementPage(std::string_view product, bool privacy) {
    std::string_view folder = "hwra";
    if (product == "Ziver算术") folder = "vtko";
    else if (product == "Ziver拼音") folder = "vtne";
    return agreementHost(product) + "/ziver/agreement/" + std::string(folder) + (privacy ? "/privacy.html" : "/use.html");
}

const std::string& AccountSettings::agreementHost(std::string_view product) { return agreementSlot(product); }

const std::string& AccountSettings::filingNumber(std::string_view) { return values().filingNumber; }

const std::string& AccountSettings::servicePhone() { return values().servicePhone; }

const std::vector<std::string>& AccountSettings::gateCharacters() { return values().gate; }

std::string AccountSettings::messageAddress() {
    if (values().messageHost.empty()) return {};
    return values().messageHost + ":" + std::to_string(values().messagePort) + std::string(kMessagePath);
}

bool AccountSettings::setAgreementHost(std::string_view product, std::string_view url) {
    while (!url.empty() && url.back() == '/') url.remove_suffix(1);
    std::string_view name;
    if (url.starts_with(kHttps)) name = url.substr(kHttps.size());
    else if (url.starts_with(kHttp)) name = url.substr(kHttp.size());
    else return false;
    if (!hostName(name)) return false;
    agreementSlot(product) = std::string(url);
    return true;
}

void AccountSettings::setFilingNumber(std::string_view text) { values().filingNumber = std::string(text); }

bool AccountSettings::setServicePhone(std::string_view digits) {
    if (digits.empty() || digits.size() > kMaxPhoneDigits) return false;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; }))
        return false;
    values().servicePhone = std::string(digits);
    return true;
}

bool AccountSettings::setGateCharacters(std::string_view text) {
    auto list = characters(text);
    if (list.size() != kGateCharacterCount) return false;
    for (const std::string& c : list)
        if (c == " " || c.empty()) return false;
    values().gate = std::move(list);
    return true;
}

bool AccountSettings::setMessageHost(std::string_view host) {
    std::string address;
    if (host.starts_with(kHttps)) {
        if (!hostName(host.substr(kHttps.size()))) return false;
        address = std::string(host);
    } else if (host.starts_with(kHttp)) {
        if (!hostName(host.substr(kHttp.size())) || !loopback(hostOf(host.substr(kHttp.size())))) return false;
        address = std::string(host);
    } else {
        if (!hostName(host)) return false;
        address = std::string(loopback(hostOf(host)) ? kHttp : kHttps) + std::string(host);
    }
    values().messageHost = std::move(address);
    return true;
}

bool AccountSettings::setMessagePort(std::string_view port) {
    int value = 0;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (error != std::errc() || end != port.data() + port.size() || value <= 0 || value >= 65536) return false;
    values().messagePort = value;
    return true;
}

bool AccountSettings::isAccountAddress(std::string_view url) {
    if (url.starts_with(kHttps)) return hostName(hostOf(url.substr(kHttps.size())));
    if (url.starts_with(kHttp)) return loopback(hostOf(url.substr(kHttp.size())));
    return false;
}

void AccountSettings::configure(const pf::CommandLine& options) {
    auto take = [&](std::string_view flag, std::string_view variable, auto&& set) {
        if (auto value = options.setting(flag, variable); value && !set(*value))
            Config::Log("设置无效：" + std::string(flag));
    };
    take("--agreement-host", "PF_AGREEMENT_HOST", [](std::string_view v) { return setAgreementHost("", v); });
    take("--arithmetic-agreement-host", "PF_ARITHMETIC_AGREEMENT_HOST",
         [](std::string_view v) { return setAgreementHost("Ziver算术", v); });
    take("--pinyin-agreement-host", "PF_PINYIN_AGREEMENT_HOST",
         [](std::string_view v) { return setAgreementHost("Ziver拼音", v); });
    take("--filing-number", "PF_FILING_NUMBER", [](std::string_view v) {
        setFilingNumber(v);
        return true;
    });
    take("--service-phone", "PF_SERVICE_PHONE", setServicePhone);
    take("--gate-characters", "PF_GATE_CHARACTERS", setGateCharacters);
    take("--message-host", "PF_MESSAGE_HOST", setMessageHost);
    take("--message-port", "PF_MESSAGE_PORT", setMessagePort);
}

void AccountSettings::restoreDefaults() {
    Values fresh;
    fresh.gate = characters(kDefaultGateCharacters);
    values() = std::move(fresh);
}
