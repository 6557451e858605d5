#pragma once
// A launcher on a headless stage with real application and storage folders,
// the real stand-in main modules and the committed test signing key.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "launcher/MainAND.h"
#include "platform/classic/Stage.h"
#include "platform/io/Files.h"
#include "platform/runtime/Runtime.h"
#include "support/TempDir.h"

namespace pf::test {

class LauncherFixture : public ::testing::Test {
protected:
    LauncherFixture();
    ~LauncherFixture() override;

    static const std::vector<std::uint8_t>& mainModule();
    static const std::vector<std::uint8_t>& moduleWithoutConfig();
    static const std::vector<std::uint8_t>& failingModule();

    void packModule(const std::vector<std::uint8_t>& bytes);
    // Wrapped and signed with the test key, unless a signature is given.
    void storeModule(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>* signature = nullptr);
    void writeVersionMap(const Value& map);
    void markAgreementAccepted(double mark = MainAND::kAgreementAccepted);

    LauncherSettings settings();
    std::shared_ptr<MainAND> launch();
    // Enough frames for the channel lookup, its 100 ms and the module's read.
    void settle(int frames = 10) { runtime.step(frames); }

    bool storedExists(const std::string& name) const { return files->exists(io::Root::Storage, name); }
    Value configStatic(const std::string& name) const;

    TempDir app;
    TempDir storage;
    Runtime runtime;
    std::unique_ptr<io::Files> files;
    std::shared_ptr<classic::Stage> stage;
    std::shared_ptr<MainAND> launcher;
};

}  // namespace pf::test
