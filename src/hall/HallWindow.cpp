/*
 * Holds a small window's sprite, its controller and its end step, and lets go of them once. bind
 * comes first and routes button names to the owner; close and release then both end in the
 * released state, and only close runs the end step.
 */
#include "hall/HallWindow.h"

#include "bundle/source/MySourceManager.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "ui/MyViewAllCompsController.h"

void HallWindow::bind(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite, const pf::Value& onEnd,
                      std::function<void(const std::string& button)> onClick) {
    sprite_ = sprite;
    onEnd_ = onEnd;
    ac_ = MyViewAllCompsController::create(sprite);
    ac_->setFun_mbc_click(pf::Value(pf::Fn::make([onClick](const pf::Value& name) { onClick(name.toString()); })));
}

void HallWindow::close() {
    if (released_) return;
    // Copied out because release clears the member. The end step runs last, so it sees a released
    // window and no member is touched after it.
    const pf::Value end = onEnd_;
    release();
    Tool_Function::onRunFunction(end);
}

void HallWindow::release() {
    if (released_) return;
    // Set before the teardown, so a call that comes back in while things are destroyed returns at
    // once.
    released_ = true;
    onEnd_ = pf::Value::null();
    if (ac_) ac_->destroyF();
    ac_ = nullptr;
    Tool_ObjUtils::destroyF_One(sprite_);
    sprite_ = nullptr;
}

std::shared_ptr<pf::gpu::DisplayObjectContainer> HallWindow::sprite(const std::string& bundle, const std::string& link) {
    if (!MySourceManager::instance) return nullptr;
    return std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
        MySourceManager::getInstance().getSprFromSwf(bundle, link));
}
