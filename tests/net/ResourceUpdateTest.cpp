// The hot update against the HTTP side of the test game server: a group
// brought up to date and stored by type, deletions, downloads refused for a
// flipped byte, a bad signature, a truncated body or an error status with
// nothing of them visible, hostile ids and archive entries, checks that wait
// for each other, a run cut at every file-system step in turn and, with
// the launcher starting first as on a device, cut at every commit step and
// at random moments; a stage entry that is no folder; one map write for
// many deletions.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "NetTestFixture.h"
#include "launcher/MainAND.h"
#include "net/AppStorage.h"
#include "net/MyResourceVersion.h"
#include "net/NetSettings.h"
#include "net/Net_UpdataSource.h"
#include "platform/classic/ModuleFiles.h"
#include "platform/classic/ModuleSignature.h"
#include "platform/classic/StoredFile.h"
#include "platform/dyn/Array.h"
#include "platform/io/Files.h"
#include "platform/io/LocalStore.h"
#include "platform/io/Roots.h"
#include "support/BuiltFile.h"
#include "support/TempDir.h"
#include "support/TestSigningKey.h"
#include "support/UpdateServer.h"
#include "support/ZipBuilder.h"

namespace {

namespace fs = std::filesystem;
using pf::Value;
using pf::test::UpdateServer;
using Fault = UpdateServer::Fault;

// Returns the bytes unchanged. A file that cannot be opened gives an empty string, so a missing
// file shows up as a mismatch against the expected text; a test that compares two reads must first
// check that one is not empty.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The two faults are separate: fault spoils the resource's own download, signatureFault only its
// signature, so a test can break one and leave the other right. A data table has no file; its JSON
// goes in path.
UpdateServer::Resource res(std::string id, std::string type, double version, std::string file, bool withSize = false,
                           Fault fault = Fault::None, Fault signatureFault = Fault::None, int group = 0,
                           std::string path = {}) {
    UpdateServer::Resource r;
    r.id = std::move(id);
    r.type = std::move(type);
    r.version = version;
    r.file = std::move(file);
    r.withSize = withSize;
    r.fault = fault;
    r.signatureFault = signatureFault;
    r.group = group;
    r.path = std::move(path);
    return r;
}

class ResourceUpdateTest : public NetTestFixture {
protected:
    void SetUp() override {
        NetTestFixture::SetUp();
        // The file roots belong to a shared instance, so the old ones are kept here and put back
        // in TearDown.
        savedRoots = pf::io::Files::instance().roots();
        pf::io::Files::instance().setRoots(pf::io::Roots(app.path(), storage.path()));
        // Loopback transfers take a few frames; sanitizer builds more. The
        // idle watch itself is tested with its default below.
        Net_UpdataSource::time超时 = 60;
        Config::NameProgram = "Ziver拼音";
        NetMessageModel::getInstance();
        NetMessageModel::Dic->name = "正式";
        NetMessageModel::Dic->ip = "127.0.0.1";
        // Requests go to the test server's own port on the loopback address.
        NetMessageModel::Dic->port_http = server.port();
        // With the instance dropped, the next store() builds a new one over the roots set above.
        // Tests do the same to stand for a restart of the app.
        MyResourceVersion::instance = nullptr;
        MainManager::getInstence().MEM->addListenF(MyResourceVersion::EVENT_Progress,
                                                   pf::Fn::make([this](const Value& v) { progress.push_back(v.toNumber()); }));
    }

    void TearDown() override {
        // The hook goes first, because it may hold references to locals of a test that has already
        // returned.
        MyResourceVersion::fileStepHook = nullptr;
        MyResourceVersion::instance = nullptr;
        // Transfers are cancelled while the roots still point at this test's folders, so none of
        // them can write under the restored ones.
        Net_UpdataSource::cancelAll();
        Net_UpdataSource::time超时 = 5;
        pf::io::Files::instance().setRoots(savedRoots);
        NetTestFixture::TearDown();
    }

    // Asks for the instance on each call. A reference taken earlier must not be used once a test
    // has set the instance to null.
    MyResourceVersion& store() { return MyResourceVersion::getInstance(); }

    // Writes a fixture file and returns its name.
    std::string fixture(const std::string& name, std::string_view bytes) {
        // The name is handed back so that the call can stand directly in the file argument of
        // res().
        fixtures.write(name, bytes);
        return name;
    }

    // A finished check gives an object with the updated ids under "更新" and the deleted ones under
    // "删除"; a failed one gives its error text. Tests tell them apart with isObject().
    Value check(int group = 0) { return checkUpdate(group); }

    fs::path at(const std::string& name) const { return storage.path() / fs::u8path(name); }

    // Stored modules are wrapped on disk, so readText would not give the module's own bytes; this
    // unwraps them. A missing or unreadable file gives an empty string.
    std::string storedModule(const std::string& name) {
        auto bytes = pf::io::Files::instance().read(pf::io::Root::Storage, name);
        if (!bytes) return {};
        auto payload = pf::classic::StoredFile::read(*bytes);
        return payload ? std::string(payload->begin(), payload->end()) : std::string();
    }

    // Puts the resources of the sample group on the server.
    void sampleGroup(double version, const std::string& tag) {
        // The tag is part of each file name as well as of the content, so the files of version A
        // stay untouched when version B is put on the server.
        server.put(res("Main", "AS_Swf", version, fixture("Main" + tag + ".swf", "module " + tag), false, Fault::None, Fault::None, 0, {}));
        server.put(res("lesson", "txt", version, fixture("lesson" + tag + ".txt", "text " + tag), false, Fault::None, Fault::None, 0, {}));
        server.put(res("sound", "mp3", version, fixture("sound" + tag + ".mp3", "ID3 sound " + tag), true, Fault::None, Fault::None, 0, {}));
        const auto lib = pf::test::ZipBuilder().file("lib.kmc", "library " + tag).file("parts/a.bin", "part " + tag).bytes();
        server.put(res("lib", "kmc", version, fixture("lib" + tag + ".zip", std::string(lib.begin(), lib.end())), false, Fault::None, Fault::None, 0, {}));
        const auto page = pf::test::ZipBuilder().file("index.html", "<p>" + tag + "</p>").bytes();
        server.put(res("page", "h5", version, fixture("page" + tag + ".zip", std::string(page.begin(), page.end())), false, Fault::None, Fault::None, 0, {}));
        // With tag "B" the table's text is {"拼音":{"101":{"name":"B"}}}. It travels inside the
        // reply, so there is no fixture file.
        server.put(res("class", "数据", version, "", false, Fault::None, Fault::None, 0, R"({"拼音":{"101":{"name":")" + tag + R"("}}})"));
    }

    // app is the packaged root, storage the writable one, and fixtures holds what the server
    // sends.
    pf::test::TempDir app, storage, fixtures;
    pf::io::Roots savedRoots;
    // Built from the path of fixtures, so it has to be declared after it.
    UpdateServer server{fixtures.path()};
    std::vector<double> progress;
};

TEST_F(ResourceUpdateTest, groupIsBroughtUpToDateAndStoredByType) {
    sampleGroup(2, "B");
    const Value result = check();
    ASSERT_TRUE(result.isObject()) << result.toString();
    // The ids come back in the order in which sampleGroup put them on the server.
    EXPECT_EQ(ids(result.get("更新")), (std::vector<std::string>{"Main", "lesson", "sound", "lib", "page", "class"}));
    EXPECT_TRUE(ids(result.get("删除")).empty());

    EXPECT_EQ(storedModule("Main.swf"), "module B");
    const std::string sig = readText(at("Main.swf.sig"));
    const std::string module = "module B";
    // The signature covers the bare module, not the wrapped form on disk, so it is checked against
    // the plain text.
    EXPECT_TRUE(pf::classic::ModuleSignature::buildKey().verify(
        std::span(reinterpret_cast<const std::uint8_t*>(module.data()), module.size()),
        std::span(reinterpret_cast<const std::uint8_t*>(sig.data()), sig.size())));
    EXPECT_EQ(readText(at("lesson.txt")), "text B");
    EXPECT_EQ(readText(at("mp3/sound.mp3")), "ID3 sound B");
    // Libraries and pages arrive as archives and are unpacked into a folder named after their id,
    // with subfolders such as "parts" kept.
    EXPECT_EQ(readText(at("kmc/lib/lib.kmc")), "library B");
    EXPECT_EQ(readText(at("kmc/lib/parts/a.bin")), "part B");
    EXPECT_EQ(readText(at("h5/page/index.html")), "<p>B</p>");
    // A page folder carries its own version as text, which checkH5File compares with the map.
    EXPECT_EQ(readText(at("h5/page/ver.a")), "2");
    EXPECT_EQ(store().getDataTable("class").get("拼音").get("101").get("name").toString(), "B");
    // The stage folder has to be gone once the update is finished.
    EXPECT_FALSE(fs::exists(at(".upd")));

    // The map on disk, as the next start reads it.
    auto map = AppStorage::decodeVersionMap(*pf::io::Files::instance().read(pf::io::Root::Storage, "VerCon.data"));
    ASSERT_TRUE(map);
    // The map holds two shapes of entry: a bare version number, as for "Main", and an object with
    // more fields, as for the page, which also records its type.
    EXPECT_EQ(map->get("Main").toNumber(), 2);
    EXPECT_EQ(map->get("page").get("type").toString(), "h5");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1);
    // Progress may repeat a value but may not fall, and it ends at exactly 1.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    // Up to date: a second check downloads nothing and asks no details.
    const std::size_t detailRequests = server.resourceRequests("获取详情").size();
    const Value again = check();
    EXPECT_TRUE(ids(again.get("更新")).empty());
    EXPECT_EQ(server.resourceRequests("获取详情").size(), detailRequests);
}

TEST_F(ResourceUpdateTest, idsTheServerNoLongerListsAreDeleted) {
    // Of the four recorded ids only the two in group 0 may go. "fromZip" belongs to 99999 and
    // "lesson5" to 5, so their absence from the server's list for group 0 says nothing about them.
    store().changeVersion("gone", 3, 0);
    store().changeVersion("oldpage", 1, 0, std::string("h5"));
    store().changeVersion("fromZip", 1, 99999);
    store().changeVersion("lesson5", 1, 5);
    // The page has a real folder, so the deletion has to remove files as well as the map entry.
    pf::io::Files::instance().write(pf::io::Root::Storage, "h5/oldpage/index.html", std::vector<std::uint8_t>{'x'});
    server.put(res("lesson", "txt", 1, fixture("l.txt", "t"), false, Fault::None, Fault::None, 0, {}));

    const Value result = check();
    auto deleted = ids(result.get("删除"));
    // Sorted because the order of deletions is not part of the rule under test.
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<std::string>{"gone", "oldpage"}));
    // Version 0 is what an id without an entry reports.
    EXPECT_EQ(store().getVertion("gone"), 0);
    EXPECT_FALSE(fs::exists(at("h5/oldpage")));
    EXPECT_EQ(store().getVertion("fromZip"), 1);
    EXPECT_EQ(store().getVertion("lesson5"), 1);

    // A check of another group never deletes.
    store().changeVersion("gone", 3, 0);
    // "lesson5" is recorded in group 5 and the server does not list it, and "gone" is back in
    // group 0, yet the check of group 5 deletes neither.
    EXPECT_TRUE(ids(check(5).get("删除")).empty());
    EXPECT_EQ(store().getVertion("gone"), 3);
}

// One way for a download to go wrong; name becomes the end of the test's name.
struct FaultCase {
    const char* name;
    const char* type;
    Fault fault;
    Fault signatureFault;
};

class ResourceUpdateFaultTest : public ResourceUpdateTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ResourceUpdateFaultTest, refusedDownloadLeavesThePreviousVersion) {
    const FaultCase& c = GetParam();
    const std::string type = c.type;
    // Where each type ends up: modules and texts in the storage root, sounds under "mp3",
    // libraries unpacked in a folder of their own.
    const std::string stored = type == "AS_Swf" ? "x.swf" : type == "txt" ? "x.txt" : type == "mp3" ? "mp3/x.mp3" : "kmc/x/x.kmc";
    // Version 1 stands.
    std::string v1 = "old", v2 = "new content of version two";
    // A library has to be a real archive, so that the download fails because of the planted fault
    // and not because it cannot be unpacked.
    if (type == "kmc") {
        auto z1 = pf::test::ZipBuilder().file("x.kmc", "old").bytes();
        auto z2 = pf::test::ZipBuilder().file("x.kmc", "new").bytes();
        v1.assign(z1.begin(), z1.end());
        v2.assign(z2.begin(), z2.end());
    }
    server.put(res("x", type, 1, fixture("x1", v1), true, Fault::None, Fault::None, 0, {}));
    ASSERT_TRUE(check().isObject());
    const std::string before = type == "AS_Swf" ? storedModule(stored) : readText(at(stored));
    // Without this a missing file would read as empty both before and after, and the comparison
    // below would pass.
    ASSERT_FALSE(before.empty());

    server.put(res("x", type, 2, fixture("x2", v2), true, c.fault, c.signatureFault, 0, {}));
    const Value result = check();
    // A spoiled file, a bad or absent signature and an error status all end in this one text.
    EXPECT_EQ(result.toString(), "网络链接错误");
    EXPECT_EQ(store().getVertion("x"), 1);
    EXPECT_EQ(type == "AS_Swf" ? storedModule(stored) : readText(at(stored)), before);
    EXPECT_FALSE(fs::exists(at(".upd")));
}

// The signature faults are tried on modules and libraries. A missing signature is a NotFound for
// the signature alone, while the file itself arrives whole. Googletest needs the names to be
// unique and without spaces or punctuation, since they become part of the test names.
INSTANTIATE_TEST_SUITE_P(
    Faults, ResourceUpdateFaultTest,
    ::testing::Values(FaultCase{"moduleFlippedByte", "AS_Swf", Fault::WrongByte, Fault::None},
                      FaultCase{"moduleBadSignature", "AS_Swf", Fault::None, Fault::BadSignature},
                      FaultCase{"moduleMissingSignature", "AS_Swf", Fault::None, Fault::NotFound},
                      FaultCase{"textTruncated", "txt", Fault::Truncated, Fault::None},
                      FaultCase{"libraryBadSignature", "kmc", Fault::None, Fault::BadSignature},
                      FaultCase{"soundFlippedByte", "mp3", Fault::WrongByte, Fault::None},
                      FaultCase{"soundTruncated", "mp3", Fault::Truncated, Fault::None},
                      FaultCase{"soundNotFound", "mp3", Fault::NotFound, Fault::None},
                      FaultCase{"soundServerError", "mp3", Fault::ServerError, Fault::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResourceUpdateTest, hostileIdsAndArchiveEntriesStayInTheirFolders) {
    // The reply is given as raw text, because these ids are meant to reach the client exactly as
    // written.
    server.setVersionReply(R"({"../evil":2,"a/b":2,"..":2})");
    const Value result = check();
    EXPECT_TRUE(ids(result.get("更新")).empty());
    // This is where "../evil" would land if it were joined to the storage path as a text.
    EXPECT_FALSE(fs::exists(storage.path().parent_path() / "evil.txt"));

    // With no fixed reply the server answers from its own list of resources again.
    server.setVersionReply(std::nullopt);
    // The bad entry starts with the accepted folder "mp3/", so a look at the prefix alone would
    // let it pass, and it would resolve to the main module. A good entry comes before it, to show
    // that nothing of a refused archive is stored, not even the part already read.
    auto zip = pf::test::ZipBuilder().file("mp3/a.mp3", "ok").file("mp3/../Main.swf", "bad").bytes();
    server.put(res("pack", "zip", 1, fixture("pack.zip", std::string(zip.begin(), zip.end())), false, Fault::None, Fault::None, 0, {}));
    const Value refused = check();
    EXPECT_EQ(refused.toString(), "未将资源[mp3/../Main.swf]分类的压缩包！");
    EXPECT_FALSE(fs::exists(at("Main.swf")));
    EXPECT_FALSE(fs::exists(at("mp3/a.mp3")));
    // The archive itself stays unrecorded too.
    EXPECT_EQ(store().getVertion("pack"), 0);
}

TEST_F(ResourceUpdateTest, zipResourceRegistersItsBundlesAndSounds) {
    // The archive holds a bundle in its own folder, a sound under "mp3/" and a sound at the top
    // level. All three are stored, but they are recorded differently.
    auto zip = pf::test::ZipBuilder()
                   .file("swf/SWF_a/SWF_a.bytes", "b")
                   .file("swf/SWF_a/SWF_a.png", "p")
                   .file("mp3/s1.mp3", "s")
                   .file("loose.mp3", "l")
                   .bytes();
    server.put(res("pack", "zip", 4, fixture("pack.zip", std::string(zip.begin(), zip.end())), false, Fault::None, Fault::None, 0, {}));
    ASSERT_TRUE(check().isObject());
    EXPECT_EQ(readText(at("swf/SWF_a/SWF_a.bytes")), "b");
    EXPECT_EQ(readText(at("mp3/loose.mp3")), "l");
    // Ids that came out of an archive are put in group 99999, which keeps them out of the
    // deletions of a group 0 check.
    EXPECT_EQ(AppStorage::readEntry(store().Dic_Ver().get("SWF_a")).g, 99999);
    // The sound takes the version of the archive, 4.
    EXPECT_EQ(store().getVertion("s1"), 4);
    // The loose sound is stored in the "mp3" folder but gets no entry in the map.
    EXPECT_EQ(store().getVertion("loose"), 0);
    EXPECT_EQ(AppStorage::readEntry(store().Dic_Ver().get("pack")).type.value_or(""), "zip");
}

TEST_F(ResourceUpdateTest, secondCheckWaitsForTheFirstAndBothEnd) {
    server.put(res("lesson", "txt", 1, fixture("l.txt", "t"), false, Fault::None, Fault::None, 0, {}));
    std::vector<std::string> ends;
    store().checkUpdate([&](const Value& r) { ends.push_back("first:" + std::to_string(ids(r.get("更新")).size())); });
    // The first check is under way as soon as the call returns, so the second call surely meets
    // it.
    EXPECT_TRUE(store().isChecking());
    store().checkUpdate([&](const Value& r) { ends.push_back("second:" + std::to_string(ids(r.get("更新")).size())); });
    ASSERT_TRUE(waitFor([&] { return ends.size() == 2; }));
    // The second check runs after the first has recorded the lesson at version 1, so it finds
    // nothing to fetch: "second:0".
    EXPECT_EQ(ends, (std::vector<std::string>{"first:1", "second:0"}));
    EXPECT_FALSE(store().isChecking());
}

TEST_F(ResourceUpdateTest, replyErrorsEndInTheirTexts) {
    server.setVersionReply("维护中");
    // A reply that is not JSON, such as a maintenance notice, is handed on word for word. One that
    // starts like an object but does not parse gets the parse error text with the reply attached.
    EXPECT_EQ(check().toString(), "维护中");
    server.setVersionReply("{broken");
    EXPECT_EQ(check().toString(), "收到数据解析错误：{broken");
    server.setVersionReply(std::nullopt);
    server.put(res("x", "weird", 1, fixture("w", "w"), false, Fault::None, Fault::None, 0, {}));
    EXPECT_EQ(check().toString(), "暂时无法更新其他类型！");
    // Nothing is expected to listen on port 1, so the connection itself fails and no reply
    // arrives.
    NetMessageModel::Dic->port_http = 1;
    EXPECT_EQ(check().toString(), "网络连接失败！");
}

TEST_F(ResourceUpdateTest, sizePromptDecidesWhetherDownloadsStart) {
    server.put(res("lesson", "txt", 1, fixture("l.txt", "12345"), false, Fault::None, Fault::None, 0, {}));
    std::optional<Value> result;
    // Starts at -1, so a prompt that is not called differs from one that reports a total of 0.
    double asked = -1;
    // The second argument gets the total size and a function that takes the answer. Here the
    // answer is no, given from inside the prompt itself.
    store().checkUpdate([&](const Value& r) { result = r; },
                        [&](double total, std::function<void(bool)> go) {
                            asked = total;
                            go(false);
                        });
    ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
    // The length of "12345".
    EXPECT_EQ(asked, 5);
    EXPECT_EQ(result->toString(), "未开始更新");
    EXPECT_EQ(store().getVertion("lesson"), 0);
}

// A run cut at file-system step N, then the app started again on the same
// storage: each id is wholly its old or wholly its new version, the map
// parses, and the main module the launcher would take reads and verifies.
TEST_F(ResourceUpdateTest, updateCutAtEveryFileStepLeavesEachIdWhole) {
    // The seed lies outside storage, because storage is wiped for each cut.
    const fs::path seed = fixtures.path() / "seed";
    sampleGroup(1, "A");
    ASSERT_TRUE(check().isObject());
    MyResourceVersion::instance = nullptr;
    fs::copy(storage.path(), seed, fs::copy_options::recursive);
    sampleGroup(2, "B");

    struct Expect {
        std::string id, file, oldText, newText;
    };
    const std::vector<Expect> expect = {{"Main", "Main.swf", "module A", "module B"},
                                        {"lesson", "lesson.txt", "text A", "text B"},
                                        {"sound", "mp3/sound.mp3", "ID3 sound A", "ID3 sound B"},
                                        {"lib", "kmc/lib/lib.kmc", "library A", "library B"},
                                        {"page", "h5/page/index.html", "<p>A</p>", "<p>B</p>"}};
    bool finished = false;
    // Cuts at step 0, 1, 2 and so on, until a run ends without reaching its cut, which means that
    // every step has had its turn. The limit of 400 only stops an endless loop; reaching it fails
    // the last check of the test.
    for (int cut = 0; !finished && cut < 400; ++cut) {
        // Each round starts from the same storage, with all ids at version 1.
        fs::remove_all(storage.path());
        fs::copy(seed, storage.path(), fs::copy_options::recursive);
        MyResourceVersion::instance = nullptr;
        bool hit = false;
        // The counter n lives in the closure and starts at 0, so cut 0 stops the run at its very
        // first file step. hit is held by reference, which is why the hook has to be cleared
        // before the round ends.
        MyResourceVersion::fileStepHook = [&hit, cut, n = 0](int) mutable {
            if (n++ == cut) {
                hit = true;
                // The exception leaves the run at this point, as a stopped process would, with the
                // later steps undone.
                throw std::runtime_error("cut");
            }
        };
        std::optional<Value> result;
        store().checkUpdate([&result](const Value& r) { result = r; });
        // A cut run may not call its callback at all, so the wait also ends on hit.
        ASSERT_TRUE(waitFor([&] { return result.has_value() || hit; })) << "cut " << cut;
        finished = !hit;
        // The run is gone; the next start recovers.
        MyResourceVersion::fileStepHook = nullptr;
        // Anything still in flight belongs to the cut run and has to be stopped before the next
        // start, or it could write into the recovered storage.
        Net_UpdataSource::cancelAll();
        Net_HttpRequest::cancelAll();
        MyResourceVersion::instance = nullptr;
        // Making the store is what recovers the cut commit; the stage folder has to be gone before
        // any new check is made.
        MyResourceVersion& restarted = store();
        EXPECT_FALSE(fs::exists(at(".upd"))) << "cut " << cut;

        auto mapBytes = pf::io::Files::instance().read(pf::io::Root::Storage, "VerCon.data");
        ASSERT_TRUE(mapBytes) << "cut " << cut;
        ASSERT_TRUE(AppStorage::decodeVersionMap(*mapBytes)) << "cut " << cut;
        for (const auto& e : expect) {
            const std::string content = e.id == "Main" ? storedModule(e.file) : readText(at(e.file));
            // Content and recorded version have to agree: "lesson" at 1 with "text A" or at 2 with
            // "text B" passes, while 1 with "text B" fails. Different ids may be at different
            // versions after the same cut.
            const double v = restarted.getVertion(e.id);
            if (v == 1)
                EXPECT_EQ(content, e.oldText) << e.id << " at cut " << cut;
            else if (v == 2)
                EXPECT_EQ(content, e.newText) << e.id << " at cut " << cut;
            else
                ADD_FAILURE() << e.id << " version " << v << " at cut " << cut;
        }
        // The page's own version text has to match the map as well; otherwise checkH5File would
        // take the folder for outdated and replace it.
        EXPECT_EQ(readText(at("h5/page/ver.a")), AppStorage::versionText(restarted.getVertion("page"))) << cut;
        // The launcher's module: the stored one reads and its signature verifies.
        auto image = pf::classic::ModuleFiles::readStored(pf::io::Files::instance(), "Main.swf");
        ASSERT_TRUE(image.ok()) << "cut " << cut;
        EXPECT_TRUE(pf::classic::ModuleSignature::buildKey().verify(image.value().bytes, image.value().signature))
            << "cut " << cut;
    }
    // Fails if the loop ran out of rounds before a run got through uncut.
    EXPECT_TRUE(finished);
}

TEST_F(ResourceUpdateTest, recordedTableWithoutItsFileFallsBackAndForgetsTheVersion) {
    // The version is recorded with no table file behind it, as if the file had been lost.
    store().changeVersion("mission", 2, 0);
    EXPECT_TRUE(store().getDataTable("mission").isNull());
    // Forgetting the version lets a later check see the table as missing and fetch it again.
    EXPECT_EQ(store().getVertion("mission"), 0);
    MyResourceVersion::instance = nullptr;
    // Read by a new instance, so the forgotten version was also saved to disk.
    EXPECT_EQ(store().getVertion("mission"), 0);
}

}  // namespace

namespace {

TEST_F(ResourceUpdateTest, pageFolderFollowsTheMapFromThePackagedArchive) {
    auto zip = pf::test::ZipBuilder().file("index.html", "packaged").bytes();
    // The packaged page lies under the app root as an archive, next to a file that is no archive.
    app.write("assets/h5/book.zip", std::string(zip.begin(), zip.end()));
    app.write("assets/h5/readme.txt", "not an archive");
    storage.write("h5/book/index.html", "stale");
    storage.write("h5/book/extra.js", "stale");
    // The folder says 3 and the map says 4. The mismatch makes the whole folder give way to the
    // packaged archive.
    storage.write("h5/book/ver.a", "3");
    store().changeVersion("book", 4, 0, std::string("h5"));

    bool called = false;
    store().checkH5File(std::string("book"), [&] { called = true; });
    // The callback has run by the time checkH5File returns; no frames are needed.
    EXPECT_TRUE(called);
    EXPECT_EQ(readText(at("h5/book/index.html")), "packaged");
    // This file is not in the archive. Its absence shows that the old folder was removed and not
    // merely written over.
    EXPECT_FALSE(fs::exists(at("h5/book/extra.js")));
    // The new folder takes its version from the map, so the next comparison finds them equal.
    EXPECT_EQ(readText(at("h5/book/ver.a")), "4");

    // "0" in the folder and no entry in the map count as equal: kept.
    storage.write("h5/other/ver.a", "0");
    storage.write("h5/other/index.html", "mine");
    std::vector<double> fractions;
    MainManager::getInstence().MEM->addListenF("zip解压进度", pf::Fn::make([&](const Value& v) { fractions.push_back(v.toNumber()); }));
    called = false;
    // Without an id the call is not limited to one page, and it reports its progress.
    store().checkH5File(std::nullopt, [&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_EQ(readText(at("h5/other/index.html")), "mine");
    EXPECT_EQ(fractions, (std::vector<double>{0.5, 1}));
    // A page without a packaged archive, checked by name with an empty callback, is left alone as
    // well.
    store().checkH5File(std::string("other"), {});
    EXPECT_EQ(readText(at("h5/other/index.html")), "mine");
}

}  // namespace

namespace {

TEST_F(ResourceUpdateTest, failureHalfWayKeepsWhatFinishedAndTheNextCheckFetchesTheRest) {
    // Only t3 fails, in the middle of five, so there are ids both before and after it.
    for (int i = 1; i <= 5; ++i) {
        const std::string id = "t" + std::to_string(i);
        server.put(res(id, "txt", 1, fixture(id + ".txt", id), false, i == 3 ? Fault::NotFound : Fault::None));
    }
    EXPECT_EQ(check().toString(), "网络链接错误");
    // Each id is recorded as it finishes, so t1 and t2 keep their new version although the run as
    // a whole failed.
    EXPECT_EQ(store().getVertion("t1"), 1);
    EXPECT_EQ(store().getVertion("t2"), 1);
    EXPECT_EQ(store().getVertion("t3"), 0);
    EXPECT_FALSE(fs::exists(at("t3.txt")));

    // The same id again, now without the fault; its fixture file is already there from the first
    // round.
    server.put(res("t3", "txt", 1, "t3.txt"));
    const Value result = check();
    // t4 and t5 are fetched along with t3, which shows that the first run stopped at the failure.
    EXPECT_EQ(ids(result.get("更新")), (std::vector<std::string>{"t3", "t4", "t5"}));
    EXPECT_EQ(readText(at("t5.txt")), "t5");
}

// ---------------------------------------------------------------- the stage folder

TEST_F(ResourceUpdateTest, aStageEntryThatIsNoFolderIsClearedAndTheUpdateGoesOn) {
    // Target of one of the links below. Its file has to survive, so clearing the stage must remove
    // the link and not what it points to.
    pf::test::TempDir outside;
    outside.write("keep.txt", "kept");
    struct Case {
        const char* name;
        // Puts something at the path of the stage folder that is not a folder.
        std::function<void(const fs::path&)> plant;
    } cases[] = {
        {"plain file", [](const fs::path& p) { std::ofstream(p) << "x"; }},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"link out of storage", [&outside](const fs::path& p) { fs::create_directory_symlink(outside.path(), p); }},
        {"dangling link", [](const fs::path& p) { fs::create_symlink("/nonexistent/stage", p); }},
    };
    // Raised in each round, so the server is ahead of the map and the check has a commit to make.
    double version = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Met by a commit of a running store, and by the next start's recovery.
        for (bool atStart : {false, true}) {
            version += 1;
            server.put(res("lesson", "txt", version, fixture("l.txt", "text"), false, Fault::None, Fault::None, 0, {}));
            // The store is made before the entry is planted, so its start-up recovery is already
            // over and the running store meets the entry in its commit.
            store();
            c.plant(at(".upd"));
            if (atStart) {
                MyResourceVersion::instance = nullptr;
                store();
                // symlink_status looks at the link itself. A plain exists() follows it and would
                // report a dangling link as absent even if it were still there.
                EXPECT_FALSE(fs::exists(fs::symlink_status(at(".upd"))));
            }
            const Value result = check();
            ASSERT_TRUE(result.isObject()) << result.toString();
            EXPECT_EQ(store().getVertion("lesson"), version);
            EXPECT_FALSE(fs::exists(fs::symlink_status(at(".upd"))));
        }
    }
    EXPECT_EQ(readText(outside.path() / "keep.txt"), "kept");
}

// ---------------------------------------------------------------- map writes

TEST_F(ResourceUpdateTest, manyDeletionsWriteTheMapOnce) {
    constexpr int kIds = 30000;
    // The last argument puts off saving the map, so the setup does not write it 30000 times;
    // saveMes below writes it once.
    for (int i = 0; i < kIds; ++i) store().changeVersion("gone" + std::to_string(i), 1, 0, std::nullopt, false);
    ASSERT_TRUE(store().saveMes());
    server.put(res("lesson", "txt", 1, fixture("l.txt", "t"), false, Fault::None, Fault::None, 0, {}));
    // The lesson is already at the server's version, so nothing is downloaded and the deletions
    // are the only reason to write the map.
    store().changeVersion("lesson", 1, 0);

    // Every replacement of the map is a rename onto its name.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // Watches the storage folder itself. A rename onto a name shows as IN_MOVED_TO, and
    // IN_CLOSE_WRITE would also catch a map written in place. The watch starts after the setup, so
    // only the writes of the check are counted.
    ASSERT_GE(inotify_add_watch(watch, storage.path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
    const Value result = check();
    int writes = 0;
    // Aligned for inotify_event, because the events are read in place from this buffer.
    alignas(inotify_event) char buffer[1 << 16];
    // The descriptor does not block: once the queue is empty, read returns -1 and the loop ends.
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n;) {
            // Events vary in length: a fixed header, then len bytes of name. The name may be
            // looked at only when len is not 0, and the next event starts after both parts.
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            if (event->len && std::string_view(event->name) == "VerCon.data") ++writes;
            p += sizeof(inotify_event) + event->len;
        }
    ::close(watch);

    ASSERT_TRUE(result.isObject()) << result.toString();
    EXPECT_EQ(ids(result.get("删除")).size(), static_cast<std::size_t>(kIds));
    EXPECT_EQ(writes, 1);
    // A new instance reads the map from disk, so the single write has to contain the deletions.
    MyResourceVersion::instance = nullptr;
    EXPECT_EQ(store().getVertion("gone0"), 0);
    EXPECT_EQ(store().getVertion("lesson"), 1);
}

// ---------------------------------------------------------------- library scripts

TEST_F(ResourceUpdateTest, aStoredLibraryRunsItsScriptsByItsOwnSignature) {
    const std::string library = "library with frame scripts";
    // The signature is made over the library's bytes and packed beside it under the same name with
    // ".sig" added. "plain.kmc" holds the same bytes but has no such neighbour.
    const auto signature = pf::test::TestSigningKey::signer().sign(
        std::span(reinterpret_cast<const std::uint8_t*>(library.data()), library.size()));
    const auto zip = pf::test::ZipBuilder()
                         .file("lib.kmc", library)
                         .file("lib.kmc.sig", std::string(signature.begin(), signature.end()))
                         .file("plain.kmc", library)
                         .bytes();
    server.put(res("lib", "kmc", 1, fixture("lib.zip", std::string(zip.begin(), zip.end())), false, Fault::None,
                   Fault::None, 0, {}));
    ASSERT_TRUE(check().isObject());
    const auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    const std::string path = store().getKMCPath("lib");
    // getKMCPath gives a path with a leading slash. The next line drops it, and both forms have to
    // be accepted.
    EXPECT_TRUE(MyResourceVersion::storedLibraryIsSigned(path, bytes(library)));
    EXPECT_TRUE(MyResourceVersion::storedLibraryIsSigned(path.substr(1), bytes(library)));
    // Other bytes than the signed ones, a library without its own signature,
    // a signed library copied out of "kmc/" or reached through "..".
    EXPECT_FALSE(MyResourceVersion::storedLibraryIsSigned(path, bytes(library + " and more")));
    // The bytes are the signed ones, but the signature has to lie beside the library under its own
    // name.
    EXPECT_FALSE(MyResourceVersion::storedLibraryIsSigned("/kmc/lib/plain.kmc", bytes(library)));
    fs::create_directories(at("other"));
    // The copy brings the signature along, so bytes and signature still match and only the place
    // is wrong.
    fs::copy(at("kmc/lib"), at("other/lib"), fs::copy_options::recursive);
    EXPECT_FALSE(MyResourceVersion::storedLibraryIsSigned("/other/lib/lib.kmc", bytes(library)));
    // This path begins with "/kmc/" but leads to the copy outside it, so the place has to be
    // judged after "..".
    EXPECT_FALSE(MyResourceVersion::storedLibraryIsSigned("/kmc/../other/lib/lib.kmc", bytes(library)));
    // Without an update key nothing is trusted.
    const auto key = NetSettings::updateKey();
    NetSettings::setUpdateKey(std::nullopt);
    EXPECT_FALSE(MyResourceVersion::storedLibraryIsSigned(path, bytes(library)));
    NetSettings::setUpdateKey(key);
}

// ---------------------------------------------------------------- the update key

TEST_F(ResourceUpdateTest, withoutAnUpdateKeyNoUpdateStarts) {
    server.put(res("lesson", "txt", 1, fixture("l.txt", "t"), false, Fault::None, Fault::None, 0, {}));
    NetSettings::setUpdateKey(std::nullopt);
    std::vector<Value> ends;
    store().checkUpdate([&ends](const Value& r) { ends.push_back(r); });
    // The manual update takes its list from the caller instead of the server, and it has to be
    // refused in the same way.
    store().onUpdateManual([&ends](const Value& r) { ends.push_back(r); },
                           Value::object({{"lesson", Value::object({{"类型", "txt"}, {"版本", 1}, {"路径", "x"}})}}));
    // Put back before the first ASSERT, because a failing ASSERT leaves the test at once and would
    // otherwise leave the key unset.
    NetSettings::restoreDefaults();
    // No frames are run in between, so both refusals come before the calls return.
    ASSERT_EQ(ends.size(), 2u);
    for (const Value& end : ends) EXPECT_EQ(end.toString(), MyResourceVersion::kNoUpdateKey);
    // The refusal comes before the version list is even asked for.
    EXPECT_TRUE(server.resourceRequests("获取版本号").empty());
    EXPECT_EQ(store().getVertion("lesson"), 0);
    // This build trusts the test key and says so.
    if (pf::classic::ModuleSignature::buildKeyIsTestKey()) {
        // The notice is logged when a store is made, so a new one is made here.
        MyResourceVersion::instance = nullptr;
        store();
        EXPECT_TRUE(logged(pf::classic::ModuleSignature::testKeyNotice()));
    }
}

// ---------------------------------------------------------------- cut, then the launcher

// A device cut during an update of the main module and started again: the
// launcher starts first (it recovers the cut commit, reads the map, loads
// the module it chooses), then the module's own update runs again.
class UpdateRestartTest : public ResourceUpdateTest {
protected:
    static constexpr double kOld = 2, kNew = 3;  // both above the launcher's 1.1

    void SetUp() override {
        ResourceUpdateTest::SetUp();
        // A real built module, because the launcher actually loads and starts it.
        const std::vector<std::uint8_t> module = pf::test::BuiltFile::read(PF_LAUNCHER_MAIN_MODULE);
        // The common start of every main module in these tests. A tag is added behind it, which
        // changes the bytes and lets launch() tell the modules apart.
        moduleText = std::string(module.begin(), module.end());
        // The packaged module, and the agreement already accepted.
        app.write(pf::MainAND::kPackagedModule, moduleText + "packaged");
        auto lso = pf::io::LocalStore::open(storage.path(), "LSOM", "/");
        ASSERT_TRUE(lso);
        lso->set(pf::MainAND::kAgreementKey, pf::MainAND::kAgreementAccepted);
        ASSERT_TRUE(lso->flush());
        // Another group's id, then group 0 at the old versions.
        server.put(res("story", "txt", 1, fixture("story.txt", "story"), false, Fault::None, Fault::None, 5, {}));
        ASSERT_TRUE(check(5).isObject());
        // The story is taken off the server, while its map entry in group 5 has to outlive the
        // group 0 updates and all the cuts.
        server.remove("story");
        serve(kOld, "A");
        ASSERT_TRUE(check().isObject());
        ASSERT_EQ(store().getVertion("Main"), kOld);
        MyResourceVersion::instance = nullptr;
        // The seed folder already exists as a temporary folder, so the copy is allowed to go into
        // it and to overwrite.
        fs::copy(storage.path(), seed.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // Served after the seed is taken: storage stands at version 2 with tag "A" while the
        // server offers version 3 with tag "B".
        serve(kNew, "B");
    }

    // Group 0 at `version`: the main module (a real one, its bytes tagged),
    // a text and a data table.
    void serve(double version, const std::string& tag) {
        server.put(res("Main", "AS_Swf", version, fixture("Main" + tag + ".swf", moduleText + tag), false, Fault::None,
                       Fault::None, 0, {}));
        server.put(res("lesson", "txt", version, fixture("lesson" + tag + ".txt", "text " + tag), false, Fault::None,
                       Fault::None, 0, {}));
        server.put(res("class", "数据", version, "", false, Fault::None, Fault::None, 0,
                       R"({"拼音":{"101":{"name":")" + tag + R"("}}})"));
    }

    // Puts storage back to the old versions. The instance is dropped too, or it would go on with
    // the map of the previous round in memory.
    void restoreSeed() {
        fs::remove_all(storage.path());
        fs::copy(seed.path(), storage.path(), fs::copy_options::recursive);
        MyResourceVersion::instance = nullptr;
    }

    // Runs the update until its file step `cutStep` or frame `cutFrame`
    // (whichever comes first; negative: never) and drops it there as a kill
    // would. True when the run was cut.
    bool runCut(int cutStep, int cutFrame, int* steps = nullptr, int* frames = nullptr) {
        bool hit = false;
        int n = 0;
        // Steps count from 0. A cutStep of -1 never matches, so the run goes through and n ends as
        // its total number of steps, which the callers use as their range.
        MyResourceVersion::fileStepHook = [&hit, &n, cutStep](int) {
            if (n++ == cutStep) {
                hit = true;
                throw std::runtime_error("cut");
            }
        };
        std::optional<Value> result;
        store().checkUpdate([&result](const Value& r) { result = r; });
        // Each frame once the update server has done its part, so a frame
        // of the run is a step of the exchange, not a moment of real time.
        int frame = 0;
        // A cutFrame of 0 drops the run before its first frame, and -1 lets it go on to its end.
        // The limit keeps a run that hangs from looping forever; it then fails the check below.
        for (; !result && !hit && frame != cutFrame && frame < 100'000; ++frame) {
            pf::test::PeerWork::waitIdle();
            runtime.runFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // A run that has its result by the chosen frame does not count as cut, and then it must
        // have ended well.
        const bool cut = hit || (!result && frame == cutFrame);
        if (!cut) {
            EXPECT_TRUE(result && result->isObject());
        }
        // Hook, transfers and requests go before the instance does, so nothing of the dropped run
        // acts on storage after this call. The hook and the callback also hold references to
        // locals of this function.
        MyResourceVersion::fileStepHook = nullptr;
        Net_UpdataSource::cancelAll();
        Net_HttpRequest::cancelAll();
        MyResourceVersion::instance = nullptr;
        if (steps) *steps = n;
        if (frames) *frames = frame;
        return cut;
    }

    // The launcher's start on this storage: which module it runs.
    struct Started {
        bool stored = false;
        std::string module;  // the stored module's tag, "A" or "B"
    };
    Started launch() {
        // The launcher gets its own file access over the same two folders, so it sees the storage
        // exactly as the cut left it.
        pf::io::Files files(pf::io::Roots(app.path(), storage.path()), runtime);
        auto stage = pf::classic::Stage::create(runtime);
        stage->setStageSize(1280, 720);
        pf::LauncherSettings settings;
        settings.runtime = &runtime;
        settings.files = &files;
        // The launcher is given the public half of the test signing key, so it can accept modules
        // signed with the private half.
        settings.trustedKey = pf::classic::ModuleSignature(pf::test::TestSigningKey::signer().publicKey());
        auto launcher = pf::MainAND::create(stage, settings);
        // Waits up to 200 frames for the launcher to start a module.
        for (int i = 0; i < 200 && !launcher->loader; ++i) runtime.step(1);
        Started started;
        // An ASSERT cannot be used in a function that returns a value, so the failure is only
        // recorded here and the caller goes on.
        EXPECT_TRUE(launcher->loader) << "no module started";
        // useLocalSwf tells that the launcher fell back to the packaged module.
        started.stored = !launcher->useLocalSwf;
        const std::string payload = storedModule("Main.swf");
        // Whatever follows the common start is the tag. If the stored module is missing, is
        // shorter or starts differently, the tag stays empty and matches neither "A" nor "B".
        if (payload.size() > moduleText.size() && payload.compare(0, moduleText.size(), moduleText) == 0)
            started.module = payload.substr(moduleText.size());
        // The launcher is shut down and the stage emptied before the module's own update uses the
        // same runtime.
        launcher->shutdown();
        stage->removeChildren();
        return started;
    }

    // What one cut leaves, seen through the launcher and then the module's
    // next update: the old or the new module, every group's version, and
    // the next update fetches exactly what is still old.
    void expectWholeAfterCut(const std::string& where) {
        SCOPED_TRACE(where);
        // The launcher has to run before store() is called, because store() would recover the cut
        // commit itself and hide what the launcher makes of it.
        const Started started = launch();
        EXPECT_TRUE(started.stored);
        const double main = store().getVertion("Main");
        // The map and the module on disk have to tell the same story: version 3 goes with "B",
        // version 2 with "A".
        EXPECT_EQ(started.module, main == kNew ? "B" : "A") << "map says " << main;
        EXPECT_TRUE(main == kOld || main == kNew) << main;
        EXPECT_EQ(store().getVertion("story"), 1);
        EXPECT_EQ(readText(at("story.txt")), "story");
        std::vector<std::string> stillOld;
        // In the order in which serve() lists them, because the list is later compared with the
        // ids of the next update, order included.
        for (const char* id : {"Main", "lesson", "class"}) {
            const double v = store().getVertion(id);
            EXPECT_TRUE(v == kOld || v == kNew) << id << " " << v;
            if (v != kNew) stillOld.push_back(id);
        }
        EXPECT_EQ(readText(at("lesson.txt")), store().getVertion("lesson") == kNew ? "text B" : "text A");
        const std::size_t asked = server.resourceRequests("获取详情").size();
        // Dropped again, so the next check starts from what is on disk.
        MyResourceVersion::instance = nullptr;
        const Value again = check();
        ASSERT_TRUE(again.isObject()) << again.toString();
        EXPECT_EQ(ids(again.get("更新")), stillOld);
        // One request asks for the details of all outdated ids together. If the cut came after the
        // last commit, nothing is old and the count must not rise.
        EXPECT_EQ(server.resourceRequests("获取详情").size(), asked + (stillOld.empty() ? 0 : 1));
        for (const char* id : {"Main", "lesson", "class"}) EXPECT_EQ(store().getVertion(id), kNew) << id;
        EXPECT_EQ(store().getVertion("story"), 1);
    }

    pf::test::TempDir seed;
    std::string moduleText;
};

TEST_F(UpdateRestartTest, cutAtEveryCommitStepRestartsThroughTheLauncherOnAWholeModule) {
    restoreSeed();
    int steps = 0, frames = 0;
    // One uncut run first, to learn how many steps there are to cut at.
    ASSERT_FALSE(runCut(-1, -1, &steps, &frames));
    // Guards the loop: with few or no steps counted it would pass without testing much.
    ASSERT_GT(steps, 10);
    for (int cut = 0; cut < steps; ++cut) {
        restoreSeed();
        ASSERT_TRUE(runCut(cut, -1)) << cut;
        expectWholeAfterCut("step " + std::to_string(cut));
        // A failing ASSERT inside the helper only leaves the helper, so the loop has to stop by
        // itself.
        if (HasFatalFailure()) return;
    }
}

TEST_F(UpdateRestartTest, cutsAtRandomMomentsRestartThroughTheLauncherOnAWholeModule) {
    restoreSeed();
    int steps = 0, frames = 0;
    ASSERT_FALSE(runCut(-1, -1, &steps, &frames));
    // A fixed seed, so a failing round comes up again when the test is repeated.
    std::mt19937 random(4911);
    for (int i = 0; i < 100; ++i) {
        restoreSeed();
        // A moment of the whole run: one of its frames, or one of the file
        // steps of its commits.
        const int moment = std::uniform_int_distribution<int>(0, frames + steps - 1)(random);
        const bool atStep = moment >= frames;
        // The result is not checked, since a run may finish before the chosen frame. The checks
        // below hold for a finished run too: nothing is old then, and the next update has nothing
        // to fetch.
        runCut(atStep ? moment - frames : -1, atStep ? -1 : moment);
        expectWholeAfterCut("cut " + std::to_string(i) + (atStep ? " at step " : " at frame ") +
                            std::to_string(atStep ? moment - frames : moment));
        if (HasFatalFailure()) return;
    }
}

}  // namespace
