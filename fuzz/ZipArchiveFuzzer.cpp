// Opens arbitrary bytes as a zip archive, lists it, reads every entry by
// index and by name, and extracts it into a scratch folder below the
// current one (scripts/fuzz runs harnesses inside build/fuzz), emptied after
// every input. What extraction writes must stay inside that folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "platform/io/ZipArchive.h"

namespace {

const std::filesystem::path& scratch() {
    static const std::filesystem::path path =
        std::filesystem::current_path() / ("zip-scratch-" + std::to_string(::getpid()));
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto archive = pf::io::ZipArchive::open(std::span<const std::uint8_t>(data, size));
    if (!archive) return 0;
    const auto& entries = archive->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        (void)archive->read(i);
        (void)archive->read(entries[i].name);
    }
    (void)archive->read(entries.size());

    std::error_code ec;
    const auto root = scratch() / "root";
    std::filesystem::create_directories(root, ec);
    (void)archive->extractTo(root, "out");
    // Anything written beside the root escaped it.
    for (const auto& item : std::filesystem::directory_iterator(scratch(), ec))
        if (item.path() != root) std::abort();
    std::filesystem::remove_all(scratch(), ec);
    return 0;
}
