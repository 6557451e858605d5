// The asset manager's queue: order, progress, shared requests, dependencies
// and failures that end their entry once.
#include <cmath>

#include "EngineFixture.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/TypedVector.h"

namespace {

using pf::test::KmcBuilder;

// Drives the asset manager's load queue from files on disk to callbacks: tests write libraries,
// queue them with addLoad, start with loadQueue or loadStart, and step frames until the results
// arrive. Queueing alone calls nobody back, and a queue that runs to its end reports progress from
// 0 to exactly 1. An entry's callback gets the library object, or a null value if the entry
// failed, and failures also leave a line in errors. Further tests hand damaged input straight to
// the decoders, follow the expansion of symbols on demand, and cover the hook that decides on
// frame scripts.
class AssetQueue : public EngineFixture {};

TEST_F(AssetQueue, loadsInOrderWithProgressEndingInOneOne) {
    for (const char* n : {"a", "b", "c"}) library(n).write(dir / "app/res");
    std::vector<std::string> order;
    for (const char* n : {"a", "b", "c"})
        assets().addLoad(n, pf::Value::null(), pf::Fn::make([&order](const pf::Value& obj, const pf::Value&) {
                             order.push_back(obj.get("fileName").toString());
                         }));
    std::vector<double> progress;
    assets().loadQueue([&](double p) { progress.push_back(p); });
    EXPECT_EQ(progress, std::vector<double>{0});  // nothing before a later frame
    ASSERT_TRUE(stepUntil([&] { return order.size() == 3; }));
    settle();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    // Three entries make four reports: the 0 given at the start, then 1/3, 2/3 and 1 as each entry
    // finishes.
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_DOUBLE_EQ(progress[1], 1.0 / 3);
    EXPECT_DOUBLE_EQ(progress[2], 2.0 / 3);
    EXPECT_EQ(progress[3], 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(AssetQueue, emptyQueueReportsZeroThenOneAtOnce) {
    std::vector<double> progress;
    assets().loadQueue([&](double p) { progress.push_back(p); });
    // No frame is stepped here, so both reports must come from inside loadQueue itself.
    EXPECT_EQ(progress, (std::vector<double>{0, 1}));
}

TEST_F(AssetQueue, lookupIgnoresCaseAndExtensionAndStorageCopyWins) {
    KmcBuilder fromApp("ABC");
    // Both files have the same name; this field tells afterwards which of the two was read.
    fromApp.set("where", pf::Value("app"));
    fromApp.write(dir / "app/res");
    KmcBuilder fromStorage("ABC");
    fromStorage.set("where", pf::Value("storage"));
    fromStorage.write(dir / "storage/res");
    assets().addLoad("ABC");
    bool done = false;
    assets().loadQueue([&](double p) { done = p == 1; });
    ASSERT_TRUE(stepUntil([&] { return done; }));
    EXPECT_EQ(assets().getLibObj("Abc").get("where").toString(), "storage");
    // Strict equality shows that the spellings lead to one cached object, not to two equal copies.
    EXPECT_TRUE(strictEquals(assets().getLibObj("abc.kmc"), assets().getLibObj("ABC")));
}

TEST_F(AssetQueue, syncEntriesWaitUntilEveryOtherEntryIsLoaded) {
    for (const char* n : {"s1", "n1", "n2"}) library(n).write(dir / "app/res");
    std::vector<std::string> order;
    auto record = pf::Fn::make([&order](const pf::Value& obj, const pf::Value&) {
        order.push_back(obj.get("fileName").toString());
    });
    // The final argument of 1 makes s1 a sync entry. It is queued first on purpose, so that
    // finishing last can only come from that flag.
    assets().addLoad("s1", pf::Value::null(), record, pf::Value(1), pf::Value::null(), pf::Value("/res"), false, 1);
    assets().addLoad("n1", pf::Value::null(), record, pf::Value(2));
    assets().addLoad("n2", pf::Value::null(), record, pf::Value(3));
    assets().loadStart();
    ASSERT_TRUE(stepUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"n1", "n2", "s1"}));
}

TEST_F(AssetQueue, oneLoadServesRepeatedRequestsOncePerContext) {
    library("a").write(dir / "app/res");
    std::vector<int> calls;
    auto ret = pf::Fn::make([&calls](const pf::Value&, const pf::Value& cs) { calls.push_back(cs.toInt32()); });
    assets().addLoad("a", pf::Value::null(), ret, pf::Value(1));
    // This repeats both callback and context of the request before it, so it adds no call; the
    // next one differs in context and does.
    assets().addLoad("a", pf::Value::null(), ret, pf::Value(1));
    assets().addLoad("a", pf::Value::null(), ret, pf::Value(2));
    assets().loadStart();
    settle();
    EXPECT_EQ(calls, (std::vector<int>{2, 1}));  // last context first
}

TEST_F(AssetQueue, loadedLibraryIsAnsweredInsideTheNextStart) {
    library("a").write(dir / "app/res");
    assets().addLoad("a");
    assets().loadStart();
    settle();
    auto got = addRecorded("a");
    EXPECT_TRUE(got->empty());  // never inside addLoad
    // No frame is stepped between this start and the checks, so the answer has to arrive before
    // loadStart returns.
    assets().loadStart();
    ASSERT_EQ(got->size(), 1u);
    EXPECT_EQ(got->front().get("fileName").toString(), "a");
}

TEST_F(AssetQueue, secondQueueDoesNotTakeTheFirstOnesProgress) {
    for (const char* n : {"a", "b", "c"}) library(n).write(dir / "app/res");
    assets().addLoad("a");
    assets().addLoad("b");
    std::vector<double> first, second;
    assets().loadQueue([&](double p) { first.push_back(p); });
    // One frame puts the first queue under way before the second one joins it.
    step();
    assets().addLoad("c");
    assets().loadQueue([&](double p) { second.push_back(p); });
    settle();
    // These must stop the test when a list is empty, since front() and back() below would then be
    // undefined.
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(first.front(), 0);
    // Callers take progress 1 as the end, so each queue must report it once and not again when the
    // other one finishes.
    EXPECT_EQ(std::count(first.begin(), first.end(), 1.0), 1);
    EXPECT_EQ(first.back(), 1);
    EXPECT_EQ(second.front(), 0);
    EXPECT_EQ(std::count(second.begin(), second.end(), 1.0), 1);
    EXPECT_EQ(second.back(), 1);
}

TEST_F(AssetQueue, dependenciesLoadBeforeTheOneAndDoNotCount) {
    KmcBuilder main("hero");
    // The two spellings differ on purpose: one has a leading slash and the extension, the other
    // has neither, and both must be found.
    main.rely("/person/d1.kmc").rely("other/d2");
    main.write(dir / "app/res");
    library("d1").write(dir / "app/res/person");
    library("d2").write(dir / "app/res/other");
    assets().addLoad("hero");
    std::vector<double> progress;
    bool depsAtOne = false;
    assets().loadQueue([&](double p) {
        progress.push_back(p);
        // The cache is looked at inside the callback, because a check after settle() could not
        // tell whether the dependencies came before the 1 or after it.
        if (p == 1) depsAtOne = !assets().getLibObj("d1").isNullish() && !assets().getLibObj("d2").isNullish();
    });
    settle();
    // Three files are loaded, but hero is the one queued entry, so there is no step between 0 and
    // 1.
    EXPECT_EQ(progress, (std::vector<double>{0, 1}));
    EXPECT_TRUE(depsAtOne);
    pf::Value relyArr = assets().getLibObj("hero").get("relyArr");
    EXPECT_EQ(relyArr.length(), 2u);
}

TEST_F(AssetQueue, effectLibrariesJoinTheDependencies) {
    KmcBuilder main("hero");
    main.rely("/person/abc.kmc");
    main.symbol("root").frames(3).effect(1, "fire", "root").effect(2, "daoguang", "root");
    main.write(dir / "app/res");
    library("abc").write(dir / "app/res/person");
    library("fire").write(dir / "app/res/effect");
    assets().addLoad("hero");
    bool done = false;
    assets().loadQueue([&](double p) { done = p == 1; });
    ASSERT_TRUE(stepUntil([&] { return done; }));
    // The effect fire is appended behind the written dependency as a path in the effect folder.
    // The effect daoguang is used in the same symbol but is not added.
    EXPECT_EQ(assets().getLibObj("hero").get("rely").toString(), "/person/abc.kmc;/effect/fire.kmc");
    EXPECT_FALSE(assets().getLibObj("fire").isNullish());
}

TEST_F(AssetQueue, dependenciesThatLeaveTheResourceFolderAreRefused) {
    // A file the escaping names would reach if they were followed.
    library("secret").write(dir.path());
    KmcBuilder main("hero");
    // Taken from app/res, two steps up lead to the folder that holds secret.kmc, so following this
    // name would find a real file.
    main.rely("/../../secret.kmc").rely("/person/ok.kmc");
    main.symbol("root").frames(2).effect(0, "../../secret", "root");
    main.write(dir / "app/res");
    library("ok").write(dir / "app/res/person");
    assets().addLoad("hero");
    bool done = false;
    assets().loadQueue([&](double p) { done = p == 1; });
    ASSERT_TRUE(stepUntil([&] { return done; }));
    // A refused name costs only that dependency: hero itself and its other dependency still load,
    // and the refusal is logged.
    EXPECT_FALSE(assets().getLibObj("hero").isNullish());
    EXPECT_FALSE(assets().getLibObj("ok").isNullish());
    EXPECT_TRUE(assets().getLibObj("secret").isNullish());
    EXPECT_FALSE(errors.empty());
}

struct BrokenCase {
    const char* label;
    // An empty function means that no file is written, which makes the missing-file case.
    std::function<std::vector<std::uint8_t>()> bytes;
    const char* logged;  // the start of the error line
};

class BrokenLibrary : public AssetQueue, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenLibrary, failsItsEntryWithOneNullCallbackAndOneLogLine) {
    const BrokenCase& c = GetParam();
    if (c.bytes) writeApp("res/bad.kmc", c.bytes());
    library("good").write(dir / "app/res");
    // The broken entry is queued ahead of the good one, so the good one's result shows that the
    // queue moves on after a failure.
    auto bad = addRecorded("bad");
    auto good = addRecorded("good");
    std::vector<double> progress;
    assets().loadQueue([&](double p) { progress.push_back(p); });
    settle();
    ASSERT_EQ(bad->size(), 1u) << c.label;
    EXPECT_TRUE(bad->front().isNullish()) << c.label;
    ASSERT_EQ(good->size(), 1u) << c.label;
    EXPECT_FALSE(good->front().isNullish()) << c.label;
    // A failed entry counts as finished: with two entries the reports are 0, 0.5 and 1, and nobody
    // waiting for 1 is left hanging.
    EXPECT_EQ(progress, (std::vector<double>{0, 0.5, 1})) << c.label;
    ASSERT_EQ(errors.size(), 1u) << c.label;
    // Only the start is compared, so the cases need not spell out the rest of the line.
    EXPECT_TRUE(errors[0].starts_with(c.logged)) << c.label << ": " << errors[0];
    EXPECT_TRUE(assets().getLibObj("bad").isNullish()) << c.label;
}

// Half of a well-formed library: the data begins correctly and breaks off partway.
std::vector<std::uint8_t> truncated() {
    std::vector<std::uint8_t> b = EngineFixture::library("bad").bytes();
    b.resize(b.size() / 2);
    return b;
}

// Packs JSON text into one AMF3 string. The loader accepts that form, as the big.kmc test shows,
// so a refusal is about the JSON inside and not about its wrapping.
std::vector<std::uint8_t> hostile(const char* json) {
    return pf::amf3::encode(pf::Value(std::string(json)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLibrary,
    ::testing::Values(
        BrokenCase{"missing", nullptr, "加载资源错误,没有找到文件:"},
        BrokenCase{"truncated", truncated, "解析kmc错误:"},
        BrokenCase{"garbage", [] { return std::vector<std::uint8_t>{0xFF, 0x00, 0x13}; }, "解析kmc错误:"},
        BrokenCase{"json that is no object", [] { return hostile("[1,2]"); }, "解析kmc错误:"},
        BrokenCase{"text that is no json", [] { return hostile("{not json"); }, "解析kmc错误:"},
        BrokenCase{"endless frames",
                   [] { return hostile(R"({"fileName":"bad","mcObjs":{"root":{"totalFrame":1e9,"layers":[[]]}}})"); },
                   "解析kmc错误:"},
        BrokenCase{"frames times layers",
                   [] {
                       std::string layers = "[]";
                       // One layer plus 200 more makes 201; times 60000 frames that is 12,060,000
                       // layer frames, asked for by a text of well under a thousand characters.
                       for (int i = 0; i < 200; ++i) layers += ",[]";
                       return hostile((R"({"fileName":"bad","mcObjs":{"root":{"totalFrame":60000,"layers":[)" +
                                       layers + "]}}}")
                                          .c_str());
                   },
                   "解析kmc错误:"},
        BrokenCase{"missing movement library",
                   [] { return hostile(R"({"fileName":"bad","moveData":"/renwu/none.kmc","mcObjs":{}})"); },
                   "解析kmc错误:"}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in a case name, so "json that is
        // no object" becomes json_that_is_no_object.
        std::string n = info.param.label;
        // The cast to unsigned char matters because isalnum is undefined for negative values other
        // than EOF.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(LibraryDecode, aDictionaryHoldingItselfIsNoLibraryAndIsFreed) {
    // Found by the movie-library fuzzer: the sanitizers' leak check sees the
    // cycle if the refused value is not emptied.
    const std::vector<std::uint8_t> bytes = {0x11, 0x11, 0x3a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                             0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x0b, 0x00, 0x00, 0x00, 0x00,
                                             0x00, 0xf8, 0x00, 0xf8, 0x00, 0xf8, 0x06, 0x85, 0x43, 0xc9, 0xff,
                                             0xff, 0x7b};
    std::string error;
    // A refusal shows in two ways: the optional is empty and the error text is filled in.
    EXPECT_FALSE(KAssetManager::decodeLibrary(bytes, &error).has_value());
    EXPECT_FALSE(error.empty());
}

TEST(LibraryDecode, aVectorOfObjectsHoldingItselfIsFreed) {
    // Six bytes: a vector of objects whose one element is itself.
    const std::vector<std::uint8_t> bytes = {0x10, 0x03, 0x00, 0x01, 0x10, 0x00};
    std::optional<pf::Value> value = pf::amf3::decode(bytes);
    ASSERT_TRUE(value);
    // The weak pointer watches the vector without keeping it alive, so it can tell later whether
    // the vector was really freed.
    std::weak_ptr<pf::TypedVector> vector = value->asHost<pf::TypedVector>();
    ASSERT_FALSE(vector.expired());
    ASSERT_EQ(vector.lock()->objects().size(), 1u);
    // The vector holds a reference to itself, so dropping value alone would leave its count at one
    // for good. Emptying the tree first breaks the cycle, and the reset then frees it.
    KAssetManager::releaseTree(*value);
    value.reset();
    EXPECT_TRUE(vector.expired());
    // As a library it is refused, as a table released by its reader; the
    // sanitizers' leak check sees either if it stays.
    EXPECT_FALSE(KAssetManager::decodeLibrary(bytes).has_value());
    // A decoded table belongs to the caller, who has to break its cycles; when the bytes are
    // refused there is nothing to release.
    if (std::optional<pf::Value> table = KAssetManager::decodeTable(bytes)) KAssetManager::releaseTree(*table);
}

TEST_F(AssetQueue, hugeKeyframeSpansStopAtTheSymbolsFrames) {
    writeApp("res/big.kmc",
             hostile(R"({"fileName":"big","mcObjs":{"root":{"totalFrame":3,"layers":[[)"
                     R"({"libName":"a","x":0,"y":0,"frameNum":2000000000,"mx":1}]]}}})"));
    auto got = addRecorded("big");
    assets().loadStart();
    settle();
    ASSERT_EQ(got->size(), 1u);
    pf::Value frames = assets().getMCObject(pf::Value("big")).get("frameLayer");
    // The key asks for 2,000,000,000 frames, but the symbol has a totalFrame of 3, so expansion
    // ends there.
    EXPECT_EQ(frames.length(), 3u);
    // The movement is subtracted once per frame from x = 0: the frames stand at 0, -1 and -2, so
    // index 2 gives -2.
    EXPECT_EQ(frames.at(2).get("frame").at(0).get("matrix").get("tx").toNumber(), -2);
}

TEST_F(AssetQueue, escapingLibraryNameFailsWithoutReading) {
    library("secret").write(dir.path());
    // secret.kmc exists where this name points, so the null result comes from the refusal and not
    // from a missing file.
    auto got = addRecorded("../../secret");
    assets().loadStart();
    settle();
    // A refused name still gets its one callback, so a caller waiting on the entry is not left
    // without an answer.
    ASSERT_EQ(got->size(), 1u);
    EXPECT_TRUE(got->front().isNullish());
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(AssetQueue, stopLoadLeavesTheProgressUncalled) {
    library("a").write(dir / "app/res");
    assets().addLoad("a");
    std::vector<double> progress;
    assets().loadQueue([&](double p) { progress.push_back(p); });
    assets().stopLoad();
    // Stepping on after the stop gives a late report or a late load the chance to show itself; the
    // single 0 was given before the stop.
    settle();
    EXPECT_EQ(progress, std::vector<double>{0});
    EXPECT_TRUE(assets().getLibObj("a").isNullish());
}

// A library from the queue expands a symbol when it is first asked for:
// the same symbol object, expanded in place and once, whoever asks.
TEST_F(AssetQueue, queuedLibraryExpandsEachSymbolWhenFirstAskedFor) {
    // The three symbols have separate parts: walk is asked for first, root is left alone until the
    // end, and set carries the init mark that exempts it from expansion.
    KmcBuilder b("lazy");
    b.symbol("root").frames(2).layer({KmcBuilder::key("img_a").span(1)});
    b.symbol("walk").frames(3).layer({KmcBuilder::key("img_a").span(2).move(-5, 0)}).area(0, "hit", 0, 0, 4, 4, 2);
    b.symbol("set").frames(2).set("init", true).layer({KmcBuilder::key("img_a")});
    b.write(dir / "app/res");
    auto got = addRecorded("lazy");
    assets().loadStart();
    settle();
    ASSERT_EQ(got->size(), 1u);
    const pf::Value symbols = got->front().get("mcObjs");
    // This handle refers to the symbol inside the library, so a change made in place later is
    // visible through it.
    const pf::Value walk = symbols.get("walk");
    EXPECT_TRUE(walk.has("layers"));
    EXPECT_FALSE(walk.has("frameLayer"));

    pf::Value asked = assets().getMCObject(got->front(), "walk");
    EXPECT_TRUE(strictEquals(asked, walk));
    // Expansion swaps layers for frameLayer, so which of the two keys is present tells whether a
    // symbol has been expanded.
    EXPECT_FALSE(walk.has("layers"));
    ASSERT_EQ(walk.get("frameLayer").length(), 3u);
    // The movement of -5 is subtracted once per frame, so index 2 stands at 0 + 2 × 5 = 10.
    EXPECT_EQ(walk.get("frameLayer").at(2).get("frame").at(0).get("matrix").get("tx").toNumber(), 10);
    EXPECT_EQ(walk.get("frameLayer").at(2).get("area").length(), 1u);
    pf::Value first = walk.get("frameLayer");
    // Asking by the other route returns the very same frame list, which shows that the symbol was
    // not expanded a second time.
    EXPECT_TRUE(strictEquals(Util::getMcObject(got->front(), "walk").get("frameLayer"), first));

    EXPECT_TRUE(symbols.get("root").has("layers"));  // not asked for yet
    EXPECT_EQ(Util::getMcObject(got->front(), "root").get("frameLayer").length(), 2u);
    EXPECT_TRUE(assets().getMCObject(got->front(), "set").has("layers"));  // init entries stay as they are
}

TEST_F(AssetQueue, libraryWrittenAsJsonTextLoadsLikeItsAmfForm) {
    // The second argument makes the builder write JSON text in place of the AMF form.
    library("j").write(dir / "app/res", true);
    auto got = addRecorded("j");
    assets().loadStart();
    settle();
    ASSERT_EQ(got->size(), 1u);
    EXPECT_EQ(assets().getMCObject(got->front()).get("frameLayer").length(), 2u);
}

}  // namespace

// Frame scripts are code: a library from app storage keeps them only when the
// installed check vouches for it.
struct ScriptGateCase {
    const char* root;  // "app" or "storage"
    int hook;          // 0 none, 1 trusts, 2 refuses
    bool kept;
};

// Runs one library with a frame script from either root under each hook setting, and clears the
// hook afterwards.
class LibraryScriptGate : public AssetQueue, public ::testing::WithParamInterface<ScriptGateCase> {
protected:
    void TearDown() override {
        // The hook is static and captures a local of the test body by reference, so it must not
        // outlive the test.
        KAssetManager::storedScriptsTrusted = nullptr;
        AssetQueue::TearDown();
    }
};

TEST_P(LibraryScriptGate, frameScriptsOfAStoredLibraryNeedTheStoreCheck) {
    const ScriptGateCase c = GetParam();
    pf::test::KmcBuilder b = library("s");
    b.symbol("root").frameScript(0, "function onFrame(){ }");
    b.write(dir / c.root / "res");
    std::vector<std::string> asked;
    // With hook 0 the function stays unset, and a stored library then loses its scripts by
    // default.
    if (c.hook)
        KAssetManager::storedScriptsTrusted = [&asked, c](const std::string& path, std::span<const std::uint8_t> bytes) {
            asked.push_back(path);
            // The hook is given the library's bytes as read.
            EXPECT_FALSE(bytes.empty());
            return c.hook == 1;
        };
    auto got = addRecorded("s");
    assets().loadStart();
    settle();
    // The library loads in every case; the check decides only whether its scripts stay in it.
    ASSERT_EQ(got->size(), 1u);
    pf::Value lib = got->front();
    EXPECT_EQ(lib.get("mcObjs").get("root").has("scriptObj2"), c.kept);
    // The hook is asked once for a stored library and not at all for one from the app folder, even
    // when it is installed.
    EXPECT_EQ(asked.size(), std::string(c.root) == "storage" && c.hook ? 1u : 0u);
    // Dropping the scripts leaves exactly one error line, and keeping them leaves none.
    EXPECT_EQ(errors.size(), c.kept ? 0u : 1u);
}

// The pair app and 2 shows that a refusing hook has no say over the app's own files; the three
// storage rows show that only an accepting hook keeps the scripts.
INSTANTIATE_TEST_SUITE_P(Cases, LibraryScriptGate,
                         ::testing::Values(ScriptGateCase{"app", 0, true}, ScriptGateCase{"app", 2, true},
                                           ScriptGateCase{"storage", 0, false}, ScriptGateCase{"storage", 1, true},
                                           ScriptGateCase{"storage", 2, false}));
