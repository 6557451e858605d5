#pragma once
// The skeletal-animation runtime's data: an atlas of named regions on page
// textures, and skeleton data read from a skeleton description (bones,
// slots, skins of attachments, keyed animations, named events).
//
// Atlas text, one region a line ("#" starts a comment line):
//
//     region <name> <page> <x> <y> <w> <h>
//
// x, y, w, h are points of the page texture. Pages are textures by name.
//
// Skeleton description (a JSON text or the parsed object):
//
//     {"bones": [{"name", "parent", "x", "y", "rot", "sx", "sy"}],   parents first
//      "slots": [{"name", "bone", "show"}],                            draw order
//      "skins": {skin: {slot: {attachment: part}}},                    "default" is used
//      "events": {name: {"int", "str"}},
//      "mix": {"from>to": seconds}, "mixDefault": seconds,
//      "moves": {animation: {"bones": {bone: {"rot"|"x"|"y"|"sx"|"sy": [[t, v], ...]}},
//                            "slots": {slot: [[t, attachment or null], ...]},
//                            "events": [{"t", "name", "int", "str"}]}}}
//
// A part is a region {"region", "x", "y", "w", "h", "rot"} (a rectangle of
// w × h centred on (x, y) in its bone's space, turned by rot degrees), or a
// mesh {"kind": "mesh", "region", "vertices": [x, y, ...] in bone space,
// "uvs": [u, v, ...] over the region, "triangles": [i, ...]}. Angles are
// degrees, clockwise on the screen (y grows downwards). Keyed values run
// linearly between keys; before the first key a channel holds its first
// value, after the last its last. An animation lasts until its last key.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dyn/Host.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Rectangle.h"

namespace pf::gpu {
class Texture;
}

namespace pf::media {

class SkeletonAtlas : public pf::Host {
public:
    struct Region {
        std::string name;
        std::shared_ptr<pf::gpu::Texture> page;
        pf::gpu::Rectangle rect;
    };

    // Lines that do not parse and regions on missing pages are skipped.
    SkeletonAtlas(std::string_view text, std::map<std::string, std::shared_ptr<pf::gpu::Texture>> pages);

    const Region* findRegion(std::string_view name) const;
    std::size_t regionCount() const { return regions_.size(); }
    // Drops the pages; regions then find nothing.
    void dispose();

    std::string_view className() const override { return "SkeletonAtlas"; }
    pf::Value callMethod(std::string_view name, std::span<const pf::Value> args) override;

private:
    std::map<std::string, Region, std::less<>> regions_;
};

// Finds the atlas regions that attachments name.
class AtlasAttachmentLoader {
public:
    explicit AtlasAttachmentLoader(std::shared_ptr<SkeletonAtlas> atlas) : atlas_(std::move(atlas)) {}
    const SkeletonAtlas::Region* findRegion(std::string_view name) const {
        return atlas_ ? atlas_->findRegion(name) : nullptr;
    }
    const std::shared_ptr<SkeletonAtlas>& atlas() const { return atlas_; }

private:
    std::shared_ptr<SkeletonAtlas> atlas_;
};

struct BoneData {
    std::string name;
    int parent = -1;
    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct Attachment {
    enum class Kind { Region, Mesh };
    Kind kind = Kind::Region;
    std::string name;
    const SkeletonAtlas::Region* region = nullptr;
    // Region: centre, size and turn in the bone's space.
    double x = 0, y = 0, width = 0, height = 0, rotation = 0;
    // Mesh: bone-space positions and region-relative texture coordinates.
    std::vector<double> vertices;
    std::vector<double> uvs;
    std::vector<std::uint16_t> triangles;
    int worldVerticesLength() const { return kind == Kind::Region ? 8 : static_cast<int>(vertices.size()); }
};

struct SlotData {
    std::string name;
    int bone = 0;
    std::string attachment;  // empty: none at setup
};

struct EventData {
    std::string name;
    int intValue = 0;
    std::string stringValue;
};

struct Animation {
    enum class Channel { Rotate, X, Y, ScaleX, ScaleY };
    struct BoneTimeline {
        int bone = 0;
        Channel channel = Channel::Rotate;
        std::vector<std::pair<double, double>> keys;  // time, value
    };
    struct SlotTimeline {
        int slot = 0;
        std::vector<std::pair<double, std::string>> keys;  // time, attachment ("" none)
    };
    struct Event {
        double time = 0;
        EventData data;
    };

    std::string name;
    double duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimeline> slots;
    std::vector<Event> events;  // by time
};

class SkeletonData {
public:
    // The atlas the attachments' regions live in, kept as long as the data.
    std::shared_ptr<const SkeletonAtlas> atlas;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    // slot index -> attachment name -> attachment, of the default skin.
    std::vector<std::map<std::string, Attachment, std::less<>>> skin;
    int skinCount = 0;
    std::vector<Animation> animations;
    std::map<std::string, EventData, std::less<>> events;
    std::map<std::pair<std::string, std::string>, double> mixes;
    double defaultMix = 0;

    int findBone(std::string_view name) const;
    int findSlot(std::string_view name) const;
    const Animation* findAnimation(std::string_view name) const;
    const Attachment* attachment(int slot, std::string_view name) const;
    double mixDuration(std::string_view from, std::string_view to) const;
};

// Reads skeleton data from a description; throws std::runtime_error with a
// readable text when the description cannot be read (not JSON, a bone
// whose parent comes later, a slot on a missing bone, a keyed missing bone
// or slot). Attachments whose region the atlas lacks are left out.
class SkeletonJson {
public:
    explicit SkeletonJson(const AtlasAttachmentLoader& loader) : loader_(loader) {}
    std::shared_ptr<SkeletonData> readSkeletonData(const pf::Value& description) const;

private:
    const AtlasAttachmentLoader& loader_;
};

}  // namespace pf::media
