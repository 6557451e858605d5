// The hall's roads as a child walks them, by window taps on the running
// main module (AppRoad): every subject of the home screen's carousel
// opens its course map, built from the course data, and the map's home
// button leads back; the practice quiz and the sound cards on the maths
// map, the letter tracing behind the pinyin map's writing list, each played
// once; the maths and 国学 maps panned to their ends; the exit window over the map, centred and dimmed, which the back key
// closes without asking the leave question over it; the star gain on the
// map, which leaves nothing over the star it lit; an announcement, which
// rests clear of the map's buttons and of the home screen's cards and avatar
// and gives way to a lesson and to every window and screen over the map and
// the home screen; the toasts, in the middle of the screen.
#include <cmath>
#include <fstream>
#include <iterator>

#include "AppRoad.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/TextField.h"

namespace pf::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLeave = "确定要离开吗？";

// The letters' strokes (polylines in the letter sprite's coordinates).
std::vector<std::vector<gpu::Point>> strokesOf(const std::string& letter) {
    std::ifstream in(fs::path(PF_CONTENT_DIR) / "letters.json", std::ios::binary);
    const Value d = Json::parseOrNull(std::string(std::istreambuf_iterator<char>(in), {}));
    std::vector<std::vector<gpu::Point>> out;
    for (const Value& l : d.get("letters").asArray()->items()) {
        if (l.get("letter").toString() != letter) continue;
        for (const Value& s : l.get("strokes").asArray()->items()) {
            std::vector<gpu::Point> points;
            for (const Value& p : s.asArray()->items()) points.push_back({p.at(0).toNumber(), p.at(1).toNumber()});
            out.push_back(points);
        }
    }
    return out;
}

using road::json;
using road::kFiling;
using road::kHeight;
using road::kWidth;
constexpr std::string_view kNews = "今天学习单韵母 a o e";

class HallRoadTest : public AppRoad {
protected:
    // Plays the points (stage coordinates) as one finger: press, a move
    // every few pixels, release.
    void stroke(const std::vector<gpu::Point>& points) {
        std::string script;
        int frame = 0;
        auto add = [&](const char* kind, gpu::Point p) {
            const gpu::Point w = windowOf(p);
            script += std::to_string(frame++) + " " + kind + " " + std::to_string(w.x) + " " + std::to_string(w.y) + "\n";
        };
        add("press", points.front());
        for (std::size_t i = 1; i < points.size(); ++i) {
            const gpu::Point a = points[i - 1], b = points[i];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            for (double d = 6; d < len; d += 6) add("move", {a.x + (b.x - a.x) * d / len, a.y + (b.y - a.y) * d / len});
            add("move", b);
        }
        add("release", points.back());
        play(script, {}, 2);
    }

    // An announcement pushed by the server, once it has slid into place.
    void announce() {
        game.push({4, json(Value::object({{"内容", Value(std::string(kNews))}}))});
        ASSERT_TRUE(waitUntil(runtime, [this] { return showsText(*stage, kNews); }));
        runtime.step(15);
    }
    // The announcement's movie on the classic top layer, null when there is none.
    classic::DisplayObject* banner() {
        classic::DisplayObject* movie = findShownText(*stage, kNews);
        while (movie && movie->parent() && movie->parent()->parent() && movie->parent()->parent() != stage.get())
            movie = movie->parent();
        return movie;
    }
    // Whether it is on screen: it and every container above it visible.
    bool bannerShown() {
        classic::DisplayObject* at = banner();
        if (!at) return false;
        for (; at; at = at->parent())
            if (!at->visible()) return false;
        return true;
    }
    // Takes the announcement away by a tap once it shows, so that the next
    // step starts without one.
    void dismissBanner() {
        ASSERT_TRUE(runUntil([this] { return !banner() || bannerShown(); }, 300));
        if (banner()) tapCentre(banner()->getBounds(stage.get()));
        runtime.step(2);
        ASSERT_EQ(banner(), nullptr);
    }
    // The scene on show is `screen` again and takes taps.
    bool standsAgain(std::string_view screen) {
        return sceneName() == screen && !scene()->getProperty("busy").toBoolean();
    }
    // The window bounds of a classic toast showing `text`; empty when none shows.
    gpu::Rectangle toastBounds(std::string_view text) {
        classic::TextField* tf = findShownText(*stage, text);
        if (!tf || !tf->parent()) return {};
        return tf->parent()->getBounds(stage.get());
    }
};

bool overlap(const gpu::Rectangle& a, const gpu::Rectangle& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(HallRoadTest, everySubjectOfTheHomeScreenOpensItsMapFromTheCourseDataAndComesBack) {
    ASSERT_NO_FATAL_FAILURE(startToTheMap(60));
    ASSERT_NO_FATAL_FAILURE(goHome());
    // The home screen's top row: no entry lies over another.
    std::vector<gpu::Rectangle> row;
    for (const char* entry : {"我的班级", "账号设置", "隐私协议", "客服", "举报", "退出"}) {
        ASSERT_NE(topNamed(entry), nullptr) << entry;
        row.push_back(windowBounds(*topNamed(entry)));
    }
    for (std::size_t i = 1; i < row.size(); ++i) EXPECT_LE(row[i - 1].x + row[i - 1].width, row[i].x) << i;
    // The carousel starts on 数学; its left card brings the subject on its
    // left to the middle: 国学, then 拼音.
    for (const std::string subject : {"数学", "国学", "拼音"}) {
        SCOPED_TRACE(subject);
        if (subject != "数学") {
            ASSERT_TRUE(tapNamed("nextMap"));
            runtime.step(30);  // the rotation's half second
        }
        ASSERT_NO_FATAL_FAILURE(openSubject(subject));
        // One node per lesson of the subject, numbered from its base.
        const Value lessons = course.get("class").get(std::string_view(subject));
        const int base = course.get("class").get("beginClasses").get(std::string_view(subject)).toInt32();
        std::vector<int> ids;
        for (gpu::DisplayObject* n : nodes()) ids.push_back(n->getProperty("ID").toInt32());
        std::sort(ids.begin(), ids.end());
        ASSERT_EQ(ids.size(), lessons.asObject()->size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(ids[i], base + static_cast<int>(i) + 1);
            EXPECT_TRUE(lessons.has(std::string_view(std::to_string(ids[i]))));
        }
        EXPECT_EQ(gpuTexts(std::string("备案号：") + std::string(kFiling)), 1u) << "the overlay's filing number";
        // The pinyin map's section row leaves the filing line readable,
        // whichever section is chosen (the chosen one is drawn wide).
        if (subject == "拼音") {
            ASSERT_NE(topNamed("tx_备案号"), nullptr);
            const gpu::Rectangle filing = windowBounds(*topNamed("tx_备案号"));
            std::vector<std::string> row = {"dbg", "btn_title"};
            for (int i = 1; i <= 5; ++i) {
                row.push_back("btn_step" + std::to_string(i));
                row.push_back("btn_step" + std::to_string(i) + "_s");
            }
            for (const std::string& name : row) {
                // Shown or not: the chosen section's wide button stands in
                // for its small one.
                gpu::DisplayObject* part = nullptr;
                findGpu(gpu->stage(), [&](gpu::DisplayObject& o) {
                    if (o.name() == name) part = &o;
                    return false;
                });
                ASSERT_NE(part, nullptr) << name;
                const gpu::Rectangle b = windowBounds(*part);
                EXPECT_TRUE(b.x + b.width <= filing.x || filing.x + filing.width <= b.x || b.y + b.height <= filing.y ||
                            filing.y + filing.height <= b.y)
                    << name << " lies over the filing line";
            }
        }
        // The maths map leads to the practice and the sound cards; the pinyin
        // map to the writing list.
        EXPECT_EQ(topNamed("btn_拓展练习") != nullptr, subject != "国学");
        EXPECT_EQ(topNamed("btn_卡片") != nullptr, subject == "数学");
        ASSERT_NO_FATAL_FAILURE(goHome());
        EXPECT_NE(topNamed(subject), nullptr) << "the carousel keeps the subject in the middle";
    }
}

// The maths and 国学 maps span their worlds with their nodes as the pinyin
// map does: panned to either end the map stops with its first or last node
// wholly in the window, and no view on the way is an empty field.
TEST_F(HallRoadTest, theMathsAndGuoxueMapsStopAtTheirFirstAndLastNode) {
    ASSERT_NO_FATAL_FAILURE(startToTheMap(60));
    ASSERT_NO_FATAL_FAILURE(goHome());
    for (const std::string subject : {"数学", "国学"}) {
        SCOPED_TRACE(subject);
        if (subject == "国学") {
            ASSERT_NO_FATAL_FAILURE(goHome());
            ASSERT_TRUE(tapNamed("nextMap"));
            runtime.step(30);
        }
        ASSERT_NO_FATAL_FAILURE(openSubject(subject));
        std::map<int, gpu::DisplayObject*> byId;
        for (gpu::DisplayObject* n : nodes()) byId[n->getProperty("ID").toInt32()] = n;
        ASSERT_GE(byId.size(), 2u);
        const auto inWindow = [&](gpu::DisplayObject& n) {
            const gpu::Rectangle b = windowBounds(n);
            return b.x >= 0 && b.x + b.width <= kWidth;
        };
        const auto anyInView = [&] {
            return std::any_of(byId.begin(), byId.end(), [&](const auto& n) {
                const gpu::Rectangle b = windowBounds(*n.second);
                return b.x + b.width > 0 && b.x < kWidth;
            });
        };
        // Slow drags of 500 px that rest before they let go (no fling),
        // until the map moves no more.
        const auto panToTheEnd = [&](double dx) {
            for (int drag = 0; drag < 16; ++drag) {
                const double before = windowBounds(*byId.begin()->second).x;
                std::string script = "0 press " + std::to_string(kWidth / 2.0 - dx / 2) + " 600\n";
                for (int i = 1; i <= 20; ++i)
                    script += std::to_string(i) + " move " + std::to_string(kWidth / 2.0 - dx / 2 + dx * i / 20) + " 600\n";
                script += "30 release " + std::to_string(kWidth / 2.0 + dx / 2) + " 600\n";
                play(script, {}, 20);
                EXPECT_TRUE(anyInView()) << "an empty field after drag " << drag;
                if (std::abs(windowBounds(*byId.begin()->second).x - before) < 1) return;
            }
            ADD_FAILURE() << "the map pans on and on";
        };
        panToTheEnd(-500);
        EXPECT_TRUE(inWindow(*byId.rbegin()->second)) << "the map stops at its last node";
        panToTheEnd(500);
        EXPECT_TRUE(inWindow(*byId.begin()->second)) << "the map stops at its first node";
    }
}

TEST_F(HallRoadTest, thePracticeQuizOfTheMathsMapIsAnsweredByItsKeypad) {
    ASSERT_NO_FATAL_FAILURE(startToTheMap(60));
    ASSERT_NO_FATAL_FAILURE(goHome());
    ASSERT_NO_FATAL_FAILURE(openSubject("数学"));
    ASSERT_TRUE(tapNamed("btn_拓展练习"));
    ASSERT_TRUE(waitScene("View_Practice")) << sceneName();
    runtime.step(30);
    // The defaults: five sums of range 1, each answered by one digit.
    ASSERT_TRUE(tapNamed("btn_开始"));
    ASSERT_TRUE(waitScene("CustomerGame_Answer")) << sceneName();
    runtime.step(30);
    for (int question = 1; question <= 5; ++question) {
        SCOPED_TRACE(question);
        EXPECT_EQ(gpuTexts(std::to_string(question) + "/5"), 1u);
        const std::size_t right = loggedCount("Success");
        for (int digit = 1; digit <= 9 && loggedCount("Success") == right; ++digit) {
            ASSERT_TRUE(tapNamed("btn_" + std::to_string(digit)));
            ASSERT_TRUE(tapNamed("btn_Enter"));
            if (loggedCount("Success") == right) {
                ASSERT_TRUE(tapNamed("btn_Re"));
            }
        }
        ASSERT_EQ(loggedCount("Success"), right + 1) << "one of the nine digits is the sum";
        runtime.step(2);
    }
    // After the fifth the end popup offers another practice.
    ASSERT_NE(topNamed("btn_再来5题"), nullptr);
    ASSERT_TRUE(tapNamed("btn_其他练习"));
    ASSERT_TRUE(waitScene("View_Practice")) << sceneName();
    runtime.step(30);
    ASSERT_TRUE(tapNamed("btn_Close"));
    ASSERT_TRUE(runUntil([this] { return mapSubject() == "数学"; })) << sceneName();
}

TEST_F(HallRoadTest, theSoundCardsOfTheMathsMapSayTheTappedLetter) {
    ASSERT_NO_FATAL_FAILURE(startToTheMap(60));
    ASSERT_NO_FATAL_FAILURE(goHome());
    ASSERT_NO_FATAL_FAILURE(openSubject("数学"));
    ASSERT_TRUE(tapNamed("btn_卡片"));
    ASSERT_TRUE(waitScene("View_PinYinCard")) << sceneName();
    // The letter sounds load behind the screen; the card of "a" (top left)
    // says its letter once they are there.
    runtime.step(60);
    for (int attempt = 0; attempt < 20 && !logged("收到音乐结束：PYCARD_01a"); ++attempt) {
        tap(200, 310);
        runUntil([this] { return logged("收到音乐结束：PYCARD_01a"); }, 60);
    }
    EXPECT_TRUE(logged("收到音乐结束：PYCARD_01a"));
    EXPECT_FALSE(logged("PYCARD_02o")) << "only the tapped card sounds";
    // The initials tab scrolls the finals' first row away and lights (until
    // the list first moves, both tabs keep the bundle's look).
    const auto lit = [this](const char* tab) {
        gpu::DisplayObject* button = topNamed(tab);
        gpu::DisplayObject* on = button ? named("fps1", button) : nullptr;
        gpu::DisplayObject* off = button ? named("fps0", button) : nullptr;
        return on && off && on->visible() && !off->visible();
    };
    ASSERT_TRUE(tapNamed("btn_声母"));
    runtime.step(10);
    EXPECT_TRUE(lit("btn_声母"));
    EXPECT_FALSE(lit("btn_单韵母"));
    ASSERT_TRUE(tapNamed("btn_exit"));
    ASSERT_TRUE(runUntil([this] { return mapSubject() == "拼音"; })) << sceneName();
}

TEST_F(HallRoadTest, theWritingListOfThePinyinMapLeadsToALetterTracedOnce) {
    ASSERT_NO_FATAL_FAILURE(startToTheMap(60));
    ASSERT_TRUE(tapNamed("btn_拓展练习"));
    ASSERT_TRUE(waitScene("View_PinYinWrite")) << sceneName();
    runtime.step(30);
    tap(190, 260);  // the card of "a"
    ASSERT_TRUE(waitScene("MyGame_Draw")) << sceneName();
    // The tracing copy: the topmost letter sprite. Its demonstration plays
    // first; the strokes take the finger once it has ended.
    auto copy = [this] {
        auto letters = all([](gpu::DisplayObject& o) {
            auto* box = dynamic_cast<gpu::DisplayObjectContainer*>(&o);
            return box && box->getChildByName("Step1") && box->getChildByName("draw");
        });
        return letters.empty() ? nullptr : dynamic_cast<gpu::DisplayObjectContainer*>(letters.back());
    };
    ASSERT_TRUE(runUntil([&] {
        auto* c = copy();
        auto movie = c ? c->getChildByName("动画") : nullptr;
        return movie && movie->getProperty("currentFrame").toInt32() + 1 >= movie->getProperty("totalFrames").toInt32();
    })) << "the demonstration ends";
    runtime.step(5);
    gpu::DisplayObjectContainer* letter = copy();
    for (const auto& points : strokesOf("a")) {
        std::vector<gpu::Point> onStage;
        for (const gpu::Point& p : points) onStage.push_back(letter->localToGlobal(p));
        stroke(onStage);
    }
    // The traced letter flies onto the small one and the first star plays.
    gpu::DisplayObject* star = topNamed("star");
    ASSERT_NE(star, nullptr);
    ASSERT_TRUE(runUntil([star] { return star->getProperty("currentFrame").toInt32() >= 30; }, 300))
        << "the first pass earns its star";
    ASSERT_TRUE(tapNamed("btn_exit"));
    ASSERT_TRUE(waitScene("View_PinYinWrite")) << sceneName();
    runtime.step(30);
    // The list shows the stored pass on the card of "a".
    auto stars = all([](gpu::DisplayObject& o) { return o.name() == "star"; });
    ASSERT_FALSE(stars.empty());
    EXPECT_EQ(stars.front()->getProperty("currentFrame").toInt32(), 1);
}

TEST_F(HallRoadTest, theExitWindowIsCentredAndDimmedAndTheBackKeyClosesItWithoutAskingAgain) {
    ASSERT_NO_FATAL_FAILURE(startToTheMap(60));
    ASSERT_TRUE(tapNamed("btn_退出"));
    auto window = [this] {
        auto found = all([](gpu::DisplayObject& o) { return o.className() == "CloseProgram"; });
        return found.empty() ? nullptr : dynamic_cast<gpu::DisplayObjectContainer*>(found.front());
    };
    ASSERT_NE(window(), nullptr);
    runtime.step(2);
    // Its panel stands in the middle of the window, its cover dims all of it.
    auto part = [&](std::string_view name) {
        return findGpu(*window(), [name](gpu::DisplayObject& o) { return o.name() == name; });
    };
    ASSERT_NE(part("back"), nullptr);
    ASSERT_NE(part("cover"), nullptr);
    const gpu::Rectangle panel = windowBounds(*part("back"));
    EXPECT_NEAR(panel.x + panel.width / 2, kWidth / 2.0, 2);
    EXPECT_NEAR(panel.y + panel.height / 2, kHeight / 2.0, 2);
    const gpu::Rectangle cover = windowBounds(*part("cover"));
    EXPECT_LE(cover.x, 0.5);
    EXPECT_LE(cover.y, 0.5);
    EXPECT_GE(cover.x + cover.width, kWidth - 0.5);
    EXPECT_GE(cover.y + cover.height, kHeight - 0.5);
    EXPECT_TRUE(scene()->getProperty("busy").toBoolean()) << "the map takes no taps under it";

    // The back key answers the window as its cancel button does.
    backKey();
    runtime.step(2);
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(gpuTexts(kLeave) + (showsText(*stage, kLeave) ? 1 : 0), 0u) << "no leave question over it";
    EXPECT_FALSE(scene()->getProperty("busy").toBoolean());
    // Without the window the back key asks the leave question; a second back
    // answers it as its Cancel does, and a third asks again.
    auto asked = [&] { return gpuTexts(kLeave) + (showsText(*stage, kLeave) ? 1 : 0); };
    backKey();
    runtime.step(5);
    EXPECT_EQ(asked(), 1u);
    backKey();
    runtime.step(5);
    EXPECT_EQ(asked(), 0u) << "the second back closed the question";
    backKey();
    runtime.step(5);
    EXPECT_EQ(asked(), 1u);
}

TEST_F(HallRoadTest, anAnnouncementRestsClearOfTheMapsButtonsAndTheHomeScreensCardsAndAvatar) {
    ASSERT_NO_FATAL_FAILURE(startToTheMap(60));
    struct Screen {
        const char* name;
        std::vector<const char*> clear;  // what the announcement must leave uncovered
    };
    const Screen screens[] = {
        {"View_Map", {"btn_账号设置", "btn_隐私协议", "btn_举报", "btn_客服", "btn_exit", "btn_退出"}},
        // The carousel's middle card carries its subject's name.
        {"View_Home", {"数学", "Pre", "Next", "combo_head", "我的班级", "账号设置", "隐私协议", "客服", "举报", "退出"}},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        if (sceneName() != screen.name) {
            ASSERT_NO_FATAL_FAILURE(goHome());
        }
        ASSERT_EQ(sceneName(), screen.name);
        ASSERT_NO_FATAL_FAILURE(announce());
        ASSERT_NE(banner(), nullptr);
        const gpu::Rectangle shown = banner()->getBounds(stage.get());
        for (const char* name : screen.clear) {
            ASSERT_NE(topNamed(name), nullptr) << name;
            const gpu::Rectangle b = windowBounds(*topNamed(name));
            const bool apart = b.x + b.width <= shown.x || shown.x + shown.width <= b.x || b.y + b.height <= shown.y ||
                               shown.y + shown.height <= b.y;
            EXPECT_TRUE(apart) << name << " lies under the announcement (" << b.y << ".." << b.y + b.height
                               << " and " << shown.y << ".." << shown.y + shown.height << ")";
        }
        // A tap takes it away, so the next screen shows only its own.
        tapCentre(shown);
        runtime.step(2);
        ASSERT_FALSE(showsText(*stage, kNews));
    }
}

// Drawn over every screen, an announcement gives way: hidden under the exit
// window until it closes, and hidden while a lesson plays (one that comes
// with a login on the lesson's way covers neither its movie nor its games).
TEST_F(HallRoadTest, anAnnouncementGivesWayToTheExitWindowAndToALesson) {
    ASSERT_NO_FATAL_FAILURE(startToTheMap(60));
    const auto shown = [this] { return bannerShown(); };
    ASSERT_NO_FATAL_FAILURE(announce());
    EXPECT_TRUE(shown()) << "on the map it shows";
    ASSERT_TRUE(tapNamed("btn_退出"));
    runtime.step(2);
    EXPECT_FALSE(shown()) << "the exit window stands over it";
    backKey();
    runtime.step(2);
    EXPECT_TRUE(shown()) << "back once the window is gone";

    tapGpuCentre(node(101)->getBounds(&gpu->stage()));
    ASSERT_TRUE(runUntil([this] { return lessonMovie() != nullptr && sceneName() == "View_Animate"; })) << sceneName();
    runtime.step(1);
    EXPECT_FALSE(shown());
    ASSERT_NO_FATAL_FAILURE(announce());
    EXPECT_FALSE(shown()) << "over the lesson's movie";
}

// Every window and screen that opens over the map or the home screen while
// an announcement shows has no part of it under the announcement, which
// stands again over the screen once a window has closed.
TEST_F(HallRoadTest, anAnnouncementLeavesEveryWindowAndScreenOverTheMapAndTheHomeScreenClear) {
    ASSERT_NO_FATAL_FAILURE(startToTheMap(60));
    ASSERT_NO_FATAL_FAILURE(dismissBanner());  // the login's own
    struct Opening {
        const char* screen;  // where it opens from
        const char* button;  // the tap that opens it
        const char* scene;   // the screen it is; null for a window over the screen
        const char* close;   // the button that closes it
    };
    const Opening openings[] = {
        {"View_Map", "btn_账号设置", nullptr, "btn_exit"},
        {"View_Map", "btn_举报", nullptr, "btn_exit"},
        {"View_Map", "btn_退出", nullptr, "btn_取消"},
        {"View_Map", "btn_客服", "View_customer", "btn_exit"},
        {"View_Map", "btn_拓展练习", "View_PinYinWrite", "btn_exit"},
        {"View_Map", "btn_隐私协议", "View_Licence", "btn_exit"},
        {"View_Home", "combo_head", nullptr, "btn_exit"},
        {"View_Home", "账号设置", nullptr, "btn_exit"},
        {"View_Home", "退出", nullptr, "btn_取消"},
        {"View_Home", "客服", nullptr, "btn_exit"},
        {"View_Home", "举报", nullptr, "btn_exit"},
        {"View_Home", "隐私协议", "View_Licence", "btn_exit"},
    };
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.button);
        if (sceneName() != o.screen) {
            ASSERT_NO_FATAL_FAILURE(goHome());
        }
        ASSERT_TRUE(standsAgain(o.screen)) << sceneName();
        // Every window stands on a cover that dims the whole screen.
        auto stands = [&]() -> gpu::DisplayObject* {
            if (o.scene) return sceneName() == o.scene ? dynamic_cast<gpu::DisplayObject*>(scene().get()) : nullptr;
            gpu::DisplayObject* cover = topNamed("cover");
            return cover ? cover->parent() : nullptr;
        };
        ASSERT_EQ(stands(), nullptr);
        ASSERT_NO_FATAL_FAILURE(announce());
        ASSERT_TRUE(bannerShown()) << "over the bare screen";
        ASSERT_TRUE(tapNamed(o.button));
        ASSERT_TRUE(runUntil([&] { return stands() != nullptr; }, 300)) << sceneName();
        // The announcement settles at the start of each frame, before the
        // GPU layer takes that frame's taps: it gives way from the frame
        // after the window opened, on which the window has only begun to
        // pop in (the screen to fade in) from almost transparent.
        runtime.step(1);
        for (int frame = 0; frame < 20; ++frame) {
            const gpu::Rectangle window = windowBounds(*stands());
            EXPECT_GT(window.width * window.height, 0);
            if (bannerShown() && overlap(window, banner()->getBounds(stage.get()))) {
                ADD_FAILURE() << "part of it lies under the announcement on its frame " << frame;
                break;
            }
            runtime.step(1);
        }
        ASSERT_TRUE(tapNamed(o.close));
        ASSERT_TRUE(runUntil([&] { return standsAgain(o.screen) && !stands(); })) << sceneName();
        if (!o.scene) {
            runtime.step(2);
            EXPECT_TRUE(bannerShown()) << "back over the screen once the window has closed";
        }
        ASSERT_NO_FATAL_FAILURE(dismissBanner());
    }
}

// A toast stands in the middle of the screen, wholly on it: the home
// screen's "我的班级" as the server's toasts.
TEST_F(HallRoadTest, theToastOfMyClassStandsWhereTheServersToastsStandWithinTheScreen) {
    ASSERT_NO_FATAL_FAILURE(startToTheMap(60));
    ASSERT_NO_FATAL_FAILURE(goHome());
    constexpr std::string_view kServerToast = "老师留了新作业";
    constexpr std::string_view kClassSoon = "班级功能即将开放，敬请期待！";
    game.push({6, json(Value::object({{"小弹窗", Value(std::string(kServerToast))}}))});
    ASSERT_TRUE(runUntil([&] { return toastBounds(kServerToast).width > 0; }, 300));
    const gpu::Rectangle server = toastBounds(kServerToast);
    ASSERT_TRUE(tapNamed("我的班级"));
    ASSERT_TRUE(runUntil([&] { return toastBounds(kClassSoon).width > 0; }, 300));
    const gpu::Rectangle mine = toastBounds(kClassSoon);
    EXPECT_FALSE(showsText(*stage, kServerToast)) << "one toast at a time";
    for (const gpu::Rectangle& r : {server, mine}) {
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, kWidth);
        EXPECT_LE(r.y + r.height, kHeight);
        EXPECT_NEAR(r.x + r.width / 2, kWidth / 2.0, 2);
        EXPECT_NEAR(r.y + r.height / 2, kHeight / 2.0, 2);
    }
    EXPECT_EQ(mine.x, server.x);
    EXPECT_EQ(mine.y, server.y);
}

TEST_F(HallRoadTest, theStarGainLightsTheStarAndLeavesNothingOverIt) {
    ASSERT_NO_FATAL_FAILURE(startToTheMap(60));
    // Progress pushed while the map is open shows on its next opening, with
    // the gain played once over the star that rose.
    // Three of lesson 101's seven games: its first star.
    game.push({101, json(Value::object({{"gameProgress_change", Value::object({{"101", Value(3)}})}}))});
    ASSERT_NO_FATAL_FAILURE(syncGame());
    runtime.step(10);
    ASSERT_NO_FATAL_FAILURE(goHome());
    ASSERT_TRUE(tapNamed("preMap"));  // the right card, 拼音, to the middle
    runtime.step(30);
    ASSERT_NO_FATAL_FAILURE(openSubject("拼音"));
    ASSERT_TRUE(runUntil([this] { return node(101) && node(101)->getProperty("step").toInt32() == 1; }));
    ASSERT_TRUE(runUntil([this] { return !scene()->getProperty("busy").toBoolean(); }, 300)) << "the gain ends";
    EXPECT_EQ(starFrames(*node(101)), (std::vector<int>{1, 0, 0}));
    auto gains = all([](gpu::DisplayObject& o) { return o.className() == "TmpMovieClip"; });
    ASSERT_EQ(gains.size(), 1u);
    // The gain stays on its last frame, which draws nothing.
    const gpu::Rectangle left = gains.front()->getBounds(&gpu->stage());
    EXPECT_EQ(left.width * left.height, 0) << left.x << "," << left.y << " " << left.width << "x" << left.height;
}

}  // namespace
}  // namespace pf::test
