// The byte buffer with a cursor, its fixed-width numbers, texts, zlib and AMF 3.
#include "platform/dyn/ByteArray.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/dyn/Amf3Reader.h"
#include "platform/dyn/Amf3Writer.h"
#include "platform/dyn/ScriptError.h"
#include "platform/dyn/TextEncoding.h"

namespace pf {

namespace {

constexpr const char* kEndOfFile = "End of file was encountered.";
constexpr const char* kBadCompressedData = "There was an error decompressing the data.";
constexpr const char* kTooLong = "The byte array would grow beyond its largest length.";
// uncompress grows its output by at least this much a round. Past 128 KiB of output, half the size
// so far is the larger step, so big results need few rounds.
constexpr std::size_t kInflateChunk = 64 * 1024;


// A text as the source runtime read it from bytes: without a leading UTF-8
// byte-order mark and ending at the first NUL.
std::string cutText(std::string text) {
    // The mark goes first and the NUL cut second, so the bytes EF BB BF 61 00 62 come out as "a".
    // A text without either passes through unchanged.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

// zlib reads the sign as the format: 15 is a 32 KiB window with the zlib header and trailer, -15
// the same window over raw deflate data.
int windowBitsOf(CompressionAlgorithm algorithm) { return algorithm == CompressionAlgorithm::Zlib ? 15 : -15; }

}  // namespace

void ByteArray::checkGrowth(std::size_t offset, std::size_t count) {
    // Compared by subtraction so that offset + count cannot wrap; the first test keeps the
    // subtraction itself from going below zero. With offset 0xFFFFFFF0 and count 0x10, only 0xF
    // bytes are left, so it throws.
    if (offset > kMaxLength || count > kMaxLength - offset) throw ScriptError(kTooLong);
}

void ByteArray::setLength(std::size_t length) {
    checkGrowth(length, 0);
    bytes_.resize(length, 0);
    position_ = std::min(position_, length);
}

void ByteArray::clear() {
    bytes_.clear();
    // clear() alone keeps the capacity; this asks the vector to give the memory back too.
    bytes_.shrink_to_fit();
    position_ = 0;
}

// The check comes before the cursor moves, which is what leaves the position alone on a failed
// read. The pointer leads into bytes_ and holds only until the buffer is next resized.
const std::uint8_t* ByteArray::take(std::size_t count) {
    if (count > bytesAvailable()) throw ScriptError(kEndOfFile);
    const std::uint8_t* p = bytes_.data() + position_;
    position_ += count;
    return p;
}

void ByteArray::put(const std::uint8_t* source, std::size_t count) {
    // An empty write changes nothing, even with the cursor past the end: the gap is not filled.
    if (count == 0) return;
    checkGrowth(position_, count);
    std::size_t end = position_ + count;
    // The resize also fills a gap before the cursor: with length 2, position 5 and count 1 the
    // buffer becomes 6 long and bytes 2 to 4 are zero. It may move the storage, so a source inside
    // this buffer must be copied by the caller first, as both writeBytes overloads do.
    if (end > bytes_.size()) bytes_.resize(end, 0);
    std::memmove(bytes_.data() + position_, source, count);
    position_ = end;
}

std::uint64_t ByteArray::readUnsigned(std::size_t width) {
    const std::uint8_t* p = take(width);
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) {
        // Picks the bytes from most to least significant, whichever way they are stored. The bytes
        // 12 34 give 0x1234 in Big and 0x3412 in Little.
        std::size_t at = endian_ == Endian::Big ? i : width - 1 - i;
        v = (v << 8) | p[at];
    }
    return v;
}

void ByteArray::writeUnsigned(std::uint64_t value, std::size_t width) {
    // Eight bytes bound the width. The loop takes the value's low byte first, so Big fills the
    // buffer from its end: 0x1234 at width 2 puts 34 at index 1, then 12 at index 0.
    std::uint8_t buf[8];
    for (std::size_t i = 0; i < width; ++i) {
        std::size_t at = endian_ == Endian::Big ? width - 1 - i : i;
        buf[at] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    put(buf, width);
}

bool ByteArray::readBoolean() { return *take(1) != 0; }
// The cast through the signed narrow type extends the sign, so 0xFF reads as -1; readShort does
// the same at 16 bits.
std::int32_t ByteArray::readByte() { return static_cast<std::int8_t>(*take(1)); }
std::uint32_t ByteArray::readUnsignedByte() { return *take(1); }
std::int32_t ByteArray::readShort() { return static_cast<std::int16_t>(readUnsigned(2)); }
std::uint32_t ByteArray::readUnsignedShort() { return static_cast<std::uint32_t>(readUnsigned(2)); }
std::int32_t ByteArray::readInt() { return static_cast<std::int32_t>(readUnsigned(4)); }
std::uint32_t ByteArray::readUnsignedInt() { return static_cast<std::uint32_t>(readUnsigned(4)); }
double ByteArray::readFloat() { return std::bit_cast<float>(static_cast<std::uint32_t>(readUnsigned(4))); }
double ByteArray::readDouble() { return std::bit_cast<double>(readUnsigned(8)); }

void ByteArray::writeBoolean(bool value) { writeUnsigned(value ? 1 : 0, 1); }
void ByteArray::writeByte(std::int32_t value) { writeUnsigned(static_cast<std::uint32_t>(value), 1); }
void ByteArray::writeShort(std::int32_t value) { writeUnsigned(static_cast<std::uint32_t>(value), 2); }
void ByteArray::writeInt(std::int32_t value) { writeUnsigned(static_cast<std::uint32_t>(value), 4); }
void ByteArray::writeUnsignedInt(std::uint32_t value) { writeUnsigned(value, 4); }
// The value is rounded to float before its bits are taken, so a double that float cannot hold
// exactly reads back changed.
void ByteArray::writeFloat(double value) { writeUnsigned(std::bit_cast<std::uint32_t>(static_cast<float>(value)), 4); }
void ByteArray::writeDouble(double value) { writeUnsigned(std::bit_cast<std::uint64_t>(value), 8); }

void ByteArray::readBytes(ByteArray& target, std::size_t offset, std::size_t length) {
    // Zero is turned into the remaining count before the range check; the second zero test below
    // then covers a buffer with nothing left to read.
    if (length == 0) length = bytesAvailable();
    if (length > bytesAvailable()) throw ScriptError(kEndOfFile);
    if (length == 0) return;
    // Checked before the cursor moves or the target grows, so a refused offset leaves both buffers
    // as they were.
    checkGrowth(offset, length);
    // Copied first: the target may be this very buffer.
    std::vector<std::uint8_t> chunk(bytes_.begin() + static_cast<std::ptrdiff_t>(position_),
                                    bytes_.begin() + static_cast<std::ptrdiff_t>(position_ + length));
    position_ += length;
    if (offset + length > target.bytes_.size()) target.bytes_.resize(offset + length, 0);
    std::memcpy(target.bytes_.data() + offset, chunk.data(), length);
}

void ByteArray::writeBytes(const ByteArray& source, std::size_t offset, std::size_t length) {
    std::size_t size = source.bytes_.size();
    // The offset is clamped first so that size - offset cannot wrap. From 10 bytes, offset 8 and
    // length 5 write 2 bytes; offset 20 becomes 10 and writes none.
    offset = std::min(offset, size);
    if (length == 0 || length > size - offset) length = size - offset;
    if (&source == this) {
        std::vector<std::uint8_t> copy(bytes_.begin() + static_cast<std::ptrdiff_t>(offset),
                                       bytes_.begin() + static_cast<std::ptrdiff_t>(offset + length));
        put(copy.data(), copy.size());
        return;
    }
    put(source.bytes_.data() + offset, length);
}

void ByteArray::writeBytes(std::span<const std::uint8_t> source) {
    std::vector<std::uint8_t> copy(source.begin(), source.end());  // the span may point into this buffer
    put(copy.data(), copy.size());
}

std::string ByteArray::readUTF() {
    // Reading the prefix already moves the cursor by 2, so it is put back when the text itself is
    // cut short. A missing prefix throws inside take before anything moves.
    std::size_t start = position_;
    std::size_t length = readUnsignedShort();
    if (length > bytesAvailable()) {
        position_ = start;
        throw ScriptError(kEndOfFile);
    }
    return TextEncoding::utf8FromBytes({take(length), length});
}

void ByteArray::writeUTF(std::string_view text) {
    // Tested before the prefix is written, since a larger size would lose its high bits in 16 bits
    // and the reader would then lose its place.
    if (text.size() > kMaxUtfBytes) throw ScriptError("The text is too long for writeUTF: more than 65535 bytes.");
    writeUnsigned(text.size(), 2);
    put(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string ByteArray::readUTFBytes(std::size_t length) {
    // The cursor passes all `length` bytes even when cutText returns less, so a NUL-padded field
    // of fixed width is consumed whole.
    const std::uint8_t* p = take(length);
    return cutText(TextEncoding::utf8FromBytes({p, length}));
}

void ByteArray::writeUTFBytes(std::string_view text) {
    put(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string ByteArray::readMultiByte(std::size_t length, std::string_view charset) {
    const std::uint8_t* p = take(length);
    // Decoding comes before cutting, so the mark and the NUL are looked for in the decoded text
    // and not in the raw code-page bytes.
    return cutText(TextEncoding::decode({p, length}, charset));
}

void ByteArray::writeMultiByte(std::string_view text, std::string_view charset) {
    auto encoded = TextEncoding::encode(text, charset);
    put(encoded.data(), encoded.size());
}

void ByteArray::compress(CompressionAlgorithm algorithm) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBitsOf(algorithm), 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ScriptError("The compressor could not start.");
    // deflateBound gives the worst case for this stream's settings, so a single deflate call with
    // Z_FINISH has room to reach Z_STREAM_END.
    std::vector<std::uint8_t> out(deflateBound(&zs, static_cast<uLong>(bytes_.size())));
    zs.next_in = bytes_.data();
    zs.avail_in = static_cast<uInt>(bytes_.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&zs, Z_FINISH);
    std::size_t produced = zs.total_out;
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw ScriptError("The compressor failed.");
    out.resize(produced);
    bytes_ = std::move(out);
    position_ = bytes_.size();
}

void ByteArray::uncompress(CompressionAlgorithm algorithm) {
    z_stream zs{};
    if (inflateInit2(&zs, windowBitsOf(algorithm)) != Z_OK) throw ScriptError(kBadCompressedData);
    std::vector<std::uint8_t> out;
    zs.next_in = bytes_.data();
    zs.avail_in = static_cast<uInt>(std::min<std::size_t>(bytes_.size(), std::numeric_limits<uInt>::max()));
    int rc = Z_OK;
    while (rc == Z_OK) {
        // Leaving here keeps rc at Z_OK, which the test after the loop turns into the bad-data
        // error.
        if (out.size() >= kMaxUncompressedBytes) break;
        std::size_t have = out.size();
        // From empty this offers 64 KiB; from 1 MiB it adds 512 KiB. The cap keeps the last step
        // within the limit.
        out.resize(std::min(have + std::max(kInflateChunk, have / 2), kMaxUncompressedBytes));
        zs.next_out = out.data() + have;
        zs.avail_out = static_cast<uInt>(out.size() - have);
        rc = inflate(&zs, Z_NO_FLUSH);
        // Drops the part inflate did not fill, so out.size() is the count of real bytes when the
        // next round starts. If 65536 were offered and 65000 are left, 536 are kept.
        out.resize(have + (out.size() - have - zs.avail_out));
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) break;  // input ended before the stream did
        if (rc == Z_BUF_ERROR) rc = Z_OK;
    }
    inflateEnd(&zs);
    // Only a complete stream replaces the buffer. Bytes that followed the stream's end are dropped
    // with the old contents.
    if (rc != Z_STREAM_END) throw ScriptError(kBadCompressedData);
    bytes_ = std::move(out);
    position_ = 0;
}

Value ByteArray::readObject() {
    // subspan must not start past the end, so a cursor standing there gives the reader an empty
    // span.
    Amf3Reader reader(std::span<const std::uint8_t>(bytes_).subspan(std::min(position_, bytes_.size())));
    std::optional<Value> value = reader.readValue();
    if (!value) throw ScriptError(reader.error());
    // The reader counts from the start of its span, so its position is added to the cursor, and
    // only once a value has decoded.
    position_ += reader.position();
    return std::move(*value);
}

void ByteArray::writeObject(const Value& value) {
    // Encoded apart from the buffer, so the cursor and bytes are untouched until the whole value
    // is ready. The bytes go in as the writer made them, whatever endian_ says.
    std::vector<std::uint8_t> encoded;
    Amf3Writer writer(encoded);
    writer.writeValue(value);
    put(encoded.data(), encoded.size());
}

std::string ByteArray::toString() const { return cutText(TextEncoding::utf8FromBytes(bytes_)); }

}  // namespace pf
