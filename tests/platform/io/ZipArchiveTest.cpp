// Zip archives from memory: archive order, folder entries, confined
// extraction and clean failure on damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/io/ZipArchive.h"
#include "support/TempDir.h"
#include "support/ZipBuilder.h"

namespace pf::io {
namespace {

namespace fs = std::filesystem;

// Checks ZipArchive on archives that ZipBuilder makes in memory: opening, reading by index or
// name, and extracting below a root folder. Damage to the archive's structure makes open fail,
// while damage to one entry lets it open and shows only in read or extractTo. After a refused
// extraction the tests list the whole temporary folder, as the return value alone would not show
// stray files.
std::string textOf(const std::optional<std::vector<std::uint8_t>>& b) {
    return b ? std::string(b->begin(), b->end()) : std::string("<none>");
}

// Gives paths relative to the folder, sorted because directory iteration has no fixed order. A
// folder that does not exist gives an empty list, so an extraction that never made its root counts
// as having written nothing.
std::vector<std::string> allNames(const fs::path& folder) {
    std::vector<std::string> out;
    if (!fs::exists(folder)) return out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out.push_back(fs::relative(e.path(), folder).string());
    std::sort(out.begin(), out.end());
    return out;
}

// The names are not in alphabetical order, with "a.txt" last, so a reader that sorted its entries
// would be caught. The folder counts as an entry, which makes four.
std::vector<std::uint8_t> sampleZip() {
    return pf::test::ZipBuilder()
        .file("index.html", "<html>")
        .folder("js/")
        .file("js/app.js", "run()")
        .file("a.txt", "first")
        .bytes();
}

TEST(ZipArchive, entriesKeepArchiveOrderAndFolderEntries) {
    auto zip = ZipArchive::open(sampleZip());
    ASSERT_TRUE(zip);
    // The number is the size of the content: "<html>" is 6 bytes, and a folder has 0.
    EXPECT_EQ(zip->entries(), (std::vector<ZipEntry>{{"index.html", 6, false},
                                                     {"js/", 0, true},
                                                     {"js/app.js", 5, false},
                                                     {"a.txt", 5, false}}));
    EXPECT_EQ(textOf(zip->read(2)), "run()");
    EXPECT_EQ(textOf(zip->read("a.txt")), "first");
    // The indexes run from 0 to 3, so 4 is the first one past the end. It gives an empty result,
    // as an unknown name does.
    EXPECT_FALSE(zip->read(4));
    EXPECT_FALSE(zip->read("missing"));
}

TEST(ZipArchive, archiveOutlivesTheBytesItWasOpenedFrom) {
    std::optional<ZipArchive> zip;
    {
        // These bytes are destroyed at the end of the block, so the archive must hold its own copy
        // to be read later.
        const auto bytes = sampleZip();
        zip = ZipArchive::open(bytes);
    }
    ASSERT_TRUE(zip);
    // Reading after a move shows that the archive does not depend on the address of the object it
    // was opened into.
    ZipArchive moved = std::move(*zip);
    EXPECT_EQ(textOf(moved.read("index.html")), "<html>");
}

TEST(ZipArchive, extractionWritesFilesAndFoldersWithProgressEndingAtOne) {
    pf::test::TempDir tmp;
    auto zip = ZipArchive::open(sampleZip());
    ASSERT_TRUE(zip);
    std::vector<double> progress;
    ASSERT_TRUE(zip->extractTo(tmp.path(), "h5/page", [&](double f) { progress.push_back(f); }));

    EXPECT_EQ(allNames(tmp / "h5/page"), (std::vector<std::string>{"a.txt", "index.html", "js", "js/app.js"}));
    EXPECT_EQ(tmp.read("h5/page/js/app.js"), "run()");
    // One call after each of the four entries, the folder included: 1/4, 2/4, 3/4, 4/4.
    EXPECT_EQ(progress, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
}

TEST(ZipArchive, extractionStraightIntoTheRootWorks) {
    pf::test::TempDir tmp;
    auto zip = ZipArchive::open(sampleZip());
    ASSERT_TRUE(zip);
    // An empty target means the root itself, and the root does not exist beforehand, so extraction
    // has to make it.
    ASSERT_TRUE(zip->extractTo(tmp / "root", ""));
    EXPECT_EQ(tmp.read("root/index.html"), "<html>");
    EXPECT_EQ(tmp.read("root/js/app.js"), "run()");
}

TEST(ZipArchive, emptyArchiveExtractsAndReportsCompletion) {
    pf::test::TempDir tmp;
    auto zip = ZipArchive::open(pf::test::ZipBuilder().bytes());
    ASSERT_TRUE(zip);
    EXPECT_TRUE(zip->entries().empty());
    std::vector<double> progress;
    EXPECT_TRUE(zip->extractTo(tmp.path(), "out", [&](double f) { progress.push_back(f); }));
    // With no entries there is no share to work out, yet a caller waiting for 1.0 must still get
    // it, once.
    EXPECT_EQ(progress, (std::vector<double>{1.0}));
}

TEST(ZipArchive, oneHostileEntryFailsTheWholeExtractionAndWritesNothing) {
    const char* hostile[] = {"../escape.txt", "ok/../../escape.txt", "/abs.txt", "a\\b.txt", "C:x.txt", "..", "."};
    for (const char* name : hostile) {
        pf::test::TempDir tmp;
        // Harmless entries come first, so a lazy check would already have written them.
        const auto bytes =
            pf::test::ZipBuilder().file("good.txt", "g").folder("dir/").file(name, "evil").bytes();
        // Opening accepts such names, so an open archive says nothing about them; extractTo is
        // where they are refused.
        auto zip = ZipArchive::open(bytes);
        ASSERT_TRUE(zip) << name;
        EXPECT_FALSE(zip->extractTo(tmp / "root", "h5/x")) << name;
        // Lists tmp and not only its root folder, so a file that landed beside the root would show
        // too.
        EXPECT_TRUE(allNames(tmp.path()).empty()) << name;
    }
}

TEST(ZipArchive, symbolicLinkEntryIsListedAsALinkAndFailsTheExtraction) {
    pf::test::TempDir tmp;
    const auto bytes = pf::test::ZipBuilder().file("good.txt", "g").link("up", "../../..").bytes();
    auto zip = ZipArchive::open(bytes);
    ASSERT_TRUE(zip);
    EXPECT_FALSE(zip->entries()[0].isLink);
    // The archive still opens and lists the link, so a caller can see it before extracting. One
    // link fails the whole extraction, "good.txt" included.
    EXPECT_TRUE(zip->entries()[1].isLink);
    EXPECT_FALSE(zip->extractTo(tmp / "root", "h5/x"));
    EXPECT_TRUE(allNames(tmp.path()).empty());
}

TEST(ZipArchive, hostileTargetFolderIsRefused) {
    pf::test::TempDir tmp;
    auto zip = ZipArchive::open(sampleZip());
    ASSERT_TRUE(zip);
    // The target folder goes through the same kind of check as the entry names: here every entry
    // is harmless and only the target climbs out.
    EXPECT_FALSE(zip->extractTo(tmp / "root", "../up"));
    EXPECT_TRUE(allNames(tmp.path()).empty());
}

TEST(ZipArchive, damagedInputFailsToOpen) {
    const auto good = sampleZip();
    // A zip keeps its directory and end record at the end, so half an archive has lost both, and
    // cutting 4 bytes already spoils the end record.
    const std::vector<std::vector<std::uint8_t>> damaged = {
        {},
        {'P', 'K'},
        std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
        std::vector<std::uint8_t>(good.begin(), good.end() - 4),
        std::vector<std::uint8_t>(200, 0xAB),
    };
    for (const auto& bytes : damaged) EXPECT_FALSE(ZipArchive::open(bytes)) << bytes.size();
}

TEST(ZipArchive, entryWithBadChecksumFailsItsReadAndTheExtraction) {
    auto bytes = pf::test::ZipBuilder().file("a.txt", "fine").file("b.txt", "CORRUPT-ME").bytes();
    const std::string needle = "CORRUPT-ME";
    // Finds the text as it stands in the archive, which works only while the builder stores
    // content uncompressed; the assertion below stops the test if that changes. Replacing one byte
    // keeps every size and offset valid, so only the checksum disagrees.
    auto at = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
    ASSERT_NE(at, bytes.end());
    *at = 'X';

    auto zip = ZipArchive::open(bytes);
    ASSERT_TRUE(zip);
    EXPECT_EQ(textOf(zip->read("a.txt")), "fine");
    EXPECT_FALSE(zip->read("b.txt"));
    pf::test::TempDir tmp;
    EXPECT_FALSE(zip->extractTo(tmp.path(), "out"));
    // The bad entry must not be left on disk. Nothing is asked about "a.txt", as a checksum shows
    // only when its entry is read, unlike a bad name.
    EXPECT_FALSE(fs::exists(tmp / "out/b.txt"));
}

TEST(ZipArchive, centralDirectoryPointingOutOfTheDataFailsCleanly) {
    auto bytes = pf::test::ZipBuilder().file("a.txt", "data").bytes();
    // The local-header offset is the last 4 bytes before the name in the
    // central record: point it far past the end.
    const std::string name = "a.txt";
    // The name stands twice, in the local header and later in the central record, so the last
    // match is the one wanted.
    auto central = std::find_end(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(central, bytes.end());
    // Four bytes of 0x7F make an offset of over two billion, far beyond this tiny archive.
    std::fill(central - 4, central, 0x7F);

    // The directory itself is intact, so the archive opens; the entry cannot
    // be read.
    auto zip = ZipArchive::open(bytes);
    ASSERT_TRUE(zip);
    EXPECT_FALSE(zip->read(0));
    pf::test::TempDir tmp;
    EXPECT_FALSE(zip->extractTo(tmp.path(), "out"));
}

}  // namespace
}  // namespace pf::io
