// Reads arbitrary bytes with every ByteArray read. The input is split: its
// first half picks the reads (and their lengths), its second half is the
// buffer they read from. A read that runs out or meets bad data throws the
// script error, which is how callers see it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/dyn/Amf3Reader.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/ScriptError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t half = size / 2;
    std::span<const std::uint8_t> ops(data, half);
    pf::ByteArray bytes(std::span<const std::uint8_t>(data + half, size - half));
    static const char* const charsets[] = {"utf-8", "gbk", "gb2312", "gb18030", "unicode", "iso-8859-1", "x-bogus"};
    std::size_t i = 0;
    auto arg = [&]() -> std::size_t { return i < ops.size() ? ops[i++] : 0; };
    while (i < ops.size()) {
        const std::uint8_t op = ops[i++];
        try {
            switch (op % 20) {
            case 0: bytes.readBoolean(); break;
            case 1: bytes.readByte(); break;
            case 2: bytes.readUnsignedByte(); break;
            case 3: bytes.readShort(); break;
            case 4: bytes.readUnsignedShort(); break;
            case 5: bytes.readInt(); break;
            case 6: bytes.readUnsignedInt(); break;
            case 7: bytes.readFloat(); break;
            case 8: bytes.readDouble(); break;
            case 9: bytes.readUTF(); break;
            case 10: bytes.readUTFBytes(arg()); break;
            case 11: {
                const std::size_t length = arg();
                bytes.readMultiByte(length, charsets[arg() % std::size(charsets)]);
                break;
            }
            case 12: {
                pf::ByteArray target;
                const std::size_t offset = arg();
                bytes.readBytes(target, offset, arg());
                break;
            }
            case 13: pf::Amf3Reader::release(bytes.readObject()); break;
            case 14: bytes.setPosition(arg() * 4); break;
            case 15: bytes.setEndian(bytes.endian() == pf::Endian::Big ? pf::Endian::Little : pf::Endian::Big); break;
            case 16: bytes.uncompress(pf::CompressionAlgorithm::Zlib); break;
            case 17: bytes.uncompress(pf::CompressionAlgorithm::Deflate); break;
            case 18: (void)bytes.toString(); break;
            case 19: bytes.setLength(arg() * 16); break;
            }
        } catch (const pf::ScriptError&) {
        }
    }
    return 0;
}
