// The desktop text-entry field fed with real SDL events: typed text and the
// IME's composition reach a digits-only and a free field within their
// limits, keys move the caret and the selection, passwords are masked, a
// press inside gives the focus and one outside takes it, and the field's
// text is drawn on the GPU stage at its viewport.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../gpu/GpuFixture.h"
#include "platform/gpu/RenderContext.h"
#include "platform/media/SdlTextInputField.h"

namespace pf::media {
namespace {

using gpu::test::GpuFixture;

// Feeds SDL events into a SdlTextInputField and checks the text, caret, selection, focus and
// pixels that result. The helpers type, compose, key and press each build one event, push it onto
// SDL's queue and step the runtime once, so its effect can be read as soon as the helper returns.
// Typed text and keys need the focus first, given by assignFocus or by a press inside the
// viewport. The drawing test reads the GPU stage back instead of the field's state.
class SdlTextInputFieldTest : public GpuFixture {
protected:
    void SetUp() override {
        GpuFixture::SetUp();
        // The field is built from the runtime alone, so the fixture's GPU has to be the current
        // one before the field exists.
        ASSERT_EQ(gpu::GpuRuntime::current(), &gpu());
        field = std::make_unique<SdlTextInputField>(runtime(), false);
        field->setViewPort({2, 2, 60, 30});
        field->setFontSize(20);
        field->setColor(0xFF0000);
        field->attach();
        // Drops whatever is still in SDL's process-wide queue, such as window events from creating
        // the window, so that the first step handles just the test's own events.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // The field goes first because it was built on the runtime that the base fixture is about
        // to take down.
        field.reset();
        GpuFixture::TearDown();
    }

    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on error. It copies the event, so passing a local is enough.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    void type(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event starts zeroed and one byte is held back, so the text stays terminated even
        // when it is cut. SDL's buffer has 32 bytes, which leaves 31 for UTF-8; 你好世界 takes 12.
        std::strncpy(e.text.text, text.c_str(), sizeof(e.text.text) - 1);
        push(e);
        runtime().step();
    }
    void compose(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        std::strncpy(e.edit.text, text.c_str(), sizeof(e.edit.text) - 1);
        e.edit.start = 0;
        e.edit.length = 0;
        push(e);
        runtime().step();
    }
    void key(SDL_Keycode sym, std::uint16_t mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push(e);
        runtime().step();
    }
    void press(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        // Names the fixture's window as the one that was clicked, as a real mouse event would.
        e.button.windowID = gpu().context()->windowId();
        e.button.x = x;
        e.button.y = y;
        push(e);
        runtime().step();
    }

    std::unique_ptr<SdlTextInputField> field;
};

TEST_F(SdlTextInputFieldTest, digitsOnlyFieldKeepsDigitsUpToItsLimit) {
    field->setAllowedCharacters("0-9");
    field->setMaxChars(4);
    field->assignFocus();
    // The letter is dropped on its own and the digits on both sides of it stay, so "12a3" gives
    // "123".
    type("12a3");
    EXPECT_EQ(field->text(), "123");
    EXPECT_EQ(field->caret(), 3);
    // One place is left under the limit of 4: the 4 goes in and the 56 is cut off, rather than the
    // whole input being refused.
    type("456");
    EXPECT_EQ(field->text(), "1234");
    type("9");
    EXPECT_EQ(field->text(), "1234");
}

TEST_F(SdlTextInputFieldTest, composedCjkWordArrivesWhenTheImeCommitsIt) {
    field->setMaxChars(5);
    field->assignFocus();
    type("a");
    compose("ni");
    EXPECT_EQ(field->composition(), "ni");
    EXPECT_EQ(field->text(), "a");
    // The composition shows at the caret but is not yet part of text(). Each editing event
    // replaces the one before, so "ni" gives way to 你好 below.
    EXPECT_EQ(field->shownText(), "ani");
    compose("你好");
    EXPECT_EQ(field->shownText(), "a你好");
    type("你好世界");
    EXPECT_EQ(field->composition(), "");
    EXPECT_EQ(field->text(), "a你好世界");
    type("吗呢");
    EXPECT_EQ(field->text(), "a你好世界");  // five characters: full
}

TEST_F(SdlTextInputFieldTest, keysMoveCaretAndSelectionAndEdit) {
    field->setText("hello");
    field->assignFocus();
    // Focus by assignFocus puts the caret after "hello", at 5. Two shifted steps left move the
    // caret to 3 and leave the anchor at 5, so "lo" is selected and the X typed next replaces it.
    key(SDLK_LEFT, KMOD_LSHIFT);
    key(SDLK_LEFT, KMOD_LSHIFT);
    EXPECT_EQ(field->selectionAnchor(), 5);
    EXPECT_EQ(field->caret(), 3);
    type("X");
    EXPECT_EQ(field->text(), "helX");
    key(SDLK_HOME);
    key(SDLK_DELETE);
    EXPECT_EQ(field->text(), "elX");
    key(SDLK_END);
    key(SDLK_BACKSPACE);
    EXPECT_EQ(field->text(), "el");
    key(SDLK_a, KMOD_LCTRL);
    key(SDLK_BACKSPACE);
    EXPECT_EQ(field->text(), "");
}

TEST_F(SdlTextInputFieldTest, lockedFieldTakesNoTextAndPasswordIsMasked) {
    field->setText("ab");
    field->setDisplayAsPassword(true);
    // One bullet stands for each character of "ab"; text() still returns the real content.
    EXPECT_EQ(field->shownText(), "\u2022\u2022");
    field->assignFocus();
    // Locked after the focus is taken, so it is the lock and not a missing focus that stops the
    // typing and the backspace.
    field->setEditable(false);
    type("c");
    key(SDLK_BACKSPACE);
    EXPECT_EQ(field->text(), "ab");
}

TEST_F(SdlTextInputFieldTest, pressInsideFocusesAndPressOutsideEndsInput) {
    std::vector<std::string> seen;
    TextInputField::Events events;
    events.focusIn = [&] { seen.push_back("in"); };
    events.focusOut = [&] { seen.push_back("out"); };
    events.keyDown = [&](std::uint32_t code, bool&) { seen.push_back("key" + std::to_string(code)); };
    field->setEvents(events);
    type("x");
    EXPECT_EQ(field->text(), "");  // typing without the focus goes nowhere
    // The viewport {2, 2, 60, 30} spans x 2 to 61 and y 2 to 31, so (10, 10) is inside and (10,
    // 50) lies below it.
    press(10, 10);
    EXPECT_TRUE(field->hasFocus());
    key(SDLK_RETURN);
    press(10, 50);
    EXPECT_FALSE(field->hasFocus());
    // SDLK_RETURN has the value 13, hence "key13". The earlier type("x") left no entry, and each
    // focus change is told once.
    EXPECT_EQ(seen, (std::vector<std::string>{"in", "key13", "out"}));
    // A hidden field takes no focus.
    field->setVisible(false);
    press(10, 10);
    EXPECT_FALSE(field->hasFocus());
}

// A tap into a field that holds text selects it all: typing replaces it. A
// second tap while the field has the focus leaves the caret where it is.
TEST_F(SdlTextInputFieldTest, aTapIntoAFieldSelectsItsTextSoTypingReplacesIt) {
    field->setText("小朋友");
    press(10, 10);
    ASSERT_TRUE(field->hasFocus());
    // Anchor 0 and caret 3 enclose the three characters; positions count characters, not UTF-8
    // bytes.
    EXPECT_EQ(field->selectionAnchor(), 0);
    EXPECT_EQ(field->caret(), 3);
    type("小明");
    EXPECT_EQ(field->text(), "小明");
    press(10, 10);
    type("呀");
    EXPECT_EQ(field->text(), "小明呀");
}

TEST_F(SdlTextInputFieldTest, textIsDrawnAboveTheStageInsideTheViewport) {
    field->setText("WWW");
    auto before = frame();
    int red = 0;
    for (int y = 0; y < kStageSize; ++y)
        for (int x = 0; x < kStageSize; ++x) {
            const std::uint32_t p = before->getPixel32(x, y);
            // Counts clearly red pixels, since smoothed glyph edges blend towards the background
            // and would fail an exact match with 0xFF0000.
            if (((p >> 16) & 0xFF) > 128 && ((p >> 8) & 0xFF) < 80) {
                ++red;
                EXPECT_TRUE(x >= 2 && x < 62 && y >= 2 && y < 32) << x << "," << y;
            }
        }
    // Without a minimum count the bounds check in the loop would also pass on an empty picture.
    EXPECT_GT(red, 20);
    auto picture = field->drawViewPortToBitmap();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 60);
    EXPECT_EQ(picture->height(), 30);

    field->setVisible(false);
    auto hidden = frame();
    for (int y = 0; y < kStageSize; ++y)
        for (int x = 0; x < kStageSize; ++x) ASSERT_EQ(hidden->getPixel32(x, y) & 0xFFFFFF, 0u);
}

}  // namespace
}  // namespace pf::media
