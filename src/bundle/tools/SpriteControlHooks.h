#pragma once
// SpriteControlHooks: how the sprite helpers make controls. The helpers that
// bind a screen's named children (buttons, digit-image numbers) live in the
// bundle layer, but the controls they make belong to the UI layer built on
// top of it; rather than point an include upward, the helpers call these
// factories, which the UI layer installs when it starts (UiHooks::install).
// A factory left empty makes nothing: the helper answers null.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObject;
class Sprite;
}  // namespace pf::gpu
namespace pf::classic {
class DisplayObject;
}

class SpriteControlHooks {
public:
    // A GPU-layer button (`BTN_Gpu`) over `child`, in the child's place, that
    // stays alive when it leaves the stage.
    static inline std::function<std::shared_ptr<pf::gpu::Sprite>(const std::shared_ptr<pf::gpu::DisplayObject>& child)>
        makeButton;
    // A new digit-image number (`ImageNum`) of the font and bundle, showing nothing.
    static inline std::function<std::shared_ptr<pf::gpu::Sprite>(const std::string& font, const std::string& bundle)>
        makeImageNum;
    // The bundle a number uses when its placeholder names none (`ImageNum.SWFDefault`).
    static inline std::function<std::string()> defaultNumberBundle;
    // The number's `setValue` (option, value).
    static inline std::function<void(pf::gpu::Sprite& number, std::string_view option, const pf::Value& value)>
        setImageNumValue;
    // A classic-list button (`BTN_Original`) over `child`, in the child's place.
    static inline std::function<std::shared_ptr<pf::classic::DisplayObject>(
        const std::shared_ptr<pf::classic::DisplayObject>& child)>
        makeClassicButton;

    // Empties every factory (tests, and the end of a module run).
    static void clear();
};
