// Owner groups on the bus: delivery in order of addition with the group's
// argument rule, callback objects, queued changes during a delivery, replies,
// and teardown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestFixture.h"
#include "core/MyEventManagerOne.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ScriptError.h"

namespace {

using pf::Fn;
using pf::Value;

// Exercises MyEventManagerOne, which gathers the listeners of one owner so that they can be torn
// down together, while the events themselves travel over the shared bus. SetUp starts the frame
// loop because the group's constructor raises a ScriptError without it. The tests add functions to
// a group, dispatch through it and compare what was heard, or ask bus() how many receivers are
// left. Each group is ended with destroyF, which takes its receivers off the bus.
class MyEventManagerOneTest : public CoreTestFixture {
protected:
    void SetUp() override {
        // This override replaces the fixture's own SetUp, which therefore has to be called
        // explicitly, and before the loop is started.
        CoreTestFixture::SetUp();
        startLoop();
    }
};

std::string describe(std::span<const Value> args) {
    // The brackets make the number of arguments visible: "()" is a call without any, "(null)" a
    // call with one null.
    std::string s = "(";
    for (std::size_t i = 0; i < args.size(); ++i) s += (i ? "," : "") + args[i].toString();
    return s + ")";
}

TEST_F(MyEventManagerOneTest, groupListenersHearWhatIsPresentOfBoundAndEventValue) {
    struct Case {
        int params;
        Value bound;
        Value event;
        std::string expected;
    };
    const Value none = Value::null();
    // Values that are not null move up to the front, bound before event, and missing places are
    // filled with undefined: for two parameters, no bound value and "E" give (E,undefined). A
    // single parameter with neither value gets null instead.
    const Case cases[] = {
        {2, Value("B"), Value("E"), "(B,E)"}, {2, none, Value("E"), "(E,undefined)"},
        {2, Value("B"), none, "(B,undefined)"}, {1, none, none, "(null)"},
        {0, none, none, "()"},                {2, none, none, "(undefined,undefined)"},
    };
    for (const Case& c : cases) {
        MyEventManagerOne group;
        std::string got;
        // The function takes the raw argument list and is given its parameter count separately, so
        // one lambda serves all the cases.
        group.addListenerF("e", Value(Fn([&](std::span<const Value> args) {
                               got = describe(args);
                               return Value();
                           }, c.params)),
                           c.bound);
        group.dispatchF("e", c.event);
        group.destroyF();
        EXPECT_EQ(got, c.expected) << c.params << " params, bound " << c.bound.toString();
    }
}

TEST_F(MyEventManagerOneTest, sameFunctionTwiceGivesTwoEntriesAndTwoCalls) {
    MyEventManagerOne group;
    int calls = 0;
    Value f(Fn::make([&] { ++calls; }));
    group.addListenerF("e", f);
    // The group keeps every addition as its own entry, unlike the bus, which keeps one
    // registration per function.
    group.addListenerF("e", f);
    group.dispatchF("e");
    EXPECT_EQ(calls, 2);
    // One receiver on the bus stands for the whole group.
    EXPECT_EQ(bus().haveListener("e"), 1);
    // One removal takes both entries, and the group's receiver leaves the bus with the last of
    // them.
    group.removeListenerF("e", f);
    EXPECT_EQ(bus().haveListener("e"), 0);
    group.destroyF();
}

TEST_F(MyEventManagerOneTest, callbackObjectAnswersThroughRunWith) {
    MyEventManagerOne group;
    Value received;
    Value callback = Value::object({{"runWith", Value(Fn::make([&](const Value& args) { received = args; }))}});
    group.addListenerF("e", callback, Value("B"));
    group.dispatchF("e", Value(3));
    // runWith gets one array holding the bound value and then the event value.
    EXPECT_TRUE(deepEquals(received, Value::array({Value("B"), Value(3)})));
    group.destroyF();
}

TEST_F(MyEventManagerOneTest, onceEntryHearsOnceAndTheLastOneTakesTheReceiverOff) {
    MyEventManagerOne group;
    int calls = 0;
    // The null stands for no bound value; it is needed to reach the last argument, which makes the
    // entry a once entry.
    group.addListenerF("e", Value(Fn::make([&] { ++calls; })), Value::null(), true);
    group.dispatchF("e");
    group.dispatchF("e");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(group.haveListener("e"));
    group.destroyF();
}

TEST_F(MyEventManagerOneTest, changesDuringDeliveryWaitForItsEnd) {
    MyEventManagerOne group;
    std::vector<std::string> heard;
    Value second(Fn::make([&] { heard.push_back("second"); }));
    Value added(Fn::make([&] { heard.push_back("added"); }));
    // Both requests are made while the entries are being walked, so the first delivery still
    // reaches second and does not yet reach added.
    group.addListenerF("e", Value(Fn::make([&] {
        heard.push_back("first");
        group.removeListenerF("e", second);
        group.addListenerF("e", added);
    })));
    group.addListenerF("e", second);
    group.dispatchF("e");
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    // In this delivery first queues added once more. As the group keeps double entries, a third
    // dispatch would call it twice.
    group.dispatchF("e");
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "first", "added"}));
    group.destroyF();
}

TEST_F(MyEventManagerOneTest, haveListenerAnswersForTheWholeBus) {
    MyEventManagerOne mine;
    MyEventManagerOne other;
    other.addListenerF("e", Value(Fn::make([] {})));
    // mine has no entries of its own; the answer comes from the receiver that other has on the
    // shared bus.
    EXPECT_TRUE(mine.haveListener("e"));
    other.destroyF();
    EXPECT_FALSE(mine.haveListener("e"));
    mine.destroyF();
}

TEST_F(MyEventManagerOneTest, replyReachesTheSendersCallbackOnce) {
    MyEventManagerOne sender;
    MyEventManagerOne handler;
    std::vector<Value> replies;
    // The answer goes out under the same name with kReplySuffix appended, which is the name the
    // sender listens to below.
    handler.addListenerF("问", Value(Fn::make([&](const Value& v) { handler.replayDispath("问", v.toNumber() * 2); })));

    sender.addListenerF(std::string("问") + MyEventManagerOne::kReplySuffix,
                        Value(Fn::make([&](const Value& v) { replies.push_back(v); })), Value::null(), true);
    sender.dispatchF("问", Value(21));
    // This is answered with 2, but the once entry was used up by the first reply, 21 * 2 = 42.
    sender.dispatchF("问", Value(1));

    EXPECT_EQ(replies, std::vector<Value>{Value(42)});
    sender.destroyF();
    handler.destroyF();
}

TEST_F(MyEventManagerOneTest, removingAllOfANameOnTheBusAlsoSilencesGroups) {
    MyEventManagerOne group;
    int calls = 0;
    group.addListenerF("e", Value(Fn::make([&] { ++calls; })));
    // A group's dispatch goes through the bus, so once its receiver is removed there, its entries
    // are no longer reached.
    bus().removeListenF("e");
    group.dispatchF("e");
    EXPECT_EQ(calls, 0);
    group.destroyF();
}

TEST_F(MyEventManagerOneTest, destroyTakesReceiversOffAndTearsDownBoundValues) {
    MyEventManagerOne group;
    Value bound = Value::array({Value(1), Value(2)});
    group.addListenerF("a", Value(Fn::make([] {})), bound);
    group.addListenerF("b", Value(Fn::make([] {})));
    group.destroyF();
    EXPECT_EQ(bus().haveListener("a"), 0);
    EXPECT_EQ(bus().haveListener("b"), 0);
    // The array is shared with the group, not copied, and destroyF empties it. A caller must not
    // bind an array that it still needs after the group's end.
    EXPECT_EQ(bound.length(), 0u);
}

TEST_F(MyEventManagerOneTest, creationWithoutFrameLoopRaisesAndLateOperationsAreIgnored) {
    auto group = std::make_unique<MyEventManagerOne>();
    group->addListenerF("e", Value(Fn::make([] {})));
    // The group was created while the loop was alive and now outlives it.
    MainManager::getInstence().destroyF();
    EXPECT_THROW(MyEventManagerOne(), pf::ScriptError);
    // From here on adding and dispatching do nothing and raise nothing, and the query answers
    // false. Only creating a new group is an error.
    group->addListenerF("e", Value(Fn::make([] {})));
    group->dispatchF("e");
    EXPECT_FALSE(group->haveListener("e"));
    group->destroyF();
}

}  // namespace
