// The engine-wide state changes on a headless GPU runtime: the pause round
// trip over live clips, the animation clock and the timeouts; restart and
// logout teardowns; the stage turn; the command entry points; the UI type's
// fades; and font embedding from a font file under the app root.
#include <filesystem>
#include <string>
#include <vector>

#include "EngineGpuFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/SaveLogic.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KMovieClip.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/FontLibrary.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Sprite.h"

namespace {

using pf::Fn;
using pf::Value;

// An animatable that counts the time it is given.
class Ticker : public pf::gpu::Animatable {
public:
    void advanceTime(double seconds) override { elapsed += seconds; }
    double elapsed = 0;
};

// Util and SaveLogic keep static state that outlives each test, so this fixture puts it back by
// hand. The order in TearDown matters: listeners first, then the pause, then the hooks and clips,
// and the GPU runtime last.
class EngineLifecycleTest : public EngineGpuFixture {
protected:
    void SetUp() override {
        EngineGpuFixture::SetUp();
        SaveLogic::reset();
    }
    void TearDown() override {
        // The listeners the test registered capture its locals: they go
        // before the teardown below changes what they listen to.
        Util::forgetRegistrations();
        // Resuming does nothing while the flag is down, so the flag is raised first. A test that
        // stopped midway through a pause thus still gives back what the pause took.
        if (Util::hasPauseRecord() || Util::isPauseing) {
            Util::isPauseing = true;
            Util::pauseAll(false);
        }
        // A resume without a record leaves the flag up, so it is lowered by hand for the next
        // test.
        Util::isPauseing = false;
        Util::restartFun = Util::logoutFun = Value::null();
        Util::pluginObj() = Value::object();
        // This hook, like the logout function and the plugins above, can hold a lambda that refers
        // to locals of the finished test.
        Util::debugCommends = nullptr;
        // Clips are released after the resume, which may still touch them, and before the GPU
        // runtime is disposed.
        clips.clear();
        SaveLogic::reset();
        EngineGpuFixture::TearDown();
    }
    // The fixture shares ownership of each clip, so it lives until TearDown even when the test
    // keeps no pointer of its own.
    std::shared_ptr<KMovieClip> clip() {
        clips.push_back(KMovieClip::create(Value::null()));
        return clips.back();
    }
    std::vector<std::shared_ptr<KMovieClip>> clips;
};

TEST_F(EngineLifecycleTest, pauseStopsExactlyWhatRanAndResumesItInClockOrder) {
    auto a = std::make_shared<Ticker>(), b = std::make_shared<Ticker>();
    gpu().juggler().add(a);
    gpu().juggler().add(b);
    auto running = clip(), stopped = clip();
    // This clip is paused before the global pause, so the resume must tell it apart from the one
    // that was running.
    stopped->pause(true);
    int fired = 0;
    KSetTimeout::getInstance().setTimeout([&] { ++fired; }, 10);
    int told = 0;
    const Fn listener = Fn::make([&] { ++told; });
    Util::addPauseModifyListener(listener);
    // Adding the same listener twice must not double the calls: told goes to 1 on the pause and 2
    // on the resume.
    Util::addPauseModifyListener(listener);

    Util::pauseAll(true);
    Util::pauseAll(true);
    EXPECT_EQ(told, 1) << "a second pause calls no listener";
    EXPECT_TRUE(running->isPause());
    EXPECT_FALSE(gpu().juggler().contains(a.get()));
    EXPECT_TRUE(gpu().juggler().contains(KSetTimeout::instance())) << "the timeouts stay on the clock";
    // Both clocks move by 50 ms, one in milliseconds and the other in seconds. The 10 ms timeout
    // is now overdue yet must hold back, although its object is still on the juggler.
    runtime.advance(50);
    gpu().juggler().advanceTime(0.05);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(a->elapsed, 0);

    Util::pauseAll(false);
    EXPECT_EQ(told, 2);
    EXPECT_FALSE(running->isPause());
    EXPECT_TRUE(stopped->isPause()) << "a clip paused before stays paused";
    const auto order = gpu().juggler().objects();
    // Only the relative places of a and b count. The pause took both off, and the resume must put
    // them back in the order they had, whatever else is on the clock.
    const auto ia = std::find(order.begin(), order.end(), a), ib = std::find(order.begin(), order.end(), b);
    ASSERT_TRUE(ia != order.end() && ib != order.end());
    EXPECT_LT(ia - order.begin(), ib - order.begin()) << "the clock keeps its order";
    // One step after the resume is enough for the overdue timeout to fire, and it fires once.
    gpu().juggler().advanceTime(0.05);
    EXPECT_EQ(fired, 1);
    EXPECT_GT(a->elapsed, 0);

    // Not paused: nothing; the flag set by hand without a record: listeners only.
    Util::pauseAll(false);
    EXPECT_EQ(told, 2);
    Util::isPauseing = true;
    Util::pauseAll(false);
    EXPECT_EQ(told, 3);
    EXPECT_TRUE(Util::isPauseing);
    Util::isPauseing = false;
    // The listener counts into a local of this test, so it must not stay registered after the end.
    Util::removePauseModifyListener(listener);
}

TEST_F(EngineLifecycleTest, whatIsDisposedDuringAPauseStaysOffTheClockAfterTheResume) {
    auto a = std::make_shared<Ticker>(), gone = std::make_shared<Ticker>(), b = std::make_shared<Ticker>();
    for (const auto& t : {a, gone, b}) gpu().juggler().add(t);
    Util::pauseAll(true);
    auto joined = std::make_shared<Ticker>();
    gpu().juggler().add(joined);
    gpu().juggler().advanceTime(0.05);
    EXPECT_GT(joined->elapsed, 0) << "what joins during the pause runs";
    // The pause has already taken this ticker off the juggler, yet the first remove answers true
    // because the object is still waiting to come back. That removal cancels its return, and the
    // second call finds nothing.
    EXPECT_TRUE(gpu().juggler().remove(gone.get()));
    EXPECT_FALSE(gpu().juggler().remove(gone.get()));

    Util::pauseAll(false);
    std::vector<std::shared_ptr<pf::gpu::Animatable>> ours;
    for (const auto& o : gpu().juggler().objects())
        if (o == a || o == gone || o == b || o == joined) ours.push_back(o);
    // The one that joined during the pause never left the clock, so it comes first, and the
    // resumed a and b follow it in their old order. The loop above filters out objects this test
    // did not add.
    EXPECT_EQ(ours, (std::vector<std::shared_ptr<pf::gpu::Animatable>>{joined, a, b}));
    gpu().juggler().advanceTime(0.05);
    EXPECT_EQ(gone->elapsed, 0);
    EXPECT_GT(a->elapsed, 0);
    EXPECT_GT(b->elapsed, 0);
}

TEST_F(EngineLifecycleTest, restartDuringAPauseGivesBackWhatThePauseTookAndOwesItsListeners) {
    auto ticker = std::make_shared<Ticker>();
    gpu().juggler().add(ticker);
    auto running = clip();
    Util::pauseAll(true);
    std::vector<std::string> calls;
    Util::addInstanceManage(&calls, [&] { calls.push_back("singleton"); });
    Util::addInstanceManage(&ticker, [] { throw std::runtime_error("boom"); });
    Util::addRestartListener(Fn::make([&] { calls.push_back("listener"); }));
    // The restart ends the pause and runs the instance disposers, but the restart listener has not
    // run yet. The flag stays down until dispatcherRestartListener() is called.
    Util::restart(false);
    EXPECT_FALSE(Util::isPauseing);
    EXPECT_FALSE(running->isPause());
    EXPECT_TRUE(gpu().juggler().contains(ticker.get()));
    EXPECT_EQ(calls, (std::vector<std::string>{"singleton"})) << "a throwing dispose is logged and the next follows";
    EXPECT_FALSE(Util::isDispatcherRestartListener);
    Util::dispatcherRestartListener();
    EXPECT_TRUE(Util::isDispatcherRestartListener);
    EXPECT_EQ(calls.back(), "listener");

    // A logout runs once even when its own callback asks again, and leaves the user.
    int logouts = 0;
    // The callback asks for a logout from inside the logout. Without the guard behind
    // isLogouting() the two would call each other without end.
    Util::logoutFun = Value(Fn::make([&] {
        ++logouts;
        Util::logout();
    }));
    SaveLogic::getInstance().updateKey("u1");
    Util::logout();
    EXPECT_EQ(logouts, 1);
    EXPECT_FALSE(Util::isLogouting());
    EXPECT_EQ(SaveLogic::getInstance().key(), "");
}

TEST_F(EngineLifecycleTest, theStageTurnDisposesEveryEntryAndDropsTheTeleports) {
    std::vector<int> disposed;
    int a = 0, b = 0, c = 0;
    // The three ints are never read: their addresses serve as distinct keys for the entries.
    Util::addTurnStageDispose(&a, [&] { disposed.push_back(1); });
    Util::addTurnStageDispose(&b, [] { throw std::runtime_error("boom"); });
    Util::addTurnStageDispose(&c, [&] { disposed.push_back(3); });
    Util::isChuansonging = true;
    Util::chuansongCatch = Value::array({Value(1)});
    KSetTimeout::getInstance();
    gpu().juggler().add(std::make_shared<Ticker>());
    Util::turnStage();
    // Entries run newest first, so 3 comes before 1, and the exception thrown between them does
    // not stop the rest.
    EXPECT_EQ(disposed, (std::vector<int>{3, 1}));
    EXPECT_EQ(Util::turnStageObjLen(), 0);
    EXPECT_FALSE(Util::isChuansonging);
    EXPECT_TRUE(Util::chuansongCatch.isNull());
    EXPECT_EQ(gpu().juggler().numObjects(), 1u) << "only the timeouts are back on the clock";
}

TEST_F(EngineLifecycleTest, commandsRunByTheirFirstWord) {
    std::vector<std::string> got;
    // The first word picks the plugin and the remaining words become separate arguments, so "give
    // sword 3" arrives as "sword" and "3".
    Util::pluginObj().set("give", Value(Fn::make([&](const std::string& a, const std::string& b) {
        got.push_back(a + "|" + b);
        return Value("given");
    })));
    EXPECT_TRUE(Util::execCommand("imglevel 0").isNull()) << "no debug agent installed";
    Value commends = Value::object();
    // The lambda holds its own Value, but both refer to the same object, so the command set below
    // is found through it.
    Util::debugCommends = [commends] { return commends; };
    commends.set(
        "imglevel", Value::object({{"fun", Value(Fn::make([&](const Value& p) {
                                        // The last field tells whether the argument came as text:
                                        // "imglevel:0:1" means that the 0 was passed as a string,
                                        // not as a number.
                                        got.push_back("imglevel:" + p.toString() + ":" + std::to_string(p.isString()));
                                        return Value(1);
                                    }))}}));
    EXPECT_EQ(Util::execPlugin("give sword 3").toString(), "given");
    EXPECT_TRUE(Util::execPlugin("missing a").isNull());
    EXPECT_EQ(Util::execCommand("imglevel 0").toNumber(), 1);
    EXPECT_TRUE(Util::execCommand("nothing").isNull());
    EXPECT_EQ(got, (std::vector<std::string>{"sword|3", "imglevel:0:1"}));

    // test: the class named first, built with the rest as one argument.
    std::vector<std::string> built;
    pf::ClassRegistry::instance().add("com.test.Probe").factory([&built](std::span<const Value> args) {
        built.push_back(args.empty() ? "none" : args[0].toString());
        return Value::object();
    });
    Util::addEngineClass("com.test.Probe");
    // The words after the class name are joined into one argument and the trailing space is
    // dropped. With no words the factory gets no argument, and an unknown class builds nothing.
    Util::test("com.test.Probe hello world ");
    Util::test("com.test.Probe");
    Util::test("no.such.Class x");
    EXPECT_EQ(built, (std::vector<std::string>{"hello world", "none"}));
    // The registry is shared by the whole process and the factory refers to a local list, so the
    // class must be removed before the test returns.
    pf::ClassRegistry::instance().remove("com.test.Probe");
}

TEST_F(EngineLifecycleTest, uiDisplaysFadeWithTheUiType) {
    auto d = std::make_shared<pf::gpu::Sprite>();
    d->setTouchable(true);
    Util::addUIDisplay(d);
    EXPECT_TRUE(d->visible());
    EXPECT_DOUBLE_EQ(d->alpha(), 1) << "while the type is \"\" nothing changes";
    // Static so that the teardown's change of type, after the listener is
    // gone, never reaches a finished test's frame.
    static int told;
    // A static keeps its value when the test is repeated in one process, so the count starts over
    // here.
    told = 0;
    const Fn listener = Fn::make([] { ++told; });
    Util::addUITypeModifyListener(listener);
    Util::setCurrUIType(Value::null());
    // The second call asks for the type already set, so the listener is not told again.
    Util::setCurrUIType(Value::null());
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(d->touchable());
    // One second is enough to carry the fade to its end, so the alpha can be compared exactly.
    gpu().juggler().advanceTime(1.0);
    EXPECT_DOUBLE_EQ(d->alpha(), 0);
    EXPECT_TRUE(d->visible()) << "a fade out keeps it visible";
    Util::setCurrUIType(Value("fight"));
    gpu().juggler().advanceTime(1.0);
    EXPECT_DOUBLE_EQ(d->alpha(), 1);
    EXPECT_TRUE(d->touchable()) << "its own touchable flag comes back";
    Util::removeUIDisplay(d.get());
    EXPECT_EQ(Util::uiDisplayCount(), 0u);
    // A clip leaves the list by itself when it is disposed.
    Util::addUIDisplay(clip());
    EXPECT_EQ(Util::uiDisplayCount(), 1u);
    clips.back()->dispose();
    EXPECT_EQ(Util::uiDisplayCount(), 0u);
    Util::removeUITypeModifyListener(listener);
}

TEST_F(EngineLifecycleTest, fontsAreEmbeddedOnceFromFilesUnderTheRootsAndEveryCallAnswersOnce) {
    // The font is known by its file name without the extension, which is why hasFont() below asks
    // for that part alone.
    const auto font = dir / "app" / "font" / "学习体.ttc";
    std::filesystem::create_directories(font.parent_path());
    std::filesystem::copy_file(pf::gpu::FontLibrary::kDefaultFontFile, font);
    std::vector<std::string> got;
    // Takes any number of arguments and ends each with a semicolon, so a missing extra argument
    // shows: "学习体;x;" has one and "学习体;" has none.
    const Value fin(Fn::variadic([&](std::span<const Value> args) {
        std::string line;
        for (const Value& a : args) line += (a.isArray() ? a.asArray()->join("+") : a.toString()) + ";";
        got.push_back(line);
        return Value();
    }));
    Util::embedFont(font.string(), fin, Value::array({Value("x")}));
    EXPECT_TRUE(pf::gpu::FontLibrary::hasFont("学习体"));
    Util::embedFont(font.string(), fin);
    // This path is outside the app root, so no font is loaded, but the callback must still run
    // with its extra argument.
    Util::embedFont("/etc/passwd", fin, Value::array({Value("y")}));
    Util::embedFont("/etc/passwd", fin);
    // A repeat answers with the names of the first load, a failure with none.
    EXPECT_EQ(got, (std::vector<std::string>{"学习体;x;", "学习体;", ";y;", ";"}));
}

}  // namespace
