// The games' helpers: the hit test of a sprite's children, the masks a
// bundle sprite's metadata names, and the movie loader's sources.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LessonPlayerFixture.h"
#include "bundle/swf/SwfSprite.h"
#include "bundle/swf/TextureMaskStyle.h"
#include "hall/HallScenes.h"
#include "lesson/ClickTool.h"
#include "lesson/MyGameTool.h"
#include "platform/classic/LoadedModule.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "ui/AlertWindow.h"

namespace {

using namespace lesson_test;
using pf::Value;

// Exercises the games' helpers on small display trees and on real lesson movies. The hit tests use
// two overlapping squares whose colours decide whether a point counts as drawn, while the mask
// test builds its own bundle sprite and metadata. The movie tests store one lesson under another's
// name, so the root class tells which copy was loaded, and they replace the scene fallback to
// record which screen is opened when a movie is missing.
class GameToolTest : public LessonPlayerFixture {
protected:
    // A red square at the origin under a black one (black reads as not
    // drawn) at (50, 50), both 100 × 100.
    void SetUp() override {
        LessonPlayerFixture::SetUp();
        board = std::make_shared<pf::gpu::Sprite>();
        lower = std::make_shared<pf::gpu::Quad>(100, 100, 0xFF0000);
        upper = std::make_shared<pf::gpu::Quad>(100, 100, 0x000000);
        upper->setX(50);
        upper->setY(50);
        board->addChild(lower);
        board->addChild(upper);
        view().addChild(board);
    }
    std::shared_ptr<pf::gpu::Sprite> board;
    std::shared_ptr<pf::gpu::Quad> lower, upper;
};

TEST_F(GameToolTest, clickWhoTakesTheTopmostDrawnChildStrictlyInsideItsBounds) {
    struct Case {
        double x, y;
        bool needThought;
        // The lower square spans 0 to 100 and the upper one 50 to 150 on both axes, and a point on
        // an edge is outside. At (75, 75) both contain the point, and the pixel test passes over
        // the black one. At (120, 120) only the upper contains it, and it is taken although it is
        // black. At (100, 60) x lies on the lower one's right edge, which leaves the upper.
        const char* want;  // "lower", "upper" or "none"
    } cases[] = {
        {75, 75, true, "lower"},     // the upper one is black there
        {75, 75, false, "upper"},    // without the pixel test the topmost
        {120, 120, true, "upper"},   // none drawn: the topmost all the same
        {50, 60, true, "lower"},     // on the upper one's edge: not a candidate
        {100, 60, false, "upper"},   // inside both
        {0, 10, true, "none"},       // on the lower one's edge only
        {200, 200, true, "none"},
    };
    for (const Case& c : cases) {
        const auto hit = ClickTool::clickWho(c.x, c.y, board, c.needThought);
        const std::string got = hit == lower ? "lower" : hit == upper ? "upper" : hit ? "other" : "none";
        EXPECT_EQ(got, c.want) << c.x << "," << c.y << " pixel test " << c.needThought;
    }
    upper->setVisible(false);
    EXPECT_EQ(ClickTool::clickWho(75, 75, board, false), lower) << "a hidden child is no candidate";
    // A null container gives no hit, so a caller need not check for it first.
    EXPECT_EQ(ClickTool::clickWho(75, 75, nullptr), nullptr);
}

TEST_F(GameToolTest, parseMaskMasksEachNamedPairWhoseChildrenBothExist) {
    auto spr = std::make_shared<SwfSprite>();
    auto pic = std::make_shared<pf::gpu::Quad>(40, 40, 0x00FF00);
    auto msk = std::make_shared<pf::gpu::Quad>(20, 20, 0xFFFFFF);
    auto lone = std::make_shared<pf::gpu::Quad>(10, 10, 0xFFFFFF);
    pic->setName("pic");
    msk->setName("msk");
    lone->setName("lone");
    spr->addChild(pic);
    spr->addChild(msk);
    spr->addChild(lone);
    // Each key names the picture and its value names the mask. The last two pairs cover both ways
    // of being incomplete: "lone" has no mask to take, and "gone" has no picture to put one on.
    spr->metaData = pf::Json::parseOrNull(R"({"遮罩": {"pic": "msk", "lone": "gone", "gone": "lone"}})");
    MyGameTool::parseMask(spr);

    EXPECT_EQ(pic->mask(), msk);
    // The mask leaves the sprite's children, which is why two of the three remain at the end.
    EXPECT_EQ(msk->parent(), nullptr) << "drawn only as a mask";
    const auto* style = dynamic_cast<const TextureMaskStyle*>(msk->style().get());
    ASSERT_NE(style, nullptr);
    EXPECT_DOUBLE_EQ(style->threshold(), 0.1);
    // A pair with a missing child changes nothing.
    EXPECT_EQ(lone->mask(), nullptr);
    EXPECT_EQ(lone->parent(), spr.get());
    EXPECT_EQ(spr->numChildren(), 2);

    // Not a bundle sprite: nothing happens.
    MyGameTool::parseMask(board);
    // A plain sprite passes through untouched, so callers may hand over either kind.
    EXPECT_EQ(board->numChildren(), 2);
}

TEST_F(GameToolTest, loadMcTakesTheSignedStoredCopyUnlessAskedForThePackagedOne) {
    const auto& other = lesson102();
    const auto signature = pf::test::TestSigningKey::signer().sign(other);
    // Lesson 102's bytes are stored under lesson 101's file name, with a signature made over those
    // same bytes. A root class of SWF_lesson102 therefore proves that the stored copy was used.
    ASSERT_TRUE(pf::classic::ModuleFiles::writeStored(pf::io::Files::instance(), "SWF_lesson101.swf", other, signature));
    struct Case {
        bool useLocalSwf;
        const char* root;
    } cases[] = {{false, "SWF_lesson102"}, {true, "SWF_lesson101"}};
    for (const Case& c : cases) {
        std::vector<std::string> loaded;
        MyGameTool::ins().loadMc("SWF_lesson101", c.useLocalSwf,
                                 [&](const std::shared_ptr<pf::classic::LoadedModule>& movie) {
                                     // The root class is read before the movie is unloaded, and
                                     // the test keeps only that text.
                                     loaded.push_back(movie->rootClass());
                                     movie->unload();
                                 });
        // No step is run between the call and this check, so the movie has to be handed over
        // before loadMc returns.
        EXPECT_EQ(loaded, std::vector<std::string>{c.root}) << "local " << c.useLocalSwf;
    }
}

TEST_F(GameToolTest, loadMcWithoutTheFileAlertsAndOkOpensTheHomeScreen) {
    // The fallback stands in for the real scenes: it notes the requested name and returns a simple
    // named scene in its place.
    HallScenes::fallback = [this](std::string_view name, std::span<const Value>) {
        opened.emplace_back(name);
        return Value(std::static_pointer_cast<pf::Host>(std::make_shared<NamedScene>(std::string(name))));
    };
    bool called = false;
    MyGameTool::ins().loadMc("SWF_nothing", false, [&](const auto&) { called = true; });
    step(10);
    // The caller's function is not told about the failure; the alert is the only sign of it.
    EXPECT_FALSE(called);
    ASSERT_TRUE(AlertWindow::Instance);
    EXPECT_EQ(AlertWindow::Instance->nowArr().str, "找不到动画！");
    // Index 0 is the alert's OK button, and the home screen is checked only after a further step.
    AlertWindow::Instance->clickF(0);
    step();
    EXPECT_EQ(opened, std::vector<std::string>{"View_Home"});
    // The fallback is shared by all tests and captures this fixture, so it must be cleared before
    // the fixture is destroyed.
    HallScenes::fallback = nullptr;
}

}  // namespace
