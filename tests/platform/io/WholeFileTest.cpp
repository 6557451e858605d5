// The one whole-file reader against real entries: what it refuses, at once
// and without harm, and confinement by the resolved path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/io/AtomicFile.h"
#include "platform/io/Files.h"
#include "platform/io/SafePath.h"
#include "platform/io/WholeFile.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/BadEntryMaker.h"
#include "support/TempDir.h"

namespace pf::io {
namespace {

namespace fs = std::filesystem;
using pf::test::BadKind;

// Checks WholeFile::read by itself and the Files calls that work below a storage root, against
// entries made on disk. A read gives either the bytes or a reason for failing, and isBadEntry
// tells an unusable entry from one that is not there. Link targets stand in a folder beside the
// root, so a call that wrongly followed a link would leave its mark there. The shared limit of 16
// bytes lets tiny files fall on either side of it.
constexpr ReadLimit kSmall = ReadLimit::atMost(16);

class WholeFileTest : public ::testing::Test {
protected:
    pf::test::TempDir tmp;
    // The members below are built in the order they are declared, and each uses earlier ones: root
    // needs tmp, and files needs both root and rt. Moving one up would make it read a member not
    // yet built.
    fs::path root = tmp / "storage";
    pf::test::BadEntryMaker bad{tmp / "elsewhere"};
    Runtime rt{std::make_shared<VirtualClock>()};
    Files files{Roots(tmp / "app", root), rt};

    // The tests write into root with std::ofstream, which does not create missing folders.
    void SetUp() override { fs::create_directories(root); }
};

TEST_F(WholeFileTest, everyEntryThatIsNotARegularFileWithinItsLimitFailsWithItsReason) {
    struct Case {
        BadKind kind;
        ReadFailure failure;
    };
    const Case cases[] = {
        {BadKind::Fifo, ReadFailure::NotRegular},         {BadKind::Folder, ReadFailure::NotRegular},
        {BadKind::DanglingLink, ReadFailure::NotRegular}, {BadKind::LinkOutside, ReadFailure::NotRegular},
        {BadKind::Oversized, ReadFailure::WrongSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(c.kind));
        bad.make(c.kind, root / "entry", kSmall.bytes);
        // A plain blocking open of a FIFO for reading waits until a writer comes, so the reader
        // has to refuse one without waiting; otherwise the test hangs here.
        const auto read = WholeFile::read(root / "entry", kSmall);
        EXPECT_FALSE(read);
        EXPECT_EQ(read.failure, c.failure);
        EXPECT_TRUE(read.isBadEntry());
    }
    const auto missing = WholeFile::read(root / "none", kSmall);
    EXPECT_EQ(missing.failure, ReadFailure::Missing);
    // Nothing there is an ordinary state, not a bad entry: there is nothing to move aside.
    EXPECT_FALSE(missing.isBadEntry());
}

TEST_F(WholeFileTest, aRegularFileReadsWholeUpToItsLimitAndAnExactLimitWantsTheExactSize) {
    // 16 characters, exactly the limit of kSmall, so the limit itself is still allowed.
    std::ofstream(root / "sixteen", std::ios::binary) << "0123456789abcdef";
    const auto read = WholeFile::read(root / "sixteen", kSmall);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(read.bytes->begin(), read.bytes->end()), "0123456789abcdef");
    EXPECT_TRUE(WholeFile::read(root / "sixteen", ReadLimit::exactly(16)));
    // An exact limit refuses a file that is too short, while atMost(15) below refuses this one for
    // a single byte too many.
    EXPECT_EQ(WholeFile::read(root / "sixteen", ReadLimit::exactly(64)).failure, ReadFailure::WrongSize);
    EXPECT_EQ(WholeFile::read(root / "sixteen", ReadLimit::atMost(15)).failure, ReadFailure::WrongSize);
    std::ofstream(root / "empty", std::ios::binary).flush();
    const auto empty = WholeFile::read(root / "empty", kSmall);
    // An empty file is a successful read of zero bytes, so callers must test the result and not
    // the length.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty.bytes->empty());
}

TEST_F(WholeFileTest, linksThatLeaveTheRootAreRefusedWhereverTheyStand) {
    fs::create_directories(tmp / "elsewhere/swf");
    std::ofstream(tmp / "elsewhere/swf/a.bytes", std::ios::binary) << "outside";
    fs::create_directory_symlink(tmp / "elsewhere/swf", root / "swf");
    fs::create_directories(root / "real");
    std::ofstream(root / "real/b.bytes", std::ios::binary) << "inside";
    fs::create_directory_symlink(root / "real", root / "alias");

    // The link is a folder in the middle of the path and the file behind it is regular, so only
    // the resolved path shows that it lies outside the root.
    EXPECT_EQ(files.readEntry(Root::Storage, "swf/a.bytes").failure, ReadFailure::Outside);
    EXPECT_FALSE(files.exists(Root::Storage, "swf/a.bytes"));
    EXPECT_FALSE(files.list(Root::Storage, "swf"));
    const std::uint8_t byte = 1;
    EXPECT_FALSE(files.write(Root::Storage, "swf/new.bytes", std::span(&byte, 1)));
    // Checks the disk too, as a write could return false and still have left a file.
    EXPECT_FALSE(fs::exists(tmp / "elsewhere/swf/new.bytes"));
    EXPECT_FALSE(files.removeFile(Root::Storage, "swf/a.bytes"));
    EXPECT_TRUE(fs::exists(tmp / "elsewhere/swf/a.bytes"));
    // A link that stays inside is only another name.
    EXPECT_TRUE(files.read(Root::Storage, "alias/b.bytes"));
    // A sibling whose name starts like the root is not inside it.
    EXPECT_FALSE(SafePath::staysInside(root, tmp / "storage2/x"));
    // None of these folders exist yet, and the path must still count as inside: the check cannot
    // depend on every part being there.
    EXPECT_TRUE(SafePath::staysInside(root, root / "not/made/yet"));
}

TEST_F(WholeFileTest, removeEntryTakesAnyKindOfEntryButNeverWhatALinkPointsTo) {
    for (const BadKind kind : pf::test::kAllBadKinds) {
        SCOPED_TRACE(nameOf(kind));
        bad.make(kind, root / "Main.swf", kSmall.bytes);
        // A link whose target is gone is an entry too, so hasEntry has to look at the link and not
        // at what it leads to.
        EXPECT_TRUE(files.hasEntry(Root::Storage, "Main.swf"));
        EXPECT_TRUE(files.removeEntry(Root::Storage, "Main.swf"));
        EXPECT_FALSE(files.hasEntry(Root::Storage, "Main.swf"));
    }
    // Removing the link must have left its target outside the root.
    EXPECT_TRUE(fs::exists(bad.targetOf(root / "Main.swf")));
}

TEST_F(WholeFileTest, listingAFolderRemovesTheTemporaryFilesOfKilledWrites) {
    // No write holds them: under this process's PID, a PID that is gone, and
    // one that a live process has (1), as a PID given again would be. A
    // write under way holds its file (AtomicFileTest).
    const std::string ours = ".VerCon.data.tmp-" + std::to_string(::getpid()) + "-7";
    const std::string gone = ".a.bin.tmp-999999999-0";
    const std::string reused = ".b.bin.tmp-1-0";
    for (const auto& name : {ours, gone, reused}) std::ofstream(root / name, std::ios::binary) << "half";
    std::ofstream(root / "VerCon.data", std::ios::binary) << "whole";
    // The empty name lists the root itself. The sweep is part of listing; no other call starts it.
    ASSERT_TRUE(files.list(Root::Storage, ""));
    EXPECT_FALSE(fs::exists(root / ours));
    EXPECT_FALSE(fs::exists(root / gone));
    EXPECT_FALSE(fs::exists(root / reused));
    // The first temporary file carries this file's name, so the sweep must not take the finished
    // file along with it.
    EXPECT_TRUE(fs::exists(root / "VerCon.data"));
}

}  // namespace
}  // namespace pf::io
