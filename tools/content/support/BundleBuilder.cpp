// BundleBuilder: real asset bundle files for tests.
#include "support/BundleBuilder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/dyn/Json.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureAtlas.h"
#include "platform/gpu/TextureStore.h"

namespace pf::test {

namespace {

// Atlas rows wrap at this width. Each picture stands in a frame of its own
// edge pixels, one pixel wide: bilinear sampling at a picture's edge (a
// scaled background, tiles side by side) then meets the picture's own
// colour, never a neighbour's or the transparent space between them.
constexpr int kAtlasRowWidth = 2048;
// The border lies on both sides, so a picture takes up a cell two pixels wider and higher than
// itself.
constexpr int kBorder = 1;

// The folder must already exist. One check after the write catches a file that did not open as
// well as a write that failed, since both leave the stream in a failed state.
void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

// The description starts as an empty object because section() and extra() set keys on it directly.
BundleBuilder::BundleBuilder(std::string name) : name_(std::move(name)), description_(pf::Value::object()) {}

BundleBuilder& BundleBuilder::picture(std::string link, int width, int height, std::uint32_t argb) {
    return picture(std::move(link), std::make_shared<pf::gpu::BitmapData>(width, height, argb));
}

BundleBuilder& BundleBuilder::picture(std::string link, std::shared_ptr<pf::gpu::BitmapData> bitmap) {
    // The bitmap is kept by pointer and its pixels are read when the atlas is drawn. It must not
    // be null, as layout() asks for its size.
    pictures_.push_back(Picture{std::move(link), std::move(bitmap)});
    return *this;
}

BundleBuilder& BundleBuilder::section(std::string_view section, std::string_view link, pf::Value entry) {
    pf::Value s = description_[section];
    // A section is created at its first entry, and a value under that key that is not an object is
    // replaced. The entry is then added through `s`, which works because it refers to the object
    // now held in the description.
    if (!s.isObject()) {
        s = pf::Value::object();
        description_.set(section, s);
    }
    s.set(link, std::move(entry));
    return *this;
}

BundleBuilder& BundleBuilder::sectionJson(std::string_view section, std::string_view link, std::string_view json) {
    std::string error;
    auto v = pf::Json::parse(json, &error);
    if (!v) throw std::invalid_argument("bad JSON in a test bundle: " + error);
    return this->section(section, link, *v);
}

BundleBuilder& BundleBuilder::extra(std::string_view key, pf::Value value) {
    description_.set(key, std::move(value));
    return *this;
}

std::vector<std::uint8_t> BundleBuilder::descriptionBytes() const {
    pf::ByteArray bytes;
    bytes.writeUTFBytes(pf::Json::stringify(description_).value_or("{}"));
    bytes.compress();
    return std::vector<std::uint8_t>(bytes.data(), bytes.data() + bytes.length());
}

// Works out the positions afresh on each call, so pictures added since the last one are included.
// atlasXml() and atlasPicture() both call it and therefore agree on the places, whichever runs
// first.
void BundleBuilder::layout() const {
    int x = 0, y = 0, rowHeight = 0, width = 1;
    for (auto& p : pictures_) {
        const int w = p.bitmap->width();
        const int h = p.bitmap->height();
        const int cellW = w + 2 * kBorder, cellH = h + 2 * kBorder;
        // Testing x > 0 keeps a picture wider than the row from leaving an empty row above it. Two
        // pictures 1100 wide have cells of 1102; the second would end at 2204, so it starts a new
        // row.
        if (x > 0 && x + cellW > kAtlasRowWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        // The stored position is that of the picture itself, inside its border: with 8 by 8
        // pictures the first is at 1,1 and the next at 11,1.
        p.x = x + kBorder;
        p.y = y + kBorder;
        x += cellW;
        rowHeight = std::max(rowHeight, cellH);
        width = std::max(width, x);
    }
    // The width is that of the widest row. Without pictures the atlas is still 1 by 1, so there is
    // a valid image to encode.
    atlasWidth_ = width;
    atlasHeight_ = std::max(1, y + rowHeight);
}

std::string BundleBuilder::atlasXml() const {
    layout();
    std::string xml = "<TextureAtlas imagePath=\"" + name_ + ".png\">\n";
    for (const auto& p : pictures_) {
        // The rectangle leaves the border out, so a texture cut from it has the picture's own
        // size.
        xml += "  <SubTexture name=\"" + p.link + "\" x=\"" + std::to_string(p.x) + "\" y=\"" + std::to_string(p.y) +
               "\" width=\"" + std::to_string(p.bitmap->width()) + "\" height=\"" +
               std::to_string(p.bitmap->height()) + "\"/>\n";
    }
    return xml + "</TextureAtlas>\n";
}

std::shared_ptr<pf::gpu::BitmapData> BundleBuilder::atlasPicture() const {
    layout();
    auto atlas = std::make_shared<pf::gpu::BitmapData>(atlasWidth_, atlasHeight_, 0x00000000);
    for (const auto& p : pictures_) {
        const int w = p.bitmap->width(), h = p.bitmap->height();
        // An empty picture has no edge pixels to repeat, and std::clamp needs an upper bound that
        // is not below the lower one.
        if (w <= 0 || h <= 0) continue;
        // Runs from one pixel before the picture to one after it; clamping the source position
        // repeats the nearest edge pixel into the border and its corners.
        for (int py = -kBorder; py < h + kBorder; ++py)
            for (int px = -kBorder; px < w + kBorder; ++px)
                atlas->setPixel32(p.x + px, p.y + py,
                                  p.bitmap->getPixel32(std::clamp(px, 0, w - 1), std::clamp(py, 0, h - 1)));
    }
    return atlas;
}

void BundleBuilder::write(const std::filesystem::path& folder) const {
    // Has to come first, because writeFile() does not create folders.
    std::filesystem::create_directories(folder);
    writeFile(folder / (name_ + ".bytes"), descriptionBytes());
    const std::string xml = atlasXml();
    writeFile(folder / (name_ + ".xml"), std::vector<std::uint8_t>(xml.begin(), xml.end()));
    writeFile(folder / (name_ + ".png"), atlasPicture()->encodePng());
}

pf::ByteArray BundleBuilder::readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty array, not an error.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return pf::ByteArray(std::move(bytes));
}

std::shared_ptr<pf::gpu::TextureStore> BundleBuilder::loadStore(const std::filesystem::path& folder,
                                                                const std::string& name) {
    const auto xmlFile = folder / (name + ".xml");
    const auto pngFile = folder / (name + ".png");
    // Looks for the two atlas files; the description file is not part of this test.
    if (!std::filesystem::exists(xmlFile) || !std::filesystem::exists(pngFile)) return nullptr;
    pf::ByteArray png = readBytes(pngFile);
    pf::ByteArray xml = readBytes(xmlFile);
    std::shared_ptr<pf::gpu::Texture> texture = pf::gpu::Texture::fromEncodedBytes(std::span<const std::uint8_t>(png.data(), png.length()));
    if (!texture) return nullptr;
    auto store = std::make_shared<pf::gpu::TextureStore>();
    // Texture, atlas and description bytes are all stored under the bundle's name, and the atlas
    // cuts its regions from this same texture.
    store->addTexture(name, texture);
    store->addTextureAtlas(name, std::make_shared<pf::gpu::TextureAtlas>(texture, xml.toString()));
    pf::ByteArray bytes = readBytes(folder / (name + ".bytes"));
    store->addByteArray(name, std::vector<std::uint8_t>(bytes.data(), bytes.data() + bytes.length()));
    return store;
}

}  // namespace pf::test
