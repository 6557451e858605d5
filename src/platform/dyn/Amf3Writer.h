#pragma once
// pf::Amf3Writer: encodes pf::Value as AMF 3, appending to a byte vector.
//
// Texts, objects and class traits that occur again are written as references
// to their first occurrence, so shared and cyclic structures keep their
// identity when read back, and what the reader produced encodes back to the
// same bytes. ints within 29 bits are written as integers, other numbers as
// doubles; functions are written as undefined. A host that is no Date,
// XmlDocument or TypedVector is written as the value its toJsonValue gives
// (an empty object when that is undefined).
//
// A value that AMF 3 cannot carry is a programming error and throws
// ScriptError: nesting deeper than the reader accepts, a text or buffer of
// 256 MiB or more, an externalizable object whose class has no writer.
// Object members named "" cannot be written (the empty name ends a member
// list) and are left out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dyn/Value.h"

namespace pf {

struct ClassTraits;
class Object;

class Amf3Writer {
public:
    // The reader's cap: whatever is written here can be read back.
    static constexpr int kMaxDepth = 512;

    explicit Amf3Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    Amf3Writer(const Amf3Writer&) = delete;
    Amf3Writer& operator=(const Amf3Writer&) = delete;

    // Each top-level call starts fresh reference tables; externalizable
    // handlers call it from inside and share the tables.
    void writeValue(const Value& value);
    // Raw bytes, for externalizable handlers.
    void writeRaw(std::span<const std::uint8_t> bytes);

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using TextTable = std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>;

    void value(const Value& v);
    void u8(std::uint8_t b) { out_.push_back(b); }
    void u29(std::uint32_t v);
    void u32(std::uint32_t v);
    void f64(double d);
    // A length with the inline flag: (length << 1) | 1.
    void inlineLength(std::size_t length);
    void string(std::string_view s);
    // Writes the reference and returns true when the thing was written before;
    // otherwise records it under the next index.
    bool objectReference(const void* identity);
    void traits(const Object& obj, const ClassTraits* t, bool dynamic);
    void object(const Object& obj);
    void host(const Value& v);

    void resetTables();

    std::vector<std::uint8_t>& out_;
    int depth_ = 0;
    TextTable strings_;
    std::unordered_map<const void*, std::uint32_t> objects_;
    TextTable traitsByContent_;
    std::unordered_map<const ClassTraits*, std::uint32_t> traitsByAddress_;
    std::optional<std::uint32_t> plainTraits_;
    std::uint32_t traitsCount_ = 0;
    // Values made while writing (hosts' JSON forms) live until the top-level
    // write ends, so that no address in the object table is reused.
    std::vector<Value> keepAlive_;
};

}  // namespace pf
