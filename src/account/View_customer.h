#pragma once
// View_customer: the customer-service screen: the player's id and the
// website filing number on "spr_客服" of "SWF_Default", and a way back to
// the product's first screen. On iOS a parental gate guards it each time it
// opens (View_KefuChildCheck): the adult types the character the gate names.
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

class View_KefuChildCheck : public pf::gpu::Sprite, public IDestroyable {
public:
    static constexpr const char* kBundle = "SWF_ChildCheck";

    // `fun` gets true (passed) or false (left).
    static std::shared_ptr<View_KefuChildCheck> create(std::function<void(bool)> fun);
    ~View_KefuChildCheck() override;
    void clickBtn(const std::string& name);
    void destroyF() override;

    std::string needChar;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprView;
    std::shared_ptr<MyViewAllCompsController> ac;

    std::string_view className() const override { return "View_KefuChildCheck"; }

private:
    View_KefuChildCheck() = default;
    void finish(bool passed);
    std::function<void(bool)> funExit_;
    bool destroyed_ = false;
};

class View_customer : public pf::gpu::Sprite, public IDestroyable {
public:
    static std::shared_ptr<View_customer> create();
    ~View_customer() override;

    void clickBtn(const std::string& name);
    void destroyF() override;
    bool ready() const { return ready_; }

    bool busy = false;
    bool haveCheckIOS = false;
    std::shared_ptr<MySourceManagerOne> mso;
    std::shared_ptr<pf::gpu::DisplayObjectContainer> sprBack;
    std::shared_ptr<MyViewAllCompsController> ac;
    std::shared_ptr<View_KefuChildCheck> gate;

    std::string_view className() const override { return "View_customer"; }
    static void registerClass(pf::ModuleClasses& module);

private:
    View_customer() = default;
    void build();
    void onGate(bool passed);
    bool ready_ = false;
    bool destroyed_ = false;
};
