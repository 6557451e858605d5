#pragma once
// Builds zip archives in memory: stored (uncompressed) entries with any
// names, including hostile ones no archiver would write (tests use those);
// the content build packs the web pages with it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pf::test {

class ZipBuilder {
public:
    ZipBuilder& file(std::string_view name, std::string_view content);
    // A folder entry; `name` should end in "/".
    ZipBuilder& folder(std::string_view name) { return file(name, ""); }
    // A symbolic link to `target`, as Unix archivers store one.
    ZipBuilder& link(std::string_view name, std::string_view target);
    std::vector<std::uint8_t> bytes() const;

private:
    struct Entry {
        std::string name;
        std::string content;
        bool link = false;
    };
    std::vector<Entry> entries_;
};

}  // namespace pf::test
