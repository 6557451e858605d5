#pragma once
// SwfUpdateManager: steps a bundle's playing clips once per frame of the GPU
// layer. It listens to its root's "enterFrame" only while it has
// animations. Animations that join during a pass are first stepped in the
// next one; one that leaves (or dies) during a pass is not stepped from
// then on.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/EventDispatcher.h"

class ISwfAnimation;

namespace pf::gpu {
class DisplayObject;
}

class SwfUpdateManager {
public:
    explicit SwfUpdateManager(std::shared_ptr<pf::gpu::DisplayObject> root);
    ~SwfUpdateManager();
    SwfUpdateManager(const SwfUpdateManager&) = delete;
    SwfUpdateManager& operator=(const SwfUpdateManager&) = delete;

    void addSwfAnimation(ISwfAnimation* animation);
    void removeSwfAnimation(ISwfAnimation* animation);
    bool contains(const ISwfAnimation* animation) const;
    std::size_t numAnimations() const { return animations_.size(); }
    bool isListening() const { return listening_; }
    // One pass over the animations (what each enter-frame runs).
    void onEnterFrame();
    void dispose();

private:
    void listen(bool on);

    std::weak_ptr<pf::gpu::DisplayObject> root_;
    std::vector<ISwfAnimation*> animations_;
    pf::gpu::EventListenerId listener_{};
    bool listening_ = false;
};
