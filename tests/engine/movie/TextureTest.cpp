// The engine's texture factory, render textures and custom blend modes on
// the headless GPU.
#include <gtest/gtest.h>

#include "../foundation/EngineGpuFixture.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KBlendMode.h"
#include "engine/movie/KRenderTexture.h"
#include "engine/movie/KTexture.h"
#include "platform/gpu/BlendMode.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Stage.h"

namespace {

// Exercises texture creation, render texture lifetime and blending against a headless GPU whose
// context can be dropped on purpose. The fixture adds nothing of its own; the tests work on state
// shared through the engine: the libraries held by the asset manager, the count of live render
// textures in Util, and the stage. Results are read back as pixels or as changes in that state.
class EngineTextureTest : public EngineGpuFixture {};

TEST_F(EngineTextureTest, aTextureTheGpuTakesAtOnceLeavesTheHeldLibrariesAlone) {
    pf::test::KmcBuilder held = library("held");
    held.write(dir / "app" / "res");
    ASSERT_TRUE(load("held").isObject());
    // While holding is on, disposeLib keeps the library available, so its later absence shows that
    // a purge took place.
    Util::isHoldAllLib(true);
    assets().disposeLib(pf::Value("held"));

    auto picture = std::make_shared<pf::gpu::BitmapData>(4, 4, 0xFF00FF00);
    int arrived = 0;
    auto t = KTexture::fromBitmapData(picture, false, false, 2, "bgra", false,
                                      [&](std::shared_ptr<pf::gpu::Texture>) { ++arrived; });
    ASSERT_NE(t, nullptr);
    // The picture is 4 wide and the scale is 2, so the texture reports 4 / 2 = 2.
    EXPECT_EQ(t->width(), 2);
    // The callback has already run when fromBitmapData returns.
    EXPECT_EQ(arrived, 1);
    EXPECT_TRUE(assets().getLibObj("held", false).isObject());
    EXPECT_TRUE(pixelNear(*show(t), 1, 1, 0x00FF00));

    // Refused every time (no drawing context): both purges happen, then
    // null and one error line.
    gpu().disposeContext(false);
    EXPECT_EQ(KTexture::fromBitmapData(picture, false, false, 1, "bgra", false,
                                       [&](std::shared_ptr<pf::gpu::Texture>) { ++arrived; }),
              nullptr);
    // Still 1: a refused upload does not call back, so callers must check for null.
    EXPECT_EQ(arrived, 1);
    EXPECT_TRUE(assets().getLibObj("held", false).isNull());
    EXPECT_EQ(errors.size(), 1u);
    // Compressed data has no decoder here: null, and the cache is not purged.
    std::vector<std::uint8_t> atf{'A', 'T', 'F', 0};
    EXPECT_EQ(KTexture::fromAtfData(atf), nullptr);
}

TEST_F(EngineTextureTest, renderTexturesAliveBeforeARestoreAreDisposedByIt) {
    auto a = std::make_shared<KRenderTexture>(8, 8);
    auto b = std::make_shared<KRenderTexture>(4, 4, false, 1);
    // Creating a render texture is enough to enter it in this count.
    EXPECT_EQ(Util::turnStageObjLen(), 2);
    EXPECT_FALSE(a->isDispose);
    gpu().simulateContextLoss();
    // The restore is worked off in this step; the disposal is checked only after it.
    step();
    EXPECT_TRUE(a->isDispose);
    EXPECT_TRUE(b->isDispose);
    EXPECT_EQ(Util::turnStageObjLen(), 0);
    auto c = std::make_shared<KRenderTexture>(8, 8);
    c->dispose();
    EXPECT_TRUE(c->isDispose);
    EXPECT_TRUE(c->root()->isDisposed());
    // Disposing by hand takes the texture out of the count too, so the count stays balanced
    // without a context loss.
    EXPECT_EQ(Util::turnStageObjLen(), 0);
}

TEST_F(EngineTextureTest, customBlendModesMixSourceAndDestinationByTheirFactors) {
    KBlendMode::register_();
    // Registering a second time must be harmless, since the modes live in a registry shared by the
    // process.
    KBlendMode::register_();
    EXPECT_TRUE(KBlendMode::isRegistered());
    for (std::string_view mode : {KBlendMode::OVERLAY, KBlendMode::OVERLAY2, KBlendMode::INVERT_MASK,
                                  KBlendMode::BELOW_COLOR, KBlendMode::K_AIDA, KBlendMode::K_LIGHT})
        EXPECT_TRUE(pf::gpu::BlendMode::isRegistered(mode)) << mode;
    // Worked in bytes, with s = 192 and d = 64: 2 · 192 · 64 / 255 is about 96, 0x60, and 64 · (1
    // + 192 / 255) is about 112, 0x70.
    struct Case {
        std::string_view mode;
        std::uint32_t expected;
    };
    // Destination 0x40 (0.251) under a source of 0xC0 (0.753).
    for (const Case& c : {Case{KBlendMode::K_AIDA, 0x606060},    // 2 · s · d
                          Case{KBlendMode::K_LIGHT, 0x707070}}) {  // d · (1 + s)
        // A quad left from the previous mode would become part of the destination and change the
        // expected colour.
        gpu().stage().removeChildren(0, -1, true);
        gpu().stage().setColor(0x404040);
        auto quad = std::make_shared<pf::gpu::Quad>(16, 16, 0xC0C0C0);
        quad->setBlendMode(std::string(c.mode));
        gpu().stage().addChild(quad);
        auto f = frame();
        EXPECT_TRUE(pixelNear(*f, 8, 8, c.expected)) << c.mode;
        // The quad covers 16 × 16, so this point lies outside it and must keep the plain
        // background.
        EXPECT_TRUE(pixelNear(*f, 32, 32, 0x404040)) << c.mode;
    }
    gpu().stage().removeChildren(0, -1, true);
}

}  // namespace
