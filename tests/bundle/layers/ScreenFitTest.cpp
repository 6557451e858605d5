// The device fit: the numbers of each fit type, the classic layers placed by
// them, and what a resize does around the start of the GPU layer.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "DisplayFixture.h"
#include "bundle/layers/LayerManager.h"
#include "core/GpuLayer.h"
#include "core/tools/Rectangle.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace {

// One device with the numbers its fit must give. The name also becomes part of the test's name, so
// it may hold only letters and digits.
struct FitCase {
    const char* name;
    int type;
    int width, height;
    double scaleX, scaleY;  // scaleY differs only in fit type 1
    double recX, recY, recW, recH;
    // In cover fit this is the visible size in design units, such as 2048 / 2.4 = 853 in whole
    // numbers; in the other fits it equals the device size.
    int realW, realH;
    double layerX, layerY;  // classic layers with `fit` true
};

// GoogleTest finds this by its name and argument type, and prints the case name in place of the
// raw bytes of the struct.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class ScreenFitTest : public DisplayFixture, public ::testing::WithParamInterface<FitCase> {};

// Letterbox takes the smaller ratio: 1920 / 1280 = 1.5 against 1080 / 640 = 1.6875 gives 1.5, a
// height of 960 and a margin of (1080 - 960) / 2 = 60. Cover takes the larger: 2400 by 1080 gives
// 1.875, a height of 1200 and a layer offset of (1080 - 1200) / 2 = -60. Stretch uses both ratios,
// one for each axis.
TEST_P(ScreenFitTest, fitGivesScaleViewPortVisibleSizeAndLayerPlacement) {
    const FitCase& c = GetParam();
    Config::TypeFit = c.type;
    startLoop();
    setDevice(c.width, c.height);
    Config::onResizeF(pf::Value(true));

    EXPECT_EQ(Config::deviceWidth, c.width);
    EXPECT_EQ(Config::deviceHeight, c.height);
    // The scale changes its kind with the fit: an array of two numbers when stretching, a single
    // number otherwise. Code that reads it has to check the type first.
    if (c.type == 1) {
        const auto scale = Config::stageScale.asArray();
        ASSERT_NE(scale, nullptr);
        EXPECT_DOUBLE_EQ(scale->get(0).toNumber(), c.scaleX);
        EXPECT_DOUBLE_EQ(scale->get(1).toNumber(), c.scaleY);
    } else {
        EXPECT_DOUBLE_EQ(Config::stageScale.toNumber(), c.scaleX);
    }
    const auto rec = Config::stageRec.asHost<Rectangle>();
    ASSERT_NE(rec, nullptr);
    EXPECT_DOUBLE_EQ(rec->x, c.recX);
    EXPECT_DOUBLE_EQ(rec->y, c.recY);
    // Compared with a tolerance, since products such as 640 × 2.4 need not be exact in floating
    // point.
    EXPECT_NEAR(rec->width, c.recW, 1e-9);
    EXPECT_NEAR(rec->height, c.recH, 1e-9);
    EXPECT_EQ(Config::stageRealW, c.realW);
    EXPECT_EQ(Config::stageRealH, c.realH);

    // "Stage尺寸改变" refits the classic layers.
    ASSERT_EQ(classicLayers.size(), 2u);
    for (const auto& layer : classicLayers) {
        EXPECT_DOUBLE_EQ(layer->scaleX(), c.scaleX);
        EXPECT_DOUBLE_EQ(layer->scaleY(), c.scaleY);
        EXPECT_DOUBLE_EQ(layer->x(), c.layerX);
        EXPECT_DOUBLE_EQ(layer->y(), c.layerY);
    }
}

// Design 1280 × 640; 20:9, 16:9, 4:3 and 2:1 devices.
INSTANTIATE_TEST_SUITE_P(
    Devices, ScreenFitTest,
    ::testing::Values(
        FitCase{"letterbox16x9", 0, 1920, 1080, 1.5, 1.5, 0, 60, 1920, 960, 1920, 1080, 0, 60},
        FitCase{"letterbox20x9", 0, 2400, 1080, 1.6875, 1.6875, 120, 0, 2160, 1080, 2400, 1080, 120, 0},
        FitCase{"letterbox4x3", 0, 1024, 768, 0.8, 0.8, 0, 128, 1024, 512, 1024, 768, 0, 128},
        FitCase{"letterboxExact", 0, 2560, 1280, 2, 2, 0, 0, 2560, 1280, 2560, 1280, 0, 0},
        FitCase{"stretch20x9", 1, 2400, 1080, 1.875, 1.6875, 0, 0, 2400, 1080, 2400, 1080, 0, 0},
        FitCase{"stretch4x3", 1, 1024, 768, 0.8, 1.2, 0, 0, 1024, 768, 1024, 768, 0, 0},
        FitCase{"cover4x3Tablet", 2, 2048, 1536, 2.4, 2.4, 0, 0, 3072, 1536, 853, 640, -512, 0},
        FitCase{"cover20x9", 2, 2400, 1080, 1.875, 1.875, 0, 0, 2400, 1200, 1280, 576, 0, -60},
        FitCase{"cover4x3", 2, 1024, 768, 1.2, 1.2, 0, 0, 1536, 768, 853, 640, -256, 0}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

using ScreenResizeTest = DisplayFixture;

// Switching the fit off stops the placement but not the scaling: the scale still becomes 768 / 640
// = 1.2, while x keeps the 7 set here. With the fit on it would be -256.
TEST_F(ScreenResizeTest, coverFitKeepsLayerPositionWhenFitIsOff) {
    Config::TypeFit = 2;
    startLoop();
    LayerManager::fit = false;
    classicLayers[0]->setX(7);
    setDevice(1024, 768);
    Config::onResizeF(pf::Value(true));
    EXPECT_DOUBLE_EQ(classicLayers[0]->scaleX(), 1.2);
    EXPECT_DOUBLE_EQ(classicLayers[0]->x(), 7);
}

// A null argument works out the scale but sends no event and logs nothing. A real call applies the
// size once; repeating it with the same size neither sends nor logs.
TEST_F(ScreenResizeTest, nullOnlyComputesAndSameSizeDoesNothing) {
    startLoop();
    int events = 0;
    MainManager::getInstence().MEM->addListenF("Stage尺寸改变", pf::Fn::make([&] { ++events; }));
    setDevice(1920, 1080);
    Config::onResizeF(pf::Value::null());
    EXPECT_DOUBLE_EQ(Config::stageScale.toNumber(), 1.5);
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(logLines.empty());

    Config::deviceWidth = 0;  // forget the size, so the next call applies it
    Config::onResizeF(pf::Value(true));
    EXPECT_EQ(events, 1);
    // The number of lines is compared before and after, because the first call may log.
    const std::size_t lines = logLines.size();
    Config::onResizeF(pf::Value(true));
    EXPECT_EQ(events, 1);
    EXPECT_EQ(logLines.size(), lines);
}

// The loop is not started here, so the classic layers were never made.
TEST_F(ScreenResizeTest, layersBeforeInitAreLeftAlone) {
    LayerManager::getInstence().onResizeF();  // no layers yet: nothing to do, nothing fails
    EXPECT_TRUE(classicLayers.empty());
}

// Prepares a resize soon after the start: the restart is replaced by a counter, and the device
// already has its size before the loop starts.
class EarlyResizeTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        // This flag lasts for the whole process, so it is cleared before and after the test.
        // Otherwise an earlier test would use up the single restart.
        Config::earlyRestartDone = false;
        Config::FunRestart = pf::Fn::make([this] { ++restarts; });
        setDevice(1920, 1080);
        startLoop();
    }
    void TearDown() override {
        Config::earlyRestartDone = false;
        DisplayFixture::TearDown();
    }
    int restarts = 0;
};

TEST_F(EarlyResizeTest, resizeInFirstSecondRestartsOncePerProcessThenRefits) {
    startGpu();
    // Guards the premise of the test: from frame 30 on, one second at 30 frames, the resize would
    // no longer be early.
    ASSERT_LT(MainManager::getInstence().Time, 30);
    stage->resize(2400, 1080);
    EXPECT_EQ(restarts, 1);

    // The restarted app meets the same early resize: it refits this time.
    stage->resize(1920, 1080);
    // The restart count stays at 1 and the fit is applied instead, with the letterbox numbers of a
    // 1920 by 1080 device.
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(logged("刷新gpu显示范围：  (x=0, y=60, w=1920, h=960)"));
}

// Two ways past the restart: waiting until the first second is over, or running on Windows.
TEST_F(EarlyResizeTest, resizeAfterFirstSecondOrOnWindowsRefits) {
    startGpu();
    runtime.step(30);
    stage->resize(2400, 1080);
    EXPECT_EQ(restarts, 0);
    EXPECT_TRUE(logged("刷新gpu显示范围：  (x=120, y=0, w=2160, h=1080)"));

    Config::OS = "Windows 10";
    // Puts the app back into its first second, so that the system name alone is what prevents the
    // restart.
    MainManager::getInstence().Time = 0;
    stage->resize(1920, 1080);
    EXPECT_EQ(restarts, 0);
}

}  // namespace
