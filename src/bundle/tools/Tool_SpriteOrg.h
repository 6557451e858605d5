#pragma once
// Tool_SpriteOrg: the classic display list's twins of the sprite helpers.
// Stateless.
#include <memory>
#include <string>

#include "platform/dyn/Value.h"

namespace pf::classic {
class DisplayObject;
class DisplayObjectContainer;
}  // namespace pf::classic

class Tool_SpriteOrg {
public:
    // The wrapper takes the child's position and its index in the child's
    // parent; the child moves into it at (0, 0). The name stays with the child.
    static void on替换父类(const std::shared_ptr<pf::classic::DisplayObjectContainer>& spr,
                          const std::shared_ptr<pf::classic::DisplayObject>& child);

    // Fits a classic screen to the device: children named with "底" are
    // backdrops stretched over the letterbox ("宽" across, "高" down); under
    // fit type 1 every other child moves by where its centre lies. A named
    // child's design bounds and position are kept in `Dic适配` the first time
    // and read from there afterwards (unnamed ones are measured each time).
    // Nothing under fit type 0; logs and does nothing before `Config.stageRec`.
    static void on适配满屏(pf::classic::DisplayObjectContainer* spr, const pf::Value& Dic适配);

    // Centres by width and height: in the design stage without `parent`, else
    // in the parent's size, adding its position when it is not `spr`'s parent.
    static void on居中对齐(pf::classic::DisplayObject* spr, const pf::classic::DisplayObject* parent = nullptr);

    // ----- controls over named children (made through SpriteControlHooks) -----
    // The child named `url` wrapped in a classic button (`BTN_Original`) in
    // its place; null without such a child (or without a button factory).
    static std::shared_ptr<pf::classic::DisplayObject> getBtn(
        const std::shared_ptr<pf::classic::DisplayObjectContainer>& spr, const std::string& url);
};
