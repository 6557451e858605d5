// The mission tip over a scarecrow of the content pack's meadow: a mission
// record with a name shows the effect library's marker just above the
// sprite in its layer, facing the other way; it follows the sprite, a touch
// on it is a touch on the sprite, and it goes with the record or the sprite.
#include <gtest/gtest.h>

#include "GpuSceneFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/media/IcoKMovieClip.h"
#include "fight/scene/KWorld.h"
#include "fight/sprite/KGameSprite.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/Stage.h"

namespace {

using pf::Value;

class MissionTipTest : public GpuSceneFixture {
protected:
    void SetUp() override {
        GpuSceneFixture::SetUp();
        Value sceneLib;
        ASSERT_TRUE(loadMeadow(sceneLib, personLib));
        scene = KWorld::create(sceneLib);
        gpu_->stage().addChild(scene);
    }
    void TearDown() override {
        scene.reset();
        GpuSceneFixture::TearDown();
    }
    std::shared_ptr<IcoKMovieClip> tipOf(const KGameSprite& s) { return s.followTipD.asHost<IcoKMovieClip>(); }
    static Value mission(const char* name) { return Value::object({{"name", Value(name)}}); }

    Value personLib;
    std::shared_ptr<KWorld> scene;
};

TEST_F(MissionTipTest, aNamedMissionShowsATipThatFollowsTakesTouchesAndGoesWithTheRecord) {
    auto s = KGameSprite::create(personLib, "root");
    scene->addGameSprite(s, 1);
    s->setX(500);
    ASSERT_TRUE(stepUntil([&] { return s->parent() && !s->isGetWorkering(); }));
    s->setProperty("missionObj", mission("找到稻草人"));
    auto tip = tipOf(*s);
    ASSERT_TRUE(tip);
    auto* layer = s->parent();
    EXPECT_EQ(tip->parent(), layer);
    EXPECT_EQ(layer->getChildIndex(tip.get()), layer->getChildIndex(s.get()) + 1);
    EXPECT_DOUBLE_EQ(tip->x(), 500);
    EXPECT_DOUBLE_EQ(tip->y(), s->floorY() - s->height());
    EXPECT_EQ(tip->direction(), -s->gameDirection());
    s->moveToX(640);
    EXPECT_DOUBLE_EQ(tip->x(), 640);
    // (The sprite sends its move event at most once a frame.)
    step();
    s->turnDirection(true);
    s->setX(650);
    EXPECT_DOUBLE_EQ(tip->x(), 650);
    EXPECT_EQ(tip->direction(), -s->gameDirection());
    // A touch on the tip is a touch on the sprite.
    int touched = 0;
    scene->addTouchGameSprite(s, Value(pf::Fn::variadic([&touched](std::span<const Value>) {
                                  ++touched;
                                  return Value(true);
                              })));
    EXPECT_TRUE(scene->touchDisplayFun(tip.get()));
    EXPECT_EQ(touched, 1);
    // A record without a name takes the tip away.
    s->setProperty("missionObj", Value::object());
    EXPECT_FALSE(tipOf(*s));
    EXPECT_FALSE(tip->parent());
    EXPECT_TRUE(tip->isDispose());
    EXPECT_FALSE(scene->touchDisplayFun(tip.get()));
    // One shown again goes when the sprite is disposed.
    s->setMissionObj(mission("再找一次"));
    auto second = tipOf(*s);
    ASSERT_TRUE(second);
    EXPECT_NE(second, tip);
    s->dispose();
    EXPECT_TRUE(second->isDispose());
    EXPECT_FALSE(second->parent());
}

TEST_F(MissionTipTest, aTipWaitsForTheFrameDataAndForTheSpritesFirstTimeOnTheStage) {
    // Off the stage: made at once, placed when the sprite arrives.
    auto s = KGameSprite::create(personLib, "root");
    s->setMissionObj(mission("找到稻草人"));
    auto tip = tipOf(*s);
    ASSERT_TRUE(tip);
    EXPECT_FALSE(tip->parent()) << "no layer to stand in yet";
    scene->addGameSprite(s, 1);
    ASSERT_TRUE(stepUntil([&] { return tip->parent() != nullptr; }));
    EXPECT_EQ(tip->parent(), s->parent());
    EXPECT_DOUBLE_EQ(tip->x(), s->x());
    // A delayed set-up prepares its frame data on its first frame: the
    // record is set again 10 ms after that.
    auto late = KGameSprite::create(personLib, "root", 1, true);
    ASSERT_TRUE(late->isGetWorkering());
    late->setMissionObj(mission("找到稻草人"));
    EXPECT_FALSE(tipOf(*late));
    scene->addGameSprite(late, 1);
    late->gotoAndPlayLabel("待机");
    for (int i = 0; i < 30 && !tipOf(*late); ++i) {
        step();
        KSetTimeout::getInstance().advanceTime(pf::Runtime::kFrameIntervalMs / 1000);
    }
    ASSERT_FALSE(late->isGetWorkering());
    ASSERT_TRUE(tipOf(*late));
    EXPECT_EQ(tipOf(*late)->parent(), late->parent());
}

}  // namespace
