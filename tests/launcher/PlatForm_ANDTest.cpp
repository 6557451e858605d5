// The platform object's channel from the packaged "VerType" folder and its
// one creation callback 100 ms after the lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LauncherFixture.h"
#include "launcher/PlatForm_AND.h"

namespace pf::test {
namespace {

class PlatForm_ANDTest : public LauncherFixture {};

TEST_F(PlatForm_ANDTest, theChannelComesFromTheFirstVerFileWithItsLastFourCharactersCut) {
    struct Case {
        const char* label;
        std::vector<std::string> files;  // under the application directory
        const char* channel;
    };
    const Case cases[] = {
        {"no folder", {}, "Local"},
        {"empty folder", {"VerType/"}, "Local"},
        {"no .ver file", {"VerType/readme.txt"}, "Local"},
        {"a channel file", {"VerType/Huawei.ver"}, "Huawei"},
        {".ver inside the name", {"VerType/Oppo.version"}, "Oppo.ver"},
        {"a folder named like one", {"VerType/Vivo.ver/x"}, "Local"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        files->removeFolder(io::Root::Application, "VerType");
        for (const auto& name : c.files) {
            if (name.back() == '/') {
                files->makeFolders(io::Root::Application, name);
            } else {
                ASSERT_TRUE(files->write(io::Root::Application, name, std::vector<std::uint8_t>{}));
            }
        }
        int calls = 0;
        auto platform = PlatForm_AND::create([&calls] { ++calls; }, *files, runtime);
        runtime.step(10);
        EXPECT_EQ(platform->Platform, c.channel);
        EXPECT_EQ(platform->getProperty("Platform"), Value(c.channel));
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(PlatForm_ANDTest, theCreationCallbackComesOnce100MsAfterTheLookup) {
    int calls = 0;
    auto platform = PlatForm_AND::create([&calls] { ++calls; }, *files, runtime);
    runtime.advance(99);
    EXPECT_EQ(calls, 0);
    runtime.advance(1);
    runtime.step(2);
    EXPECT_EQ(calls, 1);
    runtime.step(20);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace pf::test
