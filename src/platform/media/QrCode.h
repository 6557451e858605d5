#pragma once
// pf::media::QrCode: the device's QR-code writer and reader. Texts are
// UTF-8; the writer uses error correction level M and a quiet zone of 4
// modules; the reader binarises the whole picture at once and answers the
// first code it finds.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf::gpu {
class BitmapData;
}

namespace pf::media {

class QrCode {
public:
    QrCode() = delete;

    static constexpr int kQuietZone = 4;

    // The module matrix of a code: `width` × `width` cells, true for dark.
    struct Matrix {
        int width = 0;
        std::vector<bool> dark;
        bool at(int x, int y) const { return dark[static_cast<std::size_t>(y) * width + x]; }
    };

    // The code for `text`; nothing, with the reason in `error`, when the
    // writer refuses it (an empty text, a text too long for any code).
    static std::optional<Matrix> encode(std::string_view text, std::string* error = nullptr);

    // The code as a square opaque picture of `size` pixels: the code with its
    // quiet zone centred, every module the same whole number of pixels, dark
    // modules black (0x000000) and everything else white. A code that needs
    // more pixels than `size` gives a picture as large as it needs.
    static std::shared_ptr<gpu::BitmapData> picture(std::string_view text, int size, std::string* error = nullptr);

    // The text of the first code found in the picture, or nothing.
    static std::optional<std::string> read(const gpu::BitmapData& picture);
};

}  // namespace pf::media
