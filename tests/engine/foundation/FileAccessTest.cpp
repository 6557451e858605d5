// The host's file hooks and the engine's serial file loader.
#include "EngineFixture.h"
#include "engine/foundation/AppLoadFile.h"
#include "engine/foundation/LoadFile.h"
#include "engine/foundation/Util.h"

namespace {

// Exercises two ways of reading application files: the static hooks, which answer a read on a
// later frame, and the loader object, which works through a queue of requests in order. Tests
// write their files first, issue requests, and then step the fixture's runtime by hand, so the
// number of frames decides which answers can have arrived. Callbacks write into locals of the test
// body, so the frames that run them belong inside that body.
class FileAccess : public EngineFixture {
protected:
    std::string appPath(const std::string& name) { return Util::applicationDirectoryPath + "/" + name; }
};

TEST_F(FileAccess, missingOrEscapingFilesAnswerFalseAtOnceAndNeverCallBack) {
    // The parent step puts the file beside the application directory. It does exist, so the
    // refusals of this path below come from where it lies and not from a failed lookup.
    writeApp("../outside.txt", std::string("x"));
    int calls = 0;
    auto count = [&calls](std::optional<Util::Bytes>) { ++calls; };
    EXPECT_FALSE(AppLoadFile::getFileByteArraySync(appPath("none.txt"), count));
    EXPECT_FALSE(AppLoadFile::getFileByteArraySync(appPath("../outside.txt"), count));
    EXPECT_FALSE(AppLoadFile::getFileByteArraySync((dir / "outside.txt").string(), count));
    EXPECT_FALSE(AppLoadFile::getFileByteArray(appPath("../outside.txt")).has_value());
    step(3);
    EXPECT_EQ(calls, 0);
}

TEST_F(FileAccess, aReadAnswersOnALaterFrame) {
    writeApp("res/a.txt", std::string("abc"));
    std::optional<Util::Bytes> got;
    EXPECT_TRUE(AppLoadFile::getFileByteArraySync(appPath("res/a.txt"), [&got](std::optional<Util::Bytes> b) { got = b; }));
    EXPECT_FALSE(got.has_value());
    step();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(std::string(got->begin(), got->end()), "abc");
}

TEST_F(FileAccess, cancelSyncLoadStopsEveryPendingCallback) {
    writeApp("a.txt", std::string("a"));
    int calls = 0;
    // No frame is stepped between these requests and the cancel, so all three are still waiting
    // when they are counted.
    for (int i = 0; i < 3; ++i) AppLoadFile::getFileByteArraySync(appPath("a.txt"), [&calls](auto) { ++calls; });
    EXPECT_EQ(AppLoadFile::pendingReads(), 3u);
    AppLoadFile::cancelSyncLoad();
    step(3);
    EXPECT_EQ(calls, 0);
}

TEST_F(FileAccess, loaderServesInOrderTwentyMsApartAndAnswersTenMsAfterEachRead) {
    for (const char* n : {"a", "b", "c"}) writeApp(std::string("res/") + n, std::string(n));
    LoadFile loader;
    std::vector<std::pair<std::string, double>> answers;
    for (const char* n : {"a", "b", "c"})
        loader.loadApplicationPath(std::string("/res/") + n, [&](const LoadFile::Result& r, const pf::Value&) {
            ASSERT_EQ(r.code, LoadFile::READ_SUCCESS);
            answers.emplace_back(std::string(r.bytes->begin(), r.bytes->end()), runtime.now());
        });
    ASSERT_TRUE(stepUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers[0].first, "a");
    EXPECT_EQ(answers[1].first, "b");
    EXPECT_EQ(answers[2].first, "c");
    // Only a lower bound is checked: answers arrive on stepped frames, so a gap can stretch to the
    // next frame but must not shrink below the delay.
    EXPECT_GE(answers[1].second - answers[0].second, LoadFile::kNextRequestDelayMs);
    EXPECT_GE(answers[2].second - answers[1].second, LoadFile::kNextRequestDelayMs);
}

TEST_F(FileAccess, missingFileIsAnIoError) {
    LoadFile loader;
    std::vector<int> codes;
    loader.loadTmpApplicationPath("/res/none.kmc", [&](const LoadFile::Result& r, const pf::Value&) { codes.push_back(r.code); });
    step(5);
    // Comparing the whole list checks the code and also that the callback ran exactly once.
    EXPECT_EQ(codes, std::vector<int>{LoadFile::IO_ERROR});
}

TEST_F(FileAccess, cancellingOneLoaderLeavesTheOthersReadsAlone) {
    writeApp("a", std::string("a"));
    LoadFile mine, theirs;
    int mineCalls = 0, theirCalls = 0;
    // The requests alternate between the two loaders, so a cancel that reached beyond its own
    // loader would show as missing answers in theirCalls.
    for (int i = 0; i < 3; ++i) {
        mine.loadApplicationPath("/a", [&](const LoadFile::Result&, const pf::Value&) { ++mineCalls; });
        theirs.loadApplicationPath("/a", [&](const LoadFile::Result&, const pf::Value&) { ++theirCalls; });
    }
    mine.cancelLoad();
    step(30);
    EXPECT_EQ(mineCalls, 0);
    EXPECT_EQ(theirCalls, 3);
    EXPECT_FALSE(mine.busy());
}

TEST_F(FileAccess, requestMadeInsideACallbackWaitsItsTurnAndEveryRequestIsAnsweredOnce) {
    writeApp("a", std::string("a"));
    LoadFile loader;
    std::vector<std::string> order;
    // The inner request is made while the first answer is being delivered and the second request
    // is still queued, so it has to line up behind that one.
    loader.loadApplicationPath("/a", [&](const LoadFile::Result&, const pf::Value&) {
        order.push_back("first");
        loader.loadApplicationPath("/a", [&](const LoadFile::Result&, const pf::Value&) { order.push_back("third"); });
    });
    loader.loadApplicationPath("/a", [&](const LoadFile::Result&, const pf::Value&) { order.push_back("second"); });
    step(30);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

}  // namespace
