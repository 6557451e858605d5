// A skeleton symbol written by the movie-library builder, loaded by the
// asset manager with its page and atlas, played by a game clip on the
// headless GPU: bone positions at chosen times and the drawn attachments.
#include <gtest/gtest.h>

#include <cmath>

#include "../foundation/EngineGpuFixture.h"
#include "engine/movie/KGameMovieClip.h"
#include "engine/movie/KMovieClipSkeleton.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Stage.h"

namespace {

using pf::test::KmcBuilder;

class SkeletonDrawingTest : public EngineGpuFixture {
protected:
    void SetUp() override {
        EngineGpuFixture::SetUp();
        KMovieClipSkeleton::registerClass();
        KMovieClip::clockOverride = &juggler;
        runtime.advance(5);
    }
    void TearDown() override {
        KMovieClip::disposeAll();
        juggler.purge();
        KMovieClip::clockOverride = nullptr;
        EngineGpuFixture::TearDown();
    }
    void tick(double ms) {
        runtime.advance(ms);
        juggler.advanceTime(ms / 1000);
    }
    pf::gpu::Juggler juggler;
};

// root stands at (32, 32) and moves 20 left over one second; arm sits 10
// right of root and turns 90 degrees over the second; the red body (8 × 8)
// is centred on root, the green hand (6 × 6) 8 along the arm.
TEST_F(SkeletonDrawingTest, bonesAndAttachmentsFollowTheAnimation) {
    KmcBuilder b("puppet");
    b.skeleton("puppet")
        .region("red", 8, 8, 0xFFFF0000)
        .region("green", 6, 6, 0xFF00FF00)
        .bone("root", "", 32, 32)
        .bone("arm", "root", 10, 0)
        .slot("body", "root", "body")
        .slot("hand", "arm", "hand")
        .part("body", "body", "red", 0, 0, 8, 8)
        .part("hand", "hand", "green", 8, 0, 6, 6)
        .key("swing", "root", "x", 0, 0)
        .key("swing", "root", "x", 1, -20)
        .key("swing", "arm", "rot", 0, 0)
        .key("swing", "arm", "rot", 1, 90)
        .label("swing", 0, 24)
        .labelSet("swing", "noLoop", pf::Value(true))
        .descriptionAsText();
    b.write(dir / "app" / "res");
    pf::Value lib = load(b.fileName());
    ASSERT_TRUE(lib.isObject());
    ASSERT_TRUE(lib.get("aliasObj").get("puppet").get("skeletonAtlas").isObject() ||
                lib.get("aliasObj").get("puppet").get("skeletonAtlas").asHost() != nullptr);

    auto clip = KGameMovieClip::create(lib);
    ASSERT_NE(clip->kcs, nullptr);
    gpu().stage().setColor(0x000000);
    gpu().stage().addChild(clip);
    std::shared_ptr<pf::media::Bone> root = clip->kcs->skeleton().findBone("root");
    std::shared_ptr<pf::media::Bone> arm = clip->kcs->skeleton().findBone("arm");
    ASSERT_TRUE(root && arm);

    clip->gotoAndPlayLabel("swing");
    auto at0 = frame();
    EXPECT_TRUE(pixelNear(*at0, 32, 32, 0xFF0000));
    EXPECT_TRUE(pixelNear(*at0, 50, 32, 0x00FF00));
    EXPECT_TRUE(pixelNear(*at0, 22, 40, 0x000000));

    for (int i = 0; i < 5; ++i) tick(100);
    // t = 0.5: root (22, 32), arm (32, 32) turned 45 degrees, the hand's
    // centre 8 along it.
    EXPECT_NEAR(root->worldX(), 22, 1e-6);
    EXPECT_NEAR(root->worldY(), 32, 1e-6);
    EXPECT_NEAR(arm->worldX(), 32, 1e-6);
    EXPECT_NEAR(arm->worldRotation(), 45, 1e-6);
    const double hand = 8 * std::cos(M_PI / 4);
    EXPECT_NEAR(arm->world().transformPoint(8, 0).x, 32 + hand, 1e-6);
    EXPECT_NEAR(arm->world().transformPoint(8, 0).y, 32 + hand, 1e-6);
    auto half = frame();
    EXPECT_TRUE(pixelNear(*half, 22, 32, 0xFF0000));
    EXPECT_TRUE(pixelNear(*half, 37, 37, 0x00FF00));
    EXPECT_TRUE(pixelNear(*half, 50, 32, 0x000000));

    for (int i = 0; i < 5; ++i) tick(100);
    // t = 1: root (12, 32), arm (22, 32) pointing down, hand at (22, 40).
    EXPECT_NEAR(root->worldX(), 12, 1e-6);
    EXPECT_NEAR(arm->worldRotation(), 90, 1e-6);
    auto end = frame();
    EXPECT_TRUE(pixelNear(*end, 12, 32, 0xFF0000));
    EXPECT_TRUE(pixelNear(*end, 22, 40, 0x00FF00));
    EXPECT_TRUE(pixelNear(*end, 32, 32, 0x000000));

    // The size comes from the attachments' box: body 8 × 8 at (8..16,
    // 28..36), hand 6 × 6 around (22, 40).
    EXPECT_NEAR(clip->kcs->width(), 25 - 8, 1e-4);
    EXPECT_NEAR(clip->kcs->height(), 43 - 28, 1e-4);
    EXPECT_NE(clip->kcs->boxHitTest(pf::gpu::Point{8, 28}), nullptr) << "left and top edges hit";
    EXPECT_EQ(clip->kcs->boxHitTest(pf::gpu::Point{25, 30}), nullptr) << "the right edge does not";
}

}  // namespace
