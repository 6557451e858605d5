#pragma once
// AppStorage: the byte layouts of what the hot update keeps in app storage,
// written and read here and nowhere else (the stored-module wrapper lives in
// pf::classic::StoredFile):
//
//   "VerCon.data"      one AMF 3 object from resource id to a version: a bare
//                      number (group 0, no type) or {ver, g, type}
//   stored picture     the UTF text "手动加密", a uint32 width, then the body
//                      (a PNG for a width above 0, compressed texture data
//                      for width 0); any other file is an image file
//   data table         one AMF 3 value (the JSON value the server sent)
//   page "ver.a"       the version as its shortest decimal text
//
// Every reader takes outside bytes (storage may be damaged or tampered
// with) and fails cleanly, never throws.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/Value.h"

namespace AppStorage {

using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kPictureHeader = "手动加密";

// One entry of the version map as its readers see it.
struct VersionEntry {
    double ver = 0;
    int g = 0;
    std::optional<std::string> type;
};

// The map as a plain object, or nothing when the bytes are not an AMF 3
// object (also for null). The decoded graph of a refused value is released.
std::optional<pf::Value> decodeVersionMap(std::span<const std::uint8_t> bytes);
Bytes encodeVersionMap(const pf::Value& map);
// The number form for group 0 without a type, else {ver, g, type}; an "h5"
// entry is always an object.
pf::Value makeEntry(double ver, int g, const std::optional<std::string>& type);
// Version 0, group 0 and no type for anything that is not an entry.
VersionEntry readEntry(const pf::Value& entry);
// The version only when the entry carries a number (else nothing).
std::optional<double> entryNumber(const pf::Value& entry);

struct Picture {
    bool hasHeader = false;
    std::uint32_t width = 0;
    std::span<const std::uint8_t> body;  // the whole file without a header
};
Picture readPicture(std::span<const std::uint8_t> file);
Bytes writePicture(std::uint32_t width, std::span<const std::uint8_t> body);

// A data table: one AMF 3 value; nothing when the bytes hold none.
std::optional<pf::Value> decodeDataTable(std::span<const std::uint8_t> bytes);
Bytes encodeDataTable(const pf::Value& table);

// Shortest decimal text: 3 for 3, 1.5 for 1.5.
std::string versionText(double version);
// The number in a "ver.a" file; 0 when empty or not a number.
double readPageVersion(std::span<const std::uint8_t> file);

}  // namespace AppStorage
