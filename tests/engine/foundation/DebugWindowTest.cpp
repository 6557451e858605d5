// The engine's log viewer on a classic stage: its cover and empty text, the
// double click that copies, and the held press that closes it.
#include <gtest/gtest.h>

#include <memory>

#include "EngineFixture.h"
#include "engine/foundation/DebugWindow.h"
#include "engine/foundation/LoadFile.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "platform/classic/Stage.h"
#include "platform/classic/TextField.h"
#include "platform/media/Clipboard.h"

namespace {

// Drives the log viewer with injected mouse events and a clock moved by hand, so click gaps and
// hold times are exact. The fixture hands a stage and a counting clipboard to DebugWindow's static
// members, and the tests then read the copy count, the shown state or the stage's children. The
// viewer is a single shared instance, so teardown disposes of it before letting go of the stage
// and clipboard.
class KeptClipboard : public pf::media::Clipboard {
public:
    bool setText(std::string_view text) override {
        ++copies;
        kept = text;
        return true;
    }
    std::string text() const override { return kept; }
    std::string kept;
    int copies = 0;
};

class DebugWindowTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        stage = pf::classic::Stage::create(runtime);
        stage->setStageSize(1280, 640);
        DebugWindow::stage = stage;
        DebugWindow::clipboard = board;
    }
    void TearDown() override {
        DebugWindow::disposeInstance();
        DebugWindow::stage.reset();
        DebugWindow::clipboard.reset();
        stage.reset();
        EngineFixture::TearDown();
    }
    // ms is the time since the previous event, not a point on the clock.
    void clickAt(double ms) {
        runtime.advance(ms);
        stage->injectMouseDown(100, 100);
        stage->injectMouseUp(100, 100);
    }
    std::shared_ptr<pf::classic::Stage> stage;
    std::shared_ptr<KeptClipboard> board = std::make_shared<KeptClipboard>();
};

TEST_F(DebugWindowTest, showCoversTheStageWithTheSilentLogsEmptyText) {
    Log::debug("a line", Log::ERROR);
    DebugWindow& window = DebugWindow::getInstance();
    EXPECT_FALSE(window.isShown());
    window.show();
    ASSERT_TRUE(window.isShown());
    // The last child is drawn on top, so the viewer covers whatever else the stage holds.
    EXPECT_EQ(stage->getChildAt(stage->numChildren() - 1), &window);
    EXPECT_EQ(window.graphics().bounds().width, 1280);
    EXPECT_EQ(window.graphics().bounds().height, 640);
    EXPECT_EQ(window.debugTf()->text(), "");
    EXPECT_EQ(&DebugWindow::getInstance(), &window);
}

TEST_F(DebugWindowTest, twoClicksWithin300MsCopyAndAPressHeldTwoSecondsCloses) {
    DebugWindow& window = DebugWindow::getInstance();
    window.show();
    window.debugTf()->setText("shown");
    clickAt(0);
    EXPECT_EQ(board->copies, 0);  // the first click has none before it
    clickAt(350);
    EXPECT_EQ(board->copies, 0);
    // 350 ms was too long a gap, but that click still starts a new pair, which this one completes
    // after 250 ms. The next click, 200 ms later, copies again, so a click that has copied also
    // counts as the first of another pair.
    clickAt(250);
    EXPECT_EQ(board->copies, 1);
    EXPECT_EQ(board->kept, "shown");
    clickAt(200);
    EXPECT_EQ(board->copies, 2);

    // A press let go early keeps the window; one held 2 s closes it.
    stage->injectMouseDown(100, 100);
    runtime.advance(1500);
    step();
    stage->injectMouseUp(100, 100);
    // 2500 ms have passed since the press, yet the window stays: letting go at 1500 ms ended the
    // count.
    runtime.advance(1000);
    step();
    EXPECT_TRUE(window.isShown());
    stage->injectMouseDown(100, 100);
    runtime.advance(2000);
    step();
    EXPECT_FALSE(window.isShown());
}

TEST_F(DebugWindowTest, aMissingInstalledFileOpensTheViewerWhenAskedAndAMissingStoredOneNever) {
    Util::isAutoShowDebug = true;
    LoadFile loader;
    int answers = 0;
    loader.loadTmpApplicationPath("/res/none.kmc", [&](const LoadFile::Result&, const pf::Value&) { ++answers; });
    step(3);
    // The stored file is missing too, but its callback answers without opening the viewer, even
    // with the flag set.
    EXPECT_FALSE(DebugWindow::getInstance().isShown());
    loader.loadApplicationPath("/res/none.kmc", [&](const LoadFile::Result& r, const pf::Value&) {
        ++answers;
        EXPECT_EQ(r.code, LoadFile::IO_ERROR);
    });
    step(3);
    EXPECT_EQ(answers, 2);
    EXPECT_TRUE(DebugWindow::getInstance().isShown());
    Util::isAutoShowDebug = false;
}

}  // namespace
