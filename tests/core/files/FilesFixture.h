#pragma once
// Real files for the file helpers, stores and loaders: the process's file
// roots point into a fresh temporary folder (app/ for the application
// directory, storage/ for app storage), the process runtime runs on a
// virtual clock, log lines are captured, the runtime describes itself with a
// fixed application id, and the dialogs are a scripted stand-in. Every test
// starts with both stores closed and leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Config.h"
#include "core/CoreHooks.h"
#include "core/util/LSOManager.h"
#include "core/util/LSOManager_package.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Value.h"
#include "platform/io/FileDialogsStandIn.h"
#include "platform/io/Files.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/TempDir.h"

class FilesFixture : public ::testing::Test {
protected:
    static constexpr const char* kApplicationId = "com.test.pinyin";

    void SetUp() override {
        Config::restoreDefaults();
        CoreHooks::clearAll();
        CoreHooks::trace = [this](const std::string& line) { logLines.push_back(line); };
        runtimeVersion = "WIN 32,0,0,0";
        CoreHooks::describeRuntime = [this] { return RuntimeDescription{runtimeVersion, "Linux", applicationId}; };
        runtime().reset(clock);
        savedRoots = files().roots();
        std::filesystem::create_directories(appDir);
        std::filesystem::create_directories(storageDir);
        files().setRoots(pf::io::Roots(appDir, storageDir));
        dialogs = std::make_shared<pf::io::FileDialogsStandIn>(false, runtime());
        pf::io::FileDialogs::install(dialogs);
        LSOManager::restoreDefaults();
        LSOManager_package::restoreDefaults();
    }

    void TearDown() override {
        LSOManager::restoreDefaults();
        LSOManager_package::restoreDefaults();
        pf::io::FileDialogs::install(nullptr);
        dialogs.reset();
        runtime().reset();
        files().setRoots(savedRoots);
        Config::restoreDefaults();
        CoreHooks::clearAll();
    }

    static pf::Runtime& runtime() { return pf::Runtime::instance(); }
    static pf::io::Files& files() { return pf::io::Files::instance(); }

    // Steps frames until `done` holds (at most `frames`).
    bool stepUntil(const std::function<bool()>& done, int frames = 30) {
        for (int i = 0; i < frames && !done(); ++i) runtime().step();
        return done();
    }

    bool logged(std::string_view part) const {
        for (const auto& line : logLines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    static pf::Value bytesValue(std::string_view bytes) {
        return pf::Value(std::make_shared<pf::ByteArray>(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    }
    static std::string textOf(const pf::Value& bytes) {
        const auto array = bytes.asByteArray();
        return array ? std::string(array->bytes().begin(), array->bytes().end()) : std::string("<not bytes>");
    }

    static std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    pf::test::TempDir tmp;
    std::filesystem::path appDir = tmp / "app";
    std::filesystem::path storageDir = tmp / "storage";
    std::shared_ptr<pf::VirtualClock> clock = std::make_shared<pf::VirtualClock>();
    std::shared_ptr<pf::io::FileDialogsStandIn> dialogs;
    std::string runtimeVersion;
    std::string applicationId = kApplicationId;
    std::vector<std::string> logLines;

private:
    pf::io::Roots savedRoots;
};
