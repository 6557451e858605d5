#pragma once
// MyErrorSend: sends error reports to the game server over HTTP. A report is
// one JSON object ("type", "uid", "device", "message", "channel", "scence",
// "controllist") posted to "/SendError?" on the game server's HTTP port, or
// to the address set in `netURL`. A report that cannot be delivered is only
// logged: nothing is ever sent again.
#include <optional>
#include <string>

namespace pf {
class ModuleClasses;
}

class MyErrorSend {
public:
    MyErrorSend() = delete;

    // Null: no report is sent. Empty: reports go to the game server's error
    // address. Any other text: reports go to that address.
    static inline std::optional<std::string> netURL;

    // The address reports go to; null when none are sent.
    static std::optional<std::string> address();

    // Sends the error report; without `scene` the scene manager's
    // description is taken. Reading the control trail empties it.
    static void onSendObject(const std::string& type, int uid, const std::string& dev, const std::string& channel,
                             const std::string& message, const std::optional<std::string>& scene = std::nullopt);
    // Sends a plain text report as the form field "message" (URL-encoded).
    static void onSendF(const std::optional<std::string>& text);

    static void restoreDefaults() { netURL.reset(); }
    static void registerClass(pf::ModuleClasses& module);
};
