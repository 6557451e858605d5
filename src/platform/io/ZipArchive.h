#pragma once
// pf::io::ZipArchive: a zip archive read from memory (web pages and updates
// arrive as zip bytes). Entries keep their archive order; folder entries are
// listed as the archive has them. Extraction confines every entry name with
// SafePath: one hostile name, or a symbolic link, fails the whole extraction
// before anything is written. Corrupt archives fail to open, or fail the read
// of the damaged entry; nothing throws.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/io/ZipEntry.h"

namespace pf::io {

class ZipArchive {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Progress = std::function<void(double fraction)>;

    // Copies the bytes; nothing when they are not a readable zip archive
    // (zero bytes included).
    static std::optional<ZipArchive> open(std::span<const std::uint8_t> bytes);

    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();

    const std::vector<ZipEntry>& entries() const;
    // The uncompressed bytes of one entry; nothing for a damaged, encrypted or
    // unknown entry.
    std::optional<Bytes> read(std::size_t index) const;
    // The first entry of exactly this name.
    std::optional<Bytes> read(std::string_view name) const;

    // Writes every entry below `folder` of `root` (both confined), folders
    // included. `progress` hears the fraction done after each entry, ending
    // with 1. False when a name would escape (then nothing is written), or an
    // entry is damaged or cannot be written (entries before it stay written).
    bool extractTo(const std::filesystem::path& root, std::string_view folder, const Progress& progress = {}) const;

private:
    struct Impl;
    explicit ZipArchive(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf::io
