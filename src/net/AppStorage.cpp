// AppStorage: layouts of the hot update's files in app storage.
#include "net/AppStorage.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/dyn/Amf3.h"
#include "platform/dyn/Amf3Reader.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/ScriptError.h"

namespace AppStorage {

namespace {
// Turns whatever the decoder throws on damaged bytes into an empty result. Both public decoders go
// through here, which is how they keep the promise not to throw.
std::optional<pf::Value> decodeOne(std::span<const std::uint8_t> bytes) {
    try {
        return pf::amf3::decode(bytes);
    } catch (...) {
        return std::nullopt;
    }
}
}  // namespace

std::optional<pf::Value> decodeVersionMap(std::span<const std::uint8_t> bytes) {
    std::optional<pf::Value> map = decodeOne(bytes);
    if (!map) return std::nullopt;
    // An object with a class name is refused too: the map must be an untyped object whose keys are
    // resource ids.
    if (map->isObject() && map->asObject()->className().empty()) return map;
    pf::Amf3Reader::release(*map);
    return std::nullopt;
}

Bytes encodeVersionMap(const pf::Value& map) { return pf::amf3::encode(map); }

// A negative group without a type also takes the number form, so it reads back as 0. For example,
// version 3 with group 0 is stored as 3, but with group 2 as {ver: 3, g: 2, type: null}, and
// readEntry turns that null back into no type.
pf::Value makeEntry(double ver, int g, const std::optional<std::string>& type) {
    if (g <= 0 && !type) return pf::Value(ver);
    return pf::Value::object(
        {{"ver", pf::Value(ver)}, {"g", pf::Value(g)}, {"type", type ? pf::Value(*type) : pf::Value::null()}});
}

std::optional<double> entryNumber(const pf::Value& entry) {
    pf::Value v = entry;
    if (entry.isObject()) v = entry.asObject()->get("ver");
    // Text such as "3" is not converted; it counts as no version, and so does NaN below.
    if (!v.isNumber()) return std::nullopt;
    const double n = v.toNumber();
    if (std::isnan(n)) return std::nullopt;
    return n;
}

VersionEntry readEntry(const pf::Value& entry) {
    VersionEntry out;
    out.ver = entryNumber(entry).value_or(0);
    if (entry.isObject()) {
        const pf::Value g = entry.asObject()->get("g");
        // Casting a double outside the int range is undefined behaviour, so NaN, infinite and too
        // large groups are left at 0. A fraction is cut off.
        if (g.isNumber() && std::isfinite(g.toNumber()) && std::fabs(g.toNumber()) < 2147483647.0)
            out.g = static_cast<int>(g.toNumber());
        const pf::Value type = entry.asObject()->get("type");
        if (type.isString()) out.type = type.toString();
    }
    return out;
}

// The body is a view into the caller's bytes, not a copy, so those must outlive the result. Each
// early return leaves the body as the whole file with hasHeader false.
Picture readPicture(std::span<const std::uint8_t> file) {
    Picture out;
    out.body = file;
    const std::size_t n = kPictureHeader.size();
    // Two length bytes, the header text and four width bytes must all be present before any is
    // read. A file of exactly that size is a picture with an empty body.
    if (file.size() < 2 + n + 4) return out;
    if (((std::size_t(file[0]) << 8) | file[1]) != n) return out;
    if (std::memcmp(file.data() + 2, kPictureHeader.data(), n) != 0) return out;
    const std::uint8_t* w = file.data() + 2 + n;
    out.hasHeader = true;
    // The width is stored high byte first: 00 00 02 00 gives 512.
    out.width = (std::uint32_t(w[0]) << 24) | (std::uint32_t(w[1]) << 16) | (std::uint32_t(w[2]) << 8) | w[3];
    out.body = file.subspan(2 + n + 4);
    return out;
}

Bytes writePicture(std::uint32_t width, std::span<const std::uint8_t> body) {
    Bytes out;
    const std::size_t n = kPictureHeader.size();
    out.reserve(2 + n + 4 + body.size());
    // The length counts bytes, not characters, high byte first, matching the check in readPicture.
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), kPictureHeader.begin(), kPictureHeader.end());
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(width >> shift));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::optional<pf::Value> decodeDataTable(std::span<const std::uint8_t> bytes) { return decodeOne(bytes); }

Bytes encodeDataTable(const pf::Value& table) { return pf::amf3::encode(table); }

std::string versionText(double version) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, version);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

double readPageVersion(std::span<const std::uint8_t> file) {
    std::string text(file.begin(), file.end());
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return 0;
    const auto last = text.find_last_not_of(" \t\r\n");
    text = text.substr(first, last - first + 1);
    // from_chars takes no leading spaces, hence the trim above. The whole text must be used up, so
    // "1.5" with a line break gives 1.5 but "1.5a" gives 0. It also accepts "inf" and "nan", which
    // the finite check turns into 0.
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0;
    return value;
}

}  // namespace AppStorage
