// The QR-code writer over libqrencode and the reader over zbar.
#include "platform/media/QrCode.h"

#include <qrencode.h>
#include <zbar.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/gpu/BitmapData.h"

namespace pf::media {

namespace {

// Turns text into a module matrix and paints it as a bitmap, and reads a text back out of a
// bitmap. Writing goes from encode, which copies libqrencode's result into a plain matrix, to
// picture, which scales that matrix into pixels. Reading goes the other way: pixels become a gray
// buffer that zbar scans. The functions share no state, and the objects from both C libraries are
// released before the function that made them returns.
struct QrFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

// The luminance of an ARGB pixel over white (transparent reads as white).
std::uint8_t luminance(std::uint32_t argb) {
    const double a = ((argb >> 24) & 0xFF) / 255.0;
    const double r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // Weights for red, green and blue as the eye sees their brightness; they add up to 1.
    const double y = 0.299 * r + 0.587 * g + 0.114 * b;
    // A fully transparent pixel gives 255 whatever its colour, an opaque black one 0. The clamp
    // catches rounding before the value is narrowed to a byte.
    return static_cast<std::uint8_t>(std::clamp(y * a + 255.0 * (1 - a), 0.0, 255.0));
}

}  // namespace

std::optional<QrCode::Matrix> QrCode::encode(std::string_view text, std::string* error) {
    if (text.empty()) {
        if (error) *error = "a QR code needs a text";
        return std::nullopt;
    }
    // The 8-bit mode keeps UTF-8 bytes as they are.
    const std::string data(text);
    // The length is passed explicitly, so the text may contain zero bytes. Version 0 lets the
    // library pick the smallest code that holds the data.
    std::unique_ptr<QRcode, QrFree> code(
        QRcode_encodeData(static_cast<int>(data.size()), reinterpret_cast<const unsigned char*>(data.data()), 0, QR_ECLEVEL_M));
    if (!code) {
        if (error) *error = std::string("the text does not fit a QR code: ") + std::strerror(errno);
        return std::nullopt;
    }
    Matrix m;
    m.width = code->width;
    m.dark.resize(static_cast<std::size_t>(m.width) * m.width);
    // The low bit of each byte is the module's colour; the other bits tell what the module is used
    // for.
    for (std::size_t i = 0; i < m.dark.size(); ++i) m.dark[i] = (code->data[i] & 1) != 0;
    return m;
}

std::shared_ptr<gpu::BitmapData> QrCode::picture(std::string_view text, int size, std::string* error) {
    const auto matrix = encode(text, error);
    if (!matrix) return nullptr;
    const int modules = matrix->width + 2 * kQuietZone;
    // Rounded down to whole pixels. A 21 module code has 29 with its quiet zone: size 100 gives
    // scale 3 and a code area of 87 pixels, while size 20 gives scale 1 and a side of 29.
    const int scale = std::max(1, size / modules);
    const int side = std::max(size, modules * scale);
    // Half of the spare pixels plus the quiet zone: for size 100 above, 13 / 2 + 4 * 3 = 18.
    const int offset = (side - modules * scale) / 2 + kQuietZone * scale;
    auto bitmap = std::make_shared<gpu::BitmapData>(side, side, 0xFFFFFFFFu);
    for (int y = 0; y < matrix->width; ++y)
        for (int x = 0; x < matrix->width; ++x) {
            if (!matrix->at(x, y)) continue;
            for (int py = 0; py < scale; ++py)
                for (int px = 0; px < scale; ++px)
                    bitmap->setPixel32(offset + x * scale + px, offset + y * scale + py, 0xFF000000u);
        }
    return bitmap;
}

std::optional<std::string> QrCode::read(const gpu::BitmapData& picture) {
    const int w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0) return std::nullopt;
    std::vector<std::uint8_t> gray(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) gray[static_cast<std::size_t>(y) * w + x] = luminance(picture.getPixel32(x, y));
    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    // Switches every symbology off first; the next line then turns QR alone back on, so the order
    // matters.
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_t* image = zbar::zbar_image_create();
    zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image, static_cast<unsigned>(w), static_cast<unsigned>(h));
    // With no cleanup handler zbar borrows the buffer, so gray has to live until the image is
    // destroyed.
    zbar::zbar_image_set_data(image, gray.data(), gray.size(), nullptr);
    std::optional<std::string> text;
    // Zero means nothing was found and a negative result is an error; both leave the text empty.
    if (zbar::zbar_scan_image(scanner, image) > 0) {
        for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image); symbol;
             symbol = zbar::zbar_symbol_next(symbol)) {
            if (zbar::zbar_symbol_get_type(symbol) != zbar::ZBAR_QRCODE) continue;
            // Copied by length, and before the image that gives access to the symbols is
            // destroyed.
            text = std::string(zbar::zbar_symbol_get_data(symbol), zbar::zbar_symbol_get_data_length(symbol));
            break;
        }
    }
    zbar::zbar_image_destroy(image);
    zbar::zbar_image_scanner_destroy(scanner);
    return text;
}

}  // namespace pf::media
