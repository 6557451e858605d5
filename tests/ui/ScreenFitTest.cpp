// The pinyin screens' fit helpers on a plain display tree: a device of the
// design's aspect changes nothing; on a wider device (visible 1280 × 512)
// objects stretch, move towards the centre and keep to the edges they touch.
#include <gtest/gtest.h>

#include <memory>

#include "bundle/layers/LayerManager.h"
#include "core/Config.h"
#include "platform/classic/Sprite.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "ui/Tool_View.h"

namespace {

using pf::Value;

class ScreenFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config::stageW = 1280;
        Config::stageH = 640;
    }
    void TearDown() override {
        Config::restoreDefaults();
        LayerManager::fit = true;
    }
    // A device of `dw` × `dh` pixels under the covering fit.
    static void device(int dw, int dh) {
        Config::TypeFit = 2;
        Config::deviceWidth = dw;
        Config::deviceHeight = dh;
        const double scale = std::max(dw / 1280.0, dh / 640.0);
        Config::stageScale = Value(scale);
        Config::stageScaleInfo = Value::object({{"屏幕w", Value(dw / scale)}, {"屏幕h", Value(dh / scale)}});
    }
    static std::shared_ptr<pf::gpu::Quad> quad(pf::gpu::Sprite& parent, double x, double y, double w, double h,
                                               double pivotX = 0) {
        auto q = std::make_shared<pf::gpu::Quad>(w, h);
        q->setPivotX(pivotX);
        q->setX(x);
        q->setY(y);
        parent.addChild(q);
        return q;
    }
};

TEST_F(ScreenFitTest, theDesignAspectChangesNothing) {
    device(1920, 960);
    auto screen = std::make_shared<pf::gpu::Sprite>();
    auto bar = quad(*screen, 0, 600, 1280, 40);
    auto button = quad(*screen, 1200, 10, 60, 60);
    auto area = std::make_shared<pf::gpu::Quad>(800, 400);
    Tool_View::适配宽高(area.get());
    Tool_View::on适配区域(screen.get());
    pf::classic::Sprite classic;
    classic.setX(100);
    classic.setY(500);
    Tool_View::适配one(&classic);
    EXPECT_EQ(area->scaleX(), 1);
    EXPECT_EQ(area->scaleY(), 1);
    EXPECT_EQ(bar->x(), 0);
    EXPECT_EQ(bar->y(), 600);
    EXPECT_EQ(button->x(), 1200);
    EXPECT_EQ(button->y(), 10);
    EXPECT_EQ(classic.x(), 100);
    EXPECT_EQ(classic.y(), 500);
}

TEST_F(ScreenFitTest, aWiderDeviceStretchesMovesAndAnchors) {
    device(2500, 1000);  // visible 1280 × 512
    auto area = std::make_shared<pf::gpu::Quad>(800, 400);
    Tool_View::适配宽高(area.get());
    EXPECT_DOUBLE_EQ(area->scaleX(), 1.25) << "wider by the factor the visible part is lower";
    EXPECT_EQ(area->scaleY(), 1);

    pf::classic::Sprite classic;
    classic.setX(100);
    classic.setY(0);
    Tool_View::适配one(&classic);
    EXPECT_DOUBLE_EQ(classic.x(), 100);
    EXPECT_DOUBLE_EQ(classic.y(), 320 - 320 * 0.8) << "the distance to the centre shrinks";
    LayerManager::fit = false;
    Tool_View::适配one(&classic);
    EXPECT_DOUBLE_EQ(classic.y(), 64) << "nothing without the layer fit";

    auto screen = std::make_shared<pf::gpu::Sprite>();
    auto background = quad(*screen, 0, 0, 1280, 640);
    auto bar = quad(*screen, 0, 600, 1280, 40);                 // both side zones: centred, bottom
    auto corner = quad(*screen, 1240, 620, 30, 15, 10);         // right and bottom, pivot inside
    auto middle = quad(*screen, 600, 300, 80, 40);              // no zone
    auto topLeft = quad(*screen, 10, 10, 40, 40);
    Tool_View::on适配区域(screen.get());
    EXPECT_EQ(background->scaleX(), 1);
    EXPECT_DOUBLE_EQ(background->scaleY(), 0.8) << "a full-screen background takes the visible height";
    EXPECT_DOUBLE_EQ(bar->x(), 0);
    EXPECT_DOUBLE_EQ(bar->y(), 512 - 40);
    // Bounds (1230, 620, 30, 15): right edge 1260 keeps its 20 px to the edge,
    // bottom edge 635 its 5 px; the 10 px between position and bounds stays.
    EXPECT_DOUBLE_EQ(corner->x(), 1240);
    EXPECT_DOUBLE_EQ(corner->y(), 512 - 5 - 15);
    EXPECT_DOUBLE_EQ(middle->x(), 600);
    EXPECT_DOUBLE_EQ(middle->y(), 256 + (320 - 320) - 20) << "the centre keeps its offset from the screen centre";
    EXPECT_DOUBLE_EQ(topLeft->x(), 10);
    EXPECT_DOUBLE_EQ(topLeft->y(), 10);
}

TEST_F(ScreenFitTest, otherFitTypesOnlyLog) {
    device(2500, 1000);
    Config::TypeFit = 0;
    auto screen = std::make_shared<pf::gpu::Sprite>();
    auto bar = quad(*screen, 0, 600, 1280, 40);
    Tool_View::on适配区域(screen.get());
    EXPECT_EQ(bar->y(), 600);
}

}  // namespace
