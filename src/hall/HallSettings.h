#pragma once
// HallSettings: the hall's settings that are not code.
// - the message host: where the message ticker and the message board ask for
//   the players' messages (port 43001, path "/game?"). Empty by default, so
//   nothing is asked until a deployment names its host; a value may carry
//   its scheme ("https://msg.example"), else plain http is used.
// - the message port, 43001 unless a desktop run points it elsewhere.
// - the website filing number the service popup shows, one per product
//   ("Ziver算术", "Ziver拼音", every other product); empty by default.
//
// Overrides, read by configure() at start (the command line wins over the
// environment):
//   --message-host=HOST   or   PF_MESSAGE_HOST
//   --message-port=N      or   PF_MESSAGE_PORT
//   --filing-number=TEXT  or   PF_FILING_NUMBER   (the running product's)
#include <string>
#include <string_view>

namespace pf {
class CommandLine;
}

class HallSettings {
public:
    HallSettings() = delete;

    static constexpr int kDefaultMessagePort = 43001;

    static inline std::string messageHost;
    static inline int messagePort = kDefaultMessagePort;
    static inline std::string filingNumber;

    // The address of the message host's requests, without the query: empty
    // without a host.
    static std::string messageAddress();

    static void configure(const pf::CommandLine& options);
    static void restoreDefaults();
};
