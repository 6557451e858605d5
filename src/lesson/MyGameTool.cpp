#include "lesson/MyGameTool.h"

#include "bundle/source/MySourceManager.h"
#include "bundle/sound/MySoundManager.h"
#include "bundle/swf/SwfMovieClip.h"
#include "core/Config.h"
#include "core/tools/Tool_Function.h"
#include "lesson/ClickTool.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/DisplayObjectContainer.h"

namespace {

void playGlobal(const char* name) {
    if (MySoundManager::exists()) MySoundManager::instance().play(name);
}

}  // namespace

MyGameTool& MyGameTool::ins() {
    // An object of the module's own, not a heap one: the module is unloaded
    // and loaded again, and each load would otherwise leave one behind.
    static MyGameTool tool = [] {
        Config::Log("初始化gameTool ");
        return MyGameTool();
    }();
    return tool;
}

std::shared_ptr<pf::gpu::DisplayObject> MyGameTool::clickRightTar(
    const std::shared_ptr<pf::gpu::DisplayObject>& target, const pf::Value& f, bool wantMc, bool wantVoice) {
    if (!target || !target->parent()) return nullptr;
    if (wantVoice) playGlobal("zhengque");
    if (!wantMc) {
        Tool_Function::onRunFunction(f);
        return nullptr;
    }
    auto* parent = target->parent();
    pf::gpu::Rectangle b = target->getBounds(parent);
    std::shared_ptr<pf::gpu::DisplayObject> mc =
        MySourceManager::instance ? MySourceManager::getInstance().getMcFromSwf(kTickSwf, kTickClip) : nullptr;
    auto clip = std::dynamic_pointer_cast<SwfMovieClip>(mc);
    if (!clip) {
        Config::Log("缺少" + std::string(kTickClip));
        Tool_Function::onRunFunction(f);
        return nullptr;
    }
    clip->setX(b.x + b.width / 2);
    clip->setY(b.y + b.height / 2);
    clip->loop = false;
    std::weak_ptr<SwfMovieClip> weak = clip;
    clip->completeFunction = pf::Fn::make([weak, f] {
        if (auto c = weak.lock()) c->gotoAndStop(pf::Value(kTickDoneFrame));
        Tool_Function::onRunFunction(f);
    });
    clip->gotoAndPlay(pf::Value(0));
    parent->addChild(clip);
    return clip;
}

void MyGameTool::clickErrorTar(const std::shared_ptr<pf::gpu::DisplayObject>& target, const pf::Value& f) {
    playGlobal("dianjianniu");
    ClickTool::ins().shake(target, 0.1, 40, 4, f);
}
