// The debug channel's fixture.
#include "DebugLinkFixture.h"

#include "core/Config.h"
#include "debuglink/DebugLinkHooks.h"
#include "debuglink/DebugLinkSettings.h"
#include "engine/foundation/DebugWindow.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/SaveLogic.h"
#include "engine/foundation/Util.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TouchProcessor.h"

// Brings up a headless GPU runtime, a classic stage and the app's global state for each test, and
// takes them down again. SetUp puts in the log sink right after the base fixture's own set-up, so
// appLog catches the later steps, and hands the stage to Util last, once the debug setting and the
// hooks are in place. TearDown clears the globals before it releases the stage and the runtime
// behind them. Tests feed input through stroke() and read results through frame() and logged().
void DebugLinkFixture::SetUp() {
    EngineFixture::SetUp();
    savedSink_ = pf::LogOutput::setSink([this](std::string_view line) { appLog.emplace_back(line); });
    runtime.setHeadless(true);
    pf::gpu::GpuRuntime::Options o;
    o.stageWidth = kStageW;
    o.stageHeight = kStageH;
    o.skipUnchangedFrames = false;
    gpu_ = std::make_unique<pf::gpu::GpuRuntime>(runtime, nullptr, o);
    ASSERT_TRUE(gpu_->isValid()) << "no headless GPU context: " << gpu_->error();
    gpu_->start();
    classicStage = pf::classic::Stage::create(runtime, gpu_.get());
    classicStage->setStageSize(kStageW, kStageH);
    DebugWindow::stage = classicStage;
    Config::mStage = std::make_shared<AppStage>(runtime);
    SaveLogic::reset();
    SaveGlobalLogic::reset();
    DebugLinkSettings::debugCommands = true;
    DebugLinkHooks::install();
    Util::setStage(&gpu_->stage());
}

void DebugLinkFixture::TearDown() {
    DebugLinkHooks::uninstall();
    DebugLinkSettings::restoreDefaults();
    Log::clearAndStop();
    Log::start();
    DebugWindow::disposeInstance();
    DebugWindow::stage.reset();
    Config::mStage.reset();
    Util::stage = nullptr;
    SaveLogic::reset();
    SaveGlobalLogic::reset();
    EngineFixture::TearDown();
    classicStage.reset();
    if (gpu_) gpu_->dispose();
    gpu_.reset();
    // The test's sink captures this, so the earlier sink must be back before the fixture is
    // destroyed.
    pf::LogOutput::setSink(savedSink_);
}

std::shared_ptr<pf::gpu::BitmapData> DebugLinkFixture::frame() {
    auto bmp = gpu().drawToBitmap();
    EXPECT_TRUE(bmp != nullptr);
    // The failure is already recorded; a substitute of stage size lets the caller go on reading
    // pixels instead of dereferencing null.
    if (!bmp) bmp = std::make_shared<pf::gpu::BitmapData>(kStageW, kStageH);
    return bmp;
}

void DebugLinkFixture::stroke(const std::vector<std::pair<double, double>>& points, int finger) {
    pf::gpu::TouchProcessor& touches = gpu().touchProcessor();
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Three points give Began, Moved, Ended. A single point gives Began alone, because i == 0
        // is tested first.
        const pf::gpu::TouchPhase phase = i == 0                   ? pf::gpu::TouchPhase::Began
                                          : i + 1 == points.size() ? pf::gpu::TouchPhase::Ended
                                                                   : pf::gpu::TouchPhase::Moved;
        touches.enqueue(finger, phase, points[i].first, points[i].second);
        step();
    }
}

bool DebugLinkFixture::logged(const std::string& part) const {
    for (const std::string& line : appLog)
        if (line.find(part) != std::string::npos) return true;
    return false;
}
