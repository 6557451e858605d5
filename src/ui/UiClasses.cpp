// The UI controls reached by name.
#include "ui/UiClasses.h"

#include "core/tools/ScriptArgs.h"
#include "platform/gpu/DisplayObject.h"
#include "platform/classic/DisplayObjectContainer.h"
#include "ui/BTN_Gpu.h"
#include "ui/BTN_Original.h"
#include "ui/BTN_Virtual.h"
#include "ui/ImageNum.h"
#include "ui/MyMouseEvent.h"
#include "ui/MyMouseEventGpu.h"
#include "ui/TextWindowHooks.h"

void registerUiClasses(pf::ModuleClasses& module) {
    module.add("com.MyClass.MyView.MyMouseEventGpu")
        .factory([](std::span<const pf::Value> args) {
            const ScriptArgs a(args);
            return pf::Value(MyMouseEventGpu::create(a.value(0).asHost<pf::gpu::DisplayObject>()));
        })
        .staticMember("mmeStage", pf::StaticMember{[] {
                                                       auto owner = MyMouseEventGpu::mmeStage();
                                                       return owner ? pf::Value(owner) : pf::Value::null();
                                                   },
                                                   nullptr, pf::Fn()});

    auto& button = module.add("com.MyClass.MyView.BTN_Gpu").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        return pf::Value(BTN_Gpu::create(a.value(0).asHost<pf::gpu::DisplayObject>()));
    });
    for (auto [name, frame] : {std::pair{"FrameNor", BTN_Gpu::FrameNor}, std::pair{"FrameDown", BTN_Gpu::FrameDown},
                               std::pair{"FrameSelect", BTN_Gpu::FrameSelect},
                               std::pair{"FramePause", BTN_Gpu::FramePause}})
        button.staticMember(name, pf::StaticMember{[frame = frame] { return pf::Value(frame); }, nullptr, pf::Fn()});

    module.add("com.MyClass.MyView.MyMouseEvent").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        return pf::Value(MyMouseEvent::create(a.value(0).asHost<pf::classic::DisplayObjectContainer>()));
    });
    module.add("com.MyClass.MyView.BTN_Original").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        return pf::Value(BTN_Original::create(a.value(0).asHost<pf::classic::DisplayObject>()));
    });

    module.add("com.MyClass.MyView.BTN_Virtual").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        return pf::Value(std::make_shared<BTN_Virtual>(a.value(0).toUint32(), a.value(1)));
    });

    auto& number = module.add("com.MyClass.MyView.ImageNum").factory([](std::span<const pf::Value> args) {
        const ScriptArgs a(args);
        return pf::Value(std::make_shared<ImageNum>(a.text(0), a.text(1)));
    });
    number.staticVar("SWFDefault", ImageNum::SWFDefault);
    ScriptArgs::action(number, "addNeed缓存", [](const ScriptArgs& a) { ImageNum::addNeed缓存(a.text(0), a.flag(1)); });
    ScriptArgs::action(number, "removeNeed缓存", [](const ScriptArgs& a) {
        ImageNum::removeNeed缓存(a.value(0).isNullish() ? std::nullopt : std::optional<std::string>(a.text(0)));
    });
    ScriptArgs::action(number, "clearF", [](const ScriptArgs&) { ImageNum::clearF(); });
    ScriptArgs::action(number, "_手动缓存", [](const ScriptArgs& a) { ImageNum::_手动缓存(a.text(0), a.text(1)); });
    TextWindowHooks::registerClasses(module);
}
