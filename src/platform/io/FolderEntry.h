#pragma once
// One entry of a folder listing.
#include <string>

namespace pf::io {

struct FolderEntry {
    std::string name;  // the entry's own name, no folder part
    bool isFolder = false;

    friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

}  // namespace pf::io
