// Play-once holders ending by their type words, on the virtual clock: the
// GPU layer's holder over an engine-clip adapter, a still sprite and no
// clip, and the classic holder over a timeline clip on the classic stage.
#include <gtest/gtest.h>

#include <memory>

#include "../layers/DisplayFixture.h"
#include "FakeEngineClip.h"
#include "bundle/swf/SwfSprite.h"
#include "bundle/view/MyKMovieClip.h"
#include "bundle/view/TmpMovieClip.h"
#include "bundle/view/TmpMovieClip_Ori.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Stage.h"
#include "platform/dyn/ScriptError.h"
#include "platform/gpu/Sprite.h"

namespace bundle_test {
namespace {

using pf::Fn;

// ClassicHolderTest derives from this fixture, so both kinds of holder are counted by the same
// `calls` and run on a loop that is already started.
class PlayOnceHolderTest : public DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        startLoop();
    }
    // The function captures `this` and adds to one shared counter, so a test that makes several
    // holders in a loop has to set `calls` back to 0 itself.
    Fn countCalls() {
        return Fn::make([this] { ++calls; });
    }
    int calls = 0;
};

// `engine` must stay declared before `adapter`: members are initialised in declaration order, and
// the adapter is built from the engine.
struct EngineHeld {
    std::shared_ptr<FakeEngineClip> engine = std::make_shared<FakeEngineClip>(5);
    std::shared_ptr<MyKMovieClip> adapter = std::make_shared<MyKMovieClip>(engine);
    // Advances the clip by hand without stepping the runtime, so the tests can check the holder's
    // ending as soon as this returns.
    void runToEnd() {
        for (int i = 0; i < 10; ++i) engine->advance();
    }
};

TEST_F(PlayOnceHolderTest, norCallsBackOnceAndIsGoneAfterTheClipsEnd) {
    auto layer = std::make_shared<pf::gpu::Sprite>();
    EngineHeld held;
    auto holder = TmpMovieClip::create(held.adapter, countCalls(), "nor");
    layer->addChild(holder);
    EXPECT_TRUE(held.engine->isPlay()) << "the holder plays its clip";
    EXPECT_EQ(calls, 0);
    held.runToEnd();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(holder->End);
    // The test never removes the holder itself, so an empty layer means the holder took itself off
    // when its clip ended.
    EXPECT_EQ(layer->numChildren(), 0);
    EXPECT_EQ(held.adapter->kGameMc, nullptr) << "the held clip is destroyed";
}

TEST_F(PlayOnceHolderTest, manualCallsBackAndStaysUntilItsOwnerDestroysIt) {
    auto layer = std::make_shared<pf::gpu::Sprite>();
    EngineHeld held;
    auto holder = TmpMovieClip::create(held.adapter, countCalls(), "手动");
    layer->addChild(holder);
    held.runToEnd();
    EXPECT_EQ(calls, 1);
    // On this holder `End` stays false after a "手动" callback and the child stays in place. The
    // classic holder differs: its `End` is already true at the clip's end for the same word.
    EXPECT_FALSE(holder->End);
    EXPECT_EQ(layer->numChildren(), 1);
    EXPECT_FALSE(held.engine->isPlay());
    holder->destroyF();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(layer->numChildren(), 0);
}

TEST_F(PlayOnceHolderTest, tapTypesWaitAfterTheEndAndDestroyNeverCallsBack) {
    for (const char* type : {"点击", "屏幕点击"}) {
        EngineHeld held;
        // The counter is shared by both rounds, so each type starts from 0.
        calls = 0;
        auto holder = TmpMovieClip::create(held.adapter, countCalls(), type);
        held.runToEnd();
        EXPECT_EQ(calls, 0) << type << " waits for a tap";
        EXPECT_FALSE(holder->End) << type;
        holder->destroyF();
        EXPECT_EQ(calls, 0) << type;
        // Here `End` becomes true through destroyF(), not through the clip running out: it was
        // still false after runToEnd().
        EXPECT_TRUE(holder->End) << type;
    }
}

TEST_F(PlayOnceHolderTest, noClipEndsAtOnceAndStillSpriteNeedsATapType) {
    // With no clip both words call back inside create(), before it returns, which makes 1 + 1 = 2
    // with no step of the loop.
    TmpMovieClip::create(nullptr, countCalls(), "nor");
    TmpMovieClip::create(nullptr, countCalls(), "手动");
    EXPECT_EQ(calls, 2);
    // A still sprite under "nor" is refused with an exception and without a callback: the count is
    // still 2 two lines below.
    EXPECT_THROW(TmpMovieClip::create(std::make_shared<SwfSprite>(), countCalls(), "nor"), pf::ScriptError);
    auto waiting = TmpMovieClip::create(std::make_shared<SwfSprite>(), countCalls(), "点击");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(waiting->Arr.size(), 1u);
    waiting->destroyF();
}

// ----- the classic holder -----

class ClassicHolderTest : public PlayOnceHolderTest {
protected:
    void SetUp() override {
        PlayOnceHolderTest::SetUp();
        classicStage = pf::classic::Stage::create(runtime);
    }
    // A playing clip of `frames` frames and its holder on the classic stage.
    std::shared_ptr<TmpMovieClip_Ori> hold(int frames, const std::string& type) {
        // The fixture keeps the clip as well, so a test can still read its frame after the holder
        // has let go of it. A second hold() replaces it.
        clip = std::make_shared<pf::classic::MovieClip>(frames);
        clip->play();
        auto holder = TmpMovieClip_Ori::create(clip, countCalls(), type);
        classicStage->addChild(holder);
        return holder;
    }
    std::shared_ptr<pf::classic::Stage> classicStage;
    std::shared_ptr<pf::classic::MovieClip> clip;
};

TEST_F(ClassicHolderTest, norShowsTheLastFrameThenCallsBackOnceAndLeaves) {
    auto holder = hold(40, "nor");
    int lastSeen = 0;
    // Stops at the first callback, or after 60 steps for a 40-frame clip, so a holder that never
    // calls back fails the count instead of hanging the test.
    for (int i = 0; i < 60 && calls == 0; ++i) {
        runtime.step();
        lastSeen = clip->currentFrame();
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastSeen, 40) << "the end is the last frame, not the one before it";
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(classicStage->numChildren(), 0);
    EXPECT_FALSE(holder->Arr.has_value());
    runtime.step(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(ClassicHolderTest, endingByTypeWord) {
    struct Case {
        const char* type;
        // Both counts are running totals: "手动" with 1 and 1 means that the click adds nothing.
        int callsAtEnd;
        bool clickOnHolder;  // else on the stage
        int callsAfterClick;
    };
    for (const Case& c : {Case{"手动", 1, true, 1}, Case{"点击", 0, true, 1}, Case{"屏幕点击", 0, false, 1},
                          Case{"other", 0, true, 0}}) {
        calls = 0;
        auto holder = hold(5, c.type);
        runtime.step(10);
        EXPECT_TRUE(holder->End) << c.type;
        EXPECT_EQ(calls, c.callsAtEnd) << c.type;
        if (c.clickOnHolder) holder->dispatchEventWith(pf::classic::MouseEvent::kClick);
        else classicStage->dispatchEventWith(pf::classic::MouseEvent::kClick);
        EXPECT_EQ(calls, c.callsAfterClick) << c.type;
        // After the end, destroyF() delivers a callback that is still owed. "other" has 0 calls
        // after its click and reaches 1 only here, while the other three words stay at 1.
        holder->destroyF();
        // "手动" called back already, and any word calls back at most once.
        EXPECT_EQ(calls, 1) << c.type;
    }
}

TEST_F(ClassicHolderTest, destroyedBeforeTheEndNeverCallsBack) {
    auto holder = hold(40, "nor");
    // Ten steps leave the 40-frame clip unfinished. The 40 steps after destroyF() would carry it
    // past its end if the holder still followed it.
    runtime.step(10);
    holder->destroyF();
    runtime.step(40);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(classicStage->numChildren(), 0);
}

}  // namespace
}  // namespace bundle_test
