// Whole-file reads of what the build put beside the tests.
#include "support/BuiltFile.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace pf::test {

std::vector<std::uint8_t> BuiltFile::read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace pf::test
