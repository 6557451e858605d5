// The course data tables from their three sources: the built-in defaults,
// the data tables stored by the hot update, and the server's push.
#include "NetTestFixture.h"
#include "net/AppStorage.h"
#include "net/MyResourceVersion.h"
#include "net/SData.h"
#include "platform/dyn/Array.h"
#include "platform/io/Files.h"
#include "platform/io/Roots.h"
#include "support/TempDir.h"

namespace {

using pf::Value;

class CourseDataTest : public NetTestFixture {
protected:
    void SetUp() override {
        NetTestFixture::SetUp();
        saved = pf::io::Files::instance().roots();
        pf::io::Files::instance().setRoots(pf::io::Roots(app.path(), storage.path()));
        MyResourceVersion::instance = nullptr;
        SData::onRestart();
        SData_Task::reset();
    }
    void TearDown() override {
        SData::onRestart();
        SData_Task::reset();
        SData_Class::onTestUseLocal = false;
        MyResourceVersion::instance = nullptr;
        pf::io::Files::instance().setRoots(saved);
        NetTestFixture::TearDown();
    }

    void storeTable(const std::string& id, double version, const std::string& json) {
        pf::io::Files::instance().write(pf::io::Root::Storage, id + "数据.data",
                                        AppStorage::encodeDataTable(pf::Json::parseOrNull(json)));
        MyResourceVersion::getInstance().changeVersion(id, version, 0);
    }

    pf::test::TempDir app, storage;
    pf::io::Roots saved;
};

TEST_F(CourseDataTest, builtInTablesHaveTheirForm) {
    const Value& classes = SData_Class::getInstance().Dic;
    EXPECT_EQ(classes.get("拼音").asObject()->size(), 0u);
    EXPECT_EQ(classes.get("beginClasses").get("拼音").toNumber(), 100);
    auto steps = classes.get("数学").get("206").get("步骤").asArray();
    ASSERT_TRUE(steps);
    ASSERT_EQ(steps->length(), 10u);
    EXPECT_TRUE(steps->get(0).isString());
    for (std::size_t i = 1; i < 10; ++i) EXPECT_EQ(steps->get(i).toNumber(), 2050 + static_cast<double>(i));
    EXPECT_EQ(classes.get("数学").get("208").get("步骤").asArray()->length(), 1u);
    EXPECT_EQ(classes.get("国学").asObject()->size(), 3u);

    const Value& missions = SData_Mission::getInstance().Dic;
    EXPECT_EQ(missions.asObject()->size(), 54u);
    EXPECT_EQ(missions.get("2031").get("数据").get("swf").toString(), "SWF_2031");
    EXPECT_EQ(missions.get("2015").get("数据").get("不交换").toNumber(), 1);
    EXPECT_TRUE(missions.get("2007").get("数据").get("answers").isArray());
    EXPECT_EQ(SData_Task::Dic().get("每周奖励").get("金币").toString(), "50-100");
    EXPECT_TRUE(SData_Chat::getInstance().Arr.isNull());
}

TEST_F(CourseDataTest, storedTableReplacesTheBuiltInOneUnlessLocalIsAsked) {
    storeTable("class", 3, R"({"拼音":{"101":{"name":"a","步骤":["x"]}},"beginClasses":{"拼音":100}})");
    EXPECT_EQ(SData_Class::getInstance().Dic.get("拼音").get("101").get("name").toString(), "a");
    EXPECT_FALSE(SData_Class::getInstance().Dic.asObject()->has("数学"));

    SData::onRestart();
    SData_Class::onTestUseLocal = true;
    EXPECT_TRUE(SData_Class::getInstance().Dic.asObject()->has("数学"));
}

TEST_F(CourseDataTest, recordedVersionWithoutItsFileFallsBackInTheSameRun) {
    MyResourceVersion::getInstance().changeVersion("mission", 2, 0);
    EXPECT_EQ(SData_Mission::getInstance().Dic.asObject()->size(), 54u);
    EXPECT_TRUE(logged("没有数据资源！mission数据.data"));
    EXPECT_EQ(MyResourceVersion::getInstance().getVertion("mission"), 0);
    // The next start reads a map without it.
    MyResourceVersion::instance = nullptr;
    EXPECT_EQ(MyResourceVersion::getInstance().getVertion("mission"), 0);
}

TEST_F(CourseDataTest, pushReplacesOnlyTheTablesItCarries) {
    const Value before = SData_Class::getInstance().Dic;
    SData::onPush(pf::Json::parseOrNull(R"({"chat":[{"内容":"hi","来源":{"nick":"n"}}]})"));
    ASSERT_TRUE(SData_Chat::getInstance().Arr.isArray());
    EXPECT_EQ(SData_Chat::getInstance().Arr.asArray()->length(), 1u);
    EXPECT_EQ(SData_Class::getInstance().Dic.asObject(), before.asObject());

    SData::onPush(pf::Json::parseOrNull(R"({"mission":{"1":{"类型":"单选"}}})"));
    EXPECT_EQ(SData_Mission::getInstance().Dic.asObject()->size(), 1u);
    // Not stored: a restart builds it from its source again.
    SData::onRestart();
    EXPECT_EQ(SData_Mission::getInstance().Dic.asObject()->size(), 54u);
}

}  // namespace
