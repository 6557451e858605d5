#pragma once
// Compressed texture files: GPU-compressed pictures with their mip levels,
// written by the content builder and read wherever a compressed picture
// (".atf") is loaded. The file layout (little-endian) is:
//
//   0   4 bytes  "ZTEX"
//   4   u16      version, 1
//   6   u8       format: 1 ETC2 RGB (8 bytes a 4×4 block), 2 ETC2 RGBA
//                (16 bytes: the EAC alpha block, then the colour block)
//   7   u8       level count, 1 up to the full chain of the size
//   8   u32      width, 12 u32 height, each 1 to 4096 pixels
//   16  per level, from the full size halving down (at least 1):
//       u32 byte count, exactly the level's blocks × the block size,
//       then the blocks, row by row of blocks
//
// and nothing after the last level. Colours are stored premultiplied by
// their alpha. Everything is checked before anything is uploaded: a file
// that breaks any rule fails its load with a reason.
//
// Contexts that decode ETC2 (OpenGL ES 3) get the blocks as they are;
// others get the pictures decoded here.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pf::gpu {

class BitmapData;
class ConcreteTexture;

class CompressedTexture {
public:
    enum class Format : std::uint8_t { Etc2Rgb = 1, Etc2Rgba = 2 };
    static constexpr int kMaxSide = 4096;

    struct Level {
        int width = 0, height = 0;
        std::vector<std::uint8_t> blocks;
    };
    struct Picture {
        Format format = Format::Etc2Rgba;
        int width = 0, height = 0;
        std::vector<Level> levels;
    };

    // The picture of a file, or nothing with `error` set.
    static std::optional<Picture> parse(std::span<const std::uint8_t> bytes, std::string& error);
    // A file of a straight-alpha picture, with its mip levels down to 1×1
    // when `mipLevels`; RGB drops the alpha (an opaque picture).
    static std::vector<std::uint8_t> encode(const BitmapData& picture, Format format, bool mipLevels = true);
    // One level as premultiplied RGBA pixels.
    static std::vector<std::uint8_t> decode(const Level& level, Format format);

    // A texture of a file's picture (its mip levels when `mipMaps` and the
    // file has the whole chain); null with `error` set when the file breaks
    // a rule, exceeds the context's largest texture or no context exists.
    // After a lost context the picture is uploaded again.
    static std::shared_ptr<ConcreteTexture> upload(std::span<const std::uint8_t> bytes, double scale, bool mipMaps,
                                                   std::string& error);
    // Uploads a picture into a texture of its size.
    static bool uploadInto(ConcreteTexture& texture, const Picture& picture);

    // Off: every context gets decoded pixels (what a context without ETC2 sees).
    static inline bool gpuDecodeAllowed = true;
};

}  // namespace pf::gpu
