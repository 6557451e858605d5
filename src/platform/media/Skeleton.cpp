// Posing: setup values, world transforms and attachment corners.
#include "platform/media/Skeleton.h"

#include <cmath>
#include <numbers>

#include "platform/dyn/Value.h"

namespace pf::media {

namespace {
// Bone data holds angles in degrees while the standard trigonometric functions take radians;
// multiplying by this goes one way and worldRotation() divides by it to come back.
constexpr double kRad = std::numbers::pi / 180;
}

// Resets the local values only. world_ keeps the previous pose until updateWorldTransform() runs.
void Bone::setToSetupPose() {
    x = data_->x;
    y = data_->y;
    rotation = data_->rotation;
    scaleX = data_->scaleX;
    scaleY = data_->scaleY;
}

// Reads the parent's world_ as it stands, so the parent must already be updated in the same pass.
void Bone::updateWorldTransform() {
    const double r = rotation * kRad;
    const double cs = std::cos(r), sn = std::sin(r);
    // Scale acts first, then the turn, then the move. With rotation 90 and scaleX 2 the first pair
    // is about (0, 2): the bone's x axis points down the screen at double length.
    pf::gpu::Matrix local{cs * scaleX, sn * scaleX, -sn * scaleY, cs * scaleY, x, y};
    // The parent's transform is applied after the local one, so the order matters. A bone at (10,
    // 0) under an unscaled parent at (5, 5) turned by 90 degrees lands at (5, 15).
    if (parent_) local.concat(parent_->world_);
    world_ = local;
}

// Measures the direction of the transformed x axis, so the result lies between -180 and 180: a
// root with rotation 270 reports -90.
double Bone::worldRotation() const { return std::atan2(world_.b, world_.a) / kRad; }

bool Bone::hasProperty(std::string_view name) const {
    return name == "name" || name == "x" || name == "y" || name == "rotation" || name == "scaleX" ||
           name == "scaleY" || name == "worldX" || name == "worldY" || name == "worldRotation";
}

// The world values date from the last updateWorldTransform(); writing x does not move worldX until
// the next one.
pf::Value Bone::getProperty(std::string_view name) const {
    if (name == "name") return pf::Value(data_->name);
    if (name == "x") return pf::Value(x);
    if (name == "y") return pf::Value(y);
    if (name == "rotation") return pf::Value(rotation);
    if (name == "scaleX") return pf::Value(scaleX);
    if (name == "scaleY") return pf::Value(scaleY);
    if (name == "worldX") return pf::Value(worldX());
    if (name == "worldY") return pf::Value(worldY());
    if (name == "worldRotation") return pf::Value(worldRotation());
    return pf::Value();
}

bool Bone::setProperty(std::string_view name, const pf::Value& value) {
    const double v = value.toNumber();
    // A NaN or infinity stored here would spread through the world matrix to the child bones.
    if (!std::isfinite(v)) return false;
    if (name == "x") x = v;
    else if (name == "y") y = v;
    else if (name == "rotation") rotation = v;
    else if (name == "scaleX") scaleX = v;
    else if (name == "scaleY") scaleY = v;
    else return false;
    return true;
}

void Slot::setAttachment(std::string_view name) {
    // The slot's index is its SlotData's distance from the start of the data's slot vector, so
    // data_ must point into that vector and not at a copy.
    attachment_ = skeleton_->data().attachment(static_cast<int>(&data() - skeleton_->data().slots.data()), name);
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    // A parent's index is lower than its child's, so bones_ already holds the parent here. The
    // child keeps a plain pointer; bones_ owns the bone.
    for (const BoneData& b : data_->bones)
        bones_.push_back(std::make_shared<Bone>(b, b.parent >= 0 ? bones_[static_cast<std::size_t>(b.parent)].get() : nullptr));
    for (const SlotData& s : data_->slots) slots_.emplace_back(s, *bones_[static_cast<std::size_t>(s.bone)], *this);
    // Slots are built without an attachment, and this resolves their first one. The world pass
    // comes after it because it reads the local values set here.
    setToSetupPose();
    updateWorldTransform();
}

std::shared_ptr<Bone> Skeleton::findBone(std::string_view name) const {
    const int i = data_->findBone(name);
    return i < 0 ? nullptr : bones_[static_cast<std::size_t>(i)];
}

void Skeleton::setBonesToSetupPose() {
    for (const auto& b : bones_) b->setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (Slot& s : slots_) s.setToSetupPose();
}

void Skeleton::updateWorldTransform() {
    // Parents come first in the data, so one pass suffices.
    for (const auto& b : bones_) b->updateWorldTransform();
}

void Skeleton::computeWorldVertices(const Attachment& a, const Bone& bone, std::vector<float>& out, int offset,
                                    int stride) {
    const double r = a.rotation * kRad;
    const double cs = std::cos(r), sn = std::sin(r);
    const double hw = a.width / 2, hh = a.height / 2;
    // Top-left, top-right, bottom-right, bottom-left.
    const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    const pf::gpu::Matrix& m = bone.world();
    // The last corner starts at offset + 3 * stride and takes two floats: 8 in all for offset 0
    // and stride 2. The buffer only grows, and numbers between the pairs stay untouched.
    if (out.size() < static_cast<std::size_t>(offset + 3 * stride + 2)) out.resize(static_cast<std::size_t>(offset + 3 * stride + 2));
    for (int i = 0; i < 4; ++i) {
        // The corner turns about the attachment's own centre before the bone's matrix applies.
        // Unturned, a 20 by 10 region at (3, 4) has its top-left at (-7, -1).
        const double lx = a.x + corners[i][0] * cs - corners[i][1] * sn;
        const double ly = a.y + corners[i][0] * sn + corners[i][1] * cs;
        const pf::gpu::Point p = m.transformPoint(lx, ly);
        out[static_cast<std::size_t>(offset + i * stride)] = static_cast<float>(p.x);
        out[static_cast<std::size_t>(offset + i * stride + 1)] = static_cast<float>(p.y);
    }
}

void Skeleton::computeWorldVertices(const Attachment& a, const Slot& slot, int start, int count,
                                    std::vector<float>& out, int offset, int stride) {
    const pf::gpu::Matrix& m = slot.bone().world();
    const int pairs = count / 2;
    // An odd last number is dropped by the halving. Leaving here also keeps pairs - 1 below from
    // going negative.
    if (pairs <= 0) return;
    const std::size_t need = static_cast<std::size_t>(offset + (pairs - 1) * stride + 2);
    if (out.size() < need) out.resize(need);
    for (int i = 0; i < pairs; ++i) {
        const std::size_t v = static_cast<std::size_t>(start + i * 2);
        // When the mesh has fewer vertices than asked for, the remaining output pairs keep what
        // they held, or zero where the buffer has just grown.
        if (v + 1 >= a.vertices.size()) break;
        const pf::gpu::Point p = m.transformPoint(a.vertices[v], a.vertices[v + 1]);
        out[static_cast<std::size_t>(offset + i * stride)] = static_cast<float>(p.x);
        out[static_cast<std::size_t>(offset + i * stride + 1)] = static_cast<float>(p.y);
    }
}

}  // namespace pf::media
