#pragma once
// AccountSettings: the settings of the account and service screens that are
// not code.
// - the agreement pages' base address (scheme and host), one per product
//   ("Ziver算术", "Ziver拼音", every other product); the paths are fixed;
// - the website filing number shown on the service screen and the hall
//   overlay, one for every product; empty by default;
// - the customer-service phone number the cancellation page dials; empty by
//   default (the call button then does nothing);
// - the five characters of the parental gate;
// - the message host of the message board, on port 43001 with the path
//   "/game?". Empty by default, so nothing is asked until a deployment names
//   its host. The board sends the player's account data, so its address is
//   https (a bare host gets "https://"); plain http is taken only for a
//   loopback host (a desktop run's local server).
//
// Overrides, read by configure() at start (the command line wins over the
// environment):
//   --agreement-host=URL             PF_AGREEMENT_HOST             every other product
//   --arithmetic-agreement-host=URL  PF_ARITHMETIC_AGREEMENT_HOST  "Ziver算术"
//   --pinyin-agreement-host=URL      PF_PINYIN_AGREEMENT_HOST      "Ziver拼音"
//   --filing-number=TEXT             PF_FILING_NUMBER
//   --service-phone=DIGITS           PF_SERVICE_PHONE
//   --gate-characters=FIVE           PF_GATE_CHARACTERS
//   --message-host=HOST              PF_MESSAGE_HOST
//   --message-port=N                 PF_MESSAGE_PORT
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
    static constexpr int kDefaultMessagePort = 43001;
    static constexpr std::string_view kMessagePath = "/game?";

    // The agreement page of the product: `privacy` true for the privacy
    // page, else the use page.
    static std::string agreementPage(std::string_view product, bool privacy);
    static const std::string& agreementHost(std::string_view product);
    static const std::string& filingNumber(std::string_view product);
    static const std::string& servicePhone();
    static const std::vector<std::string>& gateCharacters();
    // The message board's address without the query ("https://HOST:43001/game?"),
    // empty without a host.
    static std::string messageAddress();

    // A base address "http://" or "https://" and a host name, no path.
    static bool setAgreementHost(std::string_view product, std::string_view url);
    static void setFilingNumber(std::string_view text);
    static bool setServicePhone(std::string_view digits);
    // Exactly five characters.
    static bool setGateCharacters(std::string_view text);
    // A host name, optionally with "https://", or "http://" with a loopback host.
    static bool setMessageHost(std::string_view host);
    static bool setMessagePort(std::string_view port);

    // Whether account data may go to this address: https, or http to a
    // loopback host.
    static bool isAccountAddress(std::string_view url);

    static void configure(const pf::CommandLine& options);
    static void restoreDefaults();
};
