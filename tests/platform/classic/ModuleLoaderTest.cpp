// Loading the test movie module from bytes, reaching its classes through the
// registry, running its code, and unloading it so that nothing of it runs.
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "TestModules.h"
#include "platform/classic/ModuleLoader.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Host.h"
#include "platform/runtime/VirtualClock.h"

namespace pf::classic {
namespace {

using test::TestModules;

constexpr const char* kMovieClass = "test.movie.TestMovie";

// Where the last part of a shared object that the dynamic linker maps ends.
std::size_t endOfLoadedParts(const std::vector<std::uint8_t>& bytes) {
    ElfW(Ehdr) header;
    std::memcpy(&header, bytes.data(), sizeof header);
    std::size_t end = 0;
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, bytes.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD) end = std::max<std::size_t>(end, segment.p_offset + segment.p_filesz);
    }
    return end;
}

class ModuleLoaderTest : public ::testing::Test {
protected:
    std::shared_ptr<LoadedModule> loadMovie() {
        auto result = loader.load(TestModules::packaged(TestModules::movie()));
        if (!result) ADD_FAILURE() << result.error().message;
        return result ? result.value() : nullptr;
    }

    Runtime runtime{std::make_shared<VirtualClock>()};
    ModuleLoader loader{runtime, TestModules::publicKey()};
};

TEST_F(ModuleLoaderTest, packagedModuleLoadsFromBytesAndItsClassIsFoundByQualifiedName) {
    auto module = loadMovie();
    ASSERT_TRUE(module);
    EXPECT_TRUE(module->isLoaded());
    EXPECT_EQ(module->rootClass(), kMovieClass);

    const ClassRecord* record = module->findClass(kMovieClass);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(module->findClass("test.movie::TestMovie"), record);
    EXPECT_EQ(module->findClass("TestMovie"), record);
    EXPECT_EQ(ClassRegistry::instance().find(kMovieClass), record);
    EXPECT_EQ(record->module(), module->moduleId());
    EXPECT_EQ(module->findClass("test.movie.Other"), nullptr);
}

TEST_F(ModuleLoaderTest, staticsAreReadAndWrittenThroughTheRegistry) {
    auto module = loadMovie();
    ASSERT_TRUE(module);
    EXPECT_EQ(module->getStatic(kMovieClass, "label"), Value("fresh"));
    EXPECT_TRUE(module->setStatic(kMovieClass, "label", Value("set by the loader")));
    EXPECT_EQ(module->getStatic(kMovieClass, "label"), Value("set by the loader"));

    EXPECT_FALSE(module->setStatic(kMovieClass, "mappings", Value(0))) << "a read-only static";
    EXPECT_FALSE(module->setStatic(kMovieClass, "noSuchStatic", Value(1)));
    EXPECT_FALSE(module->setStatic("test.movie.NoSuchClass", "label", Value(1)));
    EXPECT_TRUE(module->getStatic(kMovieClass, "noSuchStatic").isUndefined());
}

TEST_F(ModuleLoaderTest, theModulesCodeRuns) {
    auto module = loadMovie();
    ASSERT_TRUE(module);
    const ClassRecord* record = module->findClass(kMovieClass);
    ASSERT_NE(record, nullptr);

    const Value by[] = {Value(5)};
    EXPECT_EQ(record->callStatic("bump", by), Value(5));
    EXPECT_EQ(record->getStatic("counter"), Value(5));

    Value clip = record->construct();
    auto host = clip.asHost();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->className(), "TestMovie");
    EXPECT_EQ(host->getProperty("totalFrames"), Value(12));
    const Value who[] = {Value("loader")};
    EXPECT_EQ(host->callMethod("greet", who), Value("hello loader"));
}

TEST_F(ModuleLoaderTest, nothingOfTheModuleRunsAfterUnload) {
    auto module = loadMovie();
    ASSERT_TRUE(module);
    const Value sink = Value::object();
    const Value args[] = {sink};
    module->findClass(kMovieClass)->callStatic("startTicking", args);

    runtime.step(6);  // 200 ms: six frames, timer ticks at 100 and 200
    runtime.setActive(false);
    EXPECT_EQ(sink["frames"], Value(6));
    EXPECT_EQ(sink["ticks"], Value(2));
    EXPECT_EQ(sink["activations"], Value(1));
    EXPECT_EQ(module->liveRegistrations(), 4u) << "hook, timer, listener and cleanup";

    module->unload();
    EXPECT_EQ(sink["cleanedUp"], Value(true));
    EXPECT_FALSE(module->isLoaded());
    EXPECT_TRUE(module->isUnmapped());
    EXPECT_EQ(module->liveRegistrations(), 0u);
    EXPECT_EQ(ClassRegistry::instance().find(kMovieClass), nullptr);
    EXPECT_EQ(module->findClass(kMovieClass), nullptr);

    runtime.step(30);
    runtime.setActive(true);
    EXPECT_EQ(sink["frames"], Value(6));
    EXPECT_EQ(sink["ticks"], Value(2));
    EXPECT_EQ(sink["activations"], Value(1));
}

TEST_F(ModuleLoaderTest, aModuleUnloadedFromItsOwnFrameHookIsUnmappedOnceTheFrameEnds) {
    auto module = loadMovie();
    ASSERT_TRUE(module);
    const Value sink = Value::object();
    bool unmappedDuringFrame = true;
    const Value args[] = {sink, Value(Fn::make([&] {
                              module->unload();
                              unmappedDuringFrame = module->isUnmapped();
                          }))};
    module->findClass(kMovieClass)->callStatic("startTicking", args);

    runtime.step(1);
    EXPECT_FALSE(module->isLoaded());
    EXPECT_FALSE(unmappedDuringFrame) << "its code was still on the stack";
    EXPECT_TRUE(module->isUnmapped());
    EXPECT_EQ(sink["cleanedUp"], Value(true));
    runtime.step(5);
    EXPECT_TRUE(sink["frames"].isUndefined()) << "the hook ran past its module's unload";
}

TEST_F(ModuleLoaderTest, aReloadedModuleHasFreshStatics) {
    auto first = loadMovie();
    ASSERT_TRUE(first);
    const Value by[] = {Value(3)};
    first->findClass(kMovieClass)->callStatic("bump", by);
    first->setStatic(kMovieClass, "label", Value("changed"));
    first->unload();

    auto second = loadMovie();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getStatic(kMovieClass, "counter"), Value(0));
    EXPECT_EQ(second->getStatic(kMovieClass, "label"), Value("fresh"));
}

TEST_F(ModuleLoaderTest, storedModuleWithAValidSignatureLoads) {
    auto result = loader.load(TestModules::stored(TestModules::movie()));
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result.value()->origin(), ModuleOrigin::Stored);
    EXPECT_NE(result.value()->findClass(kMovieClass), nullptr);
}

TEST_F(ModuleLoaderTest, storedModuleWithoutAGoodSignatureIsRefusedAndNeverMapped) {
    const auto& bytes = TestModules::movie();
    auto otherKey = tools::ModuleSigner::generate();
    ASSERT_TRUE(otherKey);
    auto flipped = bytes;
    flipped[flipped.size() / 2] ^= 0x01;
    const auto good = TestModules::sign(bytes);
    const auto byOtherKey = otherKey->sign(bytes);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint8_t> signature;
    };
    const Case cases[] = {
        {"no signature", bytes, {}},
        {"a signature one byte short", bytes, std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"a signature of other bytes", bytes, TestModules::sign(TestModules::failingMovie())},
        {"one byte of the module changed", flipped, good},
        {"signed with another key", bytes, std::vector<std::uint8_t>(byOtherKey.begin(), byOtherKey.end())},
    };
    for (const Case& c : cases) {
        const int mappingsBefore = TestModules::movieMappings();
        auto result = loader.load(ModuleImage{"TestMovie.swf", ModuleOrigin::Stored, c.bytes, c.signature});
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error().code, ModuleError::Code::BadSignature) << c.what;
        EXPECT_NE(result.error().message.find("TestMovie.swf"), std::string::npos) << result.error().message;
        EXPECT_EQ(TestModules::movieMappings(), mappingsBefore) << c.what << ": the module was mapped";
        EXPECT_EQ(ClassRegistry::instance().find(kMovieClass), nullptr) << c.what;
    }
}

TEST_F(ModuleLoaderTest, moduleWithoutARequiredClassIsRefusedAndUnloaded) {
    auto result =
        loader.load(TestModules::packaged(TestModules::movie()), LoadOptions{{kMovieClass, "com.MyClass.Config"}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ModuleError::Code::MissingClass);
    EXPECT_EQ(result.error().message, "module TestMovie.swf has no class com.MyClass.Config");
    EXPECT_EQ(ClassRegistry::instance().find(kMovieClass), nullptr);
}

TEST_F(ModuleLoaderTest, bytesThatAreNoWorkingModuleAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        ModuleError::Code code;
        const char* inMessage;
    };
    const Case cases[] = {
        {"no bytes", {}, ModuleError::Code::Empty, "has no bytes"},
        {"not a shared object", std::vector<std::uint8_t>(4096, 0x5A), ModuleError::Code::MapFailed, "cannot map"},
        {"a shared object of another kind", TestModules::plainObject(), ModuleError::Code::NotAModule,
         "without the module entry points"},
        {"an open entry that fails", TestModules::failingMovie(), ModuleError::Code::OpenFailed,
         "failed to open: the test movie refuses to open"},
    };
    for (const Case& c : cases) {
        auto result = loader.load(TestModules::packaged(c.bytes));
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error().code, c.code) << c.what << ": " << result.error().message;
        EXPECT_NE(result.error().message.find(c.inMessage), std::string::npos) << result.error().message;
    }
    EXPECT_EQ(ClassRegistry::instance().find(kMovieClass), nullptr);
}

// A module file cut short (a damaged install, a write that stopped) would be
// mapped past its end, and the first touch of such a page kills the process.
TEST_F(ModuleLoaderTest, aModuleCutShortIsRefusedBeforeItIsMapped) {
    const auto& whole = TestModules::movie();
    const std::size_t loaded = endOfLoadedParts(whole);
    ASSERT_GT(loaded, 4096u);
    struct Case {
        const char* what;
        std::size_t length;
        const char* inMessage;
    };
    const Case cases[] = {
        {"inside the file header", 32, "its file header"},
        {"inside the program headers", sizeof(ElfW(Ehdr)) + 8, "its program headers"},
        {"half way through", loaded / 2, "segment"},
        {"one byte short of the last segment", loaded - 1, "segment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int mappingsBefore = TestModules::movieMappings();
        auto result = loader.load(TestModules::packaged({whole.begin(), whole.begin() + static_cast<long>(c.length)}));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().code, ModuleError::Code::CutShort) << result.error().message;
        EXPECT_NE(result.error().message.find("TestMovie.swf is cut short: its " + std::to_string(c.length) +
                                              " bytes end inside " + c.inMessage),
                  std::string::npos)
            << result.error().message;
        EXPECT_EQ(TestModules::movieMappings(), mappingsBefore) << "the module was mapped";
    }
    // What follows the mapped parts (symbols, section headers) is not needed to run.
    auto module = loader.load(TestModules::packaged({whole.begin(), whole.begin() + static_cast<long>(loaded)}));
    ASSERT_TRUE(module) << module.error().message;
    EXPECT_NE(module.value()->findClass(kMovieClass), nullptr);
}

}  // namespace
}  // namespace pf::classic
