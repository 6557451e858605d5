// SwfUpdateManager: per-bundle clip stepping.
#include "bundle/swf/SwfUpdateManager.h"

#include <algorithm>

#include "bundle/swf/ISwfAnimation.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/gpu/Event.h"

SwfUpdateManager::SwfUpdateManager(std::shared_ptr<pf::gpu::DisplayObject> root) : root_(std::move(root)) {}

// The listener captures `this`, so it must be off the root before the manager goes.
SwfUpdateManager::~SwfUpdateManager() { listen(false); }

bool SwfUpdateManager::contains(const ISwfAnimation* animation) const {
    return std::find(animations_.begin(), animations_.end(), animation) != animations_.end();
}

// Animations are held as plain pointers and not owned, so each must be removed before it is
// destroyed. Adding one twice has no effect, which keeps it to one step per pass.
void SwfUpdateManager::addSwfAnimation(ISwfAnimation* animation) {
    if (!animation || contains(animation)) return;
    animations_.push_back(animation);
    if (animations_.size() == 1) listen(true);
}

void SwfUpdateManager::removeSwfAnimation(ISwfAnimation* animation) {
    auto it = std::find(animations_.begin(), animations_.end(), animation);
    if (it != animations_.end()) animations_.erase(it);
    if (animations_.empty()) listen(false);
}

void SwfUpdateManager::onEnterFrame() {
    // An update may add or remove animations, which would break iteration over the live list, so
    // the pass walks a copy. The check against the live list compares addresses only and comes
    // before the pointer is used.
    const std::vector<ISwfAnimation*> pass = animations_;
    for (ISwfAnimation* animation : pass) {
        // Left (or destroyed, which leaves) during this pass: not stepped.
        if (!contains(animation)) continue;
        if (animation->isAnimationVisible()) animation->update();
    }
}

void SwfUpdateManager::dispose() {
    listen(false);
    animations_.clear();
}

void SwfUpdateManager::listen(bool on) {
    // Makes repeated calls harmless, so removal and disposal can ask for silence without checking
    // the state.
    if (on == listening_) return;
    auto root = root_.lock();
    if (on) {
        if (!root) return;
        listener_ = root->addEventListener(pf::gpu::Event::kEnterFrame, [this](pf::gpu::Event&) { onEnterFrame(); });
        listening_ = true;
        return;
    }
    // A root that is already gone needs no removal; the flag is cleared either way.
    if (root) root->removeEventListener(pf::gpu::Event::kEnterFrame, listener_);
    listening_ = false;
}
