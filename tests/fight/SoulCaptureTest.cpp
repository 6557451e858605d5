// The soul capture of a defeated monster, on the content pack's monster
// table: the defeat hands the monster to the capture, which pauses the
// fight, records the soul in the role record (and its store), brightens and
// fades the monster out on the animation clock, opens the plug-in's
// handbook and resumes the fight when the handbook closes. Captures that
// come up together run one after the other.
#include <gtest/gtest.h>

#include "ContentPack.h"

#include <string>
#include <vector>

#include "GpuSceneFixture.h"
#include "SpriteFixture.h"
#include "engine/foundation/SaveLogic.h"
#include "engine/foundation/Util.h"
#include "fight/combat/ShoufuLogic.h"
#include "fight/hud/RoleInfo.h"
#include "fight/scene/KWorld.h"
#include "platform/gpu/Juggler.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/EventDispatcher.h"

namespace {

using pf::Value;

// Starts captures through ShoufuLogic, runs frames for the fade and closes the handbook by sending
// the close event to a view made by the test. The outcome is read from state that ShoufuLogic
// shares with the fight: kg() for the sprite under capture, the pause flag and pause record in
// Util, the souls in RoleInfo and the sprite the camera follows. Much of this is static, so both
// ends of a test reset it. A second fixture further down repeats the capture on the GPU runtime's
// juggler.
class SoulCaptureTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        buildContentTables();
        // Dropped after the tables are built and before setUser, so the player is entered in a
        // fresh record without souls from an earlier test.
        RoleInfo::dispose();
        ShoufuLogic::init();
        player = stand(sprite("player"), 300);
        player->group("-1");
        RoleInfo::getInstance().setUser(player);
        player->follow();
    }
    void TearDown() override {
        for (const Value& f : listeners) ShoufuLogic::removeCloseListener(f);
        ShoufuLogic::init();
        Util::pluginObj() = Value::object();
        // An open handbook leaves the flag down while the pause record remains, so either sign
        // calls for a resume. Raising the flag first brings both cases into the same state before
        // pauseAll(false).
        if (Util::isPauseing || Util::hasPauseRecord()) {
            Util::isPauseing = true;
            Util::pauseAll(false);
        }
        RoleInfo::dispose();
        SpriteFixture::TearDown();
    }
    // A monster of the table row that always leaves its soul.
    std::shared_ptr<KGameSprite> monster(double x, const std::string& row = "daocaoren") {
        // The name comes from the position, 500 giving "m500", so monsters at different places in
        // one test have different names.
        auto m = stand(sprite("m" + std::to_string(static_cast<int>(x))), x);
        m->setFightData(RoleInfo::getInstance().getMosterData(row));
        m->fightData().set("gchance", Value(100));
        return m;
    }
    void frames(double seconds) {
        // Runs whole frames of 100 ms: 0.6 gives six, for t from 0 to 0.5.
        for (double t = 0; t < seconds; t += 0.1) frame(100);
    }
    // The plug-in's handbook: one view per call, remembered with its soul id.
    void installHandbook() {
        // The function captures the fixture but is stored in the static plug-in object, so
        // TearDown must replace that object before the fixture goes. The returned view is what the
        // capture listens to for the close event.
        Util::pluginObj().set("uiShowHandBook", Value(pf::Fn::make([this](const Value& id, const Value& page) {
            auto view = std::make_shared<pf::gpu::EventDispatcher>();
            views.push_back(view);
            opened.push_back(id.toString() + ":" + page.toString());
            return Value(std::static_pointer_cast<pf::Host>(view));
        })));
    }
    // A close listener, removed at teardown (the list outlives a fight).
    void listen(const Value& f) {
        listeners.push_back(f);
        ShoufuLogic::addCloseListener(f);
    }
    // at() throws for a view that was never opened, which fails the test instead of reading past
    // the list.
    void closeView(std::size_t i) { views.at(i)->dispatchEventWith(Util::EVENT_CLOSE); }

    std::shared_ptr<KGameSprite> player;
    std::vector<std::shared_ptr<pf::gpu::EventDispatcher>> views;
    std::vector<std::string> opened;
    std::vector<Value> listeners;
};

TEST_F(SoulCaptureTest, aDefeatCapturesTheSoulOncePausesTheFightAndTheClosedHandbookResumesIt) {
    installHandbook();
    std::vector<std::string> closes;
    listen(Value(pf::Fn::make([&] { closes.push_back("first"); })));
    // Kept in a variable so that the very same function value can be added twice. It records its
    // call before it throws, so the list shows both that it ran and that the listener after it
    // still got its turn.
    const Value second(pf::Fn::make([&] {
        closes.push_back("second");
        throw std::runtime_error("a listener's error is swallowed");
    }));
    listen(second);
    listen(second);
    auto m = monster(500);
    // The capture starts inside this call: kg() and the pause are checked right after it, with no
    // frame in between.
    m->modifyHP(-1000);
    ASSERT_TRUE(m->isDie);
    EXPECT_EQ(ShoufuLogic::kg(), m);
    // Recorded in the role record with the monster's row, and stored.
    const Value soul = RoleInfo::getInstance().getSoul("b_daocaoren");
    ASSERT_TRUE(soul.isObject());
    // Compares identity, not content: the soul refers to the monster's own table row and not to a
    // copy of it.
    EXPECT_EQ(soul.get("srcData").identity(), m->mo.identity());
    const Value stored = SaveLogic::getInstance().getObject("soul", true);
    ASSERT_TRUE(stored.isArray());
    EXPECT_EQ(stored.length(), 1u);
    // The fight stands still; the camera follows the monster.
    EXPECT_TRUE(Util::isPauseing);
    EXPECT_TRUE(player->isPause());
    EXPECT_TRUE(scene->getIsMainFollow(m.get()));
    EXPECT_TRUE(std::dynamic_pointer_cast<pf::gpu::ColorMatrixFilter>(m->filter()));
    const double playerX = player->x();
    // Two readings of one fade: after 0.6 s the monster must still be visible, and after 0.6 + 1.2
    // = 1.8 s it must be fully gone.
    frames(0.6);
    EXPECT_GT(m->alpha(), 0.0) << "brightened, fading";
    frames(1.2);
    EXPECT_EQ(m->alpha(), 0.0);
    // The capture lets go of the monster when the fade ends, not when the handbook closes, so kg()
    // is empty while the fight is still paused.
    EXPECT_FALSE(ShoufuLogic::kg());
    EXPECT_TRUE(m->isDisposed()) << "disposed once faded out";
    ASSERT_EQ(opened, std::vector<std::string>{"b_daocaoren:1"});
    // The handbook is open: the flag is down, but what was paused stays so.
    EXPECT_FALSE(Util::isPauseing);
    EXPECT_TRUE(player->isPause());
    EXPECT_TRUE(closes.empty());
    closeView(0);
    EXPECT_TRUE(m->isDisposed());
    EXPECT_FALSE(player->isPause());
    EXPECT_FALSE(Util::hasPauseRecord());
    EXPECT_TRUE(scene->getIsMainFollow(player.get()));
    EXPECT_EQ(closes, (std::vector<std::string>{"second", "first"})) << "last added first, each once";
    EXPECT_EQ(player->x(), playerX);
    // A second defeat of the same kind: the role has that soul already.
    closes.clear();
    // The soul is already in the record, so the defeat starts no capture: no pause, and still one
    // stored entry.
    auto again = monster(700);
    again->modifyHP(-1000);
    EXPECT_FALSE(ShoufuLogic::kg());
    EXPECT_FALSE(Util::isPauseing);
    EXPECT_EQ(RoleInfo::getInstance().getSoul("b_daocaoren").isObject(), true);
    EXPECT_EQ(SaveLogic::getInstance().getObject("soul", true).length(), 1u);
    // Sends the close event to the old view again. Had the capture kept listening to it, the close
    // listeners would run a second time.
    closeView(0);
    EXPECT_TRUE(closes.empty()) << "a closed view closes once";
}

TEST_F(SoulCaptureTest, capturesThatComeTogetherRunOneAfterTheOtherAndTheCameraReturnsAfterTheLast) {
    installHandbook();
    int closes = 0;
    listen(Value(pf::Fn::make([&] { ++closes; })));
    auto a = monster(500, "daocaoren");
    auto b = monster(700, "shanzei");
    // Gives the second monster a soul id of its own, so that its soul and its handbook page can be
    // told from the first one's.
    b->fightData().set("gid", Value("b_shanzei"));
    // The first call starts a capture at once and the second one waits. The third finds its sprite
    // already queued and the fourth the sprite being captured, so exactly one is left in the
    // queue.
    ShoufuLogic::show(a);
    ShoufuLogic::show(b);
    ShoufuLogic::show(b);
    ShoufuLogic::show(a);
    EXPECT_EQ(ShoufuLogic::kg(), a);
    EXPECT_EQ(ShoufuLogic::queued(), 1u) << "queued once; the sprite under capture is ignored";
    EXPECT_TRUE(b->isPause()) << "a queued sprite is stopped at once";
    frames(1.8);
    ASSERT_EQ(opened.size(), 1u);
    // With a sprite still queued, closing the handbook starts the next capture instead of ending
    // the pause for good. The close listeners and the camera's return wait for the last one, so
    // the count is still 0 here and 1 at the end.
    closeView(0);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(ShoufuLogic::kg(), b);
    EXPECT_TRUE(player->isPause()) << "the next capture pauses again";
    EXPECT_FALSE(scene->getIsMainFollow(player.get()));
    frames(1.8);
    ASSERT_EQ(opened, (std::vector<std::string>{"b_daocaoren:1", "b_shanzei:1"}));
    closeView(1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(player->isPause());
    EXPECT_TRUE(scene->getIsMainFollow(player.get()));
    EXPECT_TRUE(RoleInfo::getInstance().getSoul("b_shanzei").isObject());
}

TEST_F(SoulCaptureTest, withoutTheHandbookOrWithShowTypeSetTheFightResumesRightAfterTheFade) {
    // Two ways past the handbook: the first pass has no plug-in function at all, the second has
    // one but sets showType to 1. In both the pause ends with the fade, without any close event.
    for (const bool hook : {false, true}) {
        SCOPED_TRACE(hook ? "showType 1" : "no hook");
        // The soul won in the first pass would make the second capture be refused, so each pass
        // needs a new record, and the player has to be entered in it again.
        RoleInfo::dispose();
        RoleInfo::getInstance().setUser(player);
        if (hook) installHandbook();
        ShoufuLogic::showType = hook ? 1 : 0;
        auto m = monster(hook ? 900 : 500);
        ShoufuLogic::show(m);
        EXPECT_TRUE(player->isPause());
        frames(1.8);
        EXPECT_TRUE(m->isDisposed());
        EXPECT_FALSE(player->isPause());
        EXPECT_FALSE(Util::hasPauseRecord());
        EXPECT_TRUE(opened.empty());
        ShoufuLogic::init();
    }
}

TEST_F(SoulCaptureTest, aSpriteWithoutDataOrSoulIsNotCapturedAndLeavesThePauseAlone) {
    struct Case {
        const char* what;
        Value data;
    };
    // A null entry means that setFightData is not called at all. The other entry has data, but its
    // model leads to no soul id.
    const Case cases[] = {
        {"no fight data", Value::null()},
        {"no soul id for its model", Value::object({{"model", Value("nobody")}})},
    };
    int soulChanges = 0;
    // Counts over both cases and is checked after the loop, so a soul recorded by either of them
    // would show.
    RoleInfo::getInstance().addEventListener(RoleInfo::EVENT_SOUL_MODIFY, [&](pf::gpu::Event&) { ++soulChanges; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = stand(sprite("plain"), 600);
        if (!c.data.isNullish()) m->setFightData(c.data);
        ShoufuLogic::show(m);
        EXPECT_FALSE(ShoufuLogic::kg());
        EXPECT_FALSE(Util::isPauseing);
        EXPECT_FALSE(player->isPause());
        EXPECT_FALSE(m->isDisposed());
        EXPECT_TRUE(scene->getIsMainFollow(player.get()));
    }
    EXPECT_EQ(soulChanges, 0);
}

TEST_F(SoulCaptureTest, theCrystalBallMarksTheOwnedSoulAndWaitsForTheTaunt) {
    // The soul is owned beforehand. show would refuse such a monster, while show2 takes it and
    // marks the soul it is given.
    RoleInfo::getInstance().addSoul("b_daocaoren");
    auto m = monster(500);
    ShoufuLogic::show2(m, Value::object({{"id", Value("b_daocaoren")}}));
    EXPECT_EQ(ShoufuLogic::kg(), m);
    // The mark is set when the capture starts, before any frame, and both in the live record and
    // in the stored list, where this soul is entry 0.
    EXPECT_EQ(RoleInfo::getInstance().getSoul("b_daocaoren").get("info").get("status").toNumber(), 1);
    EXPECT_EQ(SaveLogic::getInstance().getObject("soul", true).get(Value(0)).get("info").get("status").toNumber(), 1);
    frames(1.8);
    EXPECT_TRUE(m->isDisposed());
    EXPECT_FALSE(player->isPause()) << "the ball's capture opens no handbook";
    EXPECT_FALSE(Util::isPauseing);
}


// The same road on the display layer's own clock, as the app runs it: the
// pause takes the fight's animatables off the clock, the capture's tweens
// run, and the captured scarecrow, disposed while the fight stands still,
// does not come back to the clock when it runs again.
class SoulCaptureOnGpuTest : public GpuSceneFixture {
protected:
    // The tables must be in the folder before the meadow opens and monster data is asked for. The
    // role record and the capture state are reset in between, so the scene starts without
    // leftovers.
    void SetUp() override {
        GpuSceneFixture::SetUp();
        const auto failed = content::ContentPack::buildFightTables(PF_CONTENT_SOURCE "/fight/tables",
                                                                   dir / "app" / "res" / "vmserver", {});
        ASSERT_FALSE(failed) << *failed;
        RoleInfo::dispose();
        ShoufuLogic::init();
        Meadow meadow = openMeadow();
        ASSERT_TRUE(meadow.scene);
        personLib = meadow.personLib;
        scene = meadow.scene;
        player = meadow.player;
    }
    // The plug-in function refers to a local of the test body, so it is dropped first. The scene
    // and player references are released before the base fixture tears down what they were built
    // on.
    void TearDown() override {
        ShoufuLogic::init();
        Util::pluginObj() = Value::object();
        scene.reset();
        player.reset();
        RoleInfo::dispose();
        GpuSceneFixture::TearDown();
    }
    Value personLib;
    std::shared_ptr<KWorld> scene;
    std::shared_ptr<KGameSprite> player;
};

TEST_F(SoulCaptureOnGpuTest, theFightStandsStillOnTheClockAndTheDisposedScarecrowStaysOffIt) {
    std::shared_ptr<pf::gpu::EventDispatcher> view;
    Util::pluginObj().set("uiShowHandBook", Value(pf::Fn::make([&view](const Value&, const Value&) {
        view = std::make_shared<pf::gpu::EventDispatcher>();
        return Value(std::static_pointer_cast<pf::Host>(view));
    })));
    auto m = KGameSprite::create(personLib, "root");
    scene->addGameSprite(m, 1);
    m->setX(600);
    m->setFightData(RoleInfo::getInstance().getMosterData("daocaoren"));
    m->fightData().set("gchance", Value(100));
    step(5);
    // Far more damage than the monster has hit points, so it is defeated in one blow and the
    // capture begins within the call.
    m->modifyHP(-10000);
    ASSERT_EQ(ShoufuLogic::kg(), m);
    EXPECT_TRUE(player->isPause());
    EXPECT_TRUE(Util::hasPauseRecord());
    EXPECT_TRUE(gpu_->juggler().contains(scene->cl.get())) << "the camera still moves";
    // The view exists only once the fade is over and the handbook has been asked for, so it serves
    // as the end signal. After 90 steps without it the assert fails.
    ASSERT_TRUE(stepUntil([&] { return view != nullptr; }, 90));
    EXPECT_TRUE(m->isDisposed());
    view->dispatchEventWith(Util::EVENT_CLOSE);
    // Resuming puts the paused objects back on the clock, so the list is searched after the close.
    // The cast gives the address of the sprite's Animatable part, the type the juggler stores, and
    // the test still holds the sprite, so the address cannot belong to a new object.
    for (const auto& o : gpu_->juggler().objects())
        EXPECT_NE(o.get(), dynamic_cast<pf::gpu::Animatable*>(m.get())) << "the disposed scarecrow stays off the clock";
    EXPECT_FALSE(Util::hasPauseRecord());
    EXPECT_FALSE(player->isPause());
    // Lets the resumed fight run on for a while after the monster's disposal, so that a late
    // effect of the resume would come up within the test.
    step(60);
    EXPECT_TRUE(RoleInfo::getInstance().getSoul("b_daocaoren").isObject());
}

}  // namespace
