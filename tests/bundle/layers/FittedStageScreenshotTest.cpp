// Headless pictures of the design stage fitted to a 20:9 and a 4:3 device,
// written to the temporary folder for a person to look at, with a few
// pixels checked: black bars beside a letterboxed stage, the covered stage
// cut at the device's edge.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <memory>
#include <string>

#include "DisplayFixture.h"
#include "bundle/layers/LayerGpuManager.h"
#include "core/GpuRuntimeLayer.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/RenderContext.h"
#include "platform/gpu/Stage.h"

namespace {

constexpr std::uint32_t kBlue = 0x2040A0;
constexpr std::uint32_t kRed = 0xE02020;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr double kCorner = 80;

struct Shot {
    const char* name;
    int type;
    int width, height;
    // A device pixel that must be black (a bar) or blue (the stage), and the
    // device pixel where the design's centre lands (white).
    int barX, barY;
    int centreX, centreY;
};

void PrintTo(const Shot& c, std::ostream* os) { *os << c.name; }

class FittedStageScreenshotTest : public DisplayFixture, public ::testing::WithParamInterface<Shot> {
protected:
    // The design stage: blue ground, red corners, a white square in the middle.
    void drawDesign() {
        auto& view = *LayerGpuManager::instance->LayerView;
        view.addChild(std::make_shared<pf::gpu::Quad>(Config::stageW, Config::stageH, kBlue));
        for (const auto& [x, y] : {std::pair{0.0, 0.0}, {Config::stageW - kCorner, 0.0},
                                   {0.0, Config::stageH - kCorner},
                                   {Config::stageW - kCorner, Config::stageH - kCorner}}) {
            auto corner = std::make_shared<pf::gpu::Quad>(kCorner, kCorner, kRed);
            corner->setX(x);
            corner->setY(y);
            view.addChild(corner);
        }
        auto centre = std::make_shared<pf::gpu::Quad>(200, 200, kWhite);
        centre->setX(Config::stageW / 2.0 - 100);
        centre->setY(Config::stageH / 2.0 - 100);
        view.addChild(centre);
    }
    // The whole device window, bars included (the layer's own read-back
    // covers only the view port).
    std::shared_ptr<pf::gpu::BitmapData> deviceShot() {
        auto& gpu = dynamic_cast<GpuRuntimeLayer&>(*Config::NowGpu).gpu();
        gpu.context()->makeCurrent();
        gpu.painter()->beginFrame(gpu.viewPort(), gpu.stage().stageWidth(), gpu.stage().stageHeight());
        gpu.painter()->clear(0x000000, 1.0);
        gpu.stage().render(*gpu.painter());
        gpu.painter()->finishFrame();
        return gpu.context()->readPixels(0, 0, gpu.windowWidth(), gpu.windowHeight());
    }
};

std::uint32_t rgbAt(const pf::gpu::BitmapData& bmp, int x, int y) { return bmp.getPixel32(x, y) & 0xFFFFFF; }

TEST_P(FittedStageScreenshotTest, fittedStageShowsWhereTheFitPutsIt) {
    const Shot& s = GetParam();
    Config::TypeFit = s.type;
    setDevice(s.width, s.height);
    startLoop();
    startGpu();
    drawDesign();
    const auto shot = deviceShot();
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->width(), s.width);
    ASSERT_EQ(shot->height(), s.height);
    const auto file = std::filesystem::temp_directory_path() / (std::string("fit-") + s.name + ".png");
    EXPECT_TRUE(shot->savePng(file)) << file;

    EXPECT_EQ(rgbAt(*shot, s.centreX, s.centreY), kWhite);
    EXPECT_EQ(rgbAt(*shot, s.barX, s.barY), s.type == 0 ? 0x000000u : kBlue);
}

// 20:9 at 1200 × 540 and 4:3 at 800 × 600, design 1280 × 640.
INSTANTIATE_TEST_SUITE_P(
    Devices, FittedStageScreenshotTest,
    ::testing::Values(
        // Scale 0.84375: the stage is 1080 × 540 at x 60, black bars left and right.
        Shot{"letterbox-20x9", 0, 1200, 540, 30, 270, 600, 270},
        // Scale 0.625: 800 × 400 at y 100, black bars above and below.
        Shot{"letterbox-4x3", 0, 800, 600, 400, 50, 400, 300},
        // Scale 0.9375: 1200 × 600 from the top left, the bottom 60 pixels cut.
        Shot{"cover-20x9", 2, 1200, 540, 600, 530, 600, 300},
        // Scale 0.9375: 1200 × 600 from the top left, the right 400 pixels cut.
        Shot{"cover-4x3", 2, 800, 600, 790, 300, 600, 300}),
    [](const ::testing::TestParamInfo<Shot>& info) {
        std::string n = info.param.name;
        for (char& c : n)
            if (c == '-') c = '_';
        return n;
    });

}  // namespace
