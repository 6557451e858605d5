#pragma once
// View_Licence: the agreement screen of the hall: the bundle "SWF_licence"
// with links that open the product's privacy and use pages in the system
// browser, and a back button that runs the opener's back function (which
// switches to a new instance of the opener). Without a back function it
// returns to a new home screen.
#include <memory>
#include <string>

#include "core/tools/IDestroyable.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Sprite.h"

namespace pf {
class ModuleClasses;
}
class MySourceManagerOne;
class MyViewAllCompsController;

class View_Licence : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr const char* kBundle = "SWF_licence";
    static constexpr const char* kAgreementKey = "隐私+协议";
    static constexpr int kAgreed = 100;

    static std::shared_ptr<View_Licence> create(const pf::Value& fun);
    ~View_Licence() override;

    void clickBtn(const std::string& name);
    void destroyF() override;
    bool ready() const { return ready_; }

    pf::Value FunBack;
    std::shared_ptr<MySourceManagerOne> mso;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprView;
    std::shared_ptr<MyViewAllCompsController> ac;

    std::string_view className() const override { return "View_Licence"; }
    static void registerClass(pf::ModuleClasses& module);

private:
    View_Licence() = default;
    void build();
    void back();
    bool ready_ = false;
    bool destroyed_ = false;
};
