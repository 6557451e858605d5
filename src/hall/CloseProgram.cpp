#include "hall/CloseProgram.h"

#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/Config.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Fn.h"
#include "ui/MyViewAllCompsController.h"

std::shared_ptr<CloseProgram> CloseProgram::create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite,
                                                   const pf::Value& onEnd) {
    std::shared_ptr<CloseProgram> win(new CloseProgram());
    win->spr_ = sprite;
    win->onEnd_ = onEnd;
    auto* overlay = sprite->parent();
    Tool_SpriteUtils::onAddchild_ChangeParent(win, sprite);
    win->setX(Config::stageRealW / 2.0 - win->width() / 2);
    win->setY(overlay ? overlay->y() : 0);
    win->ac_ = MyViewAllCompsController::create(sprite);
    std::weak_ptr<CloseProgram> weak = win;
    win->ac_->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& name) {
        if (auto w = weak.lock()) w->clickBtn(name.toString());
    })));
    return win;
}

CloseProgram::~CloseProgram() = default;

void CloseProgram::clickBtn(const std::string& name) {
    if (destroyed_) return;
    if (name == "btn_退出") {
        Config::onCloseProgram();
        return;
    }
    const pf::Value end = onEnd_;
    destroyF();
    Tool_Function::onRunFunction(end);
}

void CloseProgram::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    onEnd_ = pf::Value::null();
    if (ac_) ac_->destroyF();
    ac_ = nullptr;
    Tool_ObjUtils::destroyF_One(spr_);
    spr_ = nullptr;
    removeFromParent();
}
