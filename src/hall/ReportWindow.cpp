#include "hall/ReportWindow.h"

#include "bundle/tools/Tool_ViewFit.h"
#include "core/tools/Tool_Function.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "ui/MyViewAllCompsController.h"

std::shared_ptr<ReportWindow> ReportWindow::create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite,
                                                   const pf::Value& onEnd, std::string type) {
    std::shared_ptr<ReportWindow> win(new ReportWindow());
    win->spr_ = sprite;
    win->onEnd_ = onEnd;
    win->type_ = std::move(type);
    Tool_ViewFit::onWindowFitScreen(std::static_pointer_cast<pf::gpu::DisplayObject>(sprite), 4);
    win->ac_ = MyViewAllCompsController::create(sprite);
    win->ac_->onVisibleBtn("btn_确定", false);
    std::weak_ptr<ReportWindow> weak = win;
    win->ac_->setFun_mbc_click(pf::Value(pf::Fn::make([weak](const pf::Value& name) {
        if (auto w = weak.lock()) w->clickBtn(name.toString());
    })));
    return win;
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::clickBtn(const std::string& name) {
    if (destroyed_ || name != "btn_exit") return;
    const pf::Value end = onEnd_;
    auto keep = shared_from_this();
    destroyF();
    Tool_Function::onRunFunction(end);
}

void ReportWindow::destroyF() {
    if (destroyed_) return;
    destroyed_ = true;
    onEnd_ = pf::Value::null();
    if (ac_) ac_->destroyF();
    ac_ = nullptr;
    Tool_ObjUtils::destroyF_One(spr_);
    spr_ = nullptr;
}
