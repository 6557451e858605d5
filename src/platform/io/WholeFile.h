#pragma once
// WholeFile: the one routine that reads a file whole. Every whole-file read of
// the app goes through it, whatever the file: a stored module, its signature,
// the version map, a store, a bundle, a sound, a picture.
//
// Storage is written by downloads and may be tampered with, so a read trusts
// nothing about the entry at the path:
// - it opens without following a link and without blocking, so a link, a
//   named pipe or a device at the name fails at once instead of hanging the
//   frame or reading something else;
// - it accepts only regular files (fstat on the opened descriptor, so what is
//   checked is what is read);
// - it checks the size on disk against the limit for that kind of file
//   before it allocates anything, then reads exactly that size, so memory
//   peaks at the file's size, once;
// - it reports why it failed, and never throws.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace pf::io {

// How much a kind of file may hold.
struct ReadLimit {
    std::uint64_t bytes;
    // The file must hold exactly `bytes` (a signature), not at most.
    bool exact = false;

    static constexpr ReadLimit atMost(std::uint64_t n) { return {n, false}; }
    static constexpr ReadLimit exactly(std::uint64_t n) { return {n, true}; }

    // Packaged files, downloads, bundles, sounds and pictures: the largest
    // answer the HTTP client takes, so that nothing downloaded is refused.
    static const ReadLimit kAny;
    // A movie module or the main module, wrapped or not: it arrives as one
    // HTTP answer, so the same cap (sanitizer builds allow more for their
    // own, instrumented modules).
    static const ReadLimit kModule;
    // A detached Ed25519 signature: 64 bytes, never more or less.
    static const ReadLimit kSignature;
    // The version map: one small AMF 3 table of resource ids to versions.
    static const ReadLimit kVersionMap;
    // A local or protected store: a table of small settings.
    static const ReadLimit kStore;
};

inline constexpr ReadLimit ReadLimit::kAny = ReadLimit::atMost(std::uint64_t{256} << 20);
#ifdef __SANITIZE_ADDRESS__
inline constexpr ReadLimit ReadLimit::kModule = ReadLimit::atMost(std::uint64_t{1024} << 20);
#else
inline constexpr ReadLimit ReadLimit::kModule = ReadLimit::atMost(std::uint64_t{256} << 20);
#endif
inline constexpr ReadLimit ReadLimit::kSignature = ReadLimit::exactly(64);
inline constexpr ReadLimit ReadLimit::kVersionMap = ReadLimit::atMost(std::uint64_t{4} << 20);
inline constexpr ReadLimit ReadLimit::kStore = ReadLimit::atMost(std::uint64_t{8} << 20);

enum class ReadFailure : std::uint8_t {
    Missing,     // nothing at the name
    NotRegular,  // a folder, a link, a pipe, a device or a socket
    WrongSize,   // larger than its limit, or not the exact size asked
    Outside,     // the name resolves outside its root
    Unreadable,  // the system refused, or the file changed while it was read
};

// A short English reason for logs.
std::string_view describe(ReadFailure failure);

class WholeFile {
public:
    using Bytes = std::vector<std::uint8_t>;

    struct Result {
        std::optional<Bytes> bytes;
        ReadFailure failure = ReadFailure::Missing;  // meaningful without bytes

        explicit operator bool() const { return bytes.has_value(); }
        // Something stands at the name but cannot be read: a bad entry, to be
        // cleaned up like a corrupt file, as opposed to a file that is absent.
        bool isBadEntry() const { return !bytes && failure != ReadFailure::Missing; }
    };

    // Reads `path` whole under `limit`.
    static Result read(const std::filesystem::path& path, ReadLimit limit);
};

}  // namespace pf::io
