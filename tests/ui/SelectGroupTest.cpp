// Select groups over bundle buttons: single choice with and without
// cancelling, multiple choice, the toggle, slots by name, second views, a
// scrolling strip with its arrows, and Busy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/SwfSprite.h"
#include "platform/gpu/Quad.h"
#include "ui/BTN_Gpu.h"
#include "ui/MySelectSingleBTN.h"
#include "ui/MySlideMC.h"

namespace {

using pf::Value;

// Holds the bundle "sel" with one button clip and one small sprite for second views. Each test
// assembles its own group from these, so names, order and spacing can vary from test to test.
class SelectGroupTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        pf::test::BundleBuilder b("sel");
        b.picture("img_a", 40, 20, 0xFF00FF00).sectionJson("img", "img_a", "[0, 0]");
        b.sectionJson("mc", "mc_btn", UiFixture::imageClip(4));
        b.sectionJson("spr", "spr_v",
                      R"([{"type": "img", "url": "img_a", "index": 0, "name": "", "x": 0, "y": 0, "sx": 1, "sy": 1, )"
                      R"("skewx": 0, "skewy": 0, "alpha": 1}])");
        loadBundle(b);
    }
    // A group sprite with "btn_" clips named so, 60 px apart on x.
    std::shared_ptr<SwfSprite> groupSprite(const std::vector<std::string>& names, double gap = 60) {
        // Put together in code and added to the view, so taps reach it. Button i starts at x = i *
        // gap: with the default gap, btn_2 is at 120.
        auto spr = std::make_shared<SwfSprite>();
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto mc = sm().getMcFromSwf("sel", "mc_btn");
            mc->setName(names[i]);
            mc->setX(i * gap);
            spr->addChild(mc);
        }
        view().addChild(spr);
        return spr;
    }
    Value logger() {
        return Value(pf::Fn::make([this](const Value& v) { log.push_back(v.toString()); }));
    }
    // Arr can hold empty slots when the slots come from the names, so `i` must be a filled one.
    static unsigned frameOf(const MySelectSingleBTN& g, int i) { return g.Arr[i]->frame(); }
    std::vector<std::string> log;
};

// Clicking the selected button again is silent unless the second argument of clickF forces the
// callback. Choosing another button puts the old one back to its normal frame.
TEST_F(SelectGroupTest, singleChoiceCallsBackOnceUnlessForced) {
    auto g = MySelectSingleBTN::creatBtnFromSprite(groupSprite({"btn_0", "btn_1", "btn_2"}), logger());
    g->clickF(2);
    g->clickF(2);
    EXPECT_EQ(log, std::vector<std::string>{"btn_2"});
    g->clickF(2, true);
    EXPECT_EQ(log, (std::vector<std::string>{"btn_2", "btn_2"}));
    EXPECT_EQ(frameOf(*g, 2), BTN_Gpu::FrameSelect);
    g->clickF(0);
    EXPECT_EQ(frameOf(*g, 2), BTN_Gpu::FrameNor);
    EXPECT_EQ(frameOf(*g, 0), BTN_Gpu::FrameSelect);
    // Keys are the button indexes as strings; in single choice just the current one is present.
    const Value all = g->getAllSelected();
    EXPECT_EQ(all.length(), 1u);
    EXPECT_EQ(all.get("0"), Value(true));
    EXPECT_EQ(g->getNowName(), Value("btn_0"));
    // A tap selects like a click.
    tap(125, 10);
    EXPECT_EQ(g->Now, 2);
    EXPECT_EQ(log.back(), "btn_2");
}

// With cancelling on, a second click on the selected button clears it. The callback runs both
// times with the same value, "2" here because of the index value type, so a listener has to look
// at Now, which is -1 after the cancel, to tell the two apart.
TEST_F(SelectGroupTest, cancellingTheSelectedButtonClearsTheSelection) {
    auto g = MySelectSingleBTN::creatBtnFromSprite(groupSprite({"btn_0", "btn_1", "btn_2"}), logger(), Value::null(),
                                                   "btn_", false, MySelectSingleBTN::ValueType_ArrayIndex);
    g->setCanCancel(true);
    g->clickF(2);
    g->clickF(2);
    EXPECT_EQ(log, (std::vector<std::string>{"2", "2"}));
    EXPECT_EQ(g->Now, -1);
    EXPECT_TRUE(g->getAllSelected().isNull());
    EXPECT_EQ(frameOf(*g, 2), BTN_Gpu::FrameNor);
}

TEST_F(SelectGroupTest, multipleChoiceSwitchesButtonsOnAndOff) {
    auto g = MySelectSingleBTN::creatBtnFromSprite(groupSprite({"btn_0", "btn_1", "btn_2", "btn_3"}), logger(),
                                                   Value("grp"), "btn_", true);
    std::vector<std::string> withId;
    // FunChange gets the group's id ahead of the value, where the plain callback gets the value
    // alone.
    g->FunChange = Value(pf::Fn::make([&](const Value& id, const Value& v) {
        withId.push_back(id.toString() + ":" + v.toString());
    }));
    // Button 1 goes on, button 3 goes on, button 1 goes off again. Each change is reported, also
    // the switching off, and button 3 alone remains.
    for (int i : {1, 3, 1}) g->clickF(i);
    EXPECT_EQ(withId, (std::vector<std::string>{"grp:btn_1", "grp:btn_3", "grp:btn_1"}));
    // Passing true keys the result by button name instead of by index.
    const Value named = g->getAllSelected(true);
    EXPECT_EQ(named.length(), 1u);
    EXPECT_EQ(named.get("btn_3"), Value(true));
    EXPECT_TRUE(g->getNowName().isNull());
    // Three answers are possible per button: true when on, false when switched off again, and
    // undefined when it was never touched, as button 0 here.
    EXPECT_EQ(g->getNow(Value(3)), Value(true));
    EXPECT_EQ(g->getNow(Value(1)), Value(false));
    EXPECT_TRUE(g->getNow(Value(0)).isUndefined());
    EXPECT_EQ(frameOf(*g, 3), BTN_Gpu::FrameSelect);
    EXPECT_EQ(frameOf(*g, 1), BTN_Gpu::FrameNor);
}

// A clip with no "btn_" children becomes the group's single button itself. Its value is then a
// boolean that flips with each click, not a name or an index.
TEST_F(SelectGroupTest, aClipWithoutButtonsIsAToggle) {
    auto clip = std::dynamic_pointer_cast<SwfMovieClip>(sm().getMcFromSwf("sel", "mc_btn"));
    view().addChild(clip);
    auto g = MySelectSingleBTN::creatBtnFromSprite(clip, logger());
    ASSERT_EQ(g->Arr.size(), 1u);
    g->clickF(0);
    g->clickF(0);
    EXPECT_EQ(log, (std::vector<std::string>{"true", "false"}));
    tap(10, 10);
    EXPECT_EQ(log.back(), "true");
    EXPECT_EQ(g->getNowName(), Value(true));
}

TEST_F(SelectGroupTest, indexValueTypeTakesSlotsFromTheNames) {
    auto g = MySelectSingleBTN::creatBtnFromSprite(groupSprite({"btn_2", "btn_0"}), logger(), Value::null(), "btn_",
                                                   false, MySelectSingleBTN::ValueType_ArrayIndex);
    // The number in the name picks the slot, not the child order: btn_2 comes first but goes to
    // slot 2. The array is as long as the highest number needs, which leaves slot 1 empty.
    ASSERT_EQ(g->Arr.size(), 3u);
    EXPECT_TRUE(g->Arr[2]);
    EXPECT_TRUE(g->Arr[0]);
    EXPECT_FALSE(g->Arr[1]);
    EXPECT_EQ(g->Arr[2]->x(), 0);
    g->clickNameF("btn_0");
    // No button has this name, so the click is dropped without a callback.
    g->clickNameF("btn_9");
    EXPECT_EQ(log, std::vector<std::string>{"0"});
}

// "V_a" belongs to "btn_a" by the shared ending. Binding takes it off the sprite and keeps its
// place: selecting the button shows a different sprite object at the same position and child
// index. "btn_b" has no such partner, so selecting it removes the view.
TEST_F(SelectGroupTest, theSelectedButtonShowsItsSecondView) {
    auto spr = groupSprite({"btn_a", "btn_b"});
    auto second = sm().getSprFromSwf("sel", "spr_v");
    second->setName("V_a");
    second->setX(200);
    second->setY(50);
    spr->addChildAt(second, 0);
    auto g = MySelectSingleBTN::creatBtnFromSprite(spr, logger());
    EXPECT_EQ(spr->getChildByName("V_a"), nullptr);
    g->clickNameF("btn_a");
    ASSERT_TRUE(g->sprSecond);
    EXPECT_NE(g->sprSecond, second);
    EXPECT_EQ(g->sprSecond->x(), 200);
    EXPECT_EQ(g->sprSecond->y(), 50);
    EXPECT_EQ(spr->getChildIndex(g->sprSecond.get()), 0);
    g->clickNameF("btn_b");
    EXPECT_FALSE(g->sprSecond);
}

// Busy stops user clicks only. setNow still changes the selection and the frames, takes an index
// or a name, and does not call back.
TEST_F(SelectGroupTest, busyBlocksClicksButNotSetNow) {
    auto g = MySelectSingleBTN::creatBtnFromSprite(groupSprite({"btn_0", "btn_1"}), logger());
    g->Busy = true;
    g->clickF(1);
    EXPECT_EQ(g->Now, -1);
    g->setNow(Value(1));
    EXPECT_EQ(g->Now, 1);
    g->setNow(Value("btn_0"));
    EXPECT_EQ(g->Now, 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(frameOf(*g, 0), BTN_Gpu::FrameSelect);
}

TEST_F(SelectGroupTest, aScrollingStripShowsItsArrowsWhereMoreButtonsLie) {
    // Ten buttons 60 px apart down a 200-px area.
    auto spr = std::make_shared<SwfSprite>();
    for (int i = 0; i < 10; ++i) {
        auto mc = sm().getMcFromSwf("sel", "mc_btn");
        mc->setName("btn_" + std::to_string(i));
        mc->setY(i * 60);
        spr->addChild(mc);
    }
    auto area = std::make_shared<pf::gpu::Quad>(100, 200);
    area->setName("_area");
    spr->addChild(area);
    // The ending of the arrow's name becomes its key in the map checked below.
    for (const char* dir : {"上", "下"}) {
        auto arrow = std::make_shared<pf::gpu::Quad>(10, 10);
        arrow->setName(std::string("_可滑动") + dir);
        // Inserted at the very back on purpose, so the later index check shows that binding raises
        // the arrows above the buttons.
        spr->addChildAt(arrow, 0);
    }
    spr->metaData = Value::object({{"边界", Value("plain")}, {"透明区域", Value(true)}});
    view().addChild(spr);
    auto g = MySelectSingleBTN::creatBtnFromSprite(spr, logger());
    ASSERT_TRUE(g->McSlide);
    ASSERT_EQ(g->Dic可滑动状态mc.size(), 2u);
    auto up = g->Dic可滑动状态mc.at("上"), down = g->Dic可滑动状态mc.at("下");
    EXPECT_EQ(spr->getChildIndex(down.get()) >= spr->numChildren() - 2, true);
    // The last button starts at 540 and is 20 px high, so the content ends at 560 and can move up
    // by 200 - 560 = -360 at most.
    EXPECT_EQ(g->McSlide->minY, -360);  // content 0 .. 560 in a 200-px view
    // Part way down there are buttons hidden on both sides, so both arrows show. At -360 nothing
    // is left below, and at 0 nothing is left above, so the arrow for that side goes.
    g->McSlide->setValue("改变y", Value(-100));
    EXPECT_TRUE(up->visible());
    EXPECT_TRUE(down->visible());
    g->McSlide->setValue("改变y", Value(-360));
    EXPECT_FALSE(down->visible());
    g->McSlide->setValue("改变y", Value(0));
    EXPECT_FALSE(up->visible());
    EXPECT_TRUE(down->visible());
    // A tap in the strip still selects, by the button under it.
    tap(10, 70);
    // The strip is back at 0, so y 70 lies on btn_1, which covers 60 to 80.
    EXPECT_EQ(log, std::vector<std::string>{"btn_1"});
    // A drag that starts on a button releases it without a click.
    touch(pf::gpu::TouchPhase::Began, 10, 130);
    for (double y : {120.0, 100.0, 80.0, 60.0}) touch(pf::gpu::TouchPhase::Moved, 10, y);
    touch(pf::gpu::TouchPhase::Ended, 10, 60);
    EXPECT_EQ(log.size(), 1u);
    // Unlike the screen controller's teardown, destroying the group also takes its sprite off the
    // view.
    g->destroyF();
    EXPECT_EQ(spr->parent(), nullptr);
}

}  // namespace
