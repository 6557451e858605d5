#pragma once
// pf::ByteArray: the source runtime's growable byte buffer with a cursor.
// Module files, stored-file wrappers, socket frames and store files are read
// and written through it, in either byte order, as fixed-width numbers, UTF
// texts, code-page texts and AMF 3 values.
//
// Reads take from `position` and advance it; a read that needs more bytes
// than remain throws ScriptError("End of file was encountered.") and leaves
// the position where it was. Writes go at `position`, overwrite what is there
// and grow the buffer as needed (zero-filling when the position stands past
// the end). A ByteArray is a reference type inside pf::Value.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/Value.h"

namespace pf {

enum class Endian : std::uint8_t { Big, Little };

enum class CompressionAlgorithm : std::uint8_t {
    Zlib,     // zlib stream: header, deflate data, Adler-32 trailer
    Deflate,  // raw deflate data, no header or trailer
};

class ByteArray {
public:
    // An uncompress that would produce more than this fails like corrupt data,
    // so that a few kilobytes of hostile input cannot claim gigabytes.
    static constexpr std::size_t kMaxUncompressedBytes = std::size_t{1} << 30;
    // The source runtime's lengths and positions were 32-bit; a write or a
    // length beyond this throws ScriptError instead of wrapping or exhausting memory.
    static constexpr std::size_t kMaxLength = 0xFFFFFFFFu;
    // writeUTF's length prefix is 16 bits.
    static constexpr std::size_t kMaxUtfBytes = 65535;

    ByteArray() = default;
    explicit ByteArray(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    explicit ByteArray(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

    std::size_t length() const { return bytes_.size(); }
    // Grows with zero bytes or truncates; a position past the new end moves to it.
    // Throws ScriptError beyond kMaxLength.
    void setLength(std::size_t length);
    std::size_t position() const { return position_; }
    // May stand past the end: reads there fail, writes zero-fill the gap.
    void setPosition(std::size_t position) { position_ = position; }
    std::size_t bytesAvailable() const { return position_ < bytes_.size() ? bytes_.size() - position_ : 0; }
    Endian endian() const { return endian_; }
    void setEndian(Endian endian) { endian_ = endian; }
    // Empties the buffer and sets the position to 0.
    void clear();

    bool readBoolean();
    std::int32_t readByte();
    std::uint32_t readUnsignedByte();
    std::int32_t readShort();
    std::uint32_t readUnsignedShort();
    std::int32_t readInt();
    std::uint32_t readUnsignedInt();
    double readFloat();
    double readDouble();

    void writeBoolean(bool value);
    // The low 8, 16 or 32 bits of the value are written.
    void writeByte(std::int32_t value);
    void writeShort(std::int32_t value);
    void writeInt(std::int32_t value);
    void writeUnsignedInt(std::uint32_t value);
    void writeFloat(double value);
    void writeDouble(double value);

    // Copies `length` bytes (0: all that remain) from here into `target` at
    // `offset`, growing the target as needed; the target's position stays.
    // Growing the target beyond kMaxLength throws ScriptError.
    void readBytes(ByteArray& target, std::size_t offset = 0, std::size_t length = 0);
    // Writes `length` bytes (0: all to the end) of `source` from `offset`;
    // offset and length are clamped to the source's bytes.
    void writeBytes(const ByteArray& source, std::size_t offset = 0, std::size_t length = 0);
    void writeBytes(std::span<const std::uint8_t> source);

    // A uint16 byte count, then that many UTF-8 bytes.
    std::string readUTF();
    // Throws ScriptError when the text takes more than 65535 bytes.
    void writeUTF(std::string_view text);
    // Takes exactly `length` bytes. A leading UTF-8 byte-order mark is
    // skipped and the text ends at the first NUL, as the source runtime read
    // it; malformed UTF-8 becomes U+FFFD.
    std::string readUTFBytes(std::size_t length);
    void writeUTFBytes(std::string_view text);
    // Like readUTFBytes, in a code page: "gb2312", "cn-gb" and "gbk" read GBK
    // (code page 936), "gb18030" GB 18030, "utf-8" UTF-8; another name the
    // system's converter knows is used as it stands, and an unknown name reads
    // UTF-8. Bytes the code page does not define become U+FFFD.
    std::string readMultiByte(std::size_t length, std::string_view charset);
    // Characters the code page cannot hold are written as "?".
    void writeMultiByte(std::string_view text, std::string_view charset);

    // The whole buffer, compressed in place; the position moves to the end.
    void compress(CompressionAlgorithm algorithm = CompressionAlgorithm::Zlib);
    // The whole buffer, inflated in place; the position moves to 0. Data that
    // does not inflate throws ScriptError and leaves the bytes as they were.
    void uncompress(CompressionAlgorithm algorithm = CompressionAlgorithm::Zlib);

    // One AMF 3 value. A stream that does not decode throws ScriptError and
    // leaves the position where it was.
    Value readObject();
    void writeObject(const Value& value);

    // The whole buffer as UTF-8 text (a leading byte-order mark skipped, up to
    // the first NUL), whatever the position.
    std::string toString() const;

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::uint8_t* data() { return bytes_.data(); }
    std::span<const std::uint8_t> span() const { return bytes_; }

private:
    // The next `count` bytes; throws the end-of-file error when they are not there.
    const std::uint8_t* take(std::size_t count);
    void put(const std::uint8_t* source, std::size_t count);
    // Throws unless a buffer may hold `offset + count` bytes.
    static void checkGrowth(std::size_t offset, std::size_t count);
    std::uint64_t readUnsigned(std::size_t width);
    void writeUnsigned(std::uint64_t value, std::size_t width);

    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    Endian endian_ = Endian::Big;
};

}  // namespace pf
