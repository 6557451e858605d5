#pragma once
// AccountSettings: the settings of the account and service screens that are
// not code.
// - the agreement pages' base address (scheme and host), one per product
//   ("Ziver算术", "Ziver拼音", every other product); the paths are fixed;
// - the customer-service phone number the cancellation page dials; empty by
//   default (the call button then does nothing);
// - the five characters of the parental gate.
// The message board's host and the filing number are the hall's
// (HallSettings).
//
// Overrides, read by configure() at start (the command line wins over the
// environment):
//   --agreement-host=URL             PF_AGREEMENT_HOST             every other product
//   --arithmetic-agreement-host=URL  PF_ARITHMETIC_AGREEMENT_HOST  "Ziver算术"
//   --pinyin-agreement-host=URL      PF_PINYIN_AGREEMENT_HOST      "Ziver拼音"
//   --service-phone=DIGITS           PF_SERVICE_PHONE
//   --gate-characters=FIVE           PF_GATE_CHARACTERS
// A value of the wrong form is refused with a log line and the previous
// value stays.
#include <string>
#include <string_view>
#include <vector>

namespace pf {
class CommandLine;
}

class AccountSettings {
public:
    AccountSettings() = delete;

    static constexpr std::string_view kDefaultAgreementHost = "https://www.ziver.cn";
    static constexpr std::string_view kDefaultGateCharacters = "甲乙丙丁戊";
    static constexpr int kGateCharacterCount = 5;

    // The agreement page of the product: `privacy` true for the privacy
    // page, else the use page.
    static std::string agreementPage(std::string_view product, bool privacy);
    static const std::string& agreementHost(std::string_view product);
    static const std::string& servicePhone();
    static const std::vector<std::string>& gateCharacters();

    // A base address "http://" or "https://" and a host name, no path.
    static bool setAgreementHost(std::string_view product, std::string_view url);
    static bool setServicePhone(std::string_view digits);
    // Exactly five characters.
    static bool setGateCharacters(std::string_view text);

    static void configure(const pf::CommandLine& options);
    static void restoreDefaults();
};
