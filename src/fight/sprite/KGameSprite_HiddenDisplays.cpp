// KGameSprite: images hidden by texture group on every composed frame.
#include <algorithm>

#include "engine/movie/LayerElements.h"
#include "fight/sprite/KGameSprite.h"

// Keeps chosen texture groups out of sight by going through the sprite's direct children on each
// EVENT_ENTER_FRAME and hiding the images whose group is listed. The first name added installs the
// one listener, further names share it, and removing the last name takes it off again.
void KGameSprite::addHiddenDisplay(const std::string& name) {
    if (std::find(hiddenDisplayV_.begin(), hiddenDisplayV_.end(), name) != hiddenDisplayV_.end()) return;
    hiddenDisplayV_.push_back(name);
    if (hiddenWait_) return;
    hiddenWait_ = addEventListener(EVENT_ENTER_FRAME, [this](pf::gpu::Event&) { hideDisplays(); });
}

void KGameSprite::removeHiddenDisplay(const std::string& name) {
    std::erase(hiddenDisplayV_, name);
    // Images already hidden stay so until a frame shows them again.
    if (hiddenDisplayV_.empty() && hiddenWait_) {
        removeEventListener(EVENT_ENTER_FRAME, *hiddenWait_);
        hiddenWait_.reset();
    }
}

void KGameSprite::hideDisplays() {
    if (hiddenDisplayV_.empty() || isDisposing()) return;
    for (int i = 0; i < numChildren(); ++i) {
        auto* img = dynamic_cast<KImage*>(getChildAt(i).get());
        // Children that are not images, or have no library name to look a group up by, are left as
        // they are.
        if (!img || !img->displayLibName()) continue;
        const pf::Value group = getTextureGroupName(*img->displayLibName());
        if (!group.isString()) continue;
        const std::string g = group.toString();
        if (std::find(hiddenDisplayV_.begin(), hiddenDisplayV_.end(), g) != hiddenDisplayV_.end()) img->setVisible(false);
    }
}
