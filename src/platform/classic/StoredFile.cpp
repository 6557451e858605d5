// The stored-file wrapper, both directions.
#include "platform/classic/StoredFile.h"
#include "platform/dyn/TextEncoding.h"

#include <memory>
#include <random>
#include <string_view>

#include "platform/dyn/Amf3.h"
#include "platform/dyn/Amf3Reader.h"
#include "platform/dyn/ByteArray.h"

namespace pf::classic {

namespace {

// The writer's draws, as the update writer makes them.
constexpr double kByteBelow = 0.3333;
// Tried with a second draw, made only when the first was not below kByteBelow: about 0.33 of
// fillers are bytes, 0.6667 * 0.6666 = 0.44 ints, and the remaining 0.22 UTF.
constexpr double kIntBelow = 0.6666;
constexpr double kByteFillerRange = 100;
constexpr double kIntFillerRange = 50000;
constexpr double kUtfCharRange = 10000;
constexpr double kUtfGrowAbove = 0.5;
// A filler text grows while a coin comes up heads; the cap keeps it well
// inside a UTF string's 65535 bytes whatever the random source does.
constexpr std::size_t kMaxUtfFillerChars = 1000;


// Reads a uint16 length and that many bytes; false when they are not there.
bool readUtf(std::span<const std::uint8_t> in, std::size_t& pos, std::string_view& out) {
    // Both checks subtract from what is left, so a large length cannot wrap the sum; pos moves
    // only once both have passed, and a failed read leaves it alone.
    if (in.size() - pos < 2) return false;
    // High byte first: 00 04 is length 4, as before "byte".
    const std::size_t length = (std::size_t{in[pos]} << 8) | in[pos + 1];
    if (in.size() - pos - 2 < length) return false;
    // A view into the caller's bytes, not a copy, so it is good only as long as they are.
    out = std::string_view(reinterpret_cast<const char*>(in.data() + pos + 2), length);
    pos += 2 + length;
    return true;
}

bool fail(std::string* error, std::string message) {
    if (error) *error = "stored file: " + std::move(message);
    return false;
}

}  // namespace

const char* StoredFile::kindWord(Kind kind) {
    switch (kind) {
        case Kind::Byte:
            return "byte";
        case Kind::Int:
            return "int";
        case Kind::Utf:
            return "UTF";
    }
    return "byte";
}

// The number and order of draws depend on the kind: two for a byte, three for an int; a UTF filler
// takes two, then a coin before each character and one draw for the character.
StoredFile::Filler StoredFile::randomFiller(const std::function<double()>& random) {
    Filler filler;
    if (random() < kByteBelow) {
        filler.kind = Kind::Byte;
        // The cast cuts the fraction off: a draw of 0.5 gives 50, and one just under 1 gives 99.
        filler.number = static_cast<std::int32_t>(random() * kByteFillerRange);
        return filler;
    }
    if (random() < kIntBelow) {
        filler.kind = Kind::Int;
        filler.number = static_cast<std::int32_t>(random() * kIntFillerRange);
        return filler;
    }
    filler.kind = Kind::Utf;
    filler.text = "M";
    // Code points stay below 10000, at most three UTF-8 bytes each, so the longest text is 1 +
    // 1000 * 3 = 3001 bytes.
    for (std::size_t n = 0; n < kMaxUtfFillerChars && random() > kUtfGrowAbove; ++n)
        TextEncoding::appendUtf8(filler.text, static_cast<std::uint32_t>(random() * kUtfCharRange));
    return filler;
}

std::optional<std::vector<std::uint8_t>> StoredFile::read(std::span<const std::uint8_t> file, std::string* error) {
    std::size_t pos = 0;
    std::string_view kind;
    if (!readUtf(file, pos, kind)) {
        fail(error, "truncated kind word");
        return std::nullopt;
    }
    if (kind == "byte") {
        if (file.size() - pos < 1) {
            fail(error, "truncated filler after \"byte\"");
            return std::nullopt;
        }
        pos += 1;
    } else if (kind == "int") {
        if (file.size() - pos < 4) {
            fail(error, "truncated filler after \"int\"");
            return std::nullopt;
        }
        pos += 4;
    } else if (kind == "UTF") {
        // Read only to move pos past it; the text is dropped.
        std::string_view filler;
        if (!readUtf(file, pos, filler)) {
            fail(error, "truncated filler after \"UTF\"");
            return std::nullopt;
        }
    }

    // Each skip above checked its length first, so pos is at most file.size() and the subspan is
    // in range, though it may be empty.
    Amf3Reader reader(file.subspan(pos));
    std::optional<Value> value = reader.readValue();
    if (!value) {
        fail(error, "the payload does not decode: " + reader.error());
        return std::nullopt;
    }
    auto bytes = value->asByteArray();
    if (!bytes) {
        fail(error, "the payload is " + value->kindName() + ", not a byte array");
        // Nobody owns the refused value; a cyclic one would never be freed.
        Amf3Reader::release(*value);
        return std::nullopt;
    }
    return std::move(bytes->bytes());
}

// The head is 2 + 4 + 1 = 7 bytes for a byte filler and 2 + 3 + 4 = 9 for an int. The encoded
// payload must follow it directly, since read() starts decoding right after the filler.
std::vector<std::uint8_t> StoredFile::write(std::span<const std::uint8_t> payload, const Filler& filler) {
    ByteArray head;
    head.writeUTF(kindWord(filler.kind));
    switch (filler.kind) {
        case Kind::Byte:
            head.writeByte(filler.number);
            break;
        case Kind::Int:
            head.writeInt(filler.number);
            break;
        case Kind::Utf:
            head.writeUTF(filler.text);
            break;
    }
    std::vector<std::uint8_t> out = std::move(head.bytes());
    const std::vector<std::uint8_t> body = amf3::encode(Value(std::make_shared<ByteArray>(payload)));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<std::uint8_t> StoredFile::write(std::span<const std::uint8_t> payload) {
    // The filler carries no information, so a plain generator is enough.
    static std::mt19937_64 engine{std::random_device{}()};
    // Matches the [0, 1) that randomFiller() expects.
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    return write(payload, randomFiller([&] { return uniform(engine); }));
}

}  // namespace pf::classic
