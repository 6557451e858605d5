#pragma once
// A texture atlas: one texture holding many named pictures, described by
// XML of this form (pixels of the atlas picture):
//
//   <TextureAtlas imagePath="atlas.png">
//     <SubTexture name="hero" x="0" y="0" width="64" height="32"
//                 frameX="-2" frameY="-3" frameWidth="70" frameHeight="40"
//                 rotated="true"/>
//   </TextureAtlas>
//
// The frame describes a trimmed picture (frameX/frameY are the negative
// offset of the stored pixels inside the untrimmed picture, as in every
// texture frame); it is used only with a positive frame width and height.
// `rotated` means the picture is stored turned a quarter clockwise, and
// width/height give the stored extent. Regions are divided by the atlas
// texture's scale into points.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/Rectangle.h"

namespace pf::gpu {

class Texture;

class TextureAtlas {
public:
    struct Region {
        Rectangle region;
        std::optional<Rectangle> frame;
        bool rotated = false;
        double pivotX = 0;
        double pivotY = 0;
    };

    // An atlas over the texture, with the XML's regions; XML that does not
    // parse leaves the atlas empty (see parseXml).
    explicit TextureAtlas(std::shared_ptr<Texture> texture, std::string_view xml = {});

    // Adds the regions of the XML; false when it is not XML. Elements
    // without a name are skipped; a later element of a known name replaces
    // the earlier one.
    bool parseXml(std::string_view xml);

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const std::string& imagePath() const { return imagePath_; }

    // The sub-texture of that name (the same object on every call), or null.
    std::shared_ptr<Texture> getTexture(std::string_view name) const;
    // Sub-textures whose names begin with the prefix, by name.
    std::vector<std::shared_ptr<Texture>> getTextures(std::string_view prefix = {}) const;
    std::vector<std::string> getNames(std::string_view prefix = {}) const;
    const Region* getRegion(std::string_view name) const;

    void addRegion(std::string name, const Rectangle& region, std::optional<Rectangle> frame = std::nullopt,
                   bool rotated = false, double pivotX = 0, double pivotY = 0);
    void removeRegion(std::string_view name);
    // Drops the atlas texture (and so every sub-texture's pixels).
    void dispose();

private:
    struct Entry {
        Region region;
        std::shared_ptr<Texture> texture;
    };

    std::shared_ptr<Texture> texture_;
    std::string imagePath_;
    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace pf::gpu
