// The on-screen debug log on a real classic stage, fed by the core's log:
// lines only while debug mode is on, on top of the stage, the latest lines
// in view, the disc's toggle, and the colour taken once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Config.h"
#include "core/CoreHooks.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/Stage.h"
#include "platform/classic/TextField.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "ui/MyDebugInfo.h"
#include "ui/UiHooks.h"

namespace {

class DebugInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config::restoreDefaults();
        CoreHooks::clearAll();
        // Swallows trace output during the tests. It is set after the hooks are cleared, because
        // clearing would remove it again.
        CoreHooks::trace = [](const std::string&) {};
        UiHooks::install();
        stage->setStageSize(800, 400);
        // The overlay's stage is a static pointer, so it must be set before the first line creates
        // the overlay.
        MyDebugInfo::stage = stage;
    }
    void TearDown() override {
        // The overlay goes before the stage pointer is let go. Both are static and would otherwise
        // carry this test's stage into the next one, and the colour is put back for the same
        // reason.
        MyDebugInfo::destroyF();
        MyDebugInfo::stage.reset();
        MyDebugInfo::Col = 0xFFFFFF;
        Config::restoreDefaults();
        CoreHooks::clearAll();
    }

    pf::Runtime runtime{std::make_shared<pf::VirtualClock>()};
    std::shared_ptr<pf::classic::Stage> stage = pf::classic::Stage::create(runtime);
};

TEST_F(DebugInfoTest, logLinesShowOnlyWhileDebugModeIsOn) {
    EXPECT_FALSE(Config::Debug) << "off by default";
    Config::Log("quiet");
    EXPECT_EQ(MyDebugInfo::Instance, nullptr) << "no overlay while debug is off";

    Config::Debug = true;
    // The overlay is created by the first line logged in debug mode. Arguments are joined by two
    // spaces and a newline is added.
    Config::Log("first", 1);
    ASSERT_TRUE(MyDebugInfo::Instance);
    auto overlay = MyDebugInfo::Instance;
    EXPECT_EQ(overlay->log(), "first  1\n");
    EXPECT_EQ(overlay->parent(), stage.get());
    EXPECT_DOUBLE_EQ(overlay->TX->boxWidth(), 650);
    EXPECT_DOUBLE_EQ(overlay->TX->boxHeight(), 300);

    // The new sprite covers the overlay until the next line is logged, which raises the overlay
    // again.
    stage->addChild(std::make_shared<pf::classic::Sprite>());  // a layer made later
    Config::Log("second");
    EXPECT_EQ(stage->getChildIndex(overlay.get()), stage->numChildren() - 1) << "back on top";
    // Switching debug off keeps the existing overlay but stops new lines from reaching it.
    Config::Debug = false;
    Config::Log("third");
    EXPECT_EQ(overlay->log(), "first  1\nsecond\n");
}

TEST_F(DebugInfoTest, theTextAreaKeepsTheLatestLinesInViewAndTheDiscTogglesIt) {
    // Calling the trace directly skips the debug switch, which is off here, and adds no newline,
    // so each line brings its own. Sixty lines are more than the 300-pixel box can show.
    for (int i = 0; i < 60; ++i) MyDebugInfo::Trace("line " + std::to_string(i) + "\n");
    auto overlay = MyDebugInfo::Instance;
    ASSERT_TRUE(overlay);
    const std::string shown = overlay->TX->text();
    EXPECT_NE(shown.find("line 59"), std::string::npos) << "the last line is in view";
    EXPECT_EQ(shown.find("line 0\n"), std::string::npos) << "the first has scrolled away";
    EXPECT_LE(overlay->TX->textHeight(), overlay->TX->boxHeight());
    EXPECT_NE(overlay->log().find("line 0\n"), std::string::npos) << "the log itself is never trimmed";

    // A click on the disc hides the text area but not the overlay itself, which goes on collecting
    // lines.
    stage->injectMouseDown(10, 10);
    stage->injectMouseUp(10, 10);
    EXPECT_FALSE(overlay->TX->visible());
    MyDebugInfo::Trace("while hidden\n");
    stage->injectMouseDown(200, 200);  // the text area takes no mouse
    stage->injectMouseUp(200, 200);
    EXPECT_FALSE(overlay->TX->visible());
    // Another point on the disc. Showing the area again must bring in the line logged while it was
    // hidden.
    stage->injectMouseDown(5, 25);
    stage->injectMouseUp(5, 25);
    EXPECT_TRUE(overlay->TX->visible());
    EXPECT_NE(overlay->TX->text().find("while hidden"), std::string::npos);
}

TEST_F(DebugInfoTest, theColourIsTakenWhenTheOverlayIsMade) {
    MyDebugInfo::Col = 0;
    MyDebugInfo::Trace("a\n");
    auto overlay = MyDebugInfo::Instance;
    MyDebugInfo::Col = 0xFF0000;
    MyDebugInfo::Trace("b\n");
    // The fallback differs from the expected colour, so a format with no colour set fails instead
    // of passing as black.
    EXPECT_EQ(overlay->TX->defaultTextFormat().color.value_or(1), 0u);
    // The local pointer keeps the removed overlay alive, so its missing parent can be checked. The
    // next line then builds a new one, which reads the changed colour.
    MyDebugInfo::destroyF();
    EXPECT_EQ(overlay->parent(), nullptr);
    MyDebugInfo::Trace("c\n");
    ASSERT_TRUE(MyDebugInfo::Instance);
    EXPECT_EQ(MyDebugInfo::Instance->log(), "c\n") << "a new, empty overlay";
    EXPECT_EQ(MyDebugInfo::Instance->TX->defaultTextFormat().color.value_or(0), 0xFF0000u);
}

}  // namespace
