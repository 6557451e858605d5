#pragma once
// The skeleton runtime's display: one mesh that draws every slot's
// attachment in slot order, posed by its animation state. All attachments
// of one display draw from one page texture (the first attachment's);
// attachments on another page are not drawn.
#include <memory>
#include <vector>

#include "platform/gpu/Animatable.h"
#include "platform/gpu/Mesh.h"
#include "platform/media/AnimationState.h"
#include "platform/media/Skeleton.h"

namespace pf::media {

class SkeletonDisplay : public pf::gpu::Mesh, public pf::gpu::Animatable {
public:
    explicit SkeletonDisplay(std::shared_ptr<const SkeletonData> data,
                             std::shared_ptr<AnimationStateData> stateData = nullptr);

    Skeleton& skeleton() { return skeleton_; }
    const Skeleton& skeleton() const { return skeleton_; }
    AnimationState& state() { return state_; }
    // The factor on the speed of the animation.
    double timeScale() const { return timeScale_; }
    void setTimeScale(double v) { timeScale_ = v; }

    // Moves the animation by seconds × timeScale and poses and redraws.
    void advance(double seconds);
    void advanceTime(double seconds) override { advance(seconds); }
    // Rebuilds the mesh from the skeleton as it stands.
    void updateMesh();

    std::string_view className() const override { return "SkeletonDisplay"; }

protected:
    // Scratch buffer for world vertices; grows on demand.
    std::vector<float> worldVertices_;

private:
    Skeleton skeleton_;
    AnimationState state_;
    double timeScale_ = 1;
};

}  // namespace pf::media
