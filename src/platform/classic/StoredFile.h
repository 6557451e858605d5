#pragma once
// StoredFile: the wrapper in which app storage keeps movie modules (the
// stored main module "Main.swf", lesson animations, the logo), read and
// written here and nowhere else:
//
//   kind word   a UTF string: "byte", "int" or "UTF"
//   filler      one value of that kind: one byte, a 32-bit integer, or a
//               UTF string; it carries no information and no reader looks
//               at it
//   payload     the file's bytes as one AMF 3 byte-array value
//
// A reader skips the filler by the kind word (nothing for any other word)
// and takes the first AMF 3 value after it; bytes after that value are
// ignored. A writer draws the kind and filler afresh for every file.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pf::classic {

class StoredFile {
public:
    enum class Kind : std::uint8_t { Byte, Int, Utf };

    struct Filler {
        Kind kind = Kind::Byte;
        std::int32_t number = 0;  // Byte: 0 to 99; Int: 0 to 49999
        std::string text = "M";   // Utf: "M" and a few characters
    };

    // A filler drawn as the update writer draws it; `random` gives uniform
    // numbers in [0, 1).
    static Filler randomFiller(const std::function<double()>& random);

    // The payload, or nothing with the reason in `error` when the wrapper is
    // truncated or its value is not a byte array.
    static std::optional<std::vector<std::uint8_t>> read(std::span<const std::uint8_t> file,
                                                         std::string* error = nullptr);
    static std::vector<std::uint8_t> write(std::span<const std::uint8_t> payload, const Filler& filler);
    // With a filler drawn from the process's random source.
    static std::vector<std::uint8_t> write(std::span<const std::uint8_t> payload);

    static const char* kindWord(Kind kind);
};

}  // namespace pf::classic
