// Video streams over clips encoded by the tests themselves: pictures read
// back from the texture and from the window's video plane, metadata, the
// statuses and their order, pause, rewind and bad files.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../gpu/GpuFixture.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Quad.h"
#include "platform/media/VideoStream.h"
#include "platform/media/VideoSurface.h"
#include "support/TempDir.h"
#include "support/VideoClipBuilder.h"

namespace {

using pf::gpu::test::GpuFixture;
using pf::gpu::test::pixelNear;
using pf::media::VideoStatus;
using pf::media::VideoStream;

// Plays clips of four plain colours, written by the tests, and compares what is shown with the
// colour due at that time. A clip runs at ten pictures a second while the runtime steps thirty
// frames a second, so each picture lasts three frames and the whole clip twelve. Callbacks append
// short words to one list, which gives the tests both the order and the number of events. Pictures
// are read back by drawing the stream's texture on the stage or, in the last test, from the video
// plane behind a hidden stage. Nothing is reported inside play, so a test steps the runtime before
// it looks.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

class VideoStreamTest : public GpuFixture {
protected:
    std::string clip(bool withSound = false) {
        pf::test::VideoClip c;
        c.colours = {kRed, kGreen, kBlue, kWhite};
        c.withSound = withSound;
        // Separate names keep a silent clip and one with sound apart in the same directory.
        const auto file = dir.path() / (withSound ? "sound.mkv" : "clip.mkv");
        std::string error;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(pf::test::writeVideoClip(file, c, &error)) << error;
        return file.string();
    }
    void record(VideoStream& s) {
        // Any status other than PlayStart and PlayComplete is written down as "notFound".
        s.onStatus = [this](VideoStatus st) { events.push_back(st == VideoStatus::PlayStart        ? "start"
                                                               : st == VideoStatus::PlayComplete ? "complete"
                                                                                                  : "notFound"); };
        s.onMetaData = [this](const pf::media::VideoMetadata&) { events.push_back("meta"); };
        s.onFirstPicture = [this] { events.push_back("first"); };
    }
    // The colour of the stream's texture, drawn on the stage and read back.
    std::uint32_t shown(VideoStream& s) {
        // Cleared before and after drawing, so that the pixel read comes from this texture and
        // later frames do not show it.
        stage().removeChildren(0, -1, true);
        // Matches none of the four clip colours, so a missing texture fails the comparison instead
        // of passing as a picture.
        if (!s.texture()) return 0x123456;
        stage().addChild(std::make_shared<pf::gpu::Image>(s.texture()));
        const auto bmp = frame();
        stage().removeChildren(0, -1, true);
        // Drops the alpha byte, because the constants hold colour only.
        return bmp->getPixel32(4, 4) & 0xFFFFFF;
    }
    pf::test::TempDir dir;
    std::vector<std::string> events;
};

TEST_F(VideoStreamTest, PlaysEachPictureAtItsTimeIntoTheTextureAndEnds) {
    VideoStream s(runtime());
    record(s);
    s.play(clip());
    EXPECT_TRUE(events.empty()) << "nothing is reported inside play";
    runtime().step(1);
    EXPECT_EQ(events, (std::vector<std::string>{"meta", "start", "first"}));
    EXPECT_EQ(s.metadata().width, 32);
    EXPECT_EQ(s.metadata().height, 16);
    // Four pictures at a tenth of a second each.
    EXPECT_NEAR(s.metadata().duration, 0.4, 0.01);
    EXPECT_FALSE(s.metadata().hasAudio);
    ASSERT_TRUE(s.texture());
    EXPECT_EQ(s.texture()->pixelWidth(), 32);
    EXPECT_EQ(shown(s), kRed);
    // Ten pictures a second, thirty frames a second: the picture of each
    // tenth of a second shows from its frame on.
    const std::vector<std::pair<int, std::uint32_t>> table = {{2, kRed}, {3, kGreen}, {5, kGreen}, {6, kBlue},
                                                              {8, kBlue}, {9, kWhite}};
    // Frames already stepped since the first picture. The table holds totals, so the loop steps
    // the difference: 2, then 1, then 2 and so on. Green is due at 3 frames, 3/30 = 0.1 s, blue at
    // 6 and white at 9.
    int at = 0;
    for (auto [frames, colour] : table) {
        runtime().step(frames - at);
        at = frames;
        EXPECT_EQ(shown(s), colour) << "after " << frames << " more frames";
    }
    EXPECT_EQ(events.size(), 3u);
    // Nine frames plus these three make twelve, or 0.4 s, where the last picture's time ends.
    runtime().step(3);
    EXPECT_EQ(events.back(), "complete");
    runtime().step(10);
    EXPECT_EQ(std::count(events.begin(), events.end(), "complete"), 1);
}

TEST_F(VideoStreamTest, PausedStreamHoldsItsPictureAndRewindShowsTheFirstAgain) {
    VideoStream s(runtime());
    record(s);
    s.play(clip());
    // The first step shows red and three more reach 0.1 s, where green begins.
    runtime().step(4);
    EXPECT_EQ(shown(s), kGreen);
    s.pause();
    // Longer than the whole clip of twelve frames, so a clock still running during the pause would
    // end it.
    runtime().step(20);
    EXPECT_EQ(shown(s), kGreen);
    EXPECT_EQ(events.back(), "first");
    // Seeking while paused is allowed; the first picture is back one frame after resume.
    s.seek(0);
    s.resume();
    runtime().step(1);
    EXPECT_EQ(shown(s), kRed);
    runtime().step(12);
    EXPECT_EQ(events.back(), "complete");
}

TEST_F(VideoStreamTest, FilesThatCannotBePlayedAreNotFoundOnTheNextFrame) {
    {
        // The unnamed stream is destroyed at the end of the statement, which writes and closes the
        // file before play opens it.
        std::ofstream(dir.path() / "broken.mkv") << "not a video at all";
    }
    pf::test::VideoClip empty;
    // Unlike broken.mkv this one is written without error, yet it ends in the same status.
    ASSERT_TRUE(pf::test::writeVideoClip(dir.path() / "empty.mkv", empty));
    const std::vector<std::string> paths = {(dir.path() / "missing.mkv").string(), (dir.path() / "broken.mkv").string(),
                                            (dir.path() / "empty.mkv").string(), "http://127.0.0.1:1/clip.mkv",
                                            ""};
    for (const auto& path : paths) {
        // With the list emptied and a new stream for each path, exactly one "notFound" must come,
        // with no "meta" or "start" before it.
        events.clear();
        VideoStream s(runtime());
        record(s);
        s.play(path);
        EXPECT_TRUE(events.empty()) << path;
        runtime().step(3);
        EXPECT_EQ(events, (std::vector<std::string>{"notFound"})) << path;
        EXPECT_FALSE(s.isOpen()) << path;
    }
}

TEST_F(VideoStreamTest, SoundTrackGoesToTheAudioDevice) {
    VideoStream s(runtime());
    record(s);
    s.play(clip(true));
    // Fourteen frames are about 0.47 s, enough for the 0.4 s clip to finish.
    runtime().step(14);
    EXPECT_TRUE(s.metadata().hasAudio);
    EXPECT_EQ(events.back(), "complete");
    // 0.4 s of sound, resampled to the device's rate.
    EXPECT_NEAR(static_cast<double>(s.soundFramesPushed()), 0.4 * 44100, 0.02 * 44100);
}

TEST_F(VideoStreamTest, ACallbackMayDestroyItsStream) {
    auto s = std::make_unique<VideoStream>(runtime());
    // Destroys the stream while it is still running its own callback. The later steps go on
    // without it, so neither the delivery code nor the runtime may touch it afterwards.
    s->onFirstPicture = [&] { s.reset(); };
    s->play(clip());
    runtime().step(3);
    EXPECT_EQ(s, nullptr);
}

TEST_F(VideoStreamTest, HiddenLayerShowsTheVideoPlaneInsideItsViewport) {
    auto surface = pf::media::VideoSurface::of(&gpu());
    ASSERT_TRUE(surface);
    int renderStates = 0;
    surface->onRenderState = [&] { ++renderStates; };
    // The stage shows white where it is drawn.
    stage().setColor(0xFFFFFF);
    stage().addChild(std::make_shared<pf::gpu::Quad>(64, 64, 0xFFFFFF));
    VideoStream s(runtime());
    // The stream does not tell the surface by itself here; this link passes on each new picture.
    s.onPicture = [&] { surface->pictureArrived(); };
    s.play(clip());
    surface->attachStream(&s);
    // Covers x 8 to 39 and y 16 to 31. Of the points probed below, (20, 20) is inside, (4, 4) lies
    // outside the upper left corner and (45, 20) to the right.
    surface->setViewPort({8, 16, 32, 16});
    runtime().step(1);
    EXPECT_EQ(renderStates, 1);
    auto bmp = frame();
    EXPECT_TRUE(pixelNear(*bmp, 20, 20, kWhite)) << "the visible layer covers the plane";
    gpu().setSurfaceVisible(false);
    bmp = frame();
    EXPECT_TRUE(pixelNear(*bmp, 20, 20, kRed));
    EXPECT_TRUE(pixelNear(*bmp, 4, 4, 0x000000));
    EXPECT_TRUE(pixelNear(*bmp, 45, 20, 0x000000));
    runtime().step(3);
    EXPECT_TRUE(pixelNear(*frame(), 20, 20, kGreen));
    // Told once for the first picture and not again for the ones that follow.
    EXPECT_EQ(renderStates, 1);
    // Detaching empties the plane: the viewport turns black instead of keeping the last picture.
    surface->attachStream(nullptr);
    EXPECT_TRUE(pixelNear(*frame(), 20, 20, 0x000000));
    // Puts back the visibility and the stage colour that this test changed on the fixture's
    // objects.
    gpu().setSurfaceVisible(true);
    stage().setColor(0x000000);
}

}  // namespace
