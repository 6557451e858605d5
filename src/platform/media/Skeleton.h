#pragma once
// A posed skeleton: bones with their local values and world transforms,
// slots with their current attachments, made from skeleton data.
//
// A bone's world transform is its parent's followed by its own local one:
// translate (x, y), turn by rotation degrees (clockwise on the screen),
// scale (scaleX, scaleY). The root's parent is the skeleton's own space.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dyn/Host.h"
#include "platform/gpu/Matrix.h"
#include "platform/media/SkeletonData.h"

namespace pf::media {

class Skeleton;

// Reachable from scripts as a value: name, x, y, rotation, scaleX, scaleY
// (read and write), worldX, worldY, worldRotation (read).
class Bone : public pf::Host {
public:
    Bone(const BoneData& data, Bone* parent) : data_(&data), parent_(parent) { setToSetupPose(); }

    const BoneData& data() const { return *data_; }
    Bone* parent() const { return parent_; }
    void setToSetupPose();
    void updateWorldTransform();
    const pf::gpu::Matrix& world() const { return world_; }
    double worldX() const { return world_.tx; }
    double worldY() const { return world_.ty; }
    double worldRotation() const;

    double x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;

    std::string_view className() const override { return "Bone"; }
    bool hasProperty(std::string_view name) const override;
    pf::Value getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, const pf::Value& value) override;

private:
    const BoneData* data_;
    Bone* parent_;
    pf::gpu::Matrix world_;
};

class Slot {
public:
    Slot(const SlotData& data, Bone& bone, const Skeleton& skeleton) : data_(&data), bone_(&bone), skeleton_(&skeleton) {}
    const SlotData& data() const { return *data_; }
    Bone& bone() const { return *bone_; }
    const Attachment* attachment() const { return attachment_; }
    // By name in the skeleton's skin; an empty or unknown name shows none.
    void setAttachment(std::string_view name);
    void setToSetupPose() { setAttachment(data_->attachment); }

private:
    const SlotData* data_;
    Bone* bone_;
    const Skeleton* skeleton_;
    const Attachment* attachment_ = nullptr;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    const std::vector<std::shared_ptr<Bone>>& bones() const { return bones_; }
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }
    std::shared_ptr<Bone> findBone(std::string_view name) const;

    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    void setToSetupPose() {
        setBonesToSetupPose();
        setSlotsToSetupPose();
    }
    void updateWorldTransform();

    // A region attachment's 4 corners (x, y pairs) in the skeleton's space.
    static void computeWorldVertices(const Attachment& region, const Bone& bone, std::vector<float>& vertices,
                                     int offset, int stride);
    // count numbers (x, y pairs) of a mesh attachment from vertex start/2.
    static void computeWorldVertices(const Attachment& mesh, const Slot& slot, int start, int count,
                                     std::vector<float>& vertices, int offset, int stride);

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<std::shared_ptr<Bone>> bones_;
    std::vector<Slot> slots_;
};

}  // namespace pf::media
