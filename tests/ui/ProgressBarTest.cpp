// Progress bars of every kind, on real pixels of the headless GPU layer read
// back after drawing: scaling (wide and tall), the radial section, the pixel
// mask and frames, each at 0, 0.5 and 1; bounds, bad set-ups and destroying.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "UiFixture.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/SwfSprite.h"
#include "core/Config.h"
#include "core/GpuRuntimeLayer.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Painter.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/QuadSection.h"
#include "platform/gpu/RenderContext.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/Texture.h"
#include "ui/ProgressBar.h"

namespace {

using pf::Value;

// Colours without alpha, in the form that pixel() returns.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0;

// One frame holding a single unscaled image at the origin. The link is pasted into the JSON
// unescaped, so it must contain no quotes or backslashes.
std::string frameOf(const std::string& link) {
    return R"([{"type": "img", "url": ")" + link +
           R"(", "index": 0, "name": "", "x": 0, "y": 0, "sx": 1, "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1}])";
}

// A test puts a bar on the view, binds it with one of the init methods and compares pixels at
// several ratios. Drawing and reading back are done lazily in pixel(), which relies on setRatio()
// below to know when the picture has changed.
class ProgressBarTest : public UiFixture {
protected:
    void SetUp() override {
        // The base set-up runs first, before the bundle is built and loaded into what it prepares.
        UiFixture::SetUp();
        pf::test::BundleBuilder b("pb");
        // Picture colours here include alpha, so opaque red is 0xFFFF0000 where kRed is 0xFF0000.
        b.picture("img_r", 40, 40, 0xFFFF0000).sectionJson("img", "img_r", "[0, 0]");
        b.picture("img_g", 40, 40, 0xFF00FF00).sectionJson("img", "img_g", "[0, 0]");
        b.picture("img_b", 40, 40, 0xFF0000FF).sectionJson("img", "img_b", "[0, 0]");
        // Three frames of one colour each let a single pixel tell which frame is showing.
        b.sectionJson("mc", "mc_rgb",
                      R"({"frames": [)" + frameOf("img_r") + ", " + frameOf("img_g") + ", " + frameOf("img_b") +
                          R"(], "labels": [], "objCount": {"img_r": ["img", 1], "img_g": ["img", 1], "img_b": ["img", 1]}})");
        b.sectionJson("mc", "mc_ten", UiFixture::imageClip(10));
        b.sectionJson("mc", "mc_a", UiFixture::imageClip(1));
        loadBundle(b);
    }
    // Draws the stage on black and reads it back (a 1280 × 640 device).
    std::uint32_t pixel(int x, int y) {
        // The cast to a reference throws if another kind of layer is installed, instead of giving
        // null.
        auto& gpu = dynamic_cast<GpuRuntimeLayer&>(*Config::NowGpu).gpu();
        // One read of the whole window serves all probes until the ratio changes. A change made to
        // the stage by other means after the first read is not seen unless dirty_ is set.
        if (!shot_ || dirty_) {
            // The context has to be current before anything is drawn, and the pixels are read
            // after finishFrame, when the frame is complete.
            gpu.context()->makeCurrent();
            gpu.painter()->beginFrame(gpu.viewPort(), gpu.stage().stageWidth(), gpu.stage().stageHeight());
            gpu.painter()->clear(0x000000, 1.0);
            gpu.stage().render(*gpu.painter());
            gpu.painter()->finishFrame();
            shot_ = gpu.context()->readPixels(0, 0, gpu.windowWidth(), gpu.windowHeight());
            dirty_ = false;
        }
        return shot_->getPixel32(x, y) & 0xFFFFFF;
    }
    // Tests that look at pixels must set the ratio through this helper; calling the bar directly
    // would leave the old picture in use.
    void setRatio(ProgressBar& bar, double r) {
        bar.setRatio(r);
        dirty_ = true;
    }
    std::shared_ptr<pf::gpu::Image> image(double w, double h, std::uint32_t rgb, double x, double y) {
        auto img = std::make_shared<pf::gpu::Image>(pf::gpu::Texture::fromColor(w, h, rgb));
        img->setX(x);
        img->setY(y);
        view().addChild(img);
        return img;
    }
    // Pixels expected at each ratio: points and their colours.
    struct Probe {
        int x, y;
        std::uint32_t at0, atHalf, at1;
    };
    // The ratio is set once for each round of probes, so three ratios cost three drawings however
    // many points are checked. The bar is left at ratio 1.
    void expectPixels(ProgressBar& bar, std::initializer_list<Probe> probes, const char* label) {
        const double ratios[] = {0, 0.5, 1};
        for (int k = 0; k < 3; ++k) {
            setRatio(bar, ratios[k]);
            for (const Probe& p : probes) {
                const std::uint32_t want = k == 0 ? p.at0 : k == 1 ? p.atHalf : p.at1;
                EXPECT_EQ(pixel(p.x, p.y), want) << label << " ratio " << ratios[k] << " at " << p.x << "," << p.y;
            }
        }
    }
    std::shared_ptr<pf::gpu::BitmapData> shot_;
    bool dirty_ = true;
};

TEST_F(ProgressBarTest, wideBarGrowsInWidth) {
    auto bar = std::make_shared<pf::gpu::Quad>(200, 20, kRed);
    bar->setX(100);
    bar->setY(100);
    view().addChild(bar);
    auto pbOwner = std::make_shared<ProgressBar>();
    ProgressBar& pb = *pbOwner;
    pb.initScaling(Value(bar));
    EXPECT_EQ(pb.type(), ProgressBar::kScaleWide);
    // A quarter of 200 is 50. At 0.5 the bar covers 100 to 200, so the probe at 195 is red and the
    // one at 205 black.
    setRatio(pb, 0.25);
    EXPECT_DOUBLE_EQ(bar->width(), 50);
    expectPixels(pb, {{105, 110, kBlack, kRed, kRed}, {195, 110, kBlack, kRed, kRed}, {205, 110, kBlack, kBlack, kRed},
                      {295, 110, kBlack, kBlack, kRed}},
                 "kind 1");
}

TEST_F(ProgressBarTest, tallBarGrowsUpwardsFromItsBottom) {
    auto bar = std::make_shared<pf::gpu::Quad>(20, 100, kGreen);
    bar->setX(400);
    bar->setY(20);
    view().addChild(bar);
    auto pbOwner = std::make_shared<ProgressBar>();
    ProgressBar& pb = *pbOwner;
    pb.initScaling(Value(bar));
    EXPECT_EQ(pb.type(), ProgressBar::kScaleTall);
    // The bottom stays at 20 + 100 = 120. At 0.3 the height is 30 and the top moves down to 90; at
    // 0.5 the bar covers 70 to 120, between the probes at 65 and 75.
    setRatio(pb, 0.3);
    EXPECT_DOUBLE_EQ(bar->height(), 30);
    EXPECT_DOUBLE_EQ(bar->y(), 90);
    expectPixels(pb, {{410, 115, kBlack, kGreen, kGreen}, {410, 75, kBlack, kGreen, kGreen},
                      {410, 65, kBlack, kBlack, kGreen}, {410, 25, kBlack, kBlack, kGreen}},
                 "kind 1.1");
}

TEST_F(ProgressBarTest, theShapeOfTheArgumentDecidesWideOrTall) {
    // A bar 60 wide and 100 high still counts as wide, so being taller than broad is not enough;
    // 40 by 100 is tall.
    for (auto [w, tall] : {std::pair{40.0, true}, std::pair{60.0, false}}) {
        auto spr = std::make_shared<pf::gpu::Sprite>();
        spr->addChild(std::make_shared<pf::gpu::Quad>(w, 100));
        auto pbOwner = std::make_shared<ProgressBar>();
    ProgressBar& pb = *pbOwner;
        pb.initScaling(Value(spr));
        EXPECT_EQ(pb.type(), tall ? ProgressBar::kScaleTall : ProgressBar::kScaleWide) << w;
    }
}

TEST_F(ProgressBarTest, radialSectionSweepsClockwiseFromTheTop) {
    auto img = image(100, 100, kGreen, 600, 100);
    auto pbOwner = std::make_shared<ProgressBar>();
    ProgressBar& pb = *pbOwner;
    pb.initQuadSection(Value(img));
    EXPECT_EQ(pb.type(), ProgressBar::kRadial);
    // The progress bar takes over the image's parent and position, and the image is disposed, so a
    // caller must not go on using it.
    EXPECT_EQ(pb.parent(), &view());
    EXPECT_DOUBLE_EQ(pb.x(), 600);
    EXPECT_TRUE(img->isDisposed());
    // Centre at (650, 150): right half at 0.5, all at 1.
    expectPixels(pb, {{690, 150, kBlack, kGreen, kGreen}, {660, 110, kBlack, kGreen, kGreen},
                      {660, 190, kBlack, kGreen, kGreen}, {610, 150, kBlack, kBlack, kGreen},
                      {640, 110, kBlack, kBlack, kGreen}, {640, 190, kBlack, kBlack, kGreen}},
                 "kind 2");
    // A quarter: from the top centre to the middle of the right edge.
    setRatio(pb, 0.25);
    // These points are 30 pixels from the centre on each axis: upper right is filled, lower right
    // and upper left are not yet.
    EXPECT_EQ(pixel(680, 120), kGreen);
    EXPECT_EQ(pixel(680, 180), kBlack);
    EXPECT_EQ(pixel(620, 120), kBlack);
    auto* section = dynamic_cast<pf::gpu::QuadSection*>(pb.progressBar.get());
    ASSERT_NE(section, nullptr);
    // A ratio this close to zero yields no triangles at all, so no sliver is drawn.
    setRatio(pb, 0.00005);
    EXPECT_TRUE(section->indices().empty());
}

TEST_F(ProgressBarTest, radialSectionInASpriteReplacesItsBarImage) {
    auto spr = std::make_shared<pf::gpu::Sprite>();
    auto ring = std::make_shared<pf::gpu::Image>(pf::gpu::Texture::fromColor(100, 100, kRed));
    ring->setName("进度条");
    ring->setX(10);
    // A sibling before and one after the bar make its child index meaningful: the replacement must
    // stand at 1 again, or the drawing order would change.
    spr->addChild(std::make_shared<pf::gpu::Quad>(5, 5));
    spr->addChild(ring);
    spr->addChild(std::make_shared<pf::gpu::Quad>(5, 5));
    auto pbOwner = std::make_shared<ProgressBar>();
    ProgressBar& pb = *pbOwner;
    pb.initQuadSection(Value(spr));
    ASSERT_EQ(spr->numChildren(), 3);
    // The section takes the named child's place and its x of 10.
    EXPECT_EQ(spr->getChildAt(1), pb.progressBar);
    EXPECT_DOUBLE_EQ(pb.progressBar->x(), 10);
}

TEST_F(ProgressBarTest, maskedPictureIsUncoveredFromTheLeft) {
    auto img = image(200, 20, kBlue, 100, 300);
    auto pbOwner = std::make_shared<ProgressBar>();
    ProgressBar& pb = *pbOwner;
    pb.initMaskImage(Value(img));
    EXPECT_EQ(pb.type(), ProgressBar::kMask);
    // The container is dereferenced below, so the test stops here if it was not made.
    ASSERT_TRUE(pb.maskContainer());
    // The container stands where the picture stood, and the picture is uncovered inside it: 100 to
    // 200 at ratio 0.5.
    EXPECT_EQ(pb.maskContainer()->parent(), &view());
    EXPECT_DOUBLE_EQ(pb.maskContainer()->x(), 100);
    expectPixels(pb, {{105, 310, kBlack, kBlue, kBlue}, {195, 310, kBlack, kBlue, kBlue},
                      {205, 310, kBlack, kBlack, kBlue}, {295, 310, kBlack, kBlack, kBlue}},
                 "kind 3");
}

TEST_F(ProgressBarTest, maskedBarSlidesInUnderItsOwnOutline) {
    auto spr = std::make_shared<pf::gpu::Sprite>();
    spr->setX(100);
    spr->setY(400);
    auto bar = std::make_shared<pf::gpu::Image>(pf::gpu::Texture::fromColor(200, 20, kRed));
    bar->setName("进度条");
    spr->addChild(bar);
    view().addChild(spr);
    auto pbOwner = std::make_shared<ProgressBar>();
    ProgressBar& pb = *pbOwner;
    pb.initMaskSprite(Value(spr));
    // Unlike the radial section, this set-up keeps the named child and moves it.
    EXPECT_EQ(pb.progressBar, bar);
    // The bar starts one full width to the left, which hides it at ratio 0. At 0.5 it is at -100
    // and covers stage 0 to 200, of which 100 to 200 lies inside the outline; at 1 it is back at
    // 0.
    EXPECT_DOUBLE_EQ(bar->x(), -200);
    expectPixels(pb, {{105, 410, kBlack, kRed, kRed}, {205, 410, kBlack, kBlack, kRed}, {295, 410, kBlack, kBlack, kRed}},
                 "kind 3 sprite");
    // The pixel checks ended at ratio 1, so the half is set again before reading the position.
    setRatio(pb, 0.5);
    EXPECT_DOUBLE_EQ(bar->x(), -100);
}

TEST_F(ProgressBarTest, frameClipShowsTheFrameOfTheRatio) {
    auto clip = std::dynamic_pointer_cast<SwfMovieClip>(sm().getMcFromSwf("pb", "mc_rgb"));
    ASSERT_TRUE(clip);
    clip->setX(800);
    clip->setY(400);
    view().addChild(clip);
    auto pbOwner = std::make_shared<ProgressBar>();
    ProgressBar& pb = *pbOwner;
    pb.initMc(Value(clip));
    EXPECT_EQ(pb.type(), ProgressBar::kFrames);
    // The probe is the centre of the 40 × 40 picture at (800, 400). Ratios 0, 0.5 and 1 show
    // frames 0, 1 and 2.
    expectPixels(pb, {{820, 420, kRed, kGreen, kBlue}}, "kind 4");
}

TEST_F(ProgressBarTest, frameNumbersByTheClipOrItsBarChild) {
    auto ten = std::dynamic_pointer_cast<SwfMovieClip>(sm().getMcFromSwf("pb", "mc_ten"));
    auto ownOwner = std::make_shared<ProgressBar>();
    ProgressBar& own = *ownOwner;
    own.initMc(Value(ten));
    own.setRatio(0.55);
    // A clip passed directly fits 0.55 × 10 = 5.5, rounded down to 5.
    EXPECT_EQ(ten->currentFrame(), 5);
    own.setRatio(1);
    // By the same sum ratio 1 would give 10, one past the end, so the last frame, 9, is the limit.
    EXPECT_EQ(ten->currentFrame(), 9);
    auto holder = std::make_shared<pf::gpu::Sprite>();
    auto child = std::dynamic_pointer_cast<SwfMovieClip>(sm().getMcFromSwf("pb", "mc_ten"));
    child->setName("进度条");
    holder->addChild(child);
    auto innerOwner = std::make_shared<ProgressBar>();
    ProgressBar& inner = *innerOwner;
    inner.initMc(Value(holder));
    inner.setRatio(0.55);
    // A clip found as the named child fits 0.55 × 9 = 4.95, rounded down to 4. The two set-ups
    // therefore differ at the same ratio, although both end on frame 9.
    EXPECT_EQ(child->currentFrame(), 4);
    inner.setRatio(1);
    EXPECT_EQ(child->currentFrame(), 9);
}

TEST_F(ProgressBarTest, ratiosAreClampedAndIgnoredAfterDestroy) {
    auto bar = std::make_shared<pf::gpu::Quad>(200, 20);
    view().addChild(bar);
    auto pb = std::make_shared<ProgressBar>();
    pb->initScaling(Value(bar));
    pb->setRatio(-0.5);
    EXPECT_EQ(pb->ratio(), 0);
    pb->setRatio(1.7);
    EXPECT_EQ(pb->ratio(), 1);
    EXPECT_DOUBLE_EQ(bar->width(), 200);
    // Comparisons with NaN are false, so an ordinary clamp would let it through. The ratio was 1
    // before this call, so the 0 below shows that NaN is turned into 0.
    pb->setRatio(std::nan(""));
    EXPECT_EQ(pb->ratio(), 0);
    pb->destroyF();
    pb->setRatio(0.5);
    EXPECT_EQ(pb->ratio(), 0);
}

TEST_F(ProgressBarTest, badSetUpsLogAndLeaveTheBarUnset) {
    // The text to look for is the logged name, which is not always the method's: initMaskImage
    // logs as initMaskNoBar and initMaskSprite as initMaskHasBar.
    const std::pair<const char*, void (ProgressBar::*)(const Value&)> setUps[] = {
        {"ProgressBar:initScaling参数错误", &ProgressBar::initScaling},
        {"ProgressBar:initQuadSection参数错误", &ProgressBar::initQuadSection},
        {"ProgressBar:initMaskNoBar参数错误", &ProgressBar::initMaskImage},
        {"ProgressBar:initMaskHasBar参数错误", &ProgressBar::initMaskSprite},
        {"ProgressBar:initMc参数错误", &ProgressBar::initMc},
    };
    for (const auto& [line, setUp] : setUps) {
        auto pbOwner = std::make_shared<ProgressBar>();
    ProgressBar& pb = *pbOwner;
        (pb.*setUp)(Value::null());
        EXPECT_TRUE(logged(line)) << line;
        // Type 0 means that no kind of bar has been set up.
        EXPECT_EQ(pb.type(), 0) << line;
        // Setting a ratio on an unset bar must do no harm; reaching the next round is the check.
        pb.setRatio(0.5);
    }
    // A sprite whose bar is no frame clip.
    auto spr = std::make_shared<pf::gpu::Sprite>();
    auto q = std::make_shared<pf::gpu::Quad>(4, 4);
    // The child has the expected name but is a plain quad, so the lookup by name succeeds and the
    // type of the child is what makes the set-up fail.
    q->setName("进度条");
    spr->addChild(q);
    auto pbOwner = std::make_shared<ProgressBar>();
    ProgressBar& pb = *pbOwner;
    pb.initMc(Value(spr));
    EXPECT_EQ(pb.type(), 0);
}

}  // namespace
