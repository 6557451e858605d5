#pragma once
// Files the build makes or names for the tests (test modules, the test key),
// read whole.
#include <cstdint>
#include <vector>

namespace pf::test {

class BuiltFile {
public:
    BuiltFile() = delete;

    // Throws when the file cannot be read: then the build is wrong, not the
    // code under test.
    static std::vector<std::uint8_t> read(const char* path);
};

}  // namespace pf::test
