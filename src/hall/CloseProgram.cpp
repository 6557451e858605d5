#include "hall/CloseProgram.h"

#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/Config.h"

std::shared_ptr<CloseProgram> CloseProgram::create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite,
                                                   const pf::Value& onEnd) {
    std::shared_ptr<CloseProgram> win(new CloseProgram());
    auto* overlay = sprite->parent();
    Tool_SpriteUtils::onAddchild_ChangeParent(win, sprite);
    win->setX(Config::stageRealW / 2.0 - win->width() / 2);
    win->setY(overlay ? overlay->y() : 0);
    std::weak_ptr<CloseProgram> weak = win;
    win->window_.bind(sprite, onEnd, [weak](const std::string& name) {
        if (auto w = weak.lock()) w->clickBtn(name);
    });
    return win;
}

CloseProgram::~CloseProgram() = default;

void CloseProgram::clickBtn(const std::string& name) {
    if (window_.released()) return;
    if (name == "btn_退出") {
        Config::onCloseProgram();
        return;
    }
    auto keep = std::static_pointer_cast<CloseProgram>(sharedFromThis());
    removeFromParent();
    window_.close();
}

void CloseProgram::destroyF() {
    window_.release();
    removeFromParent();
}
