// Where the two roots come from: flags, then environment, then desktop
// defaults.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/io/Roots.h"
#include "platform/runtime/CommandLine.h"

namespace pf::io {
namespace {

// Checks how Roots::fromOptions settles the application and storage folders from flags and
// environment values that each test passes in. Each folder is settled by itself, and a value that
// cannot be used counts as not given, so the next source decides.
TEST(Roots, flagsWinOverEnvironmentWhichWinsOverDefaults) {
    // Only the application folder has a flag. It shows the flag beating the environment, while
    // storage, with no flag, takes the environment's value.
    const auto roots = Roots::fromOptions(CommandLine::withEnvironment(
        {"--app-dir=/flag/app"}, {{"PF_APP_DIR", "/env/app"}, {"PF_STORAGE_DIR", "/env/storage"}}));
    EXPECT_EQ(roots.application(), "/flag/app");
    EXPECT_EQ(roots.storage(), "/env/storage");
    EXPECT_EQ(roots.of(Root::Application), roots.application());
    EXPECT_EQ(roots.of(Root::Storage), roots.storage());
}

TEST(Roots, storageDefaultsFollowXdgThenHome) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string storage;
    };
    // The last three cases all end below HOME: a relative or empty XDG_DATA_HOME is passed over,
    // and so is an empty PF_STORAGE_DIR.
    const Case cases[] = {
        {{{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/u"}}, "/xdg/ziver-pinyin"},
        {{{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/u"}}, "/home/u/.local/share/ziver-pinyin"},
        {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.local/share/ziver-pinyin"},
        {{{"HOME", "/home/u"}, {"PF_STORAGE_DIR", ""}}, "/home/u/.local/share/ziver-pinyin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Roots::fromOptions(CommandLine::withEnvironment({}, c.env)).storage(), c.storage);
}

TEST(Roots, givenRootsAreMadeAbsoluteAndDefaultAppDirIsThePackageFolder) {
    // Relative and with a "." part, so it has to be joined to a full path; its last part must
    // still be "st".
    const auto roots = Roots::fromOptions(CommandLine::withEnvironment({"--storage-dir=rel/./st"}, {}));
    EXPECT_TRUE(roots.storage().is_absolute());
    EXPECT_EQ(roots.storage().filename(), "st");
    // The build's own packaged folder, whatever the working folder (the
    // test runs in its build folder, far from it).
    EXPECT_EQ(roots.application(), std::filesystem::path(PF_PACKAGE_DIR).lexically_normal());
}

}  // namespace
}  // namespace pf::io
