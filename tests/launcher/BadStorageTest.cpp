// The launcher on a hostile or broken device: where the version map, the
// stored module, its signature or the launcher's store should be stands a
// named pipe, a folder, a dangling link, a link out of storage or a file far
// too large. The app must not hang, stop or exit: it boots the packaged
// module (or asks for the agreement again) within a few frames, and the next
// start meets nothing of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "LauncherFixture.h"
#include "launcher/V_Licence.h"
#include "platform/io/LocalStore.h"
#include "platform/io/WholeFile.h"
#include "support/BadEntryMaker.h"

namespace pf::test {
namespace {

namespace fs = std::filesystem;
using classic::ModuleOrigin;

const std::string kSignature = std::string(MainAND::kStoredModule) + ".sig";
const std::string kAgreementStore = "#LocalStores/LSOM.amf3";

struct Place {
    const char* label;
    std::string name;  // under app storage
    std::uint64_t limit;
};

const Place kPlaces[] = {
    {"version map", VertionMain::kFileName, io::ReadLimit::kVersionMap.bytes},
    {"stored module", MainAND::kStoredModule, io::ReadLimit::kModule.bytes},
    {"signature", kSignature, io::ReadLimit::kSignature.bytes},
    {"agreement store", kAgreementStore, io::ReadLimit::kStore.bytes},
};

class BadStorageTest : public LauncherFixture {
protected:
    void SetUp() override { packModule(mainModule()); }

    // A device on which hot update stored a newer main module and the
    // agreement was accepted.
    void prepare() {
        markAgreementAccepted();
        storeModule(mainModule());
        writeVersionMap(Value::object({{"Main", 1.2}}));
    }

    void stopLauncher() {
        launcher->shutdown();
        stage->removeChildren();
        launcher.reset();
        runtime.step(1);
    }

    bool entryAt(const std::string& name) const { return files->hasEntry(io::Root::Storage, name); }

    const BadEntryMaker bad{app.path().parent_path() / (storage.path().filename().string() + "-elsewhere")};
};

TEST_F(BadStorageTest, aBadEntryAnywhereBootsThePackagedModuleAndTheNextStartIsClean) {
    for (const Place& place : kPlaces) {
        for (const BadKind kind : kAllBadKinds) {
            SCOPED_TRACE(std::string(place.label) + ", " + nameOf(kind));
            prepare();
            bad.make(kind, storage.path() / place.name, place.limit);
            const bool storeIsBad = place.name == kAgreementStore;

            launch();
            settle();
            if (storeIsBad) {
                // The store starts empty: the agreement is asked again.
                auto licence = std::dynamic_pointer_cast<V_Licence>(launcher->agreementScreen());
                ASSERT_TRUE(licence);
                EXPECT_FALSE(launcher->loader);
                licence->accept();
                settle();
                ASSERT_TRUE(launcher->loader);
                EXPECT_EQ(launcher->loader->origin(), ModuleOrigin::Stored) << "the rest of storage was good";
            } else {
                ASSERT_TRUE(launcher->loader);
                EXPECT_EQ(launcher->loader->origin(), ModuleOrigin::Packaged);
            }
            EXPECT_EQ(launcher->countError, 0);
            EXPECT_FALSE(runtime.exitRequested());
            EXPECT_EQ(stage->numChildren(), 2);
            if (place.name == VertionMain::kFileName) {
                EXPECT_FALSE(entryAt(VertionMain::kFileName));
            } else if (!storeIsBad) {
                EXPECT_FALSE(entryAt(MainAND::kStoredModule));
                EXPECT_FALSE(entryAt(kSignature));
                EXPECT_FALSE(entryAt(VertionMain::kFileName));
            }
            stopLauncher();

            // The next start: no agreement, no failure, the same module.
            const ModuleOrigin expected = storeIsBad ? ModuleOrigin::Stored : ModuleOrigin::Packaged;
            launch();
            EXPECT_FALSE(launcher->agreementScreen());
            settle();
            ASSERT_TRUE(launcher->loader);
            EXPECT_EQ(launcher->loader->origin(), expected);
            EXPECT_EQ(launcher->countError, 0);
            stopLauncher();

            if (kind == BadKind::LinkOutside) {
                std::ifstream target(bad.targetOf(storage.path() / place.name), std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), BadEntryMaker::kOutsideContent);
            }
            fs::remove_all(storage.path());
            fs::create_directories(storage.path());
        }
    }
    fs::remove_all(app.path().parent_path() / (storage.path().filename().string() + "-elsewhere"));
}

}  // namespace
}  // namespace pf::test
