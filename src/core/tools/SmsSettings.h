#pragma once
// SmsSettings: the cloud SMS service that Tool_Function's verification
// request talks to. The application key signs every request and lets whoever
// holds it send messages at the owner's cost, so it is a setting of the
// deployment and never part of the code: without one (and without the
// application id) the request fails at once.
//
// Overrides, read by configure() at start (the command line wins over the
// environment):
//   --sms-host=URL            PF_SMS_HOST          scheme and host, "https://yun.tim.qq.com"
//   --sms-app-id=DIGITS       PF_SMS_APP_ID        10 decimal digits
//   --sms-app-key=HEX         PF_SMS_APP_KEY       32 lower-case hexadecimal digits
//   --sms-template-id=DIGITS  PF_SMS_TEMPLATE_ID   the message template, 154405
// A value of the wrong form is refused with a log line that never shows it,
// and the previous value stays.
#include <string>
#include <string_view>

namespace pf {
class CommandLine;
}

class SmsSettings {
public:
    SmsSettings() = delete;

    static constexpr std::string_view kDefaultHost = "https://yun.tim.qq.com";
    static constexpr int kDefaultTemplateId = 154405;

    static constexpr std::string_view kHostFlag = "--sms-host";
    static constexpr std::string_view kAppIdFlag = "--sms-app-id";
    static constexpr std::string_view kAppKeyFlag = "--sms-app-key";
    static constexpr std::string_view kTemplateIdFlag = "--sms-template-id";
    static constexpr std::string_view kHostVariable = "PF_SMS_HOST";
    static constexpr std::string_view kAppIdVariable = "PF_SMS_APP_ID";
    static constexpr std::string_view kAppKeyVariable = "PF_SMS_APP_KEY";
    static constexpr std::string_view kTemplateIdVariable = "PF_SMS_TEMPLATE_ID";

    static const std::string& host();
    static const std::string& appId();
    static const std::string& appKey();
    static int templateId();
    // Both the application id and the key are set.
    static bool isConfigured();

    // Each returns false, leaving the setting unchanged, for a value of the
    // wrong form. The host is "http://" or "https://" and a host name,
    // without a path; a trailing "/" is dropped.
    static bool setHost(std::string_view url);
    static bool setAppId(std::string_view digits);
    static bool setAppKey(std::string_view hex);
    static bool setTemplateId(std::string_view digits);

    static void configure(const pf::CommandLine& options);
    static void restoreDefaults();
};
