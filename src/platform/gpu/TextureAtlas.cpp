// Texture atlases and their XML.
#include "platform/gpu/TextureAtlas.h"

#include <pugixml.hpp>

#include <cmath>

#include "platform/gpu/SubTexture.h"
#include "platform/gpu/Texture.h"

namespace pf::gpu {

namespace {

// Turns atlas XML into named regions over one shared texture and answers lookups by name or
// prefix. The parser and direct callers both go through addRegion, which stores the region and, if
// there is a texture, makes its sub-texture once. Entries sit in a sorted map, so prefix queries
// come back in name order. A number that is missing or not finite reads as 0.
double number(const pugi::xml_node& n, const char* name) {
    const double v = n.attribute(name).as_double(0.0);
    return std::isfinite(v) ? v : 0.0;
}

}  // namespace

TextureAtlas::TextureAtlas(std::shared_ptr<Texture> texture, std::string_view xml) : texture_(std::move(texture)) {
    if (!xml.empty()) parseXml(xml);
}

// Both false returns come before anything is changed, so regions from earlier calls stay, and a
// successful call adds to them.
bool TextureAtlas::parseXml(std::string_view xml) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) return false;
    const pugi::xml_node root = doc.document_element();
    if (!root) return false;
    imagePath_ = root.attribute("imagePath").as_string();
    // At scale 2 a width of 64 pixels becomes 32 points. Without a texture the numbers are kept as
    // they stand.
    const double scale = texture_ && texture_->scale() > 0 ? texture_->scale() : 1.0;
    for (const pugi::xml_node& n : root.children()) {
        // Skips comments and text between elements. The element's own name is not checked, only
        // its name attribute.
        if (n.type() != pugi::node_element) continue;
        const std::string name = n.attribute("name").as_string();
        if (name.empty()) continue;
        const Rectangle region{number(n, "x") / scale, number(n, "y") / scale, number(n, "width") / scale,
                               number(n, "height") / scale};
        const double fw = number(n, "frameWidth") / scale, fh = number(n, "frameHeight") / scale;
        std::optional<Rectangle> frame;
        if (fw > 0 && fh > 0) frame = Rectangle{number(n, "frameX") / scale, number(n, "frameY") / scale, fw, fh};
        const std::string rotated = n.attribute("rotated").as_string();
        addRegion(name, region, frame, rotated == "true" || rotated == "1", number(n, "pivotX") / scale,
                  number(n, "pivotY") / scale);
    }
    return true;
}

void TextureAtlas::addRegion(std::string name, const Rectangle& region, std::optional<Rectangle> frame, bool rotated,
                             double pivotX, double pivotY) {
    Entry e;
    e.region = Region{region, frame, rotated, pivotX, pivotY};
    // Without a texture the region is still recorded: getRegion and getNames know it, getTexture
    // gives null and getTextures leaves it out.
    if (texture_) e.texture = Texture::fromTexture(texture_, region, frame, rotated);
    entries_[std::move(name)] = std::move(e);
}

void TextureAtlas::removeRegion(std::string_view name) {
    auto it = entries_.find(name);
    if (it != entries_.end()) entries_.erase(it);
}

std::shared_ptr<Texture> TextureAtlas::getTexture(std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second.texture;
}

std::vector<std::shared_ptr<Texture>> TextureAtlas::getTextures(std::string_view prefix) const {
    std::vector<std::shared_ptr<Texture>> out;
    for (const auto& [name, e] : entries_)
        if (std::string_view(name).starts_with(prefix) && e.texture) out.push_back(e.texture);
    return out;
}

std::vector<std::string> TextureAtlas::getNames(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& [name, e] : entries_)
        if (std::string_view(name).starts_with(prefix)) out.push_back(name);
    return out;
}

const TextureAtlas::Region* TextureAtlas::getRegion(std::string_view name) const {
    auto it = entries_.find(name);
    // Points into the map entry, so it survives changes to other names but not the removal of this
    // one.
    return it == entries_.end() ? nullptr : &it->second.region;
}

void TextureAtlas::dispose() {
    // The entries stay, so lookups still return their sub-textures afterwards.
    if (texture_) texture_->dispose();
}

}  // namespace pf::gpu
