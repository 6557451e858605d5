// The launcher's start: version choice, stored and packaged modules, the
// failure fallback, the agreement gate, the channel and the restart, and an
// update's commit cut half way, which the launcher completes before it looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "LauncherFixture.h"
#include "launcher/V_Licence.h"
#include "launcher/VertionMain.h"
#include "platform/classic/ModuleFiles.h"
#include "platform/classic/StoredFile.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/Fn.h"
#include "platform/io/LocalStore.h"
#include "platform/media/DesktopWebView.h"
#include "platform/runtime/LogOutput.h"
#include "support/TestSigningKey.h"

namespace pf::test {
namespace {

using classic::ModuleOrigin;

// Starts a launcher over prepared folders, steps it through a few frames and checks which module
// it loaded, what it left in storage and whether it asked to exit. Tests on this class begin with
// the agreement accepted and a good packaged module; those on MainANDAgreementTest begin without
// the mark and so meet the agreement screen. Whatever a test needs in storage must be there before
// launch. Tests that start several launchers on one stage take each one down before the next.
class MainANDTest : public LauncherFixture {
protected:
    void SetUp() override {
        markAgreementAccepted();
        packModule(mainModule());
    }
};

struct VersionCase {
    const char* label;
    std::string map;  // "" no file, "garbage" unreadable, else a JSON-like tag
    ModuleOrigin expected;
};

// The stored module must be strictly newer: 1.1 against the launcher's 1.1 stays with the packaged
// one, while 1.2 goes to the stored one. An entry may be a plain number or a record, whose ver is
// then compared.
TEST_F(MainANDTest, theVersionMapChoosesTheStoredModuleOnlyAboveTheLaunchersVersion) {
    const VersionCase cases[] = {
        {"no map", "", ModuleOrigin::Packaged},
        {"unreadable map", "garbage", ModuleOrigin::Packaged},
        {"no Main entry", "other", ModuleOrigin::Packaged},
        {"exactly 1.1", "1.1", ModuleOrigin::Packaged},
        {"1.2", "1.2", ModuleOrigin::Stored},
        {"record with ver 2", "record", ModuleOrigin::Stored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The map of the row before is removed, so the row with an empty tag really runs without
        // one. The module is stored in each row, which leaves the map as the only thing that
        // decides.
        files->removeFile(io::Root::Storage, VertionMain::kFileName);
        storeModule(mainModule());
        if (c.map == "garbage") {
            const std::uint8_t junk[] = {0xFF, 0x00, 0x13};
            files->write(io::Root::Storage, VertionMain::kFileName, junk);
        } else if (c.map == "other") {
            writeVersionMap(Value::object({{"Logo", 5}}));
        } else if (c.map == "1.1") {
            writeVersionMap(Value::object({{"Main", 1.1}}));
        } else if (c.map == "1.2") {
            writeVersionMap(Value::object({{"Main", 1.2}}));
        } else if (c.map == "record") {
            writeVersionMap(Value::object({{"Main", Value::object({{"ver", 2}})}}));
        }
        launch();
        settle();
        ASSERT_TRUE(launcher->loader);
        EXPECT_EQ(launcher->loader->origin(), c.expected);
        EXPECT_EQ(launcher->countError, 0);
        EXPECT_TRUE(storedExists(MainAND::kStoredModule)) << "a good stored module is kept";
        // The next row's launcher needs an empty stage, as one that finds other children there
        // removes itself and loads nothing.
        launcher->shutdown();
        stage->removeChildren();
        launcher.reset();
        runtime.step(1);
    }
}

// The map asks for a stored module that was never written. That is not treated like a module that
// fails: the map stays and no failure is counted.
TEST_F(MainANDTest, aMissingStoredModuleFallsBackWithoutDeletingOrCounting) {
    writeVersionMap(Value::object({{"Main", 1.2}}));
    launch();
    settle();
    ASSERT_TRUE(launcher->loader);
    EXPECT_EQ(launcher->loader->origin(), ModuleOrigin::Packaged);
    EXPECT_TRUE(storedExists(VertionMain::kFileName));
    EXPECT_EQ(launcher->countError, 0);
}

// Every entry below `folder` with the bytes of each file.
std::map<std::string, std::string> contentsOf(const std::filesystem::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string bytes;
        // A folder is listed with an empty string, so a folder that appears or vanishes also makes
        // two listings differ.
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        out[std::filesystem::relative(entry.path(), folder).string()] = std::move(bytes);
    }
    return out;
}

// The first bytes of a module file, as a copy or a download that stopped leaves it.
std::vector<std::uint8_t> cutShort(const std::vector<std::uint8_t>& bytes) {
    // A file shorter than 10000 bytes is returned whole. The log text expected for a cut packaged
    // module names this same length, so the two change together.
    return {bytes.begin(), bytes.begin() + std::min<std::ptrdiff_t>(10000, static_cast<std::ptrdiff_t>(bytes.size()))};
}

// Each row breaks the stored module in another way, but the outcome must be the same: module and
// map are deleted and the packaged module loads in the same start. With the map gone, the next
// start goes straight to the packaged one.
TEST_F(MainANDTest, aStoredModuleThatFailsIsDeletedWithTheMapAndThePackagedOneLoads) {
    struct Case {
        const char* label;
        // Null stands for a module of no bytes.
        const std::vector<std::uint8_t>* module;
        bool badSignature;
        bool cutFile = false;
    };
    const std::vector<std::uint8_t> cutModule = cutShort(mainModule());
    const Case cases[] = {
        {"bad signature", &mainModule(), true},
        {"load error", &failingModule(), false},
        {"no Config class", &moduleWithoutConfig(), false},
        {"empty module", nullptr, false},
        {"module cut short, signed as it is", &cutModule, false},
        {"stored file cut short", &mainModule(), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeVersionMap(Value::object({{"Main", 1.2}}));
        const std::vector<std::uint8_t> empty;
        const std::vector<std::uint8_t> wrongSignature(64, 7);
        // Without a given signature storeModule signs whatever it gets, so the failing, empty and
        // cut modules carry valid signatures and have to be caught by something else.
        storeModule(c.module ? *c.module : empty, c.badSignature ? &wrongSignature : nullptr);
        // Here the wrapped file is cut after it was signed and stored, whereas the row with
        // cutModule wraps and signs a module that was already short.
        if (c.cutFile) {
            const auto stored = files->read(io::Root::Storage, MainAND::kStoredModule, io::ReadLimit::kModule);
            ASSERT_TRUE(stored);
            ASSERT_TRUE(files->write(io::Root::Storage, MainAND::kStoredModule, cutShort(*stored)));
        }
        launch();
        settle();
        ASSERT_TRUE(launcher->loader);
        EXPECT_EQ(launcher->loader->origin(), ModuleOrigin::Packaged);
        EXPECT_FALSE(storedExists(MainAND::kStoredModule));
        EXPECT_FALSE(storedExists(VertionMain::kFileName));
        // A stored module's failure does not use up the tries of the packaged one, which are what
        // countError counts.
        EXPECT_EQ(launcher->countError, 0);
        EXPECT_FALSE(runtime.exitRequested());
        launcher->shutdown();
        stage->removeChildren();
        launcher.reset();
        runtime.step(1);
    }
}

TEST_F(MainANDTest, theModuleGetsItsSettingsBeforeItReachesTheStage) {
    // The file is empty, so the platform name expected below can come only from the file's name.
    ASSERT_TRUE(files->write(io::Root::Application, "VerType/Huawei.ver", std::vector<std::uint8_t>{}));
    launch();
    settle();
    ASSERT_TRUE(launcher->loader);
    EXPECT_EQ(configStatic("VerMain"), Value(1.1));
    EXPECT_EQ(configStatic("Platform"), Value("Huawei"));
    EXPECT_EQ(configStatic("seenVerMain"), Value(1.1));
    EXPECT_EQ(configStatic("seenPlatform"), Value("Huawei"));
    EXPECT_EQ(configStatic("PF").asHost().get(), launcher->PF.get());
    EXPECT_TRUE(configStatic("FunReloadSwf").isFunction());
    // With a module loaded the stage has two children and the module's root is the one at index 1;
    // without one a single child is left.
    ASSERT_EQ(stage->numChildren(), 2);
    EXPECT_EQ(stage->getChildAt(1), launcher->moduleRoot().get());
}

TEST_F(MainANDTest, theModulesRestartReloadsAtOnceWithTheSamePlatformObject) {
    launch();
    settle();
    ASSERT_TRUE(launcher->loader);
    const auto platform = launcher->PF;
    // The first root is not held: it is the module's object, and its code is
    // unmapped with the module.
    const Value reload = configStatic("FunReloadSwf");
    ASSERT_TRUE(reload.isFunction());
    // The unloading happens within this call: loader and root are gone before any frame has run.
    reload.asFunction()->call({});
    EXPECT_FALSE(launcher->loader);
    EXPECT_FALSE(launcher->moduleRoot());
    EXPECT_EQ(stage->numChildren(), 1);
    runtime.step(1);  // the read alone: no new channel lookup, no 100 ms wait
    ASSERT_TRUE(launcher->loader);
    EXPECT_EQ(launcher->PF, platform);
    ASSERT_TRUE(launcher->moduleRoot());
    EXPECT_EQ(stage->getChildAt(1), launcher->moduleRoot().get());
    EXPECT_EQ(configStatic("VerMain"), Value(1.1));
}

// The count is not reset by a load that succeeds. One failure, a good load and a restart with
// three more failures make 4, which ends the app.
TEST_F(MainANDTest, theFourthPackagedFailureExitsCountingAcrossRestarts) {
    packModule(moduleWithoutConfig());
    launch();
    // Single frames are stepped so the loop stops right after the first failure, leaving time to
    // put a good module in place before the retry. The bound of 30 keeps a launcher that never
    // fails from hanging the test.
    for (int i = 0; i < 30 && launcher->countError < 1; ++i) runtime.step(1);
    ASSERT_EQ(launcher->countError, 1);
    packModule(mainModule());
    settle();
    ASSERT_TRUE(launcher->loader) << "the retry loads the mended packaged module";
    EXPECT_FALSE(runtime.exitRequested());

    packModule(moduleWithoutConfig());
    // The count still stands at 1 here, so the broken module needs three more tries to reach 4,
    // and they must all fit in the frames of settle.
    launcher->on重启();
    settle();
    EXPECT_EQ(launcher->countError, 4);
    EXPECT_TRUE(runtime.exitRequested());
    EXPECT_FALSE(launcher->loader);
}

// A damaged install: the packaged module's file ends inside the module.
// Reading it again gives the same bytes, so the app stops at once, as on a
// read error, and an update the device holds stays as it was.
TEST_F(MainANDTest, aPackagedModuleCutShortExitsWithTheReasonLeavingStorageAsItWas) {
    packModule(cutShort(mainModule()));
    storeModule(mainModule());
    // Main at 1.1 is not above the launcher's version, so the packaged module is chosen although a
    // good stored one is present.
    writeVersionMap(Value::object({{"Main", 1.1}, {"story", Value::object({{"ver", 1}, {"g", 5}})}}));
    const auto before = contentsOf(storage.path());
    std::vector<std::string> lines;
    // The sink writes into a local vector, so the old sink must be back before the test returns.
    // An ASSERT between the two setSink calls could leave early and skip that.
    pf::LogOutput::Sink kept = pf::LogOutput::setSink([&lines](std::string_view line) { lines.emplace_back(line); });
    launch();
    settle();
    pf::LogOutput::setSink(std::move(kept));
    EXPECT_TRUE(runtime.exitRequested());
    EXPECT_EQ(runtime.exitCode(), 1);
    EXPECT_FALSE(launcher->loader);
    EXPECT_EQ(launcher->countError, 0) << "nothing is retried";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("打开swf报错，强制关闭！module assets/Main.swf is cut short: its 10000 bytes");
    }));
    // The listing also covers the agreement store, so any file added, removed or changed during
    // the failed start is noticed.
    EXPECT_EQ(contentsOf(storage.path()), before);
}

TEST_F(MainANDTest, aMissingPackagedModuleExits) {
    files->removeFile(io::Root::Application, MainAND::kPackagedModule);
    launch();
    settle();
    EXPECT_TRUE(runtime.exitRequested());
    EXPECT_FALSE(launcher->loader);
}

TEST_F(MainANDTest, aSecondLauncherOnABusyStageRemovesItselfAndLoadsNothing) {
    // The stage is occupied before the launcher is created. The empty PF below shows that it gave
    // up before it had a platform object, not merely before it loaded a module.
    stage->addChild(std::make_shared<classic::Sprite>());
    launch();
    settle();
    EXPECT_EQ(launcher->parent(), nullptr);
    EXPECT_FALSE(launcher->PF);
    EXPECT_FALSE(launcher->loader);
}

class MainANDAgreementTest : public LauncherFixture {
protected:
    void SetUp() override { packModule(mainModule()); }

    // Gives null both when no screen is up and when it is of another type, so callers assert the
    // result before they use it.
    std::shared_ptr<V_Licence> screen() { return std::dynamic_pointer_cast<V_Licence>(launcher->agreementScreen()); }
    Value storedMark() {
        // The folder, name and path match those in markAgreementAccepted, so this reads the store
        // which that helper writes. The value is undefined when no mark was ever set.
        return io::LocalStore::open(storage.path(), "LSOM", "/")->get(MainAND::kAgreementKey);
    }
};

// While the screen is up nothing else starts, so PF is still empty after all the frames of settle.
// The first refusal only moves the screen to step 2; the second one asks to exit.
TEST_F(MainANDAgreementTest, aFirstRunWaitsForTheAgreementAndRefusingTwiceExitsStoringNothing) {
    launch();
    settle();
    auto licence = screen();
    ASSERT_TRUE(licence);
    EXPECT_EQ(licence->stage(), stage.get());
    EXPECT_EQ(licence->url1, "https://www.ziver.cn/ziver/agreement/vtne/privacy.html");
    EXPECT_FALSE(launcher->PF);
    licence->second();
    EXPECT_EQ(licence->step, 2);
    EXPECT_FALSE(runtime.exitRequested());
    licence->second();
    EXPECT_TRUE(runtime.exitRequested());
    EXPECT_TRUE(storedMark().isUndefined());
    EXPECT_FALSE(storedExists(MainAND::appAccessName));
}

TEST_F(MainANDAgreementTest, acceptingStoresTheMarkWritesTheAccessFileAndLoads) {
    markAgreementAccepted(99);  // below the mark: asked again
    launch();
    auto licence = screen();
    ASSERT_TRUE(licence);
    // Accepting takes the screen down, stores the mark and writes the access file within the call.
    // Only the module needs further frames.
    licence->accept();
    EXPECT_EQ(licence->parent(), nullptr);
    EXPECT_EQ(storedMark(), Value(100));
    EXPECT_EQ(storage.read(MainAND::appAccessName), "allowe");
    settle();
    ASSERT_TRUE(launcher->loader);
    EXPECT_EQ(stage->numChildren(), 2);
}

TEST_F(MainANDAgreementTest, anAcceptedAgreementIsNotShownAndTheAccessFileIsNotRewritten) {
    markAgreementAccepted();
    launch();
    EXPECT_FALSE(launcher->agreementScreen());
    settle();
    EXPECT_TRUE(launcher->loader);
    // The file belongs to the act of accepting, so a start that passes the gate on a stored mark
    // leaves none.
    EXPECT_FALSE(storedExists(MainAND::appAccessName));
}

TEST_F(MainANDAgreementTest, theAgreementLinksOpenOnTheConfiguredHosts) {
    // The launcher is created directly because launch() takes the fixture's settings without a way
    // to change the hosts.
    auto s = settings();
    s.agreementHost = "https://agree.example";
    s.websiteHost = "https://site.example";
    launcher = MainAND::create(stage, s);
    auto licence = screen();
    ASSERT_TRUE(licence);
    licence->openLink("1");
    auto window = licence->webPage();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->urlIndex, "https://agree.example/ziver/agreement/vtne/privacy.html?{\"airweb\":true}");
    settle(2);
    // The reference cast throws if the window holds another kind of view, so the test fails
    // instead of reading a wrong object.
    auto& view = dynamic_cast<media::DesktopWebView&>(*window->webAir);
    EXPECT_FALSE(view.pageNavigates("https://site.example/ysz.html"));
    EXPECT_EQ(view.history().back(), window->urlIndex) << "the website's blocked page sends the view back";
    licence->closePage();
}

TEST_F(MainANDTest, theLaunchersLinesLeaveThroughTheProcessLogOutput) {
    std::vector<std::string> lines;
    pf::LogOutput::Sink before = pf::LogOutput::setSink([&lines](std::string_view line) { lines.emplace_back(line); });
    launch();
    settle();
    pf::LogOutput::setSink(std::move(before));
    ASSERT_TRUE(launcher->loader);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("将主SWF添加到stage！"); }));
    // A build that trusts the committed test key says so at start.
    if (classic::ModuleSignature::buildKeyIsTestKey()) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line == classic::ModuleSignature::testKeyNotice();
        }));
    }
}

TEST_F(MainANDTest, aCommitCutBetweenTheSignatureAndTheModuleIsCompletedBeforeTheLauncherLooks) {
    // The old pair in place, the new one staged with its journal and the
    // signature already placed: the cut the launcher used to meet first.
    std::vector<std::uint8_t> oldModule = mainModule(), newModule = mainModule();
    // The two modules differ in their last byte alone, which is enough for the final comparison to
    // tell which one was put in place.
    oldModule.push_back('A');
    newModule.push_back('B');
    storeModule(oldModule);
    writeVersionMap(Value::object({{"Main", 2}, {"story", Value::object({{"ver", 1}, {"g", 5}})}}));
    const auto sign = [](const std::vector<std::uint8_t>& bytes) {
        const auto made = TestSigningKey::signer().sign(bytes);
        return std::vector<std::uint8_t>(made.begin(), made.end());
    };
    const std::string sig = std::string(MainAND::kStoredModule) + ".sig";
    ASSERT_TRUE(files->write(io::Root::Storage, ".upd/old/" + sig, sign(oldModule)));
    // This overwrites the signature storeModule made, so storage now holds the old module beside
    // the new signature. Loaded as it stands, that pair would be taken for a bad signature, and
    // the module and map would be deleted.
    ASSERT_TRUE(files->write(io::Root::Storage, sig, sign(newModule)));
    ASSERT_TRUE(files->write(io::Root::Storage, std::string(".upd/new/") + MainAND::kStoredModule,
                             classic::StoredFile::write(newModule)));
    // Main rises from 2 to 3 so that the version read at the end shows whether the staged map was
    // placed too.
    ASSERT_TRUE(files->write(io::Root::Storage, std::string(".upd/new/") + VertionMain::kFileName,
                             amf3::encode(Value::object({{"Main", 3}, {"story", Value::object({{"ver", 1}, {"g", 5}})}}))));
    // The journal lists the files in the order signature, module, map. The signature has no staged
    // copy any more because it is already placed, so completing the commit has to cope with an
    // entry that is done.
    const std::string journal = R"({"paths":["Main.swf.sig","Main.swf","VerCon.data"]})";
    ASSERT_TRUE(files->write(io::Root::Storage, ".upd/journal", std::vector<std::uint8_t>(journal.begin(), journal.end())));
    launch();
    settle();
    ASSERT_TRUE(launcher->loader);
    EXPECT_FALSE(launcher->useLocalSwf);
    // The whole staging folder must be gone, journal included, so that the next start finds no
    // commit to complete.
    EXPECT_FALSE(files->hasEntry(io::Root::Storage, ".upd"));
    VertionMain map(*files);
    EXPECT_EQ(map.getVer("Main"), 3);
    // The story entry is a record, and getVer gives its ver field, 1.
    EXPECT_EQ(map.getVer("story"), 1);
    auto image = classic::ModuleFiles::readStored(*files, MainAND::kStoredModule);
    ASSERT_TRUE(image.ok());
    // readStored hands back the module without its wrapping, so it is compared with the bare
    // bytes, the added B included.
    EXPECT_EQ(image.value().bytes, newModule);
}

}  // namespace
}  // namespace pf::test
