// GPU-layer buttons over bundle objects loaded through the resource manager:
// taking a child's place (also in a frame clip's child cache), callbacks with
// and without a value, the travel limit, pausing, frames, labels, and the
// button helper over a named child.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "platform/gpu/TextField.h"
#include "ui/BTN_Gpu.h"
#include "ui/BTN_Virtual.h"
#include "ui/MyMouseEventGpu.h"

namespace {

using pf::Value;
using pf::gpu::TouchPhase;

// Builds one child placement for a frame list, with scale 1, no skew and full alpha fixed. The
// strings go into the JSON unescaped, so they must hold no quotes or backslashes. The index is
// what tells two children of the same link apart.
std::string record(const std::string& type, const std::string& url, int index, const std::string& name, int x, int y) {
    return R"({"type": ")" + type + R"(", "url": ")" + url + R"(", "index": )" + std::to_string(index) +
           R"(, "name": ")" + name + R"(", "x": )" + std::to_string(x) + R"(, "y": )" + std::to_string(y) +
           R"(, "sx": 1, "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1})";
}

class ButtonTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The picture is 40 by 20, which every hit test below relies on: a clip placed at (100,
        // 100) takes touches from there to (140, 120). The clip with four frames has one for each
        // button state, while the one with two lacks the later states.
        pf::test::BundleBuilder b("btns");
        b.picture("img_a", 40, 20, 0xFFFF0000).sectionJson("img", "img_a", "[0, 0]");
        b.sectionJson("mc", "mc_btn", UiFixture::imageClip(4));
        b.sectionJson("mc", "mc_two", UiFixture::imageClip(2));
        // Two buttons of one link, moved by the panel's second frame.
        b.sectionJson("mc", "mc_panel",
                      R"({"frames": [[)" + record("mc", "mc_btn", 0, "btn_ok", 10, 10) + ", " +
                          record("mc", "mc_btn", 1, "btn_no", 100, 10) + "], [" +
                          record("mc", "mc_btn", 0, "btn_ok", 20, 30) + ", " +
                          record("mc", "mc_btn", 1, "btn_no", 120, 30) +
                          R"(]], "labels": [], "objCount": {"mc_btn": ["mc", 2]}})");
        loadBundle(b);
    }
    // Gives null when the link loads as something other than a movie clip. The button maker below
    // dereferences the result unchecked, so it must be given a clip link.
    std::shared_ptr<SwfMovieClip> clip(const std::string& link) {
        return std::dynamic_pointer_cast<SwfMovieClip>(sm().getMcFromSwf("btns", link));
    }
    // A button over a fresh clip placed at (x, y) on the view layer.
    std::shared_ptr<BTN_Gpu> button(const std::string& link, double x = 100, double y = 100) {
        // The clip is positioned and given a parent before it is wrapped, because the button takes
        // over the place its object has at that moment.
        auto mc = clip(link);
        mc->setX(x);
        mc->setY(y);
        view().addChild(mc);
        return BTN_Gpu::create(mc);
    }
    // Makes a callback that writes one line to the log. Called with undefined it logs the bare
    // name, otherwise the name, a colon and the value, so a test can tell a call without an
    // argument from one with a value. The callback holds the fixture's address and must not
    // outlive it.
    Value logger(const std::string& name) {
        return Value(pf::Fn::make([this, name](const Value& v) {
            log.push_back(v.isUndefined() ? name : name + ":" + v.toString());
        }));
    }
    std::vector<std::string> log;
};

TEST_F(ButtonTest, buttonTakesTheChildsPlaceAndTheParentClipsFramesKeepIt) {
    auto panel = clip("mc_panel");
    ASSERT_TRUE(panel);
    // Stopped, so that only the explicit frame change below moves the two children.
    panel->stop();
    view().addChild(panel);
    auto ok = panel->getChildByName("btn_ok");
    auto no = panel->getChildByName("btn_no");
    ASSERT_TRUE(ok && no);
    // Read before wrapping, since afterwards the child sits inside the button and is no longer a
    // direct child of the panel.
    const int okIndex = panel->getChildIndex(ok.get());
    auto okButton = BTN_Gpu::create(ok);
    auto noButton = BTN_Gpu::create(no);
    EXPECT_EQ(panel->getChildIndex(okButton.get()), okIndex);
    EXPECT_EQ(okButton->name(), "btn_ok");
    EXPECT_DOUBLE_EQ(okButton->x(), 10);
    EXPECT_EQ(ok->parent(), okButton.get());
    EXPECT_DOUBLE_EQ(ok->x(), 0);

    // Frames count from 0 here, so this is the second one. Its records move the children to (20,
    // 30) and (120, 30), and those positions must land on the buttons rather than on the wrapped
    // clips or on fresh copies.
    panel->gotoAndStop(Value(1));
    EXPECT_EQ(panel->getChildByName("btn_ok"), okButton);
    EXPECT_EQ(panel->getChildByName("btn_no"), noButton) << "each button keeps its own slot";
    EXPECT_DOUBLE_EQ(okButton->x(), 20);
    EXPECT_DOUBLE_EQ(noButton->y(), 30);
    EXPECT_EQ(okButton->MC, ok);
    EXPECT_EQ(ok->parent(), okButton.get());

    okButton->initTouch(Value::null(), Value::null(), logger("click"), Value("btn_ok"));
    // At (20, 30) the button spans y 30 to 50, so this point hits. At its first place, (10, 10),
    // it ended at y 30 and the tap would have missed: the touch area has to follow the frame
    // change.
    tap(30, 40);
    EXPECT_EQ(log, (std::vector<std::string>{"click:btn_ok"}));
}

TEST_F(ButtonTest, callbacksGetTheValueAndTheTouchStopsAtTheButton) {
    auto outer = std::make_shared<pf::gpu::Sprite>();
    view().addChild(outer);
    auto mc = clip("mc_btn");
    // A frame other than the first, so that a press resetting the clip would be noticed.
    mc->gotoAndStop(Value(2));
    mc->setX(100);
    mc->setY(100);
    outer->addChild(mc);
    auto ancestor = MyMouseEventGpu::create(outer);
    ancestor->addDownHandler(logger("ancestor"));
    auto btn = BTN_Gpu::create(mc);
    btn->initTouch(logger("down"), logger("up"), logger("click"));

    tap(110, 110);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click"})) << "no value: no argument";
    EXPECT_EQ(mc->currentFrame(), 2) << "a press shows no frame";

    log.clear();
    // A second call replaces the earlier callbacks instead of adding to them: each event below is
    // logged once, now with the value.
    btn->initTouch(logger("down"), logger("up"), logger("click"), Value("btn_ok"));
    drag(110, 110, {121});
    EXPECT_EQ(log, (std::vector<std::string>{"down:btn_ok", "up:btn_ok"})) << "11 pixels of travel: no click";
    log.clear();
    // The right edge lies at x 140, so the finger lifts outside the button. The click still comes,
    // because it depends on the distance travelled, where 10 is the last value allowed, and not on
    // where the touch ends.
    drag(135, 110, {145});  // 10 pixels, released off the 40-pixel button
    EXPECT_EQ(log, (std::vector<std::string>{"down:btn_ok", "up:btn_ok", "click:btn_ok"}));

    log.clear();
    btn->setPause(true);
    tap(110, 110);
    EXPECT_TRUE(log.empty()) << "paused: no callback, and the ancestor still hears nothing";
    btn->setPause(false);
    // With stopping off the press goes on to the ancestor after the button's own down callback,
    // which is why its line comes second.
    btn->setEventStop(false);
    tap(110, 110);
    EXPECT_EQ(log,
              (std::vector<std::string>{"down:btn_ok", "ancestor:(x=110, y=110)", "up:btn_ok", "click:btn_ok"}));
}

TEST_F(ButtonTest, aSecondFingerOnAPressedButtonNeitherPressesNorClicksIt) {
    auto btn = button("mc_btn");
    btn->initTouch(logger("down"), logger("up"), logger("click"));
    // The last argument is the touch id. Both fingers land inside the button, so only the id
    // separates them.
    touch(TouchPhase::Began, 110, 110, 1);
    touch(TouchPhase::Began, 130, 115, 2);
    touch(TouchPhase::Ended, 130, 115, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"down"})) << "the tracker follows the first touch on the button";
    // Two pixels of travel stay within the click limit, so the first finger still completes its
    // click after the second has come and gone.
    touch(TouchPhase::Moved, 112, 110, 1);
    touch(TouchPhase::Ended, 112, 110, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(ButtonTest, framesShowOnlyWhenSetAndPauseShowsFrameFour) {
    auto four = button("mc_btn");
    auto* mc = dynamic_cast<SwfMovieClip*>(four->MC.get());
    int placed = 0;
    // Counts frame placements, which shows a jump to the frame the clip already stands on;
    // comparing frame numbers could not.
    mc->frameFunction = pf::Fn::make([&] { ++placed; });
    four->setFrame(BTN_Gpu::FrameNor);
    EXPECT_EQ(placed, 1) << "the first setFrame(1) goes to clip frame 0 although the clip stands there";
    // Button frames count from 1 and clip frames from 0, so each button frame shows the clip frame
    // one below it.
    four->setFrame(BTN_Gpu::FrameSelect);
    EXPECT_EQ(mc->currentFrame(), 2);
    four->setPause(true);
    EXPECT_EQ(mc->currentFrame(), 3);
    EXPECT_FALSE(four->checkIn(110, 110)) << "paused";
    // Resuming returns to the normal frame, clip frame 0, and not to the selected frame 2 that was
    // showing before the pause.
    four->setPause(false);
    EXPECT_EQ(mc->currentFrame(), 0);
    EXPECT_TRUE(four->checkIn(110, 110));
    EXPECT_TRUE(four->checkIn(140, 120)) << "hit area edges included";
    EXPECT_FALSE(four->checkIn(141, 110));

    auto two = button("mc_two", 300, 100);
    auto* small = dynamic_cast<SwfMovieClip*>(two->MC.get());
    two->setFrame(2);
    // Button frame 3 would need clip frame 2, but this clip has only 0 and 1, so it stays on 1.
    two->setFrame(3);
    EXPECT_EQ(small->currentFrame(), 1) << "a frame the clip lacks shows nothing new";
    EXPECT_EQ(two->frame(), 3u) << "but is recorded";
    int placedTwo = 0;
    // Attached after the earlier calls, so it counts just the repeated request, which must place
    // nothing.
    small->frameFunction = pf::Fn::make([&] { ++placedTwo; });
    two->setFrame(3);
    EXPECT_EQ(placedTwo, 0);
}

TEST_F(ButtonTest, labelSitsInsideTheObjectAndGivesAnEmptyButtonItsArea) {
    auto btn = button("mc_btn");
    btn->setText("好", Value::object({{"size", Value(12)}}));
    ASSERT_TRUE(btn->label());
    EXPECT_EQ(btn->label()->parent(), btn.get());
    EXPECT_DOUBLE_EQ(btn->label()->x(), 5);
    EXPECT_DOUBLE_EQ(btn->label()->y(), 2);
    // Without a format argument the existing label gets the new text.
    btn->setText("再");
    EXPECT_EQ(btn->label()->text(), "再");

    // A button made over no object has no touch helper until its first text gives it an area of
    // 100 by 30.
    auto empty = BTN_Gpu::create();
    EXPECT_EQ(empty->BtnVir, nullptr);
    empty->setText("空");
    ASSERT_TRUE(empty->BtnVir);
    EXPECT_EQ(empty->BtnVir->endX, 100);
    EXPECT_EQ(empty->BtnVir->endY, 30);
}

TEST_F(ButtonTest, buttonHelperWrapsANamedChildThatOutlivesLeavingTheStage) {
    auto screen = std::make_shared<pf::gpu::Sprite>();
    view().addChild(screen);
    // Fills index 0, so the image sits at 1 and the button must be put at that same index.
    screen->addChild(std::make_shared<pf::gpu::Sprite>());
    auto image = sm().getImgFromSwf("btns", "img_a");
    image->setName("btn_go");
    image->setX(50);
    screen->addChild(image);

    EXPECT_EQ(Tool_SpriteUtils::getBtn(screen, "btn_none"), nullptr);
    auto made = std::dynamic_pointer_cast<BTN_Gpu>(Tool_SpriteUtils::getBtn(screen, "btn_go"));
    ASSERT_TRUE(made);
    // The button answers to the child's name, so a lookup by name on the screen now leads to the
    // button.
    EXPECT_EQ(made->name(), "btn_go");
    EXPECT_EQ(screen->getChildIndex(made.get()), 1);
    EXPECT_DOUBLE_EQ(made->x(), 50);
    // Takes the button off the stage through its parent. A button from the helper keeps its object
    // then, unlike the directly created one below.
    screen->removeFromParent();
    EXPECT_EQ(made->MC, image) << "kept alive off the stage";

    // A button left to clear itself goes with its stage.
    auto self = button("mc_btn");
    // Keeps the clip reachable for the disposal check, since the button drops its own reference
    // when it is removed.
    auto wrapped = self->MC;
    self->removeFromParent();
    EXPECT_EQ(self->MC, nullptr);
    EXPECT_TRUE(wrapped->isDisposed());
}

}  // namespace
