#pragma once
// NetSettings: the settings of the server link that are not code:
// - the guest password, the six-digit number a guest login record carries
//   (written when the use agreement is declined). It is a setting so that a
//   deployment can choose its own, never a constant baked into the code;
//   908172 is the default.
// - the approved popup scripts: the SHA-256 digests (lower-case hex) of the
//   class sources a server popup may run. Empty by default, so no popup code
//   runs until a deployment lists the scripts it has reviewed.
//
// Overrides, read by configure() at start (the command line wins over the
// environment):
//   --guest-password=NNNNNN      or   PF_GUEST_PASSWORD=NNNNNN
//   --popup-scripts=HEX,HEX,...  or   PF_POPUP_SCRIPTS=HEX,HEX,...
// A guest password that is not six decimal digits is refused with a log line
// and the previous value stays; a digest list with an entry that is not 64
// hex digits is refused whole, likewise.
//
// This is a stand-in until the project has one settings source; its values
// and names are meant to move there unchanged.
#include <set>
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

    static constexpr std::string_view kPopupScriptsFlag = "--popup-scripts";
    static constexpr std::string_view kPopupScriptsVariable = "PF_POPUP_SCRIPTS";

    // Whether the SHA-256 of these bytes is on the approved list.
    static bool isApprovedPopupScript(std::string_view source);
    // Replaces the list: digests separated by commas (white space around
    // them ignored, case folded); false (and the list unchanged) when an
    // entry is not 64 hex digits. An empty text empties the list.
    static bool setApprovedPopupScripts(std::string_view digests);
    static const std::set<std::string>& approvedPopupScripts() { return approvedPopupScripts_; }

    static void configure(const pf::CommandLine& options);
    static void restoreDefaults();

private:
    static int guestPassword_;
    static std::set<std::string> approvedPopupScripts_;
};
