#pragma once
// DebugLinkSettings: whether the debug commands that change what code runs
// or where the app connects ("runscript", "syncserverurl") may run. Off by
// default; a developer's run turns it on, and so do the tests.
//
// Override, read by configure() at start (the command line wins over the
// environment):
//   --debug-commands=on|off   or   PF_DEBUG_COMMANDS=on|off
// ("1", "true" and "0", "false" too). Any other value is refused with a log
// line and the setting stays.
#include <string_view>

namespace pf {
class CommandLine;
}

class DebugLinkSettings {
public:
    DebugLinkSettings() = delete;

    static constexpr std::string_view kDebugCommandsFlag = "--debug-commands";
    static constexpr std::string_view kDebugCommandsVariable = "PF_DEBUG_COMMANDS";

    static inline bool debugCommands = false;

    // False (and the setting unchanged) for a value that is no switch.
    static bool setDebugCommands(std::string_view value);
    static void configure(const pf::CommandLine& options);
    static void restoreDefaults() { debugCommands = false; }
};
