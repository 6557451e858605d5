// Asynchronous reads and listings: answered on a later frame from the Poll
// phase, never synchronously, and never once cancelled.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/io/Files.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/TempDir.h"

namespace pf::io {
namespace {

// Each test places requests, steps the runtime by whole frames and compares the log, whose entries
// read tag@frame:content. The virtual clock keeps the frame numbers predictable. The runtime is
// declared before files, which is built with it.
class FilesAsyncTest : public ::testing::Test {
protected:
    pf::test::TempDir tmp;
    Runtime rt{std::make_shared<VirtualClock>()};
    Files files{Roots(tmp / "app", tmp / "storage"), rt};
    std::vector<std::string> log;

    // Records what arrived and in which frame.
    Files::ReadCallback note(std::string tag) {
        // The tag is copied because the callback runs after note has returned. The frame number is
        // read when the answer comes, not when it was asked for, and a failed read logs "null" so
        // that it differs from an empty file.
        return [this, tag](std::optional<Files::Bytes> b) {
            log.push_back(tag + "@" + std::to_string(rt.frameCount()) + ":" +
                          (b ? std::string(b->begin(), b->end()) : std::string("null")));
        };
    }
};

TEST_F(FilesAsyncTest, readIsAnsweredInTheNextFrameNotSynchronously) {
    tmp.write("app/assets/a.txt", "A");
    files.readAsync(Root::Application, "assets/a.txt", note("a"));
    EXPECT_TRUE(log.empty());
    rt.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a@1:A"}));
    // An answered request no longer counts as pending.
    EXPECT_EQ(files.pendingRequests(), 0u);
}

TEST_F(FilesAsyncTest, readAskedDuringAFrameIsAnsweredInTheFollowingFrame) {
    tmp.write("app/x", "X");
    rt.addHook(Phase::EnterFrame, [&] {
        // The read is asked inside frame 2, so two steps leave the log empty and the answer comes
        // in frame 3.
        if (rt.frameCount() == 2) files.readAsync(Root::Application, "x", note("x"));
    });
    rt.step(2);
    EXPECT_TRUE(log.empty());
    rt.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"x@3:X"}));
}

TEST_F(FilesAsyncTest, readAskedInsideAnAnswerWaitsForTheNextFrame) {
    tmp.write("app/x", "X");
    files.readAsync(Root::Application, "x", [&](std::optional<Files::Bytes>) {
        log.push_back("first@" + std::to_string(rt.frameCount()));
        // A request added while answers are being handed out must not join the same round: the
        // outer answer comes in frame 1 and this one in frame 2.
        files.readAsync(Root::Application, "x", note("second"));
    });
    rt.step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first@1", "second@2:X"}));
}

TEST_F(FilesAsyncTest, failuresArriveAsNullOnTheNextFrameToo) {
    files.readAsync(Root::Storage, "missing", note("missing"));
    // A path that leaves the root fails like a missing file, with null on the next frame, and the
    // answers keep the order of the requests.
    files.readAsync(Root::Storage, "../escape", note("escape"));
    EXPECT_TRUE(log.empty());
    rt.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"missing@1:null", "escape@1:null"}));
}

TEST_F(FilesAsyncTest, cancelledReadIsNeverAnswered) {
    tmp.write("app/a", "A");
    tmp.write("app/b", "B");
    const RequestId a = files.readAsync(Root::Application, "a", note("a"));
    files.readAsync(Root::Application, "b", note("b"));
    EXPECT_TRUE(files.cancel(a));
    // The first cancel removed the request, so a second one finds nothing and returns false.
    EXPECT_FALSE(files.cancel(a));
    rt.step(5);
    EXPECT_EQ(log, (std::vector<std::string>{"b@1:B"}));
}

TEST_F(FilesAsyncTest, readCancelledByAnEarlierAnswerInTheSamePollIsNeverAnswered) {
    tmp.write("app/a", "A");
    // Declared before the first read because its callback captures it by reference; the value is
    // set by the second read, before the step that runs the callback.
    RequestId victim{};
    files.readAsync(Root::Application, "a", [&](std::optional<Files::Bytes>) {
        log.push_back("killer");
        // Both reads are due in the same poll, yet the later one can still be cancelled until its
        // own answer is given.
        EXPECT_TRUE(files.cancel(victim));
    });
    victim = files.readAsync(Root::Application, "a", note("victim"));
    rt.step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"killer"}));
}

TEST_F(FilesAsyncTest, answersCanAlreadyBeInTheirFirstFrameWhenInputHooksRun) {
    tmp.write("app/a", "A");
    // The answer arrives in Poll, after Input and before the timers.
    rt.addHook(Phase::Input, [&] { log.push_back("input"); });
    rt.setTimeout(0, [&] { log.push_back("timer"); });
    files.readAsync(Root::Application, "a", note("a"));
    rt.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"input", "a@1:A", "timer"}));
}

TEST_F(FilesAsyncTest, listingIsAnsweredOnTheNextFrameSorted) {
    // Written in reverse order so that the sorted result shows; the false in each expected entry
    // marks a file, not a folder.
    tmp.write("storage/d/b", "");
    tmp.write("storage/d/a", "");
    std::optional<Files::Listing> got;
    int calls = 0;
    files.listAsync(Root::Storage, "d", [&](std::optional<Files::Listing> l) {
        ++calls;
        got = std::move(l);
    });
    EXPECT_EQ(calls, 0);
    rt.step(1);
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, (Files::Listing{{"a", false}, {"b", false}}));
}

TEST_F(FilesAsyncTest, requestsSurviveARuntimeReset) {
    tmp.write("app/a", "A");
    files.readAsync(Root::Application, "a", note("lost-hook"));
    // The reset comes between the two requests; the earlier one must still be answered, in order,
    // in the first frame afterwards.
    rt.reset(std::make_shared<VirtualClock>());
    files.readAsync(Root::Application, "a", note("after"));
    rt.step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"lost-hook@1:A", "after@1:A"}));
}

}  // namespace
}  // namespace pf::io
