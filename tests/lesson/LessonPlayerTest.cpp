// The lesson player against the real placeholder lesson modules, loaded
// through the module loader from temporary roots, on a classic stage over
// the headless GPU layer: loading from the package and from signed stored
// copies, the bar (play, pause, seek, skip, back, hiding), the time text, and
// the end of a step as a lesson step and as an embedded player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LessonPlayerFixture.h"

namespace {

using namespace lesson_test;
using pf::Value;

// Adds nothing of its own; the stage, the recorded calls and helpers such as lessonStep, step and
// click come from LessonPlayerFixture, which the timeline tests share.
class LessonPlayerTest : public LessonPlayerFixture {};

TEST(LessonTimeText, countsTheStageFramesAtThirtyASecond) {
    // The speed is a static setting, so it is set here and not left to whatever ran before. The
    // expected texts below hold only at 30 frames a second.
    Config::playSpeedTrue = 30;
    // Seconds round down and are padded to two digits, minutes are not padded: 29 frames are still
    // 0:00, 150 / 30 = 5 s gives 0:05, and 30 * 760 frames are 760 s, 12 minutes and 40 seconds. A
    // negative count reads as zero.
    const std::pair<int, const char*> cases[] = {
        {0, "0:00"}, {29, "0:00"}, {150, "0:05"}, {30 * 760, "12:40"}, {30 * 67, "1:07"},
        // 12 × 300 frames: the two minutes it plays, not five.
        {12 * 300, "2:00"},
        {-5, "0:00"},
    };
    for (const auto& [frames, text] : cases) EXPECT_EQ(AnimateController::timeText(frames), text) << frames;
}

TEST_F(LessonPlayerTest, thePackagedModulePlaysCentredUnderTheBarWithItsRealLength) {
    auto view = lessonStep("SWF_lesson101");
    ASSERT_TRUE(view->mc && view->con);
    EXPECT_EQ(view->nowURL, "SWF_lesson101.swf");
    // The class name comes from the module itself, so it shows which movie was loaded, while
    // nowURL only shows which name was asked for.
    EXPECT_EQ(view->mc->className(), "SWF_lesson101");
    EXPECT_EQ(view->mc->totalFrames(), movieFrames());
    EXPECT_EQ(view->designWidth, 1280);
    EXPECT_DOUBLE_EQ(view->mc->x(), 0);
    EXPECT_DOUBLE_EQ(view->mc->scaleX(), 1);
    const std::string total = AnimateController::timeText(movieFrames());
    EXPECT_GT(movieFrames(), 30 * 20) << "a lesson of one syllable plays for more than 20 s";
    EXPECT_EQ(view->con->totalTime, total);
    // 45 frames are 1.5 s, which rounds down to 0:01. The frame is checked as at least 44, leaving
    // room for the tick in which the movie first appears.
    step(45);
    EXPECT_TRUE(view->con->isPlaying);
    EXPECT_GE(view->mc->currentFrame(), 44);
    EXPECT_EQ(timeText(*view), "0:01/" + total);
    EXPECT_TRUE(view->con->pauseButton()->visible());
    EXPECT_FALSE(view->con->playButton()->visible());
}

TEST_F(LessonPlayerTest, aNameWithSwfIsTakenAsItIs) {
    auto view = lessonStep("SWF_lesson101.swf");
    EXPECT_EQ(view->nowURL, "SWF_lesson101.swf");
    EXPECT_TRUE(view->mc);
}

TEST_F(LessonPlayerTest, pauseStopsTheMovieAndPlayGoesOn) {
    auto view = lessonStep("SWF_lesson101");
    step(10);
    // Play and pause are clicked at the same x; the one that is visible takes the click. That is
    // why the same position pauses here and resumes further down.
    click(kPlayPauseX);
    ASSERT_FALSE(view->con->isPlaying);
    const int frame = view->mc->currentFrame();
    step(20);
    EXPECT_EQ(view->mc->currentFrame(), frame);
    EXPECT_TRUE(view->con->playButton()->visible());
    EXPECT_FALSE(view->con->pauseButton()->visible());
    click(kPlayPauseX);
    EXPECT_TRUE(view->con->isPlaying);
    step(10);
    EXPECT_GT(view->mc->currentFrame(), frame);
}

TEST_F(LessonPlayerTest, aTapOnTheSeekBarJumpsThereAndPlays) {
    auto view = lessonStep("SWF_lesson101");
    step(2);
    // The release leaves the movie playing, so the frame is checked within two frames of the
    // middle and not for an exact hit.
    click(trackAt(0.5));
    EXPECT_TRUE(view->con->isPlaying);
    EXPECT_GE(view->mc->currentFrame(), movieFrames() / 2);
    EXPECT_LE(view->mc->currentFrame(), movieFrames() / 2 + 2);
    // The text is compared with the frame the movie is on after this step, not with the middle,
    // because the movie is moving on.
    step();
    EXPECT_EQ(timeText(*view), AnimateController::timeText(view->mc->currentFrame()) + "/" +
                                   AnimateController::timeText(movieFrames()));
}

TEST_F(LessonPlayerTest, draggingTheSeekBarShowsTheTimeAndItsRightEndEndsTheMovieOnce) {
    auto view = lessonStep("SWF_lesson101");
    step(2);
    // Pressing without releasing begins a drag, and the movie stays paused for as long as it
    // lasts. Each move is followed by a step so that the movie and the time text can take up the
    // new position.
    press(trackAt(0.1));
    EXPECT_FALSE(view->con->isPlaying);
    for (double f : {0.2, 0.25}) {
        classic->injectMouseMove(trackAt(f), kBarY);
        step();
    }
    EXPECT_NEAR(view->mc->currentFrame(), movieFrames() * 0.25, 1);
    EXPECT_EQ(timeText(*view), AnimateController::timeText(view->mc->currentFrame()) + "/" +
                                   AnimateController::timeText(movieFrames()));
    // 1.2 lies beyond the track's right end and counts as the end, so the movie stands on its last
    // frame. Reaching the end during the drag reports nothing; only the release does.
    for (double f : {0.6, 1.0, 1.2}) {
        classic->injectMouseMove(trackAt(f), kBarY);
        step();
    }
    EXPECT_TRUE(completions.empty());
    release(trackAt(1.2));
    EXPECT_EQ(view->mc->currentFrame(), movieFrames());
    EXPECT_EQ(completions, std::vector<int>{0});
    // A second end, by the skip button, only stops the movie.
    click(kSkipX, kCorner);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(LessonPlayerTest, theFadedBarComesBackOnATapThatThenSeeksAndPlays) {
    auto view = lessonStep("SWF_lesson101");
    // Fully shown, it starts to fade 31 frames on, however the pointer moves.
    for (int i = 0; i < 30; ++i) {
        classic->injectMouseMove(600 + i, 300);
        step();
    }
    EXPECT_EQ(view->con->isHide, AnimateController::Shown);
    // These two steps pass the 31st frame, where fading starts; 17 more are enough to finish it.
    // The pointer moved during the 30 frames before, which shows that moving it does not restart
    // the wait.
    step(2);
    EXPECT_EQ(view->con->isHide, AnimateController::Fading);
    step(17);
    EXPECT_EQ(view->con->isHide, AnimateController::Hidden);
    EXPECT_LE(view->con->bar()->alpha(), 0);
    // Pressing the faded seek bar pauses and shows it; the release seeks and plays.
    press(trackAt(0.75));
    EXPECT_EQ(view->con->isHide, AnimateController::Shown);
    EXPECT_DOUBLE_EQ(view->con->bar()->alpha(), 1);
    EXPECT_FALSE(view->con->isPlaying);
    release(trackAt(0.75));
    EXPECT_TRUE(view->con->isPlaying);
    // About 50 frames have run by now, and three quarters of a movie of more than 600 frames is
    // over 450. Being past 270 can therefore only come from the seek.
    EXPECT_GE(view->mc->currentFrame(), 270);
}

TEST_F(LessonPlayerTest, pauseAndPlayDoNothingOnTheLastTwoFrames) {
    auto view = lessonStep("SWF_lesson101");
    step(2);
    // The handlers are called directly and not through clicks, so that no frame runs between
    // placing the movie and asking it to play or pause.
    view->con->clickStop();
    view->mc->gotoAndStop(movieFrames() - 1);
    view->con->clickPlay();
    EXPECT_FALSE(view->con->isPlaying);
    EXPECT_FALSE(view->mc->isPlaying());
    // Three frames before the end play still works. Two steps from there bring the movie onto the
    // last two frames, where a pause is ignored and isPlaying stays true.
    view->mc->gotoAndStop(movieFrames() - 3);
    view->con->clickPlay();
    ASSERT_TRUE(view->con->isPlaying);
    step(2);
    ASSERT_GE(view->mc->currentFrame(), movieFrames() - 1);
    view->con->clickStop();
    EXPECT_TRUE(view->con->isPlaying);
}

TEST_F(LessonPlayerTest, skipEndsTheStepWhichReportsOnceAndASingleStepLessonGoesToTheMap) {
    packEndBundle();
    auto view = lessonStep("SWF_lesson101", 103);
    step(3);
    // The second click finds a step that has already ended, so completions must still hold a
    // single entry.
    click(kSkipX, kCorner);
    click(kSkipX, kCorner);
    ASSERT_EQ(completions, std::vector<int>{0});
    // Both the reply and the end resources are needed, in either order.
    step(20);
    EXPECT_TRUE(opened.empty());
    // The step's report waits for its reply, which the test gives by hand. Until then the 20
    // frames above must open nothing, although the end resources are already packed.
    pf::Value(reply).call();
    step(20);
    EXPECT_EQ(opened, std::vector<std::string>{"map:拼音"});
    EXPECT_EQ(sceneName(), "View_Map");
    EXPECT_TRUE(started.empty());
}

TEST_F(LessonPlayerTest, theLastAnimationOfALongerLessonPlaysTheEndClipThenOpensTheMap) {
    packEndBundle();
    auto view = lessonStep("SWF_lesson101", 102, 1);
    step(3);
    click(kSkipX, kCorner);
    pf::Value(reply).call();
    ASSERT_TRUE(stepUntil([&] { return view->mc == nullptr || !view->mc->parent(); }, 60));
    // The end clip stands on the GPU view layer until it has played.
    bool clipShown = false;
    // The condition doubles as a watcher that runs on every frame. The clip may be gone again by
    // the time the map opens, so a check after the wait would miss it.
    ASSERT_TRUE(stepUntil([&] {
        for (int i = 0; i < LayerGpuManager::instance->LayerView->numChildren(); ++i)
            if (std::dynamic_pointer_cast<TmpMovieClip>(LayerGpuManager::instance->LayerView->getChildAt(i))) clipShown = true;
        return !opened.empty();
    }, 300));
    EXPECT_TRUE(clipShown);
    EXPECT_EQ(opened, std::vector<std::string>{"map:拼音"});
    EXPECT_TRUE(started.empty());
}

TEST_F(LessonPlayerTest, anAnimationBeforeAMissionPrefetchesAndStartsTheNextStep) {
    packEndBundle();
    auto view = lessonStep("SWF_lesson101", 101, 0);
    step(3);
    click(kSkipX, kCorner);
    pf::Value(reply).call();
    ASSERT_TRUE(stepUntil([&] { return !started.empty(); }, 300));
    // Step 0 of lesson 101 is followed by step 1, written as lesson/step. The start is only
    // requested here; the game scene opens once its success callback is called below.
    EXPECT_EQ(started, std::vector<std::string>{"101/1"});
    EXPECT_EQ(nowStep, 1);
    // The step's success opens the mini-game host.
    pf::Value(startSuccess).call();
    step(30);
    EXPECT_EQ(sceneName(), "View_GameMain");
    EXPECT_TRUE(opened.empty());
}

TEST_F(LessonPlayerTest, backButtonAndBackKeyLeaveForTheMapWithoutReporting) {
    auto view = lessonStep("SWF_lesson101");
    step(3);
    click(kCorner, kCorner);
    EXPECT_EQ(opened, std::vector<std::string>{"map:拼音"});
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(sceneName(), "View_Map");

    // The list gathers calls over the whole test, so it is emptied before the second player;
    // otherwise the first map entry would satisfy the check on the back key.
    opened.clear();
    auto second = lessonStep("SWF_lesson101");
    step(3);
    stage->dispatchKey(true, MySceneManager::kBackKey);
    step();
    EXPECT_EQ(opened, std::vector<std::string>{"map:拼音"});
    EXPECT_TRUE(completions.empty());
}

TEST_F(LessonPlayerTest, aSignedStoredCopyWinsAndAnUnsignedOneEndsInTheAlert) {
    // The stored copy of SWF_lesson101 holds the other lesson's movie.
    const auto& other = lesson102();
    // The signature belongs to the bytes that are stored, not to the file's name. This lets a
    // valid copy under the name of lesson 101 hold lesson 102, and the class name then tells which
    // file was used.
    const auto signature = pf::test::TestSigningKey::signer().sign(other);
    ASSERT_TRUE(pf::classic::ModuleFiles::writeStored(pf::io::Files::instance(), "SWF_lesson101.swf", other, signature));
    auto view = lessonStep("SWF_lesson101");
    ASSERT_TRUE(view->mc);
    EXPECT_EQ(view->mc->className(), "SWF_lesson102");

    // A stored copy whose signature fails never falls back to the package.
    opened.clear();
    // Only the signature file is overwritten and the movie's bytes stay as they were, so the
    // refusal can come from nothing but the signature check. The package still holds a good copy,
    // which must not be used.
    dir.write("storage/SWF_lesson101.swf.sig", std::string(64, 'x'));
    auto refused = lessonStep("SWF_lesson101");
    EXPECT_FALSE(refused->mc);
    step(10);
    ASSERT_TRUE(AlertWindow::Instance);
    EXPECT_EQ(AlertWindow::Instance->nowArr().str, "找不到动画！");
    AlertWindow::Instance->clickF(0);
    step();
    EXPECT_EQ(opened, std::vector<std::string>{"map:拼音"});
}

TEST_F(LessonPlayerTest, aMissingOrBrokenFileEndsInTheAlertAndTheMap) {
    dir.write("app/assets/SWF_broken.swf", "not a module");
    // One name has no file at all and the other has a file that is not a module. Both must take
    // the same way: no movie, the alert, and the map only after its button is pressed.
    for (const char* name : {"SWF_nothing", "SWF_broken"}) {
        opened.clear();
        auto view = lessonStep(name);
        EXPECT_FALSE(view->mc);
        // The back key before a movie does nothing.
        stage->dispatchKey(true, MySceneManager::kBackKey);
        step(10);
        EXPECT_TRUE(opened.empty()) << name;
        ASSERT_TRUE(AlertWindow::Instance) << name;
        EXPECT_EQ(AlertWindow::Instance->nowArr().str, "找不到动画！");
        AlertWindow::Instance->clickF(0);
        step();
        EXPECT_EQ(opened, std::vector<std::string>{"map:拼音"}) << name;
    }
}

TEST_F(LessonPlayerTest, anEmbeddedPlayerWithoutBarResumesByItselfAndOnlyCallsItsEndFunction) {
    int ends = 0;
    // The player is made directly, with an end function and the option that leaves out the bar.
    // The control object still exists and drives the movie, but has no back or skip button.
    auto view = View_Animate::create("SWF_lesson101", Value(pf::Fn::make([&ends] { ++ends; })),
                                     pf::Value::object({{"无UI", Value(true)}}));
    players.push_back(view);
    ASSERT_TRUE(view->con);
    EXPECT_TRUE(view->con->hiddenForGood());
    EXPECT_FALSE(view->con->backButton());
    EXPECT_FALSE(view->con->skipButton());
    step(5);
    // Losing the active state pauses the movie. With no bar there is no button to resume it, so it
    // has to play on by itself once the runtime is active again.
    runtime.setActive(false);
    step(2);
    EXPECT_FALSE(view->con->isPlaying);
    runtime.setActive(true);
    step(20);
    EXPECT_TRUE(view->con->isPlaying);
    // Played to its end: destroyed, then the end function; no step report.
    ASSERT_TRUE(stepUntil([&] { return ends > 0; }, movieFrames() + 40));
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(completions.empty());
    EXPECT_FALSE(view->parent());
    EXPECT_FALSE(view->mc);
}

}  // namespace
