// The launcher's scripted input: what each flag's entries give on which
// frame, and the malformed entries refused with the flag's form.
#include <gtest/gtest.h>

#include "launcher/DesktopInput.h"
#include "platform/runtime/CommandLine.h"

namespace pf {
namespace {

using Kind = DesktopInput::Event::Kind;
using Event = DesktopInput::Event;

DesktopInput parse(std::vector<std::string> args) {
    std::string error;
    auto input = DesktopInput::fromOptions(CommandLine(std::move(args)), error);
    EXPECT_TRUE(input) << error;
    return input.value_or(DesktopInput());
}

TEST(DesktopInputTest, tapsDragsKeysAndShotsFallOnTheirFrames) {
    const DesktopInput input = parse({"--taps=10,20@5;30,40@5", "--drags=0,0>100,50@20", "--keys=back@7;text:昵称@9",
                                      "--shots=3,8", "--shot-prefix=/tmp/run-"});
    EXPECT_EQ(input.eventsAt(5), (std::vector<Event>{{Kind::Press, 10, 20, {}}, {Kind::Press, 30, 40, {}}}));
    EXPECT_EQ(input.eventsAt(6), (std::vector<Event>{{Kind::Release, 10, 20, {}}, {Kind::Release, 30, 40, {}}}));
    // A drag presses, moves in even steps over the frames after and releases at its end.
    EXPECT_EQ(input.eventsAt(20), (std::vector<Event>{{Kind::Press, 0, 0, {}}}));
    EXPECT_EQ(input.eventsAt(21), (std::vector<Event>{{Kind::Move, 10, 5, {}}}));
    EXPECT_EQ(input.eventsAt(20 + DesktopInput::kDragSteps), (std::vector<Event>{{Kind::Move, 100, 50, {}}}));
    EXPECT_EQ(input.eventsAt(21 + DesktopInput::kDragSteps), (std::vector<Event>{{Kind::Release, 100, 50, {}}}));
    EXPECT_EQ(input.eventsAt(7), (std::vector<Event>{{Kind::BackDown, 0, 0, {}}}));
    EXPECT_EQ(input.eventsAt(8), (std::vector<Event>{{Kind::BackUp, 0, 0, {}}}));
    EXPECT_EQ(input.eventsAt(9), (std::vector<Event>{{Kind::Text, 0, 0, "昵称"}}));
    EXPECT_TRUE(input.eventsAt(4).empty());
    EXPECT_EQ(input.shots(), (std::vector<std::uint64_t>{3, 8}));
    EXPECT_EQ(input.shotFile(8), "/tmp/run-8.png");
    // Typed text runs to the last "@": an "@" of its own stays in it.
    EXPECT_EQ(parse({"--keys=text:a@b@3"}).eventsAt(3), (std::vector<Event>{{Kind::Text, 0, 0, "a@b"}}));
    // A wait holds the text of the log line it waits for.
    EXPECT_EQ(parse({"--keys=wait:group:0已是最新@12"}).eventsAt(12),
              (std::vector<Event>{{Kind::Wait, 0, 0, "group:0已是最新"}}));
    // A screen wait holds the class name of the screen it waits for.
    EXPECT_EQ(parse({"--keys=scene:View_Home@30;back@30"}).eventsAt(30),
              (std::vector<Event>{{Kind::Scene, 0, 0, "View_Home"}, {Kind::BackDown, 0, 0, {}}}));
    EXPECT_TRUE(parse({}).empty());
}

TEST(DesktopInputTest, aMalformedEntryIsRefusedWithTheFlagsForm) {
    for (const char* arg : {"--taps=10,20", "--taps=10@3", "--taps=-1,2@3", "--taps=1,2@x", "--drags=1,2@3",
                            "--drags=1,2>3@4", "--keys=home@3", "--keys=text:@3", "--keys=wait:@3", "--keys=scene:@3", "--keys=back", "--shots=1,a",
                            "--taps=100001,2@3"}) {
        std::string error;
        EXPECT_FALSE(DesktopInput::fromOptions(CommandLine({arg}), error)) << arg;
        const std::string flag = std::string(arg).substr(0, std::string(arg).find('='));
        EXPECT_EQ(error.rfind(flag + " takes ", 0), 0u) << error;
    }
}

}  // namespace
}  // namespace pf
