// The engine's stores (per-user and global, on real store files under a
// temporary app storage), the server URL lists, the dormant worker bridge
// driven by an in-process worker, and the analytics relay.
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/foundation/HttpConnect.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/SaveLogic.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/io/LocalStore.h"

namespace {

using pf::Fn;
using pf::Value;

// A value that cannot be written as JSON becomes "?", so a comparison fails with a readable text.
std::string json(const Value& v) { return pf::Json::stringify(v).value_or("?"); }

// A game link that keeps the requests and answers them when told.
class RecordingLink : public HttpConnect {
public:
    // Nothing is answered here. A request and its receiver share an index, so a test can check
    // requests[1] and then call receivers[1] when it wants, even more than once.
    void send(const Value& request, Receive receive) override {
        requests.push_back(request);
        receivers.push_back(std::move(receive));
    }
    void setConnects(const Value& urlList) override { connects.push_back(urlList); }
    std::vector<Value> requests;
    std::vector<Receive> receivers;
    std::vector<Value> connects;
};

// Clears the static stores, links and URL lists both before and after each test, so that no test
// depends on which one ran earlier.
class EngineStoresTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        reset();
    }
    void TearDown() override {
        reset();
        EngineFixture::TearDown();
    }
    static void reset() {
        SaveLogic::reset();
        SaveGlobalLogic::reset();
        // With this value the store name carries no directory part, as the first test shows.
        Util::vmDir = "vmserver";
        Util::httpConnect = nullptr;
        HttpConnect::client = nullptr;
        Util::serverURL = Util::uploadURL = Util::clientURL = Util::downloadURL = Value::null();
        Util::serverURLArr = Util::uploadURLArr = Util::clientURLArr = Util::downloadURLArr = Value::null();
        Util::clearClientURLListeners();
        Util::vtype.clear();
        Util::rootObject = Value::null();
        Util::sdkAccount = Value::null();
        // A worker still running from the last test is ended here, before the function that makes
        // workers is dropped. That function may refer to a local of the finished test.
        Util::workerClear();
        Util::makeWorker = nullptr;
        Util::workByteArray = Value::null();
    }
    // Engine time passes (the timeouts run on the engine clock).
    void wait(double ms) {
        // Both clocks must move: the engine clock takes milliseconds and the timeouts take
        // seconds, so 60 ms is passed on as 0.06. This fixture has no GPU juggler to drive the
        // timeouts.
        runtime.advance(ms);
        KSetTimeout::getInstance().advanceTime(ms / 1000);
    }
    // Reads a store straight from its file, as the next run would.
    Value onDisk(const std::string& name, const std::string& key) {
        // The file is copied to a fresh folder, so that open() gets a path no store is open on and
        // has to read what was written. The copy throws if the store has no file yet, which fails
        // the test.
        pf::test::TempDir copy;
        std::filesystem::create_directories(copy / pf::io::LocalStore::kFolder);
        std::filesystem::copy_file(dir / "storage" / pf::io::LocalStore::kFolder / (name + pf::io::LocalStore::kExtension),
                                   copy / pf::io::LocalStore::kFolder / (name + pf::io::LocalStore::kExtension));
        return pf::io::LocalStore::open(copy.path(), name)->get(key);
    }
};

// The name grows from "gameSave" by the directory unless it is "vmserver", then by the key unless
// it is empty. With "beta" and "u1" this gives "gameSave_beta_u1"; with neither, both classes
// share the bare name.
TEST_F(EngineStoresTest, storeNamesAndTheSharedDefaultStore) {
    struct Case {
        const char* vmDir;
        const char* key;
        const char* name;
    } cases[] = {{"vmserver", "", "gameSave"}, {"beta", "u1", "gameSave_beta_u1"}, {"vmserver", "u1", "gameSave_u1"},
                 {"beta", "", "gameSave_beta"}};
    for (const Case& c : cases) {
        Util::vmDir = c.vmDir;
        EXPECT_EQ(SaveLogic::storeName(c.key), c.name) << c.vmDir << "/" << c.key;
    }
    Util::vmDir = "vmserver";
    // With the defaults both classes read and write one store, flushed at once.
    SaveLogic::getInstance().saveObject("isConnLocal", Value(true));
    EXPECT_TRUE(SaveGlobalLogic::getInstance().getObject("isConnLocal").toBoolean());
    SaveGlobalLogic::getInstance().saveObject("server", Value("10.0.0.2"));
    EXPECT_EQ(SaveLogic::getInstance().getObject("server").toString(), "10.0.0.2");
    EXPECT_EQ(onDisk("gameSave", "server").toString(), "10.0.0.2");
    EXPECT_TRUE(onDisk("gameSave", "isConnLocal").toBoolean());
}

TEST_F(EngineStoresTest, localSavesDeleteOnNullAndCallBackWithTheirCodeAndSwallowErrors) {
    SaveLogic& save = SaveLogic::getInstance();
    std::vector<std::string> calls;
    const Value fin(Fn::make([&](int code, const Value& cs) { calls.push_back(std::to_string(code) + cs.toString()); }));
    // The callback gets code 1 for success and then the value handed in with it, so this save
    // records "1a" and the deletion below "1b".
    save.saveObject("roleInfo", Value::object({{"lv", Value(3)}}), false, fin, Value("a"));
    EXPECT_EQ(save.getObject("roleInfo").get("lv").toNumber(), 3);
    // Saving null removes the key rather than storing a null, so a later read gives undefined, in
    // memory and on disk.
    save.saveObject("roleInfo", Value::null(), false, fin, Value("b"));
    EXPECT_TRUE(save.getObject("roleInfo").isUndefined());
    EXPECT_TRUE(onDisk("gameSave", "roleInfo").isUndefined());
    EXPECT_EQ(calls, (std::vector<std::string>{"1a", "1b"}));
    // A throwing callback does not undo the save.
    const Value bad(Fn::make([](int) -> Value { throw std::runtime_error("boom"); }));
    // The exception must stay inside saveObject(), or the test would end here.
    save.saveObject("prop", Value(7), false, bad);
    std::vector<std::string> read;
    EXPECT_EQ(save.getObject("prop", false,
                             Value(Fn::make([&](int code, const Value& v, const Value& cs) {
                                 read.push_back(std::to_string(code) + v.toString() + cs.toString());
                             })),
                             Value("c"))
                  .toNumber(),
              7);
    // The read gives its value twice: as the return value and to the callback, where "17c" is code
    // 1, value 7 and the extra "c".
    EXPECT_EQ(read, (std::vector<std::string>{"17c"}));
}

TEST_F(EngineStoresTest, serverPathKeepsCopiesAndUsesTheLinkWhenThereIsOne) {
    SaveLogic& save = SaveLogic::getInstance();
    int calls = 0;
    const Value counter(Fn::make([&](const Value&) { ++calls; }));
    // Without a link: no copy yet, null, no callback.
    EXPECT_TRUE(save.getObject("soul", true, counter).isNull());
    EXPECT_EQ(calls, 0);
    const Value soul = Value::object({{"n", Value(2)}});
    save.saveObject("soul", soul, true);
    // The third argument chooses the path: true goes to the server side, and the default read
    // looks in the local store.
    EXPECT_TRUE(save.getObject("soul").isUndefined()) << "a server save writes nothing locally";
    std::vector<std::string> got;
    const Value copy = save.getObject("soul", true, Value(Fn::make([&](int code, const Value& v, const Value& cs) {
                                          got.push_back(std::to_string(code) + json(v) + cs.toString());
                                      })),
                                      Value("cs"));
    EXPECT_EQ(json(copy), R"({"n":2})");
    // The text is equal but the object is another one, so later changes to the caller's object do
    // not reach the kept copy.
    EXPECT_NE(copy.identity(), soul.identity()) << "the copy is a deep copy";
    EXPECT_EQ(got, (std::vector<std::string>{R"(1{"n":2}cs)"}));

    // With a link: the requests carry the role id; a reply that is not a
    // result gives code 0 and its data is delivered but not kept.
    auto link = std::make_shared<RecordingLink>();
    Util::httpConnect = link;
    // This hook is static and the fixture's reset does not clear it, so the test sets it back to
    // null itself when the replies are done.
    RoleInfoLink::roleIdHook = [] { return 42; };
    std::vector<std::string> fins;
    save.saveObject("equipArr", Value::array({Value(1)}), true,
                    Value(Fn::make([&](int code) { fins.push_back(std::to_string(code)); })));
    ASSERT_EQ(link->requests.size(), 1u);
    EXPECT_EQ(json(link->requests[0]), R"({"type":"saveJson","roleId":42,"name":"equipArr","data":[1]})");
    // The save callback runs only now, when the reply comes. Its code is 1, as the reply is of
    // type "result".
    link->receivers[0](pf::Json::parseOrNull(R"({"type":"result","id":1})"));
    EXPECT_EQ(fins, (std::vector<std::string>{"1"}));

    std::vector<std::string> reads;
    // A callback with two parameters gets the value and the extra without the code, while the
    // three-parameter one above got the code first. The same read therefore records "5x", not
    // "05x".
    const Value twoArgs(Fn::make([&](const Value& v, const Value& cs) { reads.push_back(json(v) + cs.toString()); }));
    // No copy exists under this name yet, so the call returns null at once and the data comes
    // later through the callback.
    EXPECT_TRUE(save.getObject("eatCheck", true, twoArgs, Value("x")).isNull());
    EXPECT_EQ(json(link->requests[1]), R"({"type":"getJson","roleId":42,"name":"eatCheck"})");
    link->receivers[1](pf::Json::parseOrNull(R"({"type":"error","data":5})"));
    EXPECT_FALSE(save.hasServerCopy("eatCheck"));
    // The same receiver is called again to compare the two kinds of reply: the error delivered 5
    // and kept nothing, while the result delivers 6 and keeps it.
    link->receivers[1](pf::Json::parseOrNull(R"({"type":"result","data":6})"));
    EXPECT_TRUE(save.hasServerCopy("eatCheck"));
    EXPECT_EQ(reads, (std::vector<std::string>{"5x", "6x"}));
    RoleInfoLink::roleIdHook = nullptr;

    // Logout forgets the copies and removes "userInfo" from the keyless store only.
    SaveLogic::getInstance().updateKey("u1");
    save.saveObject("userInfo", Value("u1 info"));
    // Changing the key switches to another store, so the two "userInfo" values live in separate
    // files and the logout below can touch one without the other.
    save.updateKey("");
    save.saveObject("userInfo", Value("keyless info"));
    save.logout();
    EXPECT_FALSE(save.hasServerCopy("soul"));
    EXPECT_TRUE(save.getObject("userInfo").isUndefined());
    EXPECT_EQ(onDisk("gameSave_u1", "userInfo").toString(), "u1 info");
    // removeSave empties another key's store and leaves the current one open.
    save.saveObject("prop", Value(1));
    // The store to empty is named by its key, so "u1" loses its data while the value just saved
    // under the current key remains.
    save.removeSave("u1");
    EXPECT_TRUE(onDisk("gameSave_u1", "userInfo").isUndefined());
    EXPECT_EQ(save.getObject("prop").toNumber(), 1);
}

TEST_F(EngineStoresTest, urlListsCompleteTheirSchemeAndFollowTheStoredLists) {
    EXPECT_EQ(json(Util::getURLArr("10.0.0.5:8080;HTTPS://Cdn.example/a;http://plain/")),
              R"(["https://10.0.0.5:8080","HTTPS://Cdn.example/a","http://plain/"])");
    // A semicolon at the end yields an empty last entry, which still gets the scheme. Callers
    // therefore see two entries here, not one.
    EXPECT_EQ(json(Util::getURLArr("host;")), R"(["https://host","https://"])");
    // The type is added in lower case as a folder, with a slash before it only if the URL has
    // none. The type "demo" below leaves the URL untouched.
    Util::vtype = "BETA";
    EXPECT_EQ(Util::formatDownloadURL("https://d.example"), "https://d.example/beta/");
    EXPECT_EQ(Util::formatDownloadURL("https://d.example/"), "https://d.example/beta/");
    Util::vtype = "demo";
    EXPECT_EQ(Util::formatDownloadURL("https://d.example"), "https://d.example");

    std::vector<std::string> told;
    const Fn first = Fn::make([&] { told.push_back("client 1"); });
    Util::addClientURLModifyListener(first);
    // A repeated add is ignored, so "client 1" appears once per change. Listeners run newest
    // first, which puts "client 2" ahead of it.
    Util::addClientURLModifyListener(first);
    Util::addClientURLModifyListener(Fn::make([&] { told.push_back("client 2"); }));
    Util::addServerURLModifyListener(Fn::make([&] { told.push_back("server"); }));
    auto client = std::make_shared<RecordingLink>();
    HttpConnect::client = client;

    SaveLogic& save = SaveLogic::getInstance();
    save.saveObject("clientURL", Value("c1"));
    save.saveObject("uploadURL", Value(5));  // not a text: absent
    Util::uploadURL = Value::array({Value("https://up.default")});
    // Each list is settled by itself: the client list takes the stored "c1", the upload list falls
    // back to its default because 5 is not a text, and the server list stays null. Only the client
    // listeners are told.
    Util::updateSaveServerURL();
    EXPECT_EQ(json(Util::clientURLArr), R"(["https://c1"])");
    EXPECT_EQ(json(Util::uploadURLArr), R"(["https://up.default"])");
    EXPECT_TRUE(Util::serverURLArr.isNull()) << "no stored list and no default: nothing changes";
    EXPECT_EQ(told, (std::vector<std::string>{"client 2", "client 1"}));
    ASSERT_EQ(client->connects.size(), 1u);

    // A new stored list is taken only when its update is asked for.
    told.clear();
    save.saveObject("clientURL", Value("c2"));
    // Without a name the call leaves a list that is already filled, so "c2" waits in the store
    // until the next call names "clientURL". The listeners are told once for both calls.
    Util::updateSaveServerURL();
    EXPECT_EQ(json(Util::clientURLArr), R"(["https://c1"])");
    Util::updateSaveServerURL("clientURL");
    EXPECT_EQ(json(Util::clientURLArr), R"(["https://c2"])");
    EXPECT_EQ(json(client->connects.back()), R"(["https://c2"])");
    EXPECT_EQ(told, (std::vector<std::string>{"client 2", "client 1"}));
    // The restart forgets the client listeners and keeps the server ones.
    Util::clearClientURLListeners();
    EXPECT_EQ(Util::clientURLListenerCount(), 0u);
    EXPECT_EQ(Util::serverURLListenerCount(), 1u);
}

// An in-process worker: keeps what it is sent and its shared properties.
class EchoWorker : public EngineWorker {
public:
    void send(const Value& message) override { sent.push_back(json(message)); }
    void setSharedProperty(const std::string& name, const Value& value) override {
        // A null withdraws the property, so the map holds only what is still published. The checks
        // for byteArray_4 and for the empty map depend on this.
        if (value.isNullish())
            shared.erase(name);
        else
            shared[name] = value;
    }
    void start() override { started = true; }
    void terminate() override { terminated = true; }
    std::vector<std::string> sent;
    std::map<std::string, Value> shared;
    bool started = false;
    bool terminated = false;
};

TEST_F(EngineStoresTest, theWorkerBridgeStaysDormantWithoutAWorkerAndBatchesWithOne) {
    // No worker module: nothing is made, nothing is pending.
    Util::getWorkerObject(Value::object({{"type", Value("mcObj")}}), Value(Fn::make([] {})));
    wait(200);
    EXPECT_FALSE(Util::workerRunning());

    std::shared_ptr<EchoWorker> worker;
    // The lambda fills the local pointer, so the test and the bridge look at the same worker
    // object. The pointer stays null until the bridge first needs a worker.
    Util::makeWorker = [&worker](const Value&) {
        worker = std::make_shared<EchoWorker>();
        return worker;
    };
    Util::setWorkerByteArray(Value("module"));
    std::vector<std::string> answers;
    // Two delayed requests within 50 ms go out as one batch, the newest first;
    // the worker starts on the first send and the batch follows 100 ms later.
    Util::getWorkerObject(Value::object({{"type", Value("mcObj")}, {"mcName", Value("a")}}),
                          Value(Fn::make([&](const Value& lib, const Value& extra) {
                              answers.push_back("a:" + lib.toString() + ":" + extra.toString());
                          })),
                          Value::array({Value("x")}), true);
    Util::getWorkerObject(Value::object({{"type", Value("frameContent")}, {"mcName", Value("b")}}), Value::null(),
                          Value::null(), true);
    // After 60 ms the 50 ms collecting delay is over: the worker has been made and started, but
    // nothing has been sent. The further 110 ms take the batch past its own 100 ms wait.
    wait(60);
    ASSERT_TRUE(worker && worker->started);
    EXPECT_TRUE(worker->sent.empty());
    wait(110);
    ASSERT_EQ(worker->sent.size(), 1u);
    // Ids go up by one per request, 2 for a and 3 for b, while the batch lists them in reverse.
    // The decode that follows gets 4.
    EXPECT_EQ(worker->sent[0],
              R"({"type":"warr","arr":[{"type":"frameContent","mcName":"b","id":3},{"type":"mcObj","mcName":"a","id":2}]})");

    // A library decode publishes its bytes until the answer comes.
    Util::workerExec(Value("bytes"), "kmc", Value(Fn::make([&](const Value& lib, const Value& cs) {
                         answers.push_back("kmc:" + lib.toString() + ":" + cs.toString());
                     })),
                     Value("cs"));
    EXPECT_EQ(worker->sent.back(), R"({"type":"kmc","id":4,"isSyncLoad":0})");
    EXPECT_EQ(worker->shared.count("byteArray_4"), 1u);
    // Answers in a batch are handled last first; a thrown callback is swallowed,
    // an unknown id only clears its bytes.
    worker->onMessage(pf::Json::parseOrNull(
        R"({"type":"warr","arr":[{"id":2,"libObj":"A"},{"id":4,"libObj":"K"},{"id":99},{"type":"debug","value":"hi"}]})"));
    EXPECT_EQ(answers, (std::vector<std::string>{"kmc:K:cs", "a:A:x"}));
    EXPECT_EQ(worker->shared.count("byteArray_4"), 0u);
    // Request 3 was sent without a callback and never answered, yet the count is 0: it does not
    // count as pending.
    EXPECT_EQ(Util::workerPendingCount(), 0u);

    // This decode is left unanswered so that the clear finds a request still open. Its bytes must
    // be withdrawn too, which the empty map confirms.
    Util::workerExec(Value("more"), "kmc", Value(Fn::make([] {})));
    Util::workerClear();
    // The worker gets this message before it is terminated, and it is the last one it receives.
    EXPECT_EQ(worker->sent.back(), R"({"type":"workerClear"})");
    EXPECT_TRUE(worker->terminated);
    EXPECT_TRUE(worker->shared.empty());
    EXPECT_FALSE(Util::workerRunning());
}

TEST_F(EngineStoresTest, theAnalyticsRelayMapsGameEventsAndIsSilentWithoutAHost) {
    Util::saveSDK("buyItem", Value::object({{"itemId", Value(7)}}));  // no host: nothing
    EXPECT_TRUE(Util::sdkSave("getItemTracker", "onUse").isNull());

    std::vector<std::string> calls;
    // Builds a host function that writes its prefix and arguments as one line. Texts are written
    // bare and the rest as JSON, so numbers show without quotes.
    auto record = [&calls](std::string prefix) {
        return Value(Fn::variadic([&calls, prefix](std::span<const Value> args) {
            std::string line = prefix;
            for (const Value& a : args) line += " " + (a.isString() ? a.toString() : json(a));
            calls.push_back(line);
            return Value::null();
        }));
    };
    const Value items = Value::object({{"onPurchase", record("purchase")}, {"onUse", record("use")}});
    const Value currency = Value::object({{"onReward", record("reward")}});
    const Value missions = Value::object({{"onBegin", record("begin")}, {"onCompleted", record("completed")}});
    // This key and the host's customEvent differ in spelling, and each is looked up exactly as
    // written. Changing one here would lose its lines from the record.
    const Value sdk = Value::object({{"custumEvent", record("sdk")}});
    Util::rootObject = Value::object({{"getItemTracker", Value(Fn::make([items] { return items; }))},
                                      {"getCurrencyTracker", Value(Fn::make([currency] { return currency; }))},
                                      {"getMissionTracker", Value(Fn::make([missions] { return missions; }))},
                                      {"customEvent", record("custom")},
                                      {"getSDK", Value(Fn::make([sdk] { return sdk; }))}});
    // The role name is written into this object later, so it must exist before the events are
    // sent.
    Util::sdkAccount = Value::object();
    struct Case {
        const char* name;
        const char* obj;
        std::vector<std::string> calls;
    } cases[] = {
        {"buyItem", R"({"itemId":7,"num":2,"money":50})", {"purchase 购买道具:7 2 25"}},
        {"modifyGold", R"({"num":-30,"tip":"shop"})", {"purchase shop 1 30"}},
        {"modifyDiamond", R"({"num":12,"tip":"gift"})", {"reward 12 gift"}},
        {"sellItem", R"({"money":9,"itemId":3})", {"reward 9 卖出道具：3"}},
        {"inStage", R"({"sceneID":4,"pwarID":3})", {"completed 3", "begin 4"}},
        {"die", R"({"by":"boss"})", {R"(custom dead {"by":"boss"})"}},
        {"reputation", R"({"reputation":5})", {R"(custom reputation {"reputation":5})"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        Util::saveSDK(c.name, pf::Json::parseOrNull(c.obj));
        std::vector<std::string> expected = c.calls;
        // After its mapped calls each event also goes to the SDK under its original name and with
        // its whole object, so this line is added last to every case.
        expected.push_back(std::string("sdk ") + c.name + " " + json(pf::Json::parseOrNull(c.obj)));
        EXPECT_EQ(calls, expected) << c.name;
    }
    Util::saveSDK("roleName", Value::object({{"name", Value("小明")}}));
    EXPECT_EQ(Util::sdkAccount.get("accountName").toString(), "小明");
    calls.clear();
    // The array is spread into separate arguments, giving "use x 1". The null is what the recorder
    // returned, not a sign of a missing tracker.
    EXPECT_TRUE(Util::sdkSave("getItemTracker", "onUse", Value::array({Value("x"), Value(1)})).isNull());
    EXPECT_EQ(calls, (std::vector<std::string>{"use x 1"}));
}

}  // namespace
