// The event bus: arguments by declared parameter count, re-entrance through
// the queue, once listeners, removal of a whole name, and a listener's error.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/MyEventManager.h"
#include "platform/dyn/ScriptError.h"

namespace {

using pf::Fn;
using pf::Value;

// Checks MyEventManager on its own, without a frame loop or a stage; each test gets a new bus and
// an empty heard list. While the bus is calling listeners it is in a dispatching state, and
// additions, removals and dispatches asked for by a listener wait in a queue. They are carried out
// in order once the current delivery is over. The order of the names in heard therefore shows when
// each request took effect.
class MyEventManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<MyEventManager> bus = std::make_shared<MyEventManager>();
    std::vector<std::string> heard;

    // The name is copied into the function, but heard is reached through this. A test that wants
    // to remove the listener later has to keep the returned Fn.
    Fn note(std::string name) {
        return Fn::make([this, name] { heard.push_back(name); });
    }
};

// What each kind of listener receives, as the text of its arguments.
std::string describe(std::span<const Value> args) {
    // The text shows the number of arguments as well as their values, so a missing argument and a
    // null differ: "()" against "(null)".
    std::string s = "(";
    for (std::size_t i = 0; i < args.size(); ++i) s += (i ? "," : "") + args[i].toString();
    return s + ")";
}

TEST_F(MyEventManagerTest, listenersHearArgumentsByTheirParameterCount) {
    struct Case {
        int params;
        bool variadic;
        Value bound;
        Value event;
        std::string expected;
    };
    const Value none = Value::null();
    // A variadic listener gets just the values that are not null. One parameter gets the bound
    // value or, if that is null, the event value. Two parameters keep their places, with null in
    // the empty one, so no bound value and "E" give (null,E). 0 and false are passed on as they
    // are.
    const Case cases[] = {
        {0, true, none, none, "()"},
        {0, true, Value("B"), none, "(B)"},
        {0, true, none, Value("E"), "(E)"},
        {0, true, Value("B"), Value("E"), "(B,E)"},
        {1, false, Value("B"), Value("E"), "(B)"},
        {1, false, none, Value("E"), "(E)"},
        {1, false, none, none, "(null)"},
        {2, false, Value("B"), none, "(B,null)"},
        {2, false, none, Value("E"), "(null,E)"},
        {2, false, Value(0), Value(false), "(0,false)"},
    };
    for (const Case& c : cases) {
        std::string got;
        // The parameter count and the variadic flag are given explicitly, because the lambda's own
        // signature is the same in each case.
        Fn listener([&](std::span<const Value> args) {
            got = describe(args);
            return Value();
        }, c.params, c.variadic);
        bus->addListenF("e", listener, c.bound);
        bus->dispatchF("e", c.event);
        // The listener holds got by reference, and got ends with this round, so it must be off the
        // bus before the next case.
        bus->removeListenF("e", listener);
        EXPECT_EQ(got, c.expected) << c.params << " params, bound " << c.bound.toString();
    }
}

TEST_F(MyEventManagerTest, listenerOfThreeParametersRaisesTooManyParameters) {
    // Adding such a listener is accepted; the parameter count is checked when it is to be called.
    bus->addListenF("e", Fn::make([](Value, Value, Value) {}));
    try {
        bus->dispatchF("e");
        FAIL() << "no error";
    } catch (const pf::ScriptError& e) {
        EXPECT_STREQ(e.what(), "过多的参数");
    }
    // The bus left its dispatching state: a registration applies at once.
    bus->addListenF("f", note("f"));
    EXPECT_EQ(bus->haveListener("f"), 1);
}

TEST_F(MyEventManagerTest, listenerRemovedDuringDispatchIsStillCalledOnceInIt) {
    Fn second = note("second");
    bus->addListenF("e", Fn::make([&] {
        heard.push_back("first");
        // The removal waits for the end of this delivery, so second is still called now and is
        // missing from the next one.
        bus->removeListenF("e", second);
    }));
    bus->addListenF("e", second);
    bus->dispatchF("e");
    bus->dispatchF("e");
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "first"}));
}

TEST_F(MyEventManagerTest, dispatchFromInsideAListenerRunsAfterTheCurrentOne) {
    int depth = 0;
    bus->addListenF("e", Fn::make([&](const Value& v) {
        heard.push_back("a" + v.toString());
        // Only the first call sends another event. Without the counter every delivery would queue
        // a further one and the dispatch would not end.
        if (depth++ == 0) bus->dispatchF("e", Value(2));
    }));
    bus->addListenF("e", Fn::make([&](const Value& v) { heard.push_back("b" + v.toString()); }));
    bus->dispatchF("e", Value(1));
    // A nested dispatch carried out at once would give a1, a2, b2, b1. The queue lets b hear 1
    // before anyone hears 2.
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
}

TEST_F(MyEventManagerTest, requestsQueuedDuringDispatchRunInOrderAroundANestedDispatch) {
    Fn late = note("late");
    bus->addListenF("e", Fn::make([&] {
        heard.push_back("e");
        // The order of these two requests decides the result: "f" is delivered first and late is
        // registered after it. The other way round, late would already hear this "f".
        bus->dispatchF("f");
        bus->addListenF("f", late);
    }));
    bus->addListenF("f", Fn::make([&] { heard.push_back("f"); }));
    bus->dispatchF("e");
    // The nested "f" ran before the queued registration behind it.
    EXPECT_EQ(heard, (std::vector<std::string>{"e", "f"}));
    bus->dispatchF("f");
    EXPECT_EQ(heard, (std::vector<std::string>{"e", "f", "f", "late"}));
}

TEST_F(MyEventManagerTest, sameFunctionTwiceGivesOneRegistrationWithTheLaterBoundValue) {
    std::vector<Value> got;
    Fn f = Fn::make([&](const Value& v) { got.push_back(v); });
    bus->addListenF("e", f, Value("first"));
    // The bus finds f already registered under this name and replaces its bound value instead of
    // adding an entry.
    bus->addListenF("e", f, Value("second"));
    EXPECT_EQ(bus->haveListener("e"), 1);
    bus->dispatchF("e");
    EXPECT_EQ(got, std::vector<Value>{Value("second")});
}

TEST_F(MyEventManagerTest, onceListenerAddedDuringDispatchHearsOnlyTheNextOne) {
    bool added = false;
    bus->addListenF("e", Fn::make([&] {
        // The flag keeps later dispatches from registering a new once listener each time.
        if (!added) bus->addListenF("e", note("once"), Value::null(), true);
        added = true;
    }));
    bus->dispatchF("e");
    EXPECT_TRUE(heard.empty());
    bus->dispatchF("e");
    bus->dispatchF("e");
    EXPECT_EQ(heard, std::vector<std::string>{"once"});
    // The one left is the adding listener; the once listener went away after the second dispatch.
    EXPECT_EQ(bus->haveListener("e"), 1);
}

TEST_F(MyEventManagerTest, removingWithoutAFunctionEmptiesTheName) {
    bus->addListenF("e", note("a"));
    bus->addListenF("e", note("b"));
    bus->addListenF("other", note("c"));
    // Without a function the removal covers the whole name and leaves other names as they are.
    bus->removeListenF("e");
    bus->dispatchF("e");
    EXPECT_EQ(bus->haveListener("e"), 0);
    EXPECT_EQ(bus->haveListener("other"), 1);
    EXPECT_TRUE(heard.empty());
}

TEST_F(MyEventManagerTest, destroyDuringDispatchStopsIt) {
    bus->addListenF("e", Fn::make([&] {
        heard.push_back("first");
        // Unlike additions and removals, this does not wait for the end of the delivery: second is
        // not called any more. The fixture's pointer keeps the bus object alive until dispatchF
        // has returned.
        bus->destroyF();
    }));
    bus->addListenF("e", note("second"));
    bus->dispatchF("e");
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
    EXPECT_EQ(bus->haveListener("e"), 0);
}

TEST_F(MyEventManagerTest, afterAListenerRaisesQueuedChangesApplyAndQueuedDispatchesAreDropped) {
    bus->addListenF("e", Fn::make([&] {
        // Two requests are waiting when the error is thrown. The addition is still carried out,
        // the dispatch of "f" is thrown away.
        bus->addListenF("g", note("g"));
        bus->dispatchF("f");
        throw pf::ScriptError("坏了");
    }));
    bus->addListenF("f", note("f"));
    // The listener's error comes out of dispatchF to the caller.
    EXPECT_THROW(bus->dispatchF("e"), pf::ScriptError);
    EXPECT_EQ(bus->haveListener("g"), 1);
    EXPECT_TRUE(heard.empty());
    bus->dispatchF("f");
    // A single "f" shows that the bus works again and that the dropped dispatch is not made up for
    // later.
    EXPECT_EQ(heard, std::vector<std::string>{"f"});
}

}  // namespace
