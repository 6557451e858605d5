// Timeline playback of classic movie clips on a stage driven by the frame
// loop: frame scripts once per frame reached, labels, go-tos, nested clips.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/classic/MovieClip.h"
#include "platform/classic/Shape.h"
#include "platform/classic/Stage.h"
#include "platform/dyn/Fn.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"

namespace pf::classic {
namespace {

// Drives clips on a stage by stepping a runtime with a virtual clock, and compares the order of
// frame scripts with an expected log. loggingClip gives each frame a script that appends to the
// fixture's log, which the tests clear when only later entries matter. The runtime is declared
// before the stage because the stage is created from it. Adding a clip shows its frame 1 but runs
// no script; the first step runs that script without moving the playhead.
class TimelineTest : public ::testing::Test {
protected:
    pf::Runtime runtime{std::make_shared<pf::VirtualClock>()};
    std::shared_ptr<Stage> stage = Stage::create(runtime);
    std::vector<std::string> log;

    // A clip whose every frame script logs "<name><frame>".
    std::shared_ptr<MovieClip> loggingClip(const std::string& name, int frames) {
        auto clip = std::make_shared<MovieClip>(frames);
        // Scripts are registered by index from 0, while the log, the labels and the go-tos count
        // frames from 1.
        for (int i = 0; i < frames; ++i)
            clip->addFrameScript(i, pf::Fn::make([this, name, i] { log.push_back(name + std::to_string(i + 1)); }));
        return clip;
    }
};

TEST_F(TimelineTest, playingClipRunsEachFrameScriptOnceAndWrapsToFrameOne) {
    auto clip = loggingClip("m", 3);
    stage->addChild(clip);
    EXPECT_EQ(clip->currentFrame(), 1);
    // The first step runs m1 in place, the next two reach frames 2 and 3, and the last two wrap
    // round to 1 and 2.
    runtime.step(5);
    EXPECT_EQ(log, (std::vector<std::string>{"m1", "m2", "m3", "m1", "m2"}));
    EXPECT_EQ(clip->currentFrame(), 2);
}

TEST_F(TimelineTest, stoppedClipStandsAndRunsNoScriptAgain) {
    auto clip = loggingClip("m", 3);
    // This script takes the place of the one loggingClip put on frame 2, so the log shows "stop"
    // and no "m2". The clip is captured by reference; a copy of the pointer would make the clip
    // own itself through its script.
    clip->addFrameScript(1, pf::Fn::make([&] {
        log.push_back("stop");
        clip->stop();
    }));
    stage->addChild(clip);
    runtime.step(6);
    EXPECT_EQ(log, (std::vector<std::string>{"m1", "stop"}));
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_FALSE(clip->isPlaying());
}

TEST_F(TimelineTest, goToTheShownFrameRunsNoScriptAndOtherFramesRunTheirs) {
    auto clip = loggingClip("m", 5);
    clip->addFrameLabel("结束", 4);
    stage->addChild(clip);
    runtime.step(1);  // frame 1 shown, its script ran
    log.clear();

    clip->gotoAndStop(1);
    EXPECT_TRUE(log.empty());
    clip->gotoAndStop("结束");
    EXPECT_EQ(clip->currentFrame(), 4);
    EXPECT_EQ(clip->currentLabel(), "结束");
    // Frame 4 is already shown, so this adds nothing to the log. The go-to of frame 2 then logs
    // m2, and the step moves on to m3.
    clip->gotoAndStop(4);
    clip->gotoAndPlay(2);
    runtime.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"m4", "m2", "m3"}));

    // Out of range numbers clamp; unknown labels change nothing.
    log.clear();
    clip->gotoAndStop(99);
    EXPECT_EQ(clip->currentFrame(), 5);
    // A go-to of an unknown label returns false and does not even start the clip, which was
    // stopped on frame 5.
    EXPECT_FALSE(clip->gotoAndPlay("nowhere"));
    EXPECT_EQ(clip->currentFrame(), 5);
    EXPECT_FALSE(clip->isPlaying());
    // The script of frame 5 ran without a step, so a go-to runs the script of its target at once.
    EXPECT_EQ(log, (std::vector<std::string>{"m5"}));
}

TEST_F(TimelineTest, nestedClipsFollowTheirParentInTheSameFrame) {
    auto parent = loggingClip("p", 2);
    auto child = loggingClip("c", 3);
    parent->addChild(child);
    stage->addChild(parent);
    runtime.step(3);
    // In each step the parent's script comes before the child's. Their playheads wrap separately:
    // on the third step the parent is back on 1 while the child reaches 3.
    EXPECT_EQ(log, (std::vector<std::string>{"p1", "c1", "p2", "c2", "p1", "c3"}));
}

TEST_F(TimelineTest, childrenPlacedOnFrameRangesComeAndGoWithThePlayhead) {
    auto clip = std::make_shared<MovieClip>(4);
    auto shape = std::make_shared<Shape>();
    auto nested = loggingClip("n", 2);
    // Both ends of the range count and start from 1: the shape is present on frames 2 and 3, the
    // nested clip on 3 alone.
    clip->placeOnFrames(shape, 2, 3);
    clip->placeOnFrames(nested, 3, 3);
    stage->addChild(clip);
    EXPECT_EQ(shape->parent(), nullptr);
    runtime.step(2);  // frame 2
    EXPECT_EQ(shape->parent(), clip.get());
    EXPECT_EQ(nested->parent(), nullptr);
    runtime.step(1);  // frame 3: the nested clip arrives and shows its frame 1
    EXPECT_EQ(nested->parent(), clip.get());
    EXPECT_EQ(log, (std::vector<std::string>{"n1"}));
    runtime.step(1);  // frame 4
    EXPECT_EQ(shape->parent(), nullptr);
    EXPECT_EQ(nested->parent(), nullptr);
}

TEST_F(TimelineTest, scriptsThatSendEachOtherBackAndForthStop) {
    auto clip = std::make_shared<MovieClip>(2);
    int runs = 0;
    clip->addFrameScript(0, pf::Fn::make([&] {
        ++runs;
        clip->gotoAndStop(2);
    }));
    clip->addFrameScript(1, pf::Fn::make([&] {
        ++runs;
        clip->gotoAndStop(1);
    }));
    stage->addChild(clip);
    runtime.step(1);
    // The two scripts call each other through go-tos that run at once, so without a limit the step
    // would not return. The lower bound shows that more than one exchange still takes place.
    EXPECT_LE(runs, 40);
    EXPECT_GT(runs, 2);
}

TEST_F(TimelineTest, clipKeepsPropertiesSetByNameAndFindsItsRoot) {
    auto movie = std::make_shared<MovieClip>(10);
    auto inner = std::make_shared<MovieClip>(1);
    auto deeper = std::make_shared<Shape>();
    movie->addChild(inner);
    inner->addChild(deeper);
    stage->addChild(movie);
    movie->setProperty("publishedFrame", 7);
    // The name is not a built-in one and is kept on the clip, where a shape two levels down finds
    // it through root().
    EXPECT_EQ(deeper->root()->getProperty("publishedFrame").toNumber(), 7);
    EXPECT_EQ(inner->getProperty("currentFrame").toNumber(), 1);
    EXPECT_EQ(deeper->root(), movie.get());
}

TEST_F(TimelineTest, aGraphicSymbolShowsTheFrameItsParentsFrameFixesAndHasNoPlayheadOfItsOwn) {
    auto parent = std::make_shared<MovieClip>(6);
    auto graphic = loggingClip("g", 5);
    // On parent frames 2 to 5: rises 1, 2, holds 2, jumps to 5.
    parent->placeGraphic(graphic, 2, {1, 2, 2, 5});
    auto nested = loggingClip("n", 3);
    graphic->placeOnFrames(nested, 5, 5);
    stage->addChild(parent);
    std::vector<int> shown;
    for (int i = 0; i < 6; ++i) {
        runtime.step(1);
        // A 0 stands for a graphic that is not placed, as on parent frames 1 and 6.
        shown.push_back(graphic->parent() ? graphic->currentFrame() : 0);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 2, 5, 0}));
    // Its scripts run when its frame changes; the nested clip it places runs its own.
    EXPECT_EQ(log, (std::vector<std::string>{"g1", "g2", "g5", "n1"}));
    // A go-to of the parent moves it at once.
    parent->gotoAndStop(3);
    EXPECT_EQ(graphic->currentFrame(), 2);
    EXPECT_FALSE(graphic->isPlaying());
}

TEST_F(TimelineTest, aNestedClipPlacedAnewStartsAgainOnItsFrameOne) {
    auto parent = std::make_shared<MovieClip>(3);
    auto nested = loggingClip("n", 5);
    parent->placeOnFrames(nested, 1, 2);
    stage->addChild(parent);
    runtime.step(2);  // nested on its frames 1, 2
    parent->gotoAndStop(3);
    EXPECT_EQ(nested->parent(), nullptr);
    log.clear();
    // Placing the clip again resets it from frame 2 to 1. The step after that runs n1 without
    // advancing, just as for a clip newly added.
    parent->gotoAndStop(1);
    EXPECT_EQ(nested->currentFrame(), 1);
    runtime.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"n1"}));
    EXPECT_EQ(nested->currentFrame(), 1);
}

TEST_F(TimelineTest, theRootOfALoadedMovieIsItsOwnRootWhereverItStands) {
    auto holder = std::make_shared<MovieClip>(1);
    auto movie = std::make_shared<MovieClip>(1);
    auto inner = std::make_shared<Shape>();
    movie->addChild(inner);
    holder->addChild(movie);
    stage->addChild(holder);
    // Without the flag the root is the outermost clip below the stage. Once movie is flagged, the
    // search from inside stops there, while the holder above keeps itself as root.
    EXPECT_EQ(inner->root(), holder.get());
    movie->setMovieRoot(true);
    EXPECT_EQ(inner->root(), movie.get());
    EXPECT_EQ(movie->root(), movie.get());
    EXPECT_EQ(holder->root(), holder.get());
}

}  // namespace
}  // namespace pf::classic
