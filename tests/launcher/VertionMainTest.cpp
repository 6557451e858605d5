// The version map reader: entries as numbers or records, and clearing only
// a map it could read.
#include <gtest/gtest.h>

#include "LauncherFixture.h"
#include "launcher/VertionMain.h"

namespace pf::test {
namespace {

// Writes a version map to storage, reads it through VertionMain and then clears it. A missing
// name, a text or a record without "ver" gives 0 instead of an error, so 0 alone does not tell a
// caller whether an entry exists.
class VertionMainTest : public LauncherFixture {};

TEST_F(VertionMainTest, entriesReadAsNumbersOrTheirVerAndEverythingElseAsZero) {
    writeVersionMap(Value::object(
        {{"Main", 1.5}, {"Logo", Value::object({{"ver", 3}})}, {"Odd", "text"}, {"NoVer", Value::object()}}));
    VertionMain map(*files);
    EXPECT_DOUBLE_EQ(map.getVer("Main"), 1.5);
    EXPECT_DOUBLE_EQ(map.getVer("Logo"), 3);
    EXPECT_DOUBLE_EQ(map.getVer("Odd"), 0);
    EXPECT_DOUBLE_EQ(map.getVer("NoVer"), 0);
    EXPECT_DOUBLE_EQ(map.getVer("Missing"), 0);
    map.clearMain();
    EXPECT_FALSE(storedExists(VertionMain::kFileName));
    // Clearing must drop the loaded entries along with the file, or 1.5 would still be returned.
    EXPECT_DOUBLE_EQ(map.getVer("Main"), 0);
}

TEST_F(VertionMainTest, anUnreadableMapIsNoMapAndIsLeftInPlace) {
    const std::uint8_t junk[] = {0x0A, 0xFF};
    // The write is asserted because a missing file would also read as no map and hide what is
    // being checked.
    ASSERT_TRUE(files->write(io::Root::Storage, VertionMain::kFileName, junk));
    VertionMain map(*files);
    EXPECT_FALSE(map.hasMap());
    EXPECT_DOUBLE_EQ(map.getVer("Main"), 0);
    map.clearMain();
    EXPECT_TRUE(storedExists(VertionMain::kFileName));
}

}  // namespace
}  // namespace pf::test
