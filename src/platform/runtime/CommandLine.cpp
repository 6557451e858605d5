// Flag and environment lookup for the process's start options.
#include "platform/runtime/CommandLine.h"

#include <cstdlib>
#include <utility>

namespace pf {

CommandLine CommandLine::fromMain(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Counting from 1 skips the program name, and an argc of 0 leaves the list empty.
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr) args.emplace_back(argv[i]);
    return CommandLine(std::move(args), [](std::string_view name) -> std::optional<std::string> {
        // A string_view need not end in a null byte, which getenv relies on, so the name is copied
        // into a string first.
        const char* v = std::getenv(std::string(name).c_str());
        if (v == nullptr) return std::nullopt;
        // The value is copied because getenv's own storage can change with a later change to the
        // environment.
        return std::string(v);
    });
}

CommandLine::CommandLine(std::vector<std::string> args, EnvLookup env) : args_(std::move(args)), env_(std::move(env)) {}

CommandLine CommandLine::withEnvironment(std::vector<std::string> args, std::map<std::string, std::string> env) {
    return CommandLine(std::move(args), [vars = std::move(env)](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    });
}

bool CommandLine::hasFlag(std::string_view flag) const {
    for (const auto& a : args_)
        if (a == flag) return true;
    return false;
}

std::optional<std::string> CommandLine::value(std::string_view flag) const {
    std::optional<std::string> found;
    for (const auto& a : args_) {
        std::string_view arg(a);
        // The strict size test keeps arg[flag.size()] in range. The '=' must follow the flag
        // directly, so "--app-directory=x" is no match for "--app-dir", while "--app-dir=" matches
        // and gives an empty string, not none.
        if (arg.size() > flag.size() && arg.starts_with(flag) && arg[flag.size()] == '=')
            found = std::string(arg.substr(flag.size() + 1));
    }
    return found;
}

std::optional<std::string> CommandLine::env(std::string_view name) const {
    if (!env_) return std::nullopt;
    auto v = env_(name);
    if (!v || v->empty()) return std::nullopt;
    return v;
}

std::optional<std::string> CommandLine::setting(std::string_view flag, std::string_view variable) const {
    // A flag given with empty text still counts as given, so the variable is not consulted then.
    if (auto v = value(flag)) return v;
    return env(variable);
}

}  // namespace pf
