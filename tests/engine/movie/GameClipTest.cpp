// The game clip and the skeleton player on the virtual clock: symbol
// choice, the event throttle, frame counting, labels by second name,
// completion, frame areas and frame effects.
#include <gtest/gtest.h>

#include <cmath>

#include "MovieClipFixture.h"
#include "engine/movie/KGameMovieClip.h"
#include "engine/movie/KMovieClipSkeleton.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Sprite.h"

namespace {

using pf::test::KmcBuilder;

// Extends the clip fixture with libraries that hold skeletons. The fixture's load fills the
// texture table alone, so a skeleton entry still lacks the skeletonAtlas that
// KMovieClipSkeleton::create needs; loadSkeletons adds it before a test builds a clip.
class GameClipTest : public MovieClipFixture {
protected:
    // Decoded, with each skeleton entry's atlas made from its (absent)
    // pages: the skeletons animate without attachments.
    pf::Value loadSkeletons(KmcBuilder& b) {
        pf::Value lib = load(b);
        // A library without an aliasObj object skips the loop and comes back just as load made it.
        if (std::shared_ptr<pf::Object> all = lib.get("aliasObj").asObject())
            for (const auto& [name, entry] : *all)
                entry.set("skeletonAtlas", KMovieClipSkeleton::makeSkeletonAtlas(entry.get("a"), pf::Value::object()));
        return lib;
    }
    // One skeleton "hero": labels walk [0, 6) and hit [6, 9) (second name
    // "attack", played once), a bone "arm" turning 90 degrees a second in
    // walk; an area on walk's frame 2.
    static KmcBuilder heroLibrary() {
        // Key times are in seconds and labels in frames, tied together by 0.0416 s a frame. The
        // arm reaches 90 degrees at 6 × 0.0416 = 0.2496 s, the end of walk, so three frames in it
        // stands at 45. The keys of hit end at 3 × 0.0416 s, matching its three frames 6 to 8.
        // Changing one side without the other breaks the expected numbers in the tests below.
        KmcBuilder b("heroes");
        b.skeleton("hero")
            .bone("root", "", 0, 0)
            .bone("arm", "root", 10, 0)
            .key("walk", "arm", "rot", 0, 0)
            .key("walk", "arm", "rot", 6 * 0.0416, 90)
            .key("hit", "arm", "x", 0, 0)
            .key("hit", "arm", "x", 3 * 0.0416, 5)
            .label("walk", 0, 6)
            .label("hit", 6, 9)
            .labelSet("hit", "rname", pf::Value("attack"))
            .labelSet("hit", "noLoop", pf::Value(true))
            .area("walk", 2, "body", 1, 2, 3, 4);
        return b;
    }
};

// The library holds both a root symbol of 2 frames and a skeleton whose label ends at 4, so
// totalFrame tells which one was bound. Without a name the root symbol wins and kcs stays null;
// the name "hero" selects the skeleton.
TEST_F(GameClipTest, symbolChoiceFollowsRootAndSkeletonEntries) {
    KmcBuilder withRoot("both");
    withRoot.symbol("root").frames(2);
    withRoot.skeleton("hero").bone("root", "", 0, 0).label("walk", 0, 4);
    pf::Value lib = loadSkeletons(withRoot);
    auto plain = KGameMovieClip::create(lib);
    EXPECT_EQ(plain->kcs, nullptr);
    EXPECT_EQ(plain->totalFrame(), 2);
    auto named = KGameMovieClip::create(lib, "hero");
    ASSERT_NE(named->kcs, nullptr);
    EXPECT_EQ(named->totalFrame(), 4);

    KmcBuilder onlySkeleton("only");
    onlySkeleton.skeleton("hero").bone("root", "", 0, 0).label("walk", 0, 4);
    // With no root symbol to fall back on, the same call without a name takes the skeleton entry
    // instead.
    auto first = KGameMovieClip::create(loadSkeletons(onlySkeleton));
    ASSERT_NE(first->kcs, nullptr);
    EXPECT_EQ(first->kcs->mcName(), "hero");
    // The count of one leaves child index 1 for the first effect, which the effects test further
    // down relies on.
    EXPECT_EQ(first->numChildren(), 1);
    EXPECT_TRUE(first->isMovie()) << "a skeleton player moves";
}

// Failures while a game clip is made do not reach the caller as exceptions: the clip exists, but
// its mcObj is nullish and kcs is null. Callers have to check for that.
TEST_F(GameClipTest, missingLibrariesAndBrokenSkeletonsLeaveNoSymbol) {
    auto missing = KGameMovieClip::create(pf::Value("nowhere"));
    EXPECT_TRUE(missing->mcObj().isNullish());
    EXPECT_EQ(missing->kcs, nullptr);

    KmcBuilder b("broken");
    // The parent bone "nobody" is never defined, so the bone list cannot be linked into a
    // skeleton.
    b.skeleton("hero").bone("arm", "nobody", 0, 0);
    pf::Value lib = loadSkeletons(b);
    auto broken = KGameMovieClip::create(lib, "hero");
    EXPECT_TRUE(broken->mcObj().isNullish());
    EXPECT_EQ(broken->kcs, nullptr);
    // No atlas at all.
    lib.get("aliasObj").get("hero").remove(pf::Value("skeletonAtlas"));
    // The skeleton player's own create, called without the clip around it, reports the failure by
    // throwing.
    EXPECT_THROW(KMovieClipSkeleton::create(lib, "hero"), std::runtime_error);
}

// One row describes two sends with gapMs of virtual time between them. The first send is delivered
// in each row, so secondDelivered alone decides between a total of 2 and a total of 1.
struct ThrottleCase {
    const char* what;
    const char* first;
    bool firstData;
    double gapMs;
    const char* second;
    bool secondData;
    bool secondDelivered;
};

class Throttle : public GameClipTest, public ::testing::WithParamInterface<ThrottleCase> {};

TEST_P(Throttle, dropsRepeatsWithinTheWindow) {
    const ThrottleCase& c = GetParam();
    // The clip is not ticked in this test: runtime.advance moves the virtual time without calling
    // the juggler, so the two sends are what the counter sees.
    KmcBuilder b("plain");
    b.symbol("root").frames(3);
    auto clip = KGameMovieClip::create(load(b));
    int delivered = 0;
    // The three types share one counter, which lets the row with two different types reach 2.
    for (const char* type : {"kenterFrame", "ping", "eventDie"})
        clip->addEventListener(type, [&](pf::gpu::Event&) { ++delivered; });
    auto send = [&](const char* type, bool data) {
        // The event carries either the value 1 or an empty value, because the throttle treats
        // events with data differently from those without.
        clip->dispatchEvent(std::make_shared<pf::gpu::Event>(type, false, data ? pf::Value(1) : pf::Value()));
    };
    send(c.first, c.firstData);
    runtime.advance(c.gapMs);
    send(c.second, c.secondData);
    EXPECT_EQ(delivered, c.secondDelivered ? 2 : 1) << c.what;
}

// The rows mark the edges of the window. A kenterFrame at an unchanged frame is dropped after 5 ms
// and passes after 6. A ping without data is dropped after 4 ms. It is the second event's data
// that counts: with data it passes after 1 ms, without data it is dropped even though the first
// one had some. Another type is not a repeat, and eventDie passes with no gap at all.
INSTANTIATE_TEST_SUITE_P(
    Table, Throttle,
    ::testing::Values(ThrottleCase{"same frame 5 ms", "kenterFrame", false, 5, "kenterFrame", false, false},
                      ThrottleCase{"same frame 6 ms", "kenterFrame", false, 6, "kenterFrame", false, true},
                      ThrottleCase{"no data 4 ms", "ping", false, 4, "ping", false, false},
                      ThrottleCase{"with data", "ping", true, 1, "ping", true, true},
                      ThrottleCase{"no data after data", "ping", true, 3, "ping", false, false},
                      ThrottleCase{"other type", "ping", false, 1, "kenterFrame", false, true},
                      ThrottleCase{"die", "eventDie", false, 0, "eventDie", false, true}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The two jumps are 1 ms apart, well inside the window in which a repeated kenterFrame is dropped,
// yet both events arrive because the clip stands at a different frame the second time.
TEST_F(GameClipTest, enterFrameAtAnotherFramePasses) {
    KmcBuilder b("plain");
    b.symbol("root").frames(3).layer({KmcBuilder::key("img_a").span(2)});
    auto clip = KGameMovieClip::create(load(b));
    int delivered = 0;
    clip->addEventListener("kenterFrame", [&](pf::gpu::Event&) { ++delivered; });
    // Ten milliseconds exceed the window, so nothing sent while the clip was being made can
    // suppress the event of the first jump.
    runtime.advance(10);
    clip->gotoAndStop(0);
    runtime.advance(1);
    clip->gotoAndStop(1);
    EXPECT_EQ(delivered, 2);
}

// A frame of a skeleton lasts 41.6 ms, so ticks of 33.3 ms do not each bring a new one.
TEST_F(GameClipTest, framesCountFourInFiveTicksAtThirtyPerSecond) {
    KmcBuilder b = heroLibrary();
    auto clip = KGameMovieClip::create(loadSkeletons(b), "hero");
    ASSERT_NE(clip->kcs, nullptr);
    // Standing at the label holding frame 0.
    EXPECT_EQ(clip->getCurrLabel(), std::optional<std::string>("walk"));
    EXPECT_FALSE(clip->isPlay());
    clip->play();
    std::vector<int> frames;
    for (int i = 0; i < 5; ++i) {
        tick(1000.0 / 30);
        frames.push_back(clip->currentFrame());
    }
    // The elapsed times are 33.3, 66.7, 100, 133.3 and 166.7 ms. Divided by 41.6 they give 0.8,
    // 1.6, 2.4, 3.2 and just over 4, and the whole parts are the expected frames: four steps in
    // five ticks.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 4}));
    // One long tick is one frame.
    clip->gotoAndStopLabel("walk");
    clip->play();
    // 200 ms hold 4.8 frame times, but the counter moves from 0 to 1 and does not make up the
    // rest.
    tick(200);
    EXPECT_EQ(clip->currentFrame(), 1);
}

TEST_F(GameClipTest, areasAndEnterFrameFollowTheCounter) {
    KmcBuilder b = heroLibrary();
    auto clip = KGameMovieClip::create(loadSkeletons(b), "hero");
    record(*clip, {"area", "kenterFrame", "kframeComplete"});
    clip->gotoAndPlayLabel("walk");
    // Whatever the jump itself sent is dropped, so the list below belongs to the two ticks alone.
    events.clear();
    tick(41.6);
    tick(41.6);
    // The first tick reaches frame 1, which has no area. The second reaches frame 2, where the
    // area event comes before the kenterFrame event. No completion appears because walk runs to
    // frame 5.
    EXPECT_EQ(events, (std::vector<std::string>{"kenterFrame", "area", "kenterFrame"}));
    ASSERT_TRUE(clip->getCurrArea().isArray());
    EXPECT_EQ(clip->getCurrArea().get(pf::Value(0)).get("id").toString(), "body");
    // The frame record keeps the frame's areas for the game layer.
    EXPECT_TRUE(clip->currFrameObj().get("area").isArray());
}

// A label can be reached by its rname as well as by its own name. The returned record is the
// label's own, still called "hit", while getCurrLabel answers with "attack", the name that was
// asked for.
TEST_F(GameClipTest, aSecondNamePlaysTheLabelAndIsReported) {
    KmcBuilder b = heroLibrary();
    auto clip = KGameMovieClip::create(loadSkeletons(b), "hero");
    pf::Value rec = clip->gotoAndPlayLabel("attack");
    ASSERT_TRUE(rec.isObject());
    EXPECT_EQ(rec.get("label").toString(), "hit");
    EXPECT_EQ(clip->getCurrLabel(), std::optional<std::string>("attack"));
    EXPECT_EQ(clip->currentFrame(), 6);
    EXPECT_TRUE(clip->getLabels().has("attack"));
    EXPECT_TRUE(clip->getIsExistLabel("attack"));
    // An unknown name returns null and leaves the skeleton clip where it was, at frame 6. A clip
    // of a frame symbol behaves differently: in MovieClipTest.cpp it starts playing the whole
    // symbol from frame 0.
    EXPECT_TRUE(clip->gotoAndPlayLabel("nothing").isNull());
    EXPECT_EQ(clip->currentFrame(), 6);
}

TEST_F(GameClipTest, aPlayOnceLabelCompletesOnceAndHoldsItsLastFrame) {
    KmcBuilder b = heroLibrary();
    auto clip = KGameMovieClip::create(loadSkeletons(b), "hero");
    record(*clip, {"kframeComplete"});
    clip->gotoAndPlayLabel("hit");
    // Twelve ticks are four times the three frames of hit, enough for a looping label to complete
    // repeatedly. With noLoop set there is one completion.
    for (int i = 0; i < 12; ++i) tick(41.6);
    EXPECT_EQ(events, (std::vector<std::string>{"kframeComplete:hit"}));
    // The label's end is exclusive, so the held frame is 9 - 1 = 8. The clip still counts as
    // playing while it holds there.
    EXPECT_EQ(clip->currentFrame(), 8);
    EXPECT_TRUE(clip->isPlay());
}

// The frame counter takes one step a tick, whereas the animation runs with the time scale, so the
// animation can end while the counter is behind. The frames left over must still send their
// kenterFrame before the completion.
TEST_F(GameClipTest, aFastAnimationCatchesTheCounterUpBeforeCompleting) {
    KmcBuilder b = heroLibrary();
    auto clip = KGameMovieClip::create(loadSkeletons(b), "hero");
    std::vector<int> seen;
    clip->addEventListener("kenterFrame", [&](pf::gpu::Event&) { seen.push_back(clip->currentFrame()); });
    bool done = false;
    clip->addEventListener("kframeComplete", [&](pf::gpu::Event&) {
        done = true;
        // The -1 marks the completion in the same list as the frame numbers, so one comparison
        // checks the order of both.
        seen.push_back(-1);
    });
    clip->gotoAndPlayLabel("walk");
    clip->timeScale(4);
    // Entries made by the jump to frame 0 are removed; the expected list starts with the first
    // tick.
    seen.clear();
    // At four times the speed the 249.6 ms of walk last 62.4 ms, so they end inside the second
    // tick. That tick has to deliver frames 2 to 5 at one instant, which the throttle allows
    // because the frame differs each time.
    for (int i = 0; i < 3 && !done; ++i) tick(41.6);
    // The animation (6 steps long) ended at four times the speed within
    // two frame steps: frames 2 to 5 do their work before the completion.
    ASSERT_TRUE(done);
    // Just the first six entries are compared, since walk loops and may add more after its
    // completion.
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 6), (std::vector<int>{1, 2, 3, 4, 5, -1}));
}

TEST_F(GameClipTest, bonesMoveWithTheAnimationAndMixing) {
    KmcBuilder b = heroLibrary();
    // The mix time is in seconds: a change from walk to hit blends over 0.1 s, which the two ticks
    // of 50 ms below cut in half.
    b.skeleton("hero").mix("walk", "hit", 0.1);
    auto clip = KGameMovieClip::create(loadSkeletons(b), "hero");
    std::shared_ptr<pf::media::Bone> arm = clip->kcs->skeleton().findBone("arm");
    ASSERT_NE(arm, nullptr);
    clip->gotoAndPlayLabel("walk");
    // The bones follow the whole elapsed time even in one long tick: 124.8 of 249.6 ms give half
    // of 90 degrees. Turning the arm does not move its own origin, so worldX stays at 10.
    tick(3 * 41.6);
    EXPECT_NEAR(arm->rotation, 45, 1e-6);
    EXPECT_NEAR(arm->worldRotation(), 45, 1e-6);
    EXPECT_NEAR(arm->worldX(), 10, 1e-9);
    // Half-way through the mix into hit, which does not turn the arm: the
    // walk's turn (still running) fades halfway back to the setup pose.
    clip->gotoAndPlayLabel("hit");
    tick(50);
    // Walk has run for 0.1248 + 0.05 = 0.1748 s, which alone would give about 63 degrees; at half
    // weight that is about 31.5.
    EXPECT_NEAR(arm->rotation, 90 * (3 * 0.0416 + 0.05) / (6 * 0.0416) * 0.5, 1e-6);
    tick(50);
    // After the full 0.1 s the walk has no weight left, and the arm is back at its setup rotation.
    EXPECT_NEAR(arm->rotation, 0, 1e-9);
}

TEST_F(GameClipTest, effectsInsideTheClipPlayAndEndAndWaitingEffectsArePlaced) {
    KmcBuilder b = heroLibrary();
    b.symbol("spark").frames(2);
    b.skeleton("hero")
        .effect("walk", 1, "", "spark", pf::Value::object({{"color", 0xFF0000}}))
        .effect("walk", 2, "", "spark");
    auto clip = KGameMovieClip::create(loadSkeletons(b), "hero");
    clip->gotoAndPlayLabel("walk");
    // One frame time brings the clip to frame 1, where the first effect record sits.
    tick(41.6);
    // Under the game clip the effect goes into the clip and plays.
    ASSERT_EQ(clip->numChildren(), 2);
    auto spark = std::dynamic_pointer_cast<KMovieClip>(clip->getChildAt(1));
    ASSERT_NE(spark, nullptr);
    EXPECT_TRUE(spark->isPlay());
    EXPECT_EQ(spark->color(), 0xFF0000) << "the record's colour tints the effect";
    for (int i = 0; i < 3; ++i) tick(40);
    EXPECT_TRUE(spark->isDispose()) << "ended and disposed at its completion";

    // Beside the clip, without a container yet: placed once there is one.
    clip->isInEffectMC(false);
    // Jumping back to frame 0 makes the next two ticks pass frames 1 and 2 again, this time with
    // the effects kept out of the clip.
    clip->gotoAndPlayLabel("walk");
    tick(41.6);
    tick(41.6);
    auto box = std::make_shared<pf::gpu::Sprite>();
    // Adding the clip to a parent is what places the waiting effects: the box then holds the clip
    // and two sparks.
    box->addChild(clip);
    // Frames 1 and 2 each made one.
    ASSERT_EQ(box->numChildren(), 3) << "the waiting effects stand beside the clip";
    auto placed = std::dynamic_pointer_cast<KMovieClip>(box->getChildAt(2));
    ASSERT_NE(placed, nullptr);
    // The placed effects are children of the box, not of the clip, so they would outlive the clip
    // if its dispose did not reach them as well.
    clip->dispose();
    EXPECT_TRUE(placed->isDispose()) << "the player's effects go with it";
}

}  // namespace

namespace {

TEST_F(GameClipTest, namedEventsArriveInOrderBeforeEachLoopCompletes) {
    KmcBuilder b = heroLibrary();
    b.skeleton("hero").event("walk", 0.05, "step", 3, "left").event("walk", 0.2, "step", 4, "right");
    auto clip = KGameMovieClip::create(loadSkeletons(b), "hero");
    std::vector<std::string> got;
    // Each entry joins track, name, integer and string, so "0step3left" checks all the fields of
    // the event in one comparison.
    clip->kcs->state().onEvent.add([&](int track, const pf::media::EventData& e) {
        got.push_back(std::to_string(track) + e.name + std::to_string(e.intValue) + e.stringValue);
    });
    clip->addEventListener("kframeComplete", [&](pf::gpu::Event&) { got.push_back("complete"); });
    clip->gotoAndPlayLabel("walk");
    // Two passes of the walk (6 × 0.0416 s each) in ticks of 0.1 s.
    for (int i = 0; i < 5; ++i) tick(100);
    // A pass lasts 0.2496 s. The third tick, from 0.2 to 0.3 s, contains both the first completion
    // and the next pass's event at 0.2996 s, so their order within one tick is tested too. The
    // fifth tick ends at 0.5 s, just past the second end at 0.4992 s.
    EXPECT_EQ(got, (std::vector<std::string>{"0step3left", "0step4right", "complete", "0step3left", "0step4right",
                                             "complete"}));
}

TEST_F(GameClipTest, directionSignsTheScaleAndAnEmptySkeletonHasNoSize) {
    KmcBuilder b = heroLibrary();
    auto clip = KGameMovieClip::create(loadSkeletons(b), "hero");
    KMovieClipSkeleton& player = *clip->kcs;
    // Only the sign of a direction is kept, and 0 counts as positive.
    player.direction(0);
    EXPECT_EQ(player.direction(), 1);
    // The given sign is discarded and the direction supplies it: -2 reads back as 2 while the
    // direction is 1, and as -2 once the direction has been turned by -5.
    player.setScaleX(-2);
    EXPECT_EQ(player.scaleX(), 2);
    player.direction(-5);
    EXPECT_EQ(player.scaleX(), -2);
    EXPECT_EQ(player.boxHitTest(pf::gpu::Point{0, 0}), nullptr);
    // These skeletons have bones but no attachments, so there is nothing to measure. The size is
    // NaN rather than 0, and the hit test finds nothing.
    EXPECT_TRUE(std::isnan(player.width()));
    EXPECT_TRUE(std::isnan(player.height()));
}

}  // namespace
