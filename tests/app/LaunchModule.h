#pragma once
// Starting the launcher with the real main module in a test: the runtime and
// files given, stored modules trusted by the test key, and the agreement
// screen a stand-in whose acceptance the test gets.
#include <functional>
#include <memory>
#include <string>

#include "launcher/MainAND.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/runtime/Runtime.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/Stage.h"
#include "platform/io/Files.h"
#include "support/TestSigningKey.h"

namespace pf::test {

inline std::shared_ptr<MainAND> launchModule(Runtime& runtime, const std::shared_ptr<classic::Stage>& stage,
                                             std::function<void()>& accept) {
    LauncherSettings settings;
    settings.runtime = &runtime;
    settings.files = &io::Files::instance();
    settings.trustedKey = classic::ModuleSignature(TestSigningKey::signer().publicKey());
    settings.makeAgreement = [&accept](const std::string&, const std::string&, std::function<void()> accepted) {
        accept = std::move(accepted);
        return std::make_shared<classic::Sprite>();
    };
    return MainAND::create(stage, settings);
}

// Unloads the module, then ends the stage, the GPU layer and the runtime, in
// that order.
inline void endModule(Runtime& runtime, std::shared_ptr<MainAND>& launcher, std::shared_ptr<classic::Stage>& stage,
                      std::unique_ptr<gpu::GpuRuntime>& gpu) {
    if (launcher) launcher->shutdown();
    stage->removeChildren();
    launcher.reset();
    stage.reset();
    runtime.step(1);
    gpu.reset();
    runtime.reset();
}

}  // namespace pf::test
