// The letter-tracing game and the writing list from the content pack as the
// app packages it, with the local store in a temporary storage root: strokes
// traced by touches along the letters' own stroke polylines (content/
// letters.json), the three passes with their flights and stars, the stored
// passes, and the list's stars read back from the stored file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "UiFixture.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/swf/Swf.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_ObjUtils.h"
#include "core/util/LSOManager.h"
#include "lesson/MyGame_Draw.h"
#include "lesson/StrokeTrace.h"
#include "lesson/View_PinYinWrite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/TextField.h"
#include "platform/io/Files.h"
#include "platform/io/Roots.h"

namespace {

using pf::Value;
using pf::gpu::Point;
using pf::gpu::TouchPhase;

// Reads the file in binary mode, so its bytes reach the JSON parser without newline translation. A
// file that can't be opened gives an empty string rather than an error.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The letter description: letter → strokes (polylines of the letter's cell).
struct Letters {
    // The points are in the coordinates of the letter's own sprite: trace() maps them to the stage
    // through the game's copy, and the bundle test hands them to StrokeTrace unchanged.
    std::map<std::string, std::vector<std::vector<Point>>> strokes;
    std::map<std::string, std::string> bundle;
};

// Parsed on the first call and then shared by all tests of the process, hence const. The lambda
// lets the constant be filled step by step before it is fixed.
const Letters& letters() {
    static const Letters all = [] {
        Letters out;
        const Value d = pf::Json::parseOrNull(readText(std::filesystem::path(PF_CONTENT_DIR) / "letters.json"));
        for (const Value& l : d.get("letters").asArray()->items()) {
            const std::string name = l.get("letter").toString();
            out.bundle[name] = l.get("bundle").toString();
            for (const Value& s : l.get("strokes").asArray()->items()) {
                std::vector<Point> points;
                for (const Value& p : s.asArray()->items()) points.push_back({p.at(0).toNumber(), p.at(1).toNumber()});
                // A letter enters this map with its first stroke. One described without strokes
                // would have a bundle but no entry here, and strokes.at() would throw for it.
                out.strokes[name].push_back(points);
            }
        }
        return out;
    }();
    return all;
}

}  // namespace

// Gives the tests a stage, a private store and helpers that play the game through touches. The
// scene and the store are process-wide, so both are reset between tests, or one test's progress
// would show up in the next.
class PinYinWriteTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // Attaches the shared root only if it is not on a stage yet. carriedRoot records that this
        // fixture did so, and TearDown detaches just that one.
        if (auto root = Swf::gpuRoot(); root && !root->stage()) {
            LayerGpuManager::instance->LayerTop->addChild(root);
            carriedRoot = root;
        }
        // The roots change before the store is reset, so the next access opens its file under the
        // temporary directory instead of keeping one opened elsewhere.
        pf::io::Files::instance().setRoots(pf::io::Roots(PF_TEST_PACKAGE_DIR, dir / "storage"));
        LSOManager::restoreDefaults();
    }
    void TearDown() override {
        // The scene is taken out before the manager is reset, since it is needed afterwards for
        // its destruction. The base fixture is torn down last, as the steps before it still work
        // on its stage objects.
        Value scene = MySceneManager::Scene();
        MySceneManager::restoreDefaults();
        Tool_ObjUtils::destroyF_One(scene);
        LSOManager::restoreDefaults();
        if (carriedRoot) carriedRoot->removeFromParent();
        UiFixture::TearDown();
    }

    // Null when the current scene is of another type, so tests can poll it with stepUntil to wait
    // for a change of scene.
    template <class T>
    std::shared_ptr<T> scene() const {
        auto host = MySceneManager::Scene().asHost<pf::Host>();
        return std::dynamic_pointer_cast<T>(host);
    }
    // The letter picks the bundle, and the index is the key under which its passes are stored.
    // Readiness is checked with EXPECT because ASSERT can't be used in a function that returns a
    // value, so a game that isn't ready is still returned.
    std::shared_ptr<MyGame_Draw> openGame(const std::string& letter, int index) {
        auto game = MyGame_Draw::create(letters().bundle.at(letter), "spr_view", letter, index);
        MySceneManager::setScene(Value(std::static_pointer_cast<pf::Host>(game)));
        EXPECT_TRUE(stepUntil([&] { return game->ready(); }));
        return game;
    }
    // A finger along the points (copy coordinates), one touch change a frame,
    // every 8 pixels, displaced by (dx, dy).
    void trace(MyGame_Draw& game, const std::vector<Point>& points, double dx = 0, double dy = 0) {
        // The copy is looked up and its transform applied anew for each point, so the touches stay
        // right at whatever place and scale the copy has at that moment.
        auto stagePoint = [&](const Point& p) { return game.copy()->localToGlobal({p.x + dx, p.y + dy}); };
        Point first = stagePoint(points.front());
        touch(TouchPhase::Began, first.x, first.y);
        Point last = points.front();
        for (std::size_t i = 1; i < points.size(); ++i) {
            const Point& p = points[i];
            const double len = std::hypot(p.x - last.x, p.y - last.y);
            // Fills the segment between two corners, then the corner itself follows. A segment of
            // 20 pixels gives moves at 8, 16 and 20. One of zero length skips this loop, so there
            // is no division by zero.
            for (double d = 8; d < len; d += 8) {
                Point g = stagePoint({last.x + (p.x - last.x) * d / len, last.y + (p.y - last.y) * d / len});
                touch(TouchPhase::Moved, g.x, g.y);
            }
            Point g = stagePoint(p);
            touch(TouchPhase::Moved, g.x, g.y);
            last = p;
        }
        Point end = stagePoint(points.back());
        touch(TouchPhase::Ended, end.x, end.y);
    }
    // Plays one pass: waits for input, traces every stroke, waits for the star.
    void playPass(MyGame_Draw& game, const std::string& letter) {
        // A failed ASSERT here leaves only this helper and not the test, so callers check passes()
        // again afterwards.
        const int before = game.passes();
        ASSERT_TRUE(stepUntil([&] { return game.inputOpen(); }, 120)) << "input opens for pass " << before;
        const auto& strokes = letters().strokes.at(letter);
        for (std::size_t k = 0; k < strokes.size(); ++k) {
            // strokeNumber() counts from 1 and k from 0. The check also proves that the trace
            // before it finished its stroke, because the number would otherwise not have moved on.
            ASSERT_EQ(game.strokeNumber(), static_cast<int>(k) + 1);
            trace(game, strokes[k]);
        }
        EXPECT_FALSE(game.inputOpen()) << "the pass is complete: the copy flies onto the small letter";
        // The pass counts only after the flight and the star's segment. A game that is no longer
        // ready ends the wait too, so closing by itself doesn't run it into the limit.
        ASSERT_TRUE(stepUntil([&] { return game.passes() == before + 1 || !game.ready(); }, 200));
    }
    // Counts pixels with a colour other than black. The alpha byte is masked off, so opaque black
    // counts as empty.
    static int painted(const pf::gpu::BitmapData& canvas) {
        int n = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (canvas.getPixel32(x, y) & 0xFFFFFF) ++n;
        return n;
    }
    // Replaces the whole progress object, whose keys are letter indices as strings, so nothing of
    // an earlier case remains. Null removes the entry altogether.
    void storeProgress(const Value& progress) {
        if (progress.isNullish()) LSOManager::del(MyGame_Draw::kProgressKey);
        else LSOManager::put(MyGame_Draw::kProgressKey, progress);
        // The next reader opens the stored file afresh.
        LSOManager::restoreDefaults();
    }
    // Drops the open store before reading, so the result comes from the stored file and not from a
    // value still held in memory.
    Value stored() {
        LSOManager::restoreDefaults();
        return LSOManager::get(MyGame_Draw::kProgressKey);
    }

    std::shared_ptr<pf::gpu::DisplayObject> carriedRoot;
};

TEST_F(PinYinWriteTest, threePassesOfTracingEarnThreeStarsAndStoreThem) {
    auto game = openGame("a", 1);
    ASSERT_TRUE(game->star());
    EXPECT_EQ(game->star()->currentFrame(), 0);
    EXPECT_FALSE(game->inputOpen()) << "the demonstration plays first";
    ASSERT_TRUE(stepUntil([&] { return game->inputOpen(); }, 120));
    const auto& strokes = letters().strokes.at("a");
    // Stops here on another count, since strokes[0] and strokes[1] are indexed below.
    ASSERT_EQ(strokes.size(), 2u);

    // Beside the stroke nothing is painted; along it from its far end only
    // the start zone's part is, and the stroke is not traced.
    trace(*game, strokes[0], 0, 70);
    EXPECT_EQ(painted(*game->trace().canvas), 0);
    auto reversed = strokes[0];
    std::reverse(reversed.begin(), reversed.end());
    trace(*game, reversed);
    EXPECT_EQ(game->strokeNumber(), 1);
    EXPECT_FALSE(game->trace().painted(strokes[0][strokes[0].size() / 2]));

    // Holding the first copy keeps its address from being reused, so the later comparison really
    // shows that a new object was made.
    auto firstCopy = game->copy();
    trace(*game, strokes[0]);
    EXPECT_EQ(game->strokeNumber(), 2) << "stroke 1 traced to its end";
    // Both strokes of a pass paint the same canvas, so the count after stroke 2 has to exceed this
    // one.
    const int afterOne = painted(*game->trace().canvas);
    EXPECT_GT(afterOne, 2000);
    for (const Point& p : strokes[0]) EXPECT_TRUE(game->trace().painted(p)) << p.x << "," << p.y;
    trace(*game, strokes[1]);
    EXPECT_FALSE(game->inputOpen());
    EXPECT_GT(painted(*game->trace().canvas), afterOne);
    // Position and scale are compared between the landing and the counted pass. Once the pass
    // counts, copy() is already the next one, back at its large size.
    ASSERT_TRUE(stepUntil([&] { return game->starArmed(); }, 60)) << "the flight ends, the star plays";
    EXPECT_DOUBLE_EQ(game->copy()->x(), game->smallLetter()->x());
    EXPECT_DOUBLE_EQ(game->copy()->scaleX(), game->smallLetter()->scaleX());
    ASSERT_TRUE(stepUntil([&] { return game->passes() == 1; }, 60));
    // The star clip runs on in segments: it rests on frame 0 before the first pass, 30 after one,
    // 65 after two and its last frame after three.
    EXPECT_EQ(game->star()->currentFrame(), 30);

    // Pass 1: a new copy on an empty canvas fades in.
    EXPECT_NE(game->copy(), firstCopy);
    EXPECT_EQ(painted(*game->trace().canvas), 0) << "every pass starts from an empty canvas";
    // Checked in the same frame in which the pass was counted. Further steps would let the fade go
    // on and the new copy become opaque.
    EXPECT_LT(game->copy()->alpha(), 1);
    EXPECT_FALSE(game->inputOpen());
    EXPECT_DOUBLE_EQ(game->copy()->scaleX(), 1.2) << "at the place and size of \"Draw\"";
    playPass(*game, "a");
    EXPECT_EQ(game->star()->currentFrame(), 65);
    EXPECT_TRUE(stored().isNullish()) << "nothing stored before the exit";
    playPass(*game, "a");
    EXPECT_EQ(game->passes(), 3);
    EXPECT_EQ(game->star()->currentFrame(), game->star()->totalFrames() - 1);

    // The third star ends the game by itself: a new writing list, 3 stored.
    ASSERT_TRUE(stepUntil([&] { return scene<View_PinYinWrite>() != nullptr; }, 60));
    // The key is the index given to openGame, as a string.
    EXPECT_EQ(stored().get(Value("1")).toInt32(), 3);
    EXPECT_TRUE(std::filesystem::exists(dir / "storage")) << "the store lives in the storage root";
    auto list = scene<View_PinYinWrite>();
    ASSERT_TRUE(stepUntil([&] { return list->ready(); }));
    auto star = std::dynamic_pointer_cast<SwfMovieClip>(list->Arr_one[1]->getChildByName("star"));
    ASSERT_TRUE(star);
    // In the list the star's frame is the number of stored passes itself, unlike the long
    // animation of the game's star.
    EXPECT_EQ(star->currentFrame(), 3);
}

TEST_F(PinYinWriteTest, theExitStoresThePassesNeverLoweringThem) {
    struct Case {
        Value before;  // stored under the letter's index, or null
        int passes;    // passes played before the exit
        int after;     // stored afterwards, -1 for no entry
    };
    // The larger of the two numbers survives: 1 stored and 2 played gives 2, while 3 stored and 2
    // played stays 3. With nothing stored and nothing played, no entry is made, not even a 0.
    const Case cases[] = {{Value::null(), 0, -1}, {Value(1), 2, 2}, {Value(3), 2, 3}, {Value::null(), 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.toString() + " then " + std::to_string(c.passes) + " passes");
        // Letter 2 is a bystander: the exit has to change its own entry and leave the rest of the
        // object as it was.
        Value progress = Value::object({{"2", Value(1)}});
        if (!c.before.isNullish()) progress.set(Value("14"), c.before);
        storeProgress(progress);
        auto game = openGame("l", 14);  // one stroke: each pass ends with it
        for (int p = 0; p < c.passes; ++p) playPass(*game, "l");
        ASSERT_EQ(game->passes(), c.passes);
        tap(80, 48);  // the exit button, never blocked
        ASSERT_TRUE(stepUntil([&] { return scene<View_PinYinWrite>() != nullptr; }, 60));
        Value now = stored();
        EXPECT_EQ(now.get(Value("2")).toInt32(), 1) << "other letters stay";
        if (c.after < 0) EXPECT_FALSE(now.isObject() && now.asObject()->has("14"));
        else EXPECT_EQ(now.get(Value("14")).toInt32(), c.after);
        // The exit opened a new list as the scene. It is taken out and destroyed here so that the
        // next case starts without it.
        Value list = MySceneManager::Scene();
        MySceneManager::restoreDefaults();
        Tool_ObjUtils::destroyF_One(list);
        step(2);
    }
}

TEST_F(PinYinWriteTest, anExitDuringTheFlightEarnsNothingMore) {
    auto game = openGame("l", 14);
    ASSERT_TRUE(stepUntil([&] { return game->inputOpen(); }, 120));
    trace(*game, letters().strokes.at("l")[0]);
    ASSERT_FALSE(game->inputOpen()) << "the copy flies";
    tap(80, 48);
    step(90);  // past the flight and the star's first segment
    // The test's own pointer keeps the game object alive after the scene has changed, so its count
    // can still be read.
    EXPECT_EQ(game->passes(), 0);
    Value now = stored();
    EXPECT_FALSE(now.isObject() && now.asObject()->has("14"));
    EXPECT_TRUE(scene<View_PinYinWrite>());
}

TEST_F(PinYinWriteTest, theListShowsTheStoredStarsAndOpensOneGame) {
    auto open = [&] {
        auto list = View_PinYinWrite::create();
        MySceneManager::setScene(Value(std::static_pointer_cast<pf::Host>(list)));
        EXPECT_TRUE(stepUntil([&] { return list->ready(); }));
        return list;
    };
    // Gives -1 if the card has no star clip, which matches no expected frame, so a missing star
    // fails the comparison instead of passing as zero.
    auto starOf = [](const View_PinYinWrite& list, int n) {
        auto star = std::dynamic_pointer_cast<SwfMovieClip>(list.Arr_one[n]->getChildByName("star"));
        return star ? star->currentFrame() : -1;
    };
    auto list = open();
    ASSERT_EQ(list->Arr_one.size(), 30u);
    // Cards are indexed by letter number from 1, so the 29 letters take slots 1 to 29 of the 30
    // and slot 0 is left out.
    for (int n = 1; n <= 29; ++n) EXPECT_EQ(starOf(*list, n), 0) << "nothing stored: no stars on " << n;
    MySceneManager::restoreDefaults();
    Tool_ObjUtils::destroyF_One(list);

    // Letter 7 has a stored 0, which must look the same as no entry: it is missing from the
    // expected map and so compared with frame 0.
    storeProgress(Value::object({{"1", Value(3)}, {"6", Value(2)}, {"29", Value(1)}, {"7", Value(0)}}));
    list = open();
    const std::map<int, int> expected = {{1, 3}, {6, 2}, {29, 1}};
    for (int n = 1; n <= 29; ++n)
        EXPECT_EQ(starOf(*list, n), expected.count(n) ? expected.at(n) : 0) << "letter " << n;
    // ü is "v" everywhere: its picture is img_v.
    auto picture = std::dynamic_pointer_cast<SwfImage>(list->Arr_one[6]->getChildByName("char"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->classLink, "img_v");
    EXPECT_FALSE(list->Arr_one[6]->getChildByName("lock")->visible());

    // A drag over the cards scrolls and opens nothing; two quick taps on two
    // cards open one game, for the first card.
    auto centre = [&](int n) {
        auto card = list->Arr_one[n];
        return card->localToGlobal({card->width() / 2, card->height() / 2});
    };
    const Point first = centre(1);
    drag(first.x, first.y, {first.x - 20, first.x - 40, first.x - 60});
    step(10);
    EXPECT_FALSE(list->busy);
    EXPECT_LT(centre(1).x, first.x - 40) << "the list scrolled";
    // Taken after the drag, as the cards have moved. The two range checks make sure that both taps
    // land on cards in view, for a tap that missed would prove nothing.
    const Point a = centre(7), b = centre(9);  // b and m, in view
    ASSERT_GT(a.x, 100);
    ASSERT_LT(b.x, 1180);
    tap(a.x, a.y);
    EXPECT_TRUE(list->busy);
    tap(b.x, b.y);
    EXPECT_TRUE(list->busy);
    step(30);
    auto game = scene<MyGame_Draw>();
    ASSERT_TRUE(game) << "the fade ended on the tracing game";
    // Card 7 was tapped first, so its letter and index show that the second tap, made while the
    // list was busy, had no effect.
    EXPECT_EQ(game->letter(), "b");
    EXPECT_EQ(game->index(), 7);
}

// Drives StrokeTrace directly, without game, touches or flights, so a failure points to a letter's
// artwork or its polyline. The steps are 8 pixels, as in trace().
TEST_F(PinYinWriteTest, everyPackagedStrokeTracesAlongItsPolylineToItsEnd) {
    load(Value::array({Value::array({Value("SWF_PinYinA"), Value("swf")}), Value::array({Value("SWF_PinYinA2"), Value("swf")}),
                       Value::array({Value("SWF_PinYinA3"), Value("swf")})}));
    ASSERT_EQ(letters().strokes.size(), 29u);
    for (const auto& [letter, strokes] : letters().strokes) {
        SCOPED_TRACE(letter);
        auto spr = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
            sm().getSprFromSwf(letters().bundle.at(letter), "spr_" + letter));
        ASSERT_TRUE(spr);
        // Rules out a step too many; the ASSERT on each step in the loop below rules out one too
        // few.
        EXPECT_FALSE(spr->getChildByName("Step" + std::to_string(strokes.size() + 1))) << "one step per stroke";
        auto draw = spr->getChildByName("draw");
        ASSERT_TRUE(draw);
        auto canvas = Tool_SpriteUtils::onDrawFromOrigin(*draw, 1);
        ASSERT_TRUE(canvas);
        EXPECT_EQ(painted(*canvas), 0) << "the canvas starts empty";
        for (std::size_t k = 0; k < strokes.size(); ++k) {
            SCOPED_TRACE(k + 1);
            auto step = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(
                spr->getChildByName("Step" + std::to_string(k + 1)));
            ASSERT_TRUE(step);
            // The tracer is new for each stroke, but the canvas is the letter's, so paint from
            // earlier strokes is still there when the next one is traced.
            StrokeTrace t;
            t.canvas = canvas;
            // Bitmaps are drawn at scale 1 and the start and end zones measured relative to the
            // letter's sprite, which puts them in the same coordinates as the polyline points.
            t.setStroke({Tool_SpriteUtils::onDrawFromOrigin(*step->getChildByName("Line"), 1),
                         Tool_SpriteUtils::onDrawFromOrigin(*step->getChildByName("Bottom"), 1),
                         step->getChildByName("Start")->getBounds(spr.get()),
                         step->getChildByName("End")->getBounds(spr.get()), {}, {}});
            const auto& points = strokes[k];
            // Set as soon as the tracer reports the end, and it stops both loops. The end may be
            // reached before the last point, but must be reached by it at the latest.
            bool finished = t.down(points.front());
            for (std::size_t i = 1; i < points.size() && !finished; ++i) {
                const Point& a = points[i - 1];
                const Point& b = points[i];
                const double len = std::hypot(b.x - a.x, b.y - a.y);
                for (double d = 8; d < len && !finished; d += 8)
                    finished = t.move({a.x + (b.x - a.x) * d / len, a.y + (b.y - a.y) * d / len});
                if (!finished) finished = t.move(b);
            }
            EXPECT_TRUE(finished);
        }
        spr->dispose();
    }
}

// Every card's stroke description is read by a child or a parent: it wraps
// within its box at the size the card gives it, and no line runs out of it.
TEST_F(PinYinWriteTest, everyStrokeDescriptionWrapsInItsBoxAtItsOwnSize) {
    auto list = View_PinYinWrite::create();
    MySceneManager::setScene(Value(std::static_pointer_cast<pf::Host>(list)));
    ASSERT_TRUE(stepUntil([&] { return list->ready(); }));
    ASSERT_EQ(list->Arr_one.size(), 30u);
    for (int n = 1; n <= 29; ++n) {
        auto des = std::dynamic_pointer_cast<pf::gpu::TextField>(list->Arr_one[n]->getChildByName("tx_des"));
        ASSERT_TRUE(des) << n;
        EXPECT_EQ(des->text(), View_PinYinWrite::writeData().at(n).des);
        // A text shrunk to fit would pass the box checks below, so the size actually used is
        // compared with the format's first.
        EXPECT_GE(des->usedFontSize(), des->format().size) << "letter " << n << " keeps its size";
        const pf::gpu::Rectangle used = des->textBounds();
        // Half a pixel is allowed for fractional text measures.
        EXPECT_LE(used.right(), des->boxWidth() + 0.5) << n;
        EXPECT_LE(used.bottom(), des->boxHeight() + 0.5) << n;
    }
    // The longest, f's, takes more than one line.
    auto f = std::dynamic_pointer_cast<pf::gpu::TextField>(list->Arr_one[10]->getChildByName("tx_des"));
    // Shows that wrapping really takes place: if all the texts fitted on one line, the checks
    // above would say nothing about it.
    EXPECT_GE(f->lines().size(), 2u);
}
