// UNTexture: atlas XML into texture table entries.
#include "engine/foundation/UNTexture.h"

#include <pugixml.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/Util.h"
#include "platform/gpu/TextureValue.h"
#include "platform/gpu/SubTexture.h"

namespace {

// Turns the usable child elements of an atlas XML into sub-texture entries of the caller's table.
// Numbers come through `attr`, which gives 0 for a missing attribute because its text is then
// empty. Positions and sizes are divided by the library scale before the atlas is cut; a child
// without a finite region is skipped and the others still go in.
double attr(const pugi::xml_node& node, const char* name) { return Util::toNumber(pf::Value(node.attribute(name).value())); }

}  // namespace

bool UNTexture::unTexture(const pf::Value& texture, std::string_view xml, const pf::Value& table, double scale) {
    std::shared_ptr<pf::gpu::Texture> atlas = TextureValue::of(texture);
    if (!atlas || !table.isObject()) return false;
    // Written as a negation so that NaN falls back to 1 as well, like zero, negative and infinite
    // scales.
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) return false;
    pugi::xml_node root = doc.document_element();
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child : root.children())
        if (child.type() == pugi::node_element) children.push_back(child);
    // Walks backwards because a later `set` replaces an entry of the same name, which leaves the
    // first such child of the XML in the table.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const pugi::xml_node& child = *it;
        const double x = attr(child, "x") / scale;
        const double y = attr(child, "y") / scale;
        const double width = attr(child, "width") / scale;
        const double height = attr(child, "height") / scale;
        // A child with sizes that are no numbers describes nothing drawable.
        if (!std::isfinite(x) || !std::isfinite(y) || !(width >= 0) || !(height >= 0) || !std::isfinite(width) ||
            !std::isfinite(height))
            continue;
        const double sw = attr(child, "sw");
        // A width of 200 at scale 2 is 100 here, and with sw 50 the sub-texture's scale is 100 /
        // 50 = 2. A missing sw reads as 0 and gives 1.
        const double subScale = std::isfinite(sw) && sw != 0 && width > 0 ? width / sw : 1;
        std::optional<pf::gpu::Rectangle> frame;
        const std::string fw = child.attribute("fw").value();
        // The empty text is tested first because it would read as the finite number 0 and give a
        // frame of no width.
        if (!fw.empty() && std::isfinite(Util::toNumber(pf::Value(fw))))
            frame = pf::gpu::Rectangle{-attr(child, "fx"), -attr(child, "fy"), attr(child, "fw"), attr(child, "fh")};
        if (frame && !(std::isfinite(frame->x) && std::isfinite(frame->y) && std::isfinite(frame->height)))
            frame.reset();
        const pf::gpu::Rectangle region{x, y, width, height};
        std::shared_ptr<pf::gpu::Texture> sub = pf::gpu::Texture::fromTexture(atlas, region, frame, false, subScale);
        if (!sub) continue;
        pf::Value rect = pf::Value::object({{"x", x}, {"y", y}, {"width", width}, {"height", height}});
        table.set(std::string_view(child.attribute("name").value()),
                  pf::Value::object({{"t", TextureValue::wrap(sub)}, {"rect", rect}, {"src_t", texture}}));
    }
    return true;
}
