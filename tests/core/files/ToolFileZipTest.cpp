// Unpacking zip archives into app storage: progress before every entry,
// unreadable and hostile archives, and retried writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FilesFixture.h"
#include "core/tools/Tool_File.h"
#include "platform/dyn/Fn.h"
#include "support/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;
using pf::test::ZipBuilder;

// Feeds archives built in memory to Tool_File::onZipF and checks both what its callback is told
// and what is left on disk. The callback's values land in `told`, where numbers are progress
// fractions and a boolean is the final answer. The work runs as the runtime is stepped, so a test
// starts an unpack, steps until answered() holds and only then looks at the storage folder. A test
// that unpacks more than once clears `told` in between, or the old answer would end the next wait
// at once.
class ToolFileZipTest : public FilesFixture {
protected:
    void unpack(const ZipBuilder& zip, std::string_view folder = "h5/page") {
        Tool_File::onZipF(bytesValue(toText(zip.bytes())), folder,
                          pf::Value(pf::Fn::make([this](const pf::Value& v) { told.push_back(v); })));
    }
    // Copies by iterator range, so zero bytes inside the archive survive; building from a C string
    // would stop at the first one.
    static std::string toText(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
    // Looks at the last value only, so a progress number that came after the answer would make
    // this false again.
    bool answered() const { return !told.empty() && told.back().isBoolean(); }
    std::vector<double> fractions() const {
        std::vector<double> out;
        for (const auto& v : told)
            if (v.isNumber()) out.push_back(v.toNumber());
        return out;
    }

    std::vector<pf::Value> told;
};

TEST_F(ToolFileZipTest, progressComesBeforeEveryEntryAndTheAnswerLast) {
    unpack(ZipBuilder().file("index.html", "<html>").folder("js/").file("js/app.js", "run()"));
    EXPECT_TRUE(told.empty());  // nothing before the next frame
    ASSERT_TRUE(stepUntil([&] { return answered(); }));

    // The folder entry counts too: three entries give 0/3, 1/3 and 2/3. The fraction is told
    // before an entry is handled, so 1 never appears.
    EXPECT_EQ(fractions(), (std::vector<double>{0.0, 1.0 / 3, 2.0 / 3}));
    EXPECT_EQ(told.back(), pf::Value(true));
    EXPECT_EQ(told.size(), 4u);
    EXPECT_EQ(tmp.read("storage/h5/page/index.html"), "<html>");
    EXPECT_EQ(tmp.read("storage/h5/page/js/app.js"), "run()");
    EXPECT_TRUE(Tool_File::have文件("h5/page/js/app.js", false, true));
}

TEST_F(ToolFileZipTest, emptyArchiveAnswersTrueAtOnce) {
    // The smallest archive: an end record with no entries.
    unpack(ZipBuilder());
    ASSERT_TRUE(stepUntil([&] { return answered(); }));
    // Comparing the whole list also shows that no fraction was told, as there is no entry to
    // precede.
    EXPECT_EQ(told, (std::vector<pf::Value>{true}));
}

TEST_F(ToolFileZipTest, unreadableArchiveDeletesTheTargetFolderAndAnswersFalse) {
    tmp.write("storage/h5/page/old.html", "old");
    Tool_File::onZipF(bytesValue("this is no zip"), "h5/page",
                      pf::Value(pf::Fn::make([this](const pf::Value& v) { told.push_back(v); })));
    ASSERT_TRUE(stepUntil([&] { return answered(); }));
    EXPECT_EQ(told, (std::vector<pf::Value>{false}));
    EXPECT_FALSE(fs::exists(storageDir / "h5/page"));
    // Only the target folder is removed; its parent stays.
    EXPECT_TRUE(fs::exists(storageDir / "h5"));
}

TEST_F(ToolFileZipTest, hostileEntryFailsTheUnpackBeforeAnythingIsWritten) {
    // Sits where "../../VerCon.data" leads from h5/page, so an entry that got out would overwrite
    // this text.
    tmp.write("storage/VerCon.data", "version map");
    const struct {
        const char* what;
        ZipBuilder zip;
    } cases[] = {
        {"parent", ZipBuilder().file("ok.html", "ok").file("../../VerCon.data", "evil")},
        {"nested parent", ZipBuilder().file("ok.html", "ok").file("a/../../x", "evil")},
        {"absolute", ZipBuilder().file("ok.html", "ok").file("/etc/x", "evil")},
        {"backslash", ZipBuilder().file("ok.html", "ok").file("..\\..\\VerCon.data", "evil")},
        {"link", ZipBuilder().file("ok.html", "ok").link("up", "../..")},
    };
    for (const auto& c : cases) {
        told.clear();
        // Written anew in each round, because the refused archive before it removed the folder.
        // Without it the check that the folder is gone would prove nothing.
        tmp.write("storage/h5/page/old.html", "old");
        unpack(c.zip);
        ASSERT_TRUE(stepUntil([&] { return answered(); })) << c.what;
        // A lone false shows that the names are checked up front: handling entry by entry would
        // have told 0.0 for the harmless ok.html first.
        EXPECT_EQ(told, (std::vector<pf::Value>{false})) << c.what;
        EXPECT_FALSE(fs::exists(storageDir / "h5/page")) << c.what;
        EXPECT_EQ(tmp.read("storage/VerCon.data"), "version map") << c.what;
    }

    told.clear();
    // Here the entry is harmless and the target folder itself leads out of storage.
    unpack(ZipBuilder().file("ok.html", "ok"), "../outside");
    ASSERT_TRUE(stepUntil([&] { return answered(); }));
    EXPECT_EQ(told, (std::vector<pf::Value>{false}));
    EXPECT_FALSE(fs::exists(tmp / "outside"));
}

TEST_F(ToolFileZipTest, threeFailedWritesAreRetriedAndTheFourthEndsTheUnpack) {
    // A file where the entry needs a folder makes its write fail until it goes.
    tmp.write("storage/h5/page/js", "in the way");
    unpack(ZipBuilder().file("index.html", "<html>").file("js/app.js", "run()"));
    // The second of two entries is announced as 1/2, again at each try, so counting 0.5 counts the
    // tries begun. The value is exact in binary, which makes the plain comparison sound.
    auto failuresOfSecond = [&] {
        const auto f = fractions();
        return std::count(f.begin(), f.end(), 0.5);
    };
    ASSERT_TRUE(stepUntil([&] { return failuresOfSecond() == 3; }));
    runtime().step();  // the third retry fails too: that was the 4th write error
    ASSERT_TRUE(answered());
    EXPECT_EQ(told.back(), pf::Value(false));
    EXPECT_EQ(fractions(), (std::vector<double>{0.0, 0.5, 0.5, 0.5, 0.5}));
    EXPECT_EQ(tmp.read("storage/h5/page/index.html"), "<html>");  // written entries stay

    told.clear();
    // The file in the way is still there, since failed writes do not clear the target folder, so
    // this run meets the same obstacle.
    unpack(ZipBuilder().file("index.html", "<html>").file("js/app.js", "run()"));
    ASSERT_TRUE(stepUntil([&] { return failuresOfSecond() == 3; }));
    fs::remove(storageDir / "h5/page/js");  // the disk recovers before the last try
    ASSERT_TRUE(stepUntil([&] { return answered(); }));
    EXPECT_EQ(told.back(), pf::Value(true));
    EXPECT_EQ(tmp.read("storage/h5/page/js/app.js"), "run()");
}

}  // namespace
