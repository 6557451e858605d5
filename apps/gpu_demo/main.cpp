// The GPU demo: brings up the runtime and the GPU stage with a small test
// scene. In a desktop window by default; with "--headless --frames N
// --screenshot FILE" it draws N frames without a display and writes the
// last one as a PNG. The classic stage draws over the GPU stage.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ClassicPanel.h"
#include "DemoScene.h"
#include "platform/classic/Stage.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Stage.h"
#include "platform/runtime/CommandLine.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"

namespace {

// The design stage of the app.
constexpr double kStageWidth = 1280;
constexpr double kStageHeight = 640;
constexpr int kDefaultHeadlessFrames = 30;

// "--name VALUE" or "--name=VALUE".
std::string option(const std::vector<std::string>& args, const std::string& name) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name && i + 1 < args.size()) return args[i + 1];
        if (args[i].rfind(name + "=", 0) == 0) return args[i].substr(name.size() + 1);
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const pf::CommandLine cmd = pf::CommandLine::fromMain(argc, argv);
    const std::string screenshot = option(args, "--screenshot");
    const std::string framesText = option(args, "--frames");
    int frames = framesText.empty() ? 0 : std::atoi(framesText.c_str());

    // Headless runs step a virtual clock, so N frames are N × 1/30 s of
    // animation however fast the machine draws them.
    pf::Runtime probe;
    probe.configure(cmd);
    const bool headless = probe.isHeadless();
    pf::Runtime runtime(headless ? std::make_shared<pf::VirtualClock>() : nullptr);
    runtime.setHeadless(headless);
    if (headless && frames <= 0) frames = kDefaultHeadlessFrames;

    pf::gpu::GpuRuntime::Options options;
    options.stageWidth = kStageWidth;
    options.stageHeight = kStageHeight;
    options.title = "Ziver GPU demo";
    options.stageColor = 0x101018;
    pf::gpu::GpuRuntime* gpuPtr = nullptr;
    pf::gpu::GpuRuntime gpu(
        runtime, [&] { return std::make_shared<DemoScene>(kStageWidth, kStageHeight, gpuPtr->juggler()); }, options);
    gpuPtr = &gpu;
    if (!gpu.isValid()) {
        std::fprintf(stderr, "gpu_demo: %s\n", gpu.error().c_str());
        return 1;
    }
    gpu.start();

    // ----- classic stage -----
    // A classic panel over the GPU scene, centred in the window (the classic
    // stage counts window pixels). It goes before the GPU runtime does.
    auto classic = pf::classic::Stage::create(runtime, &gpu);
    {
        constexpr double kPanelWidth = 560, kPanelHeight = 220;
        auto panel = std::make_shared<ClassicPanel>(kPanelWidth, kPanelHeight);
        panel->setX((classic->stageWidth() - kPanelWidth) / 2);
        panel->setY(classic->stageHeight() - kPanelHeight - 40);
        classic->addChild(panel);
    }

    if (headless) {
        runtime.step(frames);
    } else if (frames > 0) {
        for (int i = 0; i < frames && !runtime.exitRequested(); ++i) runtime.runFrame();
    } else {
        runtime.run();
    }

    if (!screenshot.empty()) {
        auto bitmap = gpu.drawToBitmap();
        if (!bitmap || !bitmap->savePng(screenshot)) {
            std::fprintf(stderr, "gpu_demo: could not write %s\n", screenshot.c_str());
            return 1;
        }
        std::printf("gpu_demo: %d frames, %d draw calls, wrote %s\n", frames, gpu.lastDrawCount(), screenshot.c_str());
    }
    return 0;
}
