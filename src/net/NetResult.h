#pragma once
// NetResult: the result object every server reply and every locally made
// failure is: {"结果": Boolean, "失败原因": text shown to the user unchanged}.
// A missing object or "结果" false is a failure. Locally made failures carry
// exactly these two keys and one of the three texts below.
#include <string_view>

#include "platform/dyn/Value.h"

class NetResult {
public:
    NetResult() = delete;

    static constexpr std::string_view kResultKey = "结果";
    static constexpr std::string_view kReasonKey = "失败原因";

    // The channel could not deliver the command, or the connection closed
    // or timed out while it waited.
    static constexpr std::string_view kCannotReachServer = "无法连接到服务器";
    // No connection could be made before a login.
    static constexpr std::string_view kNoNetwork = "无法联网";
    // A login without an account name.
    static constexpr std::string_view kNoAccount = "没有账号";

    // A new {"结果": false, "失败原因": reason}.
    static pf::Value failure(std::string_view reason);
    // An object whose "结果" is true.
    static bool isSuccess(const pf::Value& result);
};
