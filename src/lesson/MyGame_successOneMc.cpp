#include "lesson/MyGame_successOneMc.h"

#include "bundle/source/MySourceManager.h"
#include "bundle/view/TmpMovieClip.h"
#include "platform/dyn/Fn.h"

std::shared_ptr<MyGame_successOneMc> MyGame_successOneMc::create() {
    std::shared_ptr<MyGame_successOneMc> tick(new MyGame_successOneMc());
    auto clip = MySourceManager::instance ? MySourceManager::getInstance().getMcFromSwf(kSwf, kClip) : nullptr;
    std::weak_ptr<MyGame_successOneMc> weak = tick;
    // Without the clip the tick ends at once, as the holder does for no clip.
    tick->addChild(TmpMovieClip::create(clip, pf::Fn::make([weak] {
        if (auto t = weak.lock()) t->destroyF();
    })));
    return tick;
}

void MyGame_successOneMc::destroyF() {
    if (ended_) return;
    ended_ = true;
    auto keep = sharedFromThis();
    removeFromParent(true);
}
