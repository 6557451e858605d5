// Confinement of outside names: hostile names are refused, harmless oddities
// are cleaned.
#include <gtest/gtest.h>

#include <string>

#include "platform/io/SafePath.h"

namespace pf::io {
namespace {

TEST(SafePath, hostileNamesAreRefused) {
    using namespace std::string_literals;
    const std::string hostile[] = {
        "..",
        "../x",
        "a/../../x",
        "a/..",
        "a/b/../c",  // even when it would stay inside: ".." is never needed
        "/etc/passwd",
        "//server/share",
        "a\\b",
        "..\\x",
        "\\x",
        "C:x",
        "c:/windows",
        "Z:",
        "a\0b"s,
        "\0"s,
    };
    for (const auto& name : hostile) {
        EXPECT_EQ(SafePath::relative(name), std::nullopt) << name;
        EXPECT_EQ(SafePath::join("/root", name), std::nullopt) << name;
    }
}

TEST(SafePath, harmlessNamesAreCleaned) {
    const std::pair<std::string, std::string> cases[] = {
        {"a/b.txt", "a/b.txt"},
        {"a//b/", "a/b"},
        {"./a/./b", "a/b"},
        {"", ""},
        {".", ""},
        {"...", "..."},           // just a name
        {"a..b/..c", "a..b/..c"},  // dots inside names are fine
        {"a/C:b", "a/C:b"},        // a colon past the first component is a plain character here
        {"12:x", "12:x"},          // not a drive letter
        {"数据.data", "数据.data"},
        {"swf/课程1", "swf/课程1"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(SafePath::relative(name), expected) << name;
}

TEST(SafePath, joinStaysBelowTheRoot) {
    EXPECT_EQ(SafePath::join("/data/app", "mp3/a.mp3"), std::filesystem::path("/data/app/mp3/a.mp3"));
    EXPECT_EQ(SafePath::join("/data/app", ""), std::filesystem::path("/data/app"));
    EXPECT_EQ(SafePath::join("/data/app", "x//"), std::filesystem::path("/data/app/x"));
}

}  // namespace
}  // namespace pf::io
