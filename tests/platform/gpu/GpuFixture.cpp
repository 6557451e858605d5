// The shared headless GPU runtime of the drawing tests.
#include "GpuFixture.h"

#include <cstdlib>
#include <sstream>

#include "platform/gpu/Juggler.h"
#include "platform/gpu/RenderContext.h"

namespace pf::gpu::test {

// Builds one runtime and one GPU runtime on first use and hands the same pair to each caller.
// gpu() makes the runtime headless before constructing on it, and aborts the process if no context
// can be had. SetUp and TearDown clear only the stage, its colour or the juggler, so listeners,
// the profile and the like carry over unless a test undoes them.
pf::Runtime& GpuFixture::runtime() {
    static pf::Runtime rt(std::make_shared<pf::VirtualClock>());
    return rt;
}

GpuRuntime& GpuFixture::gpu() {
    static std::unique_ptr<GpuRuntime> instance = [] {
        runtime().setHeadless(true);
        GpuRuntime::Options o;
        o.stageWidth = kStageSize;
        o.stageHeight = kStageSize;
        auto g = std::make_unique<GpuRuntime>(runtime(), nullptr, o);
        if (!g->isValid()) {
            std::fprintf(stderr, "no headless GPU context: %s\n", g->error().c_str());
            std::abort();
        }
        g->start();
        return g;
    }();
    return *instance;
}

void GpuFixture::SetUp() {
    // Another runtime of an earlier test may have left its context current.
    if (gpu().context()) gpu().context()->makeCurrent();
    gpu().stage().removeChildren(0, -1, true);
    gpu().stage().setColor(0x000000);
    gpu().juggler().purge();
}

void GpuFixture::TearDown() {
    gpu().stage().removeChildren(0, -1, true);
    gpu().juggler().purge();
}

std::shared_ptr<BitmapData> GpuFixture::frame() {
    auto bmp = gpu().drawToBitmap();
    EXPECT_TRUE(bmp != nullptr);
    // A null read-back is recorded as a failure above; the stand-by bitmap lets callers
    // dereference the result without a check.
    if (!bmp) bmp = std::make_shared<BitmapData>(kStageSize, kStageSize);
    return bmp;
}

::testing::AssertionResult pixelNear(const BitmapData& bmp, int x, int y, std::uint32_t rgb, int tolerance) {
    const std::uint32_t px = bmp.getPixel32(x, y);
    const int r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    const int er = (rgb >> 16) & 0xFF, eg = (rgb >> 8) & 0xFF, eb = rgb & 0xFF;
    // Channels are judged one by one and alpha is ignored: at tolerance 3 an expected 0x4F accepts
    // 0x4C to 0x52.
    if (std::abs(r - er) <= tolerance && std::abs(g - eg) <= tolerance && std::abs(b - eb) <= tolerance)
        return ::testing::AssertionSuccess();
    std::ostringstream s;
    s << std::hex << "pixel (" << std::dec << x << ", " << y << ") is 0x" << std::hex << (px & 0xFFFFFF)
      << ", expected 0x" << rgb;
    return ::testing::AssertionFailure() << s.str();
}

}  // namespace pf::gpu::test
