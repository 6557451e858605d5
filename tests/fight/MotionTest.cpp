// Motion of game sprites on the virtual clock: the integrator's scaling and
// steps, height and landing, horizontal moves against the scene borders,
// floors of other sprites, and the root motion of frame tweens.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SpriteFixture.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "fight/sprite/CheckFloorY.h"
#include "fight/sprite/KMoveLogic.h"

namespace {

using pf::Value;

// The tests step motion in two ways: through frame(), which runs the scene's clock, or by calling
// kml->advanceTime directly, which moves only that sprite's integrator by an exact time. Heights
// count upward as negative numbers, so jumpY(-300) lifts a sprite by 300.
class MotionTest : public SpriteFixture {
protected:
    // The frame skipping switch is static and some tests turn it off, so it goes back on here;
    // otherwise the next test would run with fixed steps.
    void TearDown() override {
        KMovieClip::isAutoSkip(true);
        SpriteFixture::TearDown();
    }
    // Gives a sprite standing on the scene's floor line at x, with its idle label started; a null
    // lib means the fixture's own sprite library. It is added to the scene before it is moved, so
    // moveToX already works against this scene.
    std::shared_ptr<KGameSprite> placed(double x, const pf::Value& lib = pf::Value::null()) {
        auto s = KGameSprite::create(lib.isNull() ? spriteLib : lib, "root");
        scene->addGameSprite(s, 1);
        scene->flushDepth();
        s->moveToX(x);
        s->gotoAndPlayLabel("待机");
        return s;
    }
};

// ----- the integrator -----

TEST_F(MotionTest, timeAndWorldScaleRescaleSpeedsAndDeriveGravityAndFrictionFromTheStart) {
    // Speed grows with time × world, gravity with world × time², friction with (world × time)².
    // For "both": xp 10 × 0.5 × 2 = 10, gravity 2 × 2 × 0.25 = 1, force 4 × (2 × 0.5)² = 4.
    const struct {
        const char* what;
        double time, world;
        double xp, gravity, force;
    } table[] = {
        {"half time", 0.5, 1, 5, 0.5, 1},
        {"double world", 1, 2, 20, 4, 16},
        {"both", 0.5, 2, 10, 1, 4},
    };
    for (const auto& row : table) {
        // Rescaling is arithmetic on the integrator's own fields, so it runs here without a
        // sprite.
        KMoveLogic m(nullptr);
        // A move started by hand, as setMovie leaves it on a sprite at rest.
        m.xp = m.srcXP = 10;
        // Only the source values are set; gravity and force are worked out from them by the scale
        // setters.
        m.srcGravity = 2;
        m.srcForce = 4;
        m.worldScale(row.world);
        m.timeScale(row.time);
        EXPECT_DOUBLE_EQ(m.xp, row.xp) << row.what;
        EXPECT_DOUBLE_EQ(m.gravity, row.gravity) << row.what;
        EXPECT_DOUBLE_EQ(m.force, row.force) << row.what;
        // The scales are undone in the other order than they were set, and the start values must
        // come back exactly, so neither order nor repeated scaling may leave a remainder.
        m.timeScale(1);
        m.worldScale(1);
        EXPECT_DOUBLE_EQ(m.xp, 10) << row.what << ": back to scale 1";
        EXPECT_DOUBLE_EQ(m.gravity, 2) << row.what;
        EXPECT_DOUBLE_EQ(m.force, 4) << row.what;
    }
}

// At half time a source gravity of 2 acts as 2 × 0.25 = 0.5. Were stopMove to store that scaled
// value as the source, going back to scale 1 would give 0.5 and later jumps would float.
TEST_F(MotionTest, stoppingUnderATimeScaleKeepsTheSourceGravity) {
    auto s = placed(600);
    s->kml->setMovie(10, -10, 2, 1);
    s->kml->timeScale(0.5);
    s->kml->stopMove();
    EXPECT_DOUBLE_EQ(s->kml->srcGravity, 2);
    EXPECT_DOUBLE_EQ(s->kml->gravity, 0.5);
    s->kml->timeScale(1);
    EXPECT_DOUBLE_EQ(s->kml->gravity, 2);
}

TEST_F(MotionTest, theStepIsFixedPerTickOrCountsElapsedTimeUpToALimit) {
    // {frame skipping, tick ms, x moved by a speed of 10 on the floor
    // without friction}.
    const struct {
        // Without skipping a tick is one step, whatever its length. With skipping the steps are
        // the elapsed time over 1/60 s, at most 0.03 s: 24 ms gives 1.44 steps and moves 14.4,
        // while 500 ms is held to 1.8 steps and moves 18.
        bool autoSkip;
        double ms, moved;
    } table[] = {
        {false, 33, 10}, {false, 500, 10}, {true, 1000.0 / 60, 10}, {true, 24, 14.4}, {true, 500, 18},
    };
    for (const auto& row : table) {
        KMovieClip::isAutoSkip(row.autoSkip);
        auto s = placed(600);
        s->kml->setMovie(10, 0, 0, 0);
        // The current and the source friction are both cleared by hand, so the distance is purely
        // speed times steps.
        s->kml->force = s->kml->srcForce = 0;
        const double x0 = s->x();
        s->kml->advanceTime(row.ms / 1000);
        EXPECT_NEAR(s->x() - x0, row.moved, 1e-9) << row.autoSkip << " " << row.ms;
        s->dispose();
    }
}

// Friction 1 takes 1 off the speed per step of 1/60 s, in proportion to the time counted: two full
// steps leave 10 - 2 = 8, and one tick of 30 ms leaves 10 - 1.8 = 8.2.
TEST_F(MotionTest, frictionSlowsAlikeAtAnyFrameRate) {
    auto slowed = [&](double ms, int ticks) {
        auto s = placed(600);
        s->kml->setMovie(10, 0, 0, 1);
        for (int i = 0; i < ticks; ++i) s->kml->advanceTime(ms / 1000);
        const double xp = s->kml->xp;
        s->dispose();
        return xp;
    };
    EXPECT_DOUBLE_EQ(slowed(1000.0 / 60, 2), 8);
    EXPECT_NEAR(slowed(1000.0 / 30 * 0.9, 1), 8.2, 1e-9) << "0.03 s counts as 1.8 steps";
}

TEST_F(MotionTest, aLongFrameNeitherTunnelsThroughTheFloorNorThrowsTheSpriteAway) {
    auto s = placed(600);
    int landings = 0;
    s->addEventListener(KGameSprite::EVENT_TOUCH_FLOOR, [&](pf::gpu::Event&) { ++landings; });
    s->kml->setMovie(0, -20, 2, 1);
    // Events of one type without data pass at most once per 5 ms.
    clock->advance(10);
    // The speed moves the sprite before gravity changes it: 1.8 steps at -20 give exactly -36.
    s->kml->advanceTime(0.5);
    EXPECT_NEAR(s->jumpY(), -36, 1e-9) << "a 500 ms hitch counts as 0.03 s";
    // Falling fast: one long step ends on the floor, not below it.
    s->kml->yp = 500;
    s->kml->advanceTime(0.5);
    EXPECT_EQ(s->jumpY(), 0);
    EXPECT_EQ(landings, 1);
    EXPECT_FALSE(s->isDisposing());
}

TEST_F(MotionTest, aFixedJumpTurnsAtItsTopAndLandsOnce) {
    KMovieClip::isAutoSkip(false);
    auto s = placed(600);
    int falls = 0, landings = 0;
    s->addEventListener(KGameSprite::EVENT_TOUCH_FLOOR, [&](pf::gpu::Event&) { ++landings; });
    // The idle label's record names "攻击" as the label to play when the fall begins, so each start
    // of that label stands for one call of onFall.
    s->getLabelObj("待机").set("fi_label", "攻击");
    s->addEventListener(KGameSprite::EVENT_GOTOANDPLAYLABEL, [&](pf::gpu::Event& e) {
        // The event also reports other label changes, hence the test on the name.
        if (e.data().toString() == "攻击") ++falls;
    });
    // The rising speed of 4 loses 2 per tick, so the turn and the landing both come well within
    // the ten ticks allowed.
    s->kml->setMovie(0, -4, 2, 1);
    for (int i = 0; i < 10 && landings == 0; ++i) {
        // The clock moves along with each tick because the landing event is held back if one of
        // its type passed less than 5 ms before.
        clock->advance(1000.0 / 60);
        s->kml->advanceTime(1.0 / 60);
    }
    EXPECT_EQ(falls, 1) << "onFall once, where the speed turns";
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(s->jumpY(), 0);
    // With no sideways speed left, landing ends the move and the integrator takes itself off the
    // clock.
    EXPECT_FALSE(s->kml->isOnClock());
}

// ----- height and landing -----

TEST_F(MotionTest, theHeightStaysOnTheFloorLineAndTellsWhenItLeavesIt) {
    // The event marks a change between standing and being off the line, not each change of height:
    // going from 0 to -5 sends it, -5 to -10 does not, and the landing at the end sends the second
    // one.
    auto s = placed(600);
    int modified = 0;
    s->addEventListener(KGameSprite::EVENT_SPRITE_FLY_MODIFY, [&](pf::gpu::Event&) { ++modified; });
    s->jumpY(30);
    EXPECT_EQ(s->jumpY(), 0) << "only a hole lets a sprite sink";
    s->jumpY(-5);
    s->jumpY(-10);
    s->jumpY(-10);
    EXPECT_EQ(modified, 1);
    const double ps = Util::powerScale;
    // Flying starts somewhere above 99 and no later than 100 units times the power scale; a lower
    // hop is off the floor but not yet flying.
    s->jumpY(-99 * ps);
    EXPECT_FALSE(s->isFly());
    s->jumpY(-100 * ps);
    EXPECT_TRUE(s->isFly());
    clock->advance(10);  // events of one type without data: once per 5 ms
    s->onTouchFloor();
    EXPECT_EQ(s->jumpY(), 0);
    EXPECT_EQ(modified, 2);
}

TEST_F(MotionTest, aSpriteFallingOutOfTheSceneDies) {
    auto s = placed(600);
    int fallDie = 0;
    s->addEventListener(KGameSprite::EVENT_FALL_DIE, [&](pf::gpu::Event&) { ++fallDie; });
    // These two fields together are the state of standing over a hole: a record of the hole and a
    // floor that is NaN. With them set, a positive height, below the line, is accepted instead of
    // being cut to 0.
    s->currFallAO = Value::object({{"id", "沟"}});
    s->kml->floorNum = KGameSprite::NaN;
    s->jumpY(30);
    EXPECT_EQ(s->jumpY(), 30) << "over a hole it sinks";
    EXPECT_FALSE(s->isDisposing());
    // Sinking 30 is harmless, but 2000 is past the scene's depth limit: the sprite reports its
    // death once and disposes itself.
    s->jumpY(2000);
    EXPECT_EQ(fallDie, 1);
    EXPECT_TRUE(s->isDisposing());
}

// ----- horizontal moves -----

TEST_F(MotionTest, movesAreHeldInsideTheBordersByTheHalfWidth) {
    // With borders at 100 and 1000 and a half width of 20, x is held within 120 to 980, and a move
    // that is cut reports one border touch. At half the walk only half of the distance counts: 600
    // + (700 - 600) × 0.5 = 650.
    const struct {
        const char* what;
        std::function<void(KGameSprite&, KWorld&)> before;
        double to, at;
        int touches;
    } table[] = {
        {"inside", nullptr, 900, 900, 0},
        {"past the right border", nullptr, 990, 980, 1},
        {"right border not held", [](KGameSprite&, KWorld& w) { w.isCheckRightBorder = false; }, 990, 990, 0},
        {"past the left border", nullptr, 105, 120, 1},
        {"half the walk", [](KGameSprite& s, KWorld&) {
             s.walkScale(0.5);
             // Passing NaN sets nothing, so the scale of 0.5 stays in force.
             s.walkScale(KGameSprite::NaN);
         }, 700, 650, 0},
        {"a listener takes the move",
         [](KGameSprite& s, KWorld&) {
             // A listener that returns true has dealt with the move itself, and the sprite stays
             // at 600.
             s.moveXListener = Value(pf::Fn::make([](const Value&) { return Value(true); }));
         },
         700, 600, 0},
        {"no border check", [](KGameSprite& s, KWorld&) { s.isCheckWorldBorder = false; }, 1200, 1200, 0},
    };
    for (const auto& row : table) {
        auto s = placed(600);
        // All rows share one scene, so its borders and flags are set afresh before a row's own
        // changes are applied.
        scene->rightBorder = 1000;
        scene->leftBorder = 100;
        scene->isCheckRightBorder = true;
        s->isCheckWorldBorder = true;
        s->halfX = 20;
        int touches = 0;
        s->addEventListener(KGameSprite::EVENT_BORDER_TOUCH, [&](pf::gpu::Event&) { ++touches; });
        if (row.before) row.before(*s, *scene);
        s->moveToX(row.to);
        EXPECT_DOUBLE_EQ(s->x(), row.at) << row.what;
        EXPECT_EQ(touches, row.touches) << row.what;
        s->dispose();
    }
}

TEST_F(MotionTest, aProjectileFarOffTheSceneIsDisposed) {
    auto owner = placed(600);
    auto p = placed(600);
    p->prop_user = owner;
    // The limit itself still counts as inside; only a position beyond it disposes the projectile.
    const double limit = scene->contentWidth() + Util::stageW + 2 * p->width();
    p->moveToX(limit);
    EXPECT_FALSE(p->isDisposing());
    p->moveToX(limit + 1);
    EXPECT_TRUE(p->isDisposing());
}

// ----- floors of other sprites -----

// A lift: a sprite whose frames carry a floor box 200 wide, its top 100
// above the lift's feet.
pf::test::KmcBuilder liftBuilder() {
    pf::test::KmcBuilder b("lift");
    auto s = b.symbol("root");
    s.frames(4).frameTime(33).set("screenH", 640);
    s.label("待机", 0, 4);
    s.layer({pf::test::KmcBuilder::key("img_body").at(-100, -100).span(4)});
    // The box spans all four frames, so the floor does not vanish under a rider while the clip
    // plays. Its top lies level with the top of the picture.
    s.area(0, "地面", -100, -100, 200, 20, 4);
    b.picture("atlas", "img_body", 200, 100, 0xFF336699);
    return b;
}

TEST_F(MotionTest, aSpriteLandsOnAnotherSpritesFloorBoxAndRidesIt) {
    auto lb = liftBuilder();
    auto liftLib = loadLibrary(lb, {{"img_body", {200, 100}}});
    auto lift = placed(800, liftLib);
    // One frame has to play before the lift has read its floor boxes from the symbol.
    frame(33);
    ASSERT_TRUE(lift->floorArr.isArray());
    auto rider = placed(830);
    const double line = rider->floorY();
    // The lift at 800 covers x from 700 to 900, so the rider at 830 is over it. Changing the floor
    // must not shift the rider on screen: superY stays 300 above the line, with 200 left to fall
    // to the lift's top.
    rider->jumpY(-300);
    // The rider's floor is now the lift's top, 100 above the line.
    EXPECT_DOUBLE_EQ(rider->floorY(), line - 100);
    EXPECT_DOUBLE_EQ(rider->superY(), line - 300);
    ASSERT_TRUE(rider->currFloor.isObject());
    rider->kml->setMovie(0, 10, 2, 1);
    for (int i = 0; i < 30 && rider->jumpY() != 0; ++i) rider->kml->advanceTime(1.0 / 60);
    EXPECT_EQ(rider->jumpY(), 0);
    EXPECT_DOUBLE_EQ(rider->superY(), line - 100);
    // The lift moves: its rider keeps its place on it.
    lift->moveToX(900);
    EXPECT_DOUBLE_EQ(rider->x(), 930);
    // It turns: the place is mirrored across the box.
    lift->turnDirection(true);
    lift->checkMoveFloor(Value::null(), true);
    EXPECT_DOUBLE_EQ(rider->x(), 870);
    // It goes: the rider falls back to its line.
    lift->isNoCheckFloor = true;
    rider->cfy->fall(rider->currFloor);
    EXPECT_FALSE(rider->currFloor.isObject());
}

TEST_F(MotionTest, theFloorSearchTakesTheNearestSurfaceUnderTheFeet) {
    const double ps = Util::powerScale;
    // Builds one border record; kind is the name of the flag that makes it a floor or a hole.
    auto area = [](double x, double x2, double y, double y2, const char* kind) {
        Value o = Value::object({{"x", x}, {"x2", x2}, {"y", y}, {"y2", y2}});
        o.set(kind, true);
        return o;
    };
    // The sprite stands at x 600 with its line at 600, so a height of -400 puts its feet at 200.
    // Without a better floor the line stays: with the feet at 500, a surface at 450 is above them
    // and is passed over. Over a hole the search also reaches a little upward, which is how the
    // last row finds its floor.
    const struct {
        const char* what;
        std::vector<Value> records;
        double height;    // the sprite's height before the search
        double floorY;    // its floor after it (NaN: over a hole)
    } table[] = {
        {"an unlined floor: line 1 stands on its bottom edge", {area(500, 700, 300, 450, "isFloor")}, -400, 450},
        {"the higher of two under the feet",
         {area(500, 700, 300, 500, "isFloor"), area(500, 700, 300, 400, "isFloor")}, -400, 400},
        {"a floor above the feet is not taken", {area(500, 700, 300, 450, "isFloor")}, -100, 600},
        {"x exactly on the edge is not over it", {area(600, 700, 300, 450, "isFloor")}, -400, 600},
        {"a hole with nothing in reach", {area(500, 700, 0, 640, "hollow")}, 0, KGameSprite::NaN},
        {"a hole with a floor just above the feet",
         {area(500, 700, 0, 640, "hollow"), area(500, 700, 300, 600 - 40 * ps, "isFloor")}, 0, 600 - 40 * ps},
    };
    for (const auto& row : table) {
        auto s = placed(600);
        Value group = Value::object();
        int n = 0;
        // Each record goes in as an array of its own under its own key, the shape in which a group
        // holds its areas.
        for (const Value& r : row.records) group.set(std::string_view("a" + std::to_string(n++)), Value::array({r}));
        scene->areaBorders = {group};
        s->jumpY(row.height);
        s->cfy->check(true);
        // NaN equals nothing, itself included, so the hole row needs its own check: the hole's
        // record is kept and the floor number is NaN.
        if (std::isnan(row.floorY)) {
            EXPECT_TRUE(s->currFallAO.isObject()) << row.what;
            EXPECT_TRUE(std::isnan(s->kml->floorNum)) << row.what;
        } else {
            EXPECT_DOUBLE_EQ(s->floorY(), row.floorY) << row.what;
        }
        // The next row uses the same scene and must not find these areas.
        scene->areaBorders.clear();
        s->dispose();
    }
}

// ----- root motion -----

TEST_F(MotionTest, frameMovesSpreadOverTheTimeToTheirFrame) {
    auto b = spriteBuilder();
    // Keys are frame numbers. A move without moveType is followed by a tween that spends the next
    // frame's move ahead of time.
    b.symbol("root").set("frameMoveObj", Value::object({{"1", Value::object({{"x", 30}, {"y", 0}})},
                                                         {"2", Value::object({{"x", 30}, {"y", 0}, {"moveType", 1}})},
                                                         {"3", Value::object({{"x", 10}, {"y", 0}})}}));
    auto lib = loadLibrary(b, {{"img_body", {80, 160}}});
    auto s = placed(600, lib);
    frame(33);  // the clip's first clock call only sets its time
    const double x0 = s->x();
    frame(33);  // frame 1: its whole move, then the tween toward frame 2
    ASSERT_EQ(s->currentFrame(), 1);
    EXPECT_DOUBLE_EQ(s->x(), x0 + 30);
    ASSERT_TRUE(s->frameTween().isObject());
    // Stepping the sprite directly by half of the 33 ms plays 15 of frame 2's 30 without changing
    // the frame. Frame 2 must then add only the other 15; adding its whole move would end at x0 +
    // 75.
    s->advanceTime(0.0165);
    EXPECT_NEAR(s->x(), x0 + 45, 1e-6) << "half the frame time, half the move";
    frame(33);  // frame 2 applies what is left: 30 in all
    ASSERT_EQ(s->currentFrame(), 2);
    EXPECT_NEAR(s->x(), x0 + 60, 1e-6);
    EXPECT_FALSE(s->frameTween().isObject()) << "moveType 1: the next move comes whole";
}

TEST_F(MotionTest, aSymbolDrawnFacingLeftMovesTheOtherWay) {
    auto b = spriteBuilder();
    // The move of +10 is mirrored to -10 by the symbol's direction, giving 600 - 10 = 590. With
    // moveType 1 no tween follows that could add to it.
    b.symbol("root").set("direction", -1).set("frameMoveObj", Value::object({{"1", Value::object({{"x", 10}, {"y", 0}, {"moveType", 1}})}}));
    auto lib = loadLibrary(b, {{"img_body", {80, 160}}});
    auto s = placed(600, lib);
    frame(33);
    frame(33);
    ASSERT_EQ(s->currentFrame(), 1);
    EXPECT_DOUBLE_EQ(s->x(), 590);
}

}  // namespace
