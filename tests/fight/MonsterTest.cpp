// The simple monster of the content pack ("person/paopao",
// content/fight/paopao.json) in a scene on the virtual clock: walking to
// points and by keys, the big jump to far points, splitting with the copy
// its "复制" child makes, and the attack requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "SpriteFixture.h"
#include "fight/person/KMoster.h"
#include "fight/scene/KWorld.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"

namespace {

using pf::Value;

Value at(double x, double y) { return Value::object({{"x", x}, {"y", y}}); }

class MonsterTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        lib = contentLibrary("paopao");
    }
    // A monster of the scene's monster list, idle at (x, y).
    std::shared_ptr<KMoster> monster(double x = 600, double y = 500) {
        auto m = KMoster::create(lib, "root");
        scene->addMoster(m, 1);
        scene->flushDepth();
        frame();
        m->moveToX(x);
        m->setFloorY(y);
        m->gotoAndPlayLabel("待机");
        frame(66);
        return m;
    }
    // Frames of the symbol (66 ms) until done() or n frames.
    template <class F>
    int runUntil(F done, int n = 200) {
        int i = 0;
        for (; i < n && !done(); ++i) frame(66);
        return i;
    }
    static std::string playing(const KMoster& m) { return m.getCurrLabel().value_or("(none)"); }

    Value lib;
};

TEST_F(MonsterTest, walksToAPointAndStopsExactlyOnIt) {
    auto m = monster(600, 500);
    m->gotoPoint(at(673, 470), false);
    EXPECT_EQ(playing(*m), "移动");
    EXPECT_EQ(m->gameDirection(), 1);
    runUntil([&] { return playing(*m) == "待机"; });
    EXPECT_EQ(playing(*m), "待机");
    EXPECT_DOUBLE_EQ(m->x(), 673);
    EXPECT_DOUBLE_EQ(m->floorY(), 470);
    EXPECT_TRUE(m->goal().isNull());
}

TEST_F(MonsterTest, takesItsAttackAreaAndShadowFromTheSymbol) {
    auto m = monster();
    ASSERT_TRUE(m->areaV.isArray());
    EXPECT_EQ(m->areaV.asArray()->length(), 1u);
    EXPECT_EQ(m->areaV.get(Value(0)).get("name").toString(), "攻击");
    EXPECT_EQ(m->areaObj.get("w").toNumber(), 60);
    EXPECT_DOUBLE_EQ(m->getShadowObj().get("w").toNumber(), 0.5 * m->width());
    EXPECT_DOUBLE_EQ(m->checkMaxDist(), 3 * m->width());
}

TEST_F(MonsterTest, aDelayedGotoKeepsItsFirstTimerButTakesTheLastPoint) {
    auto m = monster(600, 500);
    m->gotoPoint(at(700, 500), false, 300);
    frame(200);
    m->gotoPoint(at(640, 480), false, 900);
    EXPECT_EQ(playing(*m), "待机");
    frame(120);
    EXPECT_EQ(playing(*m), "移动");
    runUntil([&] { return playing(*m) == "待机"; });
    EXPECT_DOUBLE_EQ(m->x(), 640);
    EXPECT_DOUBLE_EQ(m->floorY(), 480);
    // Going to the goal it already walks to changes nothing.
    m->gotoPoint(at(700, 500), false);
    const Value goal = m->goal();
    m->gotoPoint(at(700, 500), false);
    EXPECT_TRUE(m->goal() == goal);
}

TEST_F(MonsterTest, aFarJumpGotoScalesTheBigJumpToLandOnTheGoal) {
    auto m = monster(400, 560);
    const double far = 400 + m->checkMaxDist() + 150;
    m->gotoPoint(at(far, 450));
    EXPECT_EQ(playing(*m), "大跳");
    EXPECT_EQ(*m->mosterCurrLabel, "大跳");
    double highest = 0;
    runUntil([&] {
        highest = std::min(highest, m->jumpY());
        return playing(*m) == "待机";
    });
    EXPECT_EQ(playing(*m), "待机");
    EXPECT_NEAR(m->x(), far, 1e-6);
    EXPECT_NEAR(m->floorY(), 450, 1e-6);
    EXPECT_NEAR(m->jumpY(), 0, 1e-6);
    // The jump's height grows with its length.
    EXPECT_LT(highest, -60 * (m->checkMaxDist() + 150) / 120);
    EXPECT_DOUBLE_EQ(m->moveScale(), 1);
}

TEST_F(MonsterTest, aBigJumpWithoutSidewaysMovesWalksInstead) {
    // The jump's frames lose their root motion.
    auto frames = lib.get("mcObjs").get("root").get("frameLayer").asArray();
    for (int f = 8; f < 14; ++f) frames->get(f).remove(Value("fmo"));
    auto m = monster(400, 500);
    const double far = 400 + m->checkMaxDist() + 40;
    m->gotoPoint(at(far, 500));
    EXPECT_EQ(playing(*m), "移动");
    runUntil([&] { return playing(*m) == "待机"; });
    EXPECT_DOUBLE_EQ(m->x(), far);
}

TEST_F(MonsterTest, heldKeysWalkOnTheFloorBand) {
    auto m = monster(600, 420);
    m->key_up(true);
    EXPECT_EQ(playing(*m), "移动");
    const double x0 = m->x();
    runUntil([&] { return m->floorY() <= 400; }, 20);
    // Half the frame's step per move, stopped at the band's top; without a
    // sideways key the frame's x move is dropped.
    EXPECT_DOUBLE_EQ(m->floorY(), 400);
    EXPECT_DOUBLE_EQ(m->x(), x0);
    m->key_right(true);
    m->key_left(true);
    EXPECT_EQ(m->gameDirection(), -1);
    m->key_left(false);
    m->key_right(false);
    EXPECT_EQ(m->keyX(), 0);
    m->key_right(true);
    m->key_left(false);
    EXPECT_EQ(m->keyX(), 1);
    EXPECT_EQ(m->gameDirection(), 1);
    m->key_up(false);
    frame(66);
    frame(66);
    EXPECT_GT(m->x(), x0);
    m->key_right(false);
    runUntil([&] { return playing(*m) == "待机"; }, 20);
    EXPECT_EQ(playing(*m), "待机");
}

TEST_F(MonsterTest, splittingMakesACopyInTheMonsterListAndDefersAGoto) {
    auto m = monster(600, 500);
    std::shared_ptr<KGameSprite> copied;
    m->addEventListener(KMoster::EVENT_COPY, [&](pf::gpu::Event& e) { copied = e.data().asHost<KGameSprite>(); });
    m->key_b(true);
    EXPECT_EQ(playing(*m), "分裂");
    m->gotoPoint(at(500, 520), false);
    EXPECT_TRUE(m->goal().isNull());
    runUntil([&] { return copied != nullptr; }, 10);
    ASSERT_TRUE(copied);
    auto copy = std::dynamic_pointer_cast<KMoster>(copied);
    ASSERT_TRUE(copy);
    EXPECT_EQ(std::count(scene->mosters.begin(), scene->mosters.end(), copied), 1);
    auto* layer = m->parent();
    EXPECT_EQ(copy->parent(), layer);
    EXPECT_EQ(layer->getChildIndex(copy.get()) + 1, layer->getChildIndex(m.get()));
    EXPECT_DOUBLE_EQ(copy->floorY(), 500);
    EXPECT_EQ(playing(*copy), "待机");
    // The goto asked for during the split runs when idle is next asked.
    runUntil([&] { return playing(*m) != "分裂"; }, 10);
    EXPECT_EQ(playing(*m), "移动");
    runUntil([&] { return playing(*m) == "待机"; });
    EXPECT_DOUBLE_EQ(m->x(), 500);
    // Off the display tree a copy child makes nothing.
    auto loose = KMoster::create(lib, "root");
    auto mark = KMovieClip::create(lib, "root");
    mark->setName("复制");
    EXPECT_FALSE(loose->mcNameHandle(Value(std::static_pointer_cast<pf::Host>(mark))));
}

TEST_F(MonsterTest, attackRequestsStampTheTimeOutsideAPlayerGoto) {
    auto m = monster(600, 500);
    m->gotoPoint(at(650, 500), false, 0, true);
    m->attackMoster();
    EXPECT_EQ(m->attackTime, 0);
    runUntil([&] { return playing(*m) == "待机"; });
    m->attackMoster(Value::null(), 200);
    m->attackMoster(Value::null(), 5000);
    EXPECT_EQ(m->attackTime, 0);
    frame(120);
    frame(120);
    EXPECT_GT(m->attackTime, 0);
    EXPECT_TRUE(m->backPoint.get("x").toNumber() == 650);
    const double first = m->attackTime;
    for (int i = 0; i < 80; ++i) frame(66);
    EXPECT_EQ(m->attackTime, first);
    // A script's attack label plays at the next end of a label, then idle.
    m->delayAttackName = "攻击";
    runUntil([&] { return playing(*m) == "攻击"; }, 10);
    EXPECT_EQ(playing(*m), "攻击");
    runUntil([&] { return playing(*m) == "待机"; }, 10);
    EXPECT_EQ(playing(*m), "待机");
}

// The content pack's slime with its frame count gone, 0 or NaN: the
// monster's completion step jumps to its labels, which end at once, and must
// not complete inside its own completion. The clip plays one still frame and
// the monster still walks, splits and attacks by keys.
class MonsterWithoutFrames : public SpriteFixture, public ::testing::WithParamInterface<Value> {};

TEST_P(MonsterWithoutFrames, playsOneStillFrameAndTakesItsKeys) {
    const Value count = GetParam();
    Value lib = contentLibrary("paopao", [&](Value& d) {
        Value root = d.get("symbols").get("root");
        if (count.isUndefined()) root.remove(Value("totalFrame"));
        else root.set("totalFrame", count);
    });
    auto m = KMoster::create(lib, "root");
    scene->addMoster(m, 1);
    frame();
    m->gotoAndPlayLabel("待机");
    m->key_right(true);
    for (int i = 0; i < 20; ++i) frame(66);
    m->key_right(false);
    m->key_b(true);
    m->key_a(true);
    for (int i = 0; i < 20; ++i) frame(66);
    EXPECT_EQ(m->totalFrame(), 1);
    EXPECT_FALSE(m->isDispose());
    EXPECT_TRUE(m->parent());
}

INSTANTIATE_TEST_SUITE_P(Counts, MonsterWithoutFrames,
                         ::testing::Values(Value(), Value(0), Value(std::numeric_limits<double>::quiet_NaN())),
                         [](const auto& info) { return std::string(info.index == 0 ? "none" : info.index == 1 ? "zero" : "nan"); });

}  // namespace
