// A stand-in main module for the launcher's tests. It registers
// "com.MyClass.Config" with the statics the launcher sets and a root class,
// a classic sprite that records, when it reaches the stage, the settings it
// found, and the web-view bridge class whose web-view class the platform
// object sets at login; its Config.Log keeps the lines it is given. Built a
// second time with MAIN_MODULE_WITHOUT_CONFIG, as a module
// that lacks the configuration class.
#include <memory>
#include <span>
#include <string>

#include "platform/classic/ModuleEntry.h"
#include "platform/classic/Sprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Value.h"
#include "platform/gpu/Event.h"

namespace {

double verMain = 0;
pf::Value pfObject;
std::string platformName;
pf::Value funReloadSwf;
// What the root saw when it was added to the stage.
double seenVerMain = -1;
std::string seenPlatform;
pf::Value webViewClass;
// The lines given to Config.Log.
pf::Value logged;

class MainRoot final : public pf::classic::Sprite {
public:
    std::string_view className() const override { return "MainModuleRoot"; }
};

int openModule(pf::classic::ModuleContext& ctx) {
    verMain = 0;
    seenVerMain = -1;
    seenPlatform.clear();
    webViewClass = pf::Value::null();
    logged = pf::Value::array();
    ctx.addClass("com.MyClass.MainModuleRoot").factory([](std::span<const pf::Value>) {
        auto root = std::make_shared<MainRoot>();
        verMain = 0;  // as the module's own root constructor leaves it
        root->addEventListener(pf::gpu::Event::kAddedToStage, [](pf::gpu::Event&) {
            seenVerMain = verMain;
            seenPlatform = platformName;
        });
        return pf::Value(root);
    });
#ifndef MAIN_MODULE_WITHOUT_CONFIG
    ctx.addClass("com.MyClass.Config")
        .staticVar("VerMain", verMain)
        .staticVar("PF", pfObject)
        .staticVar("Platform", platformName)
        .staticVar("FunReloadSwf", funReloadSwf)
        .staticVar("seenVerMain", seenVerMain)
        .staticVar("seenPlatform", seenPlatform)
        .staticVar("logged", logged)
        .staticMethod("Log", pf::Fn::variadic([](std::span<const pf::Value> args) {
            std::string line;
            for (const pf::Value& v : args) line += v.toString();
            logged.asArray()->push(pf::Value(line));
            return pf::Value();
        }));
    ctx.addClass("com.MyClass.NetTools.MyH5View").staticVar("webViewClass", webViewClass);
#endif
    ctx.setRootClass("com.MyClass.MainModuleRoot");
    return 0;
}

void closeModule(pf::classic::ModuleContext&) {
    pfObject = pf::Value();
    funReloadSwf = pf::Value();
    webViewClass = pf::Value();
    logged = pf::Value();
}

}  // namespace

PF_DEFINE_MODULE(openModule, closeModule)
