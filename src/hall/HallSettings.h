#pragma once
// HallSettings: the hall's settings that are not code.
// - the message host: where the message ticker and the message board ask for
//   the players' messages (port 43001, path "/game?"). Empty by default, so
//   nothing is asked until a deployment names its host. The requests carry
//   the player's data, so the address is https (a bare host gets
//   "https://"); plain http is taken only for a loopback host (a desktop
//   run's local server).
// - the message port, 43001 unless a desktop run points it elsewhere.
// - the website filing number the service screen and the hall overlay show;
//   empty by default.
//
// Overrides, read by configure() at start (the command line wins over the
// environment); a value of the wrong form is refused with a log line:
//   --message-host=HOST   or   PF_MESSAGE_HOST
//   --message-port=N      or   PF_MESSAGE_PORT
//   --filing-number=TEXT  or   PF_FILING_NUMBER
#include <string>
#include <string_view>

namespace pf {
class CommandLine;
}

class HallSettings {
public:
    HallSettings() = delete;

    static constexpr int kDefaultMessagePort = 43001;
    static constexpr std::string_view kMessagePath = "/game?";

    static inline std::string messageHost;  // with its scheme
    static inline int messagePort = kDefaultMessagePort;
    static inline std::string filingNumber;

    // The address of the message host's requests, without the query
    // ("https://HOST:43001/game?"): empty without a host.
    static std::string messageAddress();
    // A host name, optionally with "https://", or "http://" with a loopback host.
    static bool setMessageHost(std::string_view host);
    static bool setMessagePort(std::string_view port);
    // Whether the player's data may go to this address: https, or http to a
    // loopback host.
    static bool isAccountAddress(std::string_view url);
    // Letters, digits, ".", "-", ":" and brackets, and not empty.
    static bool isHostName(std::string_view name);

    static void configure(const pf::CommandLine& options);
    static void restoreDefaults();
};
