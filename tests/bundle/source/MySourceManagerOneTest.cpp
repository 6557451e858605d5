// Per-screen groups: tuples counted once per group, and a screen switch
// that keeps what the next screen shares.
#include <gtest/gtest.h>

#include "SourceFixture.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/swf/Swf.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"

namespace {
// Parses a new list for each call. That matters because addSource changes the array it is given.
pf::Value list(std::string_view json) { return pf::Json::parseOrNull(json); }
}  // namespace

TEST_F(SourceFixture, screenSwitchKeepsTheSharedBundleLoaded) {
    writeApp("assets/X.txt", "x");
    writeBundle(false, "assets/Y", "Y");
    writeApp("assets/Z.txt", "z");
    auto a = MySourceManagerOne::make();
    bool aReady = false;
    // X is held by the first group alone and Y by both, so the switch below must free one and keep
    // the other.
    a->addSource(list(R"([["X","txt"],["Y","swf"]])"), pf::Value(pf::Fn::make([&] { aReady = true; })));
    ASSERT_TRUE(stepUntil([&] { return aReady; }));
    std::shared_ptr<Swf> y = sm().getSwf("Y");
    ASSERT_NE(y, nullptr);

    // destroyF just queues the group in waiteClear. Its claims are released when the next group
    // calls addSource.
    a->destroyF();
    EXPECT_TRUE(app().loaded("X"));  // nothing goes before the next screen claims
    auto b = MySourceManagerOne::make();
    bool bReady = false;
    b->addSource(list(R"([["Y","swf"],["Z","txt"]])"), pf::Value(pf::Fn::make([&] { bReady = true; })));
    // X goes within b's addSource call, as b does not ask for it. Y is counted twice for now, once
    // for each group; the old claim falls away when b is ready, so the count never touches zero in
    // between.
    EXPECT_FALSE(app().loaded("X"));
    EXPECT_EQ(app().count("Y"), 2);
    ASSERT_TRUE(stepUntil([&] { return bReady; }));
    EXPECT_EQ(app().count("Y"), 1);
    EXPECT_EQ(sm().getSwf("Y"), y);  // neither freed nor loaded again
    EXPECT_TRUE(app().loaded("Z"));
    EXPECT_TRUE(MySourceManagerOne::waiteClear.empty());
}

TEST_F(SourceFixture, groupCountsEqualTuplesOnceAndCallsBackAtOnceWhenItHoldsAll) {
    writeApp("assets/t.txt", "t");
    auto g = MySourceManagerOne::make();
    pf::Value first = list(R"([["t","txt"],["t","txt"],["t","txt"]])");
    bool ready = false;
    // Three equal tuples must make one claim: a single release would not balance three counts.
    g->addSource(first, pf::Value(pf::Fn::make([&] { ready = true; })));
    EXPECT_EQ(first.asArray()->length(), 1u);  // reduced in place
    ASSERT_TRUE(stepUntil([&] { return ready; }));
    EXPECT_EQ(app().count("t"), 1);
    bool again = false;
    g->addSource(list(R"([["t","txt"]])"), pf::Value(pf::Fn::make([&] { again = true; })));
    // The group already holds this tuple, so it calls back without a frame and without raising the
    // count.
    EXPECT_TRUE(again);  // within the call
    EXPECT_EQ(app().count("t"), 1);
}

TEST_F(SourceFixture, groupDestroyedWhileLoadingReleasesWhatItHadAsked) {
    writeBundle(false, "assets/Y", "Y");
    auto a = MySourceManagerOne::make();
    bool called = false;
    a->addSource(list(R"([["Y","swf"]])"), pf::Value(pf::Fn::make([&] { called = true; })));
    a->destroyF();
    // The second call must not queue the group again, which the size of 1 below checks.
    a->destroyF();
    EXPECT_EQ(MySourceManagerOne::waiteClear.size(), 1u);
    auto b = MySourceManagerOne::make();
    b->addSource(list("[]"));  // the next group's load performs the final release
    step(10);
    // The pending callback belongs to a destroyed group and must stay silent, even though frames
    // passed in which the load could end.
    EXPECT_FALSE(called);
    EXPECT_FALSE(app().loaded("Y"));  // not kept for the whole run
    EXPECT_EQ(app().count("Y"), 0);
}

TEST_F(SourceFixture, groupWithoutManagerCannotBeMade) {
    MySourceManager::destroyF();
    EXPECT_THROW(MySourceManagerOne::make(), std::exception);
    // Brings back the singleton that this test took away from the fixture.
    MySourceManager::getInstance();
}
