// The drag-to-point, drag-into-boxes, find-the-targets and colour-fill
// missions played by recorded touch scripts in the host, headless, on
// builder-made bundles: each reaches its step report on the test game
// server, a wrong move reports the failure, the colour fill is read back
// from real pixels, and a mission that lacks what its kind needs never
// starts and says what it lacks.
#include <gtest/gtest.h>

#include <filesystem>

#include "ContentPack.h"
#include "LessonFixture.h"
#include "core/GpuRuntimeLayer.h"
#include "core/MySceneManager.h"
#include "core/tools/Tool_ObjUtils.h"
#include "lesson/FillItem.h"
#include "lesson/GameEvents.h"
#include "lesson/MyGame_ColorFill.h"
#include "lesson/MyGame_DragSamePicToBox.h"
#include "lesson/MyGame_DragToPoint.h"
#include "lesson/MyGame_GameFindpic.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/BitmapData.h"
#include "support/BundleBuilder.h"
#include "ui/MyViewAllCompsController.h"

namespace {

// One table serves every test here: setLesson picks a single id from it. The 95xx missions each
// lack a piece their kind needs, and their bundle or data is chosen so that one named piece is the
// first found missing. 9101 and 9102 carry 不交换 so the pictures stay where the scripts press.
const char* kMissions = R"({
  "9101": {"类型": "拖动", "title": "拖", "音效": "title_9001", "数据": {"swf": "SWF_t2", "不交换": false}},
  "9102": {"类型": "拖动", "数据": {"swf": "SWF_t7", "不交换": 1, "滑动": 1}},
  "9201": {"类型": "拖动相同", "title": "装", "数据": {"swf": "SWF_t3"}},
  "9302": {"类型": "找出目标", "数据": {"swf": "SWF_t8", "开场": true, "开场音效": "zhengque"}},
  "9301": {"类型": "找出目标", "title": "找", "数字音频": ["zhengque"], "数据": {"swf": "SWF_t4", "name": "b"}},
  "9401": {"类型": "填色", "title": "涂", "音效": "title_9001", "数据": {"swf": "SWF_t5"}},
  "9402": {"类型": "填色", "title": "涂", "数据": {"swf": "SWF_t5", "sameColor": 1}},
  "9501": {"类型": "拖动", "数据": {}},
  "9502": {"类型": "拖动", "数据": {"swf": "SWF_t1"}},
  "9503": {"类型": "拖动", "数据": {"swf": "SWF_t3"}},
  "9504": {"类型": "拖动", "数据": {"swf": "SWF_Default"}},
  "9511": {"类型": "拖动相同", "数据": {"swf": "SWF_t1"}},
  "9512": {"类型": "拖动相同", "数据": {"swf": "SWF_t2"}},
  "9513": {"类型": "拖动相同", "数据": {"swf": "SWF_t6"}},
  "9521": {"类型": "找出目标", "数据": {"swf": "SWF_t1"}},
  "9522": {"类型": "找出目标", "数据": {"swf": "SWF_Default"}},
  "9523": {"类型": "找出目标", "数据": {"swf": "SWF_t4", "开场": true}},
  "9531": {"类型": "填色", "数据": {"swf": "SWF_t1"}},
  "9532": {"类型": "填色", "数据": {"swf": "SWF_t6"}},
  "9533": {"类型": "填色", "数据": {"swf": "SWF_Default"}}
})";

// An anti-aliased ring 200 × 200: a 4 px stroke of #202020 on nothing.
std::shared_ptr<pf::gpu::BitmapData> ring() {
    // The radius of 90 is half the 180 px side, so the rounded rectangle is a circle centred at
    // (100, 100). The fill has zero alpha: only the stroke has pixels, which leaves an empty
    // inside for the colour fill to find.
    std::string error;
    auto bmp = content::ContentPack::drawPicture(
        pf::Json::parseOrNull(R"({"size": [200, 200], "draw": [{"rect": [10, 10, 180, 180], "fill": "#00000000",
                                 "radius": 90, "border": "#FF202020", "borderWidth": 4}]})"),
        error);
    // An ASSERT_ macro returns without a value, which a function returning a pointer does not
    // allow, so a failed drawing is recorded here and the null pointer is still returned.
    EXPECT_TRUE(bmp) << error;
    return bmp;
}

}  // namespace

// Builds the bundles by hand and holds the helpers shared by the tests. A piece's place in its
// sprite is also where the scripts touch it, so moving a piece in SetUp means moving the presses
// and drops aimed at it: a 120 px picture at (100, 100) is pressed in its middle at (160, 160).
class MissionKindsTest : public LessonFixture {
protected:
    void SetUp() override {
        LessonFixture::SetUp();
        // The fragment names img_bg without saying which bundle it is from, so each bundle that
        // uses it has to define an img_bg of its own.
        const std::string bg = place("img", "img_bg", "bg", 0, 0);

        // Drag to a point: two pictures with spots, a decoy without one.
        pf::test::BundleBuilder drag("SWF_t2");
        drag.picture("img_bg", 1280, 640, 0xFFE0E0F0).sectionJson("img", "img_bg", "[0, 0]");
        drag.picture("img_p", 120, 120, 0xFFC08040).sectionJson("img", "img_p", "[0, 0]");
        drag.picture("img_spot", 120, 120, 0x80FFFFFF).sectionJson("img", "img_spot", "[0, 0]");
        // Pictures and spots pair by number: mc1 goes with po1, mc2 with po2, and mc3 has no po3.
        // Spot 1 covers x 600 to 720 and y 100 to 220, spot 2 the same x and y 300 to 420.
        drag.sectionJson("spr", "spr_mission",
                         "[" + bg + ", " + place("img", "img_spot", "po1", 600, 100) + ", " +
                             place("img", "img_spot", "po2", 600, 300) + ", " + place("img", "img_p", "mc1", 100, 100) +
                             ", " + place("img", "img_p", "mc2", 100, 300) + ", " +
                             place("img", "img_p", "mc3", 100, 480) + "]");
        loadBundle(drag);

        // Drag into boxes: three pictures, one box of two slots.
        pf::test::BundleBuilder boxes("SWF_t3");
        boxes.picture("img_bg", 1280, 640, 0xFFE0F0E0).sectionJson("img", "img_bg", "[0, 0]");
        boxes.picture("img_p", 120, 120, 0xFFC04040).sectionJson("img", "img_p", "[0, 0]");
        boxes.picture("img_box", 400, 300, 0xFF806040).sectionJson("img", "img_box", "[0, 0]");
        // The slots are placed relative to the box. With box1 at (600, 150), po1 at (40, 90) comes
        // to (640, 240) on the stage and po2 at (220, 90) to (820, 240).
        boxes.sectionJson("spr", "spr_box", "[" + place("img", "img_box", "bg", 0, 0) + ", " +
                                                place("img", "img_p", "po1", 40, 90) + ", " +
                                                place("img", "img_p", "po2", 220, 90) + "]");
        // Three pictures for two slots leave one over, which the test uses to try a full box. The
        // box picture covers (600, 150) to (1000, 450), so a drop at (800, 300) lands in its
        // middle.
        boxes.sectionJson("spr", "spr_mission",
                          "[" + bg + ", " + place("img", "img_p", "mc1", 100, 50) + ", " +
                              place("img", "img_p", "mc2", 100, 250) + ", " + place("img", "img_p", "mc3", 100, 450) +
                              ", " + place("spr", "spr_box", "box1", 600, 150) + "]");
        loadBundle(boxes);

        // Find the targets: two rings hidden at (200, 200) and (700, 300), a counter.
        pf::test::BundleBuilder find("SWF_t4");
        find.picture("img_bg", 1280, 640, 0xFFF0F0E0).sectionJson("img", "img_bg", "[0, 0]");
        // Both targets are placed below without an instance name; what tells them from the picture
        // "plain" is the _圆圈 in the name of their symbol, the piece that mission 9521 is reported
        // to lack.
        find.picture("img_b_圆圈", 100, 100, 0xFFFF3030).sectionJson("img", "img_b_圆圈", "[0, 0]");
        find.picture("img_p", 100, 100, 0xFF3030FF).sectionJson("img", "img_p", "[0, 0]");
        find.sectionJson("text", "tx_sym", "true");
        // This entry is written out in full because a text child has a width, a height and a text,
        // for which place() takes no arguments.
        find.sectionJson("spr", "spr_count",
                         R"([{"type": "text", "url": "tx_sym", "name": "tx_num", "x": 0, "y": 0, "sx": 1, "sy": 1,
                             "skewx": 0, "skewy": 0, "alpha": 1, "w": 100, "h": 40, "text": "0"}])");
        find.sectionJson("spr", "spr_mission",
                         "[" + bg + ", " + place("img", "img_p", "plain", 400, 400) + ", " +
                             place("img", "img_b_圆圈", "", 200, 200) + ", " + place("img", "img_b_圆圈", "", 700, 300) +
                             ", " + place("spr", "spr_count", "计数", 1000, 40) + "]");
        loadBundle(find);

        // Colour fill: three rings (two targets of group A, one free part), two swatches.
        pf::test::BundleBuilder fill("SWF_t5");
        fill.picture("img_bg", 1280, 640, 0xFFF0F0F0).sectionJson("img", "img_bg", "[0, 0]");
        fill.picture("img_ring", ring()).sectionJson("img", "img_ring", "[0, 0]");
        fill.picture("img_sw", 60, 60, 0xFFFFFFFF).sectionJson("img", "img_sw", "[0, 0]");
        // The names carry the rules: fill_tarA1 and fill_tarA2 are two targets of one group,
        // fill_x is a part that does not count, and a swatch has its colour in its name. The z
        // after 0000ff is there to check where reading the colour stops.
        fill.sectionJson("spr", "spr_mission",
                         "[" + bg + ", " + place("img", "img_ring", "fill_tarA1", 200, 100) + ", " +
                             place("img", "img_ring", "fill_tarA2", 500, 100) + ", " +
                             place("img", "img_ring", "fill_x", 800, 100) + ", " +
                             place("img", "img_sw", "color_ff0000", 200, 450) + ", " +
                             place("img", "img_sw", "color_0000ffz", 400, 450) + "]");
        loadBundle(fill);

        // Pictures only: no box, no swatch.
        pf::test::BundleBuilder bare("SWF_t6");
        bare.picture("img_p", 60, 60, 0xFF808080).sectionJson("img", "img_p", "[0, 0]");
        // box1 exists but its sprite has no po1, so mission 9513 gets past the box and stops at
        // its first slot. The fill_tar1 below gives 9532 a part to fill while it has no swatch to
        // fill it with.
        bare.sectionJson("spr", "spr_empty", "[" + place("img", "img_p", "bg", 0, 0) + "]");
        bare.sectionJson("spr", "spr_mission", "[" + place("img", "img_p", "mc1", 100, 100) + ", " +
                                                   place("spr", "spr_empty", "box1", 300, 100) + ", " +
                                                   place("img", "img_p", "fill_tar1", 500, 100) + "]");
        loadBundle(bare);

        // Drag to a point from a list: three pictures in a column inside "_layer".
        pf::test::BundleBuilder list("SWF_t7");
        list.picture("img_p", 120, 120, 0xFFC08040).sectionJson("img", "img_p", "[0, 0]");
        list.picture("img_area", 200, 500, 0x20000000).sectionJson("img", "img_area", "[0, 0]");
        // The column's pictures stand 140 px apart (y 60, 200, 340) but are 120 px high. The
        // difference matters to the test, which tells a shift by the height from a shift by the
        // spacing. All three lie within the area of "_layer", (50, 50) to (250, 550).
        list.sectionJson("spr", "spr_mission",
                         "[" + place("img", "img_area", "_layer", 50, 50) + ", " + place("img", "img_p", "po1", 600, 60) +
                             ", " + place("img", "img_p", "po2", 600, 200) + ", " + place("img", "img_p", "po3", 600, 340) +
                             ", " + place("img", "img_p", "mc1", 60, 60) + ", " + place("img", "img_p", "mc2", 60, 200) +
                             ", " + place("img", "img_p", "mc3", 60, 340) + "]");
        loadBundle(list);

        // Find the targets with the opening clip: its five placeholders take the choices.
        pf::test::BundleBuilder intro(MyGame_GameFindpic::kIntroSwf);
        intro.picture("img_a", 50, 50, 0xFF808080).sectionJson("img", "img_a", "[0, 0]");
        std::string frame = "[" + place("img", "img_a", "", 0, 0);
        // Counts how many of each symbol a frame holds: one img_a and one of each placeholder. The
        // object is left open for the loop to append to; the first of the two braces added after
        // it closes it, the second closes the clip.
        std::string objCount = R"({"img_a": ["img", 1])";
        for (int k = 1; k <= 5; ++k) {
            const std::string link = "spr_zhanwei0" + std::to_string(k);
            intro.sectionJson("spr", link, "[" + place("img", "img_a", "", 0, 0) + "]");
            frame += ", " + place("spr", link, "", 100 * k, 100);
            objCount += R"(, ")" + link + R"(": ["spr", 1])";
        }
        frame += "]";
        std::string frames;
        // Ten equal frames give the clip a length, so there is a time in which a tap can come too
        // early.
        for (int f = 0; f < 10; ++f) frames += (f ? ", " : "") + frame;
        intro.sectionJson("mc", "mc_动画", R"({"frames": [)" + frames + R"(], "labels": [], "objCount": )" + objCount + "}}");
        loadBundle(intro);
        pf::test::BundleBuilder opening("SWF_t8");
        opening.picture("img_bg", 1280, 640, 0xFFF0F0E0).sectionJson("img", "img_bg", "[0, 0]");
        opening.picture("img_b_圆圈", 100, 100, 0xFFFF3030).sectionJson("img", "img_b_圆圈", "[0, 0]");
        std::string children = bg + ", " + place("img", "img_b_圆圈", "", 200, 200);
        // The choices are named mc1 to mc5 and stand at x = 100 + 150 × k, from 250 to 850, away
        // from the single target at (200, 200). They are the pieces mission 9523 is reported to
        // lack when it asks for an opening.
        for (int k = 1; k <= 5; ++k) {
            const std::string choice = "img_选择0" + std::to_string(k);
            opening.picture(choice, 60, 60, 0xFF30A030).sectionJson("img", choice, "[0, 0]");
            children += ", " + place("img", choice, "mc" + std::to_string(k), 100 + 150 * k, 500);
        }
        opening.sectionJson("spr", "spr_mission", "[" + children + "]");
        loadBundle(opening);
    }

    // Gives null both when there is no game and when the host built another kind, so tests assert
    // the pointer before they use it.
    template <class T>
    std::shared_ptr<T> game() const {
        return std::dynamic_pointer_cast<T>(host->game());
    }
    // Calls the touch script's own screenshot function at once, then loads the file whose path it
    // appended to the list. The result is null if no path was added, so callers assert it before
    // reading pixels.
    std::shared_ptr<pf::gpu::BitmapData> shot(const std::string& name) {
        auto* layer = dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get());
        std::vector<std::filesystem::path> files;
        pf::test::TouchScript::screenshots(layer->gpu(), dir.path(), &files)(name);
        return files.empty() ? nullptr : pf::gpu::BitmapData::load(files.back());
    }
    // Plays the mission as the only step of lesson 101 and checks its report.
    void expectStepReported() {
        // The report reaches the test server some time after the win, so it is waited for. A
        // failed ASSERT_ leaves only this helper, not the test; it keeps the index 0 below from
        // being used on an empty list, and the tests call the helper last.
        ASSERT_TRUE(waitFor([&] { return !requests102().empty(); }));
        EXPECT_EQ(requests102()[0].get("操作").toString(), "完成步骤");
        EXPECT_EQ(requests102()[0].get("步骤").toInt32(), 0);
        EXPECT_TRUE(host->starDone(0));
    }
};

// Goes through the ways a drag can end: no movement, a wrong spot, a picture that has no spot, and
// the right spot twice. The failures come before the first success, so the totals at the end also
// show that an earlier failure does not prevent the win.
TEST_F(MissionKindsTest, dragToPointFitsEachPictureOnItsOwnSpotOnlyAndWinsWhenAllSit) {
    setLesson("[9101]", kMissions, 0);
    openHost();
    auto g = game<MyGame_DragToPoint>();
    ASSERT_TRUE(g && g->ready());
    EXPECT_EQ(count(GameEvents::Start), 1);
    EXPECT_EQ(g->soundTitle, "title_9001");
    EXPECT_EQ(g->picture(1)->x(), 100) << "不交换 present, even false: the designed places stay";
    EXPECT_FALSE(g->target(1)->visible());

    // The drop at (660, 360) is the middle of spot 2 and the one at (660, 160) the middle of spot
    // 1, so those two fail because of the picture, not the aim. Picture 1 is later held at (105,
    // 105) and let go at (605, 105), only 5 px inside spot 1. Marks come two frames after a
    // release, leaving the game time to react.
    play(R"(# a tap moves nothing and reports nothing
0 press 160 160
1 release 160 160
3 mark tapped
# picture 1 onto spot 2: wrong, it goes back
10 press 160 160
11 move 170 165
12 move 400 300
13 move 660 360
14 release 660 360
16 mark wrong
# the decoy fits nowhere
20 press 160 540
21 move 170 540
22 move 660 160
23 release 660 160
25 mark decoy
# picture 1 by its edge: the finger is just inside spot 1
30 press 105 105
31 move 110 110
32 move 400 110
33 move 605 105
34 release 605 105
36 mark placed
40 press 160 360
41 move 170 360
42 move 660 360
43 release 660 360
)",
         [&](const std::string& mark) {
             if (mark == "tapped") {
                 // The one event is the Start sent on opening, so the tap has added neither a
                 // failure nor a success.
                 EXPECT_TRUE(events.size() == 1 && g->picture(1)->x() == 100);
             }
             if (mark == "wrong") {
                 EXPECT_EQ(count(GameEvents::StepFailed), 1);
                 EXPECT_EQ(g->picture(1)->x(), 100);
                 EXPECT_TRUE(g->picture(1)->visible());
             }
             if (mark == "decoy") {
                 EXPECT_EQ(count(GameEvents::StepFailed), 2);
             }
             if (mark == "placed") {
                 EXPECT_TRUE(g->placed(1));
                 EXPECT_EQ(g->picture(1)->x(), 600);
                 EXPECT_EQ(g->picture(1)->y(), 100);
                 EXPECT_EQ(count(GameEvents::StepDone), 1);
                 // One of the two pictures that have a spot is placed, which is a finished step
                 // but not yet the end of the mission.
                 EXPECT_EQ(count(GameEvents::Complete), 0);
             }
         },
         3);
    EXPECT_EQ(count(GameEvents::StepDone), 2);
    EXPECT_EQ(count(GameEvents::Complete), 1) << "the decoy need not sit anywhere";
    EXPECT_EQ(count(GameEvents::StepFailed), 2);
    expectStepReported();
}

// The script takes picture 2 at its middle, (120, 260), and first pulls it 12 px left, to x 108,
// with one pixel of height, before crossing to the middle of spot 2 at (660, 260). The middle
// picture is used so that there is one above the gap and one below it.
TEST_F(MissionKindsTest, dragFromAListClosesTheGapOfThePlacedPicture) {
    setLesson("[9102]", kMissions, 0);
    openHost();
    auto g = game<MyGame_DragToPoint>();
    ASSERT_TRUE(g && g->ready());
    ASSERT_TRUE(g->list());
    // A leftward pull first, then across to spot 2.
    play("0 press 120 260\n1 move 117 260\n2 move 112 260\n3 move 108 261\n4 move 400 260\n5 move 660 260\n"
         "6 release 660 260\n",
         {}, 3);
    EXPECT_EQ(count(GameEvents::StepDone), 1);
    EXPECT_TRUE(g->placed(2));
    EXPECT_EQ(g->picture(2)->x(), 600);
    EXPECT_EQ(g->picture(1)->y(), 60) << "above the gap: stays";
    // 340 − 120 = 220. Moving up into the freed place itself would give 200, so this holds the
    // shift to the picture's height and not to the 140 px spacing.
    EXPECT_EQ(g->picture(3)->y(), 220) << "below the gap: up by the placed picture's height";
}

TEST_F(MissionKindsTest, openingClipShowsTheChoicesFirstAndTapsWaitForItsEnd) {
    setLesson("[9302]", kMissions, 0);
    openHost();
    auto g = game<MyGame_GameFindpic>();
    ASSERT_TRUE(g && g->ready());
    EXPECT_EQ(count(GameEvents::Start), 1) << "the start comes before the clip";
    ASSERT_TRUE(g->introRunning());
    auto choice = g->sprMission()->getChildByName("mc3");
    EXPECT_FALSE(choice->visible());
    // This is the very tap that wins further down, on the middle of the target. Since it works
    // there, its having no effect here is due to the running clip and not to a miss.
    play("0 press 250 250\n1 release 250 250\n", {}, 1);
    EXPECT_EQ(events.size(), 1u) << "taps wait for the clip";
    // The limit of 40 steps leaves room beyond the clip's ten frames; a clip that does not end
    // fails the test instead of hanging it.
    ASSERT_TRUE(stepUntil([&] { return !g->introRunning(); }, 40));
    EXPECT_TRUE(choice->visible());
    play("0 press 250 250\n1 release 250 250\n", {}, 10);
    EXPECT_EQ(count(GameEvents::Complete), 1);
    EXPECT_NEAR(choice->scaleX(), 1, 1e-6) << "popped in to full size";
}

// A slot is counted as filled at the drop, while the picture is still on its way; the win is held
// back until the last picture has arrived. The checks at the marks and those after the wait look
// at these two moments.
TEST_F(MissionKindsTest, dragIntoBoxesFillsSlotsInOrderRefusesAFullBoxAndWinsOnceTheMoveEnds) {
    setLesson("[9201]", kMissions, 0);
    openHost();
    auto g = game<MyGame_DragSamePicToBox>();
    ASSERT_TRUE(g && g->ready());
    ASSERT_EQ(g->slots(1), 2);
    play(R"(0 press 160 110
1 move 170 115
2 move 500 250
3 move 800 300
4 release 800 300
6 mark first
# outside every box
10 press 160 310
11 move 170 320
12 move 300 600
13 release 300 600
15 mark outside
20 press 160 310
21 move 170 315
22 move 800 300
23 release 800 300
25 mark second
)",
         [&](const std::string& mark) {
             if (mark == "first") {
                 EXPECT_EQ(count(GameEvents::StepDone), 1);
                 EXPECT_EQ(g->filled(1), 1);
                 // StepDone and the filled count are already there two frames after the release,
                 // yet the picture has not reached x 640: the count does not wait for the
                 // movement.
                 EXPECT_NE(g->picture(0)->x(), 640) << "it glides to its slot";
             }
             if (mark == "outside") {
                 EXPECT_EQ(count(GameEvents::StepFailed), 1);
                 EXPECT_EQ(g->picture(1)->x(), 100);
             }
             if (mark == "second") {
                 // Both slots are taken by now, so a win that looked only at the count would
                 // already have been sent.
                 EXPECT_EQ(count(GameEvents::Complete), 0) << "the second move has not ended";
             }
         });
    ASSERT_TRUE(stepUntil([&] { return count(GameEvents::Complete) == 1; }, 40));
    // The box's place plus the slot's: 600 + 40 = 640 and 150 + 90 = 240. The second picture goes
    // to 600 + 220 = 820.
    EXPECT_EQ(g->picture(0)->x(), 640) << "slot 1 of the box";
    EXPECT_EQ(g->picture(0)->y(), 240);
    EXPECT_EQ(g->picture(1)->x(), 820) << "slot 2";
    // The leftover picture can still be dropped; the full box refuses it.
    play("0 press 160 510\n1 move 170 515\n2 move 800 300\n3 release 800 300\n", {}, 30);
    // One failure is from the drop outside the box, the other from the full box. Complete stays at
    // 1, so a drop after the win does not send it again.
    EXPECT_EQ(count(GameEvents::StepFailed), 2);
    EXPECT_EQ(count(GameEvents::Complete), 1);
    expectStepReported();
}

TEST_F(MissionKindsTest, findTheTargetsCountsEachHiddenTargetOnceEdgesIncluded) {
    setLesson("[9301]", kMissions, 0);
    openHost();
    auto g = game<MyGame_GameFindpic>();
    ASSERT_TRUE(g && g->ready());
    ASSERT_EQ(g->targets().size(), 2u);
    EXPECT_FALSE(g->targets()[0]->visible());
    // The first press hits only the background. The last one, at (800, 400), is the second
    // target's place plus its full size of 100 each way, one pixel beyond its last column and row,
    // so it counts only if the hit test includes the far edges.
    play(R"(0 press 500 100
1 release 500 100
3 mark miss
10 press 250 250
11 release 250 250
13 mark found
20 press 250 250
21 release 250 250
23 mark again
30 press 800 400
31 release 800 400
)",
         [&](const std::string& mark) {
             if (mark == "miss") {
                 EXPECT_EQ(count(GameEvents::StepFailed), 1);
             }
             if (mark == "found") {
                 EXPECT_TRUE(g->targets()[0]->visible());
                 EXPECT_EQ(g->found(), 1);
                 EXPECT_EQ(count(GameEvents::StepDone), 1);
             }
             if (mark == "again") {
                 // The first failure was the miss on the background. The target stays visible once
                 // found, and pressing it again goes the way of a wrong press.
                 EXPECT_EQ(count(GameEvents::StepFailed), 2) << "a target found before is wrong";
             }
         },
         3);
    EXPECT_EQ(g->found(), 2) << "the bottom-right corner still counts";
    EXPECT_EQ(count(GameEvents::Complete), 1);
    expectStepReported();
}

TEST_F(MissionKindsTest, colourFillStaysInsideItsOutlineShowsAtOnceAndLeavesTheStrokes) {
    setLesson("[9401]", kMissions, 0);
    openHost();
    auto g = game<MyGame_ColorFill>();
    ASSERT_TRUE(g && g->ready());
    EXPECT_EQ(count(GameEvents::Start), 1) << "the colour fill says its task as it opens";
    ASSERT_EQ(g->items().size(), 3u);
    ASSERT_TRUE(g->items()[0]->region()) << "the ring encloses a region";
    EXPECT_EQ(g->chosen(), 0u) << "the first swatch is chosen";
    EXPECT_NEAR(g->swatches()[0].view->scaleX(), 1.1, 1e-9);

    // Taken before any fill, so that the places which must not change can be compared with their
    // own earlier pixels, without writing down blended edge colours.
    auto before = shot("before");
    ASSERT_TRUE(before);
    std::shared_ptr<pf::gpu::BitmapData> after;
    // Ring 1 spans (200, 100) to (400, 300); its stroke runs from 10 to 14 px in.
    play("0 press 300 200\n1 release 300 200\n2 mark filled\n", [&](const std::string&) { after = shot("after"); });
    ASSERT_TRUE(after);
    struct Px {
        int x, y;
        const char* where;
        bool red;
    };
    // Ring 1's picture starts at (200, 100), so its top stroke lies at y 110 to 114: 104 is above
    // it, 112 on it and 116 within. On the left the stroke is at x 210 to 214, with 212 on it and
    // 215 within. The point (205, 105) is in the picture but about 134 px from the centre, outside
    // the 90 px circle.
    for (const Px& p : {Px{300, 200, "centre", true}, Px{300, 116, "just inside the stroke", true},
                        Px{215, 200, "left inside", true}, Px{205, 105, "corner, outside the ring", false},
                        Px{300, 104, "above the ring", false}, Px{300, 112, "the stroke", false},
                        Px{212, 200, "the left stroke", false}, Px{900, 200, "another ring", false}}) {
        // The mask drops alpha, so only the colour is compared.
        const std::uint32_t a = after->getPixel32(p.x, p.y) & 0xFFFFFF, b = before->getPixel32(p.x, p.y) & 0xFFFFFF;
        if (p.red) {
            EXPECT_EQ(a, 0xFF0000u) << p.where;
        } else {
            EXPECT_EQ(a, b) << p.where << ": unchanged";
        }
    }
    // "Unchanged" alone would also hold if the point had missed the stroke. The background's blue
    // is 0xF0 and the stroke's 0x20, so a value under 0x40 shows the point really is on the
    // stroke.
    EXPECT_LT(after->getPixel32(300, 112) & 0xFF, 0x40u) << "the stroke is dark";
    // No red anywhere outside ring 1's circle.
    int leaks = 0;
    // Scans ring 1's picture and 10 px around it. Half a pixel is added to measure from pixel
    // centres, and the limit is 91 instead of 90 to leave a pixel for the soft edge.
    for (int y = 90; y < 310; ++y)
        for (int x = 190; x < 410; ++x) {
            const double dx = x + 0.5 - 300, dy = y + 0.5 - 200;
            if (dx * dx + dy * dy > 91.0 * 91.0 && (after->getPixel32(x, y) & 0xFFFFFF) == 0xFF0000) ++leaks;
        }
    EXPECT_EQ(leaks, 0);

    // Fills the middle of fill_x, then the first target again, then the second target. With only
    // two targets, a count that took either of the first two taps would win too early.
    play("0 press 900 200\n1 release 900 200\n", {}, 2);
    EXPECT_EQ(count(GameEvents::Complete), 0) << "a part that is no target never counts";
    play("0 press 300 200\n1 release 300 200\n", {}, 2);
    EXPECT_EQ(count(GameEvents::Complete), 0) << "the same target again counts once";
    play("0 press 600 200\n1 release 600 200\n", {}, 2);
    EXPECT_EQ(count(GameEvents::Complete), 1);
    EXPECT_TRUE(logged("过关"));
    // This kind reports neither right nor wrong moves, only the win.
    EXPECT_EQ(count(GameEvents::StepDone) + count(GameEvents::StepFailed), 0);
    play("0 press 430 480\n1 release 430 480\n", {}, 2);
    EXPECT_EQ(g->chosen(), 0u) << "after the win swatches change nothing";
    expectStepReported();
}

// Swatch 0 is chosen from the start, so A1 turns red; blue is then chosen, twice, and A2 filled
// with it. Both targets are coloured at the mark but differ. Filling A1 again with blue makes them
// equal and wins, which needs a filled part to accept a new colour.
TEST_F(MissionKindsTest, colourFillSameColourRuleWaitsForOneColourPerGroup) {
    setLesson("[9402]", kMissions, 0);
    openHost();
    auto g = game<MyGame_ColorFill>();
    ASSERT_TRUE(g && g->ready());
    EXPECT_EQ(g->swatches()[1].color, 0x0000FFu) << "read up to the first non-hex character";
    play(R"(0 press 300 200
1 release 300 200
5 press 430 480
6 release 430 480
10 press 430 480
11 release 430 480
15 press 600 200
16 release 600 200
20 mark mixed
25 press 300 200
26 release 300 200
)",
         [&](const std::string&) {
             EXPECT_EQ(count(GameEvents::Complete), 0) << "A1 red, A2 blue";
             // The swatch was pressed twice, so a size multiplied at each press would be 1.21
             // here.
             EXPECT_NEAR(g->swatches()[1].view->scaleX(), 1.1, 1e-9) << "choosing the chosen swatch again keeps its size";
             EXPECT_NEAR(g->swatches()[0].view->scaleX(), 1.0, 1e-9);
         },
         2);
    EXPECT_EQ(count(GameEvents::Complete), 1);
    EXPECT_EQ(g->items()[0]->color(), 0x0000FFu);
    expectStepReported();
}

TEST_F(MissionKindsTest, missionLackingWhatItsKindNeedsDoesNotStartAndSaysWhat) {
    struct Case {
        int mission;
        const char* log;
        const char* alert;
    };
    // Each line names the first piece found missing: SWF_t3 has mc1, so 9503 stops at po1, and
    // SWF_t2 has pictures but no box, so 9512 stops at box1. A null alert means that only the log
    // tells.
    const Case cases[] = {
        {9501, "关卡数据无法完成,mid:9501 swf: 缺少数据.swf", nullptr},
        {9502, "关卡数据无法完成,mid:9502 swf:SWF_t1 缺少mc1", nullptr},
        {9503, "关卡数据无法完成,mid:9503 swf:SWF_t3 缺少po1", nullptr},
        {9504, "关卡数据无法完成,mid:9504 swf:SWF_Default 缺少spr_mission", nullptr},
        {9511, "关卡数据无法完成,mid:9511 swf:SWF_t1 缺少mc1", nullptr},
        {9512, "关卡数据无法完成,mid:9512 swf:SWF_t2 缺少box1", nullptr},
        {9513, "关卡数据无法完成,mid:9513 swf:SWF_t6 缺少box1.po1", nullptr},
        {9521, "关卡数据无法完成,mid:9521 swf:SWF_t1 缺少_圆圈", nullptr},
        {9522, "关卡数据无法完成,mid:9522 swf:SWF_Default 缺少spr_mission", "SWF_Default中缺少spr_mission"},
        {9523, "关卡数据无法完成,mid:9523 swf:SWF_t4 缺少mc1", nullptr},
        {9531, "关卡数据无法完成,mid:9531 swf:SWF_t1 缺少color_", nullptr},
        {9532, "关卡数据无法完成,mid:9532 swf:SWF_t6 缺少color_", nullptr},
        {9533, "关卡数据无法完成,mid:9533 swf:SWF_Default 缺少spr_mission", "SWF_Default里没有找到spr_mission"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        // count() works on the collected events, so those of the previous case have to go before
        // this one's Start and StepFailed are counted.
        events.clear();
        setLesson("[" + std::to_string(c.mission) + "]", kMissions, 0);
        openHost();
        // Asks for the base type, since the cases cover four kinds and only ready() is needed.
        auto g = game<MyGameFrame>();
        ASSERT_TRUE(g);
        EXPECT_FALSE(g->ready());
        // The mission id is part of the line, so a line logged for one case cannot satisfy
        // another.
        EXPECT_TRUE(logged(c.log));
        EXPECT_EQ(count(GameEvents::Start), 0);
        EXPECT_EQ(count(GameEvents::StepFailed), 1);
        // Where no alert is due, the text looked for is the prefix followed directly by 缺少. The
        // alerts of 9522 and 9533 begin with the bundle's name, so they do not match it.
        const bool alerted = MySceneManager::getControllMess().find(std::string("AlertWin-showF:") +
                                                                    (c.alert ? c.alert : "缺少")) != std::string::npos;
        EXPECT_EQ(alerted, c.alert != nullptr);
        // StepFailed was already sent once on opening; the count staying at 1 shows that this drag
        // added nothing.
        play("0 press 160 160\n1 move 170 170\n2 move 600 300\n3 release 600 300\n", {}, 3);
        EXPECT_EQ(count(GameEvents::StepFailed), 1) << "it takes no input";
        EXPECT_EQ(count(GameEvents::Complete), 0);
        // The host is taken off its parent, destroyed and let go of before the next round opens a
        // new one.
        host->removeFromParent();
        Tool_ObjUtils::destroyF_One(host);
        host = nullptr;
    }
}

// regionMask needs nothing but a bitmap, so this test runs without a host or bundle.
TEST(FillItemTest, regionOfAnAntiAliasedOutlineIsWhatItEnclosesAndNothingLeaks) {
    // A thin diagonal diamond: every stroke pixel is a soft, partly covered one.
    pf::gpu::BitmapData outline(41, 41);
    // Draws the four sides of |x − 20| + |y − 20| = 20, one pixel of each per turn. Neighbouring
    // pixels touch only at their corners, so a search that stepped diagonally would slip through.
    // The tips are written twice with the same value, which changes nothing.
    for (int i = 0; i <= 20; ++i)
        for (auto [x, y] : {std::pair{20 + i, i}, std::pair{40 - i, 20 + i}, std::pair{20 - i, 40 - i}, std::pair{i, 20 - i}})
            outline.setPixel32(x, y, 0x60000000);
    auto mask = FillItem::regionMask(outline);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->getPixel32(20, 20), 0xFFFFFFFFu) << "the centre";
    EXPECT_EQ(mask->getPixel32(20, 2), 0xFFFFFFFFu) << "the stroke's inner side";
    // Two bitmap corners and two points near the slanted sides: (5, 5) has a sum of 30 and (35,
    // 36) one of 31, both above the outline's 20.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{40, 40}, std::pair{5, 5}, std::pair{35, 36}})
        EXPECT_EQ(mask->getPixel32(x, y), 0u) << x << "," << y << " lies outside";

    // Every pixel is opaque, so there is no empty area for an outline to enclose, and the result
    // is null instead of an empty mask.
    pf::gpu::BitmapData plain(20, 20, 0xFFFF8000);
    EXPECT_FALSE(FillItem::regionMask(plain)) << "a plain shape encloses nothing";
    pf::gpu::BitmapData open(20, 20);
    // The line runs the full width and splits the bitmap in two, but both halves reach the
    // bitmap's edge, so neither counts as enclosed.
    for (int x = 0; x < 20; ++x) open.setPixel32(x, 10, 0xFF000000);
    EXPECT_FALSE(FillItem::regionMask(open)) << "a line that closes nothing";
}
