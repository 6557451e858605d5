#pragma once
// One entry of a zip archive as its central directory lists it.
#include <cstdint>
#include <string>

namespace pf::io {

struct ZipEntry {
    std::string name;         // as stored, "/"-separated; folders end in "/"
    std::uint64_t size = 0;   // uncompressed size the archive declares
    bool isFolder = false;
    bool isLink = false;      // a symbolic link (Unix attributes); never extracted

    friend bool operator==(const ZipEntry&, const ZipEntry&) = default;
};

}  // namespace pf::io
