/*
 * Gives games their answer feedback, applies bundle masks and loads movies. Right-answer feedback
 * passes through a tick clip whose completion runs the caller's function, while the paths that
 * show no clip run that function at once, so a game waiting on it goes on either way. The
 * exception is a target that is null or has no parent, where nothing happens at all. Mask and
 * movie helpers keep no state here.
 */
#include "lesson/MyGameTool.h"

#include "bundle/source/MySourceManager.h"
#include "bundle/sound/MySoundManager.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/TextureMaskStyle.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/Config.h"
#include "core/tools/Tool_Function.h"
#include "hall/HallScenes.h"
#include "lesson/ClickTool.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/Mesh.h"
#include "platform/io/Files.h"
#include "ui/AlertWindow.h"

namespace {

// Without a sound manager the feedback is silent and the rest of it still runs.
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
    // Played before the clip is looked up, so the answer is heard even when the tick is missing.
    if (wantVoice) playGlobal("zhengque");
    if (!wantMc) {
        Tool_Function::onRunFunction(f);
        return nullptr;
    }
    auto* parent = target->parent();
    // Measured in the parent's coordinates because the clip is added to that same parent. Bounds
    // with x 100 and width 40 put the clip's x at 120.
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
    // The clip owns `completeFunction`, so a strong capture would make the clip hold itself. The
    // caller's `f` is captured by value and runs even if the clip is gone by then.
    std::weak_ptr<SwfMovieClip> weak = clip;
    clip->completeFunction = pf::Fn::make([weak, f] {
        if (auto c = weak.lock()) c->gotoAndStop(pf::Value(kTickDoneFrame));
        Tool_Function::onRunFunction(f);
    });
    // Started after `loop` and `completeFunction` are set, so the run cannot end without its
    // handler.
    clip->gotoAndPlay(pf::Value(0));
    parent->addChild(clip);
    return clip;
}

void MyGameTool::clickErrorTar(const std::shared_ptr<pf::gpu::DisplayObject>& target, const pf::Value& f) {
    playGlobal("dianjianniu");
    ClickTool::ins().shake(target, 0.1, 40, 4, f);
}

void MyGameTool::parseMask(const std::shared_ptr<pf::gpu::DisplayObject>& spr) {
    auto* sprite = dynamic_cast<SwfSprite*>(spr.get());
    if (!sprite) return;
    const auto pairs = sprite->metaData.get("遮罩").asObject();
    if (!pairs) return;
    auto* clip = dynamic_cast<SwfMovieClip*>(sprite);
    for (const auto& [targetName, maskName] : *pairs) {
        auto target = sprite->getChildByName(targetName);
        auto mask = sprite->getChildByName(maskName.toString());
        // A pair naming one child twice is skipped, since the child would become its own mask and
        // then be taken out of the sprite. A missing child skips just its own pair.
        if (!target || !mask || target == mask) continue;
        // A mask that is not a mesh is still applied, without the threshold style.
        if (auto* mesh = dynamic_cast<pf::gpu::Mesh*>(mask.get()))
            mesh->setStyle(std::make_shared<TextureMaskStyle>(TextureMaskStyle::kBundleMaskThreshold));
        target->setMask(mask);
        // A clip has its own removal call because it puts children back as its frames change; a
        // plain sprite needs just the ordinary one. The local `mask` pointer holds the object
        // meanwhile.
        if (clip) clip->removeChildF(mask, false);
        else sprite->removeChild(mask.get(), false);
    }
}

void MyGameTool::loadMc(const std::string& name, bool useLocalSwf,
                        const std::function<void(const std::shared_ptr<pf::classic::LoadedModule>&)>& onLoaded) {
    // The last argument is the opposite of `useLocalSwf`. The callback does not touch this object,
    // and on failure `onLoaded` is never called, so a caller must not wait for it to clean up.
    Tool_SpriteUtils::getOrgSwfAsMc(
        pf::io::Files::instance(), name, "",
        [onLoaded](const std::shared_ptr<pf::classic::LoadedModule>& movie) {
            if (!movie) {
                AlertWindow::showF(kMovieMissing, pf::Value::null(),
                                   pf::Value(pf::Fn::make([] { HallScenes::open("View_Home"); })));
                return;
            }
            if (onLoaded) onLoaded(movie);
        },
        !useLocalSwf);
}
