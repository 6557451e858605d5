// The lesson player against the real placeholder lesson modules, loaded
// through the module loader from temporary roots, on a classic stage over
// the headless GPU layer: loading from the package and from signed stored
// copies, the bar (play, pause, seek, skip, back, hiding), the time text, and
// the end of a step as a lesson step and as an embedded player.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "ContentPack.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/layers/LayerManager.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/view/TmpMovieClip.h"
#include "core/GpuRuntimeLayer.h"
#include "core/MySceneManager.h"
#include "lesson/AnimateController.h"
#include "lesson/LessonRoute.h"
#include "lesson/View_Animate.h"
#include "net/SData.h"
#include "platform/classic/ModuleFiles.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Stage.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/io/Files.h"
#include "platform/io/WholeFile.h"
#include "support/BuiltFile.h"
#include "support/TestSigningKey.h"
#include "ui/AlertWindow.h"
#include "ui/BTN_Original.h"
#include "ui/ClassicOverlayLayer.h"

namespace {

using pf::Value;

// Where the drawn bar's parts stand on a 1280 × 640 device.
constexpr double kBarY = 595;
constexpr double kTrackLeft = 220;
constexpr double kTrackLength = 800;
constexpr double kPlayPauseX = 100;
constexpr double kCorner = 50;
constexpr double kSkipX = 1227;
constexpr int kMovieFrames = 360;

// A host that stands for a screen the route opens.
class NamedScene : public pf::Host {
public:
    explicit NamedScene(std::string name) : name(std::move(name)) {}
    std::string_view className() const override { return name; }
    std::string name;
};

class LessonPlayerTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Bundle clips play at the stage's rate, as the app sets them.
        SwfMovieClip::FPS_default = 30;
        SwfMovieClip::TimeFrame = 1000.0 / 30;
        auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
        classic = pf::classic::Stage::create(runtime, &layer->gpu());
        LayerManager::getInstence().viewLayer = std::make_shared<ClassicOverlayLayer>(classic);
        LayerManager::getInstence().topLayer = std::make_shared<ClassicOverlayLayer>(classic);
        AlertWindow::强制org = true;
        AlertWindow::classOrg = Value(pf::Fn::make([] {
            auto mc = std::make_shared<pf::classic::MovieClip>(1);
            for (const char* name : {"t1", "tx_title"}) {
                auto tx = std::make_shared<pf::classic::TextField>();
                tx->setName(name);
                mc->addChild(tx);
            }
            for (const char* name : {"b1", "b2"}) {
                auto b = std::make_shared<pf::classic::MovieClip>(2);
                b->setName(name);
                auto tx = std::make_shared<pf::classic::TextField>();
                tx->setName("tx_name");
                b->addChild(tx);
                mc->addChild(b);
            }
            return Value(std::static_pointer_cast<pf::Host>(mc));
        }));

        dir.write("app/assets/SWF_lesson101.swf", bytes(lesson101()));
        dir.write("app/assets/SWF_lesson102.swf", bytes(lesson102()));
        SData_Class::onTestUseLocal = true;
        SData_Mission::onTestUseLocal = true;
        SData_Class::getInstance().Dic = pf::Json::parse(R"({"拼音": {
            "101": {"name": "a o e", "nameOrder": 1, "步骤": ["SWF_lesson101", 1011]},
            "102": {"name": "i u ü", "nameOrder": 2, "步骤": ["SWF_lesson101", "SWF_lesson102"]},
            "103": {"name": "b p m f", "nameOrder": 3, "步骤": ["SWF_lesson101"]}},
            "beginClasses": {"拼音": 100}})").value();
        SData_Mission::getInstance().Dic = pf::Json::parse(
            R"({"1011": {"类型": "单选", "音效": "title_1011", "title": "找出 a", "数据": {"swf": "SWF_1011"}}})").value();

        LessonRoute::subject = [] { return std::string("拼音"); };
        LessonRoute::nowClass = [this]() -> int& { return nowClass; };
        LessonRoute::nowStep = [this]() -> int& { return nowStep; };
        LessonRoute::mapScene = [this](const std::string& subject) {
            opened.push_back("map:" + subject);
            return Value(std::static_pointer_cast<pf::Host>(std::make_shared<NamedScene>("View_Map")));
        };
        LessonRoute::gameScene = [this] {
            opened.push_back("game");
            return Value(std::static_pointer_cast<pf::Host>(std::make_shared<NamedScene>("View_GameMain")));
        };
        LessonRoute::completeStep = [this](const Value& fun) {
            completions.push_back(nowStep);
            reply = fun;
        };
        LessonRoute::startClass = [this](int id, const Value&, const Value& funSuc, bool start) {
            started.push_back(std::to_string(id) + "/" + std::to_string(nowStep) + (start ? "/start" : ""));
            startSuccess = funSuc;
        };
    }

    void TearDown() override {
        // The players go before the stage and the runtime they stand on.
        for (const auto& player : players) player->destroyF();
        players.clear();
        step(2);
        MySceneManager::restoreDefaults();
        AlertWindow::restoreDefaults();
        LessonRoute::restoreDefaults();
        SData_Class::instance.reset();
        SData_Mission::instance.reset();
        SData_Class::onTestUseLocal = false;
        SData_Mission::onTestUseLocal = false;
        LayerManager::getInstence().viewLayer = nullptr;
        LayerManager::getInstence().topLayer = nullptr;
        // The classic stage leaves the GPU stage it listens to before that closes.
        classic.reset();
        UiFixture::TearDown();
    }

    static const std::vector<std::uint8_t>& lesson101() {
        static const auto b = pf::test::BuiltFile::read(PF_LESSON_MOVIE_101);
        return b;
    }
    static const std::vector<std::uint8_t>& lesson102() {
        static const auto b = pf::test::BuiltFile::read(PF_LESSON_MOVIE_102);
        return b;
    }
    static std::string bytes(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

    // The end-of-animation bundle as the content pack builds it.
    void packEndBundle() {
        const auto text = pf::io::WholeFile::read(std::filesystem::path(PF_CONTENT_DIR) / "bundles/SWF_donghuawan.json",
                                                  pf::io::ReadLimit::kAny);
        ASSERT_TRUE(text);
        const auto description = pf::Json::parse(std::string(text.bytes->begin(), text.bytes->end()));
        ASSERT_TRUE(description);
        ASSERT_EQ(content::ContentPack::buildBundle(*description, dir / "app" / "assets"), std::nullopt);
    }

    // A lesson step, set as the scene as the controller does.
    std::shared_ptr<View_Animate> lessonStep(const std::string& name, int lesson = 101, int step = 0) {
        nowClass = lesson;
        nowStep = step;
        auto view = View_Animate::create(name);
        players.push_back(view);
        MySceneManager::setScene(Value(std::static_pointer_cast<pf::Host>(view)));
        return view;
    }

    void press(double x, double y = kBarY) {
        classic->injectMouseDown(x, y);
        step();
    }
    void release(double x, double y = kBarY) {
        classic->injectMouseUp(x, y);
        step();
    }
    void click(double x, double y = kBarY) {
        press(x, y);
        release(x, y);
    }
    static double trackAt(double f) { return kTrackLeft + kTrackLength * f; }
    std::string timeText(const View_Animate& v) const { return v.con->timeField()->text(); }
    std::string sceneName() const {
        auto host = MySceneManager::Scene().asHost();
        return host ? std::string(host->className()) : std::string();
    }

    std::shared_ptr<pf::classic::Stage> classic;
    std::vector<std::shared_ptr<View_Animate>> players;
    int nowClass = 0;
    int nowStep = 0;
    std::vector<std::string> opened;
    std::vector<int> completions;
    std::vector<std::string> started;
    Value reply;
    Value startSuccess;
};

TEST(LessonTimeText, countsTheStageFramesAtThirtyASecond) {
    Config::playSpeedTrue = 30;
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
    EXPECT_EQ(view->mc->className(), "SWF_lesson101");
    EXPECT_EQ(view->mc->totalFrames(), kMovieFrames);
    EXPECT_EQ(view->designWidth, 1280);
    EXPECT_DOUBLE_EQ(view->mc->x(), 0);
    EXPECT_DOUBLE_EQ(view->mc->scaleX(), 1);
    EXPECT_EQ(view->con->totalTime, "0:12");
    step(45);
    EXPECT_TRUE(view->con->isPlaying);
    EXPECT_GE(view->mc->currentFrame(), 44);
    EXPECT_EQ(timeText(*view), "0:01/0:12");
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
    click(trackAt(0.5));
    EXPECT_TRUE(view->con->isPlaying);
    EXPECT_GE(view->mc->currentFrame(), kMovieFrames / 2);
    EXPECT_LE(view->mc->currentFrame(), kMovieFrames / 2 + 2);
    step();
    EXPECT_EQ(timeText(*view), "0:06/0:12");
}

TEST_F(LessonPlayerTest, draggingTheSeekBarShowsTheTimeAndItsRightEndEndsTheMovieOnce) {
    auto view = lessonStep("SWF_lesson101");
    step(2);
    press(trackAt(0.1));
    EXPECT_FALSE(view->con->isPlaying);
    for (double f : {0.2, 0.25}) {
        classic->injectMouseMove(trackAt(f), kBarY);
        step();
    }
    EXPECT_EQ(view->mc->currentFrame(), 90);
    EXPECT_EQ(timeText(*view), "0:03/0:12");
    for (double f : {0.6, 1.0, 1.2}) {
        classic->injectMouseMove(trackAt(f), kBarY);
        step();
    }
    EXPECT_TRUE(completions.empty());
    release(trackAt(1.2));
    EXPECT_EQ(view->mc->currentFrame(), kMovieFrames);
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
    EXPECT_GE(view->mc->currentFrame(), 270);
}

TEST_F(LessonPlayerTest, pauseAndPlayDoNothingOnTheLastTwoFrames) {
    auto view = lessonStep("SWF_lesson101");
    step(2);
    view->con->clickStop();
    view->mc->gotoAndStop(kMovieFrames - 1);
    view->con->clickPlay();
    EXPECT_FALSE(view->con->isPlaying);
    EXPECT_FALSE(view->mc->isPlaying());
    view->mc->gotoAndStop(kMovieFrames - 3);
    view->con->clickPlay();
    ASSERT_TRUE(view->con->isPlaying);
    step(2);
    ASSERT_GE(view->mc->currentFrame(), kMovieFrames - 1);
    view->con->clickStop();
    EXPECT_TRUE(view->con->isPlaying);
}

TEST_F(LessonPlayerTest, skipEndsTheStepWhichReportsOnceAndASingleStepLessonGoesToTheMap) {
    packEndBundle();
    auto view = lessonStep("SWF_lesson101", 103);
    step(3);
    click(kSkipX, kCorner);
    click(kSkipX, kCorner);
    ASSERT_EQ(completions, std::vector<int>{0});
    // Both the reply and the end resources are needed, in either order.
    step(20);
    EXPECT_TRUE(opened.empty());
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
    EXPECT_EQ(started, std::vector<std::string>{"101/1"});
    EXPECT_EQ(nowStep, 1);
    // The step's success opens the mini-game host.
    pf::Value(startSuccess).call();
    step(30);
    EXPECT_EQ(opened, std::vector<std::string>{"game"});
}

TEST_F(LessonPlayerTest, backButtonAndBackKeyLeaveForTheMapWithoutReporting) {
    auto view = lessonStep("SWF_lesson101");
    step(3);
    click(kCorner, kCorner);
    EXPECT_EQ(opened, std::vector<std::string>{"map:拼音"});
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(sceneName(), "View_Map");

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
    const auto signature = pf::test::TestSigningKey::signer().sign(other);
    ASSERT_TRUE(pf::classic::ModuleFiles::writeStored(pf::io::Files::instance(), "SWF_lesson101.swf", other, signature));
    auto view = lessonStep("SWF_lesson101");
    ASSERT_TRUE(view->mc);
    EXPECT_EQ(view->mc->className(), "SWF_lesson102");

    // A stored copy whose signature fails never falls back to the package.
    opened.clear();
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
    auto view = View_Animate::create("SWF_lesson101", Value(pf::Fn::make([&ends] { ++ends; })),
                                     pf::Value::object({{"无UI", Value(true)}}));
    players.push_back(view);
    ASSERT_TRUE(view->con);
    EXPECT_TRUE(view->con->hiddenForGood());
    EXPECT_FALSE(view->con->backButton());
    EXPECT_FALSE(view->con->skipButton());
    step(5);
    runtime.setActive(false);
    step(2);
    EXPECT_FALSE(view->con->isPlaying);
    runtime.setActive(true);
    step(20);
    EXPECT_TRUE(view->con->isPlaying);
    // Played to its end: destroyed, then the end function; no step report.
    ASSERT_TRUE(stepUntil([&] { return ends > 0; }, kMovieFrames + 40));
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(completions.empty());
    EXPECT_FALSE(view->parent());
    EXPECT_FALSE(view->mc);
}

}  // namespace
