// Effect clips of the game sprite: sized to the body box, listed by name
// and ended, attached beside the sprite, faded with their row; the blade
// light's two forms; the kill effect and the scene's tint.
#include "SpriteFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "fight/scene/FloorSprite.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Quad.h"

namespace {

using pf::Value;
using pf::test::KmcBuilder;

class EffectClipTest : public SpriteFixture {
protected:
    // Three symbols serve the tests. The first is one 40 × 60 picture. The second adds a 24 × 30
    // layer at alpha 0, the transparent child that scaling is measured by. The third has a 销毁
    // label over frames 2 to 4, so a clip of it can play an ending instead of vanishing. The box
    // type is written into the movie data before the sprite joins the scene.
    void SetUp() override {
        SpriteFixture::SetUp();
        KmcBuilder b("guang");
        b.symbol("光").frames(4).layer({KmcBuilder::key("img_light").span(4)});
        b.symbol("罩").frames(4).layer({KmcBuilder::key("img_light").span(4)}).layer(
            {KmcBuilder::key("img_cover").alpha(0).span(4)});
        b.symbol("散").frames(4).label("开始", 0, 2).label("销毁", 2, 4).layer({KmcBuilder::key("img_light").span(4)});
        b.picture("atlas", "img_light", 40, 60, 0xFFFFFF00);
        b.picture("atlas", "img_cover", 24, 30, 0xFF000000);
        lib = loadLibrary(b, {{"img_light", {40, 60}}, {"img_cover", {24, 30}}});
        hero = sprite("hero");
        // The first frame's body box as the movie data marks it (type 1).
        hero->mcObj().get("areaObject").get("0").get(Value(0)).set("type", Value(1));
        scene->addGameSprite(hero, 1);
        hero->setX(500);
        scene->flushDepth();
    }
    void TearDown() override {
        // The test's own reference is dropped before the base fixture tears down, so the sprite
        // isn't still held from here while that runs.
        hero.reset();
        SpriteFixture::TearDown();
    }
    Value lib;
    std::shared_ptr<KGameSprite> hero;
};

// With s the clip's width becomes the box's shorter side times s: 48 × 1 = 48, and x is the box's
// left edge, -24. In the second call s is 0.5 and scale is 2. The result is 48 × 0.5 = 24, so the
// 2 has no part in it.
TEST_F(EffectClipTest, ClipsAreSizedToTheBodyBox) {
    // The body box is 48 × 150 at (-24, -150): taller than wide.
    auto km = hero->showEffectLib(lib, "光", 1, KGameSprite::NaN, Value::object({{"s", 1}}));
    ASSERT_TRUE(km);
    EXPECT_NEAR(km->width(), 48, 0.01);
    EXPECT_NEAR(km->x(), -24, 0.01);
    EXPECT_EQ(km->name(), "kgame_effect");
    EXPECT_EQ(km->parent(), hero.get());
    // s wins over scale.
    auto both = hero->showEffectLib(lib, "光", 2, KGameSprite::NaN, Value::object({{"s", 0.5}}));
    EXPECT_NEAR(both->width(), 24, 0.01);
    // Without a factor the transparent child covers the box.
    auto cover = hero->showEffectLib(lib, "罩");
    // The 24 × 30 child is stretched to the 48 × 150 box on each axis apart: 48 / 24 = 2 and 150 /
    // 30 = 5.
    EXPECT_NEAR(cover->scaleX(), 2, 1e-9);
    EXPECT_NEAR(cover->scaleY(), 5, 1e-9);
    auto narrow = hero->showEffectLib(lib, "罩", 1, KGameSprite::NaN, Value::object({{"ss", 0.5}}));
    // With ss the height of the box no longer counts: the width fit gives 2 × 0.5 = 1, and the
    // vertical scale is 1 as well, not 5 or 2.5.
    EXPECT_NEAR(narrow->scaleX(), 1, 1e-9);
    EXPECT_NEAR(narrow->scaleY(), 1, 1e-9);
    // A missing library gives nothing.
    EXPECT_FALSE(hero->showEffectLib(Value::null(), "光"));
}

TEST_F(EffectClipTest, BoxesOfClipsNestedInAnEffectClipActAsTheSpritesOwn) {
    KmcBuilder b("ren");
    b.symbol("刃").frames(4).layer({KmcBuilder::key("img_blade").span(4)}).area(0, "攻击", 0, 0, 30, 10, 3);
    // The outer symbol has no box of its own. It only places the blade symbol as a child clip, so
    // a box held by the hero must have come up through the nesting.
    b.symbol("环").frames(4).layer({KmcBuilder::key("刃").span(4)});
    b.picture("atlas", "img_blade", 30, 10, 0xFFFFFFFF);
    const Value ring = loadLibrary(b, {{"img_blade", {30, 10}}});
    auto km = hero->showEffectLib(ring, "环");
    ASSERT_TRUE(km);
    for (int i = 0; i < 3; ++i) frame();
    const pf::Array* held = hero->heldAreas().arrayPtr();
    ASSERT_TRUE(held);
    bool fromNested = false;
    for (const Value& box : held->items()) {
        // Each held box carries the clip it came from under km. The test wants a clip that is not
        // the effect clip itself but a direct child of it.
        auto from = std::dynamic_pointer_cast<KMovieClip>(box.get("km").asHost());
        if (from && from.get() != km.get() && from->parent() == km.get()) fromNested = true;
    }
    EXPECT_TRUE(fromNested) << "the nested blade's box is held, marked with its clip";
}

TEST_F(EffectClipTest, ASpritesFirstShownFrameHandsOverItsBoxes) {
    auto fresh = sprite("新");
    // Creating a sprite shows no frame yet, so the boxes are absent rather than an empty list. No
    // frame() is run after the label call below, so the hand-over has to happen inside that call.
    EXPECT_TRUE(fresh->heldAreas().isNullish()) << "nothing is shown yet";
    scene->addGameSprite(fresh, 1);
    fresh->setX(800);
    // The label's first frame is shown at once, with its boxes.
    fresh->gotoAndPlayLabel("待机");
    const pf::Array* held = fresh->heldAreas().arrayPtr();
    ASSERT_TRUE(held);
    ASSERT_EQ(held->length(), 1u);
    EXPECT_EQ(held->items()[0].get("id").toString(), "身体") << "the first frame's body box";
}

TEST_F(EffectClipTest, ClipsAreListedByNameAndEnded) {
    // Both clips share one name but end differently: the first has a 销毁 label, the second has
    // none.
    auto a = hero->showEffectLib(lib, "散", 1, KGameSprite::NaN, Value::object({{"name", "光环"}}));
    auto b = hero->showEffectLib(lib, "光", 1, KGameSprite::NaN, Value::object({{"name", "光环"}}));
    ASSERT_TRUE(hero->getEffectByName("光环").isArray());
    EXPECT_EQ(hero->getEffectByName("光环").asArray()->length(), 2u);
    hero->disposeEffectByName("光环");
    // The name is free at once, and answers null rather than an empty array, although the first
    // clip is still playing. That clip has jumped to 销毁 with completeDispose set, while the one
    // without an ending is disposed on the spot.
    EXPECT_TRUE(hero->getEffectByName("光环").isNull());
    EXPECT_TRUE(b->isDisposed());
    EXPECT_FALSE(a->isDisposed());
    EXPECT_EQ(a->getCurrLabel().value_or(""), "销毁");
    EXPECT_TRUE(a->completeDispose);
}

TEST_F(EffectClipTest, AttachedClipsStandBesideTheSpriteOnce) {
    auto stars = KMovieClip::create(lib, "光");
    hero->addEffect(stars);
    // Adding the same clip again must neither duplicate nor move it: it still stands directly
    // above the hero in the same layer.
    hero->addEffect(stars);
    auto* layer = hero->parent();
    ASSERT_TRUE(layer);
    EXPECT_EQ(stars->parent(), layer);
    EXPECT_EQ(layer->getChildIndex(stars.get()), layer->getChildIndex(hero.get()) + 1);
    frame(50);
    // The clip is a sibling of the sprite, not a child, so it doesn't inherit the position. After
    // a frame its x is the sprite's 500 plus icoX, mirrored by the facing direction.
    EXPECT_DOUBLE_EQ(stars->x(), 500 + hero->icoX * hero->gameDirection());
    hero->removeEffect(stars);
    EXPECT_FALSE(stars->parent());
    // Removing a clip that is no longer attached is accepted and changes nothing.
    hero->removeEffect(stars);
    // A sprite without a parent attaches without a layer.
    auto alone = sprite("alone");
    auto clip = KMovieClip::create(lib, "光");
    alone->addEffect(clip);
    EXPECT_FALSE(clip->parent());
}

TEST_F(EffectClipTest, AHeldRowsClipFadesOverItsTime) {
    const Value row = Value::object({{"numTime", 2000}, {"startTime", 1000}});
    // The fade is linear from 1 to 0. At clock 2000 a row started at 1000 has used 1000 of its
    // 2000, so alpha is 1 - 0.5 = 0.5.
    EXPECT_DOUBLE_EQ(KGameSprite::effectFadeAlpha(row, 1, 0, 2000), 0.5);
    // A row handed to a new model fades from its first start.
    row.set("srcStartTime", Value(0));
    // Counted from the source values, 2000 of 4000 has passed, which is again one half.
    row.set("srcNumTime", Value(4000));
    EXPECT_DOUBLE_EQ(KGameSprite::effectFadeAlpha(row, 1, 0, 2000), 0.5);
    const double now = KSetTimeout::getInstance().getNow();
    const Value held = Value::object({{"numTime", 2000}, {"startTime", now}});
    // The row passed as o starts now, so the clip opens at its al value of 1. The clip is also
    // written back into the row under km, which lets the row's holder reach it.
    auto km = hero->showEffectLib(lib, "光", 1, KGameSprite::NaN, Value::object({{"o", held}, {"al", 1}, {"eal", 0}}));
    ASSERT_TRUE(km);
    EXPECT_FALSE(km->completeDispose);
    EXPECT_EQ(held.get("km").asHost().get(), km.get());
    EXPECT_NEAR(km->alpha(), 1, 0.01);
}

TEST_F(EffectClipTest, TheBladeLightFollowsTheDamageType) {
    // With the damage type the hero starts with, hiding makes no difference to the clip's name.
    // Only after dam_type is "fir" do the two forms part: shown takes the name with that prefix,
    // hidden falls back to the jin one.
    for (bool hidden : {true, false}) {
        hero->hiddenGlobalEffect("刀光", hidden);
        EXPECT_EQ(hero->getGlobalEffect("刀光").toString(), "jindaoguangtexiao");
    }
    hero->dam_type = "fir";
    hero->hiddenGlobalEffect("刀光", false);
    EXPECT_EQ(hero->getGlobalEffect("刀光").toString(), "firdaoguangtexiao");
    EXPECT_TRUE(hero->isShowDaoguang());
    hero->hiddenGlobalEffect("刀光", true);
    EXPECT_EQ(hero->getGlobalEffect("刀光").toString(), "jindaoguangtexiao");
    EXPECT_FALSE(hero->isShowDaoguang());
}

TEST_F(EffectClipTest, TheKillEffectFreezesTheSceneAndGivesTheCameraBack) {
    auto other = sprite("other");
    auto idle = sprite("idle");
    scene->addGameSprite(other, 2);
    scene->addGameSprite(idle, 2);
    scene->flushDepth();
    // The camera belongs to another sprite beforehand, so the test can tell that the effect
    // borrows it for the hero and hands it back to the same owner.
    other->follow();
    for (auto& s : {hero, other}) s->play();
    idle->stop();
    hero->dispatchEventWith(KMovieClip::EVENT_KILL_EFFECT, false,
                            Value::object({{"p", Value::object({{"killTime", 1500}})}}));
    for (auto& s : {hero, other, idle}) EXPECT_FALSE(s->isPlay());
    EXPECT_TRUE(hero->isCameraFollow);
    ASSERT_TRUE(scene->tintQuad());
    EXPECT_EQ(scene->tintQuad()->parent(), scene->floorSp.get());
    // Sixteen frames of 100 make 1600, just past the killTime of 1500.
    for (int i = 0; i < 16; ++i) frame(100);
    EXPECT_TRUE(hero->isPlay());
    EXPECT_TRUE(other->isPlay());
    // A sprite stopped before the effect stays stopped.
    EXPECT_FALSE(idle->isPlay());
    EXPECT_TRUE(other->isCameraFollow);
    // The quad object outlives the effect; ending it only takes the quad off the floor layer.
    EXPECT_FALSE(scene->tintQuad()->parent());
}

TEST_F(EffectClipTest, AKillEffectEndsWithItsSprite) {
    auto other = sprite("other");
    scene->addGameSprite(other, 2);
    other->play();
    hero->dispatchEventWith(KMovieClip::EVENT_KILL_EFFECT, false,
                            Value::object({{"p", Value::object({{"killTime", 100000}})}}));
    EXPECT_FALSE(other->isPlay());
    hero->dispose();
    EXPECT_TRUE(other->isPlay());
    EXPECT_FALSE(scene->killEffect.running);
}

TEST_F(EffectClipTest, TheTintEndsByItselfAndIsBlackInTheMildMode) {
    scene->fanxiang(true);
    ASSERT_TRUE(scene->tintQuad());
    EXPECT_EQ(scene->tintQuad()->color(), 0xFF0000u);
    // The second call comes at 600 and restarts the tint's time. At 1200 it is still there, 600
    // after the restart, and at 1800 it is gone.
    for (int i = 0; i < 6; ++i) frame(100);
    scene->fanxiang(true);
    for (int i = 0; i < 6; ++i) frame(100);
    EXPECT_TRUE(scene->tintQuad()->parent());
    for (int i = 0; i < 6; ++i) frame(100);
    EXPECT_FALSE(scene->tintQuad()->parent());
    // NaN as the time means no end of its own: after 3000 the tint still stands, until
    // fanxiang(false) takes it off.
    scene->fanxiang(true, 0xFF0000, 0.5, KGameSprite::NaN);
    for (int i = 0; i < 30; ++i) frame(100);
    EXPECT_TRUE(scene->tintQuad()->parent());
    scene->fanxiang(false);
    // The mode is static and shared by all tests in the process, so the old value is put back at
    // the end.
    const std::string saved = Util::skewtype;
    Util::skewtype = "hexie";
    scene->fanxiang(true);
    EXPECT_EQ(scene->tintQuad()->color(), 0u);
    Util::skewtype = saved;
}

}  // namespace

namespace {

TEST_F(EffectClipTest, TheShakeRunsDownAndAnswersByName) {
    EXPECT_EQ(scene->currShakeNum(), 0);
    EXPECT_EQ(scene->currShakePowerNum(), 0);
    // While noShake is set a request is dropped, not stored: the count is still 0 after the call.
    scene->noShake = true;
    scene->shake(3);
    EXPECT_EQ(scene->currShakeNum(), 0);
    scene->noShake = false;
    // Frame keys reach the shake by name.
    ASSERT_TRUE(scene->hasProperty("shake"));
    scene->callMethod("shake", std::vector<Value>{Value(3), Value(1), Value(0), Value(1.2)});
    EXPECT_GT(scene->currShakeNum(), 0);
    EXPECT_GT(scene->currShakePowerNum(), 0);
    scene->shake(30);
    // A request for 30 is held to at most 20, so a large number in the data can't keep the scene
    // shaking for long.
    EXPECT_LE(scene->currShakeNum(), 20);
    for (int i = 0; i < 60; ++i) frame(50);
    EXPECT_EQ(scene->currShakeNum(), 0);
}

TEST_F(EffectClipTest, AProjectileIsRegisteredOnce) {
    auto knife = sprite("knife");
    scene->addProp(knife);
    scene->addProp(knife);
    // Registration goes by the sprite itself: a second add leaves one entry, and removing a sprite
    // that is not listed does nothing.
    EXPECT_EQ(scene->props.size(), 1u);
    scene->removeProp(knife.get());
    scene->removeProp(knife.get());
    EXPECT_TRUE(scene->props.empty());
}

}  // namespace
