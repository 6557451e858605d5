#pragma once
// ModuleError: why a movie module was not loaded. The launcher and the movie
// helpers log the message and fall back (to the packaged module, to a null
// callback); the code lets them tell a refused module from a missing one.
#include <cstdint>
#include <string>

namespace pf::classic {

struct ModuleError {
    enum class Code : std::uint8_t {
        NotFound,          // no such file
        BadWrapper,        // the stored-file wrapper is truncated or malformed
        Empty,             // the module has no bytes
        BadSignature,      // a stored module whose signature is missing or does not verify
        CutShort,          // the bytes end inside the shared object they begin (a damaged file)
        MapFailed,         // the bytes could not be mapped as a shared object
        NotAModule,        // a shared object without the module entry points
        WrongAbi,          // built against other libpf headers
        OpenFailed,        // the module's open entry reported failure
        MissingClass,      // a class the caller requires is not among the module's classes
    };

    Code code;
    std::string message;
};

}  // namespace pf::classic
