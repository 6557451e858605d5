// The scene camera on the test's animation clock: eased and counted moves
// and zooms, the limits that keep the view inside the scene, the three
// minimum scales, the scale lock, the relay of camera moves and the zoom
// pulses of the groups and floor layers.
#include <gtest/gtest.h>

#include <cmath>

#include "SceneFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KBackground.h"
#include "fight/scene/KWorldContent.h"
#include "platform/gpu/Stage.h"

namespace {

using pf::Value;

// The helpers reach the camera through KWorld::instance, so they act on the scene made last; a
// test has to call wide() before viewCentreX().
class CameraTest : public SceneFixture {
protected:
    // A scene at scale 1: 2560 × 640 wide floor; `extra` adds keys.
    std::shared_ptr<KWorld> wide(const Value& extra = Value::object()) {
        Value keys = Value::object(
            {{"screenH", 640}, {"screenW", 2560}, {"floor", 400}, {"floorHeight", 200}, {"floorWidth", 2560}});
        // Runs after the defaults are in place, so a key in extra replaces the one above;
        // stageHeight, for example, is simply added. An extra that is no object changes nothing.
        if (auto more = extra.asObject())
            for (const auto& [k, v] : *more) keys.set(std::string_view(k), v);
        const std::map<std::string, std::pair<int, int>> pictures = {{"ground", {2560, 640}}};
        auto b = sceneLibrary(keys, {{"地面floor", "ground"}}, pictures);
        auto scene = sceneOf(loadLibrary(b, pictures));
        // A new scene may still have a camera target. Settling here lets the tests count advances
        // from a camera at rest.
        settleCamera();
        return scene;
    }
    // Advances until the camera has no target left; the advances it took.
    int settleCamera(int limit = 400) {
        int n = 0;
        // The limit bounds the loop if a target is never reached. The result is then the limit
        // itself and not a failure, so a caller that cares has to check the number.
        while (KWorld::instance && KWorld::instance->cl && KWorld::instance->cl->isOnClock() && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
    double viewCentreX() { return KWorld::instance->getCameraX(); }
};

TEST_F(CameraTest, aCountedMoveTakesOneStepPerAdvanceAndEndsOnItsTarget) {
    auto scene = wide();
    struct Case {
        double moveTime;
        int steps;
    };
    // 10 ms is 0.6 of a step: at least one.
    for (const Case c : {Case{10, 1}, Case{500, 30}, Case{1000, 60}}) {
        SCOPED_TRACE(c.moveTime);
        // Brings the camera back to 640 first. Without it the second case would begin on its own
        // target, 1600, with no way to go.
        scene->moveTo(640, 320, 0.2, 0);
        settleCamera();
        scene->moveTo(1600, 320, 0.2, c.moveTime);
        // A counted move takes sixty steps a second, one in each advance: 500 ms give 30, 1000 ms
        // give 60.
        EXPECT_EQ(settleCamera(), c.steps);
        EXPECT_DOUBLE_EQ(viewCentreX(), 1600);
    }
}

TEST_F(CameraTest, anEasedMoveCoversItsShareOfTheRestInEveryAdvance) {
    auto scene = wide();
    // The view is 1280 wide, so centring it on 1640 puts its left edge at 1640 - 640 = 1000. With
    // an easing of 0.5 half of the rest is covered each time: -500, then -750.
    scene->moveTo(1640, 320, 0.5);  // the container goes from 0 to -1000
    frame();
    EXPECT_DOUBLE_EQ(scene->kwc->x(), -500);
    frame();
    EXPECT_DOUBLE_EQ(scene->kwc->x(), -750);
    // The move has to end on -1000 exactly, not a small remainder short of it.
    settleCamera();
    EXPECT_DOUBLE_EQ(scene->kwc->x(), -1000);
}

TEST_F(CameraTest, aTargetBeyondTheSceneStopsAtItsEdge) {
    auto scene = wide();
    // With the right edge held at 2560 the centre can get no further than 2560 - 640 = 1920.
    scene->cameraMoveToP(99999, 320);
    frame();
    EXPECT_DOUBLE_EQ(scene->getCameraRight(), 2560) << "an easing of 1 arrives in one advance";
    scene->cameraMoveToP(-99999, -99999);
    frame();
    EXPECT_DOUBLE_EQ(scene->getCameraLeft(), 0);
    EXPECT_DOUBLE_EQ(scene->getCameraTop(), 0);
    // Zooming out may never show beyond the rectangle either.
    scene->cameraMoveToP(2000, 320, 1.5);
    // At scale 1.5 the view is about 853 wide and a centre of 2000 fits, its right edge near 2427.
    // At scale 1 the same centre would show up to 2640, so the limit depends on the scale reached
    // so far.
    settleCamera();
    EXPECT_LE(scene->getCameraRight(), 2560 + 1e-9);
    EXPECT_GE(scene->getCameraLeft(), -1e-9);
}

TEST_F(CameraTest, aZoomEndsWithThePointAtTheViewCentre) {
    auto scene = wide();
    scene->cameraScale(2, 1000, 300, 0.5);
    settleCamera();
    EXPECT_DOUBLE_EQ(scene->getCameraScale(), 2);
    EXPECT_NEAR(scene->getCameraX(), 1000, 1e-6);
    EXPECT_NEAR(scene->getCameraY(), 300, 1e-6);
    // 1280 divided by the scale of 2.
    EXPECT_DOUBLE_EQ(scene->getCameraWidth(), 640);
}

TEST_F(CameraTest, aZoomWithANegativeMoveSpeedKeepsThePointWhereItStands) {
    auto scene = wide();
    // Taken before the zoom, in view coordinates. Only the distance to the later value counts, so
    // the test does not depend on where the camera starts.
    const pf::gpu::Point before = scene->kwc->localToGlobal({1000, 300});
    scene->cameraScale(1.5, 1000, 300, 1, -1);
    settleCamera();
    const pf::gpu::Point after = scene->kwc->localToGlobal({1000, 300});
    EXPECT_NEAR(after.x, before.x, 1e-6);
    EXPECT_NEAR(after.y, before.y, 1e-6);
}

TEST_F(CameraTest, requestsBelowTheMinimumScalesEndAtTheMinimum) {
    struct Case {
        const char* what;
        Value keys;
        double left, right, scale;
    };
    // The largest minimum wins. A view 640 high gives 640 / 640 = 1 or, over a stage of 1280, 0.5.
    // Borders 1600 apart ask for 1280 / 1600 = 0.8, which beats 0.5. Borders at the same place
    // have a span of 0 and would divide by it, so they are left out and 0.5 stays.
    const Case cases[] = {
        {"the view height over the stage height", Value::object(), 0, 2560, 1},
        {"a taller stage lowers it", Value::object({{"stageY", -640}, {"stageHeight", 1280}}), 0, 2560, 0.5},
        {"the view width over the border span", Value::object({{"stageY", -640}, {"stageHeight", 1280}}), 0, 1600, 0.8},
        {"borders that meet set none", Value::object({{"stageY", -640}, {"stageHeight", 1280}}), 500, 500, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto scene = wide(c.keys);
        scene->leftBorder = c.left;
        scene->rightBorder = c.right;
        // 0.1 lies below the minimum of each case, so the result is the limit and never the
        // request.
        scene->cameraScale(0.1, 1280, 320);
        settleCamera();
        EXPECT_DOUBLE_EQ(scene->cameraScaleNum(), c.scale);
        EXPECT_DOUBLE_EQ(scene->getCameraScale(), c.scale);
    }
}

TEST_F(CameraTest, aLockedScaleReplacesEveryRequestUntilUnlocked) {
    auto scene = wide();
    scene->cameraScale(1.25, 1280, 320, 1, 1);
    settleCamera();
    // Freezes the scale reached so far, 1.25, which then stands in for the 2 asked for below.
    scene->cameraScaleLock(true);
    scene->cameraScale(2, 1280, 320, 1, 1);
    settleCamera();
    EXPECT_DOUBLE_EQ(scene->getCameraScale(), 1.25);
    scene->cameraScaleLock(false);
    scene->cameraScale(2, 1280, 320, 1, 1);
    settleCamera();
    EXPECT_DOUBLE_EQ(scene->getCameraScale(), 2);
}

TEST_F(CameraTest, aBurstOfMovesWithinOneMillisecondIsRelayedOnce) {
    auto scene = wide();
    int relayed = 0;
    scene->addEventListener(KWorld::EVENT_CAMERA_MOVE, [&](pf::gpu::Event& e) {
        ++relayed;
        EXPECT_EQ(e.data().asHost().get(), scene->kwc.get());
    });
    // Moves the clock on, so the first setX does not share its millisecond with camera moves made
    // while the scene was set up.
    runtime.advance(1);
    scene->kwc->setX(-10);
    scene->kwc->setX(-20);
    scene->kwc->setY(-5);
    EXPECT_EQ(relayed, 1);
    scene->kwc->setX(-20);  // unchanged: no move at all
    runtime.advance(1);
    scene->kwc->setX(-30);
    EXPECT_EQ(relayed, 2);
}

TEST_F(CameraTest, zoomStepsAreRelayedAndTheCameraFinishes) {
    auto scene = wide();
    int steps = 0, finished = 0;
    scene->addEventListener(KWorld::EVENT_CAMERA_SCALE, [&](pf::gpu::Event&) { ++steps; });
    scene->cl->addEventListener(CameraLogic::EVENT_CAMERA_FIN, [&](pf::gpu::Event&) { ++finished; });
    // The time of 534 ms makes this a counted zoom. The easings 0.05 and 0.2 do not set the number
    // of steps: 534 × 60 / 1000 = 32.04, so 32.
    scene->cameraScale(1.5, 1280, 320, 0.05, 0.2, 534);
    settleCamera();
    EXPECT_EQ(steps, 32) << "a counted zoom of 534 ms: 32 sixtieths of a second";
    EXPECT_EQ(finished, 1);
    EXPECT_DOUBLE_EQ(scene->getCameraScale(), 1.5);
}

TEST_F(CameraTest, aTweenedMoveEndsAtItsTargetAndTellsTheCameraFinished) {
    auto scene = wide();
    int finished = 0;
    scene->cl->addEventListener(CameraLogic::EVENT_CAMERA_FIN, [&](pf::gpu::Event&) { ++finished; });
    scene->cameraMoveToTween(1500, 320, 1.2, 1000);
    // The tween runs by time. As the pulse test below shows, eight default frames cover 200 ms, so
    // 40 cover the tween's 1000 ms. Whatever the camera still has to do is then settled.
    for (int i = 0; i < 40; ++i) frame();
    settleCamera();
    EXPECT_GE(finished, 1);
    EXPECT_DOUBLE_EQ(scene->getCameraScale(), 1.2);
    EXPECT_NEAR(scene->getCameraX(), 1500, 1e-6);
}

TEST_F(CameraTest, aGroupPulseStartsOnlyAboveTheRunningScaleAndReturnsOnTheEngineClock) {
    auto scene = wide();
    KBackground& g = *scene->bgSp;
    struct Step {
        double num, scale;
    };
    // From 1 any value starts; a smaller one during a pulse is ignored.
    for (const Step s : {Step{1.3, 1.3}, Step{1.2, 1.3}, Step{1.4, 1.4}, Step{0.9, 1.4}}) {
        // No frame passes between these calls, so each meets the pulse left by the one before: 1.2
        // is below the running 1.3 and 0.9 below 1.4, and neither takes effect.
        g.setScale(s.num, 200);
        EXPECT_DOUBLE_EQ(g.scaleX(), s.scale) << s.num;
    }
    // Half of the scene's height of 640, so the group swells evenly upwards and downwards.
    EXPECT_DOUBLE_EQ(g.pivotY(), 320);
    EXPECT_DOUBLE_EQ(g.contSp().scaleX(), 1) << "the layout's scale stays on the inner container";
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_DOUBLE_EQ(g.scaleX(), 1.4) << "not yet 200 ms";
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_DOUBLE_EQ(g.scaleX(), 1);
    // The same 0.9 was ignored while the pulse of 1.4 ran; now that the scale is back at 1 it is
    // accepted, though it shrinks the group.
    g.setScale(0.9, 200);
    EXPECT_DOUBLE_EQ(g.scaleX(), 0.9) << "from scale 1 any value starts";
}

TEST_F(CameraTest, aFloorLayerPulsesOnlyOnTheStage) {
    auto scene = wide();
    scene->floorSp->setScale(1.5, 100);
    EXPECT_DOUBLE_EQ(scene->floorSp->scaleX(), 1) << "not on the stage";
    auto stage = std::make_shared<pf::gpu::Stage>(kViewW, kViewH);
    stage->addChild(scene);
    scene->floorSp->setScale(1.5, 100);
    EXPECT_DOUBLE_EQ(scene->floorSp->scaleX(), 1.5);
    // Pivot and position move together: with both at 320 the layer's middle stays where it was
    // while the scale changes.
    EXPECT_DOUBLE_EQ(scene->floorSp->py(), 320);
    EXPECT_DOUBLE_EQ(scene->floorSp->y(), 320) << "placed at its pivot compensation";
    // The stage was declared after the scene and is destroyed first, so the scene is taken off it
    // while both still exist.
    stage->removeChild(scene.get());
}

}  // namespace
