// What follows a hit on the sprite's side, on the virtual clock: death in
// the air, the riders of a carrier that dies and the evade's show.
#include <gtest/gtest.h>

#include <cmath>

#include "SpriteFixture.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/Util.h"
#include "fight/sprite/CheckFloorY.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;

// A fighter with the knock and death labels, a body box on every frame and
// a floor box 200 wide whose top stands 100 above its feet.
pf::test::KmcBuilder carrierBuilder() {
    pf::test::KmcBuilder b("carrier");
    auto s = b.symbol("root");
    s.frames(8).frameTime(33).set("screenH", 640);
    // Each label takes its first frame and the frame after its last, so the four ranges cover the
    // eight frames with no gap or overlap.
    s.label("待机", 0, 2).label("击倒", 2, 4).label("死亡", 4, 6).label("攻击", 6, 8);
    s.layer({pf::test::KmcBuilder::key("img_body").at(-100, -100).span(8)});
    s.area(0, "身体", -24, -100, 48, 100, 8);
    // Coordinates are relative to the feet with y growing downwards: the box spans x -100 to 100,
    // and its top at -100 is the surface a rider stands on.
    s.area(0, "地面", -100, -100, 200, 20, 8);
    // The picture name has to match the layer's key, and its size the one given to loadLibrary()
    // in SetUp.
    b.picture("atlas", "img_body", 200, 100, 0xFF336699);
    return b;
}

// Gives each test the carrier library beside the fixture's ordinary sprite library, and placed()
// to stand a fighter in the scene. Hits are not played out here: the tests call modifyHP() or
// isUnderAttack() directly and look at the label, the floor and the height that follow.
class HitAftermathTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        auto b = carrierBuilder();
        carrierLib = loadLibrary(b, {{"img_body", {200, 100}}});
    }
    std::shared_ptr<KGameSprite> placed(double x, const Value& lib) {
        auto s = KGameSprite::create(lib, "root");
        scene->addGameSprite(s, 1);
        // The newly added sprite is settled in the scene before it is moved and played, so the
        // calls below act on a sprite that is in place.
        scene->flushDepth();
        s->moveToX(x);
        // Starts from the idle label, so any other label seen later is the result of the hit.
        s->gotoAndPlayLabel("待机");
        return s;
    }
    Value carrierLib;
    // An evading fighter: "闪避" (or only "后跳"), a sure evade.
    Value evaderLibrary(bool dodge) {
        // The two variants get different library names so that one test can load both side by
        // side.
        pf::test::KmcBuilder b(dodge ? "dodger" : "jumper");
        auto s = b.symbol("root");
        // A chance of 100 with a cooldown of 0 takes luck and earlier evades out of the test.
        s.frames(10).frameTime(33).set("screenH", 640).set("property", Value::object({{"evade", 100}, {"evadeCD", 0}}));
        s.label("待机", 0, 2).label(dodge ? "闪避" : "后跳", 2, 10);
        s.layer({pf::test::KmcBuilder::key("img_body").at(-40, -160).span(10)});
        s.area(0, "身体", -24, -150, 48, 150, 10);
        b.picture("atlas", "img_body", 80, 160, 0xFF996633);
        return loadLibrary(b, {{"img_body", {80, 160}}});
    }
};

TEST_F(HitAftermathTest, aSpriteKilledInTheAirIsKnockedDownAndOnTheFloorPlaysItsDeath) {
    auto flying = placed(600, carrierLib);
    // Negative jumpY is above the floor, so this sprite dies 200 up and must fall first. The
    // second one dies at height 0 and goes straight to its death label.
    flying->jumpY(-200);
    flying->modifyHP(-1000);
    EXPECT_TRUE(flying->isDie);
    EXPECT_EQ(flying->getCurrLabel().value_or(""), "击倒");
    auto standing = placed(1000, carrierLib);
    standing->modifyHP(-1000);
    EXPECT_EQ(standing->getCurrLabel().value_or(""), "死亡");
}

TEST_F(HitAftermathTest, theRidersOfACarrierThatDiesFallBackToTheirLine) {
    auto carrier = placed(800, carrierLib);
    // The carrier's floor boxes are filled in by a frame, and the rider needs them to land on.
    frame(33);
    ASSERT_TRUE(carrier->floorArr.isArray());
    auto rider = placed(830, spriteLib);
    rider->cn = "BP";  // a person falls by itself
    auto other = placed(1400, spriteLib);
    // Read while the rider still stands on the ground, as the reference for both the carrier's
    // height and the fall back.
    const double line = rider->floorY();
    rider->jumpY(-300);
    rider->kml->setMovie(0, 10, 2, 1);
    // Only the rider's own movement is stepped, so the carrier stays as it is. jumpY reaches 0 on
    // whatever floor stops the fall, here the carrier's, with 40 steps as the limit.
    for (int i = 0; i < 40 && rider->jumpY() != 0; ++i) rider->kml->advanceTime(1.0 / 60);
    ASSERT_DOUBLE_EQ(rider->superY(), line - 100) << "the rider stands on the carrier";
    carrier->modifyHP(-1000);
    EXPECT_FALSE(rider->currFloor.isObject()) << "the dead carrier's floor is gone";
    EXPECT_DOUBLE_EQ(rider->floorY(), line);
    // With the floor gone, height is measured from the line again, so the same place on screen now
    // counts as being in the air.
    EXPECT_LT(rider->jumpY(), 0);
    for (int i = 0; i < 60 && rider->jumpY() != 0; ++i) frame(17);
    EXPECT_EQ(rider->jumpY(), 0) << "it falls to the line";
    // The carrier at 800 has a floor from 700 to 900. The rider at 830 was on it, while this
    // sprite at 1400 never was.
    EXPECT_DOUBLE_EQ(other->superY(), line) << "a sprite elsewhere is left alone";
}

TEST_F(HitAftermathTest, anEvadeFlashesLeavesAfterimagesAndBackedAgainstTheEdgeLeapsToTheOtherLine) {
    // The flash is a clip from the effect library, so that library must be loaded before the evade
    // starts.
    pf::test::KmcBuilder effect("effect");
    effect.symbol("顶招").frames(3);
    writeApp("res/effect/effect.kmc", effect.bytes());
    assets().addLoad("effect.kmc", Value("effect"));
    assets().loadStart();
    settle();
    ASSERT_FALSE(assets().getLibObj("effect.kmc").isNullish());

    auto dodger = placed(1000, evaderLibrary(true));
    frame(33);
    dodger->isUnderAttack(true);
    ASSERT_EQ(dodger->getCurrLabel().value_or(""), "闪避");
    EXPECT_TRUE(dodger->isGhostRunning()) << "afterimages while it evades";
    std::shared_ptr<KMovieClip> flash;
    // The flash is not a child of the dodger but stands beside it in the same parent, so it is
    // looked for by clip name among the siblings.
    for (int i = 0; i < dodger->parent()->numChildren(); ++i)
        if (auto c = std::dynamic_pointer_cast<KMovieClip>(dodger->parent()->getChildAt(i)); c && c->mcName() == "顶招")
            flash = c;
    ASSERT_TRUE(flash);
    EXPECT_DOUBLE_EQ(flash->x(), 1000);
    // It is centred on the body: half the height above the floor in whole units, so a height of
    // 160 gives 80.
    EXPECT_DOUBLE_EQ(flash->y(), dodger->floorY() - (static_cast<int>(dodger->height()) >> 1));
    // 330 ms is enough for the effect's three frames. The test still holds the clip, so it can ask
    // it whether it has left its parent.
    for (int i = 0; i < 10; ++i) frame(33);
    EXPECT_FALSE(flash->parent()) << "played once";
    // Another 3000 ms pass, after which both the protection from hits and the afterimages must be
    // over.
    for (int i = 0; i < 100; ++i) frame(30);
    EXPECT_FALSE(dodger->isNoUnderAttack);
    EXPECT_FALSE(dodger->isGhostRunning()) << "the afterimages end with the evade";

    // Without "闪避", a person near the camera's edge behind it leaps lanes.
    const Value jumperLib = evaderLibrary(false);
    // The two jumpers differ only in their distance from the camera's left edge, 100 against 700.
    // Both play the same leap, but only the near one changes lanes.
    auto near = placed(scene->getCameraLeft() + 100, jumperLib);
    near->cn = "BP";
    auto far = placed(scene->getCameraLeft() + 700, jumperLib);
    far->cn = "BP";
    frame(33);
    near->isUnderAttack(true);
    far->isUnderAttack(true);
    EXPECT_EQ(near->getCurrLabel().value_or(""), "后跳");
    EXPECT_TRUE(near->isJumpLineing);
    EXPECT_EQ(far->getCurrLabel().value_or(""), "后跳");
    EXPECT_FALSE(far->isJumpLineing);
}

}  // namespace
