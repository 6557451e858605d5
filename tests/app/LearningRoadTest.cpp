// The main road of the app, end to end: the launcher with the real main
// module and the packaged content in temporary roots, against the test game
// server and the update side, driven by recorded touch scripts as a window
// gives them (each touch reaches the GPU layer and the classic stage). The
// agreement, the device login, the pinyin course map, a tap on the first
// lesson, its animation under the player's bar (pause, seek, skip to the
// end), its single-choice mission answered, the step reports of both, back
// to the map with the stars the server pushed, and an announcement pushed on
// the way that shows on the top layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DisplayFinds.h"
#include "LaunchModule.h"
#include "launcher/MainAND.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Stage.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TouchProcessor.h"
#include "platform/io/Files.h"
#include "platform/runtime/CommandLine.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/BuiltFile.h"
#include "support/GameServer.h"
#include "support/Pump.h"
#include "support/TempDir.h"
#include "support/TestSigningKey.h"
#include "support/TouchScript.h"
#include "support/UpdateServer.h"

namespace pf::test {
namespace {

namespace fs = std::filesystem;

// The window of a desktop run.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr std::string_view kNews = "今天学习单韵母 a o e";

Value readJson(const fs::path& file) {
    const auto bytes = BuiltFile::read(file.string().c_str());
    return Json::parseOrNull(std::string(bytes.begin(), bytes.end()));
}

std::string json(const Value& value) { return Json::stringify(value).value_or("null"); }

class LearningRoadTest : public ::testing::Test {
protected:
    LearningRoadTest() : runtime(Runtime::instance()), update(empty.path()) {
        runtime.reset(std::make_shared<VirtualClock>());
        runtime.setHeadless(true);
        // The packaged folder as the content build makes it, with this
        // build's own modules.
        fs::copy(fs::path(PF_PACKAGE_DIR) / "assets", app / "assets", fs::copy_options::recursive);
        fs::copy_file(PF_LOGO_MOVIE, app / "assets" / "LogoAni.swf", fs::copy_options::overwrite_existing);
        fs::remove(app / "assets" / "Main.swf.sig");
        fs::copy_file(PF_MAIN_MODULE, app / "assets" / "Main.swf", fs::copy_options::overwrite_existing);
        fs::copy_file(PF_LESSON_MOVIE, app / "assets" / "01单韵母a.swf", fs::copy_options::overwrite_existing);
        io::Files::instance().setRoots(io::Roots(app.path(), storage.path()));
        const std::string_view page = "<html></html>";
        EXPECT_TRUE(io::Files::instance().write(
            io::Root::Storage, "h5/bg/index.html",
            std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size())));

        course = readJson(fs::path(PF_SERVER_CONTENT_DIR) / "course.json");
        player = readJson(fs::path(PF_SERVER_CONTENT_DIR) / "player.json");
        // The login answers with the player and the course tables.
        game.answer(100, [this](const GameServer::Request&) {
            const Value tables = Value::object({{"class", course.get("class")}, {"mission", course.get("mission")}});
            return std::vector<GameServer::Reply>{{100, R"({"结果":true,"uid":10001})"}, {101, json(player)}, {3, json(tables)}};
        });
        // A lesson start is accepted; a finished step is accepted and its
        // progress pushed, as the game server does.
        game.answer(102, [this](const GameServer::Request& r) {
            const Value body = r.json();
            std::vector<GameServer::Reply> replies = {{102, R"({"结果":true})"}};
            if (body.get("操作").toString() == "完成步骤") {
                std::lock_guard lock(mutex);
                int& done = progress[body.get("课程id").toString()];
                done = std::max(done, body.get("步骤").toInt32() + 1);
                const Value change = Value::object(
                    {{"gameProgress_change", Value::object({{body.get("课程id").toString(), Value(done)}})}});
                replies.push_back({101, json(change)});
            }
            return replies;
        });
        for (std::uint16_t n : {103, 106, 107, 108}) game.answer(n, R"({"结果":true})");
        HttpTestServer::Response ok;
        ok.body = "ok";
        update.http().route("/SendError", ok);
        update.http().route("/checkServer", ok);
        runtime.configure(CommandLine({"--game-host=127.0.0.1", "--game-ws-port=" + std::to_string(game.port()),
                                       "--game-http-port=" + std::to_string(update.port())}));

        gpu::GpuRuntime::Options options;
        options.stageWidth = kWidth;
        options.stageHeight = kHeight;
        gpu = std::make_unique<gpu::GpuRuntime>(
            runtime, [] { return std::make_shared<gpu::Sprite>(); }, options);
        gpu->start();
        stage = classic::Stage::create(runtime, gpu.get());
        stage->setStageSize(kWidth, kHeight);
    }

    ~LearningRoadTest() override { endModule(runtime, launcher, stage, gpu); }

    static const ClassRecord* cls(std::string_view name) { return ClassRegistry::instance().find(name); }

    std::shared_ptr<Host> scene() const {
        const ClassRecord* scenes = cls("com.MyClass.MySceneManager");
        return scenes ? scenes->getStatic("Scene").asHost() : nullptr;
    }
    std::string sceneName() const {
        const auto s = scene();
        return s ? std::string(s->className()) : std::string();
    }

    // Runs frames until `done` holds, giving the servers their moments.
    bool runUntil(const std::function<bool()>& done, int frames = 900) { return pumpUntil(runtime, done, frames); }

    // Replays a touch script as the window would give it.
    void play(const std::string& text, const std::function<void(const std::string&)>& onMark = {}, int tail = 0) {
        std::string error;
        const auto script = TouchScript::parse(text, &error);
        ASSERT_TRUE(script) << error;
        script->play(
            [this](const TouchScript::Entry& e) {
                // The window's points: the GPU layer maps them onto its stage,
                // the classic stage takes them as they are.
                auto& touches = gpu->touchProcessor();
                const gpu::Point at = gpu->windowToStage(e.x, e.y);
                switch (e.kind) {
                    case TouchScript::Kind::Press:
                        touches.enqueue(0, gpu::TouchPhase::Began, at.x, at.y);
                        stage->injectMouseDown(e.x, e.y);
                        break;
                    case TouchScript::Kind::Move:
                        touches.enqueue(0, gpu::TouchPhase::Moved, at.x, at.y);
                        stage->injectMouseMove(e.x, e.y);
                        break;
                    default:
                        touches.enqueue(0, gpu::TouchPhase::Ended, at.x, at.y);
                        stage->injectMouseUp(e.x, e.y);
                        break;
                }
            },
            [this] { runtime.step(1); }, onMark, tail);
    }
    // A tap (press, release on the next frame) at a point, and a frame after.
    void tap(double x, double y) {
        play("0 press " + std::to_string(x) + " " + std::to_string(y) + "\n1 release " + std::to_string(x) + " " +
             std::to_string(y) + "\n", {}, 1);
    }
    // A tap at the middle of bounds on the classic stage (window points).
    void tapCentre(const gpu::Rectangle& r) { tap(r.x + r.width / 2, r.y + r.height / 2); }
    // A tap at the middle of bounds on the GPU stage.
    void tapGpuCentre(const gpu::Rectangle& r) {
        const gpu::Point at = windowOf({r.x + r.width / 2, r.y + r.height / 2});
        tap(at.x, at.y);
    }
    // The window point of a GPU stage point.
    gpu::Point windowOf(gpu::Point stagePoint) const {
        const gpu::Point o = gpu->windowToStage(0, 0);
        const gpu::Point u = gpu->windowToStage(1, 1);
        return {(stagePoint.x - o.x) / (u.x - o.x), (stagePoint.y - o.y) / (u.y - o.y)};
    }

    // Lesson 101's node on the course map, null before the map has it.
    gpu::DisplayObject* node101() {
        return findGpu(gpu->stage(), [](gpu::DisplayObject& o) {
            return o.className() == "Hall_ClassOne" && o.getProperty("ID").toInt32() == 101;
        });
    }
    // The star frames the node shows (mc1..mc3).
    std::vector<int> starFrames(gpu::DisplayObject& node) {
        std::vector<int> frames;
        for (int star = 1; star <= 3; ++star) {
            auto* clip = findGpu(*dynamic_cast<gpu::DisplayObjectContainer*>(&node), [star](gpu::DisplayObject& o) {
                return o.name() == "mc" + std::to_string(star);
            });
            frames.push_back(clip ? clip->getProperty("currentFrame").toInt32() : -1);
        }
        return frames;
    }

    // The lesson movie the player shows.
    classic::MovieClip* lessonMovie() {
        auto* player = dynamic_cast<classic::DisplayObjectContainer*>(scene().get());
        if (!player || sceneName() != "View_Animate") return nullptr;
        for (int i = 0; i < player->numChildren(); ++i)
            if (auto* mc = dynamic_cast<classic::MovieClip*>(player->getChildAt(i)); mc && mc->totalFrames() > 1)
                return mc;
        return nullptr;
    }

    std::vector<Value> lessonCommands() const {
        std::vector<Value> out;
        for (const auto& r : game.requests())
            if (r.number == 102) out.push_back(r.json());
        return out;
    }
    bool sent(const std::string& operation, int lesson, int step) const {
        for (const Value& c : lessonCommands())
            if (c.get("操作").toString() == operation && c.get("课程id").toInt32() == lesson &&
                c.get("步骤").toInt32() == step)
                return true;
        return false;
    }

    Runtime& runtime;
    TempDir app;
    TempDir storage;
    TempDir empty;
    GameServer game;
    UpdateServer update;
    Value course, player;
    std::mutex mutex;
    std::map<std::string, int> progress;
    std::unique_ptr<gpu::GpuRuntime> gpu;
    std::shared_ptr<classic::Stage> stage;
    std::shared_ptr<MainAND> launcher;
    std::function<void()> accept;
};

TEST_F(LearningRoadTest, agreementLoginMapLessonAnimationMissionAndBackToTheMapWithTheStars) {
    launcher = launchModule(runtime, stage, accept);
    ASSERT_TRUE(accept) << "the agreement is asked on a first start";
    accept();
    // A touch while the logo plays: the classic stage hovers the logo's
    // movie, whose module is unloaded after it.
    runtime.step(5);
    tap(640, 360);

    // The device login leads to the product's first screen: the course map.
    ASSERT_TRUE(runUntil([this] { return sceneName() == "View_Map" && node101(); }, 1800)) << sceneName();
    ASSERT_FALSE(node101()->getProperty("isLocked").toBoolean());
    EXPECT_LE(node101()->getProperty("step").toInt32(), 0) << "no progress yet";
    EXPECT_EQ(starFrames(*node101()), (std::vector<int>{0, 0, 0}));
    runtime.step(60);  // the map's camera and its opening settle
    const gpu::Rectangle node = node101()->getBounds(&gpu->stage());
    tapGpuCentre(node);

    // The lesson's first step is its animation, under the player's bar.
    ASSERT_TRUE(runUntil([this] { return lessonMovie() != nullptr; })) << sceneName();
    EXPECT_TRUE(sent("开始课程", 101, 0));
    runtime.step(10);
    classic::MovieClip* movie = lessonMovie();
    ASSERT_TRUE(movie->isPlaying());
    classic::DisplayObject* pause = findTopNamed(*stage, "btn_暂停");
    ASSERT_NE(pause, nullptr);
    const gpu::Rectangle pauseAt = pause->getBounds(stage.get());
    tapCentre(pauseAt);
    EXPECT_FALSE(movie->isPlaying()) << "pause stops the movie";
    const int stoppedAt = movie->currentFrame();
    runtime.step(20);
    EXPECT_EQ(movie->currentFrame(), stoppedAt);

    // A tap in the middle of the seek bar goes there and plays.
    classic::DisplayObject* bar = findTopNamed(*stage, "_进度条");
    ASSERT_NE(bar, nullptr);
    const gpu::Rectangle barAt = bar->getBounds(stage.get());
    tapCentre(barAt);
    EXPECT_TRUE(movie->isPlaying()) << "the seek plays on";
    EXPECT_NEAR(movie->currentFrame(), movie->totalFrames() / 2, movie->totalFrames() / 10);
    EXPECT_FALSE(sent("完成步骤", 101, 0));

    // The skip button (top right, on the stage itself) ends the movie: the
    // step reports, the end clip plays and the mission step follows.
    classic::DisplayObject* skip = nullptr;
    auto* player = dynamic_cast<classic::DisplayObjectContainer*>(scene().get());
    ASSERT_NE(player, nullptr);
    for (int i = player->numChildren() - 1; i >= 0 && !skip; --i) {
        classic::DisplayObject* child = player->getChildAt(i);
        if (child->x() > kWidth / 2 && child->y() == 13) skip = child;
    }
    ASSERT_NE(skip, nullptr);
    const gpu::Rectangle skipAt = skip->getBounds(stage.get());
    tapCentre(skipAt);
    ASSERT_TRUE(waitUntil(runtime, [this] { return sent("完成步骤", 101, 0); }));
    ASSERT_TRUE(runUntil([this] { return sceneName() == "View_GameMain"; })) << sceneName();
    EXPECT_TRUE(sent("开始课程", 101, 1));

    // The single choice: "a" in the middle, once the title has been read.
    runtime.step(150);
    const gpu::Point answer = windowOf({kWidth / 2, 382});
    tap(answer.x, answer.y);
    ASSERT_TRUE(runUntil([this] { return sent("完成步骤", 101, 1); })) << "the mission's step reports";

    // The server pushed the progress; the host's exit leads back to the map.
    runtime.step(120);
    ASSERT_TRUE(runUntil([this] { return sceneName() == "View_GameMain" && gpu->stage().numChildren() > 0; }));
    gpu::DisplayObject* exit = findGpu(gpu->stage(), [](gpu::DisplayObject& o) { return o.name() == "btn_exit"; });
    ASSERT_NE(exit, nullptr);
    const gpu::Rectangle exitAt = exit->getBounds(&gpu->stage());
    tapGpuCentre(exitAt);
    ASSERT_TRUE(runUntil([this] { return sceneName() == "View_Map" && node101(); })) << sceneName();
    runtime.step(90);  // the star gain
    const int stars = node101()->getProperty("step").toInt32();
    EXPECT_GE(stars, 1) << "the pushed progress shows";
    std::vector<int> lit;
    for (int star = 1; star <= 3; ++star) lit.push_back(star <= stars ? 1 : 0);
    EXPECT_EQ(starFrames(*node101()), lit);

    // An announcement pushed now shows over everything, on the top layer.
    game.push({4, json(Value::object({{"内容", Value(std::string(kNews))}}))});
    ASSERT_TRUE(waitUntil(runtime, [this] { return showsText(*stage, kNews); }));
    runtime.step(15);
    classic::DisplayObject* shown = findShownText(*stage, kNews);
    ASSERT_NE(shown, nullptr);
    classic::DisplayObject* layer = shown;
    while (layer->parent() && layer->parent() != stage.get()) layer = layer->parent();
    EXPECT_EQ(stage->getChildIndex(layer), stage->numChildren() - 1) << "the top layer is the stage's last child";
}

}  // namespace
}  // namespace pf::test
