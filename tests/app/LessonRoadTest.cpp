// Every lesson of the course, as a child plays it on the running app: from
// its node on the course map (dragged into view) through each step to the
// pass window and back to the map. An animation step is paused, sought and
// skipped on the player's bar; a mission step is played to its win by touches
// on its pieces (taps and drags as the window gives them); every step's start
// and finish reach the test game server, which pushes the progress, and the
// map shows the lesson's stars afterwards. The lessons come from the course
// tables of the content build, one test each, the pinyin course from its
// map and the maths and 国学 courses from theirs, opened on the home
// screen's carousel; the moves of a mission come from its record and its
// bundle's description, so every mission of the course, of all eight game
// kinds, is played.
#include <cmath>
#include <cstdlib>
#include <ostream>

#include "AppRoad.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"

namespace pf::test {
namespace {

namespace fs = std::filesystem;

// One touch move of a mission: a tap on a piece (or on a point of the
// mission sprite), or a drag from one piece onto another.
struct Move {
    std::string from;
    std::string to;  // empty: a tap
    gpu::Point at{-1, -1};  // a tap at this point of the mission sprite
};

struct MissionPlay {
    const char* game = "";  // the class of the game the host shows
    std::vector<Move> moves;
};

// The moves that win a mission, read from its record in the course tables
// and its bundle's description in content/: the right choice, each picture
// onto its own target (the one-to-many pairs from the sprite's relation),
// each picture into the basket, a tap on every hidden find, a tap on every
// part to colour.
MissionPlay missionPlay(const Value& course, int mission) {
    static const std::map<std::string, const char*> games = {
        {"单选", "MyGame_SingleSelect"},       {"连线", "MyGame_LineConnection"},
        {"一对多连线", "MyGame_FindOneToMany"}, {"单对多连线", "MyGame_LineOneToMore"},
        {"拖动", "MyGame_DragToPoint"},         {"拖动相同", "MyGame_DragSamePicToBox"},
        {"找出目标", "MyGame_GameFindpic"},     {"填色", "MyGame_ColorFill"}};
    const Value record = course.get("mission").get(std::string_view(std::to_string(mission)));
    const std::string kind = record.get("类型").toString();
    const std::string swf = record.get("数据").get("swf").toString();
    const Value bundle = road::readJson(fs::path(PF_CONTENT_DIR) / "bundles" / (swf + ".json"));
    MissionPlay play;
    const auto game = games.find(kind);
    if (game == games.end() || !bundle.isObject()) return play;
    play.game = game->second;
    std::vector<Value> sprite;
    if (auto list = bundle.get("spr").get("spr_mission").asArray())
        for (const Value& v : list->items()) sprite.push_back(v);
    auto has = [&](const std::string& name) {
        return std::any_of(sprite.begin(), sprite.end(), [&](const Value& p) { return p.get("name").toString() == name; });
    };
    if (kind == "单选") {
        play.moves.push_back({"btn_1", ""});
    } else if (kind == "连线" || kind == "拖动") {
        for (int n = 1; has("mc" + std::to_string(n)); ++n)
            play.moves.push_back({"mc" + std::to_string(n), (kind == "连线" ? "tar" : "po") + std::to_string(n)});
    } else if (kind == "一对多连线") {
        const Value relation = sprite.empty() ? Value() : sprite.front().get("关系");
        for (int n = 1; has("mc" + std::to_string(n)); ++n)
            if (auto targets = relation.get(std::string_view("mc" + std::to_string(n))).asArray())
                for (const Value& t : targets->items()) play.moves.push_back({"mc" + std::to_string(n), t.toString()});
    } else if (kind == "单对多连线") {
        for (int n = 1; has("mc" + std::to_string(n)); ++n)
            for (int k = 0; has("tar" + std::to_string(n) + "_" + std::to_string(k)); ++k)
                play.moves.push_back({"mc" + std::to_string(n), "tar" + std::to_string(n) + "_" + std::to_string(k)});
    } else if (kind == "拖动相同") {
        for (int n = 1; has("mc" + std::to_string(n)); ++n) play.moves.push_back({"mc" + std::to_string(n), "box1"});
    } else if (kind == "找出目标") {
        // The middle of each ring that marks a find.
        for (const Value& p : sprite) {
            const std::string url = p.get("url").toString();
            if (url.find("_圆圈") == std::string::npos) continue;
            const Value size = bundle.get("pictures").get(std::string_view(url)).get("size");
            play.moves.push_back({"", "", {p.get("x").toNumber() + size.at(0).toNumber() / 2,
                                           p.get("y").toNumber() + size.at(1).toNumber() / 2}});
        }
    } else if (kind == "填色") {
        for (const Value& p : sprite)
            if (p.get("name").toString().rfind("fill_tar", 0) == 0) play.moves.push_back({p.get("name").toString(), ""});
    }
    return play;
}

struct Lesson {
    std::string subject;
    int id = 0;
    std::vector<Value> steps;
};

// A lesson reads as its id in test names.
void PrintTo(const Lesson& lesson, std::ostream* out) { *out << lesson.id; }

// The lessons of a subject that have steps, in node order.
std::vector<Lesson> courseLessons(const std::string& subject) {
    std::vector<Lesson> lessons;
    const Value course = road::readJson(fs::path(PF_SERVER_CONTENT_DIR) / "course.json");
    const Value all = course.get("class").get(std::string_view(subject));
    if (!all.isObject()) return lessons;
    for (const auto& [id, record] : *all.asObject()) {
        const Value steps = record.get("步骤");
        if (!steps.isArray() || steps.length() == 0) continue;
        Lesson lesson;
        lesson.subject = subject;
        lesson.id = Value(id).toInt32();
        for (std::size_t i = 0; i < steps.length(); ++i) lesson.steps.push_back(steps.at(i));
        lessons.push_back(std::move(lesson));
    }
    std::sort(lessons.begin(), lessons.end(), [](const Lesson& a, const Lesson& b) { return a.id < b.id; });
    return lessons;
}

class LessonRoadTest : public AppRoad, public ::testing::WithParamInterface<Lesson> {
protected:
    // Screenshots go to PF_KEEP_SCREENSHOTS when it is set.
    void shot(const std::string& name) {
        const char* keep = std::getenv("PF_KEEP_SCREENSHOTS");
        if (!keep) return;
        std::vector<fs::path> written;
        TouchScript::screenshots(*gpu, fs::path(keep), &written)(name);
    }

    // Drags the map until the lesson's node stands in the middle part of the window.
    void bringIntoView(int lesson) {
        for (int attempt = 0; attempt < 40; ++attempt) {
            gpu::DisplayObject* n = node(lesson);
            ASSERT_NE(n, nullptr);
            const gpu::Point at = windowCentre(*n);
            if (at.x > 200 && at.x < road::kWidth - 200) return;
            const double shift = std::clamp(road::kWidth / 2.0 - at.x, -500.0, 500.0);
            // A slow drag that rests before it lets go, so the map does not fling.
            const gpu::Point from{road::kWidth / 2.0 - shift / 2, 600}, to{road::kWidth / 2.0 + shift / 2, 600};
            std::string script = "0 press " + std::to_string(from.x) + " 600\n";
            for (int i = 1; i <= 20; ++i)
                script += std::to_string(i) + " move " + std::to_string(from.x + (to.x - from.x) * i / 20) + " 600\n";
            script += "30 release " + std::to_string(to.x) + " 600\n";
            play(script, {}, 20);
        }
        FAIL() << "the node of lesson " << lesson << " stays out of view";
    }

    // The game the host shows now, once its pieces are up.
    gpu::DisplayObject* shownGame(const MissionPlay& play) {
        gpu::DisplayObject* game = nullptr;
        const Move& first = play.moves.front();
        runUntil([&] {
            game = ofClass(play.game);
            if (!game) return false;
            return first.from.empty() ? named("bg", game) != nullptr : named(first.from, game) != nullptr;
        });
        return game;
    }

    // A balloon of the colour fill is red inside its (fitted, so scaled)
    // outline and not beyond it: a point just past the outline on
    // the diagonal towards the lower right keeps the paper's white.
    void checkFillInsideOutline(gpu::DisplayObject& game, const std::string& name) {
        auto picture = gpu->drawToBitmap();
        ASSERT_TRUE(picture);
        {
            // The outline picture, inside the part that wraps it (same name).
            gpu::DisplayObject* part = named(name, &game);
            ASSERT_NE(part, nullptr);
            gpu::DisplayObject* balloon = named(name, part);
            ASSERT_NE(balloon, nullptr);
            const gpu::Rectangle r = balloon->getBounds(&gpu->stage());
            const gpu::Point a = windowOf({r.x, r.y}), b = windowOf({r.right(), r.bottom()});
            const gpu::Point c{(a.x + b.x) / 2, (a.y + b.y) / 2};
            // The ring: 100 of the picture's 110 half-width, 3 more of stroke.
            const double outer = (b.x - a.x) / 2 * 103 / 110;
            const double d = (outer + 4) / std::sqrt(2.0);
            EXPECT_EQ(picture->getPixel32(static_cast<int>(c.x), static_cast<int>(c.y)) & 0xFFFFFF, 0xFF4040u);
            EXPECT_EQ(picture->getPixel32(static_cast<int>(c.x + d), static_cast<int>(c.y + d)) & 0xFFFFFF, 0xFFFFFFu)
                << "the fill stays inside the outline";
        }
    }

    void playMission(int lesson, int step, int mission) {
        const MissionPlay plan = missionPlay(course, mission);
        ASSERT_FALSE(plan.moves.empty()) << "no moves for mission " << mission;
        ASSERT_TRUE(runUntil([&] { return sent("开始课程", lesson, step); }));
        gpu::DisplayObject* game = shownGame(plan);
        ASSERT_NE(game, nullptr) << "mission " << mission << " shows " << plan.game << " on " << sceneName();
        // The fade of the game before, and the new game's opening before it
        // takes touches.
        runtime.step(60);
        // The game found may have been the one before, of the same kind,
        // fading out: the one shown now is the one left after the fade.
        game = shownGame(plan);
        ASSERT_NE(game, nullptr);
        EXPECT_FALSE(sent("完成步骤", lesson, step)) << "nothing is solved before a touch";
        // Every kind, the colour fill too, says its task as it opens: the
        // child hears it to its end before touching (the sound plays in real
        // time on the mixer's thread, so the frames wait for it).
        ASSERT_TRUE(runUntil([&] { return logged("收到音乐结束：title_" + std::to_string(mission)); }, 600))
            << "mission " << mission << " opens without saying its task";
        shot(std::to_string(mission) + "_" + plan.game);
        for (const Move& move : plan.moves) {
            SCOPED_TRACE(move.from + " " + move.to);
            ASSERT_FALSE(sent("完成步骤", lesson, step)) << "solved before its last move";
            if (move.from.empty()) {
                gpu::DisplayObject* bg = named("bg", game);
                ASSERT_NE(bg, nullptr);
                const gpu::Point p = bg->parent()->localToGlobal(move.at);
                const gpu::Point w = windowOf(p);
                tap(w.x, w.y);
            } else if (move.to.empty()) {
                gpu::DisplayObject* piece = named(move.from, game);
                ASSERT_NE(piece, nullptr);
                const gpu::Point w = windowCentre(*piece);
                tap(w.x, w.y);
            } else {
                gpu::DisplayObject* a = named(move.from, game);
                gpu::DisplayObject* b = named(move.to, game);
                ASSERT_NE(a, nullptr);
                ASSERT_NE(b, nullptr);
                drag(windowCentre(*a), windowCentre(*b));
            }
            runtime.step(3);
            // A balloon filled before the win (the pass window may cover the last one).
            if (std::string_view(plan.game) == "MyGame_ColorFill" && &move != &plan.moves.back())
                checkFillInsideOutline(*game, move.from);
        }
        shot(std::to_string(mission) + "_" + plan.game + "_won");
        ASSERT_TRUE(runUntil([&] { return sent("完成步骤", lesson, step); }, 120)) << "the win reports the step";
        EXPECT_EQ(count("完成步骤", lesson, step), 1) << "once";
    }
};

TEST_P(LessonRoadTest, fromItsNodeThroughEveryStepToThePassWindowAndTheStarsOnTheMap) {
    const Lesson& lesson = GetParam();
    ASSERT_NO_FATAL_FAILURE(startToTheMap());
    runtime.step(60);  // the map's camera and its opening settle
    if (lesson.subject != "拼音") {
        // The other subjects' maps open from the home screen's carousel.
        ASSERT_NO_FATAL_FAILURE(goHome());
        if (lesson.subject == "国学") {
            ASSERT_TRUE(tapNamed("nextMap"));  // 国学 to the carousel's middle
            runtime.step(30);
        }
        ASSERT_NO_FATAL_FAILURE(openSubject(lesson.subject));
    }
    ASSERT_NO_FATAL_FAILURE(bringIntoView(lesson.id));
    ASSERT_FALSE(node(lesson.id)->getProperty("isLocked").toBoolean());
    EXPECT_EQ(starFrames(*node(lesson.id)), (std::vector<int>{0, 0, 0}));
    tapGpuCentre(node(lesson.id)->getBounds(&gpu->stage()));

    for (std::size_t step = 0; step < lesson.steps.size(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const Value& s = lesson.steps[step];
        if (s.isString()) playAnimation(lesson.id, static_cast<int>(step));
        else playMission(lesson.id, static_cast<int>(step), s.toInt32());
        if (HasFatalFailure()) return;
    }

    // After the last step: the pass window, with its way back to the map.
    gpu::DisplayObject* toMap = nullptr;
    ASSERT_TRUE(runUntil([&] { return (toMap = named("btn_地图")) != nullptr && named("btn_重玩"); }))
        << "the pass window shows on " << sceneName();
    runtime.step(15);
    shot("pass_window_" + std::to_string(lesson.id));
    // Its cover, drawn first, dims the whole window under the buttons.
    gpu::DisplayObjectContainer* passWindow = toMap->parent();
    ASSERT_NE(passWindow, nullptr);
    gpu::DisplayObject* cover = passWindow->getChildAt(0).get();
    ASSERT_EQ(cover->name(), "cover");
    const gpu::Rectangle dim = cover->getBounds(&gpu->stage());
    const gpu::Point topLeft = windowOf({dim.x, dim.y}), bottomRight = windowOf({dim.x + dim.width, dim.y + dim.height});
    EXPECT_LE(topLeft.x, 0);
    EXPECT_LE(topLeft.y, 0);
    EXPECT_GE(bottomRight.x, road::kWidth);
    EXPECT_GE(bottomRight.y, road::kHeight);
    EXPECT_EQ(lessonCommands().size(), 2 * lesson.steps.size()) << "one start and one finish per step";
    // The last step's progress, pushed in the answer to its report, is in.
    ASSERT_NO_FATAL_FAILURE(syncGame());
    tapGpuCentre(named("btn_地图")->getBounds(&gpu->stage()));
    ASSERT_TRUE(runUntil([&] { return sceneName() == "View_Map" && node(lesson.id); })) << sceneName();
    runtime.step(90);  // the star gain
    EXPECT_GE(node(lesson.id)->getProperty("step").toInt32(), 3) << "the pushed progress shows";
    EXPECT_EQ(starFrames(*node(lesson.id)), (std::vector<int>{1, 1, 1}));
    shot("map_stars_" + std::to_string(lesson.id));
}

auto lessonName = [](const ::testing::TestParamInfo<Lesson>& info) { return std::to_string(info.param.id); };
INSTANTIATE_TEST_SUITE_P(Course, LessonRoadTest, ::testing::ValuesIn(courseLessons("拼音")), lessonName);
// The maths and 国学 courses, each lesson from its node on the subject's map.
INSTANTIATE_TEST_SUITE_P(Maths, LessonRoadTest, ::testing::ValuesIn(courseLessons("数学")), lessonName);
INSTANTIATE_TEST_SUITE_P(Guoxue, LessonRoadTest, ::testing::ValuesIn(courseLessons("国学")), lessonName);


// The game server goes away while the child plays a mission. The solve finds
// no connection: the login it tries fails and its alert keeps the solved
// mission; each OK tries again, and once the server is back the step is
// reported (once) and the lesson goes on to its next mission.
class ServerAwayTest : public LessonRoadTest {
protected:
    // Lesson 101 from its node to its single choice, shown and waiting.
    gpu::DisplayObject* toTheFirstMission() {
        startToTheMap();
        if (HasFatalFailure()) return nullptr;
        runtime.step(60);
        tapGpuCentre(node(101)->getBounds(&gpu->stage()));
        if (!runUntil([this] { return lessonMovie() != nullptr && skipButton() != nullptr; })) return nullptr;
        tapCentre(skipButton()->getBounds(stage.get()));
        gpu::DisplayObject* shown = nullptr;
        if (!runUntil([&] { return sent("开始课程", 101, 1) && (shown = shownGame(missionPlay(course, 1011))); }))
            return nullptr;
        runtime.step(20);
        return shown;
    }
    void answerRight(gpu::DisplayObject& game) {
        const gpu::Point answer = windowCentre(*named("btn_1", &game));
        tap(answer.x, answer.y);
    }
    gpu::DisplayObject* alertOk() { return named("b1"); }
    // Waits for the alert, lets it pop in and answers OK.
    void okTheAlert() {
        ASSERT_TRUE(runUntil([&] { return alertOk() != nullptr; }, 900)) << "an alert tells the child";
        runtime.step(15);
        tapGpuCentre(alertOk()->getBounds(&gpu->stage()));
    }
    static GameServer::Faults only(bool GameServer::Faults::*fault) {
        GameServer::Faults faults;
        faults.*fault = true;
        return faults;
    }
    int progressOf(int lesson) {
        std::lock_guard lock(mutex);
        return progress[std::to_string(lesson)];
    }
};

// The server refuses the lesson: the notice window shows over the map, no
// step opens, and its exit opens the course map of the same subject again.
TEST_F(ServerAwayTest, aRefusedLessonStartShowsTheNoticeWhoseExitOpensTheSameMap) {
    game.answer(102, R"({"结果":false,"失败原因":"课程未开放"})");
    ASSERT_NO_FATAL_FAILURE(startToTheMap());
    runtime.step(60);
    const std::string subject = mapSubject();
    const std::shared_ptr<Host> map = scene();
    const int lessonBefore = cls("MainClass")->getStatic("nowClass").toInt32();
    tapGpuCentre(node(101)->getBounds(&gpu->stage()));
    // The window loads its bundle first, then shows its exit button.
    gpu::DisplayObject* exit = nullptr;
    ASSERT_TRUE(runUntil([&] {
        gpu::DisplayObject* notice = ofClass("MyCustomWindow");
        return sent("开始课程", 101, 0) && notice && (exit = named("btn_exit", notice)) != nullptr;
    })) << "the notice window shows";
    EXPECT_EQ(scene(), map) << "no step opens";
    EXPECT_EQ(cls("MainClass")->getStatic("nowClass").toInt32(), lessonBefore);
    EXPECT_EQ(lessonMovie(), nullptr);
    EXPECT_EQ(named("b1"), nullptr) << "no alert beside the notice";

    runtime.step(20);  // the pop-in ends
    tapGpuCentre(exit->getBounds(&gpu->stage()));
    ASSERT_TRUE(runUntil([&] { return scene() != map && sceneName() == "View_Map"; })) << sceneName();
    EXPECT_EQ(mapSubject(), subject);
    EXPECT_EQ(ofClass("MyCustomWindow"), nullptr) << "the button closed the notice";
    EXPECT_EQ(count("开始课程", 101, 0), 1);
}

TEST_F(ServerAwayTest, theSolvedStepIsSentAfterTheReconnectNotDropped) {
    gpu::DisplayObject* shown = toTheFirstMission();
    ASSERT_NE(shown, nullptr);

    // The server goes away: its connections close and every new one is shut
    // at its first request.
    game.setFaults(only(&GameServer::Faults::closeOnRequest));
    game.closeConnections();
    ASSERT_TRUE(waitUntil(runtime, [this] { return game.openConnections() == 0; }));
    runtime.step(10);

    answerRight(*shown);
    // The failed login is told; still away, OK tries again and fails again,
    // the mission still kept.
    okTheAlert();
    EXPECT_EQ(count("完成步骤", 101, 1), 0);
    ASSERT_TRUE(runUntil([&] { return alertOk() != nullptr; }));
    EXPECT_EQ(count("完成步骤", 101, 1), 0);
    EXPECT_EQ(sceneName(), "View_GameMain");

    // Back: OK logs in again and the solved step is reported.
    game.setFaults({});
    okTheAlert();
    ASSERT_TRUE(runUntil([&] { return sent("完成步骤", 101, 1); })) << "the step is sent after the reconnect";
    ASSERT_TRUE(runUntil([&] { return sent("开始课程", 101, 2); })) << "the lesson goes on";
    EXPECT_EQ(count("完成步骤", 101, 1), 1);
    EXPECT_EQ(sceneName(), "View_GameMain");
    EXPECT_EQ(progressOf(101), 2);
}

// The server stops answering just as the child solves: the step completion
// waits out its time, the channel closes and the alert keeps the step; once
// the server answers again, OK sends the same step again (after the channel
// has connected and logged in) and the server records it.
TEST_F(ServerAwayTest, aStepWhoseReplyNeverCameIsSentAgainAfterTheReconnect) {
    gpu::DisplayObject* shown = toTheFirstMission();
    ASSERT_NE(shown, nullptr);
    game.setFaults(only(&GameServer::Faults::silent));
    answerRight(*shown);
    // The unanswered step is told once its wait has run out.
    ASSERT_TRUE(runUntil([&] { return alertOk() != nullptr; }, 900));
    EXPECT_EQ(count("完成步骤", 101, 1), 1) << "sent once, never answered";
    EXPECT_EQ(progressOf(101), 1);
    game.setFaults({});
    okTheAlert();
    ASSERT_TRUE(runUntil([&] { return progressOf(101) == 2; })) << "the same step again, after the reconnect";
    EXPECT_EQ(count("完成步骤", 101, 1), 2);
    EXPECT_EQ(count("完成步骤", 101, 2), 0) << "the step the screen went on to is not reported for it";
}

}  // namespace
}  // namespace pf::test
