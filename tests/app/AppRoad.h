#pragma once
// The running app on the road a child walks: the launcher with the real main
// module and the packaged content in temporary roots, against the test game
// server (which answers the login with the course tables of the content
// build, accepts lesson starts and finished steps and pushes the progress,
// as the local game server does) and the update side, driven by touches as a
// window gives them (each touch reaches the GPU layer and the classic stage).
// The tests reach the module only through the class registry and the two
// display lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "DisplayFinds.h"
#include "LaunchModule.h"
#include "launcher/MainAND.h"
#include "platform/classic/Keyboard.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Stage.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TextField.h"
#include "platform/gpu/TouchProcessor.h"
#include "platform/io/Files.h"
#include "platform/runtime/CommandLine.h"
#include "platform/runtime/LogOutput.h"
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

namespace road {
namespace fs = std::filesystem;

// The window of a desktop run.
inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 720;
// The filing number the test run is given, shown by the map and the service screens.
inline constexpr std::string_view kFiling = "测试备案 000001号";

inline Value readJson(const fs::path& file) {
    const auto bytes = BuiltFile::read(file.string().c_str());
    return Json::parseOrNull(std::string(bytes.begin(), bytes.end()));
}

inline std::string json(const Value& value) { return Json::stringify(value).value_or("null"); }
}  // namespace road

class AppRoad : public ::testing::Test {
protected:
    AppRoad() : runtime(Runtime::instance()), update(empty.path()) {
        namespace fs = std::filesystem;
        runtime.reset(std::make_shared<VirtualClock>());
        runtime.setHeadless(true);
        // The packaged folder as the content build makes it, with this
        // build's own modules. The app only reads its folder, so the files
        // are linked, not copied (the module alone is hundreds of
        // megabytes in a sanitizer build).
        placeForReading(fs::path(PF_PACKAGE_DIR) / "assets", app / "assets");
        placeForReading(fs::path(PF_PACKAGE_DIR) / "Sound", app / "Sound");
        placeForReading(PF_LOGO_MOVIE, app / "assets" / "LogoAni.swf");
        fs::remove(app / "assets" / "Main.swf.sig");
        placeForReading(PF_MAIN_MODULE, app / "assets" / "Main.swf");
        placeForReading(PF_LESSON_MOVIE, app / "assets" / "01单韵母a.swf");
        io::Files::instance().setRoots(io::Roots(app.path(), storage.path()));
        const std::string_view page = "<html></html>";
        EXPECT_TRUE(io::Files::instance().write(
            io::Root::Storage, "h5/bg/index.html",
            std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size())));

        course = road::readJson(fs::path(PF_SERVER_CONTENT_DIR) / "course.json");
        player = road::readJson(fs::path(PF_SERVER_CONTENT_DIR) / "player.json");
        // The login answers with the player (and the progress kept so far)
        // and the course tables.
        game.answer(100, [this](const GameServer::Request&) {
            const Value tables = Value::object({{"class", course.get("class")}, {"mission", course.get("mission")}});
            Value record = Json::parseOrNull(road::json(player));
            {
                std::lock_guard lock(mutex);
                Value kept = Value::object();
                for (const auto& [id, done] : progress) kept.set(std::string_view(id), Value(done));
                if (!progress.empty()) record.set("gameProgress", kept);
            }
            return std::vector<GameServer::Reply>{
                {100, R"({"结果":true,"uid":10001})"}, {101, road::json(record)}, {3, road::json(tables)}};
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
                replies.push_back({101, road::json(change)});
            }
            return replies;
        });
        for (std::uint16_t n : {103, 106, 107, 108}) game.answer(n, R"({"结果":true})");
        HttpTestServer::Response ok;
        ok.body = "ok";
        update.http().route("/SendError", ok);
        update.http().route("/checkServer", ok);
        runtime.configure(CommandLine({"--game-host=127.0.0.1", "--game-ws-port=" + std::to_string(game.port()),
                                       "--game-http-port=" + std::to_string(update.port()),
                                       "--filing-number=" + std::string(road::kFiling)}));
        // Every log line of the run, as the launcher would print it.
        LogOutput::setSink([this](std::string_view line) { logLines.emplace_back(line); });

        gpu::GpuRuntime::Options options;
        options.stageWidth = road::kWidth;
        options.stageHeight = road::kHeight;
        gpu = std::make_unique<gpu::GpuRuntime>(
            runtime, [] { return std::make_shared<gpu::Sprite>(); }, options);
        gpu->start();
        // Drawing 1280x720 frames on the software renderer is most of a
        // road's time; a road draws one frame in ten (a fault in drawing
        // still shows within a third of a second) and whatever it reads back.
        gpu->setDrawInterval(10);
        stage = classic::Stage::create(runtime, gpu.get());
        stage->setStageSize(road::kWidth, road::kHeight);
    }

    ~AppRoad() override {
        LogOutput::setSink({});
        endModule(runtime, launcher, stage, gpu);
    }

    static const ClassRecord* cls(std::string_view name) { return ClassRegistry::instance().find(name); }

    std::shared_ptr<Host> scene() const {
        const ClassRecord* scenes = cls("com.MyClass.MySceneManager");
        return scenes ? scenes->getStatic("Scene").asHost() : nullptr;
    }
    std::string sceneName() const {
        const auto s = scene();
        return s ? std::string(s->className()) : std::string();
    }

    // Runs frames until `done` holds, giving the servers their moments. The
    // frames go in runs of a second, each with its own real-time bound, so a
    // heavily loaded machine (every frame drawn on the software renderer)
    // slows a long wait down without failing it.
    bool runUntil(const std::function<bool()>& done, int frames = 900) {
        constexpr int kRun = 30;
        for (int left = frames; left > 0; left -= kRun)
            if (pumpUntil(runtime, done, std::min(left, kRun))) return true;
        return done();
    }

    // Waits until the app has read all the game server has sent it so far,
    // by pushing a marker behind it (one connection's commands arrive in
    // order): for a road that needs an answer or a push in before it goes
    // on through frames that do not wait for the server.
    void syncGame() {
        constexpr std::uint16_t kMarker = 999;
        const ClassRecord* sockets = cls("com.MyClass.NetTools.MgsSocket");
        ASSERT_NE(sockets, nullptr);
        const auto channel = sockets->callStatic("getInstance").asHost();
        ASSERT_TRUE(channel);
        int seen = 0;
        const Value args[] = {Value(kMarker), Value(Fn::make([&seen](const Value&) { ++seen; }))};
        channel->callMethod("addCmdListener", args);
        game.push({kMarker, ""});
        const bool arrived = waitUntil(runtime, [&] { return seen > 0; });
        channel->callMethod("removeCmdListener", args);
        ASSERT_TRUE(arrived);
    }

    // The course map on show with lesson 101's node open: the course tables,
    // pushed after the login's answer, have come (on a loaded machine they
    // may come a few frames after the map).
    bool mapOpen() {
        gpu::DisplayObject* first = sceneName() == "View_Map" ? node(101) : nullptr;
        return first && !first->getProperty("isLocked").toBoolean();
    }

    // Starts the app, accepts the agreement and waits for the course map
    // with its nodes after the device login, then `settle` frames more.
    void startToTheMap(int settle = 0) {
        launcher = launchModule(runtime, stage, accept);
        ASSERT_TRUE(accept) << "the agreement is asked on a first start";
        accept();
        ASSERT_TRUE(runUntil([this] { return mapOpen(); }, 1800)) << sceneName();
        runtime.step(settle);
    }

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
    // A tap (press, release on the next frame) at a window point, and a frame after.
    void tap(double x, double y) {
        play("0 press " + std::to_string(x) + " " + std::to_string(y) + "\n1 release " + std::to_string(x) + " " +
                 std::to_string(y) + "\n",
             {}, 1);
    }
    // A drag between two window points in `steps` moves, one a frame.
    void drag(gpu::Point from, gpu::Point to, int steps = 8) {
        std::string script = "0 press " + std::to_string(from.x) + " " + std::to_string(from.y) + "\n";
        for (int i = 1; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            script += std::to_string(i) + " move " + std::to_string(from.x + (to.x - from.x) * t) + " " +
                      std::to_string(from.y + (to.y - from.y) * t) + "\n";
        }
        script += std::to_string(steps + 1) + " release " + std::to_string(to.x) + " " + std::to_string(to.y) + "\n";
        play(script, {}, 1);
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
    // The window point of the middle of a GPU display object.
    gpu::Point windowCentre(gpu::DisplayObject& object) {
        const gpu::Rectangle r = object.getBounds(&gpu->stage());
        return windowOf({r.x + r.width / 2, r.y + r.height / 2});
    }

    // The first object of the GPU stage with that name (below `under` when given).
    gpu::DisplayObject* named(const std::string& name, gpu::DisplayObject* under = nullptr) {
        auto* root = under ? dynamic_cast<gpu::DisplayObjectContainer*>(under) : &gpu->stage();
        if (!root) return nullptr;
        return findGpu(*root, [&name](gpu::DisplayObject& o) { return o.name() == name; });
    }
    // The first object of the GPU stage of that class.
    gpu::DisplayObject* ofClass(std::string_view className) {
        return findGpu(gpu->stage(), [className](gpu::DisplayObject& o) { return o.className() == className; });
    }

    // A lesson's node on the course map, null before the map has it.
    gpu::DisplayObject* node(int lesson) {
        return findGpu(gpu->stage(), [lesson](gpu::DisplayObject& o) {
            return o.className() == "Hall_ClassOne" && o.getProperty("ID").toInt32() == lesson;
        });
    }
    // The star frames the node shows (mc1..mc3).
    std::vector<int> starFrames(gpu::DisplayObject& node) {
        std::vector<int> frames;
        for (int star = 1; star <= 3; ++star) {
            auto* clip = named("mc" + std::to_string(star), &node);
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
    // The player's skip button: top right, on the player itself.
    classic::DisplayObject* skipButton() {
        auto* player = dynamic_cast<classic::DisplayObjectContainer*>(scene().get());
        if (!player) return nullptr;
        for (int i = player->numChildren() - 1; i >= 0; --i) {
            classic::DisplayObject* child = player->getChildAt(i);
            if (child->x() > road::kWidth / 2 && child->y() == 13) return child;
        }
        return nullptr;
    }

    // An animation step under the player's bar: pause (the movie stands),
    // a tap in the middle of the seek bar (it goes there and plays on), and
    // the skip button, which finishes the step.
    void playAnimation(int lesson, int step) {
        ASSERT_TRUE(runUntil([this] { return lessonMovie() != nullptr; })) << sceneName();
        EXPECT_TRUE(sent("开始课程", lesson, step));
        runtime.step(10);
        classic::MovieClip* movie = lessonMovie();
        ASSERT_TRUE(movie->isPlaying());
        classic::DisplayObject* pause = findTopNamed(*stage, "btn_暂停");
        ASSERT_NE(pause, nullptr);
        tapCentre(pause->getBounds(stage.get()));
        EXPECT_FALSE(movie->isPlaying()) << "pause stops the movie";
        const int stoppedAt = movie->currentFrame();
        runtime.step(20);
        EXPECT_EQ(movie->currentFrame(), stoppedAt);
        classic::DisplayObject* bar = findTopNamed(*stage, "_进度条");
        ASSERT_NE(bar, nullptr);
        tapCentre(bar->getBounds(stage.get()));
        EXPECT_TRUE(movie->isPlaying()) << "the seek plays on";
        EXPECT_NEAR(movie->currentFrame(), movie->totalFrames() / 2, movie->totalFrames() / 10);
        EXPECT_FALSE(sent("完成步骤", lesson, step));
        classic::DisplayObject* skip = skipButton();
        ASSERT_NE(skip, nullptr);
        tapCentre(skip->getBounds(stage.get()));
        ASSERT_TRUE(runUntil([&] { return sent("完成步骤", lesson, step); })) << "the skip finishes the step";
    }

    std::vector<Value> lessonCommands() const {
        std::vector<Value> out;
        for (const auto& r : game.requests())
            if (r.number == 102) out.push_back(r.json());
        return out;
    }
    int count(const std::string& operation, int lesson, int step) const {
        int n = 0;
        for (const Value& c : lessonCommands())
            if (c.get("操作").toString() == operation && c.get("课程id").toInt32() == lesson &&
                c.get("步骤").toInt32() == step)
                ++n;
        return n;
    }
    bool sent(const std::string& operation, int lesson, int step) const { return count(operation, lesson, step) > 0; }

    // Whether the object and every container above it are visible.
    static bool shown(gpu::DisplayObject& o) {
        for (gpu::DisplayObject* at = &o; at; at = at->parent())
            if (!at->visible()) return false;
        return true;
    }
    // The topmost shown GPU object of that name (the last in drawing order).
    gpu::DisplayObject* topNamed(std::string_view name) {
        gpu::DisplayObject* found = nullptr;
        findGpu(gpu->stage(), [&](gpu::DisplayObject& o) {
            if (o.name() == name && shown(o)) found = &o;
            return false;
        });
        return found;
    }
    // Taps the middle of the topmost GPU object of that name; false when
    // there is none.
    bool tapNamed(std::string_view name) {
        gpu::DisplayObject* o = topNamed(name);
        if (!o) return false;
        tapGpuCentre(o->getBounds(&gpu->stage()));
        return true;
    }
    // The device's back key, down and up, as the window gives it.
    void backKey() {
        stage->injectKeyDown(classic::Keyboard::BACK);
        runtime.step(1);
        stage->injectKeyUp(classic::Keyboard::BACK);
        runtime.step(1);
    }
    // The subject of the course map on show, empty on another screen.
    std::string mapSubject() const {
        const auto s = scene();
        return s && sceneName() == "View_Map" ? s->getProperty("mapName").toString() : std::string();
    }
    // Every GPU object for which `match` holds, in drawing order.
    std::vector<gpu::DisplayObject*> all(const std::function<bool(gpu::DisplayObject&)>& match) {
        std::vector<gpu::DisplayObject*> out;
        findGpu(gpu->stage(), [&](gpu::DisplayObject& o) {
            if (match(o)) out.push_back(&o);
            return false;
        });
        return out;
    }
    std::vector<gpu::DisplayObject*> nodes() {
        return all([](gpu::DisplayObject& o) { return o.className() == "Hall_ClassOne"; });
    }
    // The number of GPU text fields showing `text`.
    std::size_t gpuTexts(std::string_view text) {
        return all([text](gpu::DisplayObject& o) {
                   auto* tf = dynamic_cast<gpu::TextField*>(&o);
                   return tf && shown(*tf) && tf->getProperty("text").toString().find(text) != std::string::npos;
               }).size();
    }
    // Window bounds of a GPU object.
    gpu::Rectangle windowBounds(gpu::DisplayObject& o) {
        const gpu::Rectangle r = o.getBounds(&gpu->stage());
        const gpu::Point a = windowOf({r.x, r.y}), b = windowOf({r.x + r.width, r.y + r.height});
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
    bool waitScene(std::string_view name, int frames = 900) {
        return runUntil([this, name] { return sceneName() == name; }, frames);
    }
    // From the course map to the home screen through its home button.
    void goHome() {
        ASSERT_TRUE(runUntil([this] { return scene() && !scene()->getProperty("busy").toBoolean(); }));
        ASSERT_TRUE(tapNamed("btn_exit"));
        ASSERT_TRUE(waitScene("View_Home")) << sceneName();
        runtime.step(30);
    }
    // From the home screen to the map of the subject in the carousel's middle.
    void openSubject(const std::string& subject) {
        ASSERT_TRUE(tapNamed(subject)) << subject << " is not in the carousel's middle";
        ASSERT_TRUE(runUntil([&] { return mapSubject() == subject && !nodes().empty(); })) << sceneName();
        ASSERT_TRUE(runUntil([this] { return scene() && !scene()->getProperty("busy").toBoolean(); }));
        runtime.step(20);
    }
    bool logged(std::string_view part) const { return loggedCount(part) > 0; }
    std::size_t loggedCount(std::string_view part) const {
        std::size_t n = 0;
        for (const std::string& line : logLines) n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    Runtime& runtime;
    TempDir app;
    TempDir storage;
    TempDir empty;
    // What the test server's answers read and write, on the server's
    // thread: declared before the server, so they outlive its thread (an
    // answer may still be running when a test that failed ends).
    Value course, player;
    std::mutex mutex;
    std::map<std::string, int> progress;
    GameServer game;
    UpdateServer update;
    std::unique_ptr<gpu::GpuRuntime> gpu;
    std::shared_ptr<classic::Stage> stage;
    std::shared_ptr<MainAND> launcher;
    std::function<void()> accept;
    std::vector<std::string> logLines;
};

}  // namespace pf::test
