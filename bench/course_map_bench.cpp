// The pinyin course map while panning, headless (Mesa's llvmpipe): the whole
// course of the content pack (55 nodes on a 15200-pixel world, the overlay
// with its section row), logged in against the test game server with the
// course tables pushed. Each frame feeds one drag step through the GPU
// layer's touch processor and runs one app frame (the map's update, the
// section row, the drawing) with a pixel read back; the drag turns at either
// end of the world. Prints the median and 95th percentile of the frame times
// and the draw calls of a frame.
//
// It runs on the course map tests' fixture (gtest) so that the map opens as
// the tests open it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "CourseMapFixture.h"
#include "bundle/map/MyMap.h"
#include "core/GpuRuntimeLayer.h"
#include "platform/gpu/RenderContext.h"
#include "platform/gpu/TouchProcessor.h"

namespace {

constexpr int kWarmFrames = 30;
constexpr int kFrames = 1500;

class CourseMapBench : public CourseMapFixture {};

TEST_F(CourseMapBench, panningFrames) {
    login();
    map = open();
    ASSERT_TRUE(stepUntil([&] { return !map->busy; }));
    auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
    ASSERT_NE(layer, nullptr);
    auto& gpu = layer->gpu();
    auto& touches = gpu.touchProcessor();

    // Drags of 40 steps of 25 pixels; leftward moves the camera right.
    double x = 1100;
    int dir = -1;
    int inDrag = 0;
    std::vector<double> ms;
    std::vector<int> drawCalls;
    for (int f = 0; f < kWarmFrames + kFrames; ++f) {
        if (inDrag == 0) {
            if (map->map->camera.x >= 15200 - 700) dir = 1;
            if (map->map->camera.x <= 700) dir = -1;
            x = dir < 0 ? 1100 : 180;
            touches.enqueue(1, pf::gpu::TouchPhase::Began, x, 545);
        } else if (inDrag == 40) {
            touches.enqueue(1, pf::gpu::TouchPhase::Ended, x, 545);
        } else {
            x += dir * 25;
            touches.enqueue(1, pf::gpu::TouchPhase::Moved, x, 545);
        }
        inDrag = (inDrag + 1) % 41;
        const auto t0 = std::chrono::steady_clock::now();
        runtime.step();
        auto px = gpu.context()->readPixels(0, 0, 1, 1);
        const auto t1 = std::chrono::steady_clock::now();
        (void)px;
        if (f < kWarmFrames) continue;
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        drawCalls.push_back(gpu.lastDrawCount());
    }
    std::sort(ms.begin(), ms.end());
    std::sort(drawCalls.begin(), drawCalls.end());
    const double median = ms[ms.size() / 2];
    const double p95 = ms[ms.size() * 95 / 100];
    std::printf("course map panning: %zu frames, %zu nodes; frame time median %.2f ms, 95th percentile %.2f ms, "
                "max %.2f ms; draw calls median %d, max %d\n",
                ms.size(), map->Arr_one.size() - 1, median, p95, ms.back(), drawCalls[drawCalls.size() / 2],
                drawCalls.back());
}

}  // namespace
