// The content pack's dark cave drawn on a headless GPU: the same frame
// with and without its light map, read back pixel by pixel (the lit one is
// written as dark_scene.png, for a person to look at, to the folder of
// pictures the log names), and a silhouette shadow that a lost GPU context
// takes is drawn again.
#include <gtest/gtest.h>

#include <array>

#include "GpuSceneFixture.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "engine/movie/KRenderTexture.h"
#include "fight/FightHooks.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/KWorld.h"
#include "fight/scene/LightShadow.h"
#include "fight/scene/StageLight.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Stage.h"
#include "support/TempDir.h"

namespace {

using pf::Value;

class LightFrameTest : public GpuSceneFixture {
protected:
    void TearDown() override {
        if (scene_) scene_->dispose();
        scene_.reset();
        GpuSceneFixture::TearDown();
    }
    Value load(const std::string& name, const std::string& folder) {
        auto got = addRecorded(name, Value(folder));
        assets().loadStart();
        EXPECT_TRUE(stepUntil([&] { return !got->empty(); }));
        return got->empty() ? Value::null() : got->front();
    }
    // The cave with the camera on the first torch.
    void openCave() {
        ASSERT_TRUE(load("effect", "effect").isObject());
        const Value lib = load("yedong", "scene");
        ASSERT_TRUE(lib.isObject());
        scene_ = KWorld::create(lib);
        gpu_->stage().addChild(scene_);
        scene_->cameraMoveToP(1050, 320, std::nan(""), 0.2, 300);
        for (int i = 0; i < 30; ++i) step();
    }
    std::array<int, 3> rgb(const pf::gpu::BitmapData& bmp, int x, int y) {
        const std::uint32_t p = bmp.getPixel32(x, y);
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }
    // The warrior by the torch with its silhouette shadow made; a second part
    // makes the silhouette a rendering, not the clip's one image.
    std::shared_ptr<KGameSprite> silhouettedWarrior(pf::ModuleClasses& classes) {
        const Value person = load("wushi", "person");
        if (!person.isObject()) return nullptr;
        FightHooks::registerClasses(classes);
        auto kg = Util::newPerson(person, Value("root")).asHost<KGameSprite>();
        if (!kg) return nullptr;
        scene_->addPerson(kg, 1);
        kg->setX(1100);
        auto band = std::make_shared<pf::gpu::Quad>(60, 12, 0xFF0000);
        band->setY(-40);
        kg->addChild(band);
        kg->setShadowType(1);
        for (int i = 0; i < 3; ++i) step();
        // A refresh once the sprite shows its frame makes the silhouette.
        kg->flushShadowImg();
        return kg;
    }
    static int sum(const std::array<int, 3>& c) { return c[0] + c[1] + c[2]; }
    std::shared_ptr<KWorld> scene_;
};

TEST_F(LightFrameTest, theLightMapDarkensTheCaveAndItsTorchesLightItUp) {
    openCave();
    ASSERT_EQ(scene_->lightV.size(), 2u) << "both torch lights are registered";
    ASSERT_EQ(scene_->lightShadowV.size(), 2u);
    ASSERT_TRUE(scene_->aroundSoundV.length() >= 1) << "the dripping water waits for the mix";
    auto plain = gpu_->drawToBitmap();
    ASSERT_TRUE(plain);
    // The camera's centre stands on the torch: the view's middle is its light.
    const int lx = 640, ly = 250, dx = 20, dy = 40;
    const auto plainLit = rgb(*plain, lx, ly), plainDark = rgb(*plain, dx, dy);

    scene_->lightType(6);
    for (int i = 0; i < 5; ++i) step();
    auto lit = gpu_->drawToBitmap();
    ASSERT_TRUE(lit);
    auto opaque = std::make_shared<pf::gpu::BitmapData>(*lit);
    for (std::size_t i = 3; i < opaque->pixels().size(); i += 4) opaque->pixels()[i] = 0xFF;
    opaque->savePng(pf::test::picturePath("dark_scene.png"));
    const auto litLight = rgb(*lit, lx, ly), litDark = rgb(*lit, dx, dy);
    EXPECT_LT(sum(litDark) * 2, sum(plainDark)) << "away from the torches the cave is dark";
    EXPECT_GT(sum(litLight), sum(litDark) * 3) << "the torch light stands out of the darkness";
    EXPECT_GE(sum(litLight) + 30, sum(plainLit)) << "under the light the cave keeps its brightness";
}

TEST_F(LightFrameTest, aSilhouetteShadowIsDrawnAgainAfterALostContext) {
    ASSERT_NO_FATAL_FAILURE(openCave());
    pf::ModuleClasses classes("light frame test");
    auto kg = silhouettedWarrior(classes);
    ASSERT_TRUE(kg && kg->shadowImage());
    auto before = std::dynamic_pointer_cast<KRenderTexture>(kg->shadowImage()->texture());
    ASSERT_TRUE(before);
    gpu_->simulateContextLoss();
    step();
    EXPECT_TRUE(before->isDispose) << "the lost context took the silhouette";
    kg->flushShadowImg();
    for (int i = 0; i < 3; ++i) step();
    auto after = std::dynamic_pointer_cast<KRenderTexture>(kg->shadowImage()->texture());
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->isDispose) << "a new silhouette shows";
    EXPECT_NE(after, before);
    EXPECT_GT(after->width(), 0);
}

TEST_F(LightFrameTest, aSilhouetteShadowTakesEachShownFrameWhileTheSpriteIsVisible) {
    ASSERT_NO_FATAL_FAILURE(openCave());
    pf::ModuleClasses classes("light frame test");
    auto kg = silhouettedWarrior(classes);
    ASSERT_TRUE(kg);
    auto img = kg->shadowImage();
    ASSERT_TRUE(img);
    auto first = img->texture();
    kg->gotoAndPlayLabel("攻击");
    for (int i = 0; i < 3; ++i) step();
    EXPECT_NE(img->texture(), first) << "the update draws the new frame";
    // A hidden sprite's shadow keeps its last look.
    kg->setVisible(false);
    auto shown = img->texture();
    kg->gotoAndPlayLabel("待机");
    for (int i = 0; i < 3; ++i) step();
    EXPECT_EQ(img->texture(), shown);
}

}  // namespace
