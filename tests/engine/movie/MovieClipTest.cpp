// Engine clips bound to builder-made libraries: binding, labels and
// playback, the frame clock's pacing, the frame work's events, nested clips.
#include <cmath>
#include <limits>

#include "MovieClipFixture.h"
#include "engine/foundation/Util.h"
#include "engine/movie/LayerElements.h"
#include "platform/dyn/Array.h"

namespace {

using pf::test::KmcBuilder;

// A symbol "root" of `frames` frames of one image layer, a frame time of
// 33 ms, and a label "run" over frames 10 to 19.
KmcBuilder strip(int frames = 30) {
    KmcBuilder b("strip");
    b.symbol("root").frames(frames).frameTime(33).label("run", 10, 20).layer(
        {KmcBuilder::key("img_a").span(frames - 1).move(-1, 0)});
    return b;
}

// Changes a label inside the builder's symbol, so it has to run after the label was added and
// before load, which takes the builder's bytes.
void setLabelKey(KmcBuilder& b, std::string_view label, std::string_view key, pf::Value value) {
    b.symbol("root").value().get("frameLabels").get(label).set(key, std::move(value));
}

// ----- frame clock pacing -----

TEST_F(MovieClipFixture, atSixtyCallsASecondAThirtyThreeMsClipStepsOnTheFourthCallThenEverySecond) {
    // The clip's frame time of 33 ms is close to two calls of 16.7 ms, so after the first step a
    // frame lasts two calls. The first step comes at the fourth call, at 66.7 ms, and not at the
    // second.
    KmcBuilder b = strip();
    auto clip = KMovieClip::create(load(b));
    EXPECT_EQ(clip->currentFrame(), 0);
    clip->play();
    std::vector<int> frames;
    for (int i = 0; i < 8; ++i) {
        tick(1000.0 / 60);
        frames.push_back(clip->currentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 1, 1, 2, 2, 3}));
}

// A tick of 100 ms covers three frame times, but one call shows one frame at most. With the
// default noFastFrame the other two are dropped rather than saved up.
TEST_F(MovieClipFixture, atTenCallsASecondEveryCallStepsOneFrameAndOwedFramesAreForgotten) {
    KmcBuilder b = strip();
    auto clip = KMovieClip::create(load(b));
    clip->play();
    for (int i = 1; i <= 5; ++i) {
        tick(100);
        EXPECT_EQ(clip->currentFrame(), i);
    }
    // Back at 60 calls a second nothing was owed: a frame every second call.
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i) {
        tick(1000.0 / 60);
        frames.push_back(clip->currentFrame());
    }
    // Nothing is left from the slow stretch, so the first quick call does not step; the steps come
    // at the second and fourth calls, 33.3 ms apart.
    EXPECT_EQ(frames, (std::vector<int>{5, 6, 6, 7}));
}

// With noFastFrame off, the time that was not shown is remembered and paid back one frame a call.
TEST_F(MovieClipFixture, withoutNoFastFrameOwedFramesAreCaughtUpOnEveryCall) {
    KmcBuilder b = strip();
    auto clip = KMovieClip::create(load(b));
    clip->noFastFrame = false;
    clip->play();
    for (int i = 0; i < 3; ++i) tick(100);  // 9 frame times, 3 frames shown
    EXPECT_EQ(clip->currentFrame(), 3);
    std::vector<int> frames;
    for (int i = 0; i < 8; ++i) {
        tick(1000.0 / 60);
        frames.push_back(clip->currentFrame());
    }
    // After 300 ms nine frames are due and three are shown. The eight calls add 133 ms, or four
    // more due frames, so 13 are due in total. The clip is still catching up at 11, which is why
    // it steps on each call.
    EXPECT_EQ(frames, (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(MovieClipFixture, wallClockPacingWithoutAutoSkipIgnoresTheClockTime) {
    KmcBuilder b = strip();
    auto clip = KMovieClip::create(load(b));
    // This switch belongs to the class, not to the clip, so it must be set back at the end or
    // later tests would run with the other pacing.
    KMovieClip::isAutoSkip(false);
    clip->play();
    runtime.advance(20);
    // Calls the clip directly instead of through tick, so that the time passed in and the virtual
    // time can disagree. After 20 ms the frame time of 33 is not reached; after 40 it is, although
    // the second call claims just 1 ms.
    clip->advanceTime(5);  // the clock says 5 s; 20 ms have passed
    EXPECT_EQ(clip->currentFrame(), 0);
    runtime.advance(20);
    clip->advanceTime(0.001);
    EXPECT_EQ(clip->currentFrame(), 1);
    KMovieClip::isAutoSkip(true);
}

TEST_F(MovieClipFixture, aSecondClockCallInTheSameMillisecondAndPausedCallsDoNothing) {
    KmcBuilder b = strip();
    auto clip = KMovieClip::create(load(b));
    clip->play();
    tick(100);
    EXPECT_EQ(clip->currentFrame(), 1);
    // Advances the juggler without the runtime, so the virtual clock still shows the millisecond
    // of the last step, and the call is ignored despite its 0.1 s.
    juggler.advanceTime(0.1);
    EXPECT_EQ(clip->currentFrame(), 1);
    clip->pause(true);
    // Half a second passes while paused. If it counted, the short tick after the pause would step
    // to frame 2.
    for (int i = 0; i < 5; ++i) tick(100);
    clip->pause(false);
    tick(1000.0 / 60);
    EXPECT_EQ(clip->currentFrame(), 1);  // the paused time is not owed
}

TEST_F(MovieClipFixture, playAfterStopStepsOnTheFirstClockCall) {
    KmcBuilder b = strip();
    auto clip = KMovieClip::create(load(b));
    clip->play();
    tick(100);
    clip->stop();
    // Stopping takes the clip off the juggler, so the next tick does not reach it.
    EXPECT_FALSE(juggler.contains(clip.get()));
    tick(100);
    clip->play();
    // One millisecond is far below the frame time of 33, yet the clip steps: after a stop, play
    // does not make the viewer wait a full frame.
    tick(1);
    EXPECT_EQ(clip->currentFrame(), 2);
}

TEST_F(MovieClipFixture, aFastTimeScaleStillLeavesOneMillisecondPerFrame) {
    KmcBuilder b = strip();
    auto clip = KMovieClip::create(load(b));
    // 33 / 100 would be 0.33 ms; the frame time is held at a minimum of 1 ms. The tick of 16.7 ms
    // still moves the clip just one frame.
    clip->timeScale(100);  // 33 / 100 ms
    EXPECT_EQ(clip->frameTime(), 1);
    tick(1000.0 / 60);
    EXPECT_EQ(clip->currentFrame(), 1);
    // A scale of 0 is raised to 0.01 so that the division stays finite: 33 / 0.01 = 3300 ms.
    clip->timeScale(0);
    EXPECT_DOUBLE_EQ(clip->realTimeScale(), 0.01);
    EXPECT_EQ(clip->frameTime(), 3300);
}

// ----- labels and the end of a pass -----

struct LabelCase {
    const char* name;
    // Changes the strip before it is loaded; null leaves it as it is.
    std::function<void(KmcBuilder&)> edit;
    // Ignore the label's end and run to the symbol's last frame, passed on to gotoAndPlayLabel
    // like reverse.
    bool playToEnd;
    bool reverse;
    int ticks;
    std::vector<int> frames;  // after the jump, then after each tick
    // Counts completions of "run" only; those of an end label carry another name.
    int completions;
    // Compared with isLoopStop after the last tick, so it tells a label that has finished for good
    // from one that still loops.
    bool stoppedAtEnd;
};

class Labels : public MovieClipFixture, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(Labels, playTheirRangesByTheLoopRules) {
    const LabelCase& c = GetParam();
    KmcBuilder b = strip();
    // A second label of two frames, there for the row that names it as the end label.
    b.symbol("root").label("待机", 0, 2);
    if (c.edit) c.edit(b);
    auto clip = KMovieClip::create(load(b));
    record(*clip, {std::string(KMovieClip::EVENT_FRAME_COMPLETE)});
    // Keeps the jump out of the millisecond in which the clip was bound, because some calls act
    // once per millisecond.
    runtime.advance(1);
    pf::Value rec = clip->gotoAndPlayLabel("run", c.playToEnd, c.reverse);
    EXPECT_EQ(rec.get("begin").toInt32(), 10);
    std::vector<int> frames{clip->currentFrame()};
    for (int i = 0; i < c.ticks; ++i) {
        // 100 ms exceed the frame time, so each tick is one step and a row expects ticks + 1
        // frames.
        tick(100);
        frames.push_back(clip->currentFrame());
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(std::count(events.begin(), events.end(), "kframeComplete:run"), c.completions);
    EXPECT_EQ(clip->isLoopStop(), c.stoppedAtEnd);
}

// Lists frame numbers span by span with both ends included, counting down when the first is the
// larger: {19, 10} gives ten numbers and {19, 19} gives one.
std::vector<int> range(std::initializer_list<std::pair<int, int>> spans) {
    std::vector<int> out;
    for (auto [from, to] : spans)
        for (int f = from; from <= to ? f <= to : f >= to; from <= to ? ++f : --f) out.push_back(f);
    return out;
}

// A label's end is exclusive, so "run" shows 10 to 19 and then starts over at 10. With playToEnd
// it goes on to 29 before returning to 10. noLoop holds 19 and sets the loop stop. A loop of 0
// repeats without completing, three passes in 30 ticks. In reverse the pass starts at 19, ends at
// 10 and starts again at 19.
INSTANTIATE_TEST_SUITE_P(
    Table, Labels,
    ::testing::Values(
        LabelCase{"loops", nullptr, false, false, 12, range({{10, 19}, {10, 12}}), 1, false},
        LabelCase{"toTheEnd", nullptr, true, false, 21, range({{10, 29}, {10, 11}}), 1, false},
        LabelCase{"noLoop", [](KmcBuilder& b) { setLabelKey(b, "run", "noLoop", true); }, false, false, 12,
                  range({{10, 19}, {19, 19}, {19, 19}, {19, 19}}), 1, true},
        LabelCase{"loopTwoThenEndLabel",
                  [](KmcBuilder& b) {
                      // Two passes count as one completion, sent after the second; then the clip
                      // moves on to the label named by e_label.
                      setLabelKey(b, "run", "loop", 2);
                      setLabelKey(b, "run", "e_label", "待机");
                  },
                  false, false, 22, [] {
                      // Frames 10 to 19 twice, then the end label's 0 and 1, and 0 again because
                      // that label loops. These are 23 numbers for the jump and 22 ticks.
                      std::vector<int> v = range({{10, 19}, {10, 19}, {0, 1}, {0, 0}});
                      return v;
                  }(),
                  1, false},
        LabelCase{"loopZeroNeverCompletes", [](KmcBuilder& b) { setLabelKey(b, "run", "loop", 0); }, false, false,
                  30, range({{10, 19}, {10, 19}, {10, 19}, {10, 10}}), 0, false},
        LabelCase{"reverse", nullptr, false, true, 11, range({{19, 10}, {19, 18}}), 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Ranges that end at once: a symbol of no frames, or labels past the
// symbol's end. A completion listener (or an end label) that jumps into such
// a range again gets one completion per step, never a completion inside its
// own.
struct NoFramesCase {
    const char* name;
    std::function<void(KmcBuilder&)> edit;
    bool listenerReplays;  // else the end labels "gone" and "away" name each other
    // The expected count after binding: a missing, zero or NaN totalFrame is read as 1, while
    // labels outside the symbol leave its 30 frames unchanged.
    int totalFrame;
};

class NoFrames : public MovieClipFixture, public ::testing::WithParamInterface<NoFramesCase> {};

TEST_P(NoFrames, completeOncePerStepAndNeverInsideTheirOwnCompletion) {
    const NoFramesCase& c = GetParam();
    KmcBuilder b = strip();
    b.symbol("root").label("gone", 40, 45).label("away", 50, 55);
    // The two labels name each other as the next one, and both lie past frame 29. Followed
    // immediately, they would call each other without end.
    setLabelKey(b, "gone", "e_label", "away");
    setLabelKey(b, "away", "e_label", "gone");
    if (c.edit) c.edit(b);
    auto clip = KMovieClip::create(load(b));
    EXPECT_EQ(clip->totalFrame(), c.totalFrame);
    int depth = 0, deepest = 0, completions = 0;
    clip->addEventListener(KMovieClip::EVENT_FRAME_COMPLETE, [&](pf::gpu::Event&) {
        ++completions;
        // depth goes up on entry and down on exit, so deepest exceeds 1 exactly when a completion
        // is sent while the listener is still handling an earlier one.
        deepest = std::max(deepest, ++depth);
        // Jumps straight back into the empty range, the case that would recurse if the jump
        // completed at once.
        if (c.listenerReplays) clip->gotoAndPlayLabel("run");
        --depth;
    });
    runtime.advance(1);
    clip->gotoAndPlayLabel(c.listenerReplays ? "run" : "gone");
    for (int i = 0; i < 5; ++i) tick(100);
    EXPECT_EQ(deepest, 1);
    EXPECT_GE(completions, 1);
    // Six is one completion for the jump plus one for each of the five ticks.
    EXPECT_LE(completions, 6);
    EXPECT_FALSE(clip->isDispose());
}

// Four rows replay "run" from the listener; the last starts at "gone" and lets the end labels do
// the jumping. In labelPastTheEnd the label begins at 35 in a symbol of 30 frames.
INSTANTIATE_TEST_SUITE_P(
    Table, NoFrames,
    ::testing::Values(
        NoFramesCase{"noFrameCount",
                     [](KmcBuilder& b) { b.symbol("root").value().remove(pf::Value("totalFrame")); }, true, 1},
        NoFramesCase{"zeroFrames", [](KmcBuilder& b) { b.symbol("root").frames(0); }, true, 1},
        NoFramesCase{"nanFrames",
                     [](KmcBuilder& b) {
                         b.symbol("root").set("totalFrame", std::numeric_limits<double>::quiet_NaN());
                     },
                     true, 1},
        NoFramesCase{"labelPastTheEnd", [](KmcBuilder& b) { setLabelKey(b, "run", "begin", 35); }, true, 30},
        NoFramesCase{"endLabelsPastTheEnd", nullptr, false, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MovieClipFixture, anUnknownLabelPlaysTheWholeSymbolAndIsStillAnnounced) {
    KmcBuilder b = strip();
    auto clip = KMovieClip::create(load(b));
    record(*clip, {std::string(KMovieClip::EVENT_GOTOANDPLAYLABEL)});
    runtime.advance(1);
    // Null tells the caller that the label was not found, but the clip is running from frame 0 all
    // the same, and the event carries the name that was asked for.
    EXPECT_TRUE(clip->gotoAndPlayLabel("nowhere").isNull());
    EXPECT_EQ(clip->currentFrame(), 0);
    EXPECT_TRUE(clip->isPlay());
    EXPECT_EQ(events, (std::vector<std::string>{"gotoAndPlayLabel:nowhere"}));
}

TEST_F(MovieClipFixture, aLabelsTimeScaleMultipliesAndLeavingTheLabelResetsIt) {
    KmcBuilder b = strip();
    b.symbol("root").label("fast", 0, 5);
    setLabelKey(b, "fast", "timeScale", 2);
    auto clip = KMovieClip::create(load(b));
    // The clip's own scale and the label's are kept apart and multiplied: 0.5 × 2 = 1, so the
    // frame time is the plain 33 ms. Going to "run", which has no scale, brings back the clip's
    // 0.5.
    clip->timeScale(0.5);
    runtime.advance(1);
    clip->gotoAndPlayLabel("fast");
    EXPECT_DOUBLE_EQ(clip->realTimeScale(), 1);
    EXPECT_EQ(clip->frameTime(), 33);
    clip->gotoAndPlayLabel("run");
    EXPECT_DOUBLE_EQ(clip->realTimeScale(), 0.5);
}

// With completeDispose set, the end of a pass disposes the clip after the listeners have run. A
// listener that stops the clip must not prevent this, or one-shot clips would be left behind.
TEST_F(MovieClipFixture, completeDisposeDisposesEvenWhenTheListenerStops) {
    KmcBuilder b = strip();
    auto clip = KMovieClip::create(load(b));
    clip->completeDispose = true;
    int disposed = 0;
    clip->addEventListener(KMovieClip::EVENT_FRAME_COMPLETE, [&](pf::gpu::Event&) { clip->stop(); });
    clip->addEventListener(KMovieClip::EVENT_MC_DISPOSE, [&](pf::gpu::Event&) { ++disposed; });
    runtime.advance(1);
    clip->gotoAndPlayLabel("run");
    // The label has ten frames, so twelve ticks go past its end and also reach the clip after its
    // disposal.
    for (int i = 0; i < 12; ++i) tick(100);
    EXPECT_TRUE(clip->isDispose());
    EXPECT_EQ(disposed, 1);
    clip->dispose();
    EXPECT_EQ(disposed, 1);
}

TEST_F(MovieClipFixture, gotoAndStopLabelRightAfterAStopStillStops) {
    KmcBuilder b = strip();
    auto clip = KMovieClip::create(load(b));
    clip->play();
    tick(100);
    clip->stop();
    // The virtual time has not moved since the stop, so the jump falls in the same millisecond. It
    // must still change the frame, and must not put the clip back on the juggler.
    clip->gotoAndStopLabel("run");
    EXPECT_EQ(clip->currentFrame(), 10);
    EXPECT_FALSE(clip->isPlay());
    EXPECT_FALSE(juggler.contains(clip.get()));
}

// One row: the playing direction set by the label jump, the frame to start from, and the frame
// shown after prevFrame.
struct PrevCase {
    const char* name;
    bool reverse;
    int from;
    int shown;
};

class PrevFrame : public MovieClipFixture, public ::testing::WithParamInterface<PrevCase> {};

TEST_P(PrevFrame, movesOneFrameBackInEitherDirection) {
    const PrevCase& c = GetParam();
    KmcBuilder b = strip(12);
    // Without an end the label reaches to the symbol's last frame, so going back from 0 lands on
    // 11.
    b.symbol("root").label("all", 0);
    auto clip = KMovieClip::create(load(b));
    // Time moves on by a millisecond before each call, here and below, so that none is taken for a
    // repeat of the one before.
    runtime.advance(1);
    clip->gotoAndPlayLabel("all", false, c.reverse);
    runtime.advance(1);
    clip->gotoAndStop(c.from);
    EXPECT_EQ(clip->currentFrame(), c.from);
    runtime.advance(1);
    clip->prevFrame();
    EXPECT_EQ(clip->currentFrame(), c.shown);
}

// Playing in reverse does not turn the meaning of the previous frame: 5 goes to 4 either way, and
// 0 wraps to 11.
INSTANTIATE_TEST_SUITE_P(Table, PrevFrame,
                         ::testing::Values(PrevCase{"fromZero", false, 0, 11}, PrevCase{"fromOne", false, 1, 0},
                                           PrevCase{"reversedFromFive", true, 5, 4},
                                           PrevCase{"reversedFromZero", true, 0, 11}),
                         [](const auto& info) { return std::string(info.param.name); });

// No time passes in this test. A stop between two plays takes effect, as does the play after it;
// the repeated play changes nothing, and the clip stays on the juggler.
TEST_F(MovieClipFixture, playTwiceInOneMillisecondActsOnceAndStopThenPlayBothAct) {
    KmcBuilder b = strip();
    auto clip = KMovieClip::create(load(b));
    clip->play();
    clip->stop();
    EXPECT_FALSE(clip->isPlay());
    clip->play();
    EXPECT_TRUE(clip->isPlay());
    clip->play();
    EXPECT_TRUE(juggler.contains(clip.get()));
}

// ----- binding and the frame work -----

TEST_F(MovieClipFixture, theFirstComposedFrameIsAnnouncedAfterItsFrameWork) {
    KmcBuilder b = strip();
    b.symbol("root").area(0, "hit", 0, 0, 10, 10);
    KMovieClip::Options o;
    // Delays the first composition: the current frame is -1 until the clock calls, which gives the
    // test time to add listeners that still hear the events of frame 0.
    o.delayInit = true;
    auto clip = KMovieClip::create(load(b), "root", 1, o);
    EXPECT_EQ(clip->currentFrame(), -1);
    record(*clip, {"area", "kenterFrame", "EVENT_MC_FRAME_GET_WORKER_FIN", "EVENT_MC_INIT"});
    clip->play();
    tick(100);
    tick(100);
    // The first tick composes frame 0 and sends four events, with the area before the frame event
    // and the initialisation last. The second tick reaches frame 1, which has no area, and sends
    // kenterFrame alone.
    EXPECT_EQ(events, (std::vector<std::string>{"area", "kenterFrame", "EVENT_MC_FRAME_GET_WORKER_FIN",
                                                "EVENT_MC_INIT", "kenterFrame"}));
    // The area of frame 0 is still there after the step to frame 1, which sent no area event.
    ASSERT_TRUE(clip->getCurrArea().isArray());
}

TEST_F(MovieClipFixture, bindingComposesFrameZeroWithTheLayersElements) {
    KmcBuilder b("lib");
    // Two layers: an image that lasts for both frames, and a nested clip in frame 0 followed by an
    // empty record in frame 1. The layer's index becomes the element's img_depth.
    b.symbol("root").frames(2).layer({KmcBuilder::key("img_a").at(3, 4).name("hero").span(1)}).layer(
        {KmcBuilder::key("inner").at(10, 0), KmcBuilder::empty()});
    b.symbol("inner").frames(3).layer({KmcBuilder::key("img_b").span(2)});
    auto clip = KMovieClip::create(load(b));
    ASSERT_EQ(clip->numChildren(), 2);
    auto* img = dynamic_cast<KImage*>(clip->getChildAt(0).get());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->name(), "hero");
    EXPECT_EQ(img->x(), 3);
    EXPECT_EQ(img->img_depth(), 0);
    auto* inner = dynamic_cast<KMovieClip*>(clip->getChildAt(1).get());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->mcName(), "inner");
    EXPECT_EQ(inner->img_depth(), 1);
    EXPECT_EQ(inner->displaySrcLibName(), "inner");
    // The empty record of frame 1 takes the nested clip away.
    runtime.advance(1);
    clip->gotoAndStop(1);
    EXPECT_EQ(clip->numChildren(), 1);
}

TEST_F(MovieClipFixture, aNestedClipWithItsParentsFrameTimeAdvancesOnceAParentFrameOffTheClock) {
    KmcBuilder b("lib");
    // Parent and nested clip share the frame time of 33 ms. In that case the parent moves the
    // nested clip along, and the juggler does not hold it.
    b.symbol("root").frames(10).frameTime(33).layer({KmcBuilder::key("inner").span(9)});
    b.symbol("inner").frames(10).frameTime(33).layer({KmcBuilder::key("img_b").span(9).move(-1, 0)});
    auto clip = KMovieClip::create(load(b));
    auto* inner = dynamic_cast<KMovieClip*>(clip->getChildAt(0).get());
    ASSERT_NE(inner, nullptr);
    clip->play();
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i) {
        tick(100);
        frames.push_back(inner->currentFrame());
    }
    EXPECT_FALSE(juggler.contains(inner));
    // The parent shows 1, 2, 3 and 4 after these ticks. The nested clip is one behind because it
    // starts at 0 in the parent's first step.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3}));
}

// Neither a symbol name the library lacks nor a null library throws. The clip exists without a
// symbol or children, and its scale and direction have their usual value of 1.
TEST_F(MovieClipFixture, aMissingSymbolLogsAndAnEmptyClipShowsNothing) {
    KmcBuilder b = strip();
    auto clip = KMovieClip::create(load(b), "ghost");
    EXPECT_TRUE(clip->mcObj().isNull());
    EXPECT_EQ(clip->numChildren(), 0);
    auto empty = KMovieClip::create(pf::Value::null());
    EXPECT_EQ(empty->scale(), 1);
    EXPECT_EQ(empty->direction(), 1);
    // A clip that was never bound is listed like any other, so disposeAll reaches it too.
    EXPECT_NE(std::find(KMovieClip::memoryDebugCatch().begin(), KMovieClip::memoryDebugCatch().end(), empty.get()),
              KMovieClip::memoryDebugCatch().end());
    KMovieClip::disposeAll();
    EXPECT_TRUE(empty->isDispose());
}

TEST_F(MovieClipFixture, theEngineMovieFactoryMakesClipsOfFrameSymbols) {
    // The factory has to be registered before Util::newMovieDisplay is asked for a display.
    KMovieClip::registerClass();
    KmcBuilder b = strip();
    pf::Value made = Util::newMovieDisplay(load(b));
    std::shared_ptr<KMovieClip> clip = made.asHost<KMovieClip>();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->mcName(), "root");
    EXPECT_EQ(clip->currentFrame(), 0);
}

TEST_F(MovieClipFixture, scaleComposesLibraryScaleFactorJScaleAndDirection) {
    KmcBuilder b = strip();
    KMovieClip::Options o;
    o.set_libScale = 1.5;
    auto clip = KMovieClip::create(load(b), "root", 1, o);
    int resized = 0;
    clip->addEventListener(KMovieClip::EVENT_RESIZE, [&](pf::gpu::Event&) { ++resized; });
    clip->scale(2);
    clip->jScale(0.5);
    clip->direction(-1);
    // The factors multiply: 1.5 × 2 × 0.5 = 1.5. The direction signs scaleX alone; scaleY and
    // realScale stay positive.
    EXPECT_DOUBLE_EQ(clip->scaleX(), -1.5);
    EXPECT_DOUBLE_EQ(clip->scaleY(), 1.5);
    EXPECT_DOUBLE_EQ(clip->realScale(), 1.5);
    clip->turnDirection();
    EXPECT_DOUBLE_EQ(clip->scaleX(), 1.5);
    // Four calls changed the clip, but two resize events were sent.
    EXPECT_EQ(resized, 2);
}

TEST_F(MovieClipFixture, withoutAGivenLibraryScaleTheStageHeightOverTheDesignHeightIsTaken) {
    // The stage height is shared by the whole program, so it is saved here and put back at the
    // end.
    const double savedH = Util::stageH;
    Util::stageH = 640;
    KmcBuilder b = strip();
    b.symbol("tall").frames(1).set("screenH", 768).layer({KmcBuilder::key("img_a")});
    b.symbol("broken").frames(1).set("screenH", 0).layer({KmcBuilder::key("img_a")});
    const pf::Value lib = load(b);
    KMovieClip::Options o;
    // NaN means that no library scale was given, so the clip works it out: 640 / 768 = 0.833 for
    // "tall". A missing or zero screenH gives 1, which also avoids dividing by 0.
    o.set_libScale = std::numeric_limits<double>::quiet_NaN();
    EXPECT_DOUBLE_EQ(KMovieClip::create(lib, "tall", 1, o)->getLibScale(), 640.0 / 768);
    EXPECT_EQ(KMovieClip::create(lib, "root", 1, o)->getLibScale(), 1);    // no design height
    EXPECT_EQ(KMovieClip::create(lib, "broken", 1, o)->getLibScale(), 1);  // none above 0
    Util::stageH = savedH;
}

TEST_F(MovieClipFixture, disposeSendsOneEventEvenWhenAListenerThrows) {
    KmcBuilder b = strip();
    auto clip = KMovieClip::create(load(b));
    clip->play();
    int calls = 0;
    clip->addEventListener(KMovieClip::EVENT_MC_DISPOSE, [&](pf::gpu::Event&) {
        ++calls;
        throw std::runtime_error("boom");
    });
    // The listener's exception must not leave dispose, nor cut it short: the children are gone and
    // the clip is off the juggler afterwards. The second call sends no further event.
    clip->dispose();
    clip->dispose();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(clip->numChildren(), 0);
    EXPECT_FALSE(juggler.contains(clip.get()));
}

}  // namespace
