// The frame-script API's fight-facing operations in the content pack's
// meadow on a headless GPU, as frame scripts call them: monster waves from
// the monster table (the person library loaded by the asset manager from
// the packaged folder), persons spawned by a sprite after their delays, the
// display search that looks among the scene's lights, emitters with
// isLight that become scene lights, and the light and shadow an effect clip
// added to a scene movie gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ContentPack.h"
#include "SpriteFixture.h"
#include "engine/foundation/Util.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/movie/ExecKScript.h"
#include "engine/movie/KParticle.h"
#include "fight/FightHooks.h"
#include "fight/hud/RoleInfo.h"
#include "fight/person/KAI.h"
#include "fight/scene/CameraLogic.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/LightShadow.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Sprite.h"
#include "support/FrameScripts.h"

namespace {

using pf::Value;
using pf::test::KmcBuilder;

// Runs short script bodies through a clip's script host, or puts emitters and clips straight under
// the scene's floorSp, and reads the outcome from what the scene collects: persons, lightV and
// lightShadowV. The host's cpArr and cDir show what a wave call decided before anyone has entered.
// Persons arrive only after later frames, so a case notes the size of the list, makes the call,
// runs frames and compares. SetUp has to build the tables and fight libraries before it reads the
// scarecrow library that the helpers use.
class ScriptPersonsTest : public SpriteFixture {
protected:
    // The asserts leave SetUp at the first failure, and gtest then skips the test body but still
    // runs TearDown. scene or gpu_ may therefore be unset there, and scarecrowLib is filled only
    // when everything before it worked.
    void SetUp() override {
        gpu_ = setUpMeadow();
        ASSERT_TRUE(gpu_->isValid());
        buildContentTables();
        // The result holds a message on failure and is empty on success, so the assert expects
        // false and prints the message.
        const auto failed = content::ContentPack::buildFightLibraries(PF_CONTENT_SOURCE "/fight", dir / "app" / "res");
        ASSERT_FALSE(failed) << *failed;
        registerFightClasses("script persons");
        scarecrowLib = contentLibrary("daocaoren");
    }
    // The scripts stop and the static newFile hook is cleared first, so neither reaches into the
    // next test. The scene leaves its parent while the display tree still exists, and the GPU
    // runtime is disposed only after the base fixture has torn down.
    void TearDown() override {
        pf::test::FrameScripts::stop();
        Util::newFile = nullptr;
        if (scene) scene->removeFromParent();
        SpriteFixture::TearDown();
        if (gpu_) gpu_->dispose();
        gpu_.reset();
    }
    // The body is pasted into an onStart function, so it must be complete statements. The counter
    // is static and goes up before each call: the first run of the process passes 1, the next 2,
    // whichever test makes it.
    static void run(KMovieClip& clip, const std::string& body) {
        clip.scriptHost().exeScript("function onStart(){ " + body + " }", ++runs_);
    }
    static inline int runs_ = 0;
    // The default group "1" puts all scarecrows of a case on one side, which the wave count of a
    // group depends on.
    std::shared_ptr<KGameSprite> scarecrow(double x, const std::string& group = "1") {
        auto s = stand(KGameSprite::create(scarecrowLib, "root"), x);
        s->group(group);
        return s;
    }
    // Frames (the loads arrive in the runtime's frames) until the scene
    // holds n persons (at most 10 s).
    bool personsReach(std::size_t n) {
        for (int i = 0; i < 300 && scene->persons.size() < n; ++i) {
            step();
            frame();
        }
        // More than n also passes, and the loop stops as soon as n is reached. A case that needs
        // an exact number has to check it itself after further frames.
        return scene->persons.size() >= n;
    }
    // A plain clip of the meadow, with a script host of its own.
    std::shared_ptr<KMovieClip> plainClip() {
        // A KMovieClip, not a KGameSprite, though it shows the scarecrow's symbol: a script owner
        // that does not join the fight as a person.
        auto km = KMovieClip::create(scarecrowLib, "root");
        scene->floorSp->addChild(km);
        return km;
    }

    std::unique_ptr<pf::gpu::GpuRuntime> gpu_;
    Value scarecrowLib;
};

TEST_F(ScriptPersonsTest, aMonsterWaveLoadsItsLibraryAndEntersJustOutsideTheView) {
    auto km = plainClip();
    // Ids are separated by a bar. The first call asks for 0 persons and the second for 3 of an id
    // the sheet lacks, so cpArr stays empty after both.
    run(*km, "exec.createPersons('daocaoren|nobody', 0); exec.createPersons('nobody', 3);");
    EXPECT_EQ(km->scriptHost().cpArr.length(), 0u) << "ids absent from the sheet make the wave smaller";
    run(*km, "exec.createPersons('shanzei', 2);");
    EXPECT_EQ(km->scriptHost().cpArr.length(), 2u);
    EXPECT_EQ(km->scriptHost().cDir, 1);
    ASSERT_TRUE(personsReach(2));
    // Direction 1 means entry from the right, a full width beyond the edge: with the edge at 1000
    // and a person 80 wide, x is 1080.
    const double right = scene->cl->right();
    for (const auto& p : scene->persons) {
        EXPECT_EQ(p->fightData().get("name").toString(), "山贼");
        EXPECT_NEAR(p->x(), right + p->width(), 1e-6) << "just outside the right edge";
        auto ai = p->getAi().asHost<KAI>();
        ASSERT_TRUE(ai);
        EXPECT_TRUE(ai->isStart()) << "the AI runs at once";
    }
    // personsReach returned the moment two persons were there, so a second entry of the same wave
    // would only show in these extra frames.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(scene->persons.size(), 2u) << "the wave enters once";
}

TEST_F(ScriptPersonsTest, aSpritesWaveCountsItsGroupAndComesFromBehindIt) {
    auto leader = scarecrow(600);
    for (double x : {700.0, 800.0, 900.0}) scarecrow(x);
    const std::size_t before = scene->persons.size();
    // The number is a limit for the group, and the caller is not counted: three others against 3
    // leave 3 - 3 = 0 to create. The limit of 4 further down leaves 4 - 3 = 1, which would be 0 if
    // the leader counted.
    run(*leader, "exec.createPersons('daocaoren', 3);");
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_EQ(scene->persons.size(), before) << "three others of its group: nothing";
    // With room for one more, facing right: it comes from the left.
    run(*leader, "exec.createPersons('daocaoren', 4);");
    EXPECT_EQ(leader->scriptHost().cDir, -leader->gameDirection());
    ASSERT_TRUE(personsReach(before + 1));
    // Relies on a new person being appended to the list. The side is opposite to the leader's
    // facing, so for a leader facing right (1) cDir is -1 and the person stands one width left of
    // the left edge.
    const auto& entered = scene->persons.back();
    const double left = scene->cl->left(), right = scene->cl->right();
    if (leader->gameDirection() == 1) EXPECT_NEAR(entered->x(), left - entered->width(), 1e-6);
    else EXPECT_NEAR(entered->x(), right + entered->width(), 1e-6);
}

TEST_F(ScriptPersonsTest, spawnedPersonsComeAfterTheirDelaysWithTheOwnersSideAndTenthOfItsData) {
    // The AI model of the spawned symbol is a table of the folder.
    std::filesystem::create_directories(dir / "storage" / "res" / "vmserver");
    // Answers file lookups from the real disk, so that the AI table written below is found. It
    // must be set before the spawn looks for that table.
    Util::newFile = [](const std::string& path) { return Util::FileRef{std::filesystem::exists(path), path}; };
    const Value banditLib = contentLibrary("shanzei");
    auto owner = stand(Util::newPerson(banditLib, Value("root")).asHost<KGameSprite>(), 600);
    ASSERT_TRUE(owner);
    owner->setFightData(RoleInfo::getInstance().getMosterData("shanzei"));
    owner->group("2");
    // Group and border flag are set by hand here so that the checks on the spawned persons compare
    // with known values taken over from the owner.
    owner->isCheckWorldBorder = false;
    // The table's name is the library's file name with "_AI" appended, and an empty object is
    // enough as its content. The file has to exist before the script runs.
    const std::string model = banditLib.get("fileName").toString() + "_AI";
    std::ofstream(dir / "storage" / "res" / "vmserver" / (model + ".jobj")) << "{}";
    const std::size_t before = scene->persons.size();
    // Three calls, but only the first can succeed: null keeps the owner's own library and 300 is
    // the delay. The second names a missing symbol and the third a missing library, so 2 + 0 + 0
    // persons are expected.
    run(*owner, "exec.addPersons('root', 2, null, 300); exec.addPersons('nosuch', 2); exec.addPersons('root', 1, 'none');");
    EXPECT_EQ(scene->persons.size(), before) << "after a delay";
    for (int i = 0; i < 20; ++i) frame();
    ASSERT_EQ(scene->persons.size(), before + 2) << "no symbol or no library: none";
    // The new persons sit behind the earlier ones in the list, so the index starts at the old
    // size.
    for (std::size_t i = before; i < scene->persons.size(); ++i) {
        const auto& p = scene->persons[i];
        EXPECT_EQ(p->prop_user.lock(), owner);
        EXPECT_EQ(p->group(), "2");
        EXPECT_EQ(p->line(), owner->line());
        EXPECT_EQ(p->x(), 600);
        EXPECT_FALSE(p->isCheckWorldBorder);
        // An owner with 500 hit points would give each spawned person 50.
        EXPECT_NEAR(p->maxHP, owner->maxHP * 0.1, 1e-6);
        auto ai = p->getAi().asHost<KAI>();
        ASSERT_TRUE(ai);
        EXPECT_EQ(ai->aiModel.toString(), model);
        EXPECT_TRUE(ai->isStart());
    }
}

TEST_F(ScriptPersonsTest, theDisplaySearchLooksAmongTheScenesLightsForLightErasers) {
    auto holder = std::make_shared<pf::gpu::Sprite>();
    scene->floorSp->addChild(holder);
    // The eraser is registered as a light and its namesake below is a plain child of the same
    // holder. With equal names, the object returned tells which place was searched.
    auto eraser = std::make_shared<pf::gpu::Sprite>();
    eraser->setName("擦除光_门");
    scene->addLight(eraser, holder);
    auto inTree = std::make_shared<pf::gpu::Sprite>();
    inTree->setName("擦除光_门");
    holder->addChild(inTree);
    auto km = plainClip();
    // Scripts store results in the shared gobj, which the test reads back. Without a container the
    // lights are searched first; with one given, the light of that name is passed over.
    run(*km, "gobj.a = exec.findDisplayByName('擦除光_门'); gobj.b = exec.findDisplayByName('擦除光_门', exec.getWorld());");
    EXPECT_EQ(ExecKScript::gobj().get("a").asHost<pf::gpu::DisplayObject>(), eraser) << "the light first";
    EXPECT_EQ(ExecKScript::gobj().get("b").asHost<pf::gpu::DisplayObject>(), inTree) << "a container: only it";
}

TEST_F(ScriptPersonsTest, anEmitterWithIsLightBecomesASceneLightUnderItsFormerParent) {
    auto holder = std::make_shared<pf::gpu::Sprite>();
    scene->floorSp->addChild(holder);
    auto emitter = std::make_shared<KParticle>();
    emitter->setName("火光");
    holder->addChild(emitter);
    const Value config = Value::object({{"num", 2}, {"isLight", true}, {"lightScale", 2}, {"loop", true}});
    ASSERT_TRUE(emitter->start(config));
    // The parent may be null or another node by now; only the old holder is ruled out. srcDC still
    // remembers that holder.
    EXPECT_FALSE(emitter->parent() && emitter->parent() == holder.get()) << "it left its parent";
    EXPECT_EQ(emitter->srcDC.lock(), holder);
    ASSERT_EQ(scene->getLightByName("火光"), emitter);
    EXPECT_EQ(scene->lightV.back().p.lock(), holder);
    EXPECT_EQ(emitter->lightScale(), 0) << "not drawn as a light yet";
    // Counted after the first registration, so an unchanged size after restart shows that the
    // emitter was not added twice. Its lightScale goes from 0 to 2 there, which means 2 + 1 = 3
    // draws per particle.
    const std::size_t lights = scene->lightV.size();
    emitter->restart();
    EXPECT_EQ(emitter->lightScale(), 2) << "a scene light draws every particle lightScale + 1 times";
    EXPECT_EQ(scene->lightV.size(), lights);
    // Without a scene isLight changes nothing.
    scene->dispose();
    // TearDown tests this pointer, so an empty one makes it skip the removal of the scene already
    // disposed.
    scene.reset();
    auto plain = std::make_shared<pf::gpu::Sprite>();
    auto other = std::make_shared<KParticle>();
    plain->addChild(other);
    other->start(config);
    EXPECT_EQ(other->parent(), plain.get());
}

TEST_F(ScriptPersonsTest, aMovingClipsLightEmitterIsFoundAgainAmongTheSceneLights) {
    KmcBuilder b("dust");
    KmcBuilder::Symbol root = b.symbol("root").frames(1).layer({KmcBuilder::key("img_d")});
    // Each minimum equals its maximum, so the batches do not differ by chance and the particle
    // count below depends only on the moves.
    Value entry = Value::object({{"id", "萤"},   {"fmove", true}, {"isLight", true}, {"lightScale", 1},
                                 {"num", 1},     {"textures", "img_d"}, {"xmin", 0},  {"xmax", 0},
                                 {"ymin", 0},    {"ymax", 0},     {"fmin", 1},       {"fmax", 1},
                                 {"gmin", 0},    {"gmax", 0},     {"lmin", 5000},    {"lmax", 5000},
                                 {"smin", 1},    {"smax", 1},     {"x", 0},          {"y", 0}});
    root.frameInfoEntry("peo", 0, entry);
    b.picture("atlas", "img_d", 8, 8, 0xFFFFFF00);
    const Value lib = loadLibrary(b, {{"img_d", {8, 8}}});
    auto holder = std::make_shared<pf::gpu::Sprite>();
    scene->floorSp->addChild(holder);
    auto clip = KMovieClip::create(lib);
    holder->addChild(clip);
    const std::size_t lights = scene->lightV.size();
    // The clip moves to 10, 20, 30 and 40 with a frame after each. If a later batch looked for its
    // emitter only under the holder, it would miss it, as the emitter has moved to the scene
    // lights, and lightV would grow by more than one.
    for (int k = 1; k <= 4; ++k) {
        clip->setX(k * 10);
        frame(40);
    }
    ASSERT_EQ(scene->lightV.size(), lights + 1) << "one emitter, registered once";
    auto emitter = std::dynamic_pointer_cast<KParticle>(scene->lightV.back().d);
    ASSERT_TRUE(emitter);
    // The emitter's name is the entry's id followed by an underscore and a suffix, so only the
    // beginning is compared.
    EXPECT_TRUE(emitter->name().starts_with("萤_"));
    EXPECT_EQ(scene->lightV.back().p.lock(), holder);
    EXPECT_GE(emitter->numParticles(), 3) << "every batch joins the one emitter";
    EXPECT_EQ(emitter->lightScale(), 1);
    for (const auto& child : holder->children()) EXPECT_FALSE(std::dynamic_pointer_cast<KParticle>(child));
}

TEST_F(ScriptPersonsTest, anEffectClipAddedToASceneMovieBringsItsShadowSourcesAndItsLight) {
    KmcBuilder b("fx");
    b.symbol("holder")
        .frames(3)
        .frameTime(33)
        .layer({KmcBuilder::key("img_g").span(2)})
        .effect(1, "", "glow", Value::object({{"name", "擦除光_fx"}}));
    b.symbol("glow").frames(2).frameTime(33).layer({KmcBuilder::key("img_g").span(1)}).set(
        "lightShadow", Value::object({{"0", Value::array({Value::object({{"id", "fx"}, {"x", 0}, {"y", 0}, {"lr", 100}})})}}));
    b.picture("atlas", "img_g", 10, 10, 0xFFFFCC00);
    const Value lib = loadLibrary(b, {{"img_g", {10, 10}}});
    auto km = KMovieClip::create(lib, "holder");
    scene->floorSp->addChild(km);
    scene->checkLightShadow(km);
    km->play();
    // Taken after checkLightShadow has handled the movie, so that the increase of one below comes
    // from the effect clip alone.
    const std::size_t sources = scene->lightShadowV.size();
    std::shared_ptr<KMovieClip> added;
    km->addEventListener(KMovieClip::EVENT_ADD_MOVIE_CLIP,
                         [&](pf::gpu::Event& e) {
        if (!added) added = e.data().asHost<KMovieClip>();
    });
    // Frames of 34 ms are just over the symbol's 33 ms. The loop stops at the add event, so the
    // shadow source can be seen while the light does not exist yet; the light needs the frames
    // after it.
    for (int i = 0; i < 3 && !added; ++i) frame(34);
    ASSERT_TRUE(added);
    EXPECT_EQ(scene->lightShadowV.size(), sources + 1) << "its shadow source";
    EXPECT_TRUE(scene->getLightShadowById("fx"));
    EXPECT_FALSE(scene->getLightByName("擦除光_fx"));
    for (int i = 0; i < 5; ++i) frame(34);
    // A named eraser clip becomes a light: a copy of it, as its movie has
    // more than one frame, standing for it.
    auto light = std::dynamic_pointer_cast<KMovieClip>(scene->getLightByName("擦除光_fx"));
    ASSERT_TRUE(light);
    EXPECT_EQ(light->mcName(), "glow");
    // The light entry keeps only a weak link to the clip it stands for, so lock() also proves that
    // this clip is still alive.
    auto src = std::dynamic_pointer_cast<KMovieClip>(scene->lightV.back().src.lock());
    ASSERT_TRUE(src) << "the effect clip it stands for";
    EXPECT_EQ(src->obj.get("mcType").toString(), "effect");
    EXPECT_EQ(src->name(), "擦除光_fx");
    EXPECT_EQ(scene->lightV.back().p.lock(), km);
}

}  // namespace
