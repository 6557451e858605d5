#pragma once
// The one exception type of the dynamic layer. It stands for a programming
// error of the source model (a wrong argument count, a read past the end of a
// byte array, a method a host does not offer) and carries the system's own text.
#include <stdexcept>
#include <string>

namespace pf {

class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace pf
