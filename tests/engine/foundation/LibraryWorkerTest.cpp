// The library worker on its own thread behind the worker bridge: library
// decodes, symbols and frames by handle, releases, the asset manager's
// decodes through it, and its end.
#include <gtest/gtest.h>

#include <memory>

#include "EngineFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/LibraryWorker.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ByteArray.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"

namespace {

using pf::Value;
using pf::test::KmcBuilder;

class LibraryWorkerTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        LibraryWorker::install();
        auto made = Util::makeWorker;
        Util::makeWorker = [this, made](const Value& module) {
            std::shared_ptr<EngineWorker> w = made(module);
            worker = std::dynamic_pointer_cast<LibraryWorker>(w);
            madeWorker = worker;
            return w;
        };
        // The switch that turns the worker on; the worker runs packaged code.
        Util::setWorkerByteArray(Value(std::make_shared<pf::ByteArray>()));
    }
    void TearDown() override {
        Util::workerClear();
        Util::makeWorker = nullptr;
        Util::workByteArray = Value::null();
        worker.reset();
        EngineFixture::TearDown();
    }
    // One frame: the worker first handles what it was sent, so its answers
    // arrive in this frame; then the engine timeouts move on.
    void frame() {
        if (worker) worker->waitIdle();
        step();
        KSetTimeout::getInstance().advanceTime(pf::Runtime::kFrameIntervalMs / 1000);
    }
    bool frameUntil(const std::function<bool()>& done, int frames = 30) {
        for (int i = 0; i < frames && !done(); ++i) frame();
        return done();
    }
    static KmcBuilder twoSymbols() {
        KmcBuilder b("w");
        b.symbol("root").frames(2).layer({KmcBuilder::key("img_a").span(1)});
        b.symbol("walk").frames(3).layer({KmcBuilder::key("img_b").at(4, 0).span(2)});
        return b;
    }
    // Asks the worker; the answer's library value, or undefined until it comes.
    std::shared_ptr<Value> ask(Value request) {
        auto got = std::make_shared<Value>();
        Util::getWorkerObject(std::move(request), Value(pf::Fn::make([got](const Value& lib) { *got = lib; })));
        EXPECT_TRUE(frameUntil([&] { return !got->isUndefined(); }));
        return got;
    }
    std::shared_ptr<LibraryWorker> worker;
    std::weak_ptr<LibraryWorker> madeWorker;
};

TEST_F(LibraryWorkerTest, aLibraryDecodedOnTheWorkerThreadServesItsSymbolsAndFramesByHandle) {
    auto lib = std::make_shared<Value>();
    Util::workerExec(Value(std::make_shared<pf::ByteArray>(twoSymbols().bytes())), "kmc",
                     Value(pf::Fn::make([lib](const Value& l, const Value& cs) {
                         *lib = l;
                         EXPECT_EQ(cs.toString(), "cs");
                     })),
                     Value("cs"), 1);
    ASSERT_TRUE(frameUntil([&] { return !lib->isUndefined(); }));
    ASSERT_TRUE(worker && worker->isRunning());
    ASSERT_TRUE(lib->isObject());
    const Value tid = lib->get("tid");
    EXPECT_GE(tid.toInt32(), 1);
    EXPECT_EQ(lib->get("fileName").toString(), "w");
    EXPECT_EQ(lib->get("mcObjs").get("walk").get("totalFrame").toInt32(), 3);
    EXPECT_EQ(Util::workerPendingCount(), 0u);

    // A symbol comes expanded, without its frames; a frame comes alone.
    std::shared_ptr<Value> walk = ask(Value::object({{"type", "mcObj"}, {"tid", tid}, {"mcName", "walk"}}));
    EXPECT_TRUE(walk->get("isParse").toBoolean());
    EXPECT_EQ(walk->get("totalFrame").toInt32(), 3);
    EXPECT_EQ(walk->get("frameLayer").asObject()->size(), 0u);
    std::shared_ptr<Value> frame2 =
        ask(Value::object({{"type", "frameContent"}, {"tid", tid}, {"mcName", "walk"}, {"currFrame", 2}}));
    EXPECT_EQ(frame2->get("frame").get(pf::Value(0)).get("libName").toString(), "img_b");
    EXPECT_TRUE(ask(Value::object({{"type", "mcObj"}, {"tid", tid}, {"mcName", "run"}}))->isNull());
    EXPECT_TRUE(ask(Value::object({{"type", "frameContent"}, {"tid", tid}, {"mcName", "walk"}, {"currFrame", 9}}))->isNull());

    // A released handle serves nothing more; the end stops the thread.
    ask(Value::object({{"type", "dispose"}, {"tid", tid}}));
    EXPECT_TRUE(ask(Value::object({{"type", "mcObj"}, {"tid", tid}, {"mcName", "walk"}}))->isNull());
    Util::workerClear();
    EXPECT_FALSE(worker->isRunning());
    EXPECT_FALSE(Util::workerRunning());
}

TEST_F(LibraryWorkerTest, aCallbackThatEndsTheWorkerStopsTheRestOfItsAnswers) {
    int heard = 0;
    auto end = Value(pf::Fn::make([&](const Value&) {
        ++heard;
        Util::workerClear();  // the bridge drops the worker, its last holder
    }));
    Util::getWorkerObject(Value::object({{"type", "mcObj"}, {"tid", 5}, {"mcName", "a"}}), end, Value::null(), true);
    Util::getWorkerObject(Value::object({{"type", "mcObj"}, {"tid", 5}, {"mcName", "b"}}), end, Value::null(), true);
    for (int i = 0; i < 6 && !worker; ++i) frame();  // the batch goes out once the worker runs
    ASSERT_TRUE(worker);
    worker.reset();
    for (int i = 0; i < 10 && heard == 0; ++i) {
        if (auto w = madeWorker.lock()) w->waitIdle();
        step();
        KSetTimeout::getInstance().advanceTime(pf::Runtime::kFrameIntervalMs / 1000);
    }
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(madeWorker.expired());
    EXPECT_FALSE(Util::workerRunning());
}

TEST_F(LibraryWorkerTest, bytesThatAreNoLibraryAnswerNull) {
    auto lib = std::make_shared<Value>();
    Util::workerExec(Value(std::make_shared<pf::ByteArray>(std::vector<std::uint8_t>{1, 2, 3})), "kmc",
                     Value(pf::Fn::make([lib](const Value& l) { *lib = l; })));
    ASSERT_TRUE(frameUntil([&] { return !lib->isUndefined(); }));
    EXPECT_TRUE(lib->isNull());
}

TEST_F(LibraryWorkerTest, theAssetManagerDecodesAskingEntriesInTheWorkerAndReleasesThemThere) {
    twoSymbols().write(dir / "app" / "res");
    auto got = std::make_shared<std::vector<Value>>();
    assets().addLoad("w", Value::null(), pf::Fn::make([got](const Value& obj, const Value&) { got->push_back(obj); }),
                     Value::null(), Value::null(), Value("/res"), false, 1);
    assets().loadStart();
    ASSERT_TRUE(frameUntil([&] { return !got->empty(); }, 120));
    ASSERT_TRUE(worker);
    const Value lib = (*got)[0];
    ASSERT_TRUE(lib.isObject()) << (errors.empty() ? "" : errors.back());
    const Value tid = lib.get("tid");
    EXPECT_FALSE(tid.isNullish());
    EXPECT_TRUE(strictEquals(assets().getLibObj("w"), lib));
    EXPECT_TRUE(lib.get("mcObjs").get("root").isObject());  // clips bind as to any library
    EXPECT_EQ(ask(Value::object({{"type", "mcObj"}, {"tid", tid}, {"mcName", "root"}}))->get("totalFrame").toInt32(), 2);

    assets().disposeLib(lib);
    EXPECT_TRUE(ask(Value::object({{"type", "mcObj"}, {"tid", tid}, {"mcName", "root"}}))->isNull());

    // An entry that does not ask for the worker decodes on the frame thread.
    got->clear();
    assets().addLoad("w", Value::null(), pf::Fn::make([got](const Value& obj, const Value&) { got->push_back(obj); }));
    assets().loadStart();
    ASSERT_TRUE(frameUntil([&] { return !got->empty(); }, 120));
    EXPECT_TRUE((*got)[0].get("tid").isNullish());
}

}  // namespace
