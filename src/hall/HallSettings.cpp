#include "hall/HallSettings.h"

#include <charconv>

#include "core/Config.h"
#include "platform/runtime/CommandLine.h"

std::string HallSettings::messageAddress() {
    if (messageHost.empty()) return {};
    return messageHost + ":" + std::to_string(messagePort) + "/game?";
}

void HallSettings::configure(const pf::CommandLine& options) {
    if (auto host = options.setting("--message-host", "PF_MESSAGE_HOST")) {
        std::string_view bare = *host;
        for (std::string_view scheme : {"http://", "https://"})
            if (bare.starts_with(scheme)) bare.remove_prefix(scheme.size());
        if (!bare.empty() && bare.find_first_of(" /?#@") == std::string_view::npos)
            messageHost = *host;
        else
            Config::Log("留言服务器地址设置无效：", *host);
    }
    if (auto port = options.setting("--message-port", "PF_MESSAGE_PORT")) {
        int value = 0;
        auto [end, error] = std::from_chars(port->data(), port->data() + port->size(), value);
        if (error == std::errc() && end == port->data() + port->size() && value > 0 && value < 65536)
            messagePort = value;
        else
            Config::Log("留言服务器端口设置无效：", *port);
    }
    if (auto number = options.setting("--filing-number", "PF_FILING_NUMBER")) filingNumber = *number;
}

void HallSettings::restoreDefaults() {
    messageHost.clear();
    messagePort = kDefaultMessagePort;
    filingNumber.clear();
}
