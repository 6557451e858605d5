// Shared helpers of the classic overlays.
#include "ui/ClassicClips.h"

#include "bundle/layers/LayerManager.h"
#include "core/tools/ClassValue.h"
#include "platform/classic/DisplayObjectContainer.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/Fn.h"
#include "ui/ClassicOverlayLayer.h"

// Builds classic clips from a dynamically typed class and finds the sprites and text fields the
// overlays work on. An exception thrown while constructing ends in null, so callers of make test
// the result instead of catching.
std::shared_ptr<pf::classic::DisplayObject> ClassicClips::make(const pf::Value& cls) {
    try {
        pf::Value made;
        if (auto c = cls.asHost<ClassValue>()) made = c->construct({});
        else if (const pf::Fn* f = cls.asFunction()) made = f->call({});
        // A cls that is neither a class nor a function leaves made empty, so it ends here as null
        // too.
        return made.asHost<pf::classic::DisplayObject>();
    } catch (...) {
        return nullptr;
    }
}

pf::classic::TextField* ClassicClips::textField(const pf::classic::DisplayObjectContainer* parent,
                                                std::string_view name) {
    // A child of that name with another type fails the cast.
    return parent ? dynamic_cast<pf::classic::TextField*>(parent->getChildByName(name)) : nullptr;
}

std::shared_ptr<pf::classic::Sprite> ClassicClips::topLayer() {
    return ClassicOverlayLayer::spriteOf(LayerManager::getInstence().topLayer);
}

std::shared_ptr<pf::classic::Sprite> ClassicClips::viewLayer() {
    return ClassicOverlayLayer::spriteOf(LayerManager::getInstence().viewLayer);
}
