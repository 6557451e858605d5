// The scene's atmosphere on the virtual clock: the ambient mix's levels,
// pan gains and kept time; the light blend of a light-shadow source near
// the camera (and that its start values stay with the scene); the cast
// shadow's stretch, lean and fade; the floor material; the light types'
// renderers; the voice lists.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "SpriteFixture.h"
#include "../platform/audio/SoundBytes.h"
#include "engine/media/PlaySound.h"
#include "engine/media/SoundPlayCompleteCheck.h"
#include "engine/movie/KMovieClip.h"
#include "engine/text/KTextField.h"
#include "fight/scene/AroundSoundPlayLogic.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/LightShadow.h"
#include "fight/scene/StageLight.h"
#include "fight/sprite/ShadowLogic.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Shape.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/TextureValue.h"

namespace {

using pf::Value;

// A distance of 100 between rings 50 and 150 gives the near level (150 - 100) / (150 - 50) = 0.5.
// The fifth argument scales the level: NAN leaves it alone, while 0.5 in the flat case below
// brings it down to 0.25.
TEST(AroundSoundLevels, aSourceHalfwayThroughItsRingsIsHeardAtHalfWithTheFarSpeakerAtAQuarter) {
    const auto l = AroundSoundPlayLogic::levels(100, 50, 150, true, NAN, true);
    EXPECT_DOUBLE_EQ(l.nearL, 0.5);
    EXPECT_NEAR(l.farL, 0.25, 1e-12);
    double volume = 0;
    // With panning on, the distance is carried by the four gains alone and mixFor sets the volume
    // it is handed to 1. The gain names read from channel to speaker, so for a source on the right
    // both gains ending in Right take the near level and both ending in Left the far one.
    const auto right = AroundSoundPlayLogic::mixFor(l, true, volume);
    EXPECT_DOUBLE_EQ(volume, 1);
    EXPECT_DOUBLE_EQ(right.rightToRight, 0.5);
    EXPECT_DOUBLE_EQ(right.leftToRight, 0.5);
    EXPECT_NEAR(right.leftToLeft, 0.25, 1e-12);
    EXPECT_NEAR(right.rightToLeft, 0.25, 1e-12);
    // Only the side flag is flipped on a copy, so the mirrored gains must come from mixFor and not
    // from different levels.
    auto leftLevels = l;
    leftLevels.right = false;
    const auto left = AroundSoundPlayLogic::mixFor(leftLevels, true, volume);
    EXPECT_DOUBLE_EQ(left.leftToLeft, 0.5);
    EXPECT_DOUBLE_EQ(left.rightToLeft, 0.5);
    EXPECT_NEAR(left.rightToRight, 0.25, 1e-12);
    // Without panning every gain and the volume are the near level.
    const auto flat = AroundSoundPlayLogic::levels(100, 50, 150, false, 0.5, true);
    const auto m = AroundSoundPlayLogic::mixFor(flat, false, volume);
    EXPECT_DOUBLE_EQ(volume, 0.25);
    EXPECT_DOUBLE_EQ(m.leftToRight, 0.25);
    // Inside the inner ring full, at the outer ring silence.
    EXPECT_DOUBLE_EQ(AroundSoundPlayLogic::levels(10, 50, 150, true, NAN, true).nearL, 1);
    // The near and far levels both have to reach zero here, otherwise a source at the edge would
    // still leak into the opposite speaker.
    const auto out = AroundSoundPlayLogic::levels(150, 50, 150, true, NAN, true);
    EXPECT_EQ(out.nearL, 0);
    EXPECT_EQ(out.farL, 0);
}

// The position is found by adding the stop position and the time spent unheard, then taking out
// whole plays of 3000 ms. For 1000 + 4000 = 5000 that is one whole play and 2000 left over, and
// with 1 of 2 plays used the sound goes on at 2000.
TEST(AroundSoundLevels, anUnheardSoundKeepsItsTimeAndEndsWhenItsPlaysRunOut) {
    struct Case {
        double stopPos, elapsed, playNum, num;
        // An empty value means that the plays ran out, which differs from 0, a sound that starts
        // at its beginning. In the second case 7000 ms hold two whole plays, so both are used up.
        // In the third the same 7000 ms give 1000, because a num of 0 repeats without end. In the
        // last, 3100 ms finish one more play after the one already counted.
        std::optional<double> at;
    };
    // A 3 s sound with 2 plays, out of range 1 s into its first play.
    const Case cases[] = {{1000, 4000, 0, 2, 2000.0},
                          {1000, 6000, 0, 2, std::nullopt},
                          {1000, 6000, 0, 0, 1000.0},
                          {0, 0, 0, 1, 0.0},
                          {500, 500, 1, 2, 1000.0},
                          {500, 2600, 1, 2, std::nullopt}};
    for (const Case& c : cases) {
        const auto at = AroundSoundPlayLogic::resumePosition(c.stopPos, c.elapsed, 3000, c.playNum, c.num);
        EXPECT_EQ(at.has_value(), c.at.has_value()) << c.stopPos << " + " << c.elapsed;
        // A wrong presence has been reported by the line before; the guard only keeps an empty
        // optional from being read.
        if (at && c.at) {
            EXPECT_DOUBLE_EQ(*at, *c.at);
        }
    }
}

// Adds two set-ups to the sprite fixture: a clip that registers a light source with the scene, and
// a sprite whose own shadow is ready to be replaced by a cast one. Tests that need both build the
// sprite first, because the source is placed relative to it.
class AtmosphereTest : public SpriteFixture {
protected:
    // A clip on the floor layer carrying one light-shadow source at (x, y).
    std::shared_ptr<KMovieClip> sourceClip(const Value& source) {
        pf::test::KmcBuilder b("lights");
        b.symbol("src").set("lightShadow", Value::object({{"0", Value::array({source})}}));
        lightsLib = loadLibrary(b, {});
        auto km = KMovieClip::create(lightsLib, "src");
        // The clip hangs at the floor layer's origin, so the source's x and y can be given
        // directly in the floor layer's coordinates. The check is called by hand, so the source is
        // registered before any frame has run.
        scene->floorSp->addChild(km);
        scene->checkLightShadow(km);
        return km;
    }
    // A sprite at x 600 with its texture shadow (both shadow textures set).
    std::shared_ptr<KGameSprite> shadowedSprite() {
        scene->setShadowTexture(std::make_shared<pf::gpu::ConcreteTexture>(40, 16),
                                std::make_shared<pf::gpu::ConcreteTexture>(20, 40));
        auto kg = sprite("hero");
        scene->addPerson(kg, 1);
        kg->setX(600);
        frame();
        // The own shadow is built explicitly after the sprite has been placed and one frame has
        // run, so tests can read shadowImage() straight away.
        kg->flushShadowImg();
        return kg;
    }
    // Holds the library of the latest sourceClip call; a second call in the same test replaces it.
    Value lightsLib;
};

// The blend factor is k = 1 - 50 / 200 = 0.75 for a source 50 units from the camera with radius
// 200. The alpha then becomes 0.5 + (0.1 - 0.5) * 0.75 = 0.2. The same test repeats this in a
// second scene, where a start value left over from the first would show.
TEST_F(AtmosphereTest, aSourceNearTheCameraBlendsTheLightAndItsStartValuesStayWithTheScene) {
    ASSERT_TRUE(scene->cl);
    scene->lightType(1);
    ASSERT_TRUE(scene->slight);
    scene->slight->lightAlpha(0.5);
    scene->slight->lightColor(16777215);
    // The source is placed relative to the camera point, so its distance is 50 wherever the camera
    // happens to start.
    const pf::gpu::Point cam = scene->cl->cameraPoint();
    const Value source = Value::object({{"x", cam.x + 50},
                                        {"y", cam.y},
                                        {"lr", 200},
                                        {"la", 0.1},
                                        {"l_col", 16711680},
                                        {"ps", true}});
    sourceClip(source);
    ASSERT_EQ(scene->lightShadowV.size(), 1u);
    EXPECT_NEAR(scene->slight->lightAlpha(), 0.2, 1e-9) << "k = 0.75 from 0.5 towards 0.1";
    // White blends towards pure red. Red is 255 on both ends and stays, while green and blue fall
    // to 63.75 and are rounded to 64. Blending the packed number as a whole would carry between
    // channels.
    const Util::RGB c = Util::colorToRGB(scene->slight->lightColor()).value();
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 64) << "each channel alone: 255 - 255 * 0.75";
    EXPECT_EQ(c.b, 64);
    // Clips of one library share its data, so a start value written there would reach the next
    // scene that loads it.
    EXPECT_FALSE(source.has("sminLa")) << "the library's data is not written";

    // A second scene of the same library blends from its own start.
    scene->dispose();
    // The new scene is made from the same library object as the disposed one, which is what would
    // expose start values kept in shared data.
    scene = sceneOf(scene->libObj);
    stage->addChild(scene);
    scene->lightType(1);
    // The start alpha differs from the first scene's on purpose. From 0.8 the blend gives 0.275; a
    // remembered start of 0.5 would give 0.2 again.
    scene->slight->lightAlpha(0.8);
    const pf::gpu::Point cam2 = scene->cl->cameraPoint();
    source.set("x", cam2.x + 50);
    source.set("y", cam2.y);
    sourceClip(source);
    EXPECT_NEAR(scene->slight->lightAlpha(), 0.8 - 0.7 * 0.75, 1e-9);
}

// Follows one cast shadow through its life: made when the source is registered, taken off the
// layer when the sprite is out of reach, and removed from the source's map when the sprite is
// disposed. The own shadow is hidden and shown in step with it, so the sprite does not carry both.
TEST_F(AtmosphereTest, aCastShadowStretchesLeansAndFadesByTheDistanceToItsSource) {
    auto kg = shadowedSprite();
    ASSERT_TRUE(kg->shadowImage());
    // The stretch is checked as a multiple of the sprite's height, so a height of zero would let
    // the bounds check pass without proving anything.
    const double h = kg->height();
    ASSERT_GT(h, 0);
    // Straight above, 100 units off, radius 400, strength missing.
    const Value source = Value::object({{"x", kg->x()}, {"y", kg->superY() - 100}, {"lr", 400}});
    sourceClip(source);
    ASSERT_EQ(scene->lightShadowV.size(), 1u);
    const auto& rec = scene->lightShadowV.front();
    ASSERT_TRUE(rec->sd);
    ASSERT_EQ(rec->sd->count(kg.get()), 1u);
    // The entry is keyed by the sprite's raw pointer and held here by reference. It outlives the
    // move out of reach, which only unparents its image, but disposing the sprite erases it, so e
    // must not be read after that.
    const CastShadow& e = rec->sd->at(kg.get());
    ASSERT_TRUE(e.si && e.si->parent());
    // The distance of 100 over the radius of 400 gives 0.25, and 0.6 is the strength used when the
    // source names none, hence 0.75 * 0.6 = 0.45.
    EXPECT_NEAR(e.si->alpha(), 0.45, 1e-9) << "(1 - 0.25) × 0.6";
    EXPECT_NEAR(std::abs(e.si->getBounds(e.si->parent()).height), 1.075 * h, 1e-6);
    // The sign is dropped because a skew of plus or minus half a turn looks the same.
    EXPECT_NEAR(std::abs(e.si->skewX()), std::numbers::pi, 1e-9) << "falls straight down the screen";
    EXPECT_EQ(kg->shadowImage()->alpha(), 0) << "the cast shadow replaces the own one";
    // Far to the right the lean is held at 100° from upright.
    EXPECT_NEAR(ShadowLogic::leanAngle(10000, 500), 100 * std::numbers::pi / 180, 1e-9);
    // With a first argument of 0 neither side is favoured, yet the limit has to be applied towards
    // one of them; the positive side is the one taken.
    EXPECT_NEAR(ShadowLogic::leanAngle(0, -1), 100 * std::numbers::pi / 180, 1e-9) << "0 counts as positive";
    // Out of reach the copy leaves the shadow layer; the own shadow shows again.
    kg->setX(2000);
    // The sprite is now 1400 units from the source, well past its radius of 400. The positions are
    // recomputed by this call, without running a frame.
    scene->flushShadowPosition();
    EXPECT_FALSE(e.si->parent());
    EXPECT_EQ(kg->shadowImage()->alpha(), 1);
    // Disposing the sprite takes its cast shadows from the sources.
    kg->dispose();
    EXPECT_EQ(rec->sd->count(kg.get()), 0u);
}

// The quality level is looked at when the type is set: 1 is stored as 0 at level 0, while 2 is
// kept at level 2.
TEST_F(AtmosphereTest, imageQualityZeroGivesEveryShadowTypeTheTextureShadow) {
    auto kg = sprite("hero");
    Util::imglevel(0);
    kg->setShadowType(1);
    EXPECT_EQ(kg->shadowType, 0);
    Util::imglevel(2);
    kg->setShadowType(2);
    EXPECT_EQ(kg->shadowType, 2);
    // The image level is a global setting, so it has to be put back or the tests that run later
    // would inherit it.
    Util::resetSettings();
}

// Ranges are tried from the one pushed last. A range with a line applies only to sprites on that
// line, one without a line applies to any, and its span runs from x up to but not including x + w.
TEST_F(AtmosphereTest, theFloorMaterialIsTheNewestRangeOnTheSpritesLineElseTheScenesDefault) {
    auto kg = sprite("hero");
    scene->addPerson(kg, 2);
    scene->flushDepth();
    kg->setX(300);
    const Value d(std::static_pointer_cast<pf::gpu::DisplayObject>(scene->floorSp));
    auto ranges = scene->floorSoundV.asArray();
    ranges->push(Value::object({{"x", 0}, {"w", 1000}, {"d", d}, {"id", "草地"}}));
    ranges->push(Value::object({{"x", 0}, {"w", 1000}, {"d", d}, {"id", "水"}, {"line", 1}}));
    EXPECT_EQ(scene->floorMaterialOf(*kg), std::optional<std::string>("草地")) << "line 2 passes the line-1 range";
    std::string played;
    // The hook receives the material that was chosen, which lets the test see the result without
    // playing a sound. It stays an empty string when no material is found.
    scene->playFloorSoundFun = [&](const std::string& dm, const Value&, pf::gpu::DisplayObject&) { played = dm; };
    kg->setX(1000);
    scene->playFloorSound(Value("走"), *kg);
    EXPECT_EQ(played, "") << "a clip exactly on the range's end is not in it, and the scene names no default";
    // The default is looked up when the sound is played, so setting it on the running scene is
    // enough for the next step.
    scene->mcObj.set("property", Value::object({{"dfs", "泥土"}}));
    scene->playFloorSound(Value("走"), *kg);
    EXPECT_EQ(played, "泥土");
}

// Light types fall into groups with a renderer each: here 1 uses an overlay, 6 and 7 share sl2,
// and 4 uses sl3. Changing group removes the old renderer, while changing within a group keeps the
// object.
TEST_F(AtmosphereTest, aNewLightTypeOfAnotherGroupReplacesTheRendererBeforeIt) {
    scene->lightType(1);
    ASSERT_TRUE(scene->slight->overlayHolder());
    EXPECT_TRUE(scene->slight->overlayHolder()->parent());
    scene->lightType(6);
    EXPECT_FALSE(scene->slight->overlayHolder()) << "the overlay went: darknesses never stack";
    auto map = scene->slight->sl2();
    ASSERT_TRUE(map);
    // The renderer reports its own type number, 5, which is not the light type 6 that the scene
    // was given.
    EXPECT_EQ(map->type(), 5);
    EXPECT_DOUBLE_EQ(map->lba, 0.05);
    scene->lightType(7);
    EXPECT_EQ(scene->slight->sl2(), map) << "6 and 7 are one renderer";
    scene->lightType(4);
    EXPECT_FALSE(scene->slight->sl2());
    ASSERT_TRUE(scene->slight->sl3());
    // A single child after four changes of type shows that the earlier renderers also left the
    // light layer, not just their pointers.
    EXPECT_EQ(scene->getLightSp()->numChildren(), 1);
}

TEST_F(AtmosphereTest, aLightRegisteredTwiceIsUpdatedAndAScaleChangeClearsItsSizeMarks) {
    auto holder = std::make_shared<pf::gpu::Sprite>();
    scene->floorSp->addChild(holder);
    auto light = std::make_shared<pf::gpu::Sprite>();
    light->setName("灯");
    holder->addChild(light);
    // addLight hands back a reference to the scene's own record, so the size marks written here
    // are the ones the next registration finds.
    KWorld::LightRecord& r = scene->addLight(light, holder);
    r.pw = r.ph = 10;
    light->setScaleX(2);
    // The scale went from 1 to 2 since the first registration, so a size measured before no longer
    // fits. The marks are set to NaN, which must be tested with isnan because NaN equals nothing,
    // itself included.
    KWorld::LightRecord& again = scene->addLight(light, holder);
    EXPECT_EQ(&again, &r);
    EXPECT_TRUE(std::isnan(again.pw) && std::isnan(again.ph));
    auto second = std::make_shared<pf::gpu::Sprite>();
    second->setName("灯");
    // This light is registered under the holder but never added to it as a child, so its removal
    // below has to go by the container given at registration.
    scene->addLight(second, holder);
    EXPECT_EQ(scene->getLightByName("灯"), second) << "the one added last";
    scene->removeLight(holder.get());
    EXPECT_TRUE(scene->lightV.empty()) << "every light standing in the container";
}

// The mix through the engine's sound mixer: a dripping sound 100 units to
// the right of the camera's centre, rings 50 and 150, lowering the music.
class AmbientMixTest : public AtmosphereTest {
protected:
    // The base fixture comes first because the steps after it need its runtime. The stage pointer
    // is saved since it is a global that the overlay test redirects.
    void SetUp() override {
        AtmosphereTest::SetUp();
        runtime.setHeadless(true);
        PlaySound::install();
        savedStage_ = Util::stage;
    }
    // The globals are reset here and not at the end of each test, because a failed ASSERT leaves
    // the test body at once. Sound is shut down and the old stage pointer restored before the base
    // fixture takes its own objects apart.
    void TearDown() override {
        SoundPlayCompleteCheck::dispose();
        PlaySound::dispose();
        PlaySound::_bgSoundScale = 1;
        Util::onPlaySoundChanged = nullptr;
        AroundSoundPlayLogic::isShowDebug = false;
        Util::stage = savedStage_;
        AtmosphereTest::TearDown();
    }
    std::shared_ptr<KMovieClip> dripClip(double dx) {
        // The centre is computed with the half width and half height cut to whole numbers, so a
        // view 1281 wide has its centre 640 from the left. The item's offset dx is counted from
        // that point.
        const pf::gpu::Point cam{scene->getCameraLeft() + (static_cast<int>(scene->getCameraRight() - scene->getCameraLeft()) >> 1),
                                 scene->getCameraTop() + (static_cast<int>(scene->getCameraBottom() - scene->getCameraTop()) >> 1)};
        pf::test::KmcBuilder b("drip");
        b.sound("滴水", pf::test::SoundBytes::wav(3000));
        // The id and the name differ: the id is what stopAroundSound takes, the name is the sound
        // inside the library. A num of 0 makes it endless, and scaleBg lets it lower the music.
        item = Value::object({{"id", "水滴"}, {"x", cam.x + dx}, {"y", cam.y}, {"r1", 50}, {"r2", 150}, {"name", "滴水"},
                              {"num", 0}, {"scaleBg", true}});
        b.symbol("root").set("aroundSound", Value::object({{"0", Value::array({item})}}));
        // Loaded by the asset manager, so the mix finds its sound by library name.
        b.write(dir / "app" / "res" / "sound");
        // The request is queued and its result collected in a list, so loading has to be started
        // and the clock stepped until the list is filled.
        auto got = addRecorded("drip", Value("sound"));
        assets().loadStart();
        // An ASSERT cannot be used in a function that returns a value, so a failed load is only
        // reported here. The next line therefore falls back to null instead of reading the front
        // of an empty list.
        EXPECT_TRUE(stepUntil([&] { return !got->empty(); }));
        const Value lib = got->empty() ? Value::null() : got->front();
        auto km = KMovieClip::create(lib, "root");
        scene->floorSp->addChild(km);
        // The clip shows the frame that carries the item.
        Util::addAroundSound(Value::array({item}), Value(std::static_pointer_cast<pf::Host>(km)));
        return km;
    }
    // Looked up anew on each call, so a test sees the current state of the first entry, or null
    // once the list is empty.
    Value entry() const { return scene->aroundSoundV.length() ? scene->aroundSoundV.get(Value(0)) : Value::null(); }
    Value item;
    pf::gpu::Stage* savedStage_ = nullptr;
};

// Runs the 0.5 and 0.25 of the level tests through the real mixer: the item lies 100 units right
// of the centre between rings 50 and 150, so the right speaker gets the near level and the left
// the far one.
TEST_F(AmbientMixTest, aSoundPlaysByDistanceToItsSideLowersTheMusicAndGivesItBackWhenItStops) {
    auto km = dripClip(100);
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_EQ(scene->aroundSoundV.length(), 1u) << "an endless item is registered once";
    auto channel = PlaySound::channelOf(entry().get("sc"));
    ASSERT_TRUE(channel) << "the mix started it";
    const auto mix = channel->mix();
    EXPECT_NEAR(mix.rightToRight, 0.5, 1e-9);
    EXPECT_NEAR(mix.leftToRight, 0.5, 1e-9);
    EXPECT_NEAR(mix.leftToLeft, 0.25, 1e-9);
    EXPECT_NEAR(mix.rightToLeft, 0.25, 1e-9);
    EXPECT_NEAR(PlaySound::_bgSoundScale, 0.5, 1e-9) << "heard at 0.5, the music at 0.5";
    // The entry is removed by the item's id. The music's scale must be back right after the call,
    // with no frame in between.
    scene->stopAroundSound("水滴");
    EXPECT_EQ(scene->aroundSoundV.length(), 0u);
    EXPECT_DOUBLE_EQ(PlaySound::_bgSoundScale, 1) << "the music comes back when the sound is gone";
}

// Being out of earshot and being gone are different states. An unheard sound gives up its channel
// but keeps its entry and a stopTime; the entry is dropped only when its clip leaves the stage.
TEST_F(AmbientMixTest, aSoundOutOfEarshotHoldsNoChannelAndKeepsItsTime) {
    auto km = dripClip(100);
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_TRUE(PlaySound::channelOf(entry().get("sc")));
    // The source moves out of reach: the channel goes, the time is kept.
    km->setX(1000);
    scene->modityAroundSound(0);
    EXPECT_FALSE(PlaySound::channelOf(entry().get("sc")));
    EXPECT_TRUE(entry().has("stopTime"));
    EXPECT_DOUBLE_EQ(PlaySound::_bgSoundScale, 1) << "not heard, the music is not lowered";
    km->setX(0);
    scene->modityAroundSound(0);
    EXPECT_TRUE(PlaySound::channelOf(entry().get("sc"))) << "back in range it plays again";
    // A carrier that leaves the stage takes its entry with it, and the music comes back.
    km->removeFromParent();
    scene->modityAroundSound(0);
    EXPECT_EQ(scene->aroundSoundV.length(), 0u);
    EXPECT_DOUBLE_EQ(PlaySound::_bgSoundScale, 1);
}

TEST_F(AmbientMixTest, theDebugOverlayLinksEachSourceToTheListenerOnlyWhileSwitchedOn) {
    // The overlay is looked for on the fixture's stage, so the global stage has to point there;
    // TearDown puts the former pointer back.
    Util::stage = stage.get();
    auto overlay = [&]() -> std::shared_ptr<pf::gpu::Sprite> {
        // The overlay lies on top of the stage: a shape of lines, then texts.
        auto top = std::dynamic_pointer_cast<pf::gpu::Sprite>(stage->getChildAt(stage->numChildren() - 1));
        // Without an overlay the topmost child is some other object. Checking for a sprite whose
        // first child is a shape tells the two apart, and the child count is tested first so that
        // child 0 exists when it is read.
        if (!top || top->numChildren() == 0 || !std::dynamic_pointer_cast<pf::gpu::Shape>(top->getChildAt(0)))
            return nullptr;
        return top;
    };
    auto km = dripClip(100);
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_TRUE(PlaySound::channelOf(entry().get("sc")));
    EXPECT_FALSE(overlay()) << "nothing is drawn without the switch";

    AroundSoundPlayLogic::isShowDebug = true;
    scene->modityAroundSound(0);
    auto drawn = overlay();
    ASSERT_TRUE(drawn);
    auto lines = std::dynamic_pointer_cast<pf::gpu::Shape>(drawn->getChildAt(0));
    EXPECT_EQ(lines->numStrokes(), 1) << "one line for the one source";
    // From the source to the camera's centre, 100 units to its left, 3 pixels wide.
    const pf::gpu::Rectangle b = lines->getBounds(stage.get());
    // The line is 100 long and 3 thick, so its bounds may reach 1.5 beyond each end: 100 + 3 =
    // 103. The same 1.5 is taken off below to find the two end points.
    EXPECT_NEAR(b.width, 103, 1.5);
    EXPECT_NEAR(b.height, 3, 1.5);
    ASSERT_EQ(drawn->numChildren(), 3);
    auto level = std::dynamic_pointer_cast<KTextField>(drawn->getChildAt(1));
    auto music = std::dynamic_pointer_cast<KTextField>(drawn->getChildAt(2));
    ASSERT_TRUE(level && music);
    EXPECT_EQ(level->text(), "v:0.50 v2:0.25");
    EXPECT_EQ(music->text(), "bgSoundScale:0.50");
    EXPECT_NEAR(level->x(), b.x + b.width - 1.5, 1.5) << "the levels stand at the source";
    EXPECT_NEAR(music->x(), b.x + 1.5, 1.5) << "the music's scale at the listener";

    // Redrawn, not added to, at the next update; gone once switched off.
    km->setX(-40);
    scene->modityAroundSound(0);
    // The same sprite is reused. A line that was not cleared would raise the stroke count to 2,
    // and texts that were not reused would push the child count above 3.
    ASSERT_EQ(overlay(), drawn);
    EXPECT_EQ(lines->numStrokes(), 1);
    EXPECT_EQ(drawn->numChildren(), 3);
    AroundSoundPlayLogic::isShowDebug = false;
    // Switching the flag off removes nothing by itself; the next update does. drawn still holds
    // the sprite, so its missing parent can be checked afterwards.
    scene->modityAroundSound(0);
    EXPECT_FALSE(overlay());
    EXPECT_FALSE(drawn->parent());
}

TEST_F(AmbientMixTest, aSpriteSpeaksOneVoiceAtATimeAndOnlyAHeavyOneCutsALightOneOfItsFamily) {
    // The source lies far outside its rings, so this call serves to load the drip library for the
    // voices without an ambient sound being heard.
    dripClip(100000);
    auto b = SpriteFixture::spriteBuilder(
        Value::object({{"attackSound", "drip:滴水"}, {"attackSound2", "drip:滴水"}, {"unAttackSound", "drip:滴水"}}));
    auto kg = KGameSprite::create(loadLibrary(b, {{"img_body", {80, 160}}}), "root");
    scene->addPerson(kg, 1);
    // The two hits differ only in their oi text, and that decides between the light and the heavy
    // shout.
    const Value light = Value::object({{"o", Value::object({{"oi", "击退"}})}});
    const Value heavy = Value::object({{"o", Value::object({{"oi", "击倒;破防"}})}});
    // The kinds seen in this test are -1 for silence, 0 for a scripted line, 1 for a hurt cry, 3
    // for a light shout and 4 for a heavy one. A larger number does not mean precedence: a line
    // cuts a heavy shout, and a light shout cuts the line.
    EXPECT_EQ(kg->voiceKind(), -1);
    kg->attackShout(light);
    EXPECT_EQ(kg->voiceKind(), 3) << "the first hit shouts";
    frame(300);
    kg->attackShout(light);
    EXPECT_EQ(kg->voiceKind(), 3);
    kg->attackShout(heavy);
    EXPECT_EQ(kg->voiceKind(), 4) << "a heavy shout cuts a light one";
    kg->attackShout(heavy);
    EXPECT_EQ(kg->voiceKind(), 4);
    kg->personSoundPlay("滴水", Value("drip"));
    EXPECT_EQ(kg->voiceKind(), 0) << "a scripted line cuts a shout";
    kg->attackShout(light);
    EXPECT_EQ(kg->voiceKind(), 3) << "a shout cuts a line";
    kg->hurtCry("挨打");
    EXPECT_EQ(kg->voiceKind(), 1) << "a hurt cry cuts a shout";
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(kg->voiceKind(), -1) << "the time-out ends the voice";
    auto target = KGameSprite::create(loadLibrary(b, {{"img_body", {80, 160}}}), "root");
    // No shout is asked for directly: counting the hit picks the voice from the attack box, and
    // this one is heavy.
    kg->addAttackHitNum(target.get(), heavy);
    EXPECT_EQ(kg->voiceKind(), 4) << "a hit dealt shouts by its box";
}

// Hiding and disposing are separate steps. hiddenBubble ends the showing, and disposeTBL drops the
// logic object behind it.
TEST_F(AtmosphereTest, aBubbleTextThatNamesAFaceShowsNoBubble) {
    auto kg = sprite("hero");
    scene->addPerson(kg, 1);
    kg->talkBubble("表情:笑");
    EXPECT_FALSE(kg->bubbleLogic()) << "the face only";
    kg->talkBubble("你好", 400, "稻草人", false, 0, 1000);
    ASSERT_TRUE(kg->bubbleLogic());
    EXPECT_TRUE(kg->isTalkShowing());
    kg->hiddenBubble();
    EXPECT_FALSE(kg->isTalkShowing());
    kg->disposeTBL();
    EXPECT_FALSE(kg->bubbleLogic());
}

TEST_F(AtmosphereTest, theSilhouetteCacheLetsGoOfItsOldestWithoutTakingTexturesStillShown) {
    auto kg = sprite("hero");
    scene->addPerson(kg, 1);
    kg->addChild(std::make_shared<pf::gpu::Quad>(20, 20));
    const Value cache = kg->mcObj();
    Value frames = Value::object(), order = Value::array();
    auto shown = std::make_shared<pf::gpu::ConcreteTexture>(8, 8);
    // The cache is filled exactly to its limit with keys from 1000 upwards, far from the frame the
    // sprite will show. The next silhouette is then a new one and has to make room.
    for (int i = 0; i < KGameSprite::kSilhouetteCacheMax; ++i) {
        const Value key(1000.0 + i);
        frames.set(key, Value::object({{"t", TextureValue::wrap(i == 0 ? std::static_pointer_cast<pf::gpu::Texture>(shown)
                                                                       : std::make_shared<pf::gpu::ConcreteTexture>(8, 8))},
                                       {"isNew", true}}));
        // The order list records the age of the entries, so it must be filled in the same sequence
        // as the table; its front is the one dropped first.
        order.asArray()->push(key);
    }
    cache.set("shadowObj", frames);
    cache.set("shadowCatchArr", order);
    // An afterimage still shows the oldest silhouette.
    pf::gpu::Image afterimage(shown);
    kg->gotoAndStop(0);
    // Asking for frame 0 adds one entry to the full cache, which then sheds a whole batch of its
    // oldest. This leaves the limit plus one minus the batch size.
    const Value r = kg->getCurrShadowObj();
    ASSERT_TRUE(r.isObject());
    EXPECT_EQ(order.length(), std::size_t(KGameSprite::kSilhouetteCacheMax + 1 - KGameSprite::kSilhouetteCacheDrop));
    EXPECT_FALSE(frames.has("1000"));
    EXPECT_TRUE(frames.has("1015"));
    // Dropping an entry must not dispose its texture, because an image elsewhere may still be
    // drawing it.
    EXPECT_FALSE(shown->isDisposed()) << "the shown texture stays alive";
    EXPECT_EQ(afterimage.texture(), shown);
}

// Both sprites play the same frames of one shared motion library. A cache stored with the motion
// would hand the second skin the silhouette of the first, since the frame number is the key in
// both cases.
TEST_F(AtmosphereTest, twoSkinsOfOneMotionLibraryKeepTwoSilhouettes) {
    pf::test::KmcBuilder move("walk");
    move.symbol("root").frames(2).layer({pf::test::KmcBuilder::key("img_body").at(-40, -160).span(2)});
    // The motion file has to be on disk before either skin is loaded, because the skins refer to
    // it by path.
    move.write(dir / "app/res/renwu");
    auto skin = [&](const std::string& name, std::uint32_t colour) {
        pf::test::KmcBuilder b(name);
        b.moveData("/renwu/walk.kmc");
        b.picture("atlas", "img_body", 80, 160, colour);
        return loadLibrary(b, {{"img_body", {80, 160}}});
    };
    const Value red = skin("red", 0xFFFF0000), blue = skin("blue", 0xFF0000FF);
    const Value motion = red.get("moveDataObj");
    ASSERT_TRUE(motion.isObject());
    // Identity is what counts here: with two separate copies of the motion the caches could not
    // collide and the test would prove nothing.
    ASSERT_TRUE(strictEquals(motion, blue.get("moveDataObj"))) << "one motion library serves both skins";
    auto dressed = [&](const Value& lib, double x) {
        auto kg = KGameSprite::create(lib, "root");
        scene->addPerson(kg, 1);
        kg->setX(x);
        frame();
        return kg;
    };
    auto inRed = dressed(red, 300), inBlue = dressed(blue, 600);
    const Value a = inRed->getCurrShadowObj(), b = inBlue->getCurrShadowObj();
    ASSERT_TRUE(a.isObject() && b.isObject());
    // Each sprite shows its skin's picture, and its silhouette is that picture.
    auto picture = [](const Value& lib) { return TextureValue::of(lib.get("ts").get("img_body").get("t")); };
    EXPECT_EQ(TextureValue::of(a.get("t")), picture(red));
    EXPECT_EQ(TextureValue::of(b.get("t")), picture(blue));
    // The caches sit in each skin's entry of the symbol, none in the motion's.
    EXPECT_TRUE(strictEquals(red.get("mcObjs").get("root").get("shadowObj").get(Value(inRed->currentFrame())), a));
    EXPECT_TRUE(strictEquals(blue.get("mcObjs").get("root").get("shadowObj").get(Value(inBlue->currentFrame())), b));
    EXPECT_FALSE(motion.get("mcObjs").get("root").has("shadowObj"));
}

TEST_F(AtmosphereTest, aFlickeringSourceMakesTheShadowGrowAndShrinkOnTheAnimationClock) {
    auto kg = shadowedSprite();
    // The source stands where it did in the cast shadow test, so the base height is again 1.075 *
    // h. Each pair of bounds is equal, which leaves no spread and makes the flicker predictable.
    sourceClip(Value::object({{"x", kg->x()},
                              {"y", kg->superY() - 100},
                              {"lr", 400},
                              {"ssmaxs", 4},
                              {"ssmins", 4},
                              {"ssrmax", 0.2},
                              {"ssrmin", 0.2}}));
    const CastShadow& e = scene->lightShadowV.front()->sd->at(kg.get());
    ASSERT_TRUE(e.flickers());
    ASSERT_TRUE(kg->shadowLogic() && kg->shadowLogic()->flickerStarted());
    const double h = kg->height();
    double most = 0;
    bool backToBase = false;
    // Four steps out and four back make a cycle of eight, so twelve frames are enough to see the
    // peak and the return.
    for (int i = 0; i < 12; ++i) {
        frame();
        most = std::max(most, e.currH);
        // The height also starts at 0, so a return counts only after some growth has been seen.
        if (most > 0 && e.currH == 0) backToBase = true;
    }
    EXPECT_NEAR(most, 0.2 * h, 1e-9) << "grows by a fifth of the height in four steps";
    EXPECT_TRUE(backToBase) << "and shrinks back";
    EXPECT_NEAR(std::abs(e.si->getBounds(e.si->parent()).height), 1.075 * h + e.currH, 1e-6);
    // The cast shadow is hidden within this call; no frame runs before the check.
    kg->setSpriteVisible(false);
    EXPECT_FALSE(e.si->visible()) << "hidden with its sprite";
}

TEST(VoiceLists, aVoiceOptionStringGivesOneChoicePerNameInReverseOrderPerLibrary) {
    // A semicolon separates the options and a bar the names within one, so the string yields three
    // entries. Each carries its option in l and one name in m.
    const Value list = KGameSprite::formatUobj(Util::formatParams(std::string_view("sounds:a|b;more:c")));
    ASSERT_EQ(list.length(), 3u);
    std::vector<std::string> sounds;
    for (std::size_t i = 0; i < 3; ++i)
        if (list.get(Value(static_cast<double>(i))).get("l").toString() == "sounds")
            sounds.push_back(list.get(Value(static_cast<double>(i))).get("m").toString());
    // Only the order inside the sounds option is checked; where the entry of the other option
    // falls among them is left open.
    EXPECT_EQ(sounds, (std::vector<std::string>{"b", "a"}));
}

}  // namespace
