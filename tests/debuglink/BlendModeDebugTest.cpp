// The blend-mode probe: a press let go on the second display and a key on
// the app's stage each give the first display the next registered pair of
// blend factors, logged; the frame-script API reaches it by name.
#include <gtest/gtest.h>

#include "DebugLinkFixture.h"
#include "debuglink/BlendModeDebug.h"
#include "engine/foundation/Log.h"
#include "engine/movie/ExecKScript.h"
#include "platform/gpu/BlendMode.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TouchProcessor.h"
#include "core/Config.h"

namespace {

class BlendModeDebugTest : public DebugLinkFixture {
protected:
    void tap(double x, double y) {
        gpu().touchProcessor().enqueue(1, pf::gpu::TouchPhase::Began, x, y);
        step();
        gpu().touchProcessor().enqueue(1, pf::gpu::TouchPhase::Ended, x, y);
        step();
    }
};

TEST_F(BlendModeDebugTest, tapsOnTheSecondDisplayAndKeysCycleThroughEveryFactorPair) {
    const std::vector<std::string>& modes = BlendModeDebug::modes();
    ASSERT_EQ(modes.size(), 100u);
    EXPECT_EQ(modes.front(), "zero_zero");
    EXPECT_EQ(modes.back(), "oneMinusDestinationAlpha_oneMinusDestinationAlpha");
    for (const std::string& mode : modes) EXPECT_TRUE(pf::gpu::BlendMode::isRegistered(mode)) << mode;

    auto shown = std::make_shared<pf::gpu::Quad>(40, 40, 0xFF0000);
    auto button = std::make_shared<pf::gpu::Quad>(40, 40, 0x00FF00);
    button->setX(200);
    gpu().stage().addChild(shown);
    gpu().stage().addChild(button);
    BlendModeDebug::debug(shown, button);

    tap(10, 10);  // on the shown display: not the probe's input
    EXPECT_EQ(shown->blendMode(), "auto");
    tap(210, 10);
    EXPECT_EQ(shown->blendMode(), "zero_zero");
    Config::mStage->dispatchKey(true, 65);
    EXPECT_EQ(shown->blendMode(), "zero_one");
    EXPECT_NE(Log::getDebugString().find("blendMode:zero,zero\nblendMode:zero,one\n"), std::string::npos);

    // Without a second display the stage takes the taps; the new probe
    // replaces the old one and starts again at the first pair.
    BlendModeDebug::debug(shown);
    EXPECT_EQ(BlendModeDebug::probeCount(), 1u);
    tap(300, 200);
    EXPECT_EQ(shown->blendMode(), "zero_zero");
    // A probe ends with its display.
    gpu().stage().removeChild(shown.get());
    shown.reset();
    tap(300, 200);
    EXPECT_EQ(BlendModeDebug::probeCount(), 0u);
}

TEST_F(BlendModeDebugTest, frameScriptsReachTheProbeByName) {
    auto shown = std::make_shared<pf::gpu::Quad>(40, 40, 0xFF0000);
    gpu().stage().addChild(shown);
    std::shared_ptr<ExecKScript> exec = ExecKScript::create(ExecKScript::Clip{});
    const pf::Value args[] = {pf::Value(std::static_pointer_cast<pf::gpu::DisplayObject>(shown)), pf::Value::null()};
    exec->callMethod("blendModeDebug", args);
    EXPECT_EQ(BlendModeDebug::probeCount(), 1u);
    tap(300, 200);
    EXPECT_EQ(shown->blendMode(), "zero_zero");
    exec->dispose();
}

}  // namespace
