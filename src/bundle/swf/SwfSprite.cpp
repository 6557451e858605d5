// SwfSprite: bundle sprites.
#include "bundle/swf/SwfSprite.h"

#include <cmath>
#include <string>
#include <vector>

#include "bundle/swf/SwfFilter.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/SwfScale9Image.h"
#include "platform/gpu/WaveFilter.h"
#include "bundle/swf/TextureMaskStyle.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/TextField.h"

namespace {

// Prefix of a mask key that names its target by child position: "#Index#2" is the child at 2.
constexpr std::string_view kIndexTarget = "#Index#";

template <class T>
std::shared_ptr<T> childAs(const SwfSprite& sprite, std::string_view name) {
    return std::dynamic_pointer_cast<T>(sprite.getChildByName(name));
}

}  // namespace

SwfSprite::SwfSprite() { setTouchable(false); }

SwfSprite::~SwfSprite() = default;

std::shared_ptr<pf::gpu::TextField> SwfSprite::getTextField(std::string_view name) const {
    return childAs<pf::gpu::TextField>(*this, name);
}
std::shared_ptr<SwfMovieClip> SwfSprite::getMovie(std::string_view name) const {
    return childAs<SwfMovieClip>(*this, name);
}
// A frame clip is a SwfSprite as well, so this finds clips too.
std::shared_ptr<SwfSprite> SwfSprite::getSprite(std::string_view name) const { return childAs<SwfSprite>(*this, name); }
std::shared_ptr<SwfImage> SwfSprite::getImage(std::string_view name) const { return childAs<SwfImage>(*this, name); }
std::shared_ptr<SwfScale9Image> SwfSprite::getScale9Image(std::string_view name) const {
    return childAs<SwfScale9Image>(*this, name);
}

void SwfSprite::addComponent(const std::shared_ptr<ISwfComponent>&) {}
std::shared_ptr<ISwfComponent> SwfSprite::getComponent(std::string_view) const { return nullptr; }

// Walks down the subtree. An image ends the descent, a container passes the colour on, and an
// object that is neither keeps its look.
void SwfSprite::tintTree(pf::gpu::DisplayObject& object, std::uint32_t rgb) {
    if (auto* image = dynamic_cast<pf::gpu::Image*>(&object)) {
        image->setColor(rgb);
        return;
    }
    if (auto* container = dynamic_cast<pf::gpu::DisplayObjectContainer*>(&object)) {
        for (const auto& child : container->children()) tintTree(*child, rgb);
    }
}

void SwfSprite::setColor(std::uint32_t rgb) {
    // Drops anything above 24 bits, so 0xFF336699 is kept as 0x336699. Only children present now
    // are tinted; ones added later are not.
    color_ = rgb & 0xFFFFFF;
    for (const auto& child : children()) tintTree(*child, color_);
}

// The child leaves its old parent first, so it is never in two lists. A SwfSprite parent lets it
// go quietly; another kind of parent uses the ordinary removal, without disposing it.
void SwfSprite::addQuickChild(const std::shared_ptr<pf::gpu::DisplayObject>& child) {
    if (!child || child.get() == this) return;
    if (auto* owner = dynamic_cast<SwfSprite*>(child->parent())) {
        owner->removeQuickChild(child.get());
    } else if (child->parent()) {
        child->removeFromParent(false);
    }
    addChildQuietly(child);
    setRequiresRedraw();
}

void SwfSprite::removeQuickChild(pf::gpu::DisplayObject* child) {
    if (child) removeChildQuietly(child);
    setRequiresRedraw();
}

void SwfSprite::clearChild(bool dispose) {
    // Only the path that keeps the children alive is quiet; disposing goes through the ordinary
    // removal.
    if (dispose) {
        removeChildren(0, -1, true);
    } else {
        clearChildrenQuietly();
    }
    setRequiresRedraw();
}

void SwfSprite::setSpriteData(const pf::Value& entry) {
    spriteData = entry;
    // The first item counts as metadata only when it is an object without "url". Otherwise
    // `metaData` and the hit area stay as they were.
    pf::Value first = entry.isArray() && entry.length() > 0 ? entry.at(0) : pf::Value();
    if (first.isObject() && !first.has("url")) setMetaData(first);
}

// Children must be in place before this runs, because masks and filters look them up at once. The
// old hit area is dropped first, so metadata without that key leaves none. Masks go before
// filters: a child that became a mask has left the list, so a filter naming it finds nothing.
void SwfSprite::setMetaData(const pf::Value& meta) {
    metaData = meta;
    hitArea_.reset();
    if (!meta.isObject()) return;
    if (meta.has("鼠标区域")) {
        pf::Value area = meta["鼠标区域"];
        HitArea hit;
        if (area["形状"].toString() == "圆") {
            hit.circle = true;
            // The fraction goes before squaring: 25.7 counts as 25, and the square is 625.
            hit.r = static_cast<long>(std::trunc(area["半径"].toNumber()));
            hit.halfR = hit.r / 2;
            hit.rr = hit.r * hit.r;
        } else {
            hit.x0 = area["x0"].toNumber();
            hit.x1 = area["x1"].toNumber();
            hit.y0 = area["y0"].toNumber();
            hit.y1 = area["y1"].toNumber();
        }
        hitArea_ = hit;
    }
    if (meta.has("遮罩")) applyMasks(meta["遮罩"]);
    if (meta.has("滤镜")) applyFilters(meta["滤镜"]);
}

void SwfSprite::applyMasks(const pf::Value& masks) {
    auto pairs = masks.asObject();
    if (!pairs) return;
    // Pairs are taken in the record's key order; a mask leaving the list
    // shifts the positions that later "#Index#" keys name.
    for (const auto& [targetKey, maskNameValue] : *pairs) {
        std::shared_ptr<pf::gpu::DisplayObject> target;
        if (targetKey.starts_with(kIndexTarget)) {
            std::string digits = targetKey.substr(kIndexTarget.size());
            char* end = nullptr;
            long index = std::strtol(digits.c_str(), &end, 10);
            // The whole rest of the key must be a number within the child list. "#Index#",
            // "#Index#2a" or a position past the end leaves no target, and the pair is skipped.
            if (!digits.empty() && end && *end == '\0' && index >= 0 && index < numChildren())
                target = getChildAt(static_cast<int>(index));
        } else {
            target = getChildByName(targetKey);
        }
        auto mask = getChildByName(maskNameValue.toString());
        if (!target || !mask || target == mask) continue;
        // A mask is placed in its target's own coordinates, so its position among the siblings is
        // turned into an offset: a mask at x = 120 over a target at x = 100 gets x = 20.
        mask->setX(mask->x() - target->x());
        mask->setY(mask->y() - target->y());
        if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(mask.get()))
            mesh->setStyle(std::make_shared<TextureMaskStyle>(TextureMaskStyle::kBundleMaskThreshold));
        // The local pointer keeps the mask alive between leaving the child list and being handed
        // to the target, so it must not be disposed here.
        removeChild(mask.get(), false);
        target->setMask(mask);
    }
}

void SwfSprite::applyFilters(const pf::Value& filters) {
    auto list = filters.asArray();
    if (!list) return;
    for (const auto& item : list->items()) {
        // Records of another filter kind, or naming no present child, are passed over; a missing
        // length or frequency takes the SwfFilter default.
        if (!item.isObject() || item["filter"].toString() != "wave") continue;
        auto child = getChildByName(item["tar"].toString());
        if (!child) continue;
        double length = item.has("长度") ? item["长度"].toNumber() : SwfFilter::kWaveLength;
        double frequency = item.has("频率") ? item["频率"].toNumber() : SwfFilter::kWaveFrequency;
        child->setFilter(SwfFilter::createWaveFilter(length, frequency));
    }
}

// With a hit area the sprite answers for itself and its children are not asked. `metaData` is
// public, so it is checked again here: replacing it with a value that lacks the key brings back
// the ordinary test.
pf::gpu::DisplayObject* SwfSprite::hitTest(const pf::gpu::Point& local) {
    if (!hitArea_ || !metaData.isObject() || !metaData.has("鼠标区域")) return Sprite::hitTest(local);
    if (!visible() || !touchable() || !hitTestMask(local)) return nullptr;
    const HitArea& a = *hitArea_;
    if (a.circle) {
        double dx = local.x - static_cast<double>(a.halfR);
        double dy = local.y - static_cast<double>(a.halfR);
        return dx * dx + dy * dy < static_cast<double>(a.rr) ? this : nullptr;
    }
    return local.x >= a.x0 && local.x <= a.x1 && local.y >= a.y0 && local.y <= a.y1 ? this : nullptr;
}
