// The full-screen player on the window's video plane, run to its end on the
// virtual clock: the fit rules, the sequence without and with intro and out
// pictures (page turn and wipe are test doubles), the listeners, and the
// faults: a second play, a stream not found, overtaken steps, dispose
// mid-play, waits that never end, and a view that changed between plays.
#include <gtest/gtest.h>

#include "VideoFixture.h"
#include "engine/foundation/Util.h"
#include "engine/video/KStageVideo.h"
#include "engine/video/KVideoImage.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Stage.h"
#include "platform/media/VideoStream.h"
#include "platform/media/VideoSurface.h"

namespace {

using pf::gpu::Rectangle;

// Turns the page after `speed` seconds of wall-clock time; `hold` keeps the
// end back until release(); `busy` refuses to start.
class PageTurnDouble : public IPageTurnEffect {
public:
    // Takes over the callback and the picture, then ends the turn by a timer set in milliseconds:
    // a speed of 0.5 gives 500. When busy it returns false and leaves the callback unused. The
    // timer holds a bare pointer, so the double has to outlive it.
    bool start(std::function<void()> finRet, std::shared_ptr<pf::gpu::DisplayObject> next, double,
               double speed) override {
        if (busy) return false;
        ++starts;
        fin = std::move(finRet);
        picture = next;
        if (!hold)
            Util::runtime().setTimeout(speed * 1000, [this] { release(); });
        return true;
    }
    // Puts the picture on the stage before it reports the end, so the player finds it there. The
    // callback is moved out first, because it may start another turn that stores a new one.
    void release() {
        if (auto* gpu = pf::gpu::GpuRuntime::current(); gpu && picture) gpu->stage().addChild(picture);
        if (auto f = std::move(fin)) f();
    }
    bool busy = false;
    bool hold = false;
    int starts = 0;
    std::function<void()> fin;
    std::shared_ptr<pf::gpu::DisplayObject> picture;
};

// Records the calls in order and finishes within start(), so the player's next step after the wipe
// does not wait for a timer.
class WipeDouble : public IScreenWipe {
public:
    void show(double color) override { log.push_back("show " + std::to_string(static_cast<int>(color))); }
    void start(std::function<void()> finRet) override {
        log.push_back("start");
        if (finRet) finRet();
    }
    std::vector<std::string> log;
};

class StageVideoTest : public VideoFixture {
protected:
    void SetUp() override {
        VideoFixture::SetUp();
        // The player gets the same turn and wipe objects that the fixture keeps, so a test can
        // change their flags between plays. The last entry counts how often the player has the
        // fight scenes disposed.
        KStageVideo::configure({turn, wipe, [this] { ++fightScenesDisposed; }});
    }
    KStageVideo& player() { return KStageVideo::getInstance(); }
    // Listeners "A" then "B", recording into `calls` with isPlaying.
    void addListeners() {
        // The suffix shows whether the player still counted as playing during the call. The tests
        // expect "B-" before "A-": the listener added last runs first, and isPlaying is already
        // false.
        for (std::string name : {"A", "B"})
            player().addFinListener(pf::Fn::make([this, name] {
                calls.push_back(name + (KStageVideo::getInstance().isPlaying ? "+" : "-"));
            }));
    }
    void writePicture(const std::string& name, std::uint32_t rgb) {
        writeApp("res/video/" + name, pf::gpu::BitmapData(8, 8, 0xFF000000 | rgb).encodePng());
    }
    bool layerShown() { return gpu().surfaceVisible() && gpu().isStarted(); }
    std::uint32_t at(int x, int y) { return frame()->getPixel32(x, y) & 0xFFFFFF; }

    std::shared_ptr<PageTurnDouble> turn = std::make_shared<PageTurnDouble>();
    std::shared_ptr<WipeDouble> wipe = std::make_shared<WipeDouble>();
    std::vector<std::string> calls;
    int fightScenesDisposed = 0;
};

TEST(StageVideoFit, MatchesTheShorterOrLongerSideAndCentres) {
    struct Case {
        double vw, vh;
        int scaleType;
        Rectangle want;
    };
    const Rectangle view{0, 0, 1280, 640};
    // Type 1 matches the video's shorter side to the view, type 0 the longer. For 1920 by 1080,
    // type 1 gives the height 640 and the width 640 / 1080 * 1920 = 1137.78, type 0 the width 1280
    // and the height 720. Offsets are whole pixels: -817.78 becomes -818. With a video width of 0
    // the result is the view itself.
    const std::vector<Case> cases = {
        {1920, 1080, 1, {71, 0, 1137.78, 640}},  {1920, 1080, 0, {0, -40, 1280, 720}},
        {1024, 768, 1, {213, 0, 853.33, 640}},   {1024, 768, 0, {0, -160, 1280, 960}},
        {720, 1280, 1, {0, -818, 1280, 2275.56}}, {720, 1280, 0, {460, 0, 360, 640}},
        {1000, 1000, 1, {320, 0, 640, 640}},     {1000, 1000, 0, {320, 0, 640, 640}},
        {1920, 1080, 2, {0, -40, 1280, 720}},    {0, 1080, 1, {0, 0, 1280, 640}},
    };
    for (const Case& c : cases) {
        // The second view has another origin; the position has to shift by it while the size stays
        // the same.
        for (Rectangle v : {view, Rectangle{100, 50, 1280, 640}}) {
            const Rectangle r = KStageVideo::fit(v, c.vw, c.vh, c.scaleType);
            const std::string what = std::to_string(c.vw) + "x" + std::to_string(c.vh) + " type " +
                                     std::to_string(c.scaleType) + " at " + std::to_string(v.x);
            EXPECT_NEAR(r.x, c.want.x + v.x, 0.01) << what;
            EXPECT_NEAR(r.y, c.want.y + v.y, 0.01) << what;
            EXPECT_NEAR(r.width, c.want.width, 0.01) << what;
            EXPECT_NEAR(r.height, c.want.height, 0.01) << what;
        }
    }
}

TEST_F(StageVideoTest, PlayWithoutIntroHidesTheLayerShowsTheVideoAndComesBack) {
    addListeners();
    player().addFinListener(pf::Fn::make([this] { calls.push_back("A again?"); }));
    player().play(clip("a.mkv"), 2);
    EXPECT_TRUE(player().isPlaying);
    step(1);
    EXPECT_TRUE(player().isStart());
    EXPECT_FALSE(gpu().surfaceVisible());
    const Rectangle r = player().rect();
    // The 32 by 16 clip fills the 64 pixel width at twice its size, and (64 - 32) / 2 leaves a
    // black band of 16 above it, where (10, 8) lies.
    EXPECT_EQ((std::vector<double>{r.x, r.y, r.width, r.height}), (std::vector<double>{0, 16, 64, 32}));
    EXPECT_EQ(at(10, 30), kRed);
    EXPECT_EQ(at(10, 8), 0x000000u);
    // A picture lasts about three frames, so the seventh frame shows the third one, blue.
    step(6);
    EXPECT_EQ(at(10, 30), kBlue);
    ASSERT_TRUE(stepUntil([&] { return !calls.empty(); }, 30));
    EXPECT_EQ(calls, (std::vector<std::string>{"A again?", "B-", "A-"}));
    EXPECT_TRUE(layerShown());
    EXPECT_FALSE(player().isPlaying);
    EXPECT_EQ(player().sv()->stream(), nullptr);
    // The finished stream waits for the screen change.
    ASSERT_EQ(KVideoImage::videoDispose.size(), 1u);
    Util::turnStage();
    EXPECT_TRUE(KVideoImage::videoDispose.empty());
    // Listeners stay for the next play.
    calls.clear();
    player().play(clip("a.mkv"), 2);
    ASSERT_TRUE(stepUntil([&] { return !calls.empty(); }, 40));
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(StageVideoTest, IntroPageTurnVideoOutPictureAndWipeRunToTheEnd) {
    writePicture("intro.png", kGreen);
    writePicture("out.png", kWhite);
    addListeners();
    int outStarts = 0;
    // One second of red outlasts the 300 ms for which the intro covers the running video, so the
    // check after it still finds red.
    std::vector<std::uint32_t> colours(10, kRed);
    colours.push_back(kBlue);
    player().play(clip("long.mkv", colours), 2, pf::Value("intro.png"), pf::Value("out.png"),
                  pf::Fn::make([&] { ++outStarts; }));
    ASSERT_TRUE(stepUntil([&] { return turn->starts == 1; }, 30));
    // The stream waits behind the screen while the page turns.
    EXPECT_TRUE(player().ns()->isPaused());
    EXPECT_TRUE(layerShown());
    EXPECT_EQ(fightScenesDisposed, 1);
    // The turn ends after half a second: the intro shows over the video.
    ASSERT_TRUE(stepUntil([&] { return !player().ns()->isPaused(); }, 30));
    EXPECT_TRUE(layerShown());
    EXPECT_EQ(at(10, 30), kGreen);
    EXPECT_EQ(at(10, 8), 0x000000u);
    EXPECT_EQ(outStarts, 0);
    // 300 ms later the video itself shows.
    step(10);
    EXPECT_FALSE(gpu().surfaceVisible());
    EXPECT_EQ(outStarts, 1);
    EXPECT_EQ(at(10, 30), kRed);
    // At the end the out picture shows over black, then the layer returns
    // under the still picture and the wipe takes it away.
    ASSERT_TRUE(stepUntil([&] { return !wipe->log.empty(); }, 30));
    EXPECT_EQ(wipe->log, std::vector<std::string>{"show 0"});
    EXPECT_FALSE(gpu().surfaceVisible());
    EXPECT_EQ(at(10, 30), kWhite);
    EXPECT_TRUE(calls.empty());
    // The listeners wait for the wipe: they are not called while it only shows, and run once its
    // start() has reported the end.
    ASSERT_TRUE(stepUntil([&] { return !calls.empty(); }, 10));
    EXPECT_EQ(wipe->log, (std::vector<std::string>{"show 0", "start"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"B-", "A-"}));
    EXPECT_TRUE(layerShown());
    EXPECT_EQ(player().sv()->still(), nullptr);
    EXPECT_EQ(player().effectImg(), nullptr);
}

TEST_F(StageVideoTest, ASecondPlayStopsTheFirstStreamAndTheListenersRunOnce) {
    addListeners();
    player().play(clip("a.mkv"), 2);
    step(2);
    // Kept so that the stream can still be asked after the second play has replaced it in the
    // player.
    const auto first = player().ns();
    player().play(clip("b.mkv", {kBlue, kBlue, kBlue}), 2);
    EXPECT_FALSE(first->isOpen());
    step(2);
    EXPECT_EQ(at(10, 30), kBlue);
    step(40);
    EXPECT_EQ(calls, (std::vector<std::string>{"B-", "A-"}));
}

TEST_F(StageVideoTest, AStreamNotFoundBringsTheLayerBackAndCallsTheListeners) {
    addListeners();
    player().play((dir.path() / "none.mkv").string());
    // Not found on the first frame; the listeners 100 ms later.
    step(3);
    EXPECT_TRUE(calls.empty());
    // At about 33 ms a frame, 100 ms after the first frame ends on the fourth.
    step(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"B-", "A-"}));
    EXPECT_TRUE(layerShown());
}

TEST_F(StageVideoTest, AFileTheHostReportsMissingChangesNothing) {
    // With the file reported missing, play() stops before it makes a stream, and the listeners do
    // not run; a stream that finds no file does lead to them.
    Util::newFile = [](const std::string&) { return Util::FileRef{false, ""}; };
    addListeners();
    player().play("clip.mkv");
    step(30);
    EXPECT_FALSE(player().isPlaying);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(player().ns(), nullptr);
}

TEST_F(StageVideoTest, StepsOfAnOvertakenPlayDoNothing) {
    writePicture("intro.png", kGreen);
    turn->hold = true;
    addListeners();
    player().play(clip("a.mkv"), 2, pf::Value("intro.png"));
    ASSERT_TRUE(stepUntil([&] { return turn->starts == 1; }, 30));
    // Takes the callback out of the double so that the first play's turn can be ended by hand,
    // after the second play is over.
    auto overtaken = std::move(turn->fin);
    turn->hold = false;
    player().play(clip("b.mkv", {kBlue, kBlue}), 2);
    ASSERT_TRUE(stepUntil([&] { return !calls.empty(); }, 40));
    EXPECT_TRUE(layerShown());
    // The first play's page turn ends late: it neither hides the layer nor
    // shows its video.
    overtaken();
    step(30);
    EXPECT_TRUE(layerShown());
    EXPECT_EQ(player().ns(), nullptr);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(StageVideoTest, DisposeMidPlayRestoresTheLayer) {
    addListeners();
    player().play(clip("a.mkv"), 2);
    step(2);
    ASSERT_FALSE(gpu().surfaceVisible());
    // Fetched before dispose(), since player() would create a new player afterwards.
    auto surface = player().sv();
    player().dispose();
    EXPECT_TRUE(layerShown());
    EXPECT_EQ(surface->stream(), nullptr);
    // The surface is left 0.9 of the view's width to the left, at -57.6.
    EXPECT_EQ(surface->viewPort().x, -0.9 * 64);
    step(40);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(KStageVideo::instance(), nullptr);
}

TEST_F(StageVideoTest, EveryWaitHasAnEnd) {
    const std::vector<const char*> cases = {"the intro picture does not load", "a page turn is already running",
                                            "the page turn never ends", "the out picture does not decode"};
    player().addFinListener(pf::Fn::make([this] { calls.push_back("done"); }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The double is then reset in place, because the player holds the same object.
        calls.clear();
        *turn = PageTurnDouble{};
        // Case 0 depends on running first: the picture is written from case 1 on and then stays on
        // disk.
        if (i > 0) writePicture("intro.png", kGreen);
        if (i == 1) turn->busy = true;
        if (i == 2) turn->hold = true;
        if (i == 3) writeApp("res/video/out.png", std::string("not a picture"));
        player().play(clip("a.mkv"), 2, pf::Value("intro.png"), pf::Value("out.png"));
        // Ten seconds at most of waiting, then the video and its end.
        ASSERT_TRUE(stepUntil([&] { return !calls.empty(); }, 360)) << cases[i];
        EXPECT_TRUE(layerShown()) << cases[i];
        EXPECT_FALSE(player().isPlaying) << cases[i];
        // Clears the finished stream from the list before the next case begins.
        Util::turnStage();
    }
}

TEST_F(StageVideoTest, TheViewOfEachPlayFollowsTheRenderersViewport) {
    player().play(clip("a.mkv"), 2);
    step(1);
    EXPECT_EQ(player().srcRect().width, 64);
    // The next play() picks up the new viewport. In a 32 by 32 view the clip keeps its own size
    // and sits at (32 - 16) / 2 = 8.
    gpu().setViewPort(Rectangle{0, 0, 32, 32});
    player().play(clip("a.mkv"), 2);
    step(1);
    EXPECT_EQ(player().srcRect().width, 32);
    EXPECT_EQ(player().rect().width, 32);
    EXPECT_EQ(player().rect().y, 8);
}

}  // namespace
