#pragma once
// One headless GPU runtime shared by every drawing test of a test process
// (contexts are slow to make), on a virtual clock, with a small stage drawn
// 1:1 into its window so that stage points are pixels. Each test starts with
// an empty black stage.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Stage.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"

namespace pf::gpu::test {

class GpuFixture : public ::testing::Test {
public:
    static constexpr int kStageSize = 64;
    // Colour channels may differ this much from the expected value: blending
    // and 8-bit rounding in the rasteriser.
    static constexpr int kTolerance = 3;

    static pf::Runtime& runtime();
    static GpuRuntime& gpu();

protected:
    void SetUp() override;
    void TearDown() override;

    Stage& stage() { return gpu().stage(); }
    // Draws the stage now and reads it back.
    std::shared_ptr<BitmapData> frame();
};

// Compares a pixel (0xAARRGGBB) with an RGB colour within a tolerance.
::testing::AssertionResult pixelNear(const BitmapData& bmp, int x, int y, std::uint32_t rgb,
                                     int tolerance = GpuFixture::kTolerance);

}  // namespace pf::gpu::test
