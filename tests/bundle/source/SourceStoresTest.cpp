// Where updated copies and remote pictures come from: the older version
// store (NEWManager false) through the app's adapter, "net" pictures from a
// real local HTTP server, and what a per-screen group hands out.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SourceFixture.h"
#include "app/OlderUpdateStore.h"
#include "bundle/source/MySourceManagerOne.h"
#include "bundle/swf/Swf.h"
#include "bundle/view/MyMC.h"
#include "core/Config.h"
#include "core/MyLoaderBitmap.h"
#include "net/VertionVo.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/Texture.h"
#include "support/BundleBuilder.h"
#include "support/HttpTestServer.h"
#include "support/Pump.h"

namespace {

// Loads lists whose content comes from somewhere other than the packaged files and reads it back
// through the usual getters. The tests on OlderStoreTest switch NEWManager off and fill the older
// store with copies and version numbers before they load. The picture test waits on real time,
// since its answers arrive from another thread, and the group test reads through a
// MySourceManagerOne until that is destroyed.
pf::Value list(std::string_view json) { return pf::Json::parseOrNull(json); }

// Adds the older store to the base fixture. VertionVo is reset on both sides of a test, so that no
// stored copy or version number passes from one to the next.
class OlderStoreTest : public SourceFixture {
protected:
    void SetUp() override {
        // Has to come first: the base SetUp calls restoreDefaults() and installHooks(), and the
        // switch and the adapter below are meant to be set on top of that.
        SourceFixture::SetUp();
        VertionVo::restoreDefaults();
        MySourceManager::NEWManager = false;
        // The adapter is made once, here, but VertionVo is only touched when the manager asks for
        // the store. That delay is what lets a test see the moment at which the older store comes
        // into being.
        MySourceManager_App::olderStore = [older = std::make_shared<OlderUpdateStore>()] {
            VertionVo::getInstance();
            return older;
        };
    }
    void TearDown() override {
        MySourceManager_App::olderStore = nullptr;
        VertionVo::restoreDefaults();
        SourceFixture::TearDown();
    }
    VertionVo_App& store() { return *VertionVo::getInstance().store(); }
};

}  // namespace

// Each packaged file has a stored rival that can be told apart: another text, a picture 6 wide
// instead of 4, and a bundle with the additional "img_new". The checks therefore show which copy
// was taken and not just that something loaded.
TEST_F(OlderStoreTest, updatedCopiesComeFromTheOlderStoreWhileNewManagerIsOff) {
    writeApp("assets/cfg.json", "packaged");
    writeApp("assets/p.png", png(0xFF0000FF, 4));
    writeBundle(false, "assets/B", "B");
    pf::test::BundleBuilder updated("B");
    updated.picture("img_a", 8, 8, 0xFF00FF00).section("img", "img_a", pf::Json::parseOrNull("[0, 0]"));
    updated.picture("img_new", 2, 2, 0xFFFFFFFF).section("img", "img_new", pf::Json::parseOrNull("[0, 0]"));
    writeBundle(updated, true, "swf/B");
    // The new store holds nothing; what is stored sits in the older one.
    MySourceManager_App::updateStore = nullptr;
    ASSERT_TRUE(store().changeTXTSource("cfg", std::string("stored")));
    ASSERT_TRUE(store().changePNG资源(
        "p", pf::Value(std::make_shared<MyLoaderBitmap>(std::make_shared<pf::gpu::BitmapData>(6, 6, 0xFF00FF00)))));
    // A stored copy counts only when its id has a version. "lib" gets one without any copy, which
    // sets up the failed item checked below.
    for (const char* id : {"cfg", "p", "B", "lib"}) store().changeVersion(id, 3);

    load(list(R"([["cfg.json","json"],["p","png"],["B","swf"],["lib","kmc"]])"));
    EXPECT_EQ(sm().getJson("cfg").toString(), "stored");
    ASSERT_NE(sm().getTexture("p"), nullptr);
    EXPECT_EQ(sm().getTexture("p")->width(), 6);
    ASSERT_NE(sm().getSwf("B"), nullptr);
    EXPECT_NE(sm().getImgFromSwf("B", "img_new"), nullptr);  // the updated bundle
    EXPECT_TRUE(logged("使用网络版本SWF-->B"));
    // A library the store lists but no longer holds is a failed item.
    EXPECT_TRUE(logged("加载lib失败"));
    EXPECT_FALSE(app().loaded("lib"));

    // Switched back on, the older store's copies are not read.
    MySourceManager::NEWManager = true;
    // Uses the new name "cfg2" because "cfg" is already loaded and would be passed over without
    // reading a file.
    load(list(R"([["cfg2","json","assets/cfg.json"]])"));
    EXPECT_EQ(sm().getJson("cfg2").toString(), "packaged");
}

// Even an empty list, which loads nothing, asks for the older store when it starts. The first
// check confirms that SetUp alone has not created it.
TEST_F(OlderStoreTest, aListStartingWithNewManagerOffMakesTheOlderStore) {
    EXPECT_EQ(VertionVo::instance, nullptr);
    load(list("[]"));
    EXPECT_NE(VertionVo::instance, nullptr);
}

// Covers one good picture and two ways to fail: an answer with status 404, and a page whose body
// is no picture. All three go into one list, so the test also shows that a failure does not stop
// the items around it.
TEST_F(SourceFixture, netPicturesLoadFromTheirAddressAndFailuresReadNull) {
    pf::test::HttpTestServer server;
    pf::test::HttpTestServer::Response picture;
    const std::string bytes = png(0xFF102030, 5);
    picture.body = bytes;
    picture.contentType = "image/png";
    server.route("/head.png", picture);
    pf::test::HttpTestServer::Response missing;
    missing.status = 404;
    server.route("/gone.png", missing);
    pf::test::HttpTestServer::Response page;
    page.body = "<html>not a picture</html>";
    page.contentType = "text/html";
    server.route("/page.png", page);

    pf::Value tuples = pf::Value::array({
        pf::Value::array({pf::Value("head"), pf::Value("net"), pf::Value(server.url("/head.png"))}),
        pf::Value::array({pf::Value("gone"), pf::Value("net"), pf::Value(server.url("/gone.png"))}),
        pf::Value::array({pf::Value("page"), pf::Value("net"), pf::Value(server.url("/page.png"))}),
    });
    bool over = false;
    sm().addTexture(tuples, pf::Value(pf::Fn::make([&over] { over = true; })));
    // The answers come from the server's thread through the process
    // runtime's poll (the loader's); frames of both run until they are in.
    const auto limit = std::chrono::steady_clock::now() + pf::test::kPumpRealTimeLimit;
    // Limited by the clock and not by a number of frames, because the answers take real time
    // however fast the frames run.
    while (!over && std::chrono::steady_clock::now() < limit) {
        pf::Runtime::instance().runFrame();
        step();
        // The short sleep leaves the server's thread time to answer between rounds.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(over);
    ASSERT_NE(sm().getTexture("head"), nullptr);
    EXPECT_EQ(sm().getTexture("head")->width(), 5);
    for (const char* failed : {"gone", "page"}) {
        EXPECT_EQ(sm().getTexture(failed), nullptr) << failed;
        EXPECT_EQ(app().Dic_have[failed], "pic") << failed;  // recorded all the same
    }
    // A packaged-style picture item sends its progress without a value.
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(progress.front().value.isNullish());
    // One request for each picture, so a failed one is not asked for again.
    EXPECT_EQ(server.requests().size(), 3u);
}

// A group passes its getters on to the shared manager, for example returning the very same bundle
// object, until destroyF() ends it. After that the same calls give null.
TEST_F(SourceFixture, groupGettersForwardUntilTheGroupIsDestroyed) {
    pf::test::BundleBuilder b("G");
    b.picture("img_a", 4, 4, 0xFFFFFFFF).sectionJson("img", "img_a", "[0, 0]");
    b.sectionJson("spr", "spr_s", "[]");
    // Both frames show "img_a", but at index 0 and index 1, so the clip needs two separate images.
    // That is the 2 given in objCount.
    b.sectionJson("mc", "mc_two", R"({"frames": [[{"type": "img", "url": "img_a", "index": 0, "x": 0, "y": 0, "sx": 1,
        "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1}], [{"type": "img", "url": "img_a", "index": 1, "x": 0, "y": 0,
        "sx": 1, "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1}]], "labels": [], "objCount": {"img_a": ["img", 2]}})");
    writeBundle(b, false, "assets/G");
    writeApp("assets/words.txt", "w");
    auto group = MySourceManagerOne::make();
    bool ready = false;
    group->addSource(list(R"([["G","swf"],["words","txt"]])"), pf::Value(pf::Fn::make([&] { ready = true; })));
    ASSERT_TRUE(stepUntil([&] { return ready; }));

    EXPECT_EQ(group->getSwf("G"), sm().getSwf("G"));
    EXPECT_NE(group->getImgFromSwf("G", "img_a"), nullptr);
    EXPECT_NE(group->getSprFromSwf("G", "spr_s"), nullptr);
    EXPECT_NE(group->getObjFromSwf(pf::Value("G"), pf::Value("mc_two")), nullptr);
    EXPECT_EQ(group->getObjFromSwf(pf::Value("G"), pf::Value("tx_a")), nullptr);
    // The group takes a text's name with its extension or without; both calls reach the same text.
    EXPECT_EQ(group->getJson("words.txt").toString(), "w");
    EXPECT_EQ(group->getTXT("words").toString(), "w");

    std::shared_ptr<MyMC> wrapper = group->getMMC("G", "mc_two");
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->totalFrames(), 2);
    EXPECT_EQ(group->getMMC("G", "mc_none"), nullptr);
    wrapper->destroyF();

    // Starts from "none" so that the change to "bilinear" can only come from setSwfAutoSmooth().
    sm().getSwf("G")->textureSmoothing = "none";
    group->setSwfAutoSmooth("G");
    EXPECT_EQ(sm().getSwf("G")->textureSmoothing, "bilinear");
    group->setSwfAutoSmooth("not loaded");  // nothing

    group->destroyF();
    EXPECT_EQ(group->getSwf("G"), nullptr);
    EXPECT_EQ(group->getMMC("G", "mc_two"), nullptr);
}

// With canLoadAsync off, the bundle's picture stays in Dic_BD under the bundle's name after the
// upload. With it on, the same bundle leaves nothing there.
TEST_F(OlderStoreTest, anUpdatedBundleUploadedWithoutWaitingKeepsItsPicture) {
    pf::test::BundleBuilder updated("B");
    updated.picture("img_a", 8, 8, 0xFF00FF00).section("img", "img_a", pf::Json::parseOrNull("[0, 0]"));
    writeBundle(updated, true, "swf/B");
    MySourceManager_App::updateStore = nullptr;
    store().changeVersion("B", 3);
    Config::canLoadAsync = false;
    load(list(R"([["B","swf"]])"));
    // Switched back before the first check, so a failing ASSERT cannot leave the global setting
    // off for later tests.
    Config::canLoadAsync = true;
    ASSERT_NE(sm().getSwf("B"), nullptr);
    ASSERT_EQ(MySourceManager::Dic_BD.count("B"), 1u);
    ASSERT_NE(MySourceManager::Dic_BD["B"], nullptr);
    // The kept picture is the whole atlas, so it is at least as wide as the 8 pixels of "img_a".
    EXPECT_GE(MySourceManager::Dic_BD["B"]->width(), 8);
    // Uploads that wait keep nothing.
    MySourceManager::Dic_BD.clear();
    // The bundle has to be released first, or the second load() would pass it as already loaded
    // and upload nothing.
    sm().removeTexture("B");
    step(2);
    load(list(R"([["B","swf"]])"));
    EXPECT_TRUE(MySourceManager::Dic_BD.empty());
}
