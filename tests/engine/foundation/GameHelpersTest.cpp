// The game layer's helpers that stand on the engine alone: job names, a
// person's height, drop rolls from real table files, tips through the
// plug-in table, the cave preload list, and QR codes written and read back.
#include <set>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/foundation/Util.h"
#include "hanzi/PinYinUtil.h"
#include "platform/classic/Bitmap.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"
#include "platform/media/QrCode.h"

namespace {

using pf::Value;

// Checks the static helpers of Util against small inputs with known results: names and heights
// from plain values, drops from table files written into the application directory, tips through a
// replaceable plug-in table, and QR pictures encoded and decoded again. The helpers share state
// between calls, namely the random seed and the plug-in table, so drop tests set a seed before
// each roll and the teardown empties the table.
class GameHelpersTest : public EngineFixture {
protected:
    void TearDown() override {
        // The table outlives a test, while the tip function stored in it refers to that test's
        // locals. Replacing the table keeps a later tip from calling into them.
        Util::pluginObj() = Value::object();
        EngineFixture::TearDown();
    }
};

TEST_F(GameHelpersTest, jobNamesBothWays) {
    // Ids 4 and 0 have no name and give an empty string, so the reverse lookup is tried for the
    // three real names alone.
    const std::pair<int, const char*> names[] = {{1, "战士"}, {2, "刺客"}, {3, "法师"}, {4, ""}, {0, ""}};
    for (const auto& [job, name] : names) {
        EXPECT_EQ(Util::getJobName(job), name) << job;
        if (*name) {
            EXPECT_EQ(Util::getNameByJobID(name), std::to_string(job));
        }
    }
    // A name that matches no job comes back unchanged, not as an empty string or a number.
    EXPECT_EQ(Util::getNameByJobID("骑士"), "骑士");
}

TEST_F(GameHelpersTest, personHeightFromTheFirstFrameAreasIsKept) {
    Value symbol = pf::Json::parseOrNull(
        R"({"screenH": 1536, "areaObject": [[{"areaType": 1, "h": 100}, {"areaType": 3, "h": 768}, {"areaType": 1, "h": 50}]]})");
    // The type 3 area wins although a type 1 area follows it. The expected value fits h * 600 /
    // screenH: 768 * 600 / 1536 = 300.
    EXPECT_DOUBLE_EQ(Util::getPersonHeight(symbol), 300);
    // With the first frame emptied, a fresh calculation would find no area and give 0, so 300 can
    // only come from the earlier call.
    symbol.get("areaObject").set("0", Value::array());
    EXPECT_DOUBLE_EQ(Util::getPersonHeight(symbol), 300) << "the stored height answers";
    // Without a type 3 area the last type 1 area counts; without either, 0.
    EXPECT_DOUBLE_EQ(Util::getPersonHeight(pf::Json::parseOrNull(
                         R"({"screenH": 600, "areaObject": [[{"areaType": 1, "h": 100}, {"areaType": 1, "h": 300}]]})")),
                     300);
    EXPECT_DOUBLE_EQ(Util::getPersonHeight(pf::Json::parseOrNull(R"({"screenH": 600, "areaObject": [[]]})")), 0);
    EXPECT_DOUBLE_EQ(Util::getPersonHeight(Value::null()), 0);
}

TEST_F(GameHelpersTest, dropRollsDrawEachRowAtMostOnceAndEmptyTicketsUseADraw) {
    const std::string id = "宝箱";
    const std::string file = "res/vmserver/wpdlb/" + PinYinUtil::toPinyin(id) + ".jobj";
    // snum is a row's ticket count and rnum, given on one row, sets the number of draws. Two draws
    // over two rows with tickets must return both 11 and 12, in either order, whatever the seed.
    writeApp(file, R"([{"pid": 11, "snum": 3}, {"pid": 12, "num": 4, "snum": 1, "rnum": 2}, {"pid": 13}])");
    std::set<std::string> seen;
    // Fixed seeds vary the order of the draws while keeping a failing roll repeatable.
    for (int seed = 1; seed <= 40; ++seed) {
        Util::setRandomSeed(seed);
        const Value drawn = Util::getPropById(id);
        ASSERT_TRUE(drawn.isArray()) << seed;
        auto rows = drawn.asArray();
        ASSERT_EQ(rows->length(), 2u) << "two draws, two different rows";
        EXPECT_NE(rows->get(0).get("pid").toNumber(), rows->get(1).get("pid").toNumber());
        for (std::size_t i = 0; i < rows->length(); ++i) {
            // Row 11 names no num, yet it must still come out with a count of at least 1.
            EXPECT_GE(rows->get(i).get("num").toNumber(), 1);
            seen.insert(rows->get(i).get("pid").toString());
        }
    }
    EXPECT_EQ(seen, (std::set<std::string>{"11", "12"})) << "a row without tickets takes no part";

    // One empty ticket and one item, two draws: the empty ticket drawn uses a draw.
    writeApp("res/vmserver/wpdlb/empty.jobj", R"([{"snum": 1, "rnum": 2}, {"pid": 5, "snum": 1}])");
    int alone = 0;
    for (int seed = 1; seed <= 20; ++seed) {
        Util::setRandomSeed(seed);
        const Value drawn = Util::getPropById("empty");
        ASSERT_TRUE(drawn.isArray());
        // The two draws use up both tickets: one yields nothing and the other yields pid 5. The
        // result therefore has one row for any seed, and alone grows by 1 per roll.
        EXPECT_EQ(drawn.asArray()->length(), 1u);
        alone += drawn.asArray()->get(0).get("pid").toNumber() == 5;
    }
    EXPECT_EQ(alone, 20);
    EXPECT_TRUE(Util::getPropById("nothing-here").isNull());
}

TEST_F(GameHelpersTest, tipsGoThroughThePlugInTableAndTheCaveListKeepsItsOrder) {
    Util::showTip("没有插件");  // nothing to call, nothing happens
    std::vector<std::string> tips;
    Util::pluginObj().set("uiTip", Value(pf::Fn::make([&](const std::string& s, double delay, int position) {
        tips.push_back(s + "/" + std::to_string(static_cast<int>(delay)) + "/" + std::to_string(position));
    })));
    Util::showTip("背包已满");
    Util::showTip("升级", 500, 1);
    // The first tip passed neither delay nor position, so the plug-in hears the defaults 2000 and
    // 0.
    EXPECT_EQ(tips, (std::vector<std::string>{"背包已满/2000/0", "升级/500/1"}));
    // The cave entries go behind what the list already holds. Comparing the JSON text fixes the
    // order of the entries and of the keys inside them.
    const Value list = Util::addLoadCave(Value::array({Value("first")}));
    EXPECT_EQ(pf::Json::stringify(list).value_or(""),
              R"(["first",{"model":"特效_洞穴特效.kmc","dir":"effect"},{"model":"墓穴音效.swf","dir":"sound"}])");
}

TEST_F(GameHelpersTest, qrCodesAreWrittenAtTheirSizeAndReadBack) {
    // The second text goes beyond ASCII, so the round trip also covers characters that take
    // several bytes.
    const std::string texts[] = {"https://pinyin.example/bind?code=4711", "拼音乐园 ā á ǎ à"};
    for (const std::string& text : texts) {
        auto bitmap = Util::getQRBitmap(text);
        ASSERT_TRUE(bitmap);
        const auto& picture = bitmap->bitmapData();
        EXPECT_EQ(picture->width(), 400);
        EXPECT_EQ(picture->height(), 400);
        EXPECT_EQ(picture->getPixel32(0, 0), 0xFFFFFFFFu) << "the quiet zone is white";
        EXPECT_EQ(Util::getQRStr(picture).toString(), text);
    }
    // A code that needs more than 40 pixels: the picture is as large as it needs.
    const auto matrix = pf::media::QrCode::encode(std::string(300, 'x'));
    ASSERT_TRUE(matrix);
    const auto big = pf::media::QrCode::picture(std::string(300, 'x'), 40);
    ASSERT_TRUE(big);
    // At one pixel per module the least width is the matrix plus a quiet zone on both sides, and
    // the requested 40 gives way to it.
    EXPECT_EQ(big->width(), matrix->width + 2 * pf::media::QrCode::kQuietZone);
    EXPECT_EQ(Util::getQRStr(Util::getQRBitmap(std::string(300, 'x'))->bitmapData()).toString(), std::string(300, 'x'));
    // A picture without a code reads as null; an empty text is refused.
    EXPECT_TRUE(Util::getQRStr(std::make_shared<pf::gpu::BitmapData>(64, 64, 0xFFFFFFFFu)).isNull());
    EXPECT_THROW(Util::getQRBitmap(""), std::runtime_error);
}

}  // namespace
