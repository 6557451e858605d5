// The lesson animations whose figure follows the lesson player: the synced
// clip on its own, the timelines' data, and the real modules 01单韵母a and
// 02单韵母o in the real player, stepped frame by frame through play, pause,
// seek and replay, with the published frame and every synced clip checked on
// every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "LessonPlayerFixture.h"
#include "Pinyin.h"
#include "lessons/LessonArt.h"
#include "lessons/LessonMainTimeline.h"
#include "lessons/LessonTimelines.h"
#include "lessons/SyncedClip.h"
#include "platform/classic/Stage.h"
#include "platform/classic/TextField.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"

namespace {

using namespace lesson_test;
using lessons::LessonTimeline;
using pf::Value;

// The result of the lookup is dereferenced unchecked, so the name must be exactly that of a known
// timeline.
const LessonTimeline& lessonA() { return *lessons::findLessonTimeline("01单韵母a"); }
const LessonTimeline& lessonO() { return *lessons::findLessonTimeline("02单韵母o"); }

// ----- the synced clip on a plain stage -----

class SyncedClipTest : public ::testing::Test {
protected:
    static constexpr const char* kKey = "__symbol_1__currentFrame";
    // Time passes only when a test calls step, so each count of frames is exact. The runtime is
    // declared before the stage because the stage is created from it.
    pf::Runtime runtime{std::make_shared<pf::VirtualClock>()};
    std::shared_ptr<pf::classic::Stage> stage = pf::classic::Stage::create(runtime);
    // The movie and the part have a single frame each and cannot move by themselves; whatever
    // changes in these tests comes from the synced clip.
    std::shared_ptr<pf::classic::MovieClip> movie = std::make_shared<pf::classic::MovieClip>(1);
    std::shared_ptr<pf::classic::MovieClip> part = std::make_shared<pf::classic::MovieClip>(1);

    // A clip of 10 frames beginning at 3, in a part inside the movie.
    std::shared_ptr<lessons::SyncedClip> clip(int first = 3, int frames = 10) {
        // With the defaults the clip covers the published frames 3 to 12, and its own frame is
        // published - 3 + 1.
        auto c = std::make_shared<lessons::SyncedClip>(kKey, first, frames);
        part->addChild(c);
        return c;
    }
    void SetUp() override {
        movie->addChild(part);
        stage->addChild(movie);
    }
};

TEST_F(SyncedClipTest, goesToThePublishedFramesOwnFrameAndHoldsItToItsFrames) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::optional<Value> published;  // none: never set
        int frame;
    };
    // A number gives published - 3 + 1, held to 1..10: 4 gives 2, 40 gives 38 and so 10, 2 gives 0
    // and so 1. Anything that is not a usable number leaves the clip on frame 1; the text "12" is
    // not converted, or it would give 10. The case without a value comes first, because the later
    // resets assign an empty value, which need not equal a key that was never set.
    const Case cases[] = {
        {"never set", std::nullopt, 1},
        {"null", Value::null(), 1},
        {"not a number", Value("12"), 1},
        {"NaN", Value(nan), 1},
        {"its first frame", Value(3), 1},
        {"one on", Value(4), 2},
        {"its last frame", Value(12), 10},
        // 0 is a value: target -2, held to the first frame.
        {"zero", Value(0), 1},
        {"one below", Value(2), 1},
        {"past its span", Value(40), 10},
    };
    for (const Case& c : cases) {
        auto sync = clip();
        if (c.published) movie->setProperty(kKey, *c.published);
        runtime.step(1);  // frame 1 records its first frame and syncs
        EXPECT_EQ(sync->getProperty(lessons::kSymbolFirstFrame).toNumber(), 3) << c.what;
        // A clip running by itself would be three frames further on now, so these steps tell
        // holding from merely starting on the right frame.
        runtime.step(3);  // and every frame after holds it there
        EXPECT_EQ(sync->currentFrame(), c.frame) << c.what;
        // The clip is held by being put back on its frame, not by being stopped; it counts as
        // playing throughout.
        EXPECT_TRUE(sync->isPlaying()) << c.what;
        // Clip and value are both taken away, so the next case begins with a fresh clip and
        // nothing left from this one.
        part->removeChild(sync.get());
        movie->setProperty(kKey, Value());
    }
}

TEST_F(SyncedClipTest, runsHoldsAndJumpsWithThePublishedFrame) {
    auto sync = clip(3, 10);
    std::vector<int> frames;
    // Rises 3..6, holds 6, jumps to 10, rises to 12 and holds on the last frame.
    for (int v : {3, 4, 5, 6, 6, 6, 10, 11, 12, 12, 12}) {
        // The value is set before the step, since the clip reads it while the frame runs. The same
        // step must already show it: 6 gives frame 4, and the jump to 10 gives frame 8 at once.
        movie->setProperty(kKey, v);
        runtime.step(1);
        frames.push_back(sync->currentFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 4, 4, 8, 9, 10, 10, 10}));
}

TEST_F(SyncedClipTest, offAMoviesTreeOrWithoutAParentItPlaysOnByItself) {
    // No root that is a timeline: the part's container is a plain sprite on no stage.
    auto loose = std::make_shared<pf::classic::Sprite>();
    auto sync = std::make_shared<lessons::SyncedClip>(kKey, 3, 10);
    loose->addChild(sync);
    // If the clip followed this value it would stand on 8 - 3 + 1 = 6. It counts its own four
    // ticks instead, and records no first frame either.
    loose->setProperty(kKey, 8);
    for (int i = 0; i < 4; ++i) sync->advanceTimeline();
    EXPECT_EQ(sync->currentFrame(), 4);
    EXPECT_FALSE(sync->hasProperty(lessons::kSymbolFirstFrame));
    // Alone, it is its own root but has no parent.
    auto alone = std::make_shared<lessons::SyncedClip>(kKey, 3, 10);
    alone->setProperty(kKey, 8);
    for (int i = 0; i < 3; ++i) alone->advanceTimeline();
    EXPECT_EQ(alone->currentFrame(), 3);
    // Placed under a movie root off the stage, it follows that root.
    auto movieOff = std::make_shared<pf::classic::MovieClip>(1);
    // The mark as movie root is what makes a timeline count here, not being on the stage. The clip
    // stood on 3 and would reach 4 by itself; 6 shows that it now follows the value 8.
    movieOff->setMovieRoot(true);
    movieOff->addChild(alone);
    movieOff->setProperty(kKey, 8);
    alone->advanceTimeline();
    EXPECT_EQ(alone->currentFrame(), 6);
}

// ----- the timelines' data -----

TEST(LessonTimelineData, publishesEveryRunOfBothMovies) {
    // Each run's first and last main frame with its value.
    const std::vector<std::pair<int, int>> a = {
        {3851, 0},   {3852, 1},   {4069, 218}, {4070, 218}, {4142, 218}, {4143, 219}, {4266, 342},
        {4267, 342}, {4340, 342}, {4341, 343}, {4480, 482}, {4481, 482}, {4555, 482}, {4556, 483},
        {4679, 606}, {4680, 606}, {4752, 606}, {4753, 607}, {4814, 668}, {4815, 668}, {4893, 668},
        {4000, 149}};
    // Here the value leaps twice: from 337 to 341 between main frames 4436 and 4437, and from 487
    // to 497 between 4659 and 4660. Elsewhere it rises by one a frame or holds.
    const std::vector<std::pair<int, int>> o = {
        {3950, 0},   {4171, 221}, {4172, 221}, {4245, 221}, {4246, 222}, {4361, 337}, {4362, 337},
        {4436, 337}, {4437, 341}, {4449, 353}, {4450, 354}, {4583, 487}, {4584, 487}, {4659, 487},
        {4660, 497}, {4771, 608}, {4772, 608}, {4845, 608}, {4846, 609}, {4978, 741}, {4979, 742}};
    for (const auto& [timeline, points] : {std::pair{&lessonA(), a}, std::pair{&lessonO(), o}})
        for (const auto& [frame, value] : points) EXPECT_EQ(timeline->valueAt(frame), value) << frame;

    // What is expected of a whole timeline: the scripted range, the number of frames with a value,
    // the runs, the figure's length, and the values that the leaps pass over.
    struct Expect {
        const LessonTimeline* t;
        int first, last, scripts, runs, figure;
        std::set<int> never;
    };
    // The figure has one frame more than the highest value, since values begin at 0: 668 gives 669
    // and 742 gives 743. The skipped values are 338 to 340 and 488 to 496, those inside the two
    // leaps.
    const Expect expects[] = {
        {&lessonA(), 3851, 4893, 1043, 10, 669, {}},
        {&lessonO(), 3950, 4979, 1030, 9, 743, {338, 339, 340, 488, 489, 490, 491, 492, 493, 494, 495, 496}},
    };
    for (const Expect& e : expects) {
        const LessonTimeline& t = *e.t;
        EXPECT_EQ(t.firstScriptedFrame(), e.first);
        EXPECT_EQ(t.lastScriptedFrame(), e.last);
        EXPECT_EQ(static_cast<int>(t.runs.size()), e.runs);
        EXPECT_EQ(t.figureFrames(), e.figure);
        EXPECT_GE(t.totalFrames, e.last);
        // Just outside the range there is no value at all, which differs from the value 0 on its
        // first frame.
        EXPECT_FALSE(t.valueAt(e.first - 1));
        EXPECT_FALSE(t.valueAt(e.last + 1));
        int scripts = 0;
        std::set<int> published;
        std::optional<int> before;
        for (int f = 1; f <= t.totalFrames; ++f) {
            const auto v = t.valueAt(f);
            if (!v) continue;
            ++scripts;
            published.insert(*v);
            if (before) {
                EXPECT_GE(*v, *before) << t.animation << " " << f;  // never falls
            }
            before = v;
        }
        // The count equals last - first + 1, for instance 4893 - 3851 + 1 = 1043, so the range has
        // no frame without a value.
        EXPECT_EQ(scripts, e.scripts) << t.animation;
        // Walks the figure's frames and not the main ones: each value must have been published at
        // some point, except those named as skipped, which must not appear even once.
        for (int v = 0; v < e.figure; ++v) EXPECT_EQ(published.count(v), e.never.count(v) ? 0u : 1u) << v;
    }
}

TEST(LessonMainTimelineTest, publishesOnArrivalOnlyWithinAMoviesTree) {
    const std::string key(lessonA().key);
    auto movie = std::make_shared<lessons::LessonMainTimeline>(lessonA());
    EXPECT_EQ(movie->totalFrames(), lessonA().totalFrames);
    // Not part of any movie's display tree: its scripts write nothing.
    movie->gotoAndStop(3851);
    EXPECT_FALSE(movie->hasProperty(key));
    // As the root of a loaded movie it publishes on every arrival, and only then.
    movie->setMovieRoot(true);
    movie->gotoAndStop(3852);
    EXPECT_EQ(movie->getProperty(key).toNumber(), 1);
    movie->gotoAndStop(4000);
    EXPECT_EQ(movie->getProperty(key).toNumber(), 149);
    // 2000 and 4900 lie before and after the range 3851 to 4893. Arriving there writes nothing, so
    // the 149 of frame 4000 stays instead of being cleared.
    movie->gotoAndStop(2000);
    movie->gotoAndStop(4900);
    EXPECT_EQ(movie->getProperty(key).toNumber(), 149);
    // Going back to the first scripted frame writes 0 over the larger value: the movie publishes
    // what belongs to the frame, not the highest value so far.
    movie->gotoAndStop(3851);
    EXPECT_EQ(movie->getProperty(key).toNumber(), 0);
    EXPECT_FALSE(movie->isPlaying());
}

TEST(LessonTimelineData, clipsOfEachPartSymbolTileOneRange) {
    // First and last published frame covered by each part symbol. Both lessons cover the same
    // ranges and differ only in where they are cut into clips, 20 in one and 21 in the other.
    const std::map<int, std::pair<int, int>> ranges = {{41, {27, 108}}, {42, {19, 240}}, {43, {11, 359}}, {44, {3, 510}}};
    for (const LessonTimeline* t : {&lessonA(), &lessonO()}) {
        std::map<int, int> next;
        int frames = 0;
        for (const auto& row : t->clips) {
            // The first clip of a part must begin where its range does, and each later one right
            // after the clip before it. A gap would leave the figure without that part, an overlap
            // would show it twice. Rows of different parts may be mixed, but those of one part
            // must be in rising order.
            const int expected = next.count(row.partSymbol) ? next[row.partSymbol] : ranges.at(row.partSymbol).first;
            EXPECT_EQ(row.firstFrame, expected) << t->animation << " " << row.partSymbol;
            next[row.partSymbol] = row.firstFrame + row.frames;
            frames += row.frames;
        }
        for (const auto& [part, range] : ranges) EXPECT_EQ(next[part], range.second + 1) << part;
        // The lengths of the four ranges added up: 82 + 222 + 349 + 508.
        EXPECT_EQ(frames, 1161);
    }
    EXPECT_EQ(lessonA().clips.size(), 20u);
    EXPECT_EQ(lessonO().clips.size(), 21u);
}

// ----- the real modules in the real player -----

class LessonTimelineTest : public LessonPlayerFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        LessonPlayerFixture::SetUp();
        // The built modules go into the package folder under the very names the tests are
        // parameterised with, after the base set-up and before a player asks for them.
        dir.write("app/assets/01单韵母a.swf", moduleBytes(PF_LESSON_MOVIE_01A));
        dir.write("app/assets/02单韵母o.swf", moduleBytes(PF_LESSON_MOVIE_02O));
    }
    static std::string moduleBytes(const char* path) {
        // Built from a pair of iterators, so that zero bytes inside the module do not cut it
        // short.
        const auto b = pf::test::BuiltFile::read(path);
        return std::string(b.begin(), b.end());
    }
    const LessonTimeline& timeline() const { return *lessons::findLessonTimeline(GetParam()); }

    std::shared_ptr<View_Animate> open() {
        auto view = lessonStep(GetParam());
        // A function that returns a value cannot use a fatal assertion, so a missing movie is only
        // noted here; tests that would dereference it straight away assert it again.
        EXPECT_TRUE(view->mc);
        return view;
    }
    std::optional<int> published(const View_Animate& view) const {
        const std::string key(timeline().key);
        // An absent key is kept apart from a published 0, which is the real value of the first
        // scripted frame.
        if (!view.mc->hasProperty(key)) return std::nullopt;
        return view.mc->getProperty(key).toInt32();
    }
    pf::classic::MovieClip* child(pf::classic::DisplayObject* parent, const std::string& name) const {
        // A null parent, or one that is no container, gives null. Lookups can therefore be nested
        // without checking each level, as syncedClip does from movie to figure to part to clip.
        auto* c = parent ? dynamic_cast<pf::classic::DisplayObjectContainer*>(parent) : nullptr;
        return c ? dynamic_cast<pf::classic::MovieClip*>(c->getChildByName(name)) : nullptr;
    }
    pf::classic::MovieClip* syncedClip(const View_Animate& view, int part, int first) const {
        auto* figure = child(view.mc.get(), lessons::symbolName(lessons::kFigureSymbol));
        return child(child(figure, lessons::symbolName(part)), lessons::syncedClipName(first));
    }

    // The movie as it must stand after a frame, given what was published
    // last (`last`, none while nothing was): the published frame, and on the
    // figure every synced clip whose span holds it on its matching frame,
    // and none of the others.
    void expectInStep(const View_Animate& view, std::optional<int> last, const std::string& where) {
        const int frame = view.mc->currentFrame();
        // Outside the scripted range the last published value must still stand, so the caller
        // carries it along in `last`. On a scripted frame the frame's own value counts.
        const std::optional<int> value = timeline().valueAt(frame) ? timeline().valueAt(frame) : last;
        ASSERT_EQ(published(view), value) << where << " at main frame " << frame;
        auto* figure = child(view.mc.get(), lessons::symbolName(lessons::kFigureSymbol));
        // The figure is on the stage on exactly the scripted frames. Past this check a figure also
        // means that `value` is set, which the lines below rely on.
        ASSERT_EQ(figure != nullptr, timeline().valueAt(frame).has_value()) << where << " " << frame;
        if (!figure) return;
        // Published values count from 0 and the figure's frames from 1, so value 0 stands on frame
        // 1.
        ASSERT_EQ(figure->currentFrame(), *value + 1) << where << " " << frame;
        for (const auto& row : timeline().clips) {
            auto* clip = syncedClip(view, row.partSymbol, row.firstFrame);
            // A span includes its first frame and ends before first + frames. Clips that meet end
            // to end therefore never both claim a value, and the one that has ended must be gone.
            const bool inSpan = *value >= row.firstFrame && *value < row.firstFrame + row.frames;
            ASSERT_EQ(clip != nullptr, inSpan) << where << " " << frame << " clip " << row.partSymbol << "/" << row.firstFrame;
            if (clip) {
                // For example, value 225 on the clip that begins at 26 gives frame 225 - 26 + 1 =
                // 200.
                ASSERT_EQ(clip->currentFrame(), *value - row.firstFrame + 1)
                    << where << " main frame " << frame << " clip " << row.partSymbol << "/" << row.firstFrame;
            }
        }
    }
    // Seeks as the player does (go to the frame and stop), lets one frame run
    // and checks the movie.
    void seek(View_Animate& view, int frame, std::optional<int>& last) {
        // The control is paused as well as the movie, so that both agree and a later clickPlay
        // resumes from the frame sought.
        view.con->clickStop();
        view.mc->gotoAndStop(frame);
        step();
        // Updated only on a scripted frame; elsewhere the older value is what the movie must still
        // hold. The caller's variable is changed, so a chain of seeks keeps its history.
        if (auto v = timeline().valueAt(frame)) last = v;
        // A fatal assertion leaves only the function it stands in, so the result is checked here
        // and again by each caller; otherwise a test would run on after a failed seek.
        ASSERT_NO_FATAL_FAILURE(expectInStep(view, last, "seek"));
    }
    int clipFrame(const View_Animate& view, int part, int first) const {
        auto* clip = syncedClip(view, part, first);
        // 0 stands for a clip that is not there, as the frames of a clip count from 1.
        return clip ? clip->currentFrame() : 0;
    }
};

TEST_P(LessonTimelineTest, playedFromTheStartEveryFramePublishesItsValueAndEveryClipFollows) {
    auto view = open();
    ASSERT_TRUE(view->mc);
    const LessonTimeline& t = timeline();
    EXPECT_EQ(view->mc->className(), t.animation);
    EXPECT_EQ(view->mc->totalFrames(), t.totalFrames);
    EXPECT_TRUE(view->mc->isMovieRoot());
    std::optional<int> last;
    step();  // the movie shows its frame 1
    int frame = view->mc->currentFrame();
    while (frame < t.totalFrames) {
        step();
        const int now = view->mc->currentFrame();
        // The checks below are made once a tick. If the movie skipped a frame, that frame would go
        // unseen, so the step must be exactly one.
        ASSERT_EQ(now, frame + 1) << "one frame a tick";
        frame = now;
        if (auto v = t.valueAt(frame)) last = v;
        ASSERT_NO_FATAL_FAILURE(expectInStep(*view, last, "play"));
        // The frame just before the range is the last moment at which the key must still be
        // absent, after thousands of frames played.
        if (frame == t.firstScriptedFrame() - 1) {
            EXPECT_FALSE(published(*view)) << "absent before the range";
        }
    }
    // The end is reported once; the last value stands.
    step(3);
    EXPECT_EQ(completions, std::vector<int>{0});
    EXPECT_EQ(published(*view), t.valueAt(t.lastScriptedFrame()));
}

TEST_P(LessonTimelineTest, pausedTheClipsStandAndPlayedAgainTheyGoOnWithTheMovie) {
    auto view = open();
    std::optional<int> last;
    const LessonTimeline& t = timeline();
    // In a rising run, then in a holding one.
    for (int frame : {t.firstScriptedFrame() + 40, t.runs[1].firstFrame + 10}) {
        ASSERT_NO_FATAL_FAILURE(seek(*view, frame, last));
        view->con->clickPlay();
        step(3);
        view->con->clickStop();
        ASSERT_FALSE(view->con->isPlaying);
        const int paused = view->mc->currentFrame();
        // Three steps after playing from the frame sought must move the movie by exactly three;
        // the pause then takes effect without a further frame.
        ASSERT_EQ(paused, frame + 3);
        last = t.valueAt(paused);
        for (int i = 0; i < 20; ++i) {
            // The runtime goes on while the movie stands. A clip that kept its own time would
            // drift away from the value within these 20 steps.
            step();
            ASSERT_EQ(view->mc->currentFrame(), paused);
            ASSERT_NO_FATAL_FAILURE(expectInStep(*view, last, "paused"));
        }
        view->con->clickPlay();
        for (int i = 0; i < 30; ++i) {
            step();
            ASSERT_EQ(view->mc->currentFrame(), paused + i + 1);
            // Assigned without a check, since both starting points leave enough room for 33 frames
            // inside the range. In the holding run, such as 4070 to 4142, the main frame moves
            // while value and clips stay where they are.
            last = t.valueAt(view->mc->currentFrame());
            ASSERT_NO_FATAL_FAILURE(expectInStep(*view, last, "played again"));
        }
    }
    // The bar's own button pauses as well.
    click(kPlayPauseX);
    ASSERT_FALSE(view->con->isPlaying);
    const int paused = view->mc->currentFrame();
    step(10);
    EXPECT_EQ(view->mc->currentFrame(), paused);
    ASSERT_NO_FATAL_FAILURE(expectInStep(*view, t.valueAt(paused), "paused by the button"));
}

TEST_P(LessonTimelineTest, seeksPublishTheirFrameAtOnceAndTheClipsJumpThere) {
    auto view = open();
    std::optional<int> last;
    const LessonTimeline& t = timeline();
    // Before the range nothing is published, however the movie is moved.
    seek(*view, 200, last);
    seek(*view, t.firstScriptedFrame() - 1, last);
    EXPECT_FALSE(published(*view));
    // Every run's first and last frame, forwards and then backwards.
    std::vector<int> frames;
    // The ends of the runs are where rising changes to holding or leaps, so an error of one frame
    // in the data or in the clips shows there.
    for (const auto& run : t.runs) frames.insert(frames.end(), {run.firstFrame, run.lastFrame});
    for (int f : frames) seek(*view, f, last);
    // Backwards the values fall, which does not happen in play; the clips must jump back and those
    // already ended must return.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) seek(*view, *it, last);
    // A seek after the range and one back before it leave the last value.
    seek(*view, t.lastScriptedFrame(), last);
    // Five frames from the end lies after the range. The figure is gone there, but the value of
    // the last scripted frame remains, and it also survives the seek to 2000 below.
    seek(*view, t.totalFrames - 5, last);
    EXPECT_EQ(published(*view), t.valueAt(t.lastScriptedFrame()));
    seek(*view, 2000, last);
    EXPECT_EQ(published(*view), t.valueAt(t.lastScriptedFrame()));
    // Seeks on the bar, which then plays on.
    for (double f : {0.8, 0.9, 0.85}) {
        click(trackAt(f));
        ASSERT_TRUE(view->con->isPlaying);
        for (int i = 0; i < 5; ++i) {
            // The check comes before the step, so the state right after the click is tested too,
            // and then four more frames of the movie playing on.
            if (auto v = t.valueAt(view->mc->currentFrame())) last = v;
            ASSERT_NO_FATAL_FAILURE(expectInStep(*view, last, "bar seek"));
            step();
        }
    }
}

TEST_P(LessonTimelineTest, replayedFromTheStartTheFigureFollowsAgainAndANewMovieStartsWithoutTheKey) {
    auto view = open();
    std::optional<int> last;
    const LessonTimeline& t = timeline();
    // Leaves a value near the top of the range behind, so that the replay has something old to
    // replace.
    seek(*view, t.lastScriptedFrame() - 3, last);
    // Back to the start and played: nothing new until the range begins again.
    seek(*view, 1, last);
    view->con->clickPlay();
    step();
    seek(*view, t.firstScriptedFrame() - 20, last);
    view->con->clickPlay();
    // The first 19 of these frames still lie before the range and keep the old value; the 20th is
    // the first scripted frame and brings the value down to 0.
    for (int i = 0; i < 80; ++i) {
        step();
        if (auto v = t.valueAt(view->mc->currentFrame())) last = v;
        ASSERT_NO_FATAL_FAILURE(expectInStep(*view, last, "replay"));
    }
    // The seek was to 20 frames before the range and 80 frames were played, so the movie is 60
    // past the first scripted frame, within the first rise of one a frame.
    EXPECT_EQ(published(*view), 60);
    // A new movie of the same animation has no published frame.
    view->destroyF();
    // The published value belongs to the movie object, so a second movie starts without it even
    // though the first one had reached 60.
    auto again = open();
    step(5);
    EXPECT_FALSE(published(*again));
}

TEST_P(LessonTimelineTest, clipsStandOnTheFramesThatTheHeldAndJumpedValuesGive) {
    auto view = open();
    std::optional<int> last;
    // Names a clip by its part symbol and the published frame it begins at, with the frame of its
    // own on which it must stand.
    struct Clip {
        int part, first, frame;
    };
    struct Spot {
        int mainFrame;
        int value;
        std::vector<Clip> clips;
    };
    // Written out as plain numbers, so they do not depend on the arithmetic in expectInStep. Some
    // spots lie on either side of a change of clip: at 4577 the value 504 is frame 479 of the clip
    // from 26, and at 4578 the value 505 is frame 1 of the next clip.
    const std::map<std::string, std::vector<Spot>> spots = {
        {"01单韵母a",
         {{3878, 27, {{41, 27, 1}, {42, 27, 1}, {43, 26, 2}, {44, 26, 2}}},
          {4100, 218, {{42, 42, 177}, {43, 34, 185}, {44, 26, 193}}},
          {4149, 225, {{44, 26, 200}}},
          {4300, 342, {{43, 34, 309}, {44, 26, 317}}},
          {4500, 482, {{44, 26, 457}}},
          {4577, 504, {{44, 26, 479}}},
          {4578, 505, {{44, 505, 1}}}}},
        {"02单韵母o",
         {{3986, 36, {{42, 34, 3}}},
          {3987, 37, {{42, 37, 1}}},
          {4200, 221, {{42, 42, 180}, {43, 34, 188}, {44, 26, 196}}},
          {4400, 337, {{43, 34, 304}, {44, 26, 312}}},
          {4600, 487, {{44, 26, 462}}}}},
    };
    for (const Spot& s : spots.at(GetParam())) {
        ASSERT_NO_FATAL_FAILURE(seek(*view, s.mainFrame, last));
        EXPECT_EQ(published(*view), s.value) << s.mainFrame;
        for (const Clip& c : s.clips) EXPECT_EQ(clipFrame(*view, c.part, c.first), c.frame) << s.mainFrame << " " << c.part;
    }
    if (std::string(GetParam()) != "02单韵母o") return;
    // Played across its jumps, the clips move on several frames in one tick.
    struct Jump {
        int from, part, first, before, after;
    };
    // Main frame 4436 to 4437 takes the value from 337 to 341, so the clip beginning at 34 goes
    // from 304 to 308. From 4659 to 4660 the value rises by 10, and so does the clip, from 462 to
    // 472. A clip running on by itself would move by one.
    for (const Jump& j : {Jump{4436, 43, 34, 304, 308}, Jump{4436, 44, 26, 312, 316}, Jump{4659, 44, 26, 462, 472}}) {
        ASSERT_NO_FATAL_FAILURE(seek(*view, j.from, last));
        EXPECT_EQ(clipFrame(*view, j.part, j.first), j.before) << j.from;
        view->con->clickPlay();
        step();
        ASSERT_EQ(view->mc->currentFrame(), j.from + 1);
        EXPECT_EQ(clipFrame(*view, j.part, j.first), j.after) << j.from;
    }
}

// Anything under `object` that shows text.
bool showsText(const pf::classic::DisplayObject& object) {
    // Checked before the children, so an object that is itself a text field counts even when
    // nothing lies below it. For anything that is no container `c` is null and the loop does not
    // run.
    if (dynamic_cast<const pf::classic::TextField*>(&object)) return true;
    auto* c = dynamic_cast<const pf::classic::DisplayObjectContainer*>(&object);
    for (int i = 0; c && i < c->numChildren(); ++i)
        if (showsText(*c->getChildAt(i))) return true;
    return false;
}

TEST_P(LessonTimelineTest, theFiguresPartsTakeThePoseOfThePublishedFrameAndShowNoLabels) {
    auto view = open();
    std::optional<int> last;
    const LessonTimeline& t = timeline();
    // The pose each part shows, through the first rising run and into the hold after it.
    auto poses = [&] {
        std::map<int, int> shown;
        // Dereferenced without a check, so the helper may only be called once the movie has
        // reached its scripted range.
        const int v = *published(*view);
        for (const auto& row : t.clips) {
            if (v < row.firstFrame || v >= row.firstFrame + row.frames) continue;
            auto* pose = child(syncedClip(*view, row.partSymbol, row.firstFrame), lessons::kPoseName);
            EXPECT_TRUE(pose) << row.partSymbol << "/" << row.firstFrame;
            // The expectation above does not end the lambda, so the null pose is passed over here
            // before it is used.
            if (!pose) continue;
            // The expected pose is worked out from the part and the published frame alone, so it
            // does not depend on which clip happens to carry the part.
            EXPECT_EQ(pose->currentFrame(), lessons::art::poseAt(lessons::art::partOfSymbol(row.partSymbol), v, true))
                << "part " << row.partSymbol << " at published frame " << v;
            shown[row.partSymbol] = pose->currentFrame();
        }
        return shown;
    };
    ASSERT_NO_FATAL_FAILURE(seek(*view, t.firstScriptedFrame(), last));
    view->con->clickPlay();
    std::map<int, std::set<int>> seen;
    // The movie already stands on the first frame of the run, so one step fewer than the run has
    // frames brings it onto the last one.
    for (int f = t.firstScriptedFrame(); f < t.runs[0].lastFrame; ++f) {
        step();
        // Sets keep only the distinct poses, so two entries for a part prove that it moved at
        // least once during the rise.
        for (const auto& [part, pose] : poses()) seen[part].insert(pose);
    }
    for (int part = lessons::kFirstPartSymbol; part <= lessons::kLastPartSymbol; ++part)
        EXPECT_GE(seen[part].size(), 2u) << "part " << part << " moves while the published frame rises";
    // Held, the parts stand.
    ASSERT_NO_FATAL_FAILURE(seek(*view, t.runs[1].firstFrame + 2, last));
    const auto held = poses();
    view->con->clickPlay();
    for (int i = 0; i < 30; ++i) {
        step();
        ASSERT_EQ(poses(), held);
    }
    // No number or label of the mechanism shows on the figure.
    auto* figure = child(view->mc.get(), lessons::symbolName(lessons::kFigureSymbol));
    ASSERT_TRUE(figure);
    EXPECT_FALSE(showsText(*figure));
}

TEST_P(LessonTimelineTest, onTheScriptedRangeItSaysItsCueWordAfterTheTonesWhileTheCueShowsIt) {
    auto view = open();
    const LessonTimeline& t = timeline();
    const lessons::LessonPlan plan = lessons::lessonPlan(std::string(t.animation), std::string(t.title));
    const auto own = std::find_if(plan.syllables.begin(), plan.syllables.end(),
                                  [&](const lessons::SyllableCue& c) { return c.syllable == t.syllable; });
    // Fatal, because the iterator is dereferenced from here on.
    ASSERT_NE(own, plan.syllables.end());
    ASSERT_FALSE(own->say.empty());
    auto* voices = dynamic_cast<lessons::VoiceTrack*>(view->mc->getChildByName("voices"));
    ASSERT_TRUE(voices);
    // The voices of the scripted range, in their order.
    std::vector<std::string> said;
    // Stays 0 if the word's voice is not among the cues; the comparison of the whole list below
    // then fails as well.
    int wordFrame = 0;
    for (const auto& cue : voices->cues())
        if (cue.frame >= t.firstScriptedFrame() && cue.frame <= t.lastScriptedFrame()) {
            said.push_back(cue.name);
            if (cue.name == course::cueVoiceName(*own)) wordFrame = cue.frame;
        }
    const std::string r = pinyin::reading(own->syllable);
    // The whole list is compared, so within the range the four tones come in order, the cue word
    // comes after them, and nothing else is said.
    EXPECT_EQ(said, (std::vector<std::string>{pinyin::voiceName(r, 1), pinyin::voiceName(r, 2), pinyin::voiceName(r, 3),
                                              pinyin::voiceName(r, 4), course::cueVoiceName(*own)}));
    // The voice is packed before the movie is run to its cue, so that it can be found when the cue
    // comes up.
    packVoice(course::cueVoiceName(*own));
    // Looked at two frames after the cue, which gives the voice time to start while the word is
    // still on show.
    EXPECT_EQ(saidAt(*view, wordFrame + 2), course::cueVoiceName(*own));
    EXPECT_TRUE(showing(*view->mc, own->word));
}

// GoogleTest allows only ASCII letters, digits and underscores in the name of a parameterised
// test, so the animation names cannot serve as suffixes and the index is turned into a or o. The
// order of the values and of the two names must match.
INSTANTIATE_TEST_SUITE_P(BothMovies, LessonTimelineTest, ::testing::Values("01单韵母a", "02单韵母o"),
                         [](const auto& info) { return info.index == 0 ? std::string("a") : std::string("o"); });

}  // namespace
