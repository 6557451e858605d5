// Clip wrappers on the app's frame loop (virtual clock): frame timing at
// several frame rates, ranges, loops and completion counts, pause and resume
// with the app, the engine-clip adapter's labels and passes, and the wrapper
// taking the clip's place.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "../layers/DisplayFixture.h"
#include "FakeEngineClip.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/view/MyKMovieClip.h"
#include "bundle/view/MyMC.h"
#include "core/CoreHooks.h"
#include "platform/gpu/Sprite.h"

namespace bundle_test {
namespace {

using pf::Fn;
using pf::Value;

// A frame clip of `frames` empty frames (no bundle: only its frame count matters here).
std::shared_ptr<SwfMovieClip> clipOf(int frames, const Value& labels = Value::array()) {
    // Each frame is an empty array, so the clip has a length but nothing to draw. Labels are
    // arrays of name, first frame and last frame, with the last one included.
    std::vector<Value> list;
    for (int i = 0; i < frames; ++i) list.push_back(Value::array());
    return std::make_shared<SwfMovieClip>(Value::array(std::move(list)), labels, std::nullopt, nullptr);
}

class ClipWrapperTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        startLoop();
    }
    // The registry, time scale, skeleton flag and notice hook are static and would leak into the
    // next test. The hook matters most, since a test may set it to a lambda that refers to its own
    // local variables.
    void TearDown() override {
        MyMC::destroyF_All();
        MyMC::skeletonSelfPlay = false;
        MyMC::setTimescale(1);
        MyKMovieClip::showToast = nullptr;
        DisplayFixture::TearDown();
    }
    // Steps app frames, noting the wrapper's frame after each.
    std::vector<int> run(MyMC& mc, int frames) {
        std::vector<int> seen;
        for (int i = 0; i < frames; ++i) {
            runtime.step();
            seen.push_back(mc.currentFrame());
        }
        return seen;
    }
};

TEST_F(ClipWrapperTest, nonLoopingWrapperShowsEveryFrameCompletesOnceAndStopsOnItsLastFrame) {
    auto mc = MyMC::create(clipOf(10));
    int completions = 0, frameCalls = 0;
    mc->compFun = Fn::make([&] { ++completions; });
    mc->frameFunction = Fn::make([&] { ++frameCalls; });
    mc->play();
    const auto seen = run(*mc, 14);
    // 33 ms an app frame against 33.3 ms a clip frame: the first app frame advances nothing.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 9}));
    // Frame 9 is reached in the tenth app frame. The four frames after it would raise the count if
    // the wrapper kept running.
    EXPECT_EQ(completions, 1);
    // The frame function runs when the shown frame changes: nine times for 0 to 9, not in the
    // first app frame and not after the stop.
    EXPECT_EQ(frameCalls, 9);
    EXPECT_FALSE(mc->isPlay);
    EXPECT_EQ(mc->currentFrame(), 9);
    EXPECT_FALSE(mc->mmo) << "a stopped wrapper holds no frame registration";
}

TEST_F(ClipWrapperTest, loopingWrapperNeverStopsAndCompletesTwicePerPass) {
    auto mc = MyMC::create(clipOf(10));
    int completions = 0;
    mc->compFun = Fn::make([&] { ++completions; });
    mc->setLoop(true);
    mc->play();
    const auto seen = run(*mc, 12);
    EXPECT_EQ(seen[9], 9);
    EXPECT_EQ(seen[10], 0);
    EXPECT_EQ(seen[11], 1);
    // After 11 app frames 363 ms have passed, which is 10.89 clip frames, so the tenth advance
    // wraps to 0. That jump counts as a completion beside the one on frame 9.
    EXPECT_EQ(completions, 2);  // on frame 9 and on the jump back to 0
    run(*mc, 10);
    EXPECT_EQ(completions, 4);
    EXPECT_TRUE(mc->isPlay);
}

TEST_F(ClipWrapperTest, frameRateSetsFramesGainedPerAppFrame) {
    struct Case {
        int fps;
        int appFrames;
        int expected;  // floor(appFrames * 33 / (1000 / fps))
    };
    // The time left over from each app frame must carry on to the next. At 30 fps one app frame of
    // 33 ms is less than a clip frame, so dropping the rest would never advance the clip. 201
    // frames give 6633 ms, or 198.99 clip frames, which must still round down to 198.
    for (const Case& c : {Case{30, 60, 59}, Case{15, 60, 29}, Case{60, 60, 118}, Case{30, 201, 198}}) {
        // A thousand frames keep every case away from the end of the clip, where the wrapper would
        // stop and hide the rate.
        auto mc = MyMC::create(clipOf(1000));
        mc->setFps(c.fps);
        mc->play();
        run(*mc, c.appFrames);
        EXPECT_EQ(mc->currentFrame(), c.expected) << "fps " << c.fps;
        mc->destroyF();
    }
}

TEST_F(ClipWrapperTest, frameBeyondTheRangeEndShowsTheLastFrame) {
    auto mc = MyMC::create(clipOf(3));
    mc->gotoAndStop(Value(5));
    EXPECT_EQ(mc->currentFrame(), 2);
    EXPECT_EQ(mc->endFrame, 2);
}

TEST_F(ClipWrapperTest, labelGivesTheClipsRangeAndAMissingLabelTheWholeClip) {
    const Value labels = Value::array({Value::array({Value("idle"), Value(4), Value(7)})});
    auto mc = MyMC::create(clipOf(10, labels));
    int completions = 0;
    mc->compFun = Fn::make([&] { ++completions; });
    // Playing a label sets the range and shows its first frame at once, before any app frame.
    // Three advances then reach 7, so eight app frames leave room to show that it stops there.
    mc->gotoAndPlay(Value("idle"));
    EXPECT_EQ(mc->startFrame, 4);
    EXPECT_EQ(mc->endFrame, 7);
    EXPECT_EQ(mc->currentFrame(), 4);
    run(*mc, 8);
    EXPECT_EQ(mc->currentFrame(), 7);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(mc->isPlay);
    // The range of idle must not survive a missing label, so both ends go back to those of the
    // whole clip.
    mc->gotoAndStop(Value("nosuch"));
    EXPECT_EQ(mc->startFrame, 0);
    EXPECT_EQ(mc->endFrame, 9);
}

TEST_F(ClipWrapperTest, appPauseAndResumeRestartExactlyTheWrappersThatPlayed) {
    auto playing = MyMC::create(clipOf(100));
    auto stopped = MyMC::create(clipOf(100));
    playing->play();
    run(*playing, 5);
    // A stopped wrapper ignores pause, so resume does not start it.
    stopped->pauseF();
    EXPECT_FALSE(stopped->isPause);
    // The core reaches the wrappers through these hooks, so they are installed before pauseClips
    // and resumeClips are called.
    MyMC::installHooks();
    CoreHooks::pauseClips();
    EXPECT_TRUE(playing->isPause);
    EXPECT_FALSE(playing->isPlay);
    const int shown = playing->currentFrame();
    run(*playing, 10);
    EXPECT_EQ(playing->currentFrame(), shown) << "the shown frame stays while paused";
    CoreHooks::resumeClips();
    EXPECT_TRUE(playing->isPlay);
    // Resume goes by the pause mark and not by mere registration. A wrapper that was already
    // stopped never got the mark and stays still.
    EXPECT_FALSE(stopped->isPlay);
    // Three app frames are needed because the first may advance nothing, as 33 ms is short of one
    // clip frame.
    run(*playing, 3);
    EXPECT_GT(playing->currentFrame(), shown);
}

TEST_F(ClipWrapperTest, wrapperWithoutClipIsAlwaysCompleteAndReportsNoFrames) {
    auto mc = MyMC::create(nullptr);
    EXPECT_EQ(mc->currentFrame(), 999999);
    EXPECT_EQ(mc->totalFrames(), 0);
    EXPECT_TRUE(mc->isComplete());
    // With no clip to step, both calls must simply return; the test passes here by not crashing.
    mc->nextFrame();
    mc->preFrame();
    EXPECT_EQ(MyMC::onNewByMc(nullptr), nullptr);
}

TEST_F(ClipWrapperTest, wrapperTakesTheClipsPlaceAndDestroyAllEmptiesTheRegistry) {
    auto parent = std::make_shared<pf::gpu::Sprite>();
    // Three siblings put the clip at index 1 of 4, so a wrapper merely added at the end would be
    // noticed.
    for (int i = 0; i < 3; ++i) parent->addChild(std::make_shared<pf::gpu::Sprite>());
    auto clip = clipOf(4);
    clip->setX(40);
    clip->setY(60);
    clip->setName("mc_hero");
    parent->addChildAt(clip, 1);
    auto mc = MyMC::create(clip);
    EXPECT_EQ(parent->getChildIndex(mc.get()), 1);
    EXPECT_EQ(mc->name(), "mc_hero");
    EXPECT_DOUBLE_EQ(mc->x(), 40);
    EXPECT_DOUBLE_EQ(mc->y(), 60);
    EXPECT_EQ(clip->parent(), mc.get());
    // The position moves from the clip to the wrapper. If the clip kept its own 40 and 60 inside
    // the wrapper, it would be drawn at 80 and 120.
    EXPECT_DOUBLE_EQ(clip->x(), 0);
    EXPECT_FALSE(clip->isPlay()) << "the clip's own playback is stopped";
    // An exact size of 1 relies on the registry being emptied after each test.
    EXPECT_EQ(MyMC::dicAll.size(), 1u);
    MyMC::destroyF_All();
    EXPECT_TRUE(MyMC::dicAll.empty());
    EXPECT_EQ(MyMC::countid, 1);
    // Of the four children only the siblings remain, so destroying the wrapper also takes it and
    // its clip out of the parent.
    EXPECT_EQ(parent->numChildren(), 3);
}

// ----- the engine-clip adapter -----

class EngineClipTest : public ClipWrapperTest {
protected:
    void SetUp() override {
        ClipWrapperTest::SetUp();
        engine = std::make_shared<FakeEngineClip>(40);
        // The end is exclusive: walk covers engine frames 10 to 19 of the clip's 40.
        engine->labelTable["walk"] = {10, 20};
        adapter = std::make_shared<MyKMovieClip>(engine);
    }
    std::shared_ptr<FakeEngineClip> engine;
    std::shared_ptr<MyKMovieClip> adapter;
};

TEST_F(EngineClipTest, labelRangeCountsFramesFromTheLabelsBeginning) {
    EXPECT_EQ(adapter->totalFrames(), 0) << "no range was read yet";
    adapter->gotoAndStopLable("walk");
    EXPECT_EQ(adapter->startFrame, 10);
    // The adapter reports one less than the ten frames in the label. Its frame numbers are
    // relative, so frame 3 is engine frame 10 + 3 = 13.
    EXPECT_EQ(adapter->totalFrames(), 9);
    EXPECT_EQ(adapter->currentFrame(), 0);
    adapter->gotoAndStop(Value(3));
    EXPECT_EQ(engine->currentFrame(), 13);
    EXPECT_EQ(adapter->currentFrame(), 3);
}

TEST_F(EngineClipTest, missingLabelShowsTheNoticeAndReplaysTheCurrentLabel) {
    std::vector<std::string> toasts;
    MyKMovieClip::showToast = [&](const std::string& t) { toasts.push_back(t); };
    adapter->gotoAndPlayLable("walk");
    // Clearing the log leaves just what the missing label causes: walk is played again and jump
    // never reaches the engine.
    engine->calls.clear();
    adapter->gotoAndPlayLable("jump");
    EXPECT_EQ(toasts, (std::vector<std::string>{"没有动作：jump"}));
    EXPECT_EQ(adapter->nowLabel, "walk");
    EXPECT_EQ(engine->calls, (std::vector<std::string>{"play:walk"}));
}

TEST_F(EngineClipTest, loopingAdapterCompletesEveryPassAndNonLoopingOneStops) {
    int completions = 0;
    adapter->completeFunction = Fn::make([&] { ++completions; });
    adapter->setLoop(true);
    adapter->gotoAndPlayLable("walk");
    // A pass takes ten advances, nine to go from 10 to 19 and one to send the notice, so 30
    // advances make three passes.
    for (int i = 0; i < 30; ++i) engine->advance();
    EXPECT_EQ(completions, 3);
    EXPECT_TRUE(engine->isPlay());
    adapter->setLoop(false);
    adapter->play();
    // The tenth advance ends the pass, and two more show that the adapter stopped the engine
    // there.
    for (int i = 0; i < 12; ++i) engine->advance();
    EXPECT_EQ(completions, 4);
    EXPECT_FALSE(engine->isPlay());
}

TEST_F(EngineClipTest, wrapperOverAdapterStepsTheLabelsRelativeFramesWithoutItsLast) {
    auto mc = MyMC::create(adapter);
    int completions = 0;
    mc->compFun = Fn::make([&] { ++completions; });
    mc->gotoAndPlay(Value("walk"));
    // The wrapper's last frame is the adapter's total of 9 less 1. It therefore goes no further
    // than engine frame 10 + 8 = 18, and frame 19 is not shown.
    EXPECT_EQ(mc->endFrame, 8);
    std::vector<int> engineFrames;
    for (int i = 0; i < 12; ++i) {
        runtime.step();
        engineFrames.push_back(engine->currentFrame());
    }
    EXPECT_EQ(engineFrames.front(), 10);
    EXPECT_EQ(*std::max_element(engineFrames.begin(), engineFrames.end()), 18);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(mc->isPlay);
}

TEST_F(EngineClipTest, skeletonEventsReachTheWrapperAsNameOrRecord) {
    engine->skeleton = true;
    auto mc = MyMC::create(adapter);
    std::vector<Value> got;
    mc->addEvent(Value(Fn::make([&](const Value& v) { got.push_back(v); })));
    mc->addEvent(Value(Fn::make([&](const Value& v) { got.push_back(v); })));
    ASSERT_EQ(engine->skeletonListeners.size(), 1u) << "later calls only replace the function";
    engine->skeletonListeners[0](0, {"hit", "", 0});
    engine->skeletonListeners[0](0, {"say", "hello", 2});
    // Two events give two entries, not four: the second function took the place of the first. An
    // event with just a name arrives as plain text, and one with a string and a number arrives as
    // a record.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].toString(), "hit");
    EXPECT_EQ(got[1]["str"].toString(), "hello");
    EXPECT_EQ(got[1]["int"].toInt32(), 2);
}

}  // namespace
}  // namespace bundle_test
