/*
 * Wraps a sprite already on the stage as a dialog and sends both its button taps and the back key
 * through clickBtn. The exit button hands over to Config and leaves the window open; any other
 * name gives the key handler back, takes the window off the stage and closes its HallWindow, which
 * runs the end step. destroyF tears the same things down but drops the end step.
 */
#include "hall/CloseProgram.h"

#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/Config.h"
#include "core/MySceneManager.h"
#include "platform/dyn/Fn.h"

std::shared_ptr<CloseProgram> CloseProgram::create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite,
                                                   const pf::Value& onEnd) {
    std::shared_ptr<CloseProgram> win(new CloseProgram());
    // Read before the window takes the sprite's place, because afterwards the sprite's parent is
    // no longer the overlay.
    auto* overlay = sprite->parent();
    Tool_SpriteUtils::onAddchild_ChangeParent(win, sprite);
    win->setX(Config::stageRealW / 2.0 - win->width() / 2);
    win->setY(overlay ? overlay->y() : 0);
    // The window owns what holds these callbacks, so a strong pointer in them would keep it alive
    // for good.
    std::weak_ptr<CloseProgram> weak = win;
    win->window_.bind(sprite, onEnd, [weak](const std::string& name) {
        if (auto w = weak.lock()) w->clickBtn(name);
    });
    // While the window is open the back key answers it as its cancel button
    // does, instead of asking the leave question over it.
    win->keys_ = pf::Value(pf::Fn::make([weak](const pf::Value& key) {
        if (key.toInt32() != MySceneManager::kBackKey) return;
        if (auto w = weak.lock()) w->clickBtn("btn_取消");
    }));
    MySceneManager::Fun_keyboard = win->keys_;
    return win;
}

void CloseProgram::releaseKeys() {
    // Cleared only while it is still this window's own handler, so one installed later by another
    // screen survives.
    if (!keys_.isNullish() && MySceneManager::Fun_keyboard == keys_) MySceneManager::Fun_keyboard = pf::Value::null();
    keys_ = pf::Value::null();
}

CloseProgram::~CloseProgram() = default;

void CloseProgram::clickBtn(const std::string& name) {
    if (window_.released()) return;
    if (name == "btn_退出") {
        Config::onCloseProgram();
        return;
    }
    // Leaving the parent may drop the last other owner, and window_ is still needed after that.
    auto keep = std::static_pointer_cast<CloseProgram>(sharedFromThis());
    releaseKeys();
    removeFromParent();
    window_.close();
}

void CloseProgram::destroyF() {
    releaseKeys();
    window_.release();
    removeFromParent();
}
