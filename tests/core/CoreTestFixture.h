#pragma once
// A frame loop on a virtual clock: a runtime, its stage, the configuration at
// its defaults with 30 frames per second, and the log lines captured instead
// of printed. Every test starts from a freshly loaded module's state and
// leaves none behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/AppStage.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/MainManager.h"
#include "core/MyEventManager.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"

class CoreTestFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Config::restoreDefaults();
        CoreHooks::clearAll();
        CoreHooks::trace = [this](const std::string& line) { logLines.push_back(line); };
        Config::playSpeedTrue = 30;
        stage = std::make_shared<AppStage>(runtime);
        Config::mStage = stage;
    }

    void TearDown() override {
        if (MainManager::_instence) MainManager::_instence->destroyF();
        MainManager::_instence = nullptr;
        Config::restoreDefaults();
        CoreHooks::clearAll();
    }

    // Starts the frame loop on the stage, as the controller does.
    MainManager& startLoop() {
        MainManager& loop = MainManager::getInstence();
        loop.init(stage);
        return loop;
    }

    MyEventManager& bus() { return *MainManager::getInstence().MEM; }

    std::shared_ptr<pf::VirtualClock> clock = std::make_shared<pf::VirtualClock>();
    pf::Runtime runtime{clock};
    std::shared_ptr<AppStage> stage;
    std::vector<std::string> logLines;
};
