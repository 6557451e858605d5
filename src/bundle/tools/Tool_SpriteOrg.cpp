// Tool_SpriteOrg: wrappers in place on the classic display list.
#include "bundle/tools/Tool_SpriteOrg.h"

#include "platform/classic/DisplayObjectContainer.h"

void Tool_SpriteOrg::on替换父类(const std::shared_ptr<pf::classic::DisplayObjectContainer>& spr,
                               const std::shared_ptr<pf::classic::DisplayObject>& child) {
    if (!spr || !child) return;
    spr->setX(child->x());
    spr->setY(child->y());
    child->setX(0);
    child->setY(0);
    if (auto* parent = child->parent()) parent->addChildAt(spr, parent->getChildIndex(child.get()));
    spr->addChild(child);
}
