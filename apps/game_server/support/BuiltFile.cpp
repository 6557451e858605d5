// Whole-file reads of what the build put beside the tests.
#include "support/BuiltFile.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pf::test {

std::vector<std::uint8_t> BuiltFile::read(const char* path) {
    // One read of the whole size: a sanitizer build's main module is
    // hundreds of megabytes, which a byte-by-byte read takes minutes over.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) throw std::runtime_error(std::string("cannot read ") + path);
    std::vector<std::uint8_t> bytes(size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)) ||
        in.peek() != std::ifstream::traits_type::eof())
        throw std::runtime_error(std::string("cannot read ") + path + " whole");
    return bytes;
}

}  // namespace pf::test
