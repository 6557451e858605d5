#pragma once
// The engine foundation with a headless GPU runtime on the fixture's own
// runtime, so library textures are real GL textures and a frame can be
// drawn and read back; the stage is 64 × 64 points drawn 1:1.
#include <cstdint>
#include <memory>

#include "EngineFixture.h"
#include "GpuFixture.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Texture.h"

class EngineGpuFixture : public EngineFixture {
public:
    static constexpr int kStageSize = 64;

protected:
    void SetUp() override;
    void TearDown() override;

    pf::gpu::GpuRuntime& gpu() { return *gpu_; }
    // Shows the texture alone at (0, 0) on a black stage and reads the frame.
    std::shared_ptr<pf::gpu::BitmapData> show(const std::shared_ptr<pf::gpu::Texture>& texture);
    // A frame of the stage as it stands.
    std::shared_ptr<pf::gpu::BitmapData> frame();
    // Queues and runs the library's load; the library or null.
    pf::Value load(const std::string& name, const pf::Value& par = pf::Value::null());

    std::unique_ptr<pf::gpu::GpuRuntime> gpu_;
};

using pf::gpu::test::pixelNear;
