// Pixel buffers and their PNG/JPEG codecs (SDL2_image).
#include "platform/gpu/BitmapData.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/io/WholeFile.h"

namespace pf::gpu {

namespace {

// Pictures larger than this on a side are refused: no texture can hold them
// and decoding them would only waste memory on hostile input.
constexpr int kMaxPictureSide = 16384;

// The initialiser of a local static runs on the first call alone, so encoding and decoding can
// both call this before each job.
void initImageLibrary() {
    static const bool done = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        return true;
    }();
    (void)done;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Copies the picture into a new SDL surface, or gives null when SDL cannot create one. Rows go
// over one at a time because a surface may pad them: pitch is the distance between row starts and
// can exceed width * 4, while the source rows are packed.
SurfacePtr makeSurface(const BitmapData& bmp) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, bmp.width(), bmp.height(), 32, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) return nullptr;
    for (int row = 0; row < bmp.height(); ++row)
        std::memcpy(static_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(row) * s->pitch,
                    bmp.pixels().data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(bmp.width()) * 4,
                    static_cast<std::size_t>(bmp.width()) * 4);
    return SurfacePtr(s);
}

// Writes whatever SDL_image produces through an RWops into a vector.
struct VectorSink {
    std::vector<std::uint8_t> bytes;
};

Sint64 sinkSize(SDL_RWops* rw) { return static_cast<Sint64>(static_cast<VectorSink*>(rw->hidden.unknown.data1)->bytes.size()); }
// The sink cannot seek and answers -1, so an encoder has to write its output from front to back.
Sint64 sinkSeek(SDL_RWops*, Sint64, int) { return -1; }
size_t sinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
size_t sinkWrite(SDL_RWops* rw, const void* ptr, size_t size, size_t num) {
    auto* sink = static_cast<VectorSink*>(rw->hidden.unknown.data1);
    const auto* p = static_cast<const std::uint8_t*>(ptr);
    sink->bytes.insert(sink->bytes.end(), p, p + size * num);
    return num;
}
// Frees the SDL_RWops alone. The VectorSink behind data1 is a local of encodeWith and must outlive
// this call.
int sinkClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

// Runs one encoder over the picture: copies it to a surface, wires a stream to the local sink,
// lets save write through it and hands back the bytes. An empty picture, a failed allocation or a
// nonzero result from save ends in an empty vector. The surface is made first, so its failure
// leaves no stream to release.
template <class Save>
std::vector<std::uint8_t> encodeWith(const BitmapData& bmp, Save save) {
    if (bmp.isEmpty()) return {};
    initImageLibrary();
    SurfacePtr surface = makeSurface(bmp);
    if (!surface) return {};
    VectorSink sink;
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) return {};
    rw->size = sinkSize;
    rw->seek = sinkSeek;
    rw->read = sinkRead;
    rw->write = sinkWrite;
    rw->close = sinkClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &sink;
    // Both callers pass 1 as the free flag, so the codec closes the stream through sinkClose and
    // rw must not be touched after this line.
    if (save(surface.get(), rw) != 0) return {};
    return std::move(sink.bytes);
}

}  // namespace

// A side below 1 or above the limit leaves the object at 0 x 0 without pixels, which isEmpty
// reports. The size has to be set before fillRect, which clips against width_ and height_.
BitmapData::BitmapData(int width, int height, std::uint32_t argb) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return;
    width_ = width;
    height_ = height;
    rgba_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    fillRect(Rectangle{0, 0, static_cast<double>(width), static_cast<double>(height)}, argb);
}

BitmapData::BitmapData(int width, int height, std::vector<std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return;
    // Pixel access computes offsets from the size alone, so the buffer must hold exactly width *
    // height * 4 bytes, 24 for a 3 x 2 picture. A mismatch returns before any member is set.
    if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) return;
    width_ = width;
    height_ = height;
    rgba_ = std::move(rgba);
}

std::shared_ptr<BitmapData> BitmapData::decode(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    initImageLibrary();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return nullptr;
    // The 1 makes SDL_image close rw whether or not loading succeeds, so no path below frees it.
    SurfacePtr raw(IMG_Load_RW(rw, 1));
    if (!raw) return nullptr;
    if (raw->w <= 0 || raw->h <= 0 || raw->w > kMaxPictureSide || raw->h > kMaxPictureSide) return nullptr;
    // The loaded surface may have another pixel format. RGBA32 means the byte order R, G, B, A in
    // memory on either endianness, which is the layout of rgba_.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return nullptr;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    for (int row = 0; row < rgba->h; ++row)
        std::memcpy(px.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(rgba->w) * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(row) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    return std::make_shared<BitmapData>(rgba->w, rgba->h, std::move(px));
}

std::shared_ptr<BitmapData> BitmapData::load(const std::filesystem::path& file) {
    auto bytes = io::WholeFile::read(file, io::ReadLimit::kAny).bytes;
    if (!bytes) return nullptr;
    return decode(*bytes);
}

std::uint32_t BitmapData::getPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // Stored bytes run R, G, B, A while the number runs A, R, G, B: bytes 10 20 30 FF in hex read
    // as 0xFF102030. setPixel32 does the inverse.
    const std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4];
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

void BitmapData::setPixel32(int x, int y, std::uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4];
    p[0] = static_cast<std::uint8_t>(argb >> 16);
    p[1] = static_cast<std::uint8_t>(argb >> 8);
    p[2] = static_cast<std::uint8_t>(argb);
    p[3] = static_cast<std::uint8_t>(argb >> 24);
}

void BitmapData::fillRect(const Rectangle& rect, std::uint32_t argb) {
    const int x0 = std::max(0, static_cast<int>(std::floor(rect.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(rect.y)));
    const int x1 = std::min(width_, static_cast<int>(std::ceil(rect.right())));
    const int y1 = std::min(height_, static_cast<int>(std::ceil(rect.bottom())));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) setPixel32(x, y, argb);
}

Rectangle BitmapData::opaqueBounds() const {
    // The bounds start inverted, so the first visible pixel sets all four, and a maxX still at -1
    // after the scan means that none was found.
    int minX = width_, minY = height_, maxX = -1, maxY = -1;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            if (rgba_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4 + 3] == 0) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    if (maxX < 0) return Rectangle{};
    return Rectangle{double(minX), double(minY), double(maxX - minX + 1), double(maxY - minY + 1)};
}

// Clipping can make the copy smaller than asked: x = -2 with width 5 keeps columns 0 to 2 and
// yields a picture 3 wide. When nothing is left, the result is null.
std::shared_ptr<BitmapData> BitmapData::copyRegion(int x, int y, int width, int height) const {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(width_, x + width), y1 = std::min(height_, y + height);
    if (x1 <= x0 || y1 <= y0) return nullptr;
    auto out = std::make_shared<BitmapData>(x1 - x0, y1 - y0);
    for (int row = y0; row < y1; ++row)
        std::memcpy(out->rgba_.data() + static_cast<std::size_t>(row - y0) * static_cast<std::size_t>(x1 - x0) * 4,
                    rgba_.data() + (static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x0)) * 4,
                    static_cast<std::size_t>(x1 - x0) * 4);
    return out;
}

std::shared_ptr<BitmapData> BitmapData::scaled(double factor) const {
    // Written as a negation so that NaN fails the test along with zero and negative factors.
    if (!(factor > 0) || !std::isfinite(factor)) return nullptr;
    const double w = std::trunc(width_ * factor);
    const double h = std::trunc(height_ * factor);
    if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide) return nullptr;
    auto out = std::make_shared<BitmapData>(static_cast<int>(w), static_cast<int>(h));
    // Walks the target and looks each pixel up in the source. A width of 5 at factor 0.5 becomes
    // 2, read from source columns 0 and 2. The min keeps a quotient that rounds up from passing
    // the last column or row.
    for (int y = 0; y < out->height_; ++y)
        for (int x = 0; x < out->width_; ++x)
            out->setPixel32(x, y, getPixel32(std::min(width_ - 1, static_cast<int>(x / factor)),
                                             std::min(height_ - 1, static_cast<int>(y / factor))));
    return out;
}

std::vector<std::uint8_t> BitmapData::encodePng() const {
    return encodeWith(*this, [](SDL_Surface* s, SDL_RWops* rw) { return IMG_SavePNG_RW(s, rw, 1); });
}

std::vector<std::uint8_t> BitmapData::encodeJpeg(int quality) const {
    quality = std::clamp(quality, 0, 100);
    return encodeWith(*this, [quality](SDL_Surface* s, SDL_RWops* rw) { return IMG_SaveJPG_RW(s, rw, 1, quality); });
}

// Encodes before opening the file, because opening truncates it: a failed encode leaves an
// existing file as it was.
bool BitmapData::savePng(const std::filesystem::path& file) const {
    const std::vector<std::uint8_t> bytes = encodePng();
    if (bytes.empty()) return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace pf::gpu
