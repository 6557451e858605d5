#pragma once
// BundleBuilder: writes real asset bundles for tests: the zlib-compressed
// JSON description (".bytes"), the atlas description (".xml") and the atlas
// picture (".png", encoded by the GPU layer's encoder), from a small
// description in code. Pictures are solid colours or caller-made bitmaps,
// packed into one atlas by rows.
//
//     BundleBuilder b("ui");
//     b.picture("img_star", 8, 8, 0xFFFF0000)
//      .section("img", "img_star", pf::Json::parseOrNull("[4, 4]"));
//     b.write(dir);                     // ui.bytes, ui.xml, ui.png
//     auto store = BundleBuilder::loadStore(dir, "ui");   // needs a GL context
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class BitmapData;
class TextureStore;
}  // namespace pf::gpu

namespace pf::test {

class BundleBuilder {
public:
    explicit BundleBuilder(std::string name);

    const std::string& name() const { return name_; }

    // A picture of one colour (0xAARRGGBB) in the atlas, named `link`.
    BundleBuilder& picture(std::string link, int width, int height, std::uint32_t argb);
    BundleBuilder& picture(std::string link, std::shared_ptr<pf::gpu::BitmapData> bitmap);
    // An entry of a section ("img", "spr", "mc", "text", "s9", "particle").
    BundleBuilder& section(std::string_view section, std::string_view link, pf::Value entry);
    // The same, with the entry as JSON text (throws on bad JSON: a test fault).
    BundleBuilder& sectionJson(std::string_view section, std::string_view link, std::string_view json);
    // Any other top-level key.
    BundleBuilder& extra(std::string_view key, pf::Value value);

    const pf::Value& description() const { return description_; }
    // The description as the file holds it: zlib over UTF-8 JSON.
    std::vector<std::uint8_t> descriptionBytes() const;
    std::string atlasXml() const;
    std::shared_ptr<pf::gpu::BitmapData> atlasPicture() const;

    // Writes <name>.bytes, <name>.xml and <name>.png into the folder.
    void write(const std::filesystem::path& folder) const;
    // A texture store over the written files (the description's bytes kept
    // under the bundle name), as the resource manager builds it; needs a
    // drawing context. Null when a file is missing or does not decode.
    static std::shared_ptr<pf::gpu::TextureStore> loadStore(const std::filesystem::path& folder,
                                                            const std::string& name);
    static pf::ByteArray readBytes(const std::filesystem::path& file);

private:
    struct Picture {
        std::string link;
        std::shared_ptr<pf::gpu::BitmapData> bitmap;
        int x = 0;
        int y = 0;
    };
    void layout() const;

    std::string name_;
    pf::Value description_;
    mutable std::vector<Picture> pictures_;
    mutable int atlasWidth_ = 1;
    mutable int atlasHeight_ = 1;
};

}  // namespace pf::test
