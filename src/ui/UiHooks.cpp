// The UI layer's hooks into the bundle layer.
#include "ui/UiHooks.h"

#include <string>

#include "bundle/tools/SpriteControlHooks.h"
#include "core/CoreHooks.h"
#include "ui/BTN_Gpu.h"
#include "ui/BTN_Original.h"
#include "ui/ImageNum.h"
#include "ui/MapPointerTracker.h"
#include "ui/MyDebugInfo.h"
#include "ui/TextWindowHooks.h"

// Fills function slots and builds no control itself: each factory runs when the lower layer calls
// its hook. Assigning a slot replaces what was there.
void UiHooks::install() {
    CoreHooks::debugTrace = [](const std::string& text) { MyDebugInfo::Trace(text); };
    PointerTracker::make = [](const std::shared_ptr<pf::gpu::DisplayObject>& target) {
        return std::make_unique<MapPointerTracker>(target);
    };
    SpriteControlHooks::makeButton = [](const std::shared_ptr<pf::gpu::DisplayObject>& child) {
        auto button = BTN_Gpu::create(child);
        // Set before the button is returned, because the caller receives it as a plain Sprite and
        // no longer sees this method.
        button->setNoAutoClear();
        return std::static_pointer_cast<pf::gpu::Sprite>(button);
    };
    SpriteControlHooks::makeImageNum = [](const std::string& font, const std::string& bundle) {
        return std::static_pointer_cast<pf::gpu::Sprite>(std::make_shared<ImageNum>(font, bundle));
    };
    // Read at call time, so a later change of SWFDefault takes effect for the next caller.
    SpriteControlHooks::defaultNumberBundle = [] { return ImageNum::SWFDefault; };
    SpriteControlHooks::setImageNumValue = [](pf::gpu::Sprite& number, std::string_view option,
                                              const pf::Value& value) {
        // A sprite that is not an ImageNum is left alone without an error.
        if (auto* n = dynamic_cast<ImageNum*>(&number)) n->setValue(option, value);
    };
    SpriteControlHooks::makeClassicButton = [](const std::shared_ptr<pf::classic::DisplayObject>& child) {
        return std::static_pointer_cast<pf::classic::DisplayObject>(BTN_Original::create(child));
    };
    TextWindowHooks::install();
}
