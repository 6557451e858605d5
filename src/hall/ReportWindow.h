#pragma once
// ReportWindow: the report and service windows of the hall ("spr_举报" of
// kind "举报", "spr_customer" of kind "客服"), fitted to the screen as a
// window. Its confirm button is hidden; the service kind shows the filing
// number in "tx_备案号"; "btn_exit" runs the end step and closes the window
// with its sprite. The screen under it keeps taking taps.
#include <memory>
#include <string>

#include "core/tools/IDestroyable.h"
#include "hall/HallWindow.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObjectContainer;
}

class ReportWindow : public std::enable_shared_from_this<ReportWindow>, public IDestroyable {
public:
    static std::shared_ptr<ReportWindow> create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite,
                                                const pf::Value& onEnd, std::string type = "举报");
    ~ReportWindow() override;
    void clickBtn(const std::string& name);
    void destroyF() override;
    const std::string& type() const { return type_; }
    bool destroyed() const { return window_.released(); }
    const std::shared_ptr<MyViewAllCompsController>& ac() const { return window_.ac(); }

private:
    ReportWindow() = default;
    HallWindow window_;
    std::string type_;
};
