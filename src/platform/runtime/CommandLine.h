#pragma once
// The process's start options: command-line flags ("--headless",
// "--app-dir=PATH") and environment variables, read through one object so
// that tests can hand in their own arguments and environment.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class CommandLine {
public:
    using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

    // The real process: argv without the program name, and getenv.
    static CommandLine fromMain(int argc, const char* const* argv);

    // Arguments without the program name; `env` answers environment lookups
    // (no variables at all when empty).
    explicit CommandLine(std::vector<std::string> args = {}, EnvLookup env = {});
    // Arguments with a fixed environment, for tests.
    static CommandLine withEnvironment(std::vector<std::string> args, std::map<std::string, std::string> env);

    // True for a bare "--name" argument.
    bool hasFlag(std::string_view flag) const;
    // The text after "--name=" of the last such argument.
    std::optional<std::string> value(std::string_view flag) const;
    // An environment variable; unset and empty variables both read as none.
    std::optional<std::string> env(std::string_view name) const;
    // A setting: the flag's value when given, else the variable's.
    std::optional<std::string> setting(std::string_view flag, std::string_view variable) const;

    const std::vector<std::string>& args() const { return args_; }

private:
    std::vector<std::string> args_;
    EnvLookup env_;
};

}  // namespace pf
