// The asset manager's cache: releases, hold rules and resets.
#include "EngineFixture.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"

namespace {

using pf::test::KmcBuilder;

// Checks when a loaded library leaves the asset manager's cache and when a release is merely
// counted. Tests write libraries to disk, load them through the queue, then call disposeLib,
// disposeCatchLib or disposeAll and ask getLibObj, where a nullish answer means the entry is gone.
// A held library stays and carries its deferred releases in disposeNum. The hold switches, the
// host hook and the plugin table are static state on Util, so they must be set before the release
// they are meant to affect.
class AssetCache : public EngineFixture {
protected:
    void loadAll(std::initializer_list<const char*> names, const char* folder = nullptr) {
        for (const char* n : names)
            assets().addLoad(n, folder ? pf::Value(folder) : pf::Value::null());
        bool done = false;
        // Progress 1 marks the end of the queue; the exact comparison holds because the last
        // report is 1 itself, not a rounded sum.
        assets().loadQueue([&](double p) { done = p == 1; });
        ASSERT_TRUE(stepUntil([&] { return done; }));
        settle();
    }
};

TEST_F(AssetCache, disposeLibReleasesTheLibraryAndTellsListeners) {
    library("a").write(dir / "app/res");
    loadAll({"a"});
    std::vector<std::string> removed;
    assets().addEventListener(KAssetManager::EVENT_REMOVE_LOAD,
                              [&](pf::gpu::Event& e) { removed.push_back(e.data().toString()); });
    assets().disposeLib(pf::Value("a"));
    EXPECT_TRUE(assets().getLibObj("a").isNullish());
    EXPECT_EQ(removed, std::vector<std::string>{"a"});
    EXPECT_EQ(assets().queueLength(), 0u);
    // The listener captures the local vector by reference, so it must be gone before the test
    // returns.
    assets().removeEventListeners();
}

TEST_F(AssetCache, automaticDependenciesGoWithTheirLastUser) {
    KmcBuilder one("one");
    // dep is never queued by the test; it enters the cache only because one and two both name it.
    one.rely("/shared/dep.kmc");
    one.write(dir / "app/res");
    KmcBuilder two("two");
    two.rely("/shared/dep.kmc");
    two.write(dir / "app/res");
    library("dep").write(dir / "app/res/shared");
    loadAll({"one", "two"});
    ASSERT_FALSE(assets().getLibObj("dep").isNullish());
    assets().disposeLib(pf::Value("one"));
    EXPECT_FALSE(assets().getLibObj("dep").isNullish());  // two still lists it
    assets().disposeLib(pf::Value("two"));
    EXPECT_TRUE(assets().getLibObj("dep").isNullish());
}

TEST_F(AssetCache, residentFolderHoldsCountDeferredReleasesUntilLoadedAgain) {
    library("fx").write(dir / "app/res/effect");
    Util::isHoldDirLib(true);
    // The resident folders are a semicolon-separated list, and fx is loaded from effect, which is
    // on it.
    Util::staticObj().set("常驻资源文件夹", pf::Value("effect;ui"));
    loadAll({"fx"}, "effect");
    assets().disposeLib(pf::Value("fx"));
    assets().disposeLib(pf::Value("fx"));
    pf::Value lib = assets().getLibObj("fx");
    ASSERT_FALSE(lib.isNullish());
    // Both releases were held back, so each one only raised the count: 0 to 2.
    EXPECT_EQ(lib.get("disposeNum").toInt32(), 2);
    assets().addLoad("fx", pf::Value("effect"));
    // Queueing the library again is enough to drop the count; no load has been started yet.
    EXPECT_FALSE(lib.has("disposeNum"));
    // The second argument forces the release although the folder is still on the resident list.
    assets().disposeLib(lib, true);
    EXPECT_TRUE(assets().getLibObj("fx").isNullish());
}

TEST_F(AssetCache, holdAllKeepsLibrariesAndTheHostHookKeepsAnything) {
    library("a").write(dir / "app/res");
    loadAll({"a"});
    Util::isHoldAllLib(true);
    EXPECT_TRUE(Util::isHoldDirLib());
    assets().disposeLib(pf::Value("a"));
    EXPECT_EQ(assets().getLibObj("a").get("disposeNum").toInt32(), 1);
    Util::isHoldAllLib(false);
    // Switching hold-all on also switched the folder hold on, and switching it off leaves that one
    // on.
    EXPECT_TRUE(Util::isHoldDirLib());
    Util::checkIsHoldLib = [](const pf::Value&) { return true; };
    assets().disposeLib(pf::Value("a"));
    EXPECT_FALSE(assets().getLibObj("a").isNullish());
}

// Entry i of released is the expected fate of the library whose disposeNum is counts[i].
struct CatchCase {
    std::vector<int> counts;
    std::vector<bool> released;
};

class DisposeCatch : public AssetCache, public ::testing::WithParamInterface<CatchCase> {};

TEST_P(DisposeCatch, releasesTheLowerHalfOfTheHeldCounts) {
    const CatchCase& c = GetParam();
    std::vector<pf::Value> libs;
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
        std::string name = "h" + std::to_string(i);
        library(name).write(dir / "app/res");
        assets().addLoad(name);
    }
    bool done = false;
    assets().loadQueue([&](double p) { done = p == 1; });
    ASSERT_TRUE(stepUntil([&] { return done; }));
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
        pf::Value lib = assets().getLibObj("h" + std::to_string(i));
        // Writing the count directly stands for that many held releases, without needing a hold
        // setting.
        lib.set("disposeNum", c.counts[i]);
    }
    assets().disposeCatchLib();
    for (std::size_t i = 0; i < c.counts.size(); ++i)
        EXPECT_EQ(assets().getLibObj("h" + std::to_string(i)).isNullish(), c.released[i]) << i;
}

// Counts 1, 1, 2, 3 lose both ones, and 2, 10 lose the 2. Equal counts lose nothing: the choice
// goes by the size of a count, not by its place, so 4, 4 does not give up one of its two.
INSTANTIATE_TEST_SUITE_P(Counts, DisposeCatch,
                         ::testing::Values(CatchCase{{1, 1, 2, 3}, {true, true, false, false}},
                                           CatchCase{{2, 10}, {true, false}}, CatchCase{{4, 4}, {false, false}}));

TEST_F(AssetCache, disposeAllKeepsTheKeepListAndSurvivesReleasesDuringIt) {
    // Each library's dependency is released by the library's own release,
    // which removes entries the reset is walking over.
    for (const char* n : {"a", "b", "c"}) {
        KmcBuilder b(n);
        b.rely(std::string("/deps/") + n + "dep.kmc");
        b.write(dir / "app/res");
        library(std::string(n) + "dep").write(dir / "app/res/deps");
    }
    writeApp("res/vmserver/t.jobj", std::string(R"({"Sheet1":{}})"));
    loadAll({"a", "b", "c"});
    // The table is read before the reset so that the last lookup covers tables as well as
    // libraries.
    ASSERT_FALSE(assets().readJson("res/vmserver/t.jobj").isNullish());
    bool told = false;
    assets().addEventListener(KAssetManager::EVENT_DISPOSE_ALL, [&](pf::gpu::Event&) { told = true; });
    assets().disposeAll(pf::Value::array({pf::Value("a")}));
    EXPECT_TRUE(told);
    EXPECT_FALSE(assets().getLibObj("a").isNullish());
    // bdep and cdep were never named to disposeAll; they go along with b and c.
    for (const char* gone : {"b", "c", "bdep", "cdep"}) EXPECT_TRUE(assets().getLibObj(gone).isNullish()) << gone;
    EXPECT_TRUE(assets().getLibObj("t.jobj", false).isNullish());
    assets().removeEventListeners();
}

TEST_F(AssetCache, storyPluginReplacesTheWholeReset) {
    library("a").write(dir / "app/res");
    loadAll({"a"});
    int called = 0;
    Util::pluginObj().set("storyDisposeAll", pf::Value(pf::Fn::make([&called] { ++called; })));
    assets().disposeAll();
    // The function holds a reference to the local counter, so it is taken out of the static table
    // before the test ends.
    Util::pluginObj().remove(pf::Value("storyDisposeAll"));
    EXPECT_EQ(called, 1);
    // No keep list was passed, so a would have gone had the normal reset run beside the plugin.
    EXPECT_FALSE(assets().getLibObj("a").isNullish());
}

}  // namespace
