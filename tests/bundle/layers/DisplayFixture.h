#pragma once
// The display start-up on a virtual clock: a headless runtime, its stage at a
// chosen device size, the configuration at its defaults with 30 frames per
// second and a 1280 × 640 design, the frame loop, the layers' and tweens'
// hooks, and the log lines captured. `startGpu` brings up a real headless
// GPU layer and runs frames until its root has announced itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bundle/layers/ClassicLayer.h"
#include "core/AppStage.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"

// A classic layer that only keeps its placement: the classic display list
// plugs in behind the same seam.
class PlacementLayer : public ClassicLayer {
public:
    double x() const override { return x_; }
    double y() const override { return y_; }
    double scaleX() const override { return sx_; }
    double scaleY() const override { return sy_; }
    void setX(double v) override { x_ = v; }
    void setY(double v) override { y_ = v; }
    void setScaleX(double v) override { sx_ = v; }
    void setScaleY(double v) override { sy_ = v; }
    void clearChildren() override { ++cleared; }
    void removeFromStage() override { onStage = false; }
    int cleared = 0;
    bool onStage = true;

private:
    double x_ = 0, y_ = 0, sx_ = 1, sy_ = 1;
};

class DisplayFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The device reports this stage size (an Android device: no halving).
    void setDevice(int width, int height);
    MainManager& startLoop();
    // initGpu on a real headless GPU layer; runs frames until it started.
    void startGpu();
    bool logged(const std::string& line) const;

    std::shared_ptr<pf::VirtualClock> clock = std::make_shared<pf::VirtualClock>();
    pf::Runtime runtime{clock};
    std::shared_ptr<AppStage> stage;
    std::vector<std::string> logLines;
    std::vector<std::shared_ptr<PlacementLayer>> classicLayers;
    bool gpuStarted = false;
};
