// Stored and packaged modules as real files: the wrapper and its detached
// signature in app storage, loaded through the loader.
#include <gtest/gtest.h>

#include "TestModules.h"
#include "platform/classic/ModuleFiles.h"
#include "platform/classic/ModuleLoader.h"
#include "platform/classic/StoredFile.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/runtime/VirtualClock.h"
#include "support/TempDir.h"

namespace pf::classic {
namespace {

using test::TestModules;

constexpr const char* kMovieClass = "test.movie.TestMovie";

class ModuleFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(temp / "app/assets");
        std::filesystem::create_directories(temp / "storage");
    }

    test::TempDir temp;
    Runtime runtime{std::make_shared<VirtualClock>()};
    io::Files files{io::Roots(temp / "app", temp / "storage"), runtime};
    ModuleLoader loader{runtime, TestModules::publicKey()};
};

TEST_F(ModuleFilesTest, aStoredModuleWrittenWithItsSignatureLoads) {
    const auto& bytes = TestModules::movie();
    ASSERT_TRUE(ModuleFiles::writeStored(files, "TestMovie.swf", bytes, TestModules::sign(bytes),
                                         TestModules::publicKey()));
    EXPECT_TRUE(files.exists(io::Root::Storage, "TestMovie.swf.sig"));
    EXPECT_EQ(StoredFile::read(*files.read(io::Root::Storage, "TestMovie.swf")), bytes);

    auto image = ModuleFiles::readStored(files, "TestMovie.swf");
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->origin, ModuleOrigin::Stored);
    auto module = loader.load(*image);
    ASSERT_TRUE(module) << module.error().message;
    EXPECT_NE(module.value()->findClass(kMovieClass), nullptr);
}

TEST_F(ModuleFilesTest, aSignatureThatDoesNotVerifyIsNeverWritten) {
    const auto& bytes = TestModules::movie();
    EXPECT_FALSE(ModuleFiles::writeStored(files, "TestMovie.swf", bytes, TestModules::sign(TestModules::plainObject()),
                                          TestModules::publicKey()));
    EXPECT_FALSE(files.exists(io::Root::Storage, "TestMovie.swf"));
    EXPECT_FALSE(files.exists(io::Root::Storage, "TestMovie.swf.sig"));
}

TEST_F(ModuleFilesTest, aStoredModuleWhoseSignatureFileIsMissingOrStaleIsRefused) {
    const auto& bytes = TestModules::movie();
    ASSERT_TRUE(files.write(io::Root::Storage, "Missing.swf", StoredFile::write(bytes)));
    ASSERT_TRUE(files.write(io::Root::Storage, "Stale.swf", StoredFile::write(bytes)));
    ASSERT_TRUE(files.write(io::Root::Storage, "Stale.swf.sig", TestModules::sign(TestModules::failingMovie())));

    for (const char* name : {"Missing.swf", "Stale.swf"}) {
        const int mappingsBefore = TestModules::movieMappings();
        auto image = ModuleFiles::readStored(files, name);
        ASSERT_TRUE(image) << image.error().message;
        auto module = loader.load(*image);
        ASSERT_FALSE(module) << name;
        EXPECT_EQ(module.error().code, ModuleError::Code::BadSignature) << name;
        EXPECT_EQ(TestModules::movieMappings(), mappingsBefore) << name;
    }
}

TEST_F(ModuleFilesTest, aTruncatedStoredWrapperIsRefusedBeforeAnythingIsMapped) {
    const auto& bytes = TestModules::movie();
    auto wrapped = StoredFile::write(bytes);
    wrapped.resize(wrapped.size() - 100);
    ASSERT_TRUE(files.write(io::Root::Storage, "TestMovie.swf", wrapped));
    ASSERT_TRUE(files.write(io::Root::Storage, "TestMovie.swf.sig", TestModules::sign(bytes)));

    auto image = ModuleFiles::readStored(files, "TestMovie.swf");
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().code, ModuleError::Code::BadWrapper);
    EXPECT_NE(image.error().message.find("TestMovie.swf: stored file:"), std::string::npos) << image.error().message;
}

TEST_F(ModuleFilesTest, missingFilesAreNotFound) {
    EXPECT_EQ(ModuleFiles::readStored(files, "Main.swf").error().code, ModuleError::Code::NotFound);
    EXPECT_EQ(ModuleFiles::readPackaged(files, "assets/Main.swf").error().code, ModuleError::Code::NotFound);
    EXPECT_EQ(ModuleFiles::readStored(files, "../outside.swf").error().code, ModuleError::Code::NotFound);
}

TEST_F(ModuleFilesTest, aPackagedModuleIsItsBytesAndNeedsNoSignature) {
    ASSERT_TRUE(files.write(io::Root::Application, "assets/TestMovie.swf", TestModules::movie()));
    auto image = ModuleFiles::readPackaged(files, "assets/TestMovie.swf");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->origin, ModuleOrigin::Packaged);
    EXPECT_TRUE(image->signature.empty());
    auto module = loader.load(*image);
    ASSERT_TRUE(module) << module.error().message;
    EXPECT_NE(module.value()->findClass(kMovieClass), nullptr);
}

TEST_F(ModuleFilesTest, removingAStoredModuleRemovesItsSignatureToo) {
    const auto& bytes = TestModules::movie();
    ASSERT_TRUE(ModuleFiles::writeStored(files, "swf/a.swf", bytes, TestModules::sign(bytes), TestModules::publicKey()));
    EXPECT_TRUE(ModuleFiles::removeStored(files, "swf/a.swf"));
    EXPECT_FALSE(files.exists(io::Root::Storage, "swf/a.swf"));
    EXPECT_FALSE(files.exists(io::Root::Storage, "swf/a.swf.sig"));
    EXPECT_FALSE(ModuleFiles::removeStored(files, "swf/a.swf"));
}

}  // namespace
}  // namespace pf::classic
