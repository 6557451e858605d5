#pragma once
// HallWindow: what the hall's small windows share: their sprite bound by
// name prefix, taps routed to the window, and an end step run once when the
// window closes (after it has let go of its sprite and binding).
#include <functional>
#include <memory>
#include <string>

#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObjectContainer;
}
class MyViewAllCompsController;

class HallWindow {
public:
    // A new sprite of the bundle's symbol through the resource manager, or null.
    static std::shared_ptr<pf::gpu::DisplayObjectContainer> sprite(const std::string& bundle, const std::string& link);

    void bind(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite, const pf::Value& onEnd,
              std::function<void(const std::string& button)> onClick);
    // Releases the window and runs its end step.
    void close();
    // Releases the sprite and the binding; the end step is dropped.
    void release();
    bool released() const { return released_; }
    const std::shared_ptr<MyViewAllCompsController>& ac() const { return ac_; }

private:
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprite_;
    std::shared_ptr<MyViewAllCompsController> ac_;
    pf::Value onEnd_;
    bool released_ = false;
};
