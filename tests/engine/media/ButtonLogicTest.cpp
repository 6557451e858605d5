// Clip buttons, check boxes and radio groups made from movie children by
// name, pressed by touches injected on a stage; the icon clip and the digit
// row.
#include <gtest/gtest.h>

#include "../movie/MovieClipFixture.h"
#include "engine/media/ButtonLogic.h"
#include "engine/media/IcoKMovieClip.h"
#include "engine/media/NumberDisplay.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TouchEvent.h"
#include "platform/gpu/TouchProcessor.h"

namespace {

using pf::test::KmcBuilder;
// Seconds handed to the touch processor for each step, one frame at 30 frames a second.
constexpr double kFrame = 1.0 / 30;

// Builds a small movie holding each kind of control, puts it on a stage and formats it, so that
// cases can send touches at known stage positions.
class ButtonLogicTest : public MovieClipFixture {
protected:
    void SetUp() override {
        MovieClipFixture::SetUp();
        KmcBuilder b("ui");
        // The names select the behaviour: "_btn" makes a button, "_btnCB" a check box and
        // "_btnGroup" a radio group, while "弹动" adds the bounce. Renaming an element changes what
        // it is.
        b.symbol("root")
            .layer({KmcBuilder::key("btn").at(100, 100).name("ok_btn_弹动")})
            .layer({KmcBuilder::key("btn").at(300, 100).name("close_btn")})
            .layer({KmcBuilder::key("face").at(500, 100).name("sound_btnCB")})
            .layer({KmcBuilder::key("group").at(700, 100).name("level_btnGroup")});
        // The two faces are swapped on a press. The hot area of 40 x 40 is larger than the 8 x 8
        // pictures, so a touch can hit the button beside its picture.
        b.symbol("btn")
            .layer({KmcBuilder::key("img_a").name("up")})
            .layer({KmcBuilder::key("img_b").name("按下")})
            .area(0, "热区", 0, 0, 40, 40);
        b.symbol("face")
            .layer({KmcBuilder::key("img_a").name("默认")})
            .layer({KmcBuilder::key("img_b").name("选择")})
            .area(0, "热区", 0, 0, 40, 40);
        // The options stand 50 apart, which puts them at 700, 750 and 800 on the stage. C is the
        // last layer and so the frontmost.
        b.symbol("group")
            .layer({KmcBuilder::key("face").at(0, 0).name("A")})
            .layer({KmcBuilder::key("face").at(50, 0).name("B")})
            .layer({KmcBuilder::key("face").at(100, 0).name("C")});
        lib = load(b);
        root = KMovieClip::create(lib, "root");
        root->touchable(true);
        child("level_btnGroup")->touchable(true);
        stage->addChild(root);
        // What the clip's frame composition does for every element named "_btn".
        for (int i = 0; i < root->numChildren(); ++i) ButtonLogic::formatButtonLogic(root->getChildAt(i));
        // Needed by the case that holds two buttons down with two fingers.
        touches.setMultitouchEnabled(true);
    }
    void TearDown() override {
        // Presses are kept in static state, so they are dropped here; a button left pressed by one
        // case would otherwise be carried into the next.
        ButtonLogic::init();
        stage->removeChildren();
        MovieClipFixture::TearDown();
    }

    // The raw pointer stays valid only while the movie holds the child. It is null when the name
    // is missing or the child is another kind of object.
    KMovieClip* child(const std::string& name) { return dynamic_cast<KMovieClip*>(root->getChildByName(name).get()); }
    KMovieClip* option(const std::string& name) {
        return dynamic_cast<KMovieClip*>(child("level_btnGroup")->getChildByName(name).get());
    }
    // enqueue only stores the touch; advanceTime delivers it. Each call is therefore a frame of
    // its own, and a press and its release never fall together.
    void touch(int id, pf::gpu::TouchPhase phase, double x, double y) {
        touches.enqueue(id, phase, x, y);
        touches.advanceTime(kFrame);
    }
    // The lifting point is given separately, so a case can release the finger outside the button.
    void tap(double x, double y, double upX, double upY) {
        touch(1, pf::gpu::TouchPhase::Began, x, y);
        touch(1, pf::gpu::TouchPhase::Ended, upX, upY);
    }
    // Counts direct children only, to show that repeated formatting adds no further hot area.
    int hotAreas(const KMovieClip* clip) {
        int n = 0;
        for (int i = 0; i < clip->numChildren(); ++i) n += clip->getChildAt(i)->name() == ButtonLogic::kHotArea;
        return n;
    }

    pf::Value lib;
    std::shared_ptr<pf::gpu::Stage> stage = std::make_shared<pf::gpu::Stage>(1280, 640);
    // Built from *stage, so it must stay declared after it: members are initialised in the order
    // of declaration.
    pf::gpu::TouchProcessor touches{*stage};
    std::shared_ptr<KMovieClip> root;
};

TEST_F(ButtonLogicTest, pressShowsThePressedFaceAndReleaseInsideClicksOnce) {
    KMovieClip* btn = child("close_btn");
    int clicks = 0;
    bool restoredAtClick = false;
    btn->addEventListener(ButtonLogic::EVENT_CLICK, [&](pf::gpu::Event&) {
        ++clicks;
        // Noted inside the handler, because the normal face must already be back when the click is
        // sent. A check after the release could not tell the order.
        restoredAtClick = btn->getChildByName("up")->visible();
    });
    EXPECT_FALSE(btn->getChildByName("按下")->visible());
    EXPECT_EQ(hotAreas(btn), 1);
    touch(1, pf::gpu::TouchPhase::Began, 320, 120);  // on the hot area, past the 8 x 8 pictures
    EXPECT_TRUE(btn->getChildByName("按下")->visible());
    EXPECT_FALSE(btn->getChildByName("up")->visible());
    // Dragging far away does not cancel the press; only the lifting point counts. The press box
    // runs from 300 to 340, so 339 clicks and 341 below does not.
    touch(1, pf::gpu::TouchPhase::Moved, 900, 600);
    touch(1, pf::gpu::TouchPhase::Ended, 339, 139);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(restoredAtClick);
    EXPECT_FALSE(btn->getChildByName("按下")->visible());

    tap(320, 120, 341, 120);  // lifted outside the press box
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(btn->getChildByName("up")->visible());
}

TEST_F(ButtonLogicTest, eachButtonKeepsItsOwnPressBox) {
    KMovieClip* first = child("close_btn");
    int clicks = 0;
    first->addEventListener(ButtonLogic::EVENT_CLICK, [&](pf::gpu::Event&) { ++clicks; });
    touch(1, pf::gpu::TouchPhase::Began, 310, 110);
    touch(2, pf::gpu::TouchPhase::Began, 110, 110);  // a second button, another finger
    // If all buttons shared one press box, this press would replace it with the one around 500,
    // and the release at 310 would miss. One click shows that each button has its own.
    ButtonLogic::touchDown(child("sound_btnCB"));    // and a press from HUD code
    touch(1, pf::gpu::TouchPhase::Ended, 310, 110);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonLogicTest, beganPhaseStopsAtTheButton) {
    KMovieClip* btn = child("close_btn");
    std::vector<pf::gpu::TouchPhase> seen;
    // Added after the button's own handler, so it sees only what that one lets through. With the
    // stop in force the Began phase reaches neither this listener nor the root, but Ended does.
    btn->addEventListener(pf::gpu::Event::kTouch, [&](pf::gpu::Event& e) {
        for (const auto& t : static_cast<pf::gpu::TouchEvent&>(e).getTouches(btn)) seen.push_back(t->phase());
    });
    int rootBegan = 0;
    root->addEventListener(pf::gpu::Event::kTouch, [&](pf::gpu::Event& e) {
        rootBegan += static_cast<pf::gpu::TouchEvent&>(e).getTouch(root.get(), pf::gpu::TouchPhase::Began) != nullptr;
    });
    tap(310, 110, 310, 110);
    EXPECT_EQ(seen, std::vector<pf::gpu::TouchPhase>{pf::gpu::TouchPhase::Ended});
    EXPECT_EQ(rootBegan, 0);
    ButtonLogic::IS_BEGIN_STOP = false;
    seen.clear();
    tap(310, 110, 310, 110);
    // The flag is static and is put back before the check, so that other cases run with the stop
    // in force.
    ButtonLogic::IS_BEGIN_STOP = true;
    EXPECT_EQ(seen.front(), pf::gpu::TouchPhase::Began);
}

TEST_F(ButtonLogicTest, bounceButtonShrinksFromTheScaleOfItsFirstPress) {
    KMovieClip* btn = child("ok_btn_弹动");
    const double sx = btn->scaleX();
    touch(1, pf::gpu::TouchPhase::Began, 110, 110);
    tick(600);
    // The wait is long enough for the shrinking to finish, and the target is 0.8 of the scale at
    // rest.
    EXPECT_NEAR(btn->scaleX(), sx * 0.8, 1e-9);
    touch(1, pf::gpu::TouchPhase::Began, 110, 110);  // pressed again without a release
    tick(600);
    // Measuring from the current scale would give 0.8 x 0.8 = 0.64 here. The scale of the first
    // press is kept until the release.
    EXPECT_NEAR(btn->scaleX(), sx * 0.8, 1e-9);
    touch(1, pf::gpu::TouchPhase::Ended, 110, 110);
    tick(600);
    EXPECT_NEAR(btn->scaleX(), sx, 1e-9);
    // Leaving the stage gives it its scale back.
    touch(1, pf::gpu::TouchPhase::Began, 110, 110);
    tick(600);
    root->removeFromParent();
    // No tick comes before this check: removal restores the scale at once, without an animation.
    EXPECT_NEAR(btn->scaleX(), sx, 1e-9);
}

TEST_F(ButtonLogicTest, radioGroupSelectsTheTouchedOption) {
    KMovieClip* group = child("level_btnGroup");
    // Formatting a group selects its frontmost option, so a selection exists before any touch.
    EXPECT_TRUE(ButtonLogic::getIsSelect(option("C")));  // the frontmost
    EXPECT_FALSE(ButtonLogic::getIsSelect(option("A")));
    EXPECT_TRUE(option("A")->getChildByName("默认")->visible());
    EXPECT_EQ(ButtonLogic::getCurrSelect(group), option("C"));
    std::vector<std::string> order;
    for (const char* name : {"A", "B", "C"}) {
        option(name)->addEventListener(ButtonLogic::EVENT_RADIO_BUTTON_SELECT,
                                       [&order, name](pf::gpu::Event&) { order.push_back(name); });
    }
    group->addEventListener(ButtonLogic::EVENT_RADIO_BUTTON_SELECT, [&](pf::gpu::Event& e) {
        // The group's event carries the chosen option as its data, so one listener on the group is
        // enough to learn which one it was.
        auto* from = e.data().asHost<pf::gpu::DisplayObject>().get();
        order.push_back("group:" + (from ? from->name() : std::string("?")));
    });
    tap(810, 110, 810, 110);  // C again
    // Touching the option that is already selected sends nothing.
    EXPECT_TRUE(order.empty());
    tap(710, 110, 710, 110);  // A
    // The option is told first and its group second. C, which loses the selection, sends no event
    // of this type.
    EXPECT_EQ(order, (std::vector<std::string>{"A", "group:A"}));
    EXPECT_TRUE(ButtonLogic::getIsSelect(option("A")));
    EXPECT_FALSE(ButtonLogic::getIsSelect(option("B")));
    EXPECT_FALSE(ButtonLogic::getIsSelect(option("C")));
    EXPECT_TRUE(ButtonLogic::radioButtonSelectByName(group, "B"));
    // The result tells whether the selection changed: B is already selected, and an unknown name
    // or a null option changes nothing either.
    EXPECT_FALSE(ButtonLogic::radioButtonSelectByName(group, "B"));
    EXPECT_FALSE(ButtonLogic::radioButtonSelectByName(group, "none"));
    EXPECT_FALSE(ButtonLogic::radioButtonSelect(nullptr));
}

TEST_F(ButtonLogicTest, checkBoxTogglesAtTouchBegin) {
    KMovieClip* cb = child("sound_btnCB");
    EXPECT_FALSE(ButtonLogic::getIsSelect(cb));
    std::vector<std::string> events;
    cb->addEventListener(ButtonLogic::EVENT_CHECK_BOX_SELECT, [&](pf::gpu::Event&) { events.push_back("select"); });
    cb->addEventListener(ButtonLogic::EVENT_CHECK_BOX_UNSELECT, [&](pf::gpu::Event&) { events.push_back("unselect"); });
    touch(1, pf::gpu::TouchPhase::Began, 510, 110);
    // The box changes when the finger goes down, so the release that follows must not change it
    // back.
    EXPECT_TRUE(ButtonLogic::getIsSelect(cb));
    EXPECT_FALSE(cb->getChildByName("默认")->visible());
    touch(1, pf::gpu::TouchPhase::Ended, 510, 110);
    touch(1, pf::gpu::TouchPhase::Began, 510, 110);
    EXPECT_EQ(events, (std::vector<std::string>{"select", "unselect"}));
    // The box is unselected at this point, so the call does change its state, but listeners hear
    // only of touches.
    ButtonLogic::checkBoxSelect(cb, true);  // no event
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(ButtonLogicTest, formattingAgainResetsSelectionAndKeepsOneHotArea) {
    KMovieClip* cb = child("sound_btnCB");
    KMovieClip* group = child("level_btnGroup");
    // Both controls are moved away from their starting state first, or the reset could not be
    // seen.
    ButtonLogic::checkBoxSelect(cb, true);
    ButtonLogic::radioButtonSelect(option("A"));
    for (int i = 0; i < 3; ++i) ButtonLogic::formatButtonLogic(root->getChildByName("sound_btnCB"));
    ButtonLogic::formatButtonLogic(root->getChildByName("level_btnGroup"));
    ButtonLogic::formatButtonLogic(root->getChildByName("close_btn"));
    EXPECT_FALSE(ButtonLogic::getIsSelect(cb));
    EXPECT_EQ(ButtonLogic::getCurrSelect(group), option("C"));
    EXPECT_EQ(hotAreas(cb), 1);
    EXPECT_EQ(hotAreas(option("A")), 1);
    EXPECT_EQ(hotAreas(child("close_btn")), 1);
    // Still one handler: a touch toggles once.
    touch(1, pf::gpu::TouchPhase::Began, 510, 110);
    // With the call in set-up and the three above, a handler added each time would make four. Four
    // toggles would end unselected, so this check would catch them.
    EXPECT_TRUE(ButtonLogic::getIsSelect(cb));
}

TEST_F(ButtonLogicTest, releaseWithoutPressOrAfterInitDoesNothing) {
    KMovieClip* btn = child("close_btn");
    // Without a press to match, a release has nothing to undo, and a null clip is accepted.
    ButtonLogic::touchEnd(btn);
    ButtonLogic::touchEnd(nullptr);
    EXPECT_TRUE(btn->getChildByName("up")->visible());
    ButtonLogic::touchDown(btn);
    // init forgets the presses but leaves the clips as they look, so the release that follows
    // finds no press and restores nothing.
    ButtonLogic::init();
    ButtonLogic::touchEnd(btn);
    EXPECT_FALSE(btn->getChildByName("up")->visible());  // the pressed look stays
    EXPECT_FALSE(ButtonLogic::isDown(btn));
}

TEST_F(ButtonLogicTest, pressesWorkUnderMirroredAndRotatedParents) {
    KMovieClip* btn = child("close_btn");
    int clicks = 0;
    btn->addEventListener(ButtonLogic::EVENT_CLICK, [&](pf::gpu::Event&) { ++clicks; });
    root->setX(1280);
    root->setScaleX(-1);  // the button spans 940..980 on the stage
    // Mirroring swaps the sides: the local left edge lands at 1280 - 300 = 980 and the right one
    // at 940. The press box has to be ordered again, or no point would lie inside it.
    tap(960, 120, 960, 120);
    EXPECT_EQ(clicks, 1);
    root->setScaleX(1);
    root->setX(0);
    root->setRotation(3.14159265358979323846);  // turned half round about the origin: nothing on stage
    root->setX(1280);
    root->setY(640);  // the button spans 940..980, 500..540
    // The half turn negates both axes, so the button lies at 1280 - 340 = 940 across and 640 - 140
    // = 500 down. The point is the middle of it.
    tap(960, 520, 960, 520);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonLogicTest, buttonOffTheStageHasNoPressBox) {
    KMovieClip* btn = child("close_btn");
    root->removeFromParent();
    // The press is recorded even off the stage, but there are no stage coordinates to make a box
    // from, so callers must expect pressBox to be empty.
    ButtonLogic::touchDown(btn);
    EXPECT_TRUE(ButtonLogic::isDown(btn));
    EXPECT_FALSE(ButtonLogic::pressBox(btn));
    ButtonLogic::removeButtonLogic(btn);
    ButtonLogic::removeButtonLogic(nullptr);
}

TEST_F(ButtonLogicTest, iconKeepsItsBuiltSizeAndTakesTouchesOnItsFirstArea) {
    auto icon = IcoKMovieClip::create(lib, "btn");
    // The size is that of the picture. The touch quad is 40 wide and is left out, so layout code
    // can rely on the visible size.
    EXPECT_EQ(icon->srcWidth, 8);
    EXPECT_EQ(icon->srcHeight, 8);
    auto quad = icon->getChildAt(icon->numChildren() - 1);
    EXPECT_EQ(quad->width(), 40);
    // Fully transparent, yet the hit test below must still find it.
    EXPECT_EQ(quad->alpha(), 0);
    icon->touchable(true);
    stage->addChild(icon);
    icon->setX(1000);
    // With the icon at 1000 this is the local point 30, 30: beyond the 8 x 8 picture but inside
    // the 40 x 40 area, so only the quad can answer.
    EXPECT_EQ(stage->hitTest({1030, 30}), quad.get());

    auto plain = IcoKMovieClip::create(lib, "group");  // no areas
    EXPECT_EQ(plain->numChildren(), 3);
    KMovieClip::Options delayed;
    delayed.delayInit = true;
    auto later = IcoKMovieClip::create(lib, "btn", 1, delayed);
    // With delayInit nothing is built at creation, neither the pictures nor the quad.
    EXPECT_EQ(later->numChildren(), 0);
}

TEST_F(ButtonLogicTest, digitRowPlacesEachDigitAfterThePrevious) {
    NumberDisplay row(lib, 319, "img_");
    ASSERT_EQ(row.numChildren(), 3);
    EXPECT_EQ(row.getChildAt(0)->x(), 0);
    // Each digit starts where the previous one ends, and the pictures are 8 wide, which gives 0, 8
    // and 16.
    EXPECT_EQ(row.getChildAt(1)->x(), 8);
    EXPECT_EQ(row.getChildAt(2)->x(), 16);
    // Keeping the pointer holds the old digit alive, so a rebuilt one could not turn up at the
    // same address and pass the check.
    auto first = row.getChildAt(0);
    row.number(319);  // the same number: nothing changes
    EXPECT_EQ(row.getChildAt(0), first);
    row.number(-2);  // "img_-" is missing: the row holds the 2 alone
    ASSERT_EQ(row.numChildren(), 1);
    EXPECT_EQ(row.getChildAt(0)->x(), 0);
    NumberDisplay zero(lib, 0, "img_");  // the first set always builds
    EXPECT_EQ(zero.numChildren(), 0);
}

}  // namespace
