#pragma once
// StatisticSettings: the statistics application key, the identifier of this
// product at the statistics service, handed to the hidden statistics page as
// its init value "appkey". It travels in the page's address, so it names the
// product and guards nothing; it is still a setting of the deployment rather
// than a constant of the code, with this product's key as the default.
//
// Override, read by configure() at start (the command line wins over the
// environment):
//   --statistics-key=HEX   or   PF_STATISTICS_KEY=HEX   32 upper-case hexadecimal digits
// A value of another form is refused with a log line and the previous value
// stays.
#include <string>
#include <string_view>

namespace pf {
class CommandLine;
}

class StatisticSettings {
public:
    StatisticSettings() = delete;

    static constexpr std::string_view kDefaultKey = "3E9A0C5D27B14F68A3D90E2C5B71F046";
    static constexpr std::string_view kKeyFlag = "--statistics-key";
    static constexpr std::string_view kKeyVariable = "PF_STATISTICS_KEY";
    static constexpr std::size_t kKeyDigits = 32;

    static const std::string& key();
    // False (and the setting unchanged) for anything but 32 upper-case hex digits.
    static bool setKey(std::string_view text);

    static void configure(const pf::CommandLine& options);
    static void restoreDefaults();

private:
    static std::string key_;
};
