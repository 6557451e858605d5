// The scene as frame scripts reach it: by name through the script host's
// `exec`, the member tables of the scene and its parts, and the class
// record with its statics.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "SpriteFixture.h"
#include "engine/movie/ExecKScript.h"
#include "fight/FightHooks.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/KWorldBackground.h"
#include "fight/scene/KWorldContent.h"
#include "fight/scene/LoopHV.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/ScriptError.h"
#include "support/FrameScripts.h"

namespace {

using pf::Value;
using pf::test::KmcBuilder;

// Scripts and test code meet in the script host's shared `gobj`: a script pushes results to
// `gobj.log` and may park objects there, then the test reads the log through `trail()` and asks
// the objects themselves for the rest.
class MembersTest : public SceneFixture {
protected:
    // The scene fixture comes up before the script host, and `TearDown` undoes the two in reverse
    // order.
    void SetUp() override {
        SceneFixture::SetUp();
        pf::test::FrameScripts::start();
    }
    void TearDown() override {
        pf::test::FrameScripts::stop();
        SceneFixture::TearDown();
    }
    // The log's entries come back joined by commas in push order, so one string comparison checks
    // both the values and their sequence.
    static std::string trail() { return pf::test::FrameScripts::trail(); }

    // A scene whose one layer is a movie with a frame script on frame 1.
    std::shared_ptr<KWorld> scripted(const std::string& script) {
        // The same picture map goes to the library builder and to the loader, so a picture a layer
        // uses has to be listed here with its size.
        const std::map<std::string, std::pair<int, int>> pictures = {{"img_a", {2560, 640}}};
        auto b = sceneLibrary(Value::object({{"screenH", 640}, {"screenW", 2560}, {"floor", 400}, {"floorHeight", 200},
                                             {"floorWidth", 2560}}),
                              {{"门", "door"}}, pictures);
        // The script has to be part of the symbol before `loadLibrary` takes the builder. It does
        // not run here: tests step frames afterwards, which leaves them room to add sprites or
        // change hooks first.
        b.symbol("door").frames(3).frameTime(33).layer({KmcBuilder::key("img_a").span(2)}).frameScript(1, script);
        return sceneOf(loadLibrary(b, pictures));
    }
};

TEST_F(MembersTest, aFrameScriptReachesTheSceneByNameThroughExec) {
    auto scene = scripted(
        "function onFrame(){ var w = exec.getWorld(); gobj.log.push(w.bgScale); gobj.log.push(w.line1); "
        "w.cameraMoveToP(1500, 320); w.isStop = true; gobj.log.push(w.isStop); "
        "gobj.log.push(w.cl.cameraScaleNum); gobj.log.push(w.formatPower(0)); }");
    // Stepping stops at the first frame that logs something. `onFrame` may run again on later
    // frames and would append its values a second time, which would break the exact comparison
    // below.
    for (int i = 0; i < 4 && trail().empty(); ++i) frame();
    EXPECT_EQ(trail(), "1,600,true,1,0");
    EXPECT_TRUE(scene->isStop);
    frame();
    // The move passes no duration and is complete after one further frame, although the script
    // also set `isStop`.
    EXPECT_NEAR(scene->getCameraX(), 1500, 1e-6) << "the script's camera move";
}

TEST_F(MembersTest, aFrameScriptLoopsADisplayThroughTheScriptHost) {
    auto scene = scripted(
        "function onStart(){ var loop = exec.loopDisplayHV(kmc, true); loop.start(4); gobj.log.push(loop.d1 != null); "
        "gobj.loop = loop; }");
    for (int i = 0; i < 4 && trail().empty(); ++i) frame();
    EXPECT_EQ(trail(), "true");
    // The script stores the loop after its last push, but within the same run, so it is already
    // there once the trail is filled.
    auto loop = ExecKScript::gobj().get("loop").asHost<LoopHV>();
    ASSERT_TRUE(loop);
    ASSERT_TRUE(loop->d1 && loop->d2);
    const double w = loop->d1->width();
    EXPECT_DOUBLE_EQ(loop->d2->x(), w - LoopHV::kOverlap) << "the copies overlap";
    // The start is measured here rather than taken as zero; `start(4)` then has to shift the first
    // copy by exactly 4 in a single frame.
    const double before = loop->d1->x();
    frame();
    EXPECT_DOUBLE_EQ(loop->d1->x(), before + 4);
}

TEST_F(MembersTest, aFrameScriptShattersItsClip) {
    auto scene = scripted("function onStart(){ gobj.k = kmc; exec.apartLogic(kmc, 10, -20); gobj.log.push(1); }");
    for (int i = 0; i < 4 && trail().empty(); ++i) frame();
    EXPECT_EQ(trail(), "1");
    // The reference in `gobj.k` and this one keep the clip object alive, so `isDispose()` can
    // still be asked after the scene has dropped it.
    auto clip = ExecKScript::gobj().get("k").asHost<KMovieClip>();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->numChildren(), 0) << "its picture flies as a piece";
    for (int i = 0; i < 300 && !clip->isDispose(); ++i) frame();
    EXPECT_TRUE(clip->isDispose()) << "gone with its last piece";
}

TEST_F(MembersTest, withoutTheFightLayerTheScriptHostAnswersNoScene) {
    auto scene = scripted("function onFrame(){ gobj.log.push(exec.getWorld() == null); }");
    // The hook is a static shared by all tests. It is cleared after the scene is built but before
    // the first frame, so the script's `exec.getWorld()` already runs without it.
    ExecKScript::fightOperation = nullptr;  // the engine alone, as before the fight layer is linked
    for (int i = 0; i < 4 && trail().empty(); ++i) frame();
    EXPECT_EQ(trail(), "true");
    // Puts the hook back for the tests that follow. The check above is an EXPECT, not an ASSERT,
    // so a wrong trail does not skip this line.
    FightHooks::install();
}

TEST_F(MembersTest, tablesAnswerTheirOwnNamesAndLeaveTheRestToTheBaseClass) {
    auto scene = scripted("");
    EXPECT_TRUE(scene->hasProperty("cameraMoveToP"));
    EXPECT_TRUE(scene->hasProperty("alpha")) << "the display's own face stays";
    EXPECT_EQ(scene->getProperty("bgScale").toNumber(), 1);
    EXPECT_FALSE(scene->setProperty("bgScale", Value(3))) << "read-only";
    EXPECT_TRUE(scene->setProperty("alpha", Value(0.5)));
    EXPECT_DOUBLE_EQ(scene->alpha(), 0.5);
    // The setter converts what a script hands over: the string "12" arrives as the number 12.
    EXPECT_TRUE(scene->setProperty("leftBorder", Value("12")));
    EXPECT_DOUBLE_EQ(scene->leftBorder, 12);
    // An unknown method throws, whereas a refused property write above just returns false.
    EXPECT_THROW(scene->callMethod("noSuchOperation", {}), pf::ScriptError);
    // A missing argument takes the operation's default.
    const Value args[] = {Value(1500)};
    scene->callMethod("cameraMoveToP", args);
    frame();
    EXPECT_NEAR(scene->getCameraX(), 1500, 1e-6);
    // The groups' script face is their inner container's.
    auto group = scene->getProperty("bgSp").asHost<pf::Host>();
    ASSERT_TRUE(group);
    EXPECT_DOUBLE_EQ(group->getProperty("scaleX").toNumber(), 1);
    EXPECT_EQ(group->getProperty("numChildren").toNumber(), 1);
}

// A part a class offers (an interface) brings its names along.
struct Facing {
    int direction = 1;
};
// Deriving from `Facing` is what lets the table written for `Facing` work on a `Walker` once it is
// included.
struct Walker : Facing {
    double speed = 2;
};

TEST(MemberTable, aTableIncludesThePartsNamesAndReadsArgumentsWithTheirDefaults) {
    const auto facing = pf::Members<Facing>().field(
        "gameDirection", [](const Facing& f) { return Value(f.direction); },
        [](Facing& f, const Value& v) { f.direction = v.toInt32(); });
    // `speed` gets a getter and no setter, which is what makes it read-only; `gameDirection` above
    // has both.
    const auto walker = pf::Members<Walker>()
                            .field("speed", [](const Walker& w) { return Value(w.speed); })
                            .method("walk",
                                    [](Walker& w, const pf::Args& a) {
                                        // With the arguments undefined, 3 and null this gives 5 *
                                        // 3 = 15; with no arguments at all it would be 5 * 2 = 10.
                                        w.speed = a.num(0, 5) * a.integer(1, 2);
                                        return Value(a.str(2, "走"));
                                    })
                            .include(facing);
    Walker w;
    EXPECT_TRUE(walker.set(w, "gameDirection", Value(-1)));
    EXPECT_EQ(w.direction, -1);
    EXPECT_EQ(walker.get(w, "gameDirection")->toNumber(), -1);
    EXPECT_FALSE(walker.set(w, "speed", Value(9))) << "read-only";
    // The lookup results are tested for presence, not for their value: a name of the wrong kind
    // gives an empty result instead of an error.
    EXPECT_FALSE(walker.get(w, "walk")) << "a method is no field";
    EXPECT_FALSE(walker.call(w, "speed", {})) << "a field is no method";
    const Value given[] = {Value(), Value(3), Value::null()};
    EXPECT_EQ(walker.call(w, "walk", given)->toString(), "走") << "undefined and null take the defaults";
    EXPECT_DOUBLE_EQ(w.speed, 15);
    EXPECT_FALSE(walker.has("run"));
}

TEST_F(MembersTest, theClassIsReachedByNameWithItsStatics) {
    pf::ModuleClasses classes("fight test");
    FightHooks::registerClasses(classes);
    const pf::ClassRecord* record = pf::ClassRegistry::instance().find("com.lumet.radar.game.KWorld");
    ASSERT_TRUE(record);
    // This test has built no scene yet, so the static is null; constructing one through the record
    // below has to fill it.
    EXPECT_TRUE(record->getStatic("instance").isNull());
    EXPECT_EQ(record->getStatic("EVENT_CAMERA_MOVE").toString(), "cameraMove");
    EXPECT_EQ(record->getStatic("DEFAULT_HEIGHT_CM").toNumber(), 600);
    auto b = sceneLibrary(Value::object({{"screenH", 640}, {"floorHeight", 100}}), {}, {});
    const Value lib = loadLibrary(b, {});
    const Value made = record->construct(std::span<const Value>(&lib, 1));
    // Compares the host pointers, so it has to be the very same object and not an equal one.
    EXPECT_EQ(record->getStatic("instance").asHost().get(), made.asHost().get());
}

TEST_F(MembersTest, aFrameScriptReachesASpriteByNameAndItsFieldsAndOperations) {
    auto scene = scripted(
        "function onFrame(){ var w = exec.getWorld(); var s = w.getChildByGameSpriteName('hero'); "
        "gobj.log.push(s.hp); gobj.log.push(s.firstActLabel); gobj.log.push(s.group); gobj.log.push(s.line); "
        "s.hp = 55; s.group = '红'; s.isNoDie = true; s.addKeepProperty('霸体'); "
        "gobj.log.push(s.checkKeepProperty('霸体')); gobj.log.push(s.getIsExistLabel('攻击')); "
        "gobj.log.push(w.getGroupNum('红')); gobj.log.push(s.bufferTimeScale); s.bufferTimeScale = 3; }");
    auto b = SpriteFixture::spriteBuilder();
    auto s = KGameSprite::create(loadLibrary(b, {{"img_body", {80, 160}}}), "root");
    // The name is set and the sprite added before any frame runs, because the script looks up
    // 'hero' on its first `onFrame`.
    s->setName("hero");
    scene->addPerson(s);
    for (int i = 0; i < 4 && trail().empty(); ++i) frame();
    // The seventh value, 1, is the head count of group 红: the script's change of `group` counts at
    // once, within the same run.
    EXPECT_EQ(trail(), "100,攻击,-1,1,true,true,1,1");
    EXPECT_EQ(s->hp, 55);
    EXPECT_EQ(s->group(), "红");
    EXPECT_TRUE(s->isNoDie);
    // The script's write of 3 comes after its last push, so the trail cannot show it and the
    // sprite is asked directly.
    EXPECT_EQ(s->bufferTimeScale(), 1) << "a field without setter is read-only";

    pf::ModuleClasses classes("fight test");
    FightHooks::registerClasses(classes);
    const pf::ClassRecord* record = pf::ClassRegistry::instance().find("com.lumet.radar.game.KGameSprite");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->getStatic("className").toString(), "KGS");
    EXPECT_EQ(record->getStatic("EVENT_DIE").toString(), "eventDie");
    // Compared with the C++ constant instead of a literal, so retuning the constant does not break
    // the test.
    EXPECT_EQ(record->getStatic("checkAreaMinTime").toNumber(), KGameSprite::checkAreaMinTime);
}

}  // namespace
