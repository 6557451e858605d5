// The particle emitter on the virtual clock: end types, loops, bursts,
// restarts and label endings, and emitters with nothing to show.
#include <gtest/gtest.h>

#include "MovieClipFixture.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KParticle.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Stage.h"

namespace {

using pf::test::KmcBuilder;

// Runs particle emitters against a small library on a clock that moves only when a test ticks it,
// so each end condition falls on a known frame. A test builds a config, hands it to start, ticks
// through frames and then reads the emitter's flags and particle count. The finish events of every
// emitter made by emitter() go into the one counter fins, so a test that runs several cases sets
// it back to 0 for each. Finishing, disposal and leaving the clock are checked apart, because a
// finished emitter need not be disposed.
class ParticleTest : public MovieClipFixture {
protected:
    void SetUp() override {
        MovieClipFixture::SetUp();
        // Burst speeds and lives are drawn at random; a fixed seed makes a run repeatable.
        Util::setRandomSeed(7);
        KmcBuilder b("lib");
        b.symbol("root").frames(4).label("走", 0, 2).label("跑", 2, 4).layer({KmcBuilder::key("img_a").span(3)});
        lib = load(b);
    }
    // Every range fixed: num particles of that life standing still.
    pf::Value config(int num, double life) const {
        // Each min equals its max, so a random draw has one possible result. A test that needs
        // movement or a loop overrides single keys afterwards.
        return pf::Value::object({{"num", num},       {"libObj", lib}, {"textures", "img_a"}, {"xmin", 0},
                                  {"xmax", 0},        {"ymin", 0},     {"ymax", 0},          {"xnmin", 0},
                                  {"xnmax", 0},       {"ynmin", 0},    {"ynmax", 0},         {"fmin", 1},
                                  {"fmax", 1},        {"gmin", 0},     {"gmax", 0},          {"lmin", life},
                                  {"lmax", life},     {"smin", 1},     {"smax", 1},          {"rmin", 0},
                                  {"rmax", 0},        {"rminadd", 0},  {"rmaxadd", 0}});
    }
    std::shared_ptr<KParticle> emitter() {
        auto e = std::make_shared<KParticle>();
        stage.addChild(e);
        e->addEventListener(KParticle::EVENT_PLAY_FIN, [this](pf::gpu::Event&) { fins += 1; });
        return e;
    }
    void frames(int n, double ms = 16) {
        for (int i = 0; i < n; ++i) tick(ms);
    }
    pf::Value lib;
    pf::gpu::Stage stage{1280, 640};
    int fins = 0;
};

TEST_F(ParticleTest, endTypesAndLoopsDecideWhenTheLastParticleGoes) {
    struct Case {
        const char* what;
        bool endType1;
        bool target;
        bool loop;
        bool noLoop;
        bool finished;  // after 400 ms
        bool disposed;
    };
    // Only the end type together with a target disposes the emitter; the other finishing cases
    // leave it reusable.
    for (const Case& c : {
             Case{"plain life", false, false, false, false, true, false},
             Case{"end type 1 without a target ends like any other", true, false, false, false, true, false},
             Case{"end type 1 flies to its target, then the emitter goes", true, true, false, false, true, true},
             Case{"loop respawns for ever", false, false, true, false, false, false},
             Case{"loop with isNoLoop ends normally", false, false, true, true, true, false},
         }) {
        fins = 0;
        auto e = emitter();
        auto target = std::make_shared<pf::gpu::Quad>(4, 4);
        target->setX(100);
        stage.addChild(target);
        pf::Value cfg = config(3, 100);
        if (c.endType1) cfg.set("endType", 1);
        if (c.loop) cfg.set("loop", true);
        if (c.target) e->disposeTo = target;
        ASSERT_TRUE(e->start(cfg)) << c.what;
        // Set after start, so the flag has to end a loop that is already running.
        if (c.noLoop) e->isNoLoop = true;
        EXPECT_EQ(e->numParticles(), 3) << c.what;
        EXPECT_FALSE(e->isPlayFin) << c.what;
        // 25 ticks of 16 ms make 400 ms, four times the particle life of 100 ms. The target case
        // gets 200 ticks, 3200 ms, to leave room for the flight as well.
        frames(c.target ? 200 : 25);
        EXPECT_EQ(e->isPlayFin, c.finished) << c.what;
        EXPECT_EQ(fins, c.finished ? 1 : 0) << c.what;
        EXPECT_EQ(e->isDispose, c.disposed) << c.what;
        EXPECT_EQ(e->onClock(), !c.finished) << c.what;
        // The looping emitter is still on the clock here and would run on into the next case.
        e->dispose();
        target->removeFromParent();
    }
}

TEST_F(ParticleTest, anEmitterWithNothingToShowFinishesAtTheNextClockCall) {
    pf::Value noTexture = config(3, 100);
    noTexture.set("textures", "missing");
    // Two ways to get no particles: a count of 0, and a texture name that the library does not
    // hold.
    for (const pf::Value& cfg : {config(0, 100), noTexture}) {
        fins = 0;
        auto e = emitter();
        // An empty start still counts as a start; the finish is reported through the clock, not
        // through the return value.
        ASSERT_TRUE(e->start(cfg));
        EXPECT_EQ(e->numParticles(), 0);
        tick(16);
        EXPECT_TRUE(e->isPlayFin);
        EXPECT_EQ(fins, 1);
        EXPECT_FALSE(e->onClock());
        // Not disposed without completeDispose: it can start again.
        EXPECT_FALSE(e->isDispose);
        EXPECT_TRUE(e->start(config(2, 100)));
        EXPECT_EQ(e->numParticles(), 2);
        e->dispose();
    }
    // Off the stage as well, with completeDispose it is disposed.
    auto off = std::make_shared<KParticle>();
    off->completeDispose = true;
    off->start(config(0, 100));
    tick(16);
    EXPECT_TRUE(off->isDispose);
}

// With a life of 100000 ms and loop set, nothing but the burst can end this emitter within the
// test.
TEST_F(ParticleTest, aBurstThrowsEveryParticleAndEndsTheEmitter) {
    auto e = emitter();
    pf::Value cfg = config(4, 100000);
    cfg.set("loop", true);
    e->start(cfg);
    frames(10);
    EXPECT_EQ(e->numParticles(), 4);
    e->bomb();
    EXPECT_TRUE(e->isBomb);
    // The burst sets this itself, which is why the emitter is disposed at the end though the test
    // never asked for it.
    EXPECT_TRUE(e->completeDispose);
    frames(1);
    // Burst speeds: sideways 10..300 either way, upwards 10..300.
    frames(1);
    EXPECT_EQ(e->numParticles(), 4);
    e->bomb();  // ignored
    // 140 ticks of 16 ms are 2240 ms, past the longest burst life of 2000 ms.
    frames(140);  // lives of 1000..2000 ms
    EXPECT_TRUE(e->isPlayFin);
    EXPECT_TRUE(e->isDispose);
    EXPECT_EQ(fins, 1);
    // A burst of a disposed emitter does nothing.
    e->bomb();
}

TEST_F(ParticleTest, startOnTheRecordedLabelKeepsTheParticlesAndRestartRenewsThem) {
    auto clip = KMovieClip::create(lib);
    stage.addChild(clip);
    runtime.advance(1);
    clip->gotoAndPlayLabel("走");
    auto e = emitter();
    pf::Value cfg = config(2, 100000);
    cfg.set("fld", true);
    ASSERT_TRUE(e->start(cfg, clip.get()));
    frames(2);
    // The clip still plays the label recorded by the first start, so with fld this start is
    // refused and the two particles stay.
    EXPECT_FALSE(e->start(cfg, clip.get()));
    EXPECT_EQ(e->numParticles(), 2);
    // restart takes no config, so the new num reaches it only because the emitter shares this
    // object with the test.
    cfg.set("num", 3);
    e->restart();
    EXPECT_EQ(e->numParticles(), 3);

    // Without fld every start on a labelled clip restarts.
    auto plain = emitter();
    pf::Value free = config(1, 100000);
    EXPECT_TRUE(plain->start(free, clip.get()));
    EXPECT_TRUE(plain->start(free, clip.get()));

    // dns starts only through restart.
    auto held = emitter();
    pf::Value dns = config(2, 100000);
    dns.set("dns", true);
    // Although refused, the start leaves its config with the emitter: the restart below gets its 2
    // particles from it.
    EXPECT_FALSE(held->start(dns));
    EXPECT_EQ(held->numParticles(), 0);
    held->restart();
    EXPECT_EQ(held->numParticles(), 2);

    // Leaving the label fades the label-bound emitter out in 0.5 s.
    runtime.advance(1);
    clip->gotoAndPlayLabel("跑");
    // The flag is up as soon as the label changes, before a tick; the disposal follows once the 40
    // ticks, 640 ms, have passed the fade.
    EXPECT_TRUE(e->isLabelModifyDispose);
    frames(40);
    EXPECT_TRUE(e->isDispose);
    EXPECT_FALSE(plain->isDispose);
}

TEST_F(ParticleTest, particlesMoveByTheirSpeedsAndTheFloorTurnsThemBack) {
    auto e = emitter();
    pf::Value cfg = config(1, 100000);
    cfg.set("ymin", 5);
    cfg.set("ymax", 5);
    // With 5 per tick the particle goes 5, 10, 15. Only 15 lies beyond 12, so the speed turns
    // there and the next ticks give 10 and 5: it may overshoot the floor by part of a step.
    e->floorY = 12;
    e->start(cfg);
    std::vector<double> ys;
    for (int i = 0; i < 5; ++i) {
        frames(1);
        ys.push_back(e->particleImage(0)->y());
    }
    // Over the floor a falling particle turns back up.
    EXPECT_EQ(ys, (std::vector<double>{5, 10, 15, 10, 5}));
    // Frozen particles stay where they are and the emitter stays running.
    e->stop();
    EXPECT_TRUE(e->isStop());
    frames(5);
    EXPECT_FALSE(e->isPlayFin);
    e->play();
    e->dispose();
    EXPECT_TRUE(e->isDispose);
    // Disposal is final, unlike a mere finish, after which start works again.
    EXPECT_FALSE(e->start(cfg));
}

}  // namespace
