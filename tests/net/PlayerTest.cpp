// The player record: the merge rules of the player push and their bus
// events, the push arriving through the channel, the stored login with its
// password kept apart, and the device-number rule.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "NetTestFixture.h"
#include "net/playerData_taskOne.h"
#include "platform/io/LocalStore.h"
#include "platform/runtime/CommandLine.h"
#include "support/TempDir.h"

namespace {

using pf::Fn;
using pf::Value;

// The stores the player record keeps its login in, as real files: the app's
// local store and, apart from it, the protected one.
class FileLoginStore : public LoginStore {
public:
    // Both stores live under the same root and are told apart by their name. A second instance on
    // the same folder is how the migration test looks at the data after a reload.
    explicit FileLoginStore(const std::filesystem::path& root)
        : plain_(pf::io::LocalStore::open(root, "app")), secret_(pf::io::LocalStore::open(root, "protected")) {}

    Value get(std::string_view key) override { return plain_->get(key); }
    // Each change is flushed at once, here and in del, so the file has it by the time the call
    // returns.
    void put(std::string_view key, const Value& value) override {
        plain_->set(key, value);
        plain_->flush();
    }
    void del(std::string_view key) override {
        plain_->remove(key);
        plain_->flush();
    }
    // Only a string counts as a secret. A missing value or one of another type gives nullopt,
    // which differs from a stored empty password, returned as "".
    std::optional<std::string> getSecret(std::string_view key) override {
        const Value v = secret_->get(key);
        return v.isString() ? std::optional<std::string>(v.toString()) : std::nullopt;
    }
    // Passes on the result of flush, which put drops, so the caller learns whether the secret was
    // written.
    bool putSecret(std::string_view key, std::string_view secret) override {
        secret_->set(key, Value(secret));
        return secret_->flush();
    }

    // Public, as is secret_, so that a test can ask each store by itself where a value ended up.
    std::shared_ptr<pf::io::LocalStore> plain_;
    std::shared_ptr<pf::io::LocalStore> secret_;
};

class PlayerTest : public NetTestFixture {
protected:
    void SetUp() override {
        NetTestFixture::SetUp();
        store = std::make_shared<FileLoginStore>(dir.path());
        // The store is in place before a test body first takes the player, because the record's
        // login is read from it.
        LoginStore::current = store;
        for (const auto name : {PlayerDefault::Event_tasks, PlayerDefault::Event_items,
                                PlayerDefault::Event_gameProgress, PlayerDefault::Event_customData}) {
            // Each listener holds its own copy of its event name, so it does not depend on the
            // loop variable after the loop has ended.
            listeners.push_back(Fn::make([this, n = std::string(name)] { events.push_back(n); }));
            MainManager::getInstence().MEM->addListenF(std::string(name), listeners.back());
        }
    }

    PlayerMain& player() { return PlayerMain::getPlayer(); }
    void push(const std::string& json) { player().netChangeValue(pf::Json::parseOrNull(json)); }
    // A value that cannot be written as JSON becomes "?", which then fails the comparison with the
    // expected text.
    std::string json(const Value& v) { return pf::Json::stringify(v).value_or("?"); }

    pf::test::TempDir dir;
    std::shared_ptr<FileLoginStore> store;
    std::vector<Fn> listeners;
    // Names in order of arrival. Tests compare the whole list, so a missing, extra or misplaced
    // event fails.
    std::vector<std::string> events;
};

TEST_F(PlayerTest, scalarFieldsFollowTheirTakeRules) {
    push(R"({"uid":42,"gold":100,"age":5,"nick":"小明","head":"2","phone":"138"})");
    struct Case {
        const char* push;
        std::int32_t id, gold, age;
        std::string nick, head;
    };
    // The rows run on one record without a reset, so each expects what the earlier ones left. Gold
    // stays 100 through 0 and -1, becomes 7 from 7.9, and is still 7 after the empty push. Age
    // ignores 0 but takes -1, an empty nick is taken, and a numeric head becomes the string "3".
    const Case cases[] = {
        {R"({"uid":0,"gold":0,"age":0})", 42, 100, 5, "小明", "2"},
        {R"({"uid":-3,"gold":-1})", 42, 100, 5, "小明", "2"},
        {R"({"nick":""})", 42, 100, 5, "", "2"},
        {R"({"head":3,"gold":7.9,"age":-1})", 42, 7, -1, "", "3"},
        {R"({})", 42, 7, -1, "", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.push);
        push(c.push);
        EXPECT_EQ(player().ID, c.id);
        EXPECT_EQ(player().gold, c.gold);
        EXPECT_EQ(player().age, c.age);
        EXPECT_EQ(player().Nick, c.nick);
        EXPECT_EQ(player().head, c.head);
        // No row sends a phone, so the first push's value has to survive them all.
        EXPECT_EQ(player().Phone, "138");
    }
    EXPECT_TRUE(events.empty());
}

TEST_F(PlayerTest, tasksReadWeeklyValuesStepsAndEntries) {
    // Three shapes in one push: the weekly entry stays a plain object, a bare number becomes a
    // task with that step and no time, and an object fills both step and time.
    push(R"({"tasks":{"每周":{"w":1},"105":100,"106":{"step":2,"time":"2024-01-02"}}})");
    EXPECT_EQ(json(player().tasks.get("每周")), R"({"w":1})");
    auto plain = player().tasks.get("105").asHost<playerData_taskOne>();
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->step, 100);
    EXPECT_FALSE(plain->time.has_value());
    auto timed = player().tasks.get("106").asHost<playerData_taskOne>();
    ASSERT_TRUE(timed);
    EXPECT_EQ(timed->step, 2);
    EXPECT_EQ(timed->time, "2024-01-02");
    EXPECT_TRUE(events.empty());

    // Only the "_change" form raises the event; the full "tasks" push above left the list empty.
    // Task 105 is not named here and keeps its step of 100.
    push(R"({"tasks_change":{"106":99}})");
    EXPECT_EQ(player().tasks.get("106").asHost<playerData_taskOne>()->step, 99);
    EXPECT_EQ(player().tasks.get("105").asHost<playerData_taskOne>()->step, 100);
    EXPECT_EQ(events, std::vector<std::string>{"玩家tasks改变"});
}

TEST_F(PlayerTest, changesMergeKeyByKeyAndSendTheirEventOncePerPush) {
    push(R"({"gameProgress_change":{"101":4}})");
    EXPECT_EQ(json(player().gameProgress), R"({"101":4})");
    // The full value replaces the record first, so "101" is gone, and the change is then merged
    // in. Two changed keys still give one event.
    push(R"({"gameProgress":{"1":1},"gameProgress_change":{"2":2,"3":3}})");
    EXPECT_EQ(json(player().gameProgress), R"({"1":1,"2":2,"3":3})");
    // A null is stored as the value of "coin"; it does not remove the key.
    push(R"({"gameObject_change":{"coin":null,"gem":2}})");
    EXPECT_EQ(json(player().items), R"({"coin":null,"gem":2})");
    // These full replacements add nothing to the event list, and the roles change raises none of
    // the four events listened for, so four pushes end with three events.
    push(R"({"dicOjbect":{"x":1},"dicEveryDay":{"d":1},"dicRole":{"r":1},"roles_change":{"r":2}})");
    EXPECT_EQ(json(player().items), R"({"x":1})");
    EXPECT_EQ(json(player().dicEveryDay), R"({"d":1})");
    EXPECT_EQ(events, (std::vector<std::string>{"玩家gameProgress改变", "玩家gameProgress改变", "玩家items改变"}));
}

TEST_F(PlayerTest, customChangeMergesDeeplyAndNeverDeletes) {
    struct Case {
        const char* before;
        const char* change;
        const char* after;
    };
    // A null or a value of another type leaves the old value, as with "x" against 5 or true
    // against 1. Nested objects merge key by key, arrays are replaced whole, and new keys are
    // added.
    const Case cases[] = {
        {R"({"phone":"138"})", R"({"phone":null})", R"({"phone":"138"})"},
        {R"({"a":"x"})", R"({"a":5})", R"({"a":"x"})"},
        {R"({"o":{"c":2}})", R"({"o":{"b":1}})", R"({"o":{"c":2,"b":1}})"},
        {R"({"n":1,"l":[1,2]})", R"({"n":2,"l":[3]})", R"({"n":2,"l":[3]})"},
        {R"({"t":true,"s":"a"})", R"({"t":1,"s":{"x":1},"new":[1]})", R"({"t":true,"s":"a","new":[1]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        events.clear();
        // Both members travel in one push. customData has to replace the previous row's result
        // before custom_change is merged, or the rows would mix.
        push(std::string(R"({"customData":)") + c.before + R"(,"custom_change":)" + c.change + "}");
        EXPECT_EQ(json(player().customData), c.after);
        EXPECT_EQ(events, std::vector<std::string>{"玩家customData改变"});
    }
}

TEST_F(PlayerTest, undeclaredKeyIsSkippedAndLoggedWhileTheRestApplies) {
    // The unknown key comes first, which shows that the keys after it are still applied.
    push(R"({"mystery":1,"nick":"阿花","phone":"13800138000"})");
    EXPECT_EQ(player().Nick, "阿花");
    EXPECT_TRUE(logged("cmd101中无法赋值的变量：mystery"));
    EXPECT_TRUE(logged("收到网络修改player属性：nick—>\"阿花\""));
    EXPECT_TRUE(logged("收到网络修改player属性：phone—>******"));
    // The number may not turn up in any collected log line, not just in the masked one.
    for (const auto& line : lines) EXPECT_EQ(line.find("13800138000"), std::string::npos) << line;
}

TEST_F(PlayerTest, pushFromTheServerReachesTheRecordThroughTheChannel) {
    pf::test::GameServer server;
    player();
    connect(server);
    // Message 101 carries the same JSON that the other tests hand to netChangeValue directly.
    server.push({101, R"({"uid":9,"gameProgress_change":{"7":2}})"});
    ASSERT_TRUE(waitFor([&] { return player().ID == 9; }));
    EXPECT_EQ(json(player().gameProgress), R"({"7":2})");
    EXPECT_EQ(events, std::vector<std::string>{"玩家gameProgress改变"});
    // The push has to change the existing record, not put another one in its place.
    EXPECT_EQ(PlayerDefault::player.get(), &player());
}

TEST_F(PlayerTest, storedLoginKeepsItsPasswordOutOfThePlainStore) {
    PlayerDefault::writeStoredLogin("111:222", "secret");
    EXPECT_EQ(json(store->plain_->get("账号密码")), R"({"账号":"111:222"})");
    EXPECT_EQ(store->secret_->get("账号密码").toString(), "secret");
    // This test first takes the player here, after the write, so the login is seen with its two
    // halves joined again.
    EXPECT_EQ(player().LoginName, "111:222");
    EXPECT_EQ(player().LoginPass, "secret");

    // Saving again adds "ver" to the plain record but still no password. getLoginData puts account
    // and password together from the record.
    player().onSaveLoginInfo();
    EXPECT_EQ(json(store->plain_->get("账号密码")), R"({"账号":"111:222","ver":1})");
    EXPECT_EQ(json(player().getLoginData()), R"({"账号":"111:222","密码":"secret","设备信息":null})");
}

TEST_F(PlayerTest, passwordLeftInThePlainRecordByAnEarlierVersionMovesToTheProtectedStore) {
    // The old record is planted before the test first takes the player; taking it is enough to
    // move the password. The number 908172 comes out as a string.
    store->put("账号密码", Value::object({{"账号", "old:1"}, {"密码", 908172}}));
    EXPECT_EQ(player().LoginName, "old:1");
    EXPECT_EQ(player().LoginPass, "908172");
    EXPECT_EQ(json(store->plain_->get("账号密码")), R"({"账号":"old:1"})");
    EXPECT_EQ(store->secret_->get("账号密码").toString(), "908172");
    // The files say the same after a reload.
    FileLoginStore reopened(dir.path());
    EXPECT_FALSE(reopened.get("账号密码").has("密码"));
}

TEST_F(PlayerTest, freshDeviceNumbersAreMillisecondsAndARandomPart) {
    // 90 steps bring the clock to 3000 milliseconds, a thirtieth of a second each, and that is the
    // part before the colon.
    runtime.step(90);
    Config::PF = Value::object();
    player().initF(Value::null());
    const std::string number = Config::DeviceInfos.get("设备号").toString();
    EXPECT_TRUE(std::regex_match(number, std::regex("3000:[0-9]{1,8}"))) << number;
    EXPECT_FALSE(player().DC.has_value());

    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string n = PlayerDefault::newDeviceNumber();
        const long random = std::stol(n.substr(n.find(':') + 1));
        EXPECT_GE(random, 0);
        // The bound is exclusive, so the largest random part is 99999998 and eight digits are
        // enough.
        EXPECT_LT(random, 99999999);
        seen.insert(n);
    }
    // 200 draws from nearly a hundred million values hardly ever collide; the margin of ten keeps
    // a chance repeat from failing the test.
    EXPECT_GT(seen.size(), 190u);
}

TEST_F(PlayerTest, storedAccountKeepsItsDeviceNumberAndTheCallbackRunsOnce) {
    PlayerDefault::writeStoredLogin("555:1", "");
    Config::PF = Value::object();
    int calls = 0;
    player().initF(Value(Fn::make([&] { ++calls; })));
    // Checked right after initF returns, so the callback has to have run by then, and just once.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Config::DeviceInfos.get("设备号").toString(), "555:1");
}

TEST_F(PlayerTest, windowsDesktopWithoutTheLauncherSignsInAsTheFixedDevice) {
    Config::OS = "Windows 10";
    player().initF(Value::null());
    EXPECT_EQ(Config::DeviceInfos.get("设备号").toString(), "ffx1");
    // Unlike the fresh number above, the fixed device also sets DC, and getBaseInfo reports it as
    // "dc".
    EXPECT_EQ(player().DC, "ffx1");
    EXPECT_EQ(json(player().getBaseInfo()), R"({"uid":0,"账号":null,"nick":"","dc":"ffx1"})");
}

TEST_F(PlayerTest, guestRecordTakesTheGuestPasswordSetting) {
    PlayerDefault::saveGuestLogin();
    EXPECT_EQ(store->secret_->get("账号密码").toString(), "908172");
    EXPECT_FALSE(store->plain_->get("账号密码").has("密码"));

    NetSettings::configure(pf::CommandLine::withEnvironment({}, {{"PF_GUEST_PASSWORD", "123456"}}));
    EXPECT_EQ(NetSettings::guestPassword(), 123456);
    // The command line wins over the environment: 654321 is taken, not 1.
    NetSettings::configure(pf::CommandLine::withEnvironment({"--guest-password=654321"}, {{"PF_GUEST_PASSWORD", "1"}}));
    EXPECT_EQ(NetSettings::guestPassword(), 654321);
    // An argument that is not wholly a number is refused, not cut to 12, and the earlier setting
    // stays.
    NetSettings::configure(pf::CommandLine::withEnvironment({"--guest-password=12ab56"}, {}));
    EXPECT_EQ(NetSettings::guestPassword(), 654321);
    PlayerDefault::saveGuestLogin();
    EXPECT_EQ(store->secret_->get("账号密码").toString(), "654321");
}

}  // namespace
