#pragma once
// Tool_SpriteOrg: the classic display list's twins of the sprite helpers.
// Stateless.
#include <memory>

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
};
