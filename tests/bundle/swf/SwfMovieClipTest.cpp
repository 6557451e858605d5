// Bundle frame clips stepped frame by frame through their bundle's update
// manager: completion, looping, labels and ranges, repeated frames, frame
// events, text records, and taking objects out of frames.
#include <gtest/gtest.h>

#include "SwfFixture.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/SwfTextfield.h"
#include "bundle/swf/SwfUpdateManager.h"
#include "platform/dyn/Json.h"

namespace bundle_test {
namespace {

using pf::test::BundleBuilder;

// A clip of `frames` frames; frame f places img_a at x = f (index 0), and
// img_b (named "b") on the frames in `bFrames`.
std::string clipJson(int frames, bool loop, const std::string& extra = "") {
    // The labels written below are fixed at frames 0 to 2 and 5 to 9, so a test that jumps to
    // "idle" needs a clip of at least ten frames. Shorter clips are fine as long as nobody uses
    // that label.
    std::string out = R"({"frames": [)";
    for (int f = 0; f < frames; ++f) {
        if (f) out += ", ";
        out += R"([{"type": "img", "url": "img_a", "index": 0, "name": "a", "x": )" + std::to_string(f) +
               R"(, "y": 0, "sx": 1, "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1}])";
    }
    // objCount asks for a single img_a object, which is why one and the same image is moved from
    // frame to frame instead of each frame having its own.
    out += R"(], "labels": [["intro", 0, 2], ["idle", 5, 9]], "objCount": {"img_a": ["img", 1]}, "loop": )";
    out += loop ? "true" : "false";
    // The extra text lands inside the object right after the loop value, so it has to begin with a
    // comma and bring complete key and value pairs.
    return out + extra + "}";
}

class SwfMovieClipTest : public SwfFixture {
protected:
    // Builds a bundle with one 4 by 4 picture whose pivot is at 0, 0 and stores the given clip as
    // mc_test. With that pivot the x of the image is exactly the number written in the frame
    // record.
    std::shared_ptr<Swf> bundle(const std::string& clip) {
        BundleBuilder b("clips");
        b.picture("img_a", 4, 4, 0xFFFF0000).sectionJson("img", "img_a", "[0, 0]");
        b.sectionJson("mc", "mc_test", clip);
        return load(b);
    }
    // Since frame f puts the image at x = f, this tells which frame's picture is really on show,
    // independent of currentFrame. -1 means there is no child "a", a value that no frame record
    // uses.
    static double shownX(SwfMovieClip& clip) { return clip.getChildByName("a") ? clip.getChildByName("a")->x() : -1; }
};

// The clip runs at the default 30 frames a second and one update is worth 1000/30 ms, so each
// enterFrame moves it by exactly one frame.
TEST_F(SwfMovieClipTest, nonLoopingClipStopsAndCompletesOnceAtItsLastFrame) {
    auto swf = bundle(clipJson(10, false));
    auto clip = swf->createMovieClip("mc_test");
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->isPlay());
    EXPECT_EQ(clip->currentFrame(), 0);
    EXPECT_DOUBLE_EQ(shownX(*clip), 0);
    int completions = 0, events = 0;
    clip->completeFunction = pf::Fn::make([&](const pf::Value&) { ++completions; });
    clip->addEventListener("complete", [&](pf::gpu::Event&) { ++events; });
    // Nine steps lead from frame 0 to frame 9, the last one. The clip completes on arriving there
    // and does not need a tenth step, unlike a looping clip.
    for (int i = 0; i < 9; ++i) enterFrame();
    EXPECT_EQ(clip->currentFrame(), 9);
    EXPECT_DOUBLE_EQ(shownX(*clip), 9);
    EXPECT_FALSE(clip->isPlay());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(events, 1);
    // A stopped clip leaves the manager, which stops listening.
    EXPECT_FALSE(swf->swfUpdateManager()->isListening());
    // More GPU frames must neither move the stopped clip nor report its completion a second time.
    for (int i = 0; i < 5; ++i) enterFrame();
    EXPECT_EQ(clip->currentFrame(), 9);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(events, 1);
    // Stopped by itself: the accumulator is one clip frame in debt.
    EXPECT_NEAR(clip->accumulator(), -1000.0 / 30, 1e-9);
}

// The local variable is the only owner the test keeps, and the callback empties it while the
// clip's own update is still running. The step has to hold the clip until it is done, or it would
// go on working on a destroyed object.
TEST_F(SwfMovieClipTest, aCompletionThatDropsTheLastOwnerLeavesTheClipAliveToFinishItsStep) {
    auto swf = bundle(clipJson(3, false));
    auto clip = swf->createMovieClip("mc_test");
    ASSERT_TRUE(clip);
    int completions = 0;
    // A weak pointer watches the clip without keeping it alive, so the test can tell at the end
    // that no hidden owner is left.
    std::weak_ptr<SwfMovieClip> watch = clip;
    // The clip is captured by reference. A captured copy of the pointer would make the clip own
    // itself through its own callback, and it would never expire.
    clip->completeFunction = pf::Fn::make([&](const pf::Value&) {
        ++completions;
        clip.reset();  // the holder lets go from inside the callback
    });
    // The second step reaches frame 2 and completes. The two after it run with the clip gone,
    // which shows that the manager holds no dangling entry.
    for (int i = 0; i < 4; ++i) enterFrame();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(watch.expired());
}

// The function and the event differ on purpose: completeFunction is used up by the first wrap,
// while the "complete" event comes with each wrap.
TEST_F(SwfMovieClipTest, loopingClipCallsItsCompletionOnceButDispatchesEveryWrap) {
    auto swf = bundle(clipJson(10, true));
    auto clip = swf->createMovieClip("mc_test");
    int completions = 0, events = 0;
    clip->completeFunction = pf::Fn::make([&](const pf::Value&) { ++completions; });
    clip->addEventListener("complete", [&](pf::gpu::Event&) { ++events; });
    // Nine updates only reach the last frame. For a looping clip that is not yet a completion; it
    // counts when the clip goes back to its start.
    for (int i = 0; i < 9; ++i) enterFrame();
    EXPECT_EQ(completions, 0);
    enterFrame();  // the 10th update wraps
    EXPECT_EQ(clip->currentFrame(), 0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(events, 1);
    // Together with the ten before, these make 30 updates of a 10 frame clip, so it wraps at
    // updates 10, 20 and 30: three events but still one function call.
    for (int i = 0; i < 20; ++i) enterFrame();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(events, 3);
    EXPECT_TRUE(clip->isPlay());
}

TEST_F(SwfMovieClipTest, clipRateDecidesFramesPerUpdate) {
    struct Case {
        int fps;
        int updates;
        int frame;
    };
    // One update brings 1000/30 ms. At 15 fps a clip frame lasts twice that, so four updates give
    // 2 frames, and five give 2.5, of which the half waits in the accumulator. At 60 fps each
    // update is worth two frames, so three give 6.
    const Case cases[] = {{30, 4, 4}, {15, 4, 2}, {15, 5, 2}, {60, 3, 6}};
    auto swf = bundle(clipJson(20, true));
    for (const auto& c : cases) {
        auto clip = swf->createMovieClip("mc_test");
        clip->setFps(c.fps);
        // The clip is stepped directly and no enterFrame is sent, so the manager adds no steps of
        // its own to the count.
        for (int i = 0; i < c.updates; ++i) clip->update();
        EXPECT_EQ(clip->currentFrame(), c.frame) << c.fps << " fps, " << c.updates << " updates";
        clip->dispose();
    }
}

TEST_F(SwfMovieClipTest, labelJumpsSetTheRangeAndLoopWithinIt) {
    auto swf = bundle(clipJson(12, true));
    auto clip = swf->createMovieClip("mc_test");
    clip->loop = true;
    int frameCalls = 0;
    clip->frameFunction = pf::Fn::make([&] { ++frameCalls; });
    // A jump to a label narrows the playing range to that label's first and last frame. The jump
    // itself places the frame and calls frameFunction once, although the clip then stands still.
    clip->gotoAndStop(pf::Value("idle"));
    EXPECT_EQ(frameCalls, 1);
    EXPECT_EQ(clip->currentFrame(), 5);
    EXPECT_DOUBLE_EQ(shownX(*clip), 5);
    EXPECT_EQ(clip->startFrame(), 5);
    EXPECT_EQ(clip->endFrame(), 9);
    EXPECT_EQ(clip->currentLabel(), "idle");
    EXPECT_FALSE(clip->isPlay());
    clip->play();
    std::vector<int> seen;
    // From frame 5 the clip runs up to the label's end at 9 and wraps to the label's start, so the
    // fifth step shows 5 again and not frame 10 or 0.
    for (int i = 0; i < 6; ++i) {
        enterFrame();
        seen.push_back(clip->currentFrame());
    }
    EXPECT_EQ(seen, (std::vector<int>{6, 7, 8, 9, 5, 6}));

    // An unknown label is no error: the clip goes to frame 0 and gets its full range of 0 to 11
    // back. currentLabel is left as it was, so it can name a label whose range no longer applies.
    clip->gotoAndPlay(pf::Value("no such label"));
    EXPECT_EQ(clip->currentFrame(), 0);
    EXPECT_EQ(clip->startFrame(), 0);
    EXPECT_EQ(clip->endFrame(), 11);
    EXPECT_EQ(clip->currentLabel(), "idle");
    // Negative frame numbers are clamped to the first frame.
    clip->gotoAndStop(pf::Value(-3));
    EXPECT_EQ(clip->currentFrame(), 0);
    // A jump by number makes that frame the start of the range. With 12 frames the first step goes
    // from 10 to 11, and the second wraps back to 10.
    clip->gotoAndPlay(pf::Value(10));
    enterFrame();
    enterFrame();  // wraps to the jump's frame, not to 0
    EXPECT_EQ(clip->currentFrame(), 10);
    EXPECT_EQ(clip->labels(), (std::vector<std::string>{"intro", "idle"}));
    EXPECT_TRUE(clip->hasLabel("intro"));
    // The label data is the whole record, name first, then first and last frame, so index 2 is the
    // end of "intro".
    EXPECT_EQ(clip->getLabelData("intro").at(2).toInt32(), 2);
}

TEST_F(SwfMovieClipTest, repeatedFramesKeepThePictureAndJumpsOntoThemDeliverTheirEvent) {
    // The map sends frames 2 and 3 to frame 1, whose picture they keep showing. The events belong
    // to frames 1 and 3, so one of them sits on a repeated frame.
    auto swf = bundle(clipJson(6, true, R"(, "重复": {"2": 1, "3": 1}, "frameEvents": {"1": "one", "3": {"k": 3}})"));
    auto clip = swf->createMovieClip("mc_test");
    std::vector<std::string> events;
    // Event values may be of different kinds, here a string and an object, so they are compared as
    // JSON text. That is why the plain string shows up with its quotes.
    clip->eventFunction = pf::Fn::make([&](const pf::Value& v) { events.push_back(pf::Json::stringify(v).value_or("")); });
    enterFrame();
    EXPECT_DOUBLE_EQ(shownX(*clip), 1);
    enterFrame();
    enterFrame();
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_DOUBLE_EQ(shownX(*clip), 1);  // frames 2 and 3 repeat frame 1
    // Playing across frame 3 has not delivered its event, because a repeated frame is passed over
    // without being placed anew.
    EXPECT_EQ(events, (std::vector<std::string>{"\"one\""}));
    // The clip is already on frame 3, yet an explicit jump delivers the event of that frame. The
    // picture still comes from frame 1.
    clip->gotoAndStop(pf::Value(3));
    EXPECT_DOUBLE_EQ(shownX(*clip), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"\"one\"", "{\"k\":3}"}));
}

TEST_F(SwfMovieClipTest, objectsKeepTheirIdentityAcrossFramesAndReplacedSlotsAreShown) {
    auto swf = bundle(clipJson(4, true));
    auto clip = swf->createMovieClip("mc_test");
    auto first = clip->getChildByName("a");
    ASSERT_TRUE(first);
    // _displayObjects is looked up by class link and then by the record's index. The child on show
    // is the very object in that slot, not a copy.
    EXPECT_EQ(clip->_displayObjects["img_a"][0], first);
    enterFrame();
    EXPECT_EQ(clip->getChildByName("a"), first);
    auto replacement = swf->createImage("img_a");
    // Putting another object into the slot changes nothing on screen yet; the next placement reads
    // the slot and shows the new object in the old one's place.
    clip->_displayObjects["img_a"][0] = replacement;
    enterFrame();
    EXPECT_EQ(clip->getChildByName("a"), replacement);
    // The second step is frame 2, so the replacement has received the position from that frame's
    // record.
    EXPECT_DOUBLE_EQ(replacement->x(), 2);
    // This asks for the child of frame 3 by name while the clip stands on frame 2, and gets the
    // replacement, since the frames share one slot.
    EXPECT_EQ(clip->getChildByName_onFrame("a", 3), replacement);
}

TEST_F(SwfMovieClipTest, objectsTakenOutOfAllFramesLeaveAtTheNextPlacement) {
    auto swf = bundle(clipJson(4, true));
    auto clip = swf->createMovieClip("mc_test");
    // This call takes the class link "img_a" and changes the frames only, not the current
    // children. removeChildF below takes the instance name "a" instead.
    clip->removeChildFromAllFrame("img_a");
    EXPECT_EQ(clip->numChildren(), 1);  // the one shown stays until the next placement
    enterFrame();
    EXPECT_EQ(clip->numChildren(), 0);

    auto other = swf->createMovieClip("mc_test");
    other->removeChildF("a");
    enterFrame();
    EXPECT_EQ(other->numChildren(), 0);
}

TEST_F(SwfMovieClipTest, textRecordsFillAFieldOnlyUntilItsTextIsSet) {
    BundleBuilder b("texts");
    // The record is left open after the "text" key, so each of the four frames can append its own
    // value and close the object.
    std::string frame = R"({"type": "text", "url": "tx_a", "index": 0, "name": "t", "x": 0, "y": 0, "skewx": 0,
        "skewy": 0, "alpha": 1, "w": 50, "h": 20, "font": "f", "color": 255, "size": 14, "align": "left", "text": )";
    b.sectionJson("mc", "mc_t", R"({"frames": [[)" + frame + R"(""}], [)" + frame + R"("\r"}], [)" + frame +
                                    R"("first"}], [)" + frame + R"("second"}]], "labels": [],
        "objCount": {"tx_a": ["text", 1]}, "loop": true})");
    auto swf = load(b);
    auto clip = swf->createMovieClip("mc_t");
    ASSERT_TRUE(clip);
    auto field = std::dynamic_pointer_cast<SwfTextfield>(clip->getChildByName("t"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "");
    // Placing the empty text of the first record does not count as a change made by the program.
    EXPECT_FALSE(field->changed);
    EXPECT_EQ(field->format().horizontalAlign, "left");
    EXPECT_EQ(field->format().size, 14);
    enterFrame();
    // The second frame's text is a lone carriage return, which is treated like no text, so the
    // field stays empty and can still be filled.
    EXPECT_EQ(field->text(), "");
    enterFrame();
    EXPECT_EQ(field->text(), "first");
    enterFrame();
    // The fourth record says "second", but the field already has a text, and records fill only an
    // empty one.
    EXPECT_EQ(field->text(), "first");

    auto other = swf->createMovieClip("mc_t");
    auto set = std::dynamic_pointer_cast<SwfTextfield>(other->getChildByName("t"));
    set->setText("mine");
    // Four steps pass the remaining frames and wrap to frame 0, so the text set by the program has
    // met all four records and outlived them.
    for (int i = 0; i < 4; ++i) enterFrame();
    EXPECT_EQ(set->text(), "mine");
}

TEST_F(SwfMovieClipTest, childClipsKeepPlayingWhenTheParentStopsUnlessAskedToStop) {
    BundleBuilder b("nest");
    b.picture("img_a", 4, 4, 0xFFFF0000).sectionJson("img", "img_a", "[0, 0]");
    // The child has five frames of its own while the parent has one, so a moving frame number can
    // only come from the child's own steps.
    b.sectionJson("mc", "mc_child", clipJson(5, true));
    b.sectionJson("mc", "mc_parent", R"({"frames": [[{"type": "mc", "url": "mc_child", "index": 0, "name": "kid",
        "x": 0, "y": 0, "sx": 1, "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1}]], "labels": [],
        "objCount": {"mc_child": ["mc", 1]}, "loop": true})");
    auto swf = load(b);
    auto parent = swf->createMovieClip("mc_parent");
    auto kid = parent->getMovie("kid");
    ASSERT_TRUE(kid);
    // A plain stop concerns the parent alone. The child is stepped by the manager in its own right
    // and plays on under a parent that stands still.
    parent->stop();
    EXPECT_TRUE(kid->isPlay());
    enterFrame();
    EXPECT_EQ(kid->currentFrame(), 1);
    // With true the stop is passed down to the child clips as well, so the next GPU frame leaves
    // the child where it was.
    parent->stop(true);
    EXPECT_FALSE(kid->isPlay());
    enterFrame();
    EXPECT_EQ(kid->currentFrame(), 1);
}

TEST_F(SwfMovieClipTest, callbacksMayDisposeTheClipMidStep) {
    auto swf = bundle(clipJson(3, true));
    auto clip = swf->createMovieClip("mc_test");
    // At 90 fps one update of 1000/30 ms owes three frames. The callback disposes the clip while
    // further frames of the same update are still due, and the step must give those up.
    clip->setFps(90);  // three frames per update
    clip->frameFunction = pf::Fn::make([&] { clip->dispose(); });
    clip->update();
    // A disposed clip has let go of its bundle and its children, so nothing after the callback may
    // use either of them.
    EXPECT_EQ(clip->_ownerSwf, nullptr);
    EXPECT_EQ(clip->numChildren(), 0);
    enterFrame();
    EXPECT_FALSE(swf->swfUpdateManager()->contains(clip.get()));
}

TEST_F(SwfMovieClipTest, managerStepsOnlyVisibleClipsAndListensOnlyWhileItHasSome) {
    auto swf = bundle(clipJson(5, true));
    auto* manager = swf->swfUpdateManager();
    auto clip = swf->createMovieClip("mc_test");
    EXPECT_TRUE(manager->contains(clip.get()));
    // A hidden clip stays with the manager but gets no steps, and the time spent hidden is not
    // made up later: one frame after showing it again it is on frame 1.
    clip->setVisible(false);
    enterFrame();
    EXPECT_EQ(clip->currentFrame(), 0);
    clip->setVisible(true);
    enterFrame();
    EXPECT_EQ(clip->currentFrame(), 1);
    // Turning automatic updates off takes the clip out of the manager. It was the only one, so the
    // manager stops listening too.
    clip->setAutoUpdate(false);
    EXPECT_FALSE(manager->isListening());
    enterFrame();
    EXPECT_EQ(clip->currentFrame(), 1);
    clip->stop();
    clip->setAutoUpdate(true);  // stepped while stopped, but it does not advance
    EXPECT_TRUE(manager->isListening());
    enterFrame();
    EXPECT_EQ(clip->currentFrame(), 1);
    // The manager does not own its clips. Dropping the last pointer is enough to empty it, with no
    // dispose needed.
    clip.reset();  // a clip that dies leaves its manager
    EXPECT_EQ(manager->numAnimations(), 0u);
    EXPECT_FALSE(manager->isListening());
}

TEST_F(SwfMovieClipTest, filterRecordsCompareByValue) {
    const auto a = pf::Json::parseOrNull(R"({"g": {"blurX": 1.000001, "c": [1, "x"]}})");
    const auto same = pf::Json::parseOrNull(R"({"g": {"blurX": 1, "c": [1, "x"]}})");
    const auto extraKey = pf::Json::parseOrNull(R"({"g": {"blurX": 1, "c": [1, "x"], "d": 0}})");
    // Numbers match when they differ by very little, here by 0.000001, so rounding in a record
    // does not make two filters different.
    EXPECT_TRUE(SwfMovieClip::isEqualObj(a, same));
    EXPECT_FALSE(SwfMovieClip::isEqualObj(a, extraKey));
    // The extra key must be noticed from both sides; a comparison that walked only the keys of the
    // first object would miss it in one direction.
    EXPECT_FALSE(SwfMovieClip::isEqualObj(extraKey, a));
    // Undefined and null both stand for having no record and count as equal.
    EXPECT_TRUE(SwfMovieClip::isEqualObj(pf::Value(), pf::Value::null()));
    EXPECT_FALSE(SwfMovieClip::isEqualObj(a, pf::Value()));
}

}  // namespace
}  // namespace bundle_test
