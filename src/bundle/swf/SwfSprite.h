#pragma once
// SwfSprite: the container a bundle makes from an "spr" entry, and the base
// of bundle frame clips. It carries the bundle identity (class link, bundle
// name, the entry as read, its metadata), finds named children by kind,
// changes its child list without display events (what clip frames place
// with), tints its images, and acts on three metadata keys once, when the
// reader hands the metadata over: "鼠标区域" (hit area), "遮罩" (texture masks)
// and "滤镜" (a wave filter on a child).
//
// A new SwfSprite is not touchable; owners make it touchable before its hit
// area matters.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

class ISwfComponent;
class SwfImage;
class SwfMovieClip;
class SwfScale9Image;

namespace pf::gpu {
class TextField;
}

class SwfSprite : public pf::gpu::Sprite {
public:
    SwfSprite();
    ~SwfSprite() override;

    std::string classLink;
    std::string swfName;
    // The "spr" entry as read (metadata first when there is one); null for
    // clips and sprites made otherwise.
    pf::Value spriteData;
    pf::Value metaData;

    // ----- named children by kind (null when missing or of another kind) -----
    std::shared_ptr<pf::gpu::TextField> getTextField(std::string_view name) const;
    std::shared_ptr<SwfMovieClip> getMovie(std::string_view name) const;
    std::shared_ptr<SwfSprite> getSprite(std::string_view name) const;
    std::shared_ptr<SwfImage> getImage(std::string_view name) const;
    std::shared_ptr<SwfScale9Image> getScale9Image(std::string_view name) const;

    // Components attach nowhere: these do nothing and find nothing.
    void addComponent(const std::shared_ptr<ISwfComponent>& component);
    std::shared_ptr<ISwfComponent> getComponent(std::string_view name) const;

    // ----- tint -----
    std::uint32_t color() const { return color_; }
    virtual void setColor(std::uint32_t rgb);

    // ----- child changes without display events -----
    void addQuickChild(const std::shared_ptr<pf::gpu::DisplayObject>& child);
    void removeQuickChild(pf::gpu::DisplayObject* child);
    void clearChild(bool dispose = false);

    // ----- bundle data -----
    void setSpriteData(const pf::Value& entry);
    virtual void setMetaData(const pf::Value& meta);

    pf::gpu::DisplayObject* hitTest(const pf::gpu::Point& local) override;
    std::string_view className() const override { return "SwfSprite"; }

protected:
    // Sets the vertex colour of every image in the subtree.
    static void tintTree(pf::gpu::DisplayObject& object, std::uint32_t rgb);

private:
    struct HitArea {
        bool circle = false;
        // Circle: radius, half radius and squared radius, whole numbers.
        long r = 0, halfR = 0, rr = 0;
        // Rectangle, edges included.
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    };
    void applyMasks(const pf::Value& masks);
    void applyFilters(const pf::Value& filters);

    std::uint32_t color_ = 0;
    std::optional<HitArea> hitArea_;
};
