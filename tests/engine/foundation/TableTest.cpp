// Table files read at once through the host's file hook, cached by path.
#include "EngineFixture.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"

namespace {

// Writes small tables into the test's app or storage folder and reads them back through the asset
// manager, by path with readJson, by file name with getLibObj, or through the load queue. Each
// table carries a marker text in its first row, which name() fetches to show which file answered.
// A table that was read is kept, so tests compare identity to prove that a second read came from
// the cache. The fixture's errors list grows over a whole test, so its expected sizes are running
// totals. The last test follows a movement library that is read along with the skin naming it.
class Tables : public EngineFixture {
protected:
    // The same JSON text describes the content in both forms; asAmf chooses whether the file holds
    // it encoded as AMF 3 or as plain text.
    void writeTable(const std::string& where, const std::string& json, bool asAmf = true) {
        pf::Value v = pf::Json::parseOrNull(json);
        if (asAmf)
            writeApp(where, pf::amf3::encode(v));
        else
            writeApp(where, json);
    }
    static std::string name(const pf::Value& table) { return table.get("Sheet1").get("a").at(0).get("n").toString(); }
};

TEST_F(Tables, aPathIsReadOnceWithOrWithoutItsLeadingSlash) {
    writeTable("res/vmserver/jinengbiao.jobj", R"({"Sheet1":{"a":[{"n":"skill"}]}})");
    pf::Value first = assets().readJson("/res/vmserver/jinengbiao.jobj");
    // With the file gone, the second read can succeed only from the cache.
    std::filesystem::remove(dir / "app/res/vmserver/jinengbiao.jobj");
    // No leading slash and a doubled one inside: both spellings must come down to the same cache
    // key.
    pf::Value second = assets().readJson("res/vmserver//jinengbiao.jobj");
    EXPECT_EQ(name(first), "skill");
    EXPECT_TRUE(strictEquals(first, second));
}

TEST_F(Tables, jsonTextReadsLikeItsAmfForm) {
    // The file keeps its .jobj name although it holds text, so the name does not tell the reader
    // which form to expect.
    writeTable("res/a.jobj", R"({"Sheet1":{"a":[{"n":"json"}]}})", false);
    EXPECT_EQ(name(assets().readJson("res/a.jobj")), "json");
}

TEST_F(Tables, sameFileNameInTwoFoldersStaysApart) {
    writeTable("res/wpdlb/one/t.jobj", R"({"Sheet1":{"a":[{"n":"one"}]}})");
    writeTable("res/wpdlb/two/t.jobj", R"({"Sheet1":{"a":[{"n":"two"}]}})");
    EXPECT_EQ(name(assets().readJson("res/wpdlb/one/t.jobj")), "one");
    EXPECT_EQ(name(assets().readJson("res/wpdlb/two/t.jobj")), "two");
    EXPECT_EQ(name(assets().getLibObj("t.jobj", false)), "one");  // by name: the first one read
}

TEST_F(Tables, storageCopyWinsAndTheInstallRootServesWhatStorageLacks) {
    writeTable("res/x.jobj", R"({"Sheet1":{"a":[{"n":"app"}]}})");
    writeTable("res/y.jobj", R"({"Sheet1":{"a":[{"n":"app"}]}})");
    // The storage copy has the same relative path as the app's but a different marker, so the
    // answer shows which root was tried first.
    writeStorage("res/x.jobj", pf::amf3::encode(pf::Json::parseOrNull(R"({"Sheet1":{"a":[{"n":"storage"}]}})")));
    EXPECT_EQ(name(assets().readJson("res/x.jobj")), "storage");
    EXPECT_EQ(name(assets().readJson("res/y.jobj")), "app");
}

TEST_F(Tables, nameLookupReadsTheEngineTableFolder) {
    writeTable("res/vmserver/daojubiao.jobj", R"({"Sheet1":{"a":[{"n":"prop"}]}})");
    // Only the file name is given; the lookup itself supplies the folder res/vmserver.
    EXPECT_EQ(name(assets().getLibObj("daojubiao.jobj")), "prop");
    EXPECT_TRUE(assets().getLibObj("none.jobj").isNullish());
}

TEST_F(Tables, brokenMissingOrEscapingTablesAreNullWithALogLine) {
    writeApp("res/bad.jobj", std::string("\x0A\x0B\x01\xFF{", 5));
    EXPECT_TRUE(assets().readJson("res/bad.jobj").isNullish());
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(assets().readJson("res/missing.jobj").isNullish());
    writeApp("secret.jobj", std::string(R"({"Sheet1":{}})"));
    EXPECT_TRUE(assets().readJson("res/../../secret.jobj").isNullish());
    // The total was 1 before the missing and the escaping read, so just one of those two writes a
    // log line, though both answer null.
    EXPECT_EQ(errors.size(), 2u);
    writeApp("res/missing.jobj", std::string(R"({"Sheet1":{}})"));
    EXPECT_FALSE(assets().readJson("res/missing.jobj").isNullish());  // a miss is looked for again
}

TEST_F(Tables, aTableHoldingItselfIsRefusedAndSharedRowsAreKept) {
    // A row that holds its own sheet: only an AMF 3 file can say so.
    pf::Value sheet = pf::Value::object();
    pf::Value row = pf::Value::object({{"n", "loop"}, {"up", sheet}});
    // This closes the loop: the sheet holds the array, the array the row, and the row's "up" the
    // sheet again.
    sheet.set("a", pf::Value::array({row}));
    writeApp("res/vmserver/loop.jobj", pf::amf3::encode(pf::Value::object({{"Sheet1", sheet}})));
    EXPECT_TRUE(assets().readJson("res/vmserver/loop.jobj").isNullish());
    EXPECT_EQ(errors.size(), 1u);
    // Cuts the loop so that the reference-counted values can be freed. It must come after the
    // encoding, which needs the loop in the file.
    sheet.remove(pf::Value("a"));
    // The same row under two ids is no cycle.
    pf::Value shared = pf::Value::object({{"n", "twice"}});
    writeApp("res/vmserver/twice.jobj",
             pf::amf3::encode(pf::Value::object({{"Sheet1", pf::Value::object({{"a", pf::Value::array({shared})},
                                                                              {"b", pf::Value::array({shared})}})}})));
    pf::Value twice = assets().readJson("res/vmserver/twice.jobj");
    EXPECT_EQ(name(twice), "twice");
    // AMF 3 writes a repeated object as a reference, so both ids decode to one row. A check that
    // refused an object merely for appearing twice would wrongly turn this table away; only a path
    // leading back into itself is a cycle.
    EXPECT_TRUE(strictEquals(twice.get("Sheet1").get("a").at(0), twice.get("Sheet1").get("b").at(0)));
}

TEST_F(Tables, queuedTablesAnswerThroughTheQueueAndBrokenOnesOnceWithNull) {
    writeTable("res/vmserver/ok.jobj", R"({"Sheet1":{"a":[{"n":"queued"}]}})");
    writeApp("res/vmserver/bad.jobj", std::string("\x11\x12"));
    auto ok = addRecorded("ok.jobj", pf::Value("vmserver"));
    auto bad = addRecorded("bad.jobj", pf::Value("vmserver"));
    assets().loadStart();
    settle();
    // Each request must be answered exactly once, the broken one included, since a caller waiting
    // for its answer would otherwise never go on.
    ASSERT_EQ(ok->size(), 1u);
    EXPECT_EQ(name(ok->front()), "queued");
    ASSERT_EQ(bad->size(), 1u);
    EXPECT_TRUE(bad->front().isNullish());
    EXPECT_EQ(name(assets().getLibObj("ok.jobj", false)), "queued");
}

TEST_F(Tables, movementLibraryIsReadAtOnceAndSharedByItsSkins) {
    pf::test::KmcBuilder move("walk");
    // The key with a span of 1 covers both frames, which gives the frameLayer length of 2 checked
    // below.
    move.symbol("root").frames(2).layer({pf::test::KmcBuilder::key("leg").span(1).move(-1, 0)});
    move.write(dir / "app/res/renwu");
    pf::test::KmcBuilder skin("skin");
    // The skin names its movement file relative to the resource folder; the loaded object reports
    // the full form, /res/renwu/walk.kmc.
    skin.moveData("/renwu/walk.kmc");
    skin.write(dir / "app/res");
    // Only the skin is requested, so the movement data must already be read and expanded when the
    // skin's callback runs.
    auto got = addRecorded("skin");
    assets().loadStart();
    settle();
    ASSERT_EQ(got->size(), 1u);
    pf::Value moveObj = got->front().get("moveDataObj");
    EXPECT_EQ(moveObj.get("path").toString(), "/res/renwu/walk.kmc");
    EXPECT_EQ(moveObj.get("mcObjs").get("root").get("frameLayer").length(), 2u);
    assets().disposeLib(pf::Value("skin"));
    pf::Value again = assets().loadSkinData("/renwu/walk.kmc");
    EXPECT_TRUE(strictEquals(again, moveObj));  // shared movement data outlives the skin
    // Checked again after the disposal, because the same object could have come back with its
    // frames released.
    EXPECT_EQ(again.get("mcObjs").get("root").get("frameLayer").length(), 2u);
}

}  // namespace
