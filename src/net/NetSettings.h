#pragma once
// NetSettings: the settings of the server link that are not code. For now
// the only one is the guest password, the six-digit number a guest login
// record carries (written when the use agreement is declined). It is a
// setting so that a deployment can choose its own, never a constant baked
// into the code; 908172 is the default.
//
// Overrides, read by configure() at start (the command line wins over the
// environment):
//   --guest-password=NNNNNN      or   PF_GUEST_PASSWORD=NNNNNN
// A value that is not six decimal digits is refused with a log line and the
// previous value stays.
//
// This is a stand-in until the project has one settings source; its values
// and names are meant to move there unchanged.
#include <string>
#include <string_view>

namespace pf {
class CommandLine;
}

class NetSettings {
public:
    NetSettings() = delete;

    static constexpr int kDefaultGuestPassword = 908172;
    static constexpr std::string_view kGuestPasswordFlag = "--guest-password";
    static constexpr std::string_view kGuestPasswordVariable = "PF_GUEST_PASSWORD";

    // Six decimal digits held as a number, as the guest record stores it.
    static int guestPassword();
    // False (and the setting unchanged) when the text is not six digits.
    static bool setGuestPassword(std::string_view digits);

    // The game servers: this product's host, the arithmetic product's host,
    // and ports that replace the product's own (0 keeps them; a local
    // server on a free port sets both).
    //   --game-host=HOST             or   PF_GAME_HOST
    //   --arithmetic-host=HOST       or   PF_ARITHMETIC_HOST
    //   --game-http-port=N           or   PF_GAME_HTTP_PORT
    //   --game-ws-port=N             or   PF_GAME_WS_PORT
    // A host is a name or address without scheme, port or path.
    static constexpr const char* kDefaultGameHost = "127.0.0.1";
    static inline std::string gameHost = kDefaultGameHost;
    static inline std::string arithmeticHost = kDefaultGameHost;
    static inline int httpPort = 0;
    static inline int wsPort = 0;

    static void configure(const pf::CommandLine& options);
    static void restoreDefaults();

private:
    static int guestPassword_;
};
