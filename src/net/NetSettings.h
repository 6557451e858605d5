#pragma once
// NetSettings: the settings of the server link that are not code:
// - the guest password, the six-digit number a guest login record carries
//   (written when the use agreement is declined). It is a setting so that a
//   deployment can choose its own, never a constant baked into the code;
//   908172 is the default.
// - the approved popup scripts: the SHA-256 digests (lower-case hex) of the
//   class sources a server popup may run. Empty by default, so no popup code
//   runs until a deployment lists the scripts it has reviewed.
// - the game server's host of each product: the arithmetic product
//   ("Ziver算术") has its own, every other product shares the pinyin
//   product's; and, for desktop runs against the local game server, ports
//   that replace the product's WebSocket and HTTP ports.
//
// Overrides, read by configure() at start (the command line wins over the
// environment):
//   --guest-password=NNNNNN      or   PF_GUEST_PASSWORD=NNNNNN
//   --popup-scripts=HEX,HEX,...  or   PF_POPUP_SCRIPTS=HEX,HEX,...
//   --game-host=HOST             or   PF_GAME_HOST             (pinyin and others)
//   --arithmetic-game-host=HOST  or   PF_ARITHMETIC_GAME_HOST
//   --game-ws-port=N             or   PF_GAME_WS_PORT
//   --game-http-port=N           or   PF_GAME_HTTP_PORT
// A value of the wrong form (a guest password not six decimal digits; a host
// with a scheme, path or space; a port outside 1 to 65535) is refused with a
// log line and the previous value stays; a digest list with an entry that is
// not 64 hex digits is refused whole, likewise.
//
// This is a stand-in until the project has one settings source; its values
// and names are meant to move there unchanged.
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/classic/ModuleSignature.h"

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

    static constexpr std::string_view kPopupScriptsFlag = "--popup-scripts";
    static constexpr std::string_view kPopupScriptsVariable = "PF_POPUP_SCRIPTS";

    // Whether the SHA-256 of these bytes is on the approved list.
    static bool isApprovedPopupScript(std::string_view source);
    // Replaces the list: digests separated by commas (white space around
    // them ignored, case folded); false (and the list unchanged) when an
    // entry is not 64 hex digits. An empty text empties the list.
    static bool setApprovedPopupScripts(std::string_view digests);
    static const std::set<std::string>& approvedPopupScripts() { return approvedPopupScripts_; }

    static constexpr std::string_view kArithmeticProduct = "Ziver算术";
    static constexpr std::string_view kDefaultGameHost = "pinyin.ziver.cn";
    static constexpr std::string_view kDefaultArithmeticGameHost = "suanshu.ziver.cn";
    static constexpr std::string_view kGameHostFlag = "--game-host";
    static constexpr std::string_view kGameHostVariable = "PF_GAME_HOST";
    static constexpr std::string_view kArithmeticGameHostFlag = "--arithmetic-game-host";
    static constexpr std::string_view kArithmeticGameHostVariable = "PF_ARITHMETIC_GAME_HOST";
    static constexpr std::string_view kGameWsPortFlag = "--game-ws-port";
    static constexpr std::string_view kGameWsPortVariable = "PF_GAME_WS_PORT";
    static constexpr std::string_view kGameHttpPortFlag = "--game-http-port";
    static constexpr std::string_view kGameHttpPortVariable = "PF_GAME_HTTP_PORT";

    // The game server's host for a product name.
    static const std::string& gameHost(std::string_view productName);
    // The port to use where the product's port is `productPort`: the
    // override when one is set, else the product's own.
    static int gameWsPort(int productPort);
    static int gameHttpPort(int productPort);
    // False (and the setting unchanged) for a value of the wrong form.
    static bool setGameHost(std::string_view host);
    static bool setArithmeticGameHost(std::string_view host);
    static bool setGameWsPort(std::string_view port);
    static bool setGameHttpPort(std::string_view port);

    // The key update downloads are checked with; none: no update starts.
    static const std::optional<pf::classic::ModuleSignature>& updateKey() { return updateKey_; }
    static void setUpdateKey(std::optional<pf::classic::ModuleSignature> key) { updateKey_ = std::move(key); }

    static void configure(const pf::CommandLine& options);
    static void restoreDefaults();

private:
    static int guestPassword_;
    static std::set<std::string> approvedPopupScripts_;
    static std::string gameHost_;
    static std::string arithmeticGameHost_;
    static int gameWsPort_;
    static int gameHttpPort_;
    static std::optional<pf::classic::ModuleSignature> updateKey_;
};
