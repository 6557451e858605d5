// Frame effects: effect clips made, kept, named, bound and ended by the
// frames that show them, global effect aliases, and a trail's tiles.
#include <gtest/gtest.h>

#include "MovieClipFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/FollowTileX.h"
#include "engine/movie/KPDParticleSystem.h"
#include "engine/movie/KParticle.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"

namespace {

using pf::test::KmcBuilder;

// Runs clips on a real stage with two clocks, the runtime's and the engine's timeouts. Most checks
// follow one pattern: put an effect record on a frame of the root, step to that frame, then look
// for the effect clip among the children of the clip or of its parent.
class EffectsTest : public MovieClipFixture {
protected:
    void TearDown() override {
        // The timeouts live in a shared instance, so one left pending would fire in a later test.
        // They are dropped before the base fixture goes.
        KSetTimeout::dispose();
        MovieClipFixture::TearDown();
    }
    // Frames and engine timeouts both move on.
    // 70 ms: one step of every 34 ms clip, its first step after making included.
    void frame(double ms = 70) {
        tick(ms);
        // This clock counts in seconds and tick() in milliseconds, so the default 70 becomes 0.07.
        // Advancing one without the other would let hold times and frames drift apart.
        KSetTimeout::getInstance().advanceTime(ms / 1000);
    }
    // A library whose root shows the records given per frame; "spark" is a
    // three-frame effect, "ring" one with 开始 / 结束 labels.
    pf::Value library(const std::function<void(KmcBuilder::Symbol&)>& effects, int frames = 4) {
        KmcBuilder b("lib");
        KmcBuilder::Symbol root = b.symbol("root").frames(frames).frameTime(34);
        // Both labels span the whole range, so jumping from 一 to 二 changes the label and nothing
        // else in what the frames show. The image layer gives every root frame some content.
        root.label("一", 0, frames).label("二", 0, frames).layer({KmcBuilder::key("img_a").span(frames - 1)});
        // The caller adds its records here, after the root has its frames and labels and before
        // load(b) decodes the library.
        effects(root);
        b.symbol("spark").frames(3).frameTime(34).layer({KmcBuilder::key("img_b").span(2)});
        // The end of a label range is exclusive: 开始 covers frames 0 and 1, 结束 covers 2 and 3.
        b.symbol("ring")
            .frames(4)
            .frameTime(34)
            .label("开始", 0, 2)
            .label("结束", 2, 4)
            .layer({KmcBuilder::key("img_c").span(3)});
        b.symbol("fade").frames(2).frameTime(34).label("销毁", 0, 2).layer({KmcBuilder::key("img_c").span(1)});
        return load(b);
    }
    // Looks at direct children alone, so an effect inside the clip and one beside it can be told
    // apart by the container passed in. The pointers own nothing; a test that looks at an effect
    // after its end must take a shared pointer first.
    std::vector<KMovieClip*> effectsIn(const pf::gpu::DisplayObjectContainer& c, const std::string& symbol) {
        std::vector<KMovieClip*> out;
        for (const auto& child : c.children())
            if (auto* mc = dynamic_cast<KMovieClip*>(child.get()); mc && mc->mcName() == symbol) out.push_back(mc);
        return out;
    }
    // The property record of effect k of the root's frame as decoded.
    static pf::Value decodedP(const pf::Value& lib, int frame, int k = 0) {
        // Kept effects are looked up by their decoded record, not by an equal copy. The Value a
        // test passed to the builder therefore won't do as a key, and it has to be fetched from
        // the loaded library.
        return lib.get("mcObjs").get("root").get("frameLayer").get(pf::Value(frame)).get("effect").get(pf::Value(k)).get("p");
    }
    // The clip gets its parent before it plays. On return the effects of frame 0 already exist, so
    // tests can look for them without a step.
    std::shared_ptr<KMovieClip> play(const pf::Value& lib) {
        auto clip = KMovieClip::create(lib);
        holder->addChild(clip);
        clip->play();
        return clip;
    }
    // Must stay declared before holder, whose initializer adds the new sprite to this stage;
    // members are initialized in declaration order.
    pf::gpu::Stage stage{1280, 640};
    std::shared_ptr<pf::gpu::Sprite> holder = [this] {
        auto s = std::make_shared<pf::gpu::Sprite>();
        stage.addChild(s);
        return s;
    }();
};

// The record sits on frame 1, so nothing may exist while the root is on frame 0. One frame() call
// moves a 34 ms clip by one step, which brings the root to frame 1 and later the effect from first
// to first + 1.
TEST_F(EffectsTest, aFrameMakesItsEffectInsideTheClipAndTheEffectPlaysByItsFrames) {
    pf::Value p = pf::Value::object({{"x", 5}, {"y", 7}, {"name", "火花"}});
    auto clip = play(library([&](KmcBuilder::Symbol& s) { s.effect(1, "", "spark", p); }));
    EXPECT_TRUE(effectsIn(*clip, "spark").empty());
    frame();
    ASSERT_EQ(clip->currentFrame(), 1);
    std::vector<KMovieClip*> made = effectsIn(*clip, "spark");
    ASSERT_EQ(made.size(), 1u);
    KMovieClip& fx = *made[0];
    EXPECT_EQ(fx.name(), "火花");
    EXPECT_EQ(fx.x(), 5);
    EXPECT_EQ(fx.y(), 7);
    EXPECT_EQ(fx.obj.get("mcType").toString(), "effect");
    const int first = fx.currentFrame();
    frame();
    EXPECT_EQ(fx.currentFrame(), first + 1);
}

// The records share the cName boom, which ties four frames to one clip: frame 0 makes it, frame 1
// leaves it alone, frame 2 moves it from x 1 to 40, and the dispose record on frame 3 ends it.
TEST_F(EffectsTest, aNamedEffectIsMadeOnceAndMovedWhenItsRecordChanges) {
    pf::Value a = pf::Value::object({{"cName", "boom"}, {"x", 1}, {"labelDispose", true}});
    pf::Value b = pf::Value::object({{"cName", "boom"}, {"x", 40}, {"labelDispose", true}});
    pf::Value gone = pf::Value::object({{"cName", "boom"}, {"dispose", true}});
    auto clip = play(library(
        [&](KmcBuilder::Symbol& s) {
            s.effect(0, "", "spark", a).effect(1, "", "spark", a).effect(2, "", "spark", b).effect(3, "", "spark", gone);
        },
        4));
    std::shared_ptr<KMovieClip> named = clip->getEffectByName("boom");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name(), "boom");
    frame();
    EXPECT_EQ(clip->getEffectByName("boom"), named);
    EXPECT_EQ(effectsIn(*clip, "spark").size(), 1u);
    frame();
    EXPECT_EQ(named->x(), 40);
    frame();
    EXPECT_TRUE(named->isDispose());
    EXPECT_FALSE(clip->getEffectByName("boom"));
    // Made once until the table of names made is cleared.
    frame();
    // The root has four frames, so this step loops it back to a record asking for boom. No new
    // clip may appear, although the old one is gone.
    EXPECT_TRUE(effectsIn(*clip, "spark").empty());
}

// The fl record stands on all four root frames and must be served by a single ring clip while the
// label stays the same. A label change sends that clip to its 结束 part instead of removing it on
// the spot.
TEST_F(EffectsTest, aKeptEffectEndsThroughItsEndLabelOnALabelChange) {
    pf::Value record = pf::Value::object({{"fl", true}});
    pf::Value lib = library([&](KmcBuilder::Symbol& s) {
        for (int f = 0; f < 4; ++f) s.effect(f, "", "ring", record);
    });
    const pf::Value keep = decodedP(lib, 0);
    // Frames 0 and 3 must decode to the same record, because the lookup by keep depends on it for
    // the rest of the test.
    ASSERT_TRUE(strictEquals(keep, decodedP(lib, 3)));
    auto clip = play(lib);
    std::shared_ptr<KMovieClip> ring = clip->getKeptEffect(keep);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->getCurrLabel(), "开始");
    frame();
    frame();
    EXPECT_EQ(clip->getKeptEffect(keep), ring);
    EXPECT_EQ(effectsIn(*clip, "ring").size(), 1u);
    // The jump needs a new millisecond, or the clip would not act on it after the step just made.
    runtime.advance(1);
    clip->gotoAndPlayLabel("二");
    EXPECT_EQ(ring->getCurrLabel(), "结束");
    // The first showing after the change makes a new clip while the old
    // one finishes.
    std::shared_ptr<KMovieClip> next = clip->getKeptEffect(keep);
    ASSERT_TRUE(next);
    EXPECT_NE(next, ring);
    // The old clip still has its end frames to play. The bound of six steps lets a clip that
    // doesn't end fail the check below instead of hanging the test.
    for (int i = 0; i < 6 && !ring->isDispose(); ++i) frame();
    EXPECT_TRUE(ring->isDispose());
    EXPECT_FALSE(next->isDispose());
    // Disposal of the clip disposes kept effects at once.
    clip->dispose();
    EXPECT_TRUE(next->isDispose());
}

// The ht value is a hold time in milliseconds, and -1 means no limit. When the time is up the
// effect moves to its 销毁 label and plays it out before it is disposed, so the end shows in two
// stages.
TEST_F(EffectsTest, aHoldTimeEndsTheEffectThroughItsDestroyLabel) {
    pf::Value lib = library(
        [&](KmcBuilder::Symbol& s) {
            s.effect(0, "", "fade", pf::Value::object({{"ht", 1000}}))
                .effect(0, "", "spark", pf::Value::object({{"ht", -1}}));
        },
        2);
    const pf::Value held = decodedP(lib, 0, 0);
    const pf::Value forever = decodedP(lib, 0, 1);
    auto clip = play(lib);
    std::shared_ptr<KMovieClip> fade = clip->getKeptEffect(held);
    std::shared_ptr<KMovieClip> spark = clip->getKeptEffect(forever);
    ASSERT_TRUE(fade && spark);
    for (int i = 0; i < 14; ++i) frame();  // 980 ms
    EXPECT_FALSE(fade->isDispose());
    EXPECT_NE(fade->getCurrLabel(), "销毁");
    // Fourteen steps made 980 ms, just short of the 1000. This one reaches 1050, and the next
    // leaves a step for the label change to show.
    frame();
    frame();
    EXPECT_EQ(fade->getCurrLabel(), "销毁");
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_TRUE(fade->isDispose());
    EXPECT_FALSE(spark->isDispose());
    clip->dispose();
    EXPECT_TRUE(spark->isDispose());
}

// The point 手 exists on frames 0 and 1 but not on 2. The effect takes position and rotation from
// the point of the frame shown, and with bindDispose set the missing point on frame 2 ends it.
TEST_F(EffectsTest, aBoundEffectFollowsItsPointAndEndsWhereThePointIsMissing) {
    pf::Value bound = pf::Value::object({{"bind", "手"}, {"bindDispose", true}, {"forceBind", true}});
    auto clip = play(library([&](KmcBuilder::Symbol& s) {
        s.effect(0, "", "spark", bound).bindPoint(0, "手", 10, 20).bindPoint(1, "手", 30, 25, 0.5);
    }));
    std::vector<KMovieClip*> made = effectsIn(*clip, "spark");
    ASSERT_EQ(made.size(), 1u);
    // Taken before the effect ends, since the raw pointer in made would dangle once the clip lets
    // go of it.
    std::shared_ptr<KMovieClip> fx = std::dynamic_pointer_cast<KMovieClip>(made[0]->sharedFromThis());
    EXPECT_EQ(clip->bindEffectCount(), 1u);
    EXPECT_EQ(fx->x(), 10);
    EXPECT_EQ(fx->y(), 20);
    frame();
    EXPECT_EQ(fx->x(), 30);
    EXPECT_EQ(fx->y(), 25);
    EXPECT_NEAR(fx->rotation(), 0.5, 1e-9);
    EXPECT_EQ(clip->getBindData("手", 1).get("x").toNumber(), 30);
    // A name with no point gives null, so a caller can ask without knowing which points a frame
    // has.
    EXPECT_TRUE(clip->getBindData("脚").isNull());
    frame();
    EXPECT_EQ(clip->bindEffectCount(), 0u);
    EXPECT_TRUE(fx->isDispose());
}

TEST_F(EffectsTest, anEffectBesideTheClipGoesIntoItsParentAndEndsAfterOnePass) {
    pf::Value p = pf::Value::object({{"x", 3}});
    auto clip = KMovieClip::create(library([&](KmcBuilder::Symbol& s) { s.effect(1, "", "spark", p); }));
    // Directs effects to the clip's parent. It is set before playback reaches frame 1, where the
    // effect is made.
    clip->isInEffectMC(false);
    holder->addChild(clip);
    clip->setX(100);
    clip->play();
    frame();
    std::vector<KMovieClip*> beside = effectsIn(*holder, "spark");
    ASSERT_EQ(beside.size(), 1u);
    std::shared_ptr<KMovieClip> fx = std::dynamic_pointer_cast<KMovieClip>(beside[0]->sharedFromThis());
    // In the parent's space: the clip's transform after the effect's own.
    EXPECT_EQ(fx->x(), 103);
    for (int i = 0; i < 6 && !fx->isDispose(); ++i) frame();
    EXPECT_TRUE(fx->isDispose());
    EXPECT_TRUE(effectsIn(*holder, "spark").empty());
}

// Walks through one alias from the first request to its removal. The order matters: the library
// file must exist before the alias is set, and the frame with the effect is shown after the
// library has loaded.
TEST_F(EffectsTest, globalEffectAliasesAndProperties) {
    KmcBuilder fx("hongguang");
    fx.symbol("spark").frames(2).layer({KmcBuilder::key("img_c").span(1)});
    writeApp("res/effect/hongguang.kmc", fx.bytes());
    auto clip = play(library([&](KmcBuilder::Symbol& s) { s.effect(1, "daoguang", "spark"); }));
    // The library isn't loaded yet, so the result has no name in str. After settle() the same call
    // returns hongguang at once.
    pf::Value result = clip->setGlobalEffect("刀光", pf::Value("红光"));
    EXPECT_TRUE(result.get("str").isNull());
    settle();
    pf::Value loaded = assets().getLibObj("hongguang");
    ASSERT_TRUE(loaded.isObject());
    EXPECT_EQ(clip->getGlobalEffect("刀光").toString(), "hongguang");
    EXPECT_EQ(clip->getAliasEffectLib("daoguang").toString(), "hongguang");
    EXPECT_EQ(clip->setGlobalEffect("刀光", pf::Value("红光")).get("str").toString(), "hongguang");
    runtime.advance(1);
    // Frame 1 names the library daoguang, which resolves through the alias, so the effect must
    // come from the loaded hongguang object. It also keeps in step with its parent's frames.
    clip->gotoAndStop(1);
    std::vector<KMovieClip*> made = effectsIn(*clip, "spark");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(strictEquals(made[0]->libObj(), loaded));
    EXPECT_TRUE(made[0]->isSyncParentFrame());
    EXPECT_EQ(clip->daoguangMcName, "spark");

    // The text is colour, alpha and blend mode split by bars, the colour in hexadecimal. With the
    // colour alone, as in 00FF00 below, alpha becomes 1 and the blend entry is absent; null
    // removes the whole property.
    clip->setGlobalEffectProperty("刀光", pf::Value("FF0000|0.5|add"));
    pf::Value prop = clip->getGlobalEffectProperty("刀光");
    EXPECT_EQ(prop.get("col").toNumber(), 0xFF0000);
    EXPECT_EQ(prop.get("al").toNumber(), 0.5);
    EXPECT_EQ(prop.get("b").toString(), "add");
    clip->setGlobalEffectProperty("刀光", pf::Value("00FF00"));
    EXPECT_EQ(clip->getGlobalEffectProperty("刀光").get("al").toNumber(), 1);
    EXPECT_FALSE(clip->getGlobalEffectProperty("刀光").has("b"));
    clip->setGlobalEffectProperty("刀光", pf::Value::null());
    EXPECT_TRUE(clip->getGlobalEffectProperty("刀光").isNull());

    EXPECT_FALSE(clip->isHiddenGlobalEffect("刀光"));
    clip->hiddenGlobalEffect("刀光", true);
    EXPECT_TRUE(clip->isHiddenGlobalEffect("刀光"));
    clip->setGlobalEffect("刀光", pf::Value::null());
    EXPECT_TRUE(clip->getGlobalEffect("刀光").isNull());
}

// A one-frame root shows its record again on each pass, which would pile up clips. The limit is
// 200 ms: the first pass comes too early and leaves one clip, the second is past it and adds
// another.
TEST_F(EffectsTest, aReCreateTimeLimitsHowOftenARecordMakesClips) {
    pf::Value p = pf::Value::object({{"reCreateTime", 200}, {"isInMC", false}});
    auto clip = play(library([&](KmcBuilder::Symbol& s) { s.effect(0, "", "spark", p); }, 1));
    // A one-frame symbol: shown again at every step it loops.
    std::size_t count = effectsIn(*clip, "spark").size();
    EXPECT_EQ(count, 1u);
    std::vector<std::size_t> seen;
    for (double at : {150.0, 100.0}) {
        runtime.advance(at);
        KSetTimeout::getInstance().advanceTime(at / 1000);
        // Gives the jump below a millisecond of its own, apart from the longer advance before it.
        runtime.advance(1);
        clip->gotoAndPlay(0);
        seen.push_back(effectsIn(*clip, "spark").size());
    }
    // Made at 0 and at 251, not at 151.
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2}));
}

// The trail starts at the clip's x 0 and covers the way it moves with tiles at multiples of addW,
// while a mask cuts the row at the exact distance.
TEST_F(EffectsTest, aTrailLaysTilesAtEveryStepOfItsSpacing) {
    pf::Value p = pf::Value::object({{"isFloor", true}, {"ftx", true}});
    auto clip = KMovieClip::create(library([&](KmcBuilder::Symbol& s) { s.effect(1, "", "spark", p); }));
    clip->isInEffectMC(false);
    holder->addChild(clip);
    std::shared_ptr<FollowTileX> trail;
    // The trail arrives as event data, and this listener puts it on display. The cast gives null
    // for another kind of object, which is then not added.
    clip->addEventListener(KMovieClip::EVENT_ADD_EFFECT_FLOOR, [&](pf::gpu::Event& e) {
        trail = std::dynamic_pointer_cast<FollowTileX>(e.data().asHost());
        if (trail) holder->addChild(trail);
    });
    clip->play();
    frame();
    ASSERT_TRUE(trail);
    ASSERT_EQ(clip->ftxCatch().size(), 1u);
    // Sets a round spacing before the clip first moves, so the expected tile positions don't
    // depend on the size of an image.
    trail->addW = 10;
    auto tileXs = [&] {
        std::vector<double> xs;
        for (const auto& t : trail->tiles()) xs.push_back(t->x());
        return xs;
    };
    clip->setX(35);
    frame(11);
    // For a move to 35 the last full step is 30, and tiles are laid from there back to 0. The move
    // to 52 appends 50, 40 and 30 after them, so the tile at 30 occurs twice.
    EXPECT_EQ(tileXs(), (std::vector<double>{30, 20, 10, 0}));
    EXPECT_EQ(trail->maskQ->localWidth(), 35);
    runtime.advance(30);
    clip->setX(52);
    frame(11);
    EXPECT_EQ(tileXs(), (std::vector<double>{30, 20, 10, 0, 50, 40, 30}));
    EXPECT_EQ(trail->maskQ->localWidth(), 52);
    // The owner's disposal ends the trail 500 ms later with a 1 s fade.
    clip->dispose();
    // Fourteen steps are 980 ms, less than the 1500 of delay and fade together, so the trail must
    // still exist. Forty more steps go well beyond that.
    for (int i = 0; i < 14; ++i) frame();
    EXPECT_FALSE(trail->isDispose);
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_TRUE(trail->isDispose);
}

// The offset comes from the record: x 4 and no y. Moving the clip to 50 puts the effect at 54, and
// y -10 is passed on as it is.
TEST_F(EffectsTest, aFollowEffectKeepsItsOffsetFromTheMovingClip) {
    pf::Value p = pf::Value::object({{"x", 4}, {"isFollow", true}, {"labelDispose", true}});
    auto clip = KMovieClip::create(library([&](KmcBuilder::Symbol& s) { s.effect(0, "", "ring", p); }));
    clip->isInEffectMC(false);
    holder->addChild(clip);
    runtime.advance(1);
    // create() composed frame 0 before the clip had a parent, so the frame is shown again now that
    // there is one to hold the effect.
    clip->gotoAndStop(0);
    std::vector<KMovieClip*> beside = effectsIn(*holder, "ring");
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_EQ(beside[0]->x(), 4);
    clip->setX(50);
    // No tick comes before this check: the effect has to move within setX itself.
    EXPECT_EQ(beside[0]->x(), 54);
    clip->setY(-10);
    EXPECT_EQ(beside[0]->y(), -10);
}

// Covers two particle records: one with split, whose emitter lives in the clip's parent, and one
// with a libName, whose particle system is a child of the clip. Both are found by their id.
TEST_F(EffectsTest, frameParticlesStartSplitIntoTheParentAndAreKeptById) {
    KmcBuilder b("lib");
    KmcBuilder::Symbol root = b.symbol("root").frames(2).frameTime(34).label("一", 0, 2).layer(
        {KmcBuilder::key("img_a").span(1)});
    // The lower and upper bound of each pair are equal, which leaves no range to choose from and
    // keeps the run repeatable.
    pf::Value entry = pf::Value::object({{"id", "火"},    {"split", true}, {"fld", true},  {"num", 2},
                                         {"textures", "img_a"}, {"xmin", 0}, {"xmax", 0}, {"ymin", 0},
                                         {"ymax", 0},    {"xnmin", 0},    {"xnmax", 0},  {"ynmin", 0},
                                         {"ynmax", 0},   {"fmin", 1},     {"fmax", 1},   {"gmin", 0},
                                         {"gmax", 0},    {"lmin", 9000},  {"lmax", 9000}, {"smin", 1},
                                         {"smax", 1},    {"rmin", 0},     {"rmax", 0},   {"rminadd", 0},
                                         {"rmaxadd", 0}, {"x", 3},        {"y", 0}});
    root.frameInfoEntry("peo", 0, entry);
    root.frameInfoEntry("peo2", 1, pf::Value::object({{"id", "烟"}, {"libName", "粒子_无"}, {"x", 6}}));
    auto clip = KMovieClip::create(load(b));
    runtime.advance(1);
    clip->gotoAndStop(0);
    // The clip joins its parent after frame 0 was shown, and the split emitter must still end up
    // in holder and not inside the clip.
    holder->addChild(clip);
    std::shared_ptr<KParticle> split = clip->getSplitParticle("火");
    ASSERT_TRUE(split);
    EXPECT_EQ(split->parent(), holder.get());
    EXPECT_EQ(split->numParticles(), 2);
    EXPECT_EQ(clip->getParticleByName("火"), split);
    // Shown again on the same label: the same emitter runs on unchanged.
    runtime.advance(1);
    clip->gotoAndStop(1);
    EXPECT_TRUE(dynamic_cast<KPDParticleSystem*>(clip->getChildByName("烟").get()));
    runtime.advance(1);
    clip->gotoAndStop(0);
    EXPECT_EQ(clip->getSplitParticle("火"), split);
    // The table could return the right emitter while a second one runs in the parent, so the
    // emitters in holder are counted as well.
    int emitters = 0;
    for (const auto& c : holder->children()) emitters += std::dynamic_pointer_cast<KParticle>(c) != nullptr;
    EXPECT_EQ(emitters, 1);
    // Disposed, it leaves the table.
    split->dispose();
    EXPECT_FALSE(clip->getSplitParticle("火"));
}

}  // namespace
