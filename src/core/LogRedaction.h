#pragma once
// LogRedaction: keeps secrets out of log lines and error notes. The log goes
// to the trace output, to `Config.FunLog`, to the on-screen debug log and, as
// the pending error note, into error reports sent over the network; login
// bodies and stored account records pass through it, so their passwords must
// never appear there in the clear.
//
// A record's value is masked when its key names a secret (see isSecretKey);
// in a text, the value after such a key in JSON form ("密码":"...") is masked.
#include <string>
#include <string_view>

class LogRedaction {
public:
    // What stands in for a masked value.
    static constexpr std::string_view kMask = "******";

    // Keys that hold a password, a verification code, a phone number, a
    // signature or a token: any key containing "密码" (password; also
    // "账号密码", the stored account record), "验证码" (verification code),
    // "password", "passwd", "手机" (mobile phone: "手机号"), "phone" or
    // "mobile", and the keys "pwd", "LoginPass", "sig" and "token"; Latin
    // letters in any case.
    static bool isSecretKey(std::string_view key);

    // The text with every JSON value under a secret key masked; other texts
    // come back unchanged.
    static std::string redactText(std::string_view text);
};
