// Particle-description elements ("粒子_" instances) and particles made of
// movie clips.
#include <gtest/gtest.h>

#include <cmath>

#include "MovieClipFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KPDParticleSystem.h"
#include "engine/movie/KParticleMovieClip.h"
#include "engine/movie/LayerElements.h"
#include "platform/gpu/TextureValue.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Stage.h"
#include "platform/media/ParticleSystem.h"

namespace {

using pf::test::KmcBuilder;

// The adjacent raw strings join into one XML text. With a duration of -1 the system keeps emitting
// until its element is stopped, which the stop checks below depend on.
constexpr const char* kDescription =
    R"(<particleEmitterConfig><maxParticles value="20"/><particleLifeSpan value="1"/>)"
    R"(<speed value="10"/><duration value="-1"/></particleEmitterConfig>)";

class ParticleDisplaysTest : public MovieClipFixture {
protected:
    // The timeouts sit behind a static instance that outlasts a single test, so they are disposed
    // here, before the base fixture's own teardown.
    void TearDown() override {
        KSetTimeout::dispose();
        MovieClipFixture::TearDown();
    }
    // Drives both clocks by the same step: tick() takes milliseconds, advanceTime() takes seconds,
    // so the default 34 becomes 0.034. The timeouts run last, so what they change is seen by the
    // engine tick of the next call.
    void frame(double ms = 34) {
        tick(ms);
        KSetTimeout::getInstance().advanceTime(ms / 1000);
    }
    // Adds a one-entry particle table to the loaded library. An element named "粒子_火" finds the
    // entry by the part after the underscore, and imgName must be an image the library holds.
    pf::Value withParticles(KmcBuilder& b) {
        pf::Value lib = load(b);
        lib.set("pObj", pf::Value::object({{"火", pf::Value::object({{"xml", kDescription}, {"imgName", "img_a"}})}}));
        return lib;
    }
    // An element has no particle system until it is under this stage, so the tests add it here
    // before they expect pds().
    pf::gpu::Stage stage{1280, 640};
};

TEST_F(ParticleDisplaysTest, aParticleInstanceBecomesAParticleDescriptionElement) {
    KmcBuilder b("lib");
    // span(1) holds the particle key on frames 0 and 1, so frame 2 is the first to show img_b.
    b.symbol("root").frames(3).layer({KmcBuilder::key("img_a").name("粒子_火").at(30, 40).span(1), KmcBuilder::key("img_b")});
    pf::Value lib = withParticles(b);
    auto clip = KMovieClip::create(lib);
    // A reference, not a copy: the same slot is read again after the clip has moved to other
    // frames.
    const auto& slot = clip->layerObj()[0];
    auto* pd = dynamic_cast<KPDParticleSystem*>(slot.pd.get());
    ASSERT_TRUE(pd);
    // The slot may hold an image that is not shown, so the parent decides.
    EXPECT_FALSE(slot.img && slot.img->parent());
    EXPECT_EQ(pd->name(), "粒子_火");
    EXPECT_TRUE(pd->obj.isObject());
    EXPECT_TRUE(TextureValue::of(pd->obj.get("t")));
    // No system off the stage; one on it, placed at once.
    EXPECT_FALSE(pd->pds());
    stage.addChild(clip);
    ASSERT_TRUE(pd->pds());
    frame();
    EXPECT_EQ(pd->emitterX(), 30);
    EXPECT_EQ(pd->emitterY(), 40);
    EXPECT_TRUE(pd->pds()->isEmitting());
    // The layer moves on to a picture: the element stops, and its system
    // goes 3 s later.
    runtime.advance(1);
    clip->gotoAndStop(2);
    EXPECT_TRUE(pd->isStop());
    EXPECT_FALSE(pd->pds()->isEmitting());
    EXPECT_TRUE(slot.img && slot.img->parent());
    // 80 steps of 30 ms make 2.4 s, still short of the 3 s; the 25 steps after them bring it to
    // 3.15 s.
    for (int i = 0; i < 80; ++i) frame(30);
    EXPECT_TRUE(pd->pds());
    for (int i = 0; i < 25; ++i) frame(30);
    EXPECT_FALSE(pd->pds());
    // Back to the particle frame: a new system.
    runtime.advance(1);
    clip->gotoAndStop(0);
    // The slot's element outlives its stopped system and is used again, so pd is still valid here.
    EXPECT_FALSE(pd->isStop());
    EXPECT_TRUE(pd->pds());
}

TEST_F(ParticleDisplaysTest, entryNamesAndLibrariesThatFindNothingLeaveAnEmptyElement) {
    KmcBuilder b("lib");
    b.symbol("root").frames(1).layer({KmcBuilder::key("img_a")});
    pf::Value lib = withParticles(b);
    struct Case {
        std::string name;
        bool found;
    };
    // Both prefixes lead to the entry 火. 水 has no entry, and the last name ends in 火 but has a
    // further part in the middle that leads to no library.
    for (const Case& c : {Case{"粒子_火", true}, Case{"绑定粒子_火", true}, Case{"粒子_水", false},
                          Case{"粒子_未载入库_火", false}}) {
        auto pd = KPDParticleSystem::create(lib, c.name);
        EXPECT_EQ(pd->libObj.isObject(), c.found) << c.name;
        stage.addChild(pd);
        EXPECT_EQ(pd->pds() != nullptr, c.found) << c.name;
        // Stopping and starting must also work on an element that found nothing. Disposing drops
        // the system at once, without the delay that follows a stop.
        pd->stop();
        pd->start();
        pd->dispose();
        EXPECT_FALSE(pd->pds()) << c.name;
    }
    // Scaling keeps the emitter's place in the parent's space.
    auto pd = KPDParticleSystem::create(lib, "粒子_火");
    stage.addChild(pd);
    pd->setX(100);
    frame();
    pd->setScale(2);
    // 100 in the parent's space is 100 / 2 = 50 in the element's scaled space. No frame runs in
    // between, so setScale() itself has to move the emitter.
    EXPECT_EQ(pd->emitterX(), 50);
    pd->dispose();
}

TEST_F(ParticleDisplaysTest, theElementsRotationTurnsTheEmitAngle) {
    KmcBuilder b("lib");
    b.symbol("root").frames(1).layer({KmcBuilder::key("img_a")});
    pf::Value lib = load(b);
    // Speed 300 carries particles far enough to show their direction within a few frames, and a
    // life of 3 s keeps them all alive during the test.
    lib.set("pObj", pf::Value::object({{"喷", pf::Value::object({{"xml",
        R"(<particleEmitterConfig><maxParticles value="40"/><particleLifeSpan value="3"/>)"
        R"(<speed value="300"/><angle value="90"/><startParticleSize value="4"/><finishParticleSize value="4"/>)"
        R"(<duration value="-1"/></particleEmitterConfig>)"}, {"imgName", "img_a"}})}}));
    auto pd = KPDParticleSystem::create(lib, "粒子_喷");
    pd->setX(200);
    pd->setY(200);
    // Set before the element joins the stage, so the system is made with this angle and has
    // nothing to glide from.
    pd->setRotation(-M_PI / 2);  // how the composition turns an unrotated element: upwards
    stage.addChild(pd);
    ASSERT_TRUE(pd->pds());
    EXPECT_DOUBLE_EQ(pd->pds()->emitAngle(), -M_PI / 2);  // at once, in place of the description's 90°
    for (int i = 0; i < 10; ++i) frame();
    pf::gpu::Rectangle up = pd->pds()->getBounds(pd.get());
    EXPECT_GT(pd->pds()->numParticles(), 0);
    // The emitter is at 200 and a particle of size 4 reaches 2 past its centre, so 203 leaves a
    // margin of 1. Ten frames are 0.34 s, about 102 units of travel, which takes the top edge well
    // above 150.
    EXPECT_LE(up.y + up.height, 203);  // none below the emitter
    EXPECT_LT(up.y, 150);
    EXPECT_LE(up.x + up.width, 203);
    // A later turn glides over a tenth of a second.
    pd->setRotation(0);
    frame();  // the update runs on the engine timeouts, the glide starts
    frame();
    // About 34 ms into the glide of 100 ms, so the angle lies strictly between both ends; the
    // three frames that follow add 102 ms and finish it.
    const double midway = pd->pds()->emitAngle();
    EXPECT_TRUE(midway > -M_PI / 2 && midway < 0) << midway;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_DOUBLE_EQ(pd->pds()->emitAngle(), 0);
    for (int i = 0; i < 10; ++i) frame();
    // Particles sent upwards earlier are still alive, so only the right edge tells the new
    // direction.
    EXPECT_GT(pd->pds()->getBounds(pd.get()).x + pd->pds()->getBounds(pd.get()).width, 250);  // now along x
    pd->dispose();
}

TEST_F(ParticleDisplaysTest, clipParticlesKeepNumAliveAndFadeWithTheOwnersLabel) {
    KmcBuilder p("lizi");
    // One pass of this clip takes 68 ms, so the six frames run below, 204 ms, leave time for
    // particles to be replaced.
    p.symbol("星").frames(2).frameTime(34).layer({KmcBuilder::key("img_c").span(1)});
    // Stored as an app resource because start() is given only the library's name; settle() has to
    // run before the children can be counted.
    writeApp("res/effect/lizi.kmc", p.bytes());
    KmcBuilder b("lib");
    b.symbol("root").frames(4).label("一", 0, 2).label("二", 2, 4).layer({KmcBuilder::key("img_a").span(3)});
    auto owner = KMovieClip::create(load(b));
    runtime.advance(1);
    // The owner must already be on a label when start() gets it, as leaving that label is what
    // ends the particles.
    owner->gotoAndPlayLabel("一");
    auto pmc = std::make_shared<KParticleMovieClip>();
    stage.addChild(pmc);
    pmc->start(pf::Value::object({{"libName", "lizi"},
                                  {"mcArr", pf::Value::array({pf::Value("星")})},
                                  {"num", 5},
                                  {"rminadd", 0},
                                  {"rmaxadd", 90},
                                  {"minsx", 1},
                                  {"maxsx", 2},
                                  {"minsy", 1},
                                  {"maxsy", 2},
                                  {"mints", 1},
                                  {"maxts", 1},
                                  {"minal", 0.5},
                                  {"maxal", 1},
                                  {"fld", true}}),
               owner.get());
    settle();
    ASSERT_EQ(pmc->numChildren(), 5);
    // These pointers are only compared, never followed, since some of the clips may be gone by
    // then.
    std::vector<pf::gpu::DisplayObject*> first;
    for (const auto& c : pmc->children()) first.push_back(c.get());
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_EQ(pmc->numChildren(), 5);
    bool renewed = false;
    for (const auto& c : pmc->children())
        renewed = renewed || std::find(first.begin(), first.end(), c.get()) == first.end();
    EXPECT_TRUE(renewed);
    // The same label again changes nothing; another one fades them out.
    runtime.advance(1);
    owner->gotoAndPlayLabel("一");
    frame();
    EXPECT_EQ(pmc->alpha(), 1);
    runtime.advance(1);
    owner->gotoAndPlayLabel("二");
    for (int i = 0; i < 20; ++i) frame();
    // The test's own shared pointer keeps the object readable after it has faded out and disposed
    // itself; 20 frames give the fade 680 ms.
    EXPECT_TRUE(pmc->isDispose);
}

}  // namespace
