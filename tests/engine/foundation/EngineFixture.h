#pragma once
// The engine foundation on a virtual clock: temporary app and storage roots,
// the host's file hooks installed as the resource manager installs them, a
// runtime of the test's own, and every error line the asset manager logs.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/KAssetManager.h"
#include "platform/io/Roots.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/KmcBuilder.h"
#include "support/TempDir.h"

class EngineFixture : public ::testing::Test {
public:
    // A small library "name" with one two-frame symbol.
    static pf::test::KmcBuilder library(const std::string& name);

protected:
    void SetUp() override;
    void TearDown() override;

    KAssetManager& assets() { return KAssetManager::getInstance(); }
    void step(int frames = 1) { runtime.step(frames); }
    bool stepUntil(const std::function<bool()>& done, int frames = 300);
    // Runs frames until the queue is idle and every answer has arrived.
    void settle() { step(30); }

    // Files below the roots ("res/x.kmc").
    void writeApp(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    void writeStorage(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    void writeApp(const std::string& name, const std::string& text) const;
    // Queues name with a callback that records what it got; returns the list.
    std::shared_ptr<std::vector<pf::Value>> addRecorded(const std::string& name,
                                                        const pf::Value& dir = pf::Value::null());

    std::vector<std::string> errors;  // lines logged at the error level
    std::shared_ptr<pf::VirtualClock> clock = std::make_shared<pf::VirtualClock>(0);
    pf::Runtime runtime{clock};
    pf::test::TempDir dir;

private:
    pf::io::Roots savedRoots_;
};
