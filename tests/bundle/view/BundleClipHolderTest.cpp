// The play-once holder over a real bundle frame clip stepped by its bundle's
// update manager: the holder is the clip's last owner and ends from inside
// the clip's own completion, which must leave nothing dangling.
#include <gtest/gtest.h>

#include <memory>

#include "../swf/SwfFixture.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/view/TmpMovieClip.h"
#include "core/AppStage.h"
#include "core/Config.h"
#include "core/MainManager.h"
#include "platform/gpu/Sprite.h"

namespace bundle_test {
namespace {

using pf::test::BundleBuilder;

class BundleClipHolderTest : public SwfFixture {
protected:
    void SetUp() override {
        SwfFixture::SetUp();
        appStage = std::make_shared<AppStage>(runtime());
        Config::mStage = appStage;
        MainManager::getInstence().init(appStage);
    }
    void TearDown() override {
        if (MainManager::_instence) MainManager::_instence->destroyF();
        MainManager::_instence = nullptr;
        Config::mStage = nullptr;
        appStage.reset();
        SwfFixture::TearDown();
    }
    std::shared_ptr<Swf> tenFrameBundle() {
        std::string frames;
        for (int f = 0; f < 10; ++f)
            frames += std::string(f ? ", " : "") + R"([{"type": "img", "url": "img_a", "index": 0, "name": "a", "x": )" +
                      std::to_string(f) + R"(, "y": 0, "sx": 1, "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1}])";
        BundleBuilder b("holder");
        b.picture("img_a", 4, 4, 0xFF00FF00).sectionJson("img", "img_a", "[0, 0]");
        b.sectionJson("mc", "mc_end", R"({"frames": [)" + frames +
                                          R"(], "labels": [], "objCount": {"img_a": ["img", 1]}, "loop": true})");
        return load(b);
    }
    std::shared_ptr<AppStage> appStage;
};

TEST_F(BundleClipHolderTest, norOverABundleClipCallsBackOnceAndReleasesTheClip) {
    auto swf = tenFrameBundle();
    ASSERT_TRUE(swf);
    auto layer = std::make_shared<pf::gpu::Sprite>();
    int calls = 0;
    std::weak_ptr<pf::gpu::DisplayObject> watched;
    {
        std::shared_ptr<pf::gpu::DisplayObject> clip = swf->createMovieClip("mc_end");
        ASSERT_TRUE(clip);
        watched = clip;
        // The holder turns the bundle's loop off: it plays once.
        layer->addChild(TmpMovieClip::create(clip, pf::Fn::make([&] { ++calls; }), "nor"));
    }
    for (int i = 0; i < 15; ++i) enterFrame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(layer->numChildren(), 0);
    runtime().step(2);
    EXPECT_TRUE(watched.expired()) << "the clip is released a frame later";
}

}  // namespace
}  // namespace bundle_test
