// MyMap_object: content is made through the resource manager on first show.
#include "bundle/map/MyMap_object.h"

#include "bundle/source/MySourceManager.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfSprite.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"

std::optional<MyMap_object::Source> MyMap_object::sourceOf(const pf::gpu::DisplayObject* display) {
    // dynamic_cast turns a null display into null, so null ends at nullopt too.
    if (auto* s = dynamic_cast<const SwfSprite*>(display)) return Source{s->swfName, s->classLink};
    if (auto* i = dynamic_cast<const SwfImage*>(display)) return Source{i->swfName, i->classLink};
    return std::nullopt;
}

void MyMap_object::onShowF(bool shown) {
    if (isDestroyed) return;
    isShowed = shown;
    if (shown) {
        if (mc) {
            mc->setVisible(true);
        } else if (!url.empty() && MySourceManager::instance) {
            // A null result leaves mc empty, so the next onShowF(true) tries again.
            mc = MySourceManager::instance->getObjFromSwf(pf::Value(swf), pf::Value(url));
            if (mc) {
                Tool_Function::onTouchable(pf::Value(mc), false, true);
                // Index 0 puts the content beneath children added earlier.
                addChildAt(mc, 0);
            }
        }
    } else if (mc) {
        mc->setVisible(false);
    }
}

void MyMap_object::onCannotHide(bool flag) {
    cannotHide = flag;
    // Shown content stays. A later onShowF(false) only makes it invisible; dropping it takes
    // another call here while it is hidden.
    if (!flag && !isShowed && mc) {
        auto old = std::move(mc);
        mc = nullptr;
        Tool_ObjUtils::destroyF_One(old);
    }
}

void MyMap_object::destroyF() {
    if (isDestroyed) return;
    // Set before the teardown, so a nested call returns at once and content is not destroyed
    // twice.
    isDestroyed = true;
    auto old = std::move(mc);
    mc = nullptr;
    if (old) Tool_ObjUtils::destroyF_One(old);
    removeFromParent(true);
}
