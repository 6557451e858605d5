// The classic stage's input and its frame-loop events: key codes with
// prevent-default, mouse hit tests through nested transforms, clicks and
// roll-overs, enter-frame, activation and resize.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/classic/Keyboard.h"
#include "platform/classic/KeyboardEvent.h"
#include "platform/classic/MouseEvent.h"
#include "platform/classic/Shape.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/Stage.h"
#include "platform/dyn/Fn.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"

namespace pf::classic {
namespace {

class StageInputTest : public ::testing::Test {
protected:
    pf::Runtime runtime{std::make_shared<pf::VirtualClock>()};
    std::shared_ptr<Stage> stage = Stage::create(runtime);
    std::vector<std::string> log;

    void record(DisplayObject& o, std::string_view type, const std::string& label) {
        o.addEventListener(type, [this, label](gpu::Event& e) { log.push_back(label + ":" + e.type()); });
    }

    // A sprite with a filled square of `size` at its origin.
    static std::shared_ptr<Sprite> square(double size) {
        auto s = std::make_shared<Sprite>();
        s->graphics().beginFill(0xFF0000);
        s->graphics().drawRect(0, 0, size, size);
        s->graphics().endFill();
        return s;
    }
};

TEST(KeyboardTest, sdlKeysMapToTheSourceRuntimesCodes) {
    const std::pair<SDL_Keycode, std::uint32_t> table[] = {
        {SDLK_AC_BACK, 16777238}, {SDLK_ESCAPE, 16777238}, {SDLK_HOME, 36}, {SDLK_RETURN, 13},
        {SDLK_KP_ENTER, 13},      {SDLK_LCTRL, 17},        {SDLK_RCTRL, 17}, {SDLK_a, 65},
        {SDLK_9, 57},             {SDLK_LEFT, 37},         {SDLK_F2, 113},  {SDLK_SCROLLLOCK, 0},
    };
    for (const auto& [sdl, code] : table) EXPECT_EQ(Keyboard::fromSdlKey(sdl), code) << SDL_GetKeyName(sdl);
}

TEST_F(StageInputTest, backKeyLeavesTheAppUnlessAListenerPreventsIt) {
    int left = 0;
    stage->setBackKeyDefault([&] { ++left; });
    EXPECT_FALSE(stage->injectKeyDown(Keyboard::BACK));
    EXPECT_EQ(left, 1);

    auto panel = square(10);
    stage->addChild(panel);
    stage->setFocus(panel.get());
    std::vector<std::uint32_t> seen;
    // A dynamic listener on the stage, as the screens add them: the key
    // bubbles there from the focused panel.
    stage->addEventListener(KeyboardEvent::kKeyDown, pf::Fn::make([&](pf::Value e) {
        seen.push_back(static_cast<std::uint32_t>(e.asHost()->getProperty("keyCode").toNumber()));
        if (e.asHost()->getProperty("keyCode").toNumber() == Keyboard::BACK)
            e.asHost()->callMethod("preventDefault", {});
    }));
    EXPECT_TRUE(stage->injectKeyDown(Keyboard::BACK));
    EXPECT_FALSE(stage->injectKeyDown(Keyboard::HOME));
    EXPECT_FALSE(stage->injectKeyUp(Keyboard::BACK));
    EXPECT_EQ(left, 1);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{Keyboard::BACK, Keyboard::HOME}));
}

TEST_F(StageInputTest, keyEventsStartAtTheFocusAndBubbleToTheStage) {
    auto outer = square(10);
    auto inner = square(5);
    outer->addChild(inner);
    stage->addChild(outer);
    record(*inner, KeyboardEvent::kKeyDown, "inner");
    record(*outer, KeyboardEvent::kKeyDown, "outer");
    record(*stage, KeyboardEvent::kKeyDown, "stage");
    stage->setFocus(inner.get());
    stage->injectKeyDown(Keyboard::ENTER);
    EXPECT_EQ(log, (std::vector<std::string>{"inner:keyDown", "outer:keyDown", "stage:keyDown"}));
    // A focus taken off the list no longer receives keys.
    log.clear();
    outer->removeChild(inner.get());
    stage->injectKeyDown(Keyboard::ENTER);
    EXPECT_EQ(log, (std::vector<std::string>{"stage:keyDown"}));
}

TEST_F(StageInputTest, hitTestsFollowNestedTranslationScaleAndRotation) {
    auto outer = std::make_shared<Sprite>();
    outer->setX(100);
    outer->setY(50);
    outer->setScaleX(2);
    outer->setScaleY(2);
    auto inner = square(10);
    inner->setRotation(90);  // the square now covers x in [-10, 0], y in [0, 10] of outer
    outer->addChild(inner);
    stage->addChild(outer);

    struct Probe {
        double x, y;
        bool onInner;
    };
    const Probe probes[] = {
        {85, 55, true},   // outer (-7.5, 2.5)
        {81, 69, true},   // outer (-9.5, 9.5)
        {105, 55, false}, // right of the rotated square
        {85, 75, false},  // below it
        {79, 55, false},
    };
    for (const auto& p : probes) {
        DisplayObject* hit = stage->hitTest({p.x, p.y});
        EXPECT_EQ(hit == inner.get(), p.onInner) << p.x << "," << p.y;
        EXPECT_EQ(inner->hitTestPoint(p.x, p.y, true), p.onInner) << p.x << "," << p.y;
    }
    const gpu::Point local = inner->globalToLocal({85, 55});
    EXPECT_NEAR(local.x, 2.5, 1e-9);
    EXPECT_NEAR(local.y, 7.5, 1e-9);
    const gpu::Rectangle b = inner->getBounds(nullptr);
    EXPECT_NEAR(b.x, 80, 1e-9);
    EXPECT_NEAR(b.width, 20, 1e-9);
}

TEST_F(StageInputTest, clickNeedsDownAndUpOnOneObjectAndBubbles) {
    auto a = square(10);
    auto b = square(10);
    b->setX(20);
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginFill(0);
    shape->graphics().drawCircle(5, 5, 5);
    a->addChild(shape);  // a shape's hits belong to its container
    stage->addChild(a);
    stage->addChild(b);
    record(*a, MouseEvent::kClick, "a");
    record(*b, MouseEvent::kClick, "b");
    record(*stage, MouseEvent::kClick, "stage");
    record(*stage, MouseEvent::kMouseUp, "stage");

    stage->injectMouseDown(5, 5);
    stage->injectMouseUp(5, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"stage:mouseUp", "a:click", "stage:click"}));
    log.clear();
    stage->injectMouseDown(5, 5);
    stage->injectMouseUp(25, 5);  // released over another object
    EXPECT_EQ(log, (std::vector<std::string>{"stage:mouseUp"}));
    log.clear();
    stage->injectMouseDown(5, 5);
    stage->injectMouseUp(500, 500);  // released outside everything: the stage still hears it
    EXPECT_EQ(log, (std::vector<std::string>{"stage:mouseUp"}));
}

TEST_F(StageInputTest, rollOverAndOutFollowThePointerAcrossNestedObjects) {
    auto outer = square(20);
    auto inner = square(5);
    outer->addChild(inner);
    stage->addChild(outer);
    for (auto* o : {static_cast<DisplayObject*>(outer.get()), static_cast<DisplayObject*>(inner.get())}) {
        const std::string name = o == outer.get() ? "outer" : "inner";
        record(*o, MouseEvent::kRollOver, name);
        record(*o, MouseEvent::kRollOut, name);
    }
    stage->injectMouseMove(2, 2);    // onto inner (and so outer)
    stage->injectMouseMove(15, 15);  // inner left, still on outer
    stage->injectMouseMove(50, 50);  // off both
    EXPECT_EQ(log, (std::vector<std::string>{"outer:rollOver", "inner:rollOver", "inner:rollOut", "outer:rollOut"}));
}

TEST_F(StageInputTest, wheelAndRightClickReachTheObjectUnderThePointer) {
    auto a = square(10);
    stage->addChild(a);
    int delta = 0;
    a->addEventListener(MouseEvent::kMouseWheel, [&](gpu::Event& e) { delta = static_cast<MouseEvent&>(e).delta; });
    record(*a, MouseEvent::kRightClick, "a");
    stage->injectMouseWheel(5, 5, -3);
    stage->injectRightMouseDown(5, 5);
    stage->injectRightMouseUp(5, 5);
    EXPECT_EQ(delta, -3);
    EXPECT_EQ(log, (std::vector<std::string>{"a:rightClick"}));
}

TEST_F(StageInputTest, enterFrameActivationAndResizeComeFromTheFrameLoop) {
    auto a = square(10);
    stage->addChild(a);
    int frames = 0;
    a->addEventListener(gpu::Event::kEnterFrame, [&](gpu::Event&) { ++frames; });
    record(*stage, "activate", "stage");
    record(*stage, "deactivate", "stage");
    record(*stage, gpu::Event::kResize, "stage");
    runtime.step(3);
    EXPECT_EQ(frames, 3);
    runtime.setActive(false);
    runtime.setActive(true);
    stage->setStageSize(800, 600);
    stage->setStageSize(800, 600);
    EXPECT_EQ(log, (std::vector<std::string>{"stage:deactivate", "stage:activate", "stage:resize"}));
    EXPECT_EQ(stage->getProperty("stageWidth").toNumber(), 800);
    // Off the list it hears no more frames.
    stage->removeChild(a.get());
    runtime.step(2);
    EXPECT_EQ(frames, 3);
}

}  // namespace
}  // namespace pf::classic
