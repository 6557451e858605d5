/*
 * Binds a sprite to a HallWindow, which reports button names back to clickBtn(); only the exit
 * button does anything there.
 */
#include "hall/ReportWindow.h"

#include "hall/HallSettings.h"

#include "bundle/tools/Tool_ViewFit.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "ui/MyViewAllCompsController.h"

std::shared_ptr<ReportWindow> ReportWindow::create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite,
                                                   const pf::Value& onEnd, std::string type) {
    std::shared_ptr<ReportWindow> win(new ReportWindow());
    win->type_ = std::move(type);
    Tool_ViewFit::onWindowFitScreen(std::static_pointer_cast<pf::gpu::DisplayObject>(sprite), 4);
    // The handler is given to the window's own member, so a strong capture could make the window
    // keep itself alive.
    std::weak_ptr<ReportWindow> weak = win;
    win->window_.bind(sprite, onEnd, [weak](const std::string& name) {
        if (auto w = weak.lock()) w->clickBtn(name);
    });
    win->window_.ac()->onVisibleBtn("btn_确定", false);
    if (win->type_ == "客服")
        win->window_.ac()->setText("tx_备案号", pf::Value("备案号：" + HallSettings::filingNumber));
    return win;
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::clickBtn(const std::string& name) {
    if (name != "btn_exit") return;
    // The end step may drop the last outside reference; this copy keeps the window valid until
    // close() returns.
    auto keep = shared_from_this();
    window_.close();
}

void ReportWindow::destroyF() { window_.release(); }
