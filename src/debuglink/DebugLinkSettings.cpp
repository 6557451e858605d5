// The debug channel's setting.
#include "debuglink/DebugLinkSettings.h"

#include "core/Config.h"
#include "platform/runtime/CommandLine.h"

bool DebugLinkSettings::setDebugCommands(std::string_view value) {
    if (value == "on" || value == "1" || value == "true") {
        debugCommands = true;
        return true;
    }
    if (value == "off" || value == "0" || value == "false") {
        debugCommands = false;
        return true;
    }
    return false;
}

void DebugLinkSettings::configure(const pf::CommandLine& options) {
    if (auto value = options.setting(kDebugCommandsFlag, kDebugCommandsVariable); value && !setDebugCommands(*value))
        Config::Log("调试命令设置无效：", *value);
}
