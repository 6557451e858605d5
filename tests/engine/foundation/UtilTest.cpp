// The engine toolbox: text conversion, settings, hold rules, option
// strings, colours, random draws and formats.
#include <ctime>

#include "EngineFixture.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/Stage.h"
#include "platform/io/LocalStore.h"

namespace {

// Fixture for the cases that use stored settings, written files or Util's statics. It adds nothing
// of its own: set-up and clean-up come from EngineFixture.
class UtilStatics : public EngineFixture {};

TEST(Util, twToCNTurnsTraditionalTextSimplified) {
    EXPECT_EQ(Util::twToCN("我愛中國"), "我爱中国");
    // Three different traditional characters map onto two simplified ones: 幹 and 乾 both become 干.
    // The mapping is many-to-one, so the original text can't be recovered from the result.
    EXPECT_EQ(Util::twToCN("幹乾鐘"), "干干钟");
    EXPECT_EQ(Util::twToCN(""), "");
    EXPECT_EQ(Util::twToCN("abc 123"), "abc 123");
}

TEST_F(UtilStatics, emptyConfigStoreAnswersTheDefaults) {
    EXPECT_TRUE(Util::isPlaySound());
    EXPECT_TRUE(Util::isShowParticle());
    EXPECT_TRUE(Util::isShowLight());
    EXPECT_FALSE(Util::isHoldDirLib());
    EXPECT_FALSE(Util::isHoldAllLib());
    EXPECT_EQ(Util::imglevel(), 10);
}

TEST_F(UtilStatics, settersStoreAndAFreshReadFindsThem) {
    Util::isPlaySound(false);
    Util::imglevel(3);
    Util::isShowParticle(false);
    // Drops the settings held in memory. Without this call the getters below could answer from the
    // values just set, and the stored ones would go untested.
    Util::resetSettings();
    EXPECT_FALSE(Util::isPlaySound());
    EXPECT_FALSE(Util::isShowParticle());
    EXPECT_EQ(Util::imglevel(), 3);
    auto config = pf::io::LocalStore::open("config");
    // The switch is stored under playSoundType as a number, where off is -1, so code that reads
    // the store directly must not expect a boolean.
    EXPECT_EQ(config->get("playSoundType").toInt32(), -1);
}

TEST_F(UtilStatics, firstStageFixesTheScaleAndStoredAutoSkipTurnsClipSkippingOff) {
    auto config = pf::io::LocalStore::open("config");
    // Must be in the store before setStage runs, because that call is what turns movieClipAutoSkip
    // off.
    config->set("isAutoSkip", true);
    config->flush();
    // These statics outlive the case, so their values are saved here and put back at the end. The
    // checks are EXPECT and not ASSERT, so a failed one still reaches the restoring lines.
    double savedScale = Util::powerScale, savedW = Util::stageW, savedH = Util::stageH;
    // NaN marks the three values as not fixed yet. The first setStage fills them in and the second
    // finds them set.
    Util::powerScale = Util::stageW = Util::stageH = Util::NaN;
    Util::movieClipAutoSkip = true;
    pf::gpu::Stage first(1280, 640);
    pf::gpu::Stage second(1000, 1536);
    Util::setStage(&first);
    Util::setStage(&second);
    // The first stage is 640 high, so the scale is 640 / 1536, about 0.417. The second stage is
    // 1536 high and would give 1 if the scale were worked out again; only the stage pointer
    // follows the latest call.
    EXPECT_DOUBLE_EQ(Util::powerScale, 640.0 / 1536);
    EXPECT_EQ(Util::stageW, 1280);
    EXPECT_EQ(Util::stage, &second);
    EXPECT_FALSE(Util::movieClipAutoSkip);
    // Both stages are locals, so the static pointer must be cleared before they are destroyed.
    Util::stage = nullptr;
    Util::powerScale = savedScale;
    Util::stageW = savedW;
    Util::stageH = savedH;
    Util::movieClipAutoSkip = true;
}

TEST_F(UtilStatics, residentFolderRuleReadsTheListAndDropsAnEmptyOne) {
    Util::isHoldDirLib(true);
    pf::Value lib = pf::Value::object({{"path", "/res/effect/x.kmc"}});
    // An empty list matches no folder, and the check also removes the entry, as the has() call
    // shows.
    Util::staticObj().set("常驻资源文件夹", pf::Value(""));
    EXPECT_FALSE(Util::checkHoldDirLib(lib));
    EXPECT_FALSE(Util::staticObj().has("常驻资源文件夹"));
    // The list starts as text separated by semicolons. The first check replaces it with an array
    // in the same place, so later readers must expect either form.
    Util::staticObj().set("常驻资源文件夹", pf::Value("ui;effect"));
    EXPECT_TRUE(Util::checkHoldDirLib(lib));
    EXPECT_TRUE(Util::staticObj().get("常驻资源文件夹").isArray());
    EXPECT_FALSE(Util::checkHoldDirLib(pf::Value::object({{"path", "/res/person/x.kmc"}})));
    // A library without a path is not held, even with the rule switched on.
    EXPECT_FALSE(Util::checkHoldDirLib(pf::Value::object()));
}

TEST_F(UtilStatics, registriesRemoveTheFirstOccurrence) {
    int a = 0;
    // Adding the same owner twice makes two entries, and each removal takes away one. The third
    // removal below finds nothing and leaves the count at 0.
    Util::addTurnStageDispose(&a, {});
    Util::addTurnStageDispose(&a, {});
    EXPECT_EQ(Util::turnStageObjLen(), 2);
    Util::removeTurnStageDispose(&a);
    EXPECT_EQ(Util::turnStageObjLen(), 1);
    Util::removeTurnStageDispose(&a);
    Util::removeTurnStageDispose(&a);
    EXPECT_EQ(Util::turnStageObjLen(), 0);
}

TEST(Log, debugRecordsNothing) {
    int calls = 0;
    // The callback holds a reference to the local counter, so it has to be unregistered before the
    // case ends.
    int id = Log::addAppendLogFun([&calls](const Log::Entry&) { ++calls; });
    Log::debug("x", Log::ERROR);
    Log::debug("y");
    EXPECT_EQ(Log::getDebugString(), "");
    EXPECT_TRUE(Log::debugCatch().empty());
    EXPECT_EQ(calls, 0);
    Log::removeAppendLogFun(id);
}

// ----- option strings -----

struct ParamsCase {
    const char* text;
    // Separates one option from the next. Inside an option the key is split from its value by a
    // colon, whatever this is.
    const char* separator;
    const char* json;  // the parsed object as JSON
};

class OptionStrings : public ::testing::TestWithParam<ParamsCase> {};

TEST_P(OptionStrings, parseAsTheEngineReadsThem) {
    const ParamsCase& c = GetParam();
    // Comparing the JSON text pins the order of the keys as well as their values: the last option
    // of the text comes first.
    EXPECT_EQ(pf::Json::stringify(Util::formatParams(std::string_view(c.text), c.separator)), c.json) << c.text;
}

// The edge cases: a repeated key keeps its first value, so "a:1;a:2" gives 1. Keys are trimmed but
// values are not, and only the first colon splits, so "k: v:w" gives " v:w". An option without a
// colon gets null, a closing separator adds an empty key, and a leading colon stays in the key.
INSTANTIATE_TEST_SUITE_P(
    Texts, OptionStrings,
    ::testing::Values(ParamsCase{"延迟:100;特效:fire", ";", R"({"特效":"fire","延迟":"100"})"},
                      ParamsCase{"a:1;a:2", ";", R"({"a":"1"})"},
                      ParamsCase{" flag ;k: v:w", ";", R"({"k":" v:w","flag":null})"},
                      ParamsCase{"a:1;", ";", R"({"":null,"a":"1"})"},
                      ParamsCase{":x", ";", R"({":x":null})"},
                      ParamsCase{"a:1,b:2", ",", R"({"b":"2","a":"1"})"}));

TEST_F(UtilStatics, configRowsStandForTheirStoredOptionString) {
    // Has to be written before the lookup. Each name under Sheet1 leads to rows, and the val of
    // the row holds the option string.
    writeApp("res/vmserver/chixuxiaoguocanshu.jobj",
             pf::amf3::encode(pf::Json::parseOrNull(R"({"Sheet1":{"燃烧":[{"val":"a:1,b:2"}]}})")));
    // The part after "配置:" names the row. The comma applies to the string stored there, which is
    // then parsed like any other.
    pf::Value p = Util::formatParams(pf::Value("配置:燃烧"), ",");
    EXPECT_EQ(pf::Json::stringify(p), R"({"b":"2","a":"1"})");
    EXPECT_TRUE(Util::formatParams(pf::Value("配置:没有")).isNull());
    EXPECT_TRUE(Util::formatParams(pf::Value::null()).isNull());
}

TEST(UtilParams, parameterKeysCycleInTheObjectsOrder) {
    pf::Value o = pf::Value::object({{"a1", 1}, {"b", 2}, {"a2", 3}});
    std::vector<std::string> got;
    // The key text is trimmed and matches a1 and a2 but not b. The position is remembered between
    // calls, so the third call wraps round to a1.
    for (int i = 0; i < 3; ++i) got.push_back(Util::checkParameterObj(o, pf::Value(" a")).toString());
    EXPECT_EQ(got, (std::vector<std::string>{"a1", "a2", "a1"}));
    EXPECT_TRUE(Util::checkParameterObj(o, pf::Value("z")).isNull());
}

TEST(UtilParams, methodDocumentationLinesParse) {
    pf::Value d = Util::parseClassDocStr("playSound 播放(name:String 名字, v:Number=1 音量):Boolean 是否成功;");
    EXPECT_EQ(d.get("name").toString(), "playSound");
    EXPECT_EQ(d.get("desc").toString(), "播放");
    EXPECT_EQ(d.get("ret").toString(), "Boolean");
    EXPECT_EQ(d.get("retDesc").toString(), "是否成功");
    pf::Value p = d.get("parameterArr");
    // An ASSERT, because the lines below index both parameters.
    ASSERT_EQ(p.length(), 2u);
    EXPECT_EQ(p.at(0).get("name").toString(), "name");
    EXPECT_EQ(p.at(0).get("type").toString(), "String");
    EXPECT_EQ(p.at(0).get("desc").toString(), "名字");
    EXPECT_EQ(p.at(1).get("def_optional").toString(), "1");
    EXPECT_EQ(p.at(1).get("type").toString(), "Number");
    // A method without a stated return type is given "void", while a line with no name before the
    // bracket gives null.
    EXPECT_EQ(Util::parseClassDocStr("stop()").get("ret").toString(), "void");
    EXPECT_TRUE(Util::parseClassDocStr("(x)").isNull());
}

// ----- colours, draws, formats -----

TEST(UtilFormat, coloursReadTheirTexts) {
    for (const char* text : {"#FF0000", "0xFF0000", "ff0000", " ff0000 "}) EXPECT_EQ(Util::formatColor(text), 0xFF0000) << text;
    EXPECT_TRUE(std::isnan(Util::formatColor("zz")));
    EXPECT_FALSE(Util::colorToRGB(Util::NaN).has_value());
    Util::RGB c = *Util::colorToRGB(0x123456);
    // The three channels differ (0x12, 0x34, 0x56), so a swapped pair would show in the round
    // trip.
    EXPECT_EQ(Util::RGBToColor(c.r, c.g, c.b), 0x123456);
    EXPECT_EQ(Util::getQualityColor("3"), "6CD3D3");
    EXPECT_EQ(Util::getQualityColor("9"), "ffffff");
}

TEST(UtilFormat, blendModeKeysRegisterOnce) {
    EXPECT_EQ(Util::getBlendMode(""), "normal");
    EXPECT_EQ(Util::getBlendMode("nothing"), "normal");
    EXPECT_EQ(Util::getBlendMode("k_aida"), "k_aida");  // the engine's own modes are there
    EXPECT_EQ(Util::getBlendMode("K_LIGHT"), "K_LIGHT");
    // The second, identical call meets the key registered by the first and must give the same
    // answer.
    EXPECT_EQ(Util::getBlendMode("destinationColor_one"), "destinationColor_one");
    EXPECT_EQ(Util::getBlendMode("destinationColor_one"), "destinationColor_one");
}

struct CoinCase {
    double amount;
    std::vector<double> coins;
};

class Coins : public ::testing::TestWithParam<CoinCase> {};

TEST_P(Coins, amountsSplitIntoCoinValues) {
    const CoinCase& c = GetParam();
    // The order of the coins counts too. 33 becomes 1 and 10 three times over; 100 becomes 3 and
    // 30 three times, which makes 99, and a last 1.
    std::vector<double> got = Util::numberToArr(c.amount);
    EXPECT_EQ(got, c.coins) << c.amount;
    double sum = 0;
    for (double v : got) sum += v;
    // A whole amount must be matched exactly by its coins. For 2.5 the sum is compared with
    // itself, so the list {2} above is what pins the dropped fraction.
    EXPECT_EQ(sum, std::floor(c.amount) == c.amount ? c.amount : sum) << c.amount;
}

INSTANTIATE_TEST_SUITE_P(Amounts, Coins,
                         ::testing::Values(CoinCase{0, {0}}, CoinCase{2, {2}}, CoinCase{7, {2, 2, 2, 1}},
                                           CoinCase{30, {10, 10, 10}}, CoinCase{33, {1, 10, 1, 10, 1, 10}},
                                           CoinCase{100, {3, 30, 3, 30, 3, 30, 1}},
                                           CoinCase{1000, {30, 3, 300, 30, 3, 300, 30, 3, 300, 1}},
                                           CoinCase{2.5, {2}}));

TEST(UtilFormat, durationsSizesAndTwoDigitNumbers) {
    struct Row {
        double ms;
        int type;
        const char* text;
    };
    // 3723000 ms is 1 h, 2 min and 3 s. Type 2 leaves the hours out, and type 1 gives an empty
    // text when less than a second has passed.
    for (const Row& r : {Row{0, 0, "00:00:00"}, Row{0, 2, "00:00"}, Row{3723000, 0, "01:02:03"},
                         Row{3723000, 1, "1小时2分3秒"}, Row{3723000, 2, "02:03"}, Row{500, 1, ""}})
        EXPECT_EQ(Util::getTimeToString(r.ms, r.type), r.text) << r.ms << " " << r.type;
    EXPECT_EQ(Util::formatNumToString(5), "05");
    EXPECT_EQ(Util::formatNumToString(12), "12");
    EXPECT_EQ(Util::formatByteArraySize(1536), "1.50 KB");
    // Exactly 1024 stays in bytes, so the unit changes only above that. TB is the largest unit:
    // 1024 to the fifth power times 3 is written as 3072 TB.
    EXPECT_EQ(Util::formatByteArraySize(1024), "1024.00 B");
    EXPECT_EQ(Util::formatByteArraySize(3.0 * 1024 * 1024 * 1024 * 1024 * 1024), "3072.00 TB");
}

TEST(UtilFormat, chancesFollowTheirTextsWithASeededDraw) {
    Util::setRandomSeed(7);
    auto wins = [](const char* text) {
        int n = 0;
        for (int i = 0; i < 10000; ++i) n += Util::getChance(pf::Value(text));
        return n;
    };
    EXPECT_EQ(wins("100"), 10000);
    EXPECT_EQ(wins("0"), 0);
    EXPECT_EQ(wins("abc"), 0);
    // With 10000 draws at one half the standard deviation is 50, so the margin of 300 is six of
    // them.
    for (const char* half : {"50%", "50", "0.5"}) EXPECT_NEAR(wins(half), 5000, 300) << half;
    // "1" means one percent and not certainty, while "0.01" is read as a fraction; both should win
    // about 100 times.
    for (const char* one : {"1", "0.01"}) EXPECT_NEAR(wins(one), 100, 50) << one;
    Util::setRandomSeed(7);
    double a = Util::getRandom();
    Util::setRandomSeed(7);
    EXPECT_EQ(Util::getRandom(), a);
}

TEST(UtilFormat, talkLinesKeepOneOfTheRandomGroup) {
    Util::setRandomSeed(3);
    // The two neighbouring lines with the same rand value form one group. checkTalkRand changes
    // the array in place, and the line it keeps is marked with randShow.
    pf::Value talk = pf::Json::parseOrNull(R"([{"t":"a"},{"t":"r1","rand":1},{"t":"r2","rand":1},{"t":"b"}])");
    Util::checkTalkRand(talk);
    ASSERT_EQ(talk.length(), 3u);
    EXPECT_EQ(talk.at(0).get("t").toString(), "a");
    EXPECT_EQ(talk.at(2).get("t").toString(), "b");
    EXPECT_EQ(talk.at(1).get("randShow").toInt32(), 1);
    EXPECT_TRUE(Util::getRandomObj(pf::Value::array()).isNull());
}

// Milliseconds for a clock time on one fixed June day in the local zone; tm_mon counts from 0 and
// tm_year from 1900.
double localMs(int hour, int minute) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 5;
    t.tm_mday = 10;
    t.tm_hour = hour;
    t.tm_min = minute;
    // A negative value lets mktime work out whether summer time applies.
    t.tm_isdst = -1;
    return static_cast<double>(std::mktime(&t)) * 1000;
}

TEST(UtilFormat, timeoutsCompareHourAndMinute) {
    const double day = 24 * 3600000.0;
    struct Row {
        const char* time;
        double cycle;
        int nowH, nowM;
        int wantH, wantM;
        double plusDays;
    };
    // A time already past moves to the next day, and a bare "12" means 12:00. A cycle of 4 from
    // 8:00 gives 12:00, 16:00 and 20:00: at 13:00 the answer is 16:00, but at exactly 16:00 it is
    // 20:00, because the result must lie after now.
    for (const Row& r : {Row{"10:30", Util::NaN, 10, 5, 10, 30, 0}, Row{"10:30", Util::NaN, 10, 45, 10, 30, 1},
                         Row{"12", Util::NaN, 9, 0, 12, 0, 0}, Row{"8", Util::NaN, 9, 0, 8, 0, 1},
                         Row{"8:00", 4, 13, 0, 16, 0, 0}, Row{"8:00", 4, 16, 0, 20, 0, 0}}) {
        double got = Util::getTimeout(r.time, r.cycle, localMs(r.nowH, r.nowM));
        EXPECT_EQ(got, localMs(r.wantH, r.wantM) + r.plusDays * day) << r.time << " at " << r.nowH << ":" << r.nowM;
    }
}

}  // namespace
