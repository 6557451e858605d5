// The older version store behind the facade VertionVo, on real files in
// temporary roots: the two map files, the stored files by type, the version
// check, updates by type (downloads from a local HTTP server, code signed
// with the test key), typed-text tables, and the packaged web pages.
#include <filesystem>
#include <fstream>

#include "NetTestFixture.h"
#include "core/MyLoaderBitmap.h"
#include "core/tools/Tool_Function.h"
#include "net/AppStorage.h"
#include "net/MyResourceVersion.h"
#include "net/Net_UpdataSource.h"
#include "net/VertionVo.h"
#include "platform/classic/StoredFile.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/ScriptError.h"
#include "platform/dyn/XmlDocument.h"
#include "platform/gpu/BitmapData.h"
#include "platform/io/Files.h"
#include "script/MyAscriptClass.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"
#include "support/TestSigningKey.h"
#include "support/ZipBuilder.h"
#include "ui/LoadingView.h"

namespace {

using pf::Value;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Copies the characters without a terminating zero, so the result compares equal to file contents.
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The store, its hooks and the file roots are process-wide, so this fixture redirects them to
// temporary folders and puts them back after each test. It creates no store itself: the first call
// of facade() does, which lets a test prepare files on disk beforehand.
class VersionStoreTest : public NetTestFixture {
protected:
    void SetUp() override {
        NetTestFixture::SetUp();
        savedRoots = files().roots();
        // The roots must change before the first facade() call, because creating the store reads
        // and writes its map files at once.
        files().setRoots(pf::io::Roots(app.path(), storage.path()));
        VertionVo::restoreDefaults();
        VertionVo_App::FunAlert = [this](const std::string& text) { alerts.push_back(text); };
        // Raised from the 5 that TearDown puts back, so that a slow local answer is not taken for
        // a stall and requested again.
        Net_UpdataSource::time超时 = 60;
    }
    // Downloads stop first, since their callbacks reach the store and locals of the test. The
    // hooks go next, and the roots return to the saved ones before the temporary folders are
    // destroyed with the fixture.
    void TearDown() override {
        Net_UpdataSource::cancelAll();
        Net_UpdataSource::time超时 = 5;
        VertionVo::restoreDefaults();
        // The hook captured this fixture and must not outlive it.
        VertionVo_App::FunAlert = nullptr;
        VertionVo_App::Dic_ASCriptClass = Value::object();
        MyResourceVersion::instance = nullptr;
        Tool_Function::FunNewScriptClass = nullptr;
        MyAscriptClass::codeStore = nullptr;
        LoadingView::restoreDefaults();
        files().setRoots(savedRoots);
        NetTestFixture::TearDown();
    }

    static pf::io::Files& files() { return pf::io::Files::instance(); }
    VertionVo& facade() { return VertionVo::getInstance(); }
    // Names are UTF-8 and some are Chinese, so they are converted explicitly instead of through
    // the platform's narrow encoding.
    fs::path at(const std::string& name) const { return storage.path() / fs::u8path(name); }
    // Reads the map from disk, past the store's copy in memory, so a test can tell what was saved.
    // A missing or undecodable file gives an empty Value, which fails the isObject checks.
    Value mapFile(const char* name) {
        auto bytes = files().read(pf::io::Root::Storage, name);
        return bytes ? pf::amf3::decode(*bytes).value_or(Value()) : Value();
    }
    // Unpacking runs on the process's runtime, downloads on the fixture's.
    bool settle(const std::function<bool()>& done) {
        return waitFor([&] {
            // waitFor drives the fixture's runtime; the other one gets a frame per poll only when
            // it is a different object, so that no runtime is advanced twice.
            if (&pf::Runtime::instance() != &runtime) pf::Runtime::instance().runFrame();
            return done();
        });
    }
    // Runs an update and waits for its one report.
    Value update(const std::string& type, const std::string& id, double ver, const Value& val,
                 const Value& group = Value::null()) {
        std::vector<Value> reports;
        // The callback refers to the local list, so the wait below must see the report before this
        // method returns.
        facade().upData(type, id, ver, val, [&reports](const Value& r) { reports.push_back(r); }, group);
        EXPECT_TRUE(settle([&] { return !reports.empty(); }));
        // The report is a boolean or a message text, so callers check it with toBoolean or
        // toString. The empty Value stands for a wait that ran out, which has already failed the
        // expectation above.
        return reports.empty() ? Value() : reports.front();
    }
    // Serves `body` at `path` and, signed with the test key, "path.sig".
    static pf::test::HttpTestServer::Response ok(std::string body) {
        pf::test::HttpTestServer::Response r;
        r.body = std::move(body);
        return r;
    }
    void serveSigned(const std::string& path, const std::string& body, bool goodSignature = true) {
        http.route(path, ok(body));
        // The bad case signs the body with one more character. The signature is well formed and
        // made with the right key, but belongs to other bytes, so only the comparison with the
        // body can refuse it.
        const std::string signedBody = goodSignature ? body : body + "!";
        const auto sig = pf::test::TestSigningKey::signer().sign(bytesOf(signedBody));
        http.route(path + ".sig", ok(std::string(sig.begin(), sig.end())));
    }

    // app stands for the installed package, from which packaged pages are read; storage is where
    // the store writes.
    pf::test::TempDir app, storage;
    pf::io::Roots savedRoots = files().roots();
    pf::test::HttpTestServer http;
    std::vector<std::string> alerts;
};

// getData and onNewASCriptClass are static and may be called before a store exists. They must
// answer null without creating one, as creation writes files.
TEST_F(VersionStoreTest, beforeAnyInstanceTheFacadeAnswersNothing) {
    EXPECT_EQ(VertionVo::instance, nullptr);
    VertionVo* none = nullptr;
    (void)none;
    EXPECT_TRUE(VertionVo::getData(Value("a")).isNull());
    EXPECT_TRUE(VertionVo::onNewASCriptClass(Value("a")).isNull());
    EXPECT_FALSE(fs::exists(at("VerControl.data"))) << "nothing is made before the first getInstance";
}

TEST_F(VersionStoreTest, aFreshInstallationCreatesBothMapsEmpty) {
    facade();
    ASSERT_TRUE(fs::exists(at("VerControl.data")));
    ASSERT_TRUE(fs::exists(at("VerControl2.data")));
    EXPECT_TRUE(mapFile("VerControl.data").isObject());
    EXPECT_EQ(mapFile("VerControl2.data").asObject()->size(), 0u);
    EXPECT_EQ(facade().getVertion("x"), 0);
    EXPECT_TRUE(VertionVo::getData(Value("x")).isNull());
    const Value dic = facade().Dic_Ver();
    // Dic_Ver puts the main map under its own key next to the groups, so even an empty store has
    // one entry.
    ASSERT_EQ(dic.asObject()->size(), 1u);
    EXPECT_TRUE(dic.asObject()->has("公共"));
    EXPECT_TRUE(alerts.empty());
}

TEST_F(VersionStoreTest, versionsRoundTripThroughTheirMapFiles) {
    facade().changeVertion("a", 3);
    // A group given as the text "0" is accepted along with a version of -1, which is the one
    // stored under another number.
    facade().changeVertion("b", -1, Value("0"));
    facade().changeVertion("c", 2, Value("课程"));
    // Dropping the singleton makes the next facade() load from disk, so the checks below cannot be
    // met from memory.
    VertionVo::instance = nullptr;
    // A new store reads what the first one wrote.
    EXPECT_EQ(facade().getVertion("a"), 3);
    EXPECT_EQ(facade().getVertion("b"), 99999) << "-1 is recorded as 99999";
    EXPECT_EQ(facade().getVertion("c"), 2) << "groups are searched after the main group";
    EXPECT_EQ(mapFile("VerControl.data").get("a").toNumber(), 3);
    EXPECT_EQ(mapFile("VerControl2.data").get("课程").get("c").toNumber(), 2);
    const Value dic = facade().Dic_Ver();
    EXPECT_EQ(dic.get("课程").get("c").toNumber(), 2);
    EXPECT_EQ(dic.get("公共").get("a").toNumber(), 3);

    // Version 0 of an id nobody holds, for a group that does not exist, writes nothing.
    const auto before = fs::last_write_time(at("VerControl.data"));
    // With this file gone, a save of the groups would show by its return, just as a save of the
    // main map would show by a newer write time.
    fs::remove(at("VerControl2.data"));
    facade().changeVertion("nobody", 0, Value("无此组"));
    EXPECT_EQ(fs::last_write_time(at("VerControl.data")), before);
    EXPECT_FALSE(fs::exists(at("VerControl2.data")));
    // Version 0 for an id that is held does save: the entry goes, its group stays as an object,
    // and the file removed above is written again.
    facade().changeVertion("c", 0, Value("课程"));
    EXPECT_EQ(facade().getVertion("c"), 0);
    EXPECT_TRUE(mapFile("VerControl2.data").get("课程").isObject());
}

// The first file does not decode; the second decodes to a value that is not an object. Both count
// as broken, and loading writes an empty map over each.
TEST_F(VersionStoreTest, aBrokenMapFileIsReplacedByAnEmptyOne) {
    std::ofstream(at("VerControl.data"), std::ios::binary) << "\x0A\x0B broken";
    std::ofstream(at("VerControl2.data"), std::ios::binary) << "\x01";  // AMF 3 null
    EXPECT_EQ(facade().getVertion("a"), 0);
    EXPECT_TRUE(mapFile("VerControl.data").isObject());
    EXPECT_TRUE(mapFile("VerControl2.data").isObject());
}

TEST_F(VersionStoreTest, aMapThatCannotBeWrittenAlertsAndTheRunGoesOn) {
    fs::create_directories(at("VerControl.data"));  // a folder where the file goes
    facade().changeVertion("a", 1);
    // Creating the store and changing the version together give exactly one alert.
    EXPECT_EQ(alerts, (std::vector<std::string>{"无法保存更新文件，请检查硬盘空间后再试"}));
    EXPECT_EQ(facade().getVertion("a"), 1) << "the map stays in memory";
}

// Each type has its own place and form on disk: tables and code as AMF 3 values, sound as plain
// bytes under mp3, pictures behind a width header, bundles in a folder of their own under swf.
TEST_F(VersionStoreTest, storedFilesRoundTripByType) {
    VertionVo& f = facade();
    f.changeDataSource("表", Value::object({{"k", Value(1)}}));
    EXPECT_EQ(f.getDataSource("表").get("k").toNumber(), 1);
    f.change代码资源("Pop", std::string("class Pop{}"));
    EXPECT_EQ(f.get代码资源("Pop"), "class Pop{}");
    EXPECT_EQ(pf::amf3::decode(*files().read(pf::io::Root::Storage, "Pop.as3"))->toString(), "class Pop{}");
    f.changeMP3资源("ding", bytesOf("ID3"));
    EXPECT_EQ(f.getMP3("ding"), bytesOf("ID3"));
    EXPECT_TRUE(fs::exists(at("mp3/ding.mp3")));

    // A raw-pixel picture 3 pixels wide and 2 high reads back as 3 x 2.
    auto pixels = std::make_shared<pf::gpu::BitmapData>(3, 2, 0xFF102030);
    // This is the last pixel in row order, and its four channels differ, so a swapped channel or a
    // changed alpha would show both when read back and in the file's last four bytes.
    pixels->setPixel32(2, 1, 0x80A0B0C0);
    f.changePNG资源("pic", Value(std::make_shared<MyLoaderBitmap>(pixels)));
    Value got;
    // The result is read without running a frame, so the callback must have been called before
    // this returns.
    f.getPNG_BitmapData("pic", [&got](const Value& v) { got = v; });
    auto back = MyLoaderBitmap::pixelsOf(got);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 3);
    // The header holds a width but no height, which has to follow from the body: 3 x 2 pixels of 4
    // bytes are 24 bytes, and 24 / (3 x 4) = 2.
    EXPECT_EQ(back->height(), 2);
    EXPECT_EQ(back->getPixel32(2, 1), 0x80A0B0C0u);
    EXPECT_EQ(back->getPixel32(0, 0), 0xFF102030u);
    const Bytes file = *files().read(pf::io::Root::Storage, "pic.png");
    EXPECT_EQ(AppStorage::readPicture(file).width, 3u);
    EXPECT_EQ(Bytes(file.end() - 4, file.end()), (Bytes{0x80, 0xA0, 0xB0, 0xC0})) << "alpha, red, green, blue";
    // Width 0: the body comes back as bytes.
    f.changePNG资源("tex", Value(std::make_shared<pf::ByteArray>(bytesOf("TEX0"))));
    f.getPNG_BitmapData("tex", [&got](const Value& v) { got = v; });
    ASSERT_TRUE(got.isByteArray());
    EXPECT_EQ(got.asByteArray()->bytes(), bytesOf("TEX0"));

    // A bundle: bytes unchanged, the picture in the header form, the XML as one AMF 3 value.
    f.changeSWF资源("b", bytesOf("bundle"), Value(std::make_shared<MyLoaderBitmap>(pixels)), "<a/>");
    EXPECT_EQ(f.getSWF_Bytes("b"), bytesOf("bundle"));
    auto xml = f.getSWF_XML("b").asHost<pf::XmlDocument>();
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->text(), "<a/>");
    f.getSWF_BitmapData("b", [&got](const Value& v) { got = v; });
    ASSERT_TRUE(MyLoaderBitmap::pixelsOf(got));
    EXPECT_EQ(MyLoaderBitmap::pixelsOf(got)->height(), 2);
    EXPECT_EQ(f.getSWF地址("b"), "swf/b/");
    // Passing nothing for the parts of a bundle deletes their files, as null does for the other
    // types.
    f.changeSWF资源("b", std::nullopt, Value::null(), {});
    EXPECT_FALSE(fs::exists(at("swf/b/b.bytes")));
    EXPECT_FALSE(fs::exists(at("swf/b/b.png")));

    EXPECT_EQ(f.getKMC地址("lib"), std::nullopt) << "a folder without lib.kmc";
    fs::create_directories(at("kmc/lib"));
    std::ofstream(at("kmc/lib/lib.kmc")) << "k";
    // The answer is relative to the storage root with a leading slash, unlike the page address
    // below, which is a full file address.
    EXPECT_EQ(f.getKMC地址("lib"), "/kmc/lib/lib.kmc");
    // No page p exists here: the address is built from the name without looking at the disk.
    EXPECT_EQ(f.getHtmlURLByName("p"), "file://" + (storage.path() / "h5/p/index.html").string());

    // Null deletes.
    f.changeDataSource("表", Value::null());
    f.change代码资源("Pop", std::nullopt);
    EXPECT_FALSE(fs::exists(at("表数据.data")));
    EXPECT_EQ(f.get代码资源("Pop"), std::nullopt);
    // Ids cannot leave app storage.
    f.changeMP3资源("../../out", bytesOf("x"));
    EXPECT_FALSE(fs::exists(storage.path().parent_path() / "out.mp3"));
}

TEST_F(VersionStoreTest, dataTablesFollowTheMainModuleVersion) {
    Config::VerMain = 1.2;
    facade().changeDataSource("t", Value::object({{"v", Value(7)}}));
    // 1.1 is below the main module's 1.2, so getData hides the table. getDataSource does not
    // compare versions and still returns it. An equal version is enough for getData.
    facade().changeVertion("t", 1.1);
    EXPECT_TRUE(VertionVo::getData(Value("t")).isNull()) << "older than the main module";
    EXPECT_EQ(facade().getDataSource("t").get("v").toNumber(), 7);
    facade().changeVertion("t", 1.2);
    EXPECT_EQ(VertionVo::getData(Value("t")).get("v").toNumber(), 7);
    // A version without its table: getDataSource throws and forgets the
    // version; getData answers null.
    facade().changeVertion("gone", 5);
    EXPECT_THROW(facade().getDataSource("gone"), pf::ScriptError);
    EXPECT_EQ(facade().getVertion("gone"), 0);
    // The version is set again because the throw above has already removed it; without this line
    // getData would answer null for lack of a version, not of a table.
    facade().changeVertion("gone", 5);
    EXPECT_TRUE(VertionVo::getData(Value("gone")).isNull());
    EXPECT_EQ(facade().getVertion("gone"), 0);
}

// Stored versions meet the server's table. "new" is not stored and its 7 exceeds the main module's
// 6, so it is downloaded. "a" is dropped for the server's 0, "unnamed" because the table lacks it,
// "same" because 4 equals StaticVer, and "pack" because 8 equals its own entry in Dic_StaticVer.
// "old" stays, as 9 is newer than 7, and "fresh" is 0 and not stored, so nothing happens.
TEST_F(VersionStoreTest, theVersionCheckDropsAndDownloadsByTheTable) {
    Config::VerMain = 6;
    VertionVo& f = facade();
    for (auto [id, v] : {std::pair{"a", 3.0}, {"page", 3.0}, {"same", 4.0}, {"mid", 3.0}, {"old", 9.0},
                         {"pack", 2.0}, {"unnamed", 1.0}, {"unnamedPage", 1.0}})
        f.changeVertion(id, v);
    // An entry in Dic_html marks a packaged page, which is kept both when the server says 0 and
    // when the table leaves it out.
    VertionVo::Dic_html.asObject()->set("page", Value(true));
    VertionVo::Dic_html.asObject()->set("unnamedPage", Value(true));
    VertionVo::StaticVer = 4;
    VertionVo::Dic_StaticVer.asObject()->set("pack", Value(8));
    const Value result = f.checkVer(pf::Json::parseOrNull(
        R"({"a":0,"page":0,"same":4,"mid":5,"old":7,"pack":8,"new":7,"fresh":0})"));
    // Sorts the ids, so the checks do not depend on the order in which the map is walked; a null
    // list gives an empty one.
    auto ids = [](const Value& list) {
        std::vector<std::string> out;
        if (auto a = list.asArray())
            for (const Value& v : a->items()) out.push_back(v.toString());
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(ids(result.get("更新")), (std::vector<std::string>{"new"}));
    EXPECT_EQ(ids(result.get("删除")), (std::vector<std::string>{"a", "pack", "same", "unnamed"}));
    // checkVer has already removed the dropped versions itself; its caller gets the lists but need
    // not delete the entries.
    EXPECT_EQ(f.getVertion("a"), 0);
    EXPECT_EQ(f.getVertion("page"), 3) << "a packaged page is spared";
    EXPECT_EQ(f.getVertion("mid"), 3) << "server 5, stored 3, main module 6: neither";
    EXPECT_EQ(f.getVertion("old"), 9);
    EXPECT_EQ(f.getVertion("unnamedPage"), 1);
    // Nothing to do gives nulls.
    const Value none = f.checkVer(pf::Json::parseOrNull(R"({"old":9,"mid":5,"page":0,"unnamedPage":0})"));
    EXPECT_TRUE(none.get("更新").isNull());
    EXPECT_TRUE(none.get("删除").isNull());
}

TEST_F(VersionStoreTest, updatesWithoutDownloads) {
    // An unknown type is reported as a message, not as false.
    EXPECT_EQ(update("zip", "x", 1, Value("v")).toString(), "暂时无法更新其他类型！");
    // Version 0 means removal, so the value is not used as an address and success comes without a
    // download.
    EXPECT_TRUE(update("AS_Swf", "x", 0, Value("v")).toBoolean());
    EXPECT_EQ(facade().getVertion("x"), 0);
    // This type stores no content and records just the version, here in a group, where getVertion
    // still finds it.
    EXPECT_TRUE(update("重用", "r", 4, Value::null(), Value("组")).toBoolean());
    EXPECT_EQ(facade().getVertion("r"), 4);

    // getData hides tables older than the main module, so the version 2 used below must not be
    // under this.
    Config::VerMain = 1;
    EXPECT_TRUE(update("数据", "j", 2, Value(R"({"a":[1,2]})")).toBoolean());
    EXPECT_EQ(VertionVo::getData(Value("j")).get("a").get(1).toNumber(), 2);
    // The text is parsed before anything is recorded, so a failure leaves the version at 0 and the
    // update can be tried again.
    EXPECT_EQ(update("数据", "bad", 2, Value("{oops")).toString(), "json解析失败");
    EXPECT_EQ(facade().getVertion("bad"), 0);
    // Not JSON but typed text: a dict of int 1 entry, key utf a, value int 5, which reads as
    // {"a":5}.
    EXPECT_TRUE(update("数据", "typed", 2, Value("dict&int&1&utf&a&int&5")).toBoolean());
    EXPECT_EQ(VertionVo::getData(Value("typed")).get("a").toNumber(), 5);
    // For a table, version 0 removes the version and the file together.
    EXPECT_TRUE(update("数据", "j", 0, Value::null()).toBoolean());
    EXPECT_EQ(facade().getVertion("j"), 0);
    EXPECT_FALSE(fs::exists(at("j数据.data")));
}

// A value that is an address is downloaded first and then handled by type. Tables and sounds are
// stored as they arrive, while code types also need the signature served at the address plus
// ".sig". The version is recorded after the content is accepted, so a failed update leaves it at
// 0.
TEST_F(VersionStoreTest, downloadedUpdatesAreStoredAndCodeOnlyWhenSigned) {
    http.route("/t.json", ok(R"({"n":3})"));
    EXPECT_TRUE(update("数据", "remote", 1, Value(http.url("/t.json"))).toBoolean());
    EXPECT_EQ(facade().getDataSource("remote").get("n").toNumber(), 3);

    http.route("/s.mp3", ok("ID3sound"));
    EXPECT_TRUE(update("mp3", "s", 2, Value(http.url("/s.mp3"))).toBoolean());
    EXPECT_EQ(facade().getMP3("s"), bytesOf("ID3sound"));
    EXPECT_EQ(http.requests().back().target, "/s.mp3?V2") << "the version follows the address";

    serveSigned("/Pop.as", "class Pop{}");
    EXPECT_TRUE(update("AS", "Pop", 3, Value(http.url("/Pop.as"))).toBoolean());
    EXPECT_EQ(facade().get代码资源("Pop"), "class Pop{}");
    EXPECT_EQ(facade().getVertion("Pop"), 3);

    serveSigned("/Mod.swf", "module bytes");
    EXPECT_TRUE(update("AS_Swf", "Mod", 4, Value(http.url("/Mod.swf"))).toBoolean());
    // The file on disk is not the module's bytes: read takes off the wrapper, and an empty
    // optional would mean the wrapper is broken.
    auto module = pf::classic::StoredFile::read(*files().read(pf::io::Root::Storage, "Mod.swf"));
    ASSERT_TRUE(module);
    EXPECT_EQ(*module, bytesOf("module bytes")) << "kept in the stored-file wrapper";
    EXPECT_TRUE(fs::exists(at("Mod.swf.sig"))) << "with its signature beside it";

    // Address, body and signature file are all there; the mismatch alone makes the update fail.
    serveSigned("/Bad.txt", "run me", false);
    EXPECT_FALSE(update("txt", "Bad", 3, Value(http.url("/Bad.txt"))).toBoolean());
    EXPECT_EQ(facade().getTXTSource("Bad"), std::nullopt) << "a bad signature stores nothing";
    EXPECT_EQ(facade().getVertion("Bad"), 0);

    // No route was set for this path, so the download fails and is reported as false.
    EXPECT_FALSE(update("mp3", "none", 1, Value(http.url("/missing.mp3"))).toBoolean());
    EXPECT_EQ(facade().getVertion("none"), 0);
}

TEST_F(VersionStoreTest, aWebPageArchiveThatDoesNotUnpackIsNotRecorded) {
    const Bytes good = pf::test::ZipBuilder().file("index.html", "<p>1</p>").bytes();
    serveSigned("/page.zip", std::string(good.begin(), good.end()));
    EXPECT_TRUE(update("h5", "page", 2, Value(http.url("/page.zip"))).toBoolean());
    EXPECT_TRUE(fs::exists(at("h5/page/index.html")));
    EXPECT_EQ(facade().getVertion("page"), 2);

    // The signature matches these bytes, so the update passes that check and fails at unpacking. A
    // version recorded before unpacking would claim a page that is not there.
    serveSigned("/broken.zip", "not a zip");
    EXPECT_FALSE(update("h5", "broken", 2, Value(http.url("/broken.zip"))).toBoolean());
    EXPECT_EQ(facade().getVertion("broken"), 0);
}

// Clearing deletes both map files but drops the singleton only if it found the main one. Callers
// holding a reference to the store must fetch it again afterwards, as it may be gone.
TEST_F(VersionStoreTest, clearingDropsTheSingletonOnlyWhenTheMainMapExisted) {
    facade().changeVertion("a", 1);
    fs::remove(at("VerControl.data"));
    const VertionVo* first = VertionVo::instance.get();
    facade().onClearAllVer();
    EXPECT_EQ(VertionVo::instance.get(), first);
    EXPECT_FALSE(fs::exists(at("VerControl2.data")));

    // Saving a version writes the main map file again, which sets up the other case.
    facade().changeVertion("a", 1);
    facade().onClearAllVer();
    EXPECT_EQ(VertionVo::instance, nullptr);
    EXPECT_EQ(facade().getVertion("a"), 0) << "the next store starts with empty maps";
}

// With the flag set, the old interface stays but the newer store does the work: checkVer starts
// that store's own check and answers null at once, and Dic_Ver returns its map, with ids at the
// top level and no group key above them.
TEST_F(VersionStoreTest, newResourceManagerRedirectsToTheNewerStore) {
    VertionVo::NEW_ResourceManager = true;
    EXPECT_TRUE(facade().checkVer(pf::Json::parseOrNull(R"({"a":1})")).isNull());
    EXPECT_TRUE(MyResourceVersion::getInstance().isChecking()) << "the newer store's check started";
    MyResourceVersion::getInstance().changeVersion("n", 2, 0);
    EXPECT_EQ(facade().Dic_Ver().get("n").toNumber(), 2);
    // The check started above has a request under way that would otherwise outlive this test.
    Net_HttpRequest::cancelAll();
}

// Unpacking is decided by comparing the page's stored version with the main module's, not by
// looking for the files. A page deleted from disk comes back only when the main module's version
// changes.
TEST_F(VersionStoreTest, packagedPagesAreUnpackedOncePerMainModuleVersion) {
    const Bytes zip = pf::test::ZipBuilder().file("index.html", "<p>h</p>").bytes();
    fs::create_directories(app.path() / "assets/h5");
    std::ofstream(app.path() / "assets/h5/help.zip", std::ios::binary).write(reinterpret_cast<const char*>(zip.data()),
                                                                               static_cast<std::streamsize>(zip.size()));
    // A file that is not an archive lies in the same folder and must not keep the run from
    // finishing.
    std::ofstream(app.path() / "assets/h5/readme.txt") << "x";
    Config::VerMain = 1.1;
    auto run = [&] {
        std::vector<double> progress;
        bool done = false;
        // Both callbacks refer to locals of this lambda, so it waits for done before returning the
        // list.
        facade().initAllHtmlFiles([&done] { done = true; }, [&progress](double p) { progress.push_back(p); });
        EXPECT_TRUE(settle([&] { return done; }));
        return progress;
    };
    std::vector<double> progress = run();
    ASSERT_GE(progress.size(), 2u);
    EXPECT_NE(std::find(progress.begin(), progress.end(), 0.5), progress.end());
    EXPECT_EQ(progress.back(), 1);
    EXPECT_TRUE(fs::exists(at("h5/help/index.html")));
    EXPECT_EQ(facade().getVertion("help"), 1.1);
    // This mark is what makes checkVer spare the page later.
    EXPECT_TRUE(VertionVo::Dic_html.get("help").toBoolean());

    // Removing the page makes a second unpacking visible: the file returns only if the archive is
    // read again.
    fs::remove(at("h5/help/index.html"));
    run();
    EXPECT_FALSE(fs::exists(at("h5/help/index.html"))) << "current: not unpacked again";
    Config::VerMain = 1.2;
    run();
    EXPECT_TRUE(fs::exists(at("h5/help/index.html"))) << "the main module moved on";
    EXPECT_EQ(facade().getVertion("help"), 1.2);
}

// The readers do not know the facade; they hold hooks that install fills. Each hook is called here
// and must answer with what the facade stored. Filling them does not read versions ahead, since
// the ones set after install are seen too.
TEST_F(VersionStoreTest, installPlugsTheFacadeIntoItsReaders) {
    VertionVo::install();
    facade().change代码资源("Pop", std::string("class Pop{}"));
    facade().changeVertion("Pop", 2);
    ASSERT_TRUE(MyAscriptClass::codeStore);
    EXPECT_EQ(MyAscriptClass::codeStore->getVertion("Pop"), 2);
    EXPECT_EQ(MyAscriptClass::codeStore->get代码资源("Pop"), "class Pop{}");
    ASSERT_TRUE(Tool_Function::FunNewScriptClass);
    EXPECT_TRUE(Tool_Function::FunNewScriptClass("Unknown", {}).isNull()) << "no stored version: made normally";
    ASSERT_TRUE(LoadingView::storedPictures.version);
    facade().changePNG资源("LoadBack_1", Value(std::make_shared<MyLoaderBitmap>(
                                              std::make_shared<pf::gpu::BitmapData>(4, 2, 0xFFFFFFFF))));
    facade().changeVertion("LoadBack_1", 1);
    EXPECT_EQ(LoadingView::storedPictures.version("LoadBack_1"), 1);
    Value got;
    // The picture hook takes the same path as getPNG_BitmapData, so the stored raw pixels come
    // back 4 wide.
    LoadingView::storedPictures.picture("LoadBack_1", [&got](const Value& v) { got = v; });
    ASSERT_TRUE(MyLoaderBitmap::pixelsOf(got));
    EXPECT_EQ(MyLoaderBitmap::pixelsOf(got)->width(), 4);
}

// Typed text: what each reader makes of a text.
struct TypedCase {
    const char* text;
    const char* table;   // JSON of the table reader's value ("undefined": no value)
    const char* second;  // the second reader's
};

// JSON has no form for undefined or NaN, so they get words of their own; otherwise a reader's NaN
// could not be told from null.
std::string form(const Value& v) {
    if (v.isUndefined()) return "undefined";
    if (v.isNumber() && std::isnan(v.toNumber())) return "NaN";
    return pf::Json::stringify(v).value_or("?");
}

TEST_F(VersionStoreTest, typedTextReadsByBothReaders) {
    // Tokens are split at "&", a type before its value. Ints are cut toward zero, so -3.9 gives
    // -3, and wrap at 32 bits, so 4294967297 = 2^32 + 1 gives 1. An array or dict takes a type, a
    // count and its entries; a repeated key keeps the last value, and tokens left over are
    // ignored. The readers differ in three rows: "bool&yes", bytes, and the unknown type.
    const TypedCase cases[] = {
        {"utf&a&b", R"("a")", R"("a")"},
        {"int", "null", "null"},
        {"int&", "0", "0"},
        {"int&-3.9", "-3", "-3"},
        {"int&4294967297", "1", "1"},
        {"double&", "0", "0"},
        {"double&x", "NaN", "NaN"},
        {"bool&yes", "false", "true"},
        {"bool&0", "false", "false"},
        {"bool&1", "true", "true"},
        {"array&utf&2&int&7&int&8", "[7,8]", "[7,8]"},
        {"bytes&int&42", R"("42")", "null"},
        {"dict&int&2&utf&a&int&1&utf&b&array&int&2&bool&1&null", R"({"a":1,"b":[true,null]})",
         R"({"a":1,"b":[true,null]})"},
        {"dict&int&2&utf&k&int&1&utf&k&int&2", R"({"k":2})", R"({"k":2})"},
        {"zzz&int&1", "undefined", "null"},
        {"int&5&null", "5", "5"},
        {"array&int&0", "[]", "[]"},
        {"array&null", "[]", "[]"},
    };
    for (const TypedCase& c : cases) {
        // The same text goes through both readers, so a row fixes where they agree as well as
        // where they differ.
        EXPECT_EQ(form(VertionVo_App::onParseStringToObject(Value(c.text))), c.table) << c.text;
        EXPECT_EQ(form(VertionVo_App::toObject(Value(c.text))), c.second) << c.text;
    }
    EXPECT_TRUE(VertionVo_App::onParseStringToObject(Value("")).isNull());
    EXPECT_TRUE(VertionVo_App::onParseStringToObject(Value::null()).isNull());
    EXPECT_TRUE(VertionVo_App::toObject(Value::null()).isNull());
    // The unknown type was read by both readers, yet one line is logged in total.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "未知的str0==zzz"), 1);
}

// The count in the text is a claim, not a size to allocate. Entries are read while tokens last, so
// the work is bounded by the length of the text.
TEST_F(VersionStoreTest, typedTextCountsAreBoundedByTheTokensThatRemain) {
    // A hostile count does not make two thousand million entries.
    const Value list = VertionVo_App::onParseStringToObject(Value("array&int&2000000000&int&1&int&2"));
    ASSERT_TRUE(list.isArray());
    // Four tokens follow the count, so even one token per entry could not give more than four
    // entries.
    EXPECT_LE(list.asArray()->length(), 4u);
    EXPECT_EQ(list.asArray()->get(0).toNumber(), 1);
    // After the count come utf, a, int and 1: one key and its value, after which the dict ends
    // despite its count.
    const Value dict = VertionVo_App::toObject(Value("dict&int&2000000000&utf&a&int&1"));
    ASSERT_TRUE(dict.isObject());
    EXPECT_EQ(dict.get("a").toNumber(), 1);
    // Deep nesting reads without exhausting the stack.
    std::string deep;
    // Builds 100000 arrays, each holding the next as its single entry, with 9 in the innermost. A
    // reader calling itself once per level would need as many stack frames.
    for (int i = 0; i < 100000; ++i) deep += "array&int&1&";
    deep += "int&9";
    EXPECT_TRUE(VertionVo_App::onParseStringToObject(Value(deep)).isArray());
}

}  // namespace
