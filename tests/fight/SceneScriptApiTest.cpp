// The frame-script API's scene operations and the engine's scene helpers
// as frame scripts meet them in the content pack's meadow on a headless
// GPU: sprite moves, areas, the shake, positions, teleports, blood colours,
// the ripple of a frame's displacement entries, the camera following a
// moved display, and the fight tallies a restart resets.
#include <gtest/gtest.h>

#include <cmath>

#include "SpriteFixture.h"
#include "engine/foundation/Util.h"
#include "engine/movie/ExecKScript.h"
#include "engine/movie/KParticle.h"
#include "fight/FightHooks.h"
#include "fight/effect/KDisplacementMapEffect.h"
#include "fight/scene/FloorSprite.h"
#include "fight/sprite/FightRewards.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/GpuRuntime.h"
#include "support/FrameScripts.h"

namespace {

using pf::Value;
using pf::test::KmcBuilder;

// Drives the operations that frame scripts call through exec, in a meadow scene with sprites
// standing in it. A test runs a short script on a clip's own host; results come back through
// gobj.log, read as comma-joined text by trail, and objects go in as members of gobj. Effects that
// take time are checked after stepping frames. The teleport queue, the ripple and skewtype are
// global, so TearDown clears them, and tests that need no scene dispose it and drop the fixture's
// pointer first.
class SceneScriptApiTest : public SpriteFixture {
protected:
    void SetUp() override {
        gpu_ = setUpMeadow();
        // A failed fatal check here keeps the test body from running, but TearDown still runs, so
        // it tests the ripple, scene and GPU pointers before use.
        ASSERT_TRUE(gpu_->isValid());
        scarecrowLib = contentLibrary("daocaoren");
    }
    void TearDown() override {
        pf::test::FrameScripts::stop();
        // The ripple is ended while the GPU runtime still exists; the runtime itself goes last,
        // after the base fixture has taken its own things down.
        if (auto* ripple = KDisplacementMapEffect::instance()) ripple->dispose();
        if (scene) scene->removeFromParent();
        Util::isChuansonging = false;
        Util::chuansongCatch = Value::null();
        Util::skewtype.clear();
        SpriteFixture::TearDown();
        if (gpu_) gpu_->dispose();
        gpu_.reset();
    }
    static std::string trail() { return pf::test::FrameScripts::trail(); }

    // A scarecrow of the content pack standing in the meadow at x.
    std::shared_ptr<KGameSprite> scarecrow(double x, int line = 1) {
        return stand(KGameSprite::create(scarecrowLib, "root", 1, false, false, KGameSprite::NaN, Value::null()), x,
                     line);
    }
    // Runs a frame script's onStart on the clip's own host (as a frame of
    // its own, so each text makes its instance).
    static void run(KMovieClip& clip, const std::string& body) {
        clip.scriptHost().exeScript("function onStart(){ " + body + " }", ++runs_);
    }
    // Counts on across the tests of the process, so no two scripts share a frame number.
    static inline int runs_ = 0;

    std::unique_ptr<pf::gpu::GpuRuntime> gpu_;
    Value scarecrowLib;
};

TEST_F(SceneScriptApiTest, aSpritesScriptMovesItAndWorksTheMeadowsAreas) {
    auto s = scarecrow(600);
    // The expected way is 100 scaled by the power scale and the sprite's own scale, then turned by
    // gameDirection.
    const double step = 100 * Util::powerScale * s->scale() * s->gameDirection();
    // Disabling an area makes its enabled key false, while enabling it again reads back as null,
    // so the script's second check is for null and not for true. The water area is removed here
    // and looked up again after the frame.
    run(*s,
        "exec.move(100); exec.hitPoint(); gobj.log.push(exec.formatPower(0/0)); "
        "var wall = exec.getWorldAreaById('排挤_石墙'); gobj.log.push(wall != null); "
        "exec.setWorldAreaEnabled('排挤_石墙', false); gobj.log.push(wall.o.enabled); "
        "exec.setWorldAreaEnabled('排挤_石墙', true); gobj.log.push(wall.o.enabled == null); "
        "exec.removeWorldArea(exec.getWorldAreaById('沟_水坑')); exec.checkWorldBorder(); exec.updateFloor(); "
        "gobj.log.push(exec.getWorldAreaById('no such area') == null); exec.shake(5, 10);");
    EXPECT_EQ(trail(), "0,true,false,true,true") << "a scene's NaN gives 0";
    EXPECT_DOUBLE_EQ(scene->currShakeNum(), 5);
    frame(70);
    EXPECT_NEAR(s->x(), 600 + step, 1e-6);
    EXPECT_TRUE(s->checkPoint.isObject()) << "its attack is tested along its path";
    EXPECT_TRUE(scene->getAreaBorderObjectById("沟_水坑").isNull());
}

TEST_F(SceneScriptApiTest, aSpritesScriptStartsItsMotionWithTheScenesGravity) {
    auto s = scarecrow(600);
    scene->gravity = 1.5;
    run(*s, "exec.propMove(10, -20, 2, 0.5);");
    ASSERT_TRUE(s->kml);
    EXPECT_NEAR(s->kml->xp, 10 * Util::powerScale, 1e-9);
    EXPECT_NEAR(s->kml->yp, -20 * Util::powerScale, 1e-9);
    run(*s, "exec.gotoAndPlayLabelPower('攻击', 4, -8);");
    EXPECT_EQ(s->getCurrLabel(), "攻击");
    EXPECT_NEAR(s->kml->yp, -8 * Util::powerScale, 1e-9);
}

TEST_F(SceneScriptApiTest, aDisplayIsFoundInTheSceneAndASoundWaveStartsAtTheSprite) {
    auto s = scarecrow(600);
    s->setName("稻草人甲");
    auto other = scarecrow(900);
    // The script gets the sprite itself as a host value, so its == tests for the same object and
    // not for an equal name.
    ExecKScript::gobj().set("wanted", Value(std::static_pointer_cast<pf::Host>(s)));
    run(*other,
        "gobj.log.push(exec.findDisplayByName('稻草人甲') == gobj.wanted); "
        "exec.playSoundWaveEffect(null, 1, 100);");
    EXPECT_EQ(trail(), "true");
    EXPECT_EQ(scene->numChildren(), 2) << "the wave over the content";
}

TEST_F(SceneScriptApiTest, withoutASceneTheOperationsTakeTheirNoScenePath) {
    auto s = scarecrow(600);
    // Disposing clears KWorld::instance, and dropping the fixture's own pointer keeps TearDown
    // from touching the disposed scene.
    scene->dispose();
    scene.reset();
    pf::test::FrameScripts::clearTrail();
    // NaN comes back unchanged here, where a scene would turn it into 0. The shake, area and sound
    // wave calls log nothing; they need only return so that the script reaches its last lines.
    run(*s,
        "gobj.log.push(isNaN(exec.formatPower(0/0))); gobj.log.push(exec.getWorldAreaById('排挤_石墙') == null); "
        "exec.shake(5); exec.removeArea(null); exec.playSoundWaveEffect(); "
        "gobj.log.push(exec.getWorld() == null); gobj.log.push(exec.getCurrUser() == null);");
    EXPECT_EQ(trail(), "true,true,true,true");
}

// Two teleports of one frame: the second waits, already invisible when it
// comes in, and starts when the first is over; the ripple marks each.
TEST_F(SceneScriptApiTest, teleportsRunOneAtATimeWithTheRipple) {
    auto leaving = scarecrow(600);
    auto coming = scarecrow(900);
    auto gone = scarecrow(1200);
    // The script's teleport starts at once and holds the turn; the two direct calls after it join
    // the queue, with true marking a sprite that appears.
    run(*leaving, "exec.chuansong(kmc);");
    Util::chuansong(gone, true);
    Util::chuansong(coming, true);
    auto* ripple = KDisplacementMapEffect::instance();
    ASSERT_TRUE(ripple && ripple->isRunning());
    EXPECT_NEAR(ripple->point().x, 600, 1e-6);
    EXPECT_DOUBLE_EQ(coming->alpha(), 0) << "an appearing sprite is hidden while it waits";
    EXPECT_TRUE(Util::isChuansonging);
    // Next in the queue but off the stage, it is skipped when its turn comes, so the ripple goes
    // from 600 to 900 and not to 1200.
    gone->removeFromParent();  // left the stage before its turn
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_TRUE(leaving->isDispose()) << "a leaving sprite goes at the end of its fade";
    EXPECT_NEAR(ripple->point().x, 900, 1e-6) << "the next one on the stage";
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_DOUBLE_EQ(coming->alpha(), 1);
    EXPECT_FALSE(Util::isChuansonging);
    EXPECT_EQ(Util::chuansongCatch.length(), 0u);
    // A sprite off the stage does not teleport.
    Util::chuansong(gone);
    EXPECT_FALSE(Util::isChuansonging);
}

// A frame's displacement entry shows the ripple at its point, taken into
// the monster layer; without a scene it is skipped.
TEST_F(SceneScriptApiTest, aFramesDisplacementEntryShowsTheRippleInTheMonsterLayer) {
    KmcBuilder b("ripples");
    auto symbol = b.symbol("root").frames(2).frameTime(33).layer({KmcBuilder::key("img_r").span(2)});
    // The entry on frame 0 is relative to the clip: with the clip at 300, 200 and the entry at 10,
    // 20 the ripple belongs at 310, 220.
    symbol.frameInfoEntry("meo", 0, Value::object({{"x", 10}, {"y", 20}, {"ts", 4}, {"time", 0.5}}));
    b.picture("atlas", "img_r", 40, 40, 0xFF00FF00);
    Value lib = loadLibrary(b, {{"img_r", {40, 40}}});
    auto clip = KMovieClip::create(lib, "root");
    clip->setX(300);
    clip->setY(200);
    scene->mosterSp->addChild(clip);
    clip->gotoAndStop(0);
    frame();
    auto* ripple = KDisplacementMapEffect::instance();
    ASSERT_TRUE(ripple && ripple->isRunning());
    EXPECT_NEAR(ripple->point().x, 310, 1e-6);
    EXPECT_NEAR(ripple->point().y, 220, 1e-6);
    EXPECT_DOUBLE_EQ(ripple->time(), 0.5);
    // Without a scene nothing shows.
    ripple->dispose();
    clip->removeFromParent();
    scene->dispose();
    scene.reset();
    auto alone = KMovieClip::create(lib, "root");
    gpu_->stage().addChild(alone);
    alone->gotoAndStop(0);
    frame();
    EXPECT_FALSE(KDisplacementMapEffect::instance() && KDisplacementMapEffect::instance()->isRunning());
}

// A game sprite's frame: its floor effect goes onto the scene's floor
// layer, and its displacement entry asks the sprite's show condition.
TEST_F(SceneScriptApiTest, aSpritesFloorEffectsAndRipplesGoToTheScene) {
    KmcBuilder b("floorfx");
    auto root = b.symbol("root").frames(4).frameTime(33).set("screenH", 640).label("待机", 0, 4);
    root.layer({KmcBuilder::key("img_f").at(-20, -80).span(3)}).area(0, "身体", -20, -80, 40, 80, 4);
    root.effect(1, "", "spark", Value::object({{"isFloor", true}}));
    root.frameInfoEntry("meo", 2, Value::object({{"x", 0}, {"y", -40}, {"showCon", "不和谐"}}));
    b.symbol("spark").frames(8).frameTime(33).layer({KmcBuilder::key("img_f").span(7)});
    b.picture("atlas", "img_f", 40, 80, 0xFF0000FF);
    Value lib = loadLibrary(b, {{"img_f", {40, 80}}});
    Util::skewtype = "hexie";
    auto s = stand(KGameSprite::create(lib, "root", 1, false, false, KGameSprite::NaN, Value::null()), 700);
    // Kept once seen, because the spark may be gone again before the six frames are over.
    bool onFloor = false;
    for (int i = 0; i < 6; ++i) {
        frame();
        for (const auto& child : scene->floorSp->children())
            if (auto* mc = dynamic_cast<KMovieClip*>(child.get()); mc && mc->mcName() == "spark") onFloor = true;
    }
    EXPECT_TRUE(onFloor) << "the floor effect lies on the scene's floor layer";
    EXPECT_FALSE(KDisplacementMapEffect::instance() && KDisplacementMapEffect::instance()->isRunning())
        << "the sprite's show condition hides the ripple in this mode";
    // With the mode cleared the condition lets the entry through when the sprite comes round to
    // frame 2 again; the loop waits up to six frames for that.
    Util::skewtype.clear();
    for (int i = 0; i < 6 && !(KDisplacementMapEffect::instance() && KDisplacementMapEffect::instance()->isRunning());
         ++i)
        frame();
    ASSERT_TRUE(KDisplacementMapEffect::instance() && KDisplacementMapEffect::instance()->isRunning());
    EXPECT_NEAR(KDisplacementMapEffect::instance()->point().x, s->x(), 1e-6);
}

TEST_F(SceneScriptApiTest, aDisplayMovedWithCameraFollowTakesTheCameraAlong) {
    auto marker = std::make_shared<pf::gpu::Sprite>();
    scene->mosterSp->addChild(marker);
    const double before = scene->getCameraX();
    // The cf option ties the camera to the marker. The camera has to end within 1 of the marker's
    // place in the world, so moving in the right direction is not enough.
    Util::moveDisplayTo(marker, *scene->mosterSp, pf::gpu::Point{1800, 500},
                        Value::object({{"t", 0.5}, {"o", Value::object({{"cf", true}})}}));
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_NEAR(marker->x(), 1800, 1e-6);
    EXPECT_GT(scene->getCameraX(), before + 200) << "the camera went along";
    EXPECT_NEAR(scene->getCameraX(), scene->getWorldPosition(*marker).x, 1);
}

// Blood: the symbol's colour, none where it says so, the sprite stuck to
// the scripted one without a clip, white in the "hexie" mode; a hit
// particle's "敌人血" is the colour of the sprite last hit.
TEST_F(SceneScriptApiTest, bloodColoursComeFromTheSpritesSymbols) {
    auto red = scarecrow(600);
    auto blue = sprite();
    scene->addPerson(blue, 2);
    // The colour is set after the sprite was made and is still found, so it is read from the
    // symbol when asked for. The plain clip shows the same symbol and yet gives NaN, so the kind
    // of clip counts too.
    spriteLib.get("mcObjs").get("root").get("property").set("bc_col", 0x0000FF);
    auto plain = KMovieClip::create(spriteLib, "root");
    ExecKScript::gobj().set("blue", Value(std::static_pointer_cast<pf::Host>(blue)));
    ExecKScript::gobj().set("plain", Value(std::static_pointer_cast<pf::Host>(plain)));
    run(*red, "gobj.log.push(exec.getBloodColor(kmc)); gobj.log.push(exec.getBloodColor(gobj.blue)); "
              "gobj.log.push(exec.getBloodColor(gobj.plain)); gobj.log.push(exec.getBloodColor());");
    EXPECT_EQ(trail(), "16711680,255,NaN,16711680") << "a plain clip has no blood";
    pf::test::FrameScripts::clearTrail();
    // Without an argument the answer comes from the sprite in pastArr, or is red, 0xFF0000, when
    // there is none. That is why blue, asked from its own script, gives 16711680 and not its own
    // 255, while red gives blue's 255 even with its own blood turned off by ab.
    red->pastArr = Value::array({Value(std::static_pointer_cast<pf::Host>(blue))});
    red->mcObj().get("property").set("ab", true);
    run(*blue, "gobj.log.push(exec.getBloodColor());");
    run(*red, "gobj.log.push(exec.getBloodColor(kmc)); gobj.log.push(exec.getBloodColor());");
    EXPECT_EQ(trail(), "16711680,NaN,255") << "the stuck sprite's blood";
    Util::skewtype = "hexie";
    EXPECT_DOUBLE_EQ(Util::getBloodColor(blue.get()), 0xFFFFFF);
    Util::skewtype.clear();

    auto sparks = std::make_shared<KParticle>();
    Value config = Value::object({{"color", "敌人血;0x00FF00"}, {"num", 0}});
    red->addChild(sparks);
    // The hit has to be noted before start, which resolves the colour names: 敌人血 becomes blue's
    // 255 and 0x00FF00 becomes 65280, both written to the config as colArr.
    red->currHited(blue);
    sparks->start(config, red.get());
    EXPECT_EQ(config.get("colArr").asArray()->join(","), "255,65280");
    red->currHited(nullptr);
    // A fresh config, so that the colArr of the first start cannot stand in for the new result.
    Value again = Value::object({{"color", "敌人血"}, {"num", 0}});
    sparks->start(again, red.get());
    EXPECT_EQ(again.get("colArr").asArray()->join(","), "16777215") << "nobody hit: white";
}

TEST_F(SceneScriptApiTest, aRestartSetsTheFightsTalliesBack) {
    scene->dispose();
    scene.reset();
    // A value other than 0 is needed, or the check could pass without a reset.
    FightRewards::fightMoney = 30;
    Util::restart(false);
    EXPECT_EQ(FightRewards::fightMoney, 0);
    Util::dispatcherRestartListener();
}

}  // namespace
