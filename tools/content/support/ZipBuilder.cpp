// Stored-entry zip writer: local headers, central directory, end record.
#include "support/ZipBuilder.h"

#include <array>

namespace pf::test {

namespace {

// The register starts as all ones and is inverted at the end, so empty content, as a folder entry
// has, gives 0. The table is filled once, on the first call.
std::uint32_t crc32(std::string_view data) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Low byte first, as zip fields are laid out; bits above the 16th are dropped.
void u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Low half first, so the signature 0x04034b50 comes out as the bytes 50 4B 03 04, "PK" and then 3,
// 4.
void u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    u16(out, v & 0xFFFF);
    u16(out, v >> 16);
}

void text(std::vector<std::uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

constexpr std::uint32_t kUtf8NamesFlag = 0x0800;
constexpr std::uint32_t kDos1980 = 0x21;  // 1980-01-01, the earliest DOS date
// The high byte, 3, names Unix as the host system, which tells readers to find a file mode in the
// upper half of the external attributes.
constexpr std::uint32_t kMadeByUnix = (3u << 8) | 20;
constexpr std::uint32_t kUnixLinkAttributes = 0120777u << 16;  // S_IFLNK, rwxrwxrwx

}  // namespace

ZipBuilder& ZipBuilder::file(std::string_view name, std::string_view content) {
    entries_.push_back(Entry{std::string(name), std::string(content)});
    return *this;
}

// The target path is stored as the entry's content; only the flag, which bytes() turns into
// attributes, sets a link apart from a file.
ZipBuilder& ZipBuilder::link(std::string_view name, std::string_view target) {
    entries_.push_back(Entry{std::string(name), std::string(target), true});
    return *this;
}

// One pass fills both the local records and the directory, since they share checksum, sizes and
// offset. No Zip64 records are written, so sizes and offsets must fit 32 bits and the entry count
// 16. One file "a" holding "hi" takes 33 bytes locally, 47 in the directory and 22 at the end:
// 102.
std::vector<std::uint8_t> ZipBuilder::bytes() const {
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> central;
    for (const auto& e : entries_) {
        // Must be read before the local header is appended, because the directory points at that
        // header's start.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const auto crc = crc32(e.content);
        const auto size = static_cast<std::uint32_t>(e.content.size());
        const auto nameLen = static_cast<std::uint32_t>(e.name.size());

        u32(out, 0x04034b50);
        u16(out, 20);
        u16(out, kUtf8NamesFlag);
        u16(out, 0);  // stored
        u16(out, 0);
        // A fixed date and zero time make equal entries give equal bytes.
        u16(out, kDos1980);
        u32(out, crc);
        // Compressed, then uncompressed size: equal because the content is stored.
        u32(out, size);
        u32(out, size);
        u16(out, nameLen);
        u16(out, 0);
        text(out, e.name);
        text(out, e.content);

        u32(central, 0x02014b50);
        u16(central, e.link ? kMadeByUnix : 20);
        u16(central, 20);
        u16(central, kUtf8NamesFlag);
        u16(central, 0);
        u16(central, 0);
        u16(central, kDos1980);
        u32(central, crc);
        u32(central, size);
        u32(central, size);
        u16(central, nameLen);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, e.link ? kUnixLinkAttributes : 0);
        u32(central, offset);
        text(central, e.name);
    }
    // Taken before the directory is appended, so it marks where the directory begins.
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    // Entries on this disk, then in total; the same for a single-disk archive.
    u16(out, static_cast<std::uint32_t>(entries_.size()));
    u16(out, static_cast<std::uint32_t>(entries_.size()));
    u32(out, static_cast<std::uint32_t>(central.size()));
    u32(out, centralOffset);
    u16(out, 0);
    return out;
}

}  // namespace pf::test
