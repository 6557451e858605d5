#pragma once
// ReportWindow: the report window of the hall overlay ("spr_举报"), fitted
// to the screen as a window. Its confirm button is hidden; "btn_exit" runs
// the end step and closes the window with its sprite. The map under it
// keeps taking taps.
#include <memory>
#include <string>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"

namespace pf::gpu {
class DisplayObjectContainer;
}
class MyViewAllCompsController;

class ReportWindow : public std::enable_shared_from_this<ReportWindow>, public IDestroyable {
public:
    static std::shared_ptr<ReportWindow> create(const std::shared_ptr<pf::gpu::DisplayObjectContainer>& sprite,
                                                const pf::Value& onEnd, std::string type = "举报");
    ~ReportWindow() override;
    void clickBtn(const std::string& name);
    void destroyF() override;
    const std::string& type() const { return type_; }
    bool destroyed() const { return destroyed_; }
    const std::shared_ptr<MyViewAllCompsController>& ac() const { return ac_; }

private:
    ReportWindow() = default;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> spr_;
    std::shared_ptr<MyViewAllCompsController> ac_;
    pf::Value onEnd_;
    std::string type_;
    bool destroyed_ = false;
};
