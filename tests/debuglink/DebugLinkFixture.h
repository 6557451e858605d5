#pragma once
// The debug channel installed over the engine foundation, with a headless
// GPU runtime (480 × 270 points drawn 1:1, so powerScale is 270 / 1536), a
// classic stage drawn over it, the app's stage for keys, the debug setting
// on and the engine log keeping its lines; the app's log lines are kept too.
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "GpuFixture.h"
#include "core/AppStage.h"
#include "platform/classic/Stage.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/runtime/LogOutput.h"

class DebugLinkFixture : public EngineFixture {
public:
    static constexpr int kStageW = 480;
    static constexpr int kStageH = 270;

protected:
    void SetUp() override;
    void TearDown() override;

    pf::gpu::GpuRuntime& gpu() { return *gpu_; }
    std::shared_ptr<pf::gpu::BitmapData> frame();
    // One finger's stroke through the points, a frame for each.
    void stroke(const std::vector<std::pair<double, double>>& points, int finger = 1);
    bool logged(const std::string& part) const;

    std::unique_ptr<pf::gpu::GpuRuntime> gpu_;
    std::shared_ptr<pf::classic::Stage> classicStage;
    std::vector<std::string> appLog;

private:
    pf::LogOutput::Sink savedSink_;
};

using pf::gpu::test::pixelNear;
