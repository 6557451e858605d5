// The stroke recogniser on the headless GPU stage: the "Z" drawn in steps
// of at least 50 × powerScale opens the hidden input box, a smaller one does
// not; the box, fed real SDL key and text events, stores and deletes the
// global key "server".
#include <SDL2/SDL.h>

#include <cstring>

#include "DebugLinkFixture.h"
#include "debuglink/DrawLogic.h"
#include "engine/foundation/SaveLogic.h"
#include "engine/foundation/Util.h"
#include "platform/gpu/TouchProcessor.h"
#include "platform/media/TextInputField.h"

namespace {

using Direction = DrawLogic::Direction;

class DrawLogicTest : public DebugLinkFixture {
protected:
    // A "Z" whose strokes are `size` long, drawn in four moves each.
    std::vector<std::pair<double, double>> zStroke(double size) const {
        std::vector<std::pair<double, double>> points;
        const double x0 = 100, y0 = 60;
        auto line = [&](double ax, double ay, double bx, double by) {
            for (int i = 1; i <= 4; ++i) points.emplace_back(ax + (bx - ax) * i / 4, ay + (by - ay) * i / 4);
        };
        points.emplace_back(x0, y0);
        line(x0, y0, x0 + size, y0);
        line(x0 + size, y0, x0, y0 + size);
        line(x0, y0 + size, x0 + size, y0 + size);
        return points;
    }
    void push(SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        step();
    }
    void type(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text.c_str(), 31);
        push(e);
    }
    void enter() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_RETURN;
        push(e);
        step();
    }
    void openBox() {
        stroke(zStroke(DrawLogic::getInstance().minStep() * 8));
        ASSERT_TRUE(DrawLogic::getInstance().isInputShown());
    }
};

TEST_F(DrawLogicTest, setStageStartsTheRecogniserWithAStepOf50PowerScale) {
    ASSERT_NE(DrawLogic::instance(), nullptr);
    EXPECT_DOUBLE_EQ(DrawLogic::getInstance().minStep(), 50 * Util::powerScale);
    EXPECT_DOUBLE_EQ(Util::powerScale, kStageH / 1536.0);
    // The next setStage keeps the one recogniser on the stage.
    Util::setStage(&gpu().stage());
    stroke(zStroke(DrawLogic::getInstance().minStep() * 8));
    EXPECT_TRUE(DrawLogic::getInstance().isInputShown());
}

TEST_F(DrawLogicTest, aZOfFullStepsOpensTheBoxAndOneOfShortStepsDoesNot) {
    struct Case {
        double stepsPerMove;  // each of the four moves of a line, in steps
        std::vector<Direction> stroke;
        bool opens;
    };
    const Case cases[] = {
        {2.0, {Direction::Right, Direction::DownLeft, Direction::Right}, true},
        {1.0, {Direction::Right, Direction::DownLeft, Direction::Right}, true},
        // Moves of 0.9 steps: every second move completes a step.
        {0.9, {Direction::Right, Direction::DownLeft, Direction::Right}, true},
        // A Z whose corners all lie within one step of its start: nothing counts.
        {0.15, {}, false},
    };
    for (const Case& c : cases) {
        DrawLogic::dispose();
        DrawLogic::getInstance().start();
        const double step = DrawLogic::getInstance().minStep();
        stroke(zStroke(step * c.stepsPerMove * 4));
        EXPECT_EQ(DrawLogic::getInstance().stroke(), c.stroke) << c.stepsPerMove;
        EXPECT_EQ(DrawLogic::getInstance().isInputShown(), c.opens) << c.stepsPerMove;
    }
    // An "L" is no gesture; neither is a Z with a second finger on the stage.
    DrawLogic::dispose();
    DrawLogic::getInstance().start();
    const double size = DrawLogic::getInstance().minStep() * 8;
    stroke({{100, 60}, {100, 60 + size}, {100 + size, 60 + size}});
    EXPECT_EQ(DrawLogic::getInstance().stroke(), (std::vector<Direction>{Direction::Down, Direction::Right}));
    EXPECT_FALSE(DrawLogic::getInstance().isInputShown());
    auto z = zStroke(size);
    auto& touches = gpu().touchProcessor();
    touches.enqueue(1, pf::gpu::TouchPhase::Began, z[0].first, z[0].second);
    step();
    touches.enqueue(2, pf::gpu::TouchPhase::Began, 400, 200);
    step();
    for (std::size_t i = 1; i < z.size(); ++i) {
        touches.enqueue(1, i + 1 == z.size() ? pf::gpu::TouchPhase::Ended : pf::gpu::TouchPhase::Moved, z[i].first,
                        z[i].second);
        step();
    }
    EXPECT_FALSE(DrawLogic::getInstance().isInputShown());
}

TEST_F(DrawLogicTest, theBoxStoresServerWithAValueAndDeletesItWithout) {
    openBox();
    type("server http://10.1.2.3:81");
    enter();
    EXPECT_FALSE(DrawLogic::getInstance().isInputShown()) << "Enter closes the box";
    EXPECT_EQ(SaveGlobalLogic::getInstance().getObject("server").toString(), "http://10.1.2.3:81");
    // The per-user store is the same local store; the value is on disk.
    SaveGlobalLogic::reset();
    EXPECT_EQ(SaveGlobalLogic::getInstance().getObject("server").toString(), "http://10.1.2.3:81");

    openBox();
    type("server");
    enter();
    EXPECT_TRUE(SaveGlobalLogic::getInstance().getObject("server").isUndefined());

    // Other entries leave the key alone.
    struct Case {
        const char* entry;
        const char* kept;  // null: absent
    };
    const Case cases[] = {
        {"server a", "a"}, {"serverx b", "a"}, {"  server   c  ", "c"}, {"hello", "c"}, {"server   ", nullptr},
    };
    for (const Case& c : cases) {
        DrawLogic::enter(c.entry);
        const pf::Value v = SaveGlobalLogic::getInstance().getObject("server");
        if (c.kept)
            EXPECT_EQ(v.toString(), c.kept) << c.entry;
        else
            EXPECT_TRUE(v.isUndefined()) << c.entry;
    }
}

}  // namespace
