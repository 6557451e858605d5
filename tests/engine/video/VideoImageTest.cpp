// The video image and display: pictures of a generated clip shown through
// the image, the events and their order, stop before play, looping, a
// second play, missing files and the screen change.
#include <gtest/gtest.h>

#include "VideoFixture.h"
#include "engine/foundation/Util.h"
#include "engine/video/KClassicVideo.h"
#include "engine/video/KVideoDisplay.h"
#include "engine/video/KVideoImage.h"
#include "platform/classic/Stage.h"
#include "platform/gpu/Stage.h"
#include "platform/media/VideoStream.h"

using Events = std::vector<std::string>;

namespace {

class VideoImageTest : public VideoFixture {};

TEST_F(VideoImageTest, ShowsTheVideoAtItsSizeThenEndsAndDisposesItself) {
    auto image = KVideoImage::create();
    gpu().stage().addChild(image);
    listen(*image, {"EVENT_INIT_FIN", "EVENT_PLAY_COMPLETE", "EVENT_DISPOSE"});
    image->playFromPath(clip("a.mkv"));
    // playFromPath() lists its stream in the static videoDispose at once, before a picture has
    // been shown; the list is empty again when the image has disposed itself.
    ASSERT_EQ(KVideoImage::videoDispose.size(), 1u);
    ASSERT_TRUE(stepUntil([&] { return !events.empty(); }, 10));
    EXPECT_EQ(events, Events{"EVENT_INIT_FIN"});
    EXPECT_EQ(image->width(), 32);
    EXPECT_EQ(image->height(), 16);
    EXPECT_TRUE(pixelNear(*frame(), 10, 8, kRed));
    // Four pictures at ten a second make 0.4 seconds.
    EXPECT_NEAR(image->maxTime(), 0.4, 0.01);
    ASSERT_TRUE(stepUntil([&] { return events.size() > 1; }, 30));
    EXPECT_EQ(events, (Events{"EVENT_INIT_FIN", "EVENT_PLAY_COMPLETE", "EVENT_DISPOSE"}));
    EXPECT_EQ(image->parent(), nullptr);
    EXPECT_TRUE(KVideoImage::videoDispose.empty());
    // dispose() may be called again after the image has disposed itself: the event is not sent
    // twice.
    image->dispose();
    EXPECT_EQ(std::count(events.begin(), events.end(), "EVENT_DISPOSE"), 1);
}

TEST_F(VideoImageTest, StoppedBeforePlayShowsTheFirstPictureAndWaits) {
    auto image = KVideoImage::create();
    gpu().stage().addChild(image);
    listen(*image, {"EVENT_INIT_FIN", "EVENT_PLAY_COMPLETE"});
    image->stop();
    image->playFromPath(clip("a.mkv"));
    // Sixty frames are two seconds, five times the clip, so an image that ignored the earlier
    // stop() would have reached its end.
    step(60);
    EXPECT_EQ(events, Events{"EVENT_INIT_FIN"});
    EXPECT_TRUE(pixelNear(*frame(), 10, 8, kRed));
    image->play();
    // Four frames are about 133 ms, which lies within the second picture, shown from 100 to 200
    // ms.
    step(4);
    EXPECT_TRUE(pixelNear(*frame(), 10, 8, kGreen));
    ASSERT_TRUE(stepUntil([&] { return events.size() > 1; }, 30));
    EXPECT_EQ(events.back(), "EVENT_PLAY_COMPLETE");
}

TEST_F(VideoImageTest, ASecondPlayStopsTheFirstStream) {
    auto image = KVideoImage::create();
    image->playFromPath(clip("a.mkv"));
    const auto first = KVideoImage::videoDispose.front();
    image->playFromPath(clip("b.mkv", {kBlue, kBlue}));
    EXPECT_FALSE(first->isOpen());
    // The new stream takes the place of the first in the list, so a repeated play does not pile up
    // streams.
    ASSERT_EQ(KVideoImage::videoDispose.size(), 1u);
    EXPECT_NE(KVideoImage::videoDispose.front(), first);
    gpu().stage().addChild(image);
    step(4);
    EXPECT_TRUE(pixelNear(*frame(), 10, 8, kBlue));
}

TEST_F(VideoImageTest, AFileThatIsMissingOrNoVideoSendsTheFailureEvent) {
    struct Case {
        const char* what;
        bool hook;
    };
    for (Case c : {Case{"the host's hook says missing", true}, Case{"the stream finds nothing", false}}) {
        events.clear();
        if (c.hook) Util::newFile = [](const std::string&) { return Util::FileRef{false, ""}; };
        else Util::newFile = nullptr;
        auto display = KVideoDisplay::create();
        listen(*display, {"EVENT_INIT_FIN", "EVENT_PLAY_FAIL"});
        display->playFromPath((dir.path() / "none.mkv").string());
        // The failure is sent from a later frame and not inside playFromPath(), whichever way the
        // file turns out to be missing, so a listener added right after the call would still hear
        // it.
        EXPECT_TRUE(events.empty()) << c.what;
        step(5);
        EXPECT_EQ(events, Events{"EVENT_PLAY_FAIL"}) << c.what;
        display->dispose();
    }
    Util::newFile = nullptr;
}

TEST_F(VideoImageTest, DisplayRelaysTheFirstPictureAndTheEndAndMayDisposeItself) {
    auto display = KVideoDisplay::create();
    gpu().stage().addChild(display);
    display->playCompleteDispose = true;
    listen(*display, {"EVENT_INIT_FIN", "EVENT_PLAY_COMPLETE", "EVENT_DISPOSE"});
    display->playFromPath(clip("a.mkv"));
    auto image = display->currentImage();
    int imageDisposed = 0;
    image->addEventListener("EVENT_DISPOSE", [&](pf::gpu::Event&) { ++imageDisposed; });
    ASSERT_TRUE(stepUntil([&] { return events.size() > 1; }, 40));
    // The display sends no EVENT_DISPOSE here although the test listens for it; its disposal shows
    // in the missing parent, the null image and the image's own event.
    EXPECT_EQ(events, (Events{"EVENT_INIT_FIN", "EVENT_PLAY_COMPLETE"}));
    EXPECT_EQ(display->parent(), nullptr);
    EXPECT_EQ(imageDisposed, 1);
    EXPECT_EQ(display->currentImage(), nullptr);
}

TEST_F(VideoImageTest, LoopingRewindsBeforeTheEndAtMostOncePerSecond) {
    // Two seconds of pictures: red, then green from 1 s on.
    std::vector<std::uint32_t> colours(10, kRed);
    colours.resize(20, kGreen);
    auto image = KVideoImage::create();
    gpu().stage().addChild(image);
    listen(*image, {"EVENT_PLAY_COMPLETE"});
    image->playFromPath(clip("long.mkv", colours));
    image->isLoop(true);
    int rewinds = 0;
    double last = 0;
    for (int i = 0; i < 150; ++i) {
        step();
        const double t = image->ns()->time();
        // The stream's time falls when it is rewound, so a smaller value than in the frame before
        // counts as one loop.
        if (t < last) ++rewinds;
        last = t;
    }
    // Five seconds: first rewind at 1 s in, then one every 1.0 s or a little more.
    EXPECT_GE(rewinds, 3);
    EXPECT_LE(rewinds, 5);
    EXPECT_TRUE(events.empty());
    image->isLoop(false);
    // With looping off the clip runs to its end; 90 frames are three seconds, more than its two.
    ASSERT_TRUE(stepUntil([&] { return !events.empty(); }, 90));
}

TEST_F(VideoImageTest, ScreenChangeDisposesTheImagesAndClosesEveryListedStream) {
    auto image = KVideoImage::create();
    gpu().stage().addChild(image);
    image->playFromPath(clip("a.mkv"));
    // A stream that belongs to no image, put in the list by hand: the screen change has to close
    // it through the list alone.
    auto leftOver = std::make_shared<pf::media::VideoStream>(runtime);
    leftOver->play(clip("b.mkv"));
    KVideoImage::videoDispose.push_back(leftOver);
    step(2);
    Util::turnStage();
    EXPECT_TRUE(image->isDispose);
    EXPECT_FALSE(leftOver->isOpen());
    EXPECT_TRUE(KVideoImage::videoDispose.empty());
    EXPECT_EQ(Util::turnStageObjLen(), 0);
}

}  // namespace

namespace {

class ClassicVideoTest : public VideoFixture {};

TEST_F(ClassicVideoTest, FillsTheStageAtTheMetadataLeavesAtTheEndAndKeepsItsStreamListed) {
    auto stage = pf::classic::Stage::create(runtime, &gpu());
    auto video = KClassicVideo::create();
    stage->addChild(video);
    video->playFromPath(clip("a.mkv"));
    step(1);
    EXPECT_EQ(video->width(), stage->stageWidth());
    EXPECT_EQ(video->height(), stage->stageHeight());
    // The point (40, 40) lies outside the clip's own 32 by 16 pixels, so red here shows that the
    // video has been stretched to the stage.
    EXPECT_TRUE(pixelNear(*frame(), 40, 40, kRed));
    step(4);
    EXPECT_TRUE(pixelNear(*frame(), 40, 40, kGreen));
    step(20);
    EXPECT_EQ(video->parent(), nullptr);
    // At the end the video leaves the stage and goes back to a width of 1, but its stream stays in
    // the list until a new play replaces it or a screen change clears it.
    EXPECT_EQ(video->width(), 1);
    ASSERT_EQ(KVideoImage::videoDispose.size(), 1u);
    // A second play closes the first stream.
    const auto first = video->ns();
    video->playFromPath(clip("a.mkv"));
    EXPECT_EQ(KVideoImage::videoDispose.size(), 1u);
    EXPECT_NE(KVideoImage::videoDispose.front(), first);
    Util::turnStage();
    EXPECT_FALSE(video->ns()->isOpen());
    EXPECT_TRUE(KVideoImage::videoDispose.empty());
}

TEST_F(ClassicVideoTest, AMissingFileSendsTheFailureEvent) {
    auto video = KClassicVideo::create();
    listen(*video, {"EVENT_PLAY_FAIL"});
    Util::newFile = [](const std::string&) { return Util::FileRef{false, ""}; };
    video->playFromPath("clip.mkv");
    EXPECT_TRUE(events.empty());
    // The event arrives within two frames, not inside the call.
    step(2);
    EXPECT_EQ(events, Events{"EVENT_PLAY_FAIL"});
}

}  // namespace
