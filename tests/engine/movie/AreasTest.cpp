// Areas, paths and named positions of the shown frame, area child clips,
// relays of nested areas, and moving particles emitted by the clip's moves.
#include <gtest/gtest.h>

#include "MovieClipFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/movie/KParticle.h"
#include "engine/movie/LayerElements.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Stage.h"

namespace {

using pf::test::KmcBuilder;

class AreasTest : public MovieClipFixture {
protected:
    // The timer is disposed before the base fixture takes down the rest; the particle test drives
    // it by hand.
    void TearDown() override {
        KSetTimeout::dispose();
        MovieClipFixture::TearDown();
    }
    // Moves the clock on before the jump, so that no two jumps of a test happen at the same
    // moment.
    void stopAt(KMovieClip& clip, int frame) {
        runtime.advance(1);
        clip.gotoAndStop(frame);
    }
    // Turns a list of records into "id@x" texts in list order, which tells records of the same id
    // apart. Anything that is no array, null included, gives an empty list.
    std::vector<std::string> ids(const pf::Value& list) {
        std::vector<std::string> out;
        if (auto a = list.asArray())
            for (const pf::Value& r : a->items()) out.push_back(r.get("id").toString() + "@" + r.get("x").toString());
        return out;
    }
    pf::gpu::Stage stage{1280, 640};
};

// Two areas and two paths share a name, which shows which one each lookup picks: the list by name
// runs backwards, the area by id is the first of its name, and the path by id is the last.
TEST_F(AreasTest, theShownFrameAnswersAreaPathAndPositionQueries) {
    KmcBuilder b("lib");
    KmcBuilder::Symbol root = b.symbol("root").frames(3).layer({KmcBuilder::key("img_a").span(2)});
    root.area(0, "身体", 1, 0, 10, 10).area(0, "身体", 2, 0, 10, 10).area(0, "攻击", 3, 0, 5, 5);
    root.path(0, "线", pf::Value::object({{"n", 1}})).path(0, "线", pf::Value::object({{"n", 2}}));
    root.frameInfo(0).set("position", pf::Value(R"({"坐标点":{"x":10,"y":-40}})"));
    // Text that does not parse must lead to a null position on frame 1 and not to an error.
    root.frameInfo(1).set("position", pf::Value("not json"));
    pf::Value lib = load(b);
    auto clip = KMovieClip::create(lib);

    struct Query {
        std::string what;
        pf::Value got;
        std::vector<std::string> want;
    };
    for (const Query& q : {
             Query{"all", clip->getCurrArea(false), {"身体@1", "身体@2", "攻击@3"}},
             Query{"by name, the second first", clip->getCurrAreaByName("身体"), {"身体@2", "身体@1"}},
             Query{"absent name", clip->getCurrAreaByName("头"), {}},
         })
        EXPECT_EQ(ids(q.got), q.want) << q.what;
    EXPECT_EQ(clip->getCurrAreaById("身体").get("x").toNumber(), 1);
    EXPECT_TRUE(clip->getCurrAreaById("头").isNull());
    // Asked again without ids, which would turn null and an empty array into the same empty list.
    EXPECT_TRUE(clip->getCurrAreaByName("头").isNull());
    EXPECT_EQ(clip->getCurrPathById("线").get("n").toNumber(), 2);
    EXPECT_TRUE(clip->getCurrPathById("圈").isNull());
    EXPECT_EQ(clip->getCurrPaths().length(), 2u);

    // This first lookup on frame 0 parses the stored text; the point comes back as an object with
    // its own x and y.
    pf::Value point = clip->getCurrPositionByName("坐标点");
    EXPECT_EQ(point.get("x").toNumber(), 10);
    EXPECT_EQ(point.get("y").toNumber(), -40);
    // The text was replaced by the parsed object, for every clip of the symbol.
    EXPECT_TRUE(lib.get("mcObjs").get("root").get("frameInfo").get(pf::Value(0)).get("position").isObject());
    EXPECT_TRUE(clip->getCurrPositionByName("别处").isNull());

    stopAt(*clip, 1);
    EXPECT_TRUE(clip->getCurrPositionByName("坐标点").isNull());
    EXPECT_TRUE(clip->getCurrPaths().isNull());
    // Frames without areas: no list, while the last announced one stays.
    EXPECT_TRUE(clip->getCurrArea(false).isNull());
    // The three areas of frame 0 can still be read here, although the shown frame answers null.
    EXPECT_EQ(ids(clip->lastArea()).size(), 3u);
}

// With true, the lookup goes into nested clips and puts their areas before the clip's own. Each
// record is a copy with the owning clip added under km.
TEST_F(AreasTest, theCollectingLookupCopiesNestedAreasNamingTheirOwners) {
    KmcBuilder b("lib");
    b.symbol("inner").frames(1).layer({KmcBuilder::key("img_a")}).area(0, "内", 4, 0, 2, 2);
    b.symbol("root").frames(1).layer({KmcBuilder::key("inner")}).area(0, "外", 8, 0, 2, 2);
    pf::Value lib = load(b);
    auto clip = KMovieClip::create(lib);
    std::vector<std::string> relayed;
    // The event carries the announcing clip as its data. A payload of another type is recorded as
    // "?", so it shows up in the comparison instead of being lost.
    clip->addEventListener(KMovieClip::EVENT_EFFECT_AREA, [&](pf::gpu::Event& e) {
        auto* mc = dynamic_cast<KMovieClip*>(e.data().asHost().get());
        relayed.push_back(mc ? mc->mcName() : "?");
    });
    pf::Value all = clip->getCurrArea(true);
    ASSERT_EQ(ids(all), (std::vector<std::string>{"内@4", "外@8"}));
    auto inner = clip->layerObj()[0].mc;
    // Both sides are compared as pf::Host pointers, since the address of a base part may differ
    // from that of the whole object.
    EXPECT_EQ(all.asArray()->items()[0].get("km").asHost().get(), static_cast<pf::Host*>(inner.get()));
    EXPECT_EQ(all.asArray()->items()[1].get("km").asHost().get(), static_cast<pf::Host*>(clip.get()));
    // Writing to the collected record must not reach the library, whose area still has its x of 4.
    all.asArray()->items()[0].set("x", 99);
    EXPECT_EQ(lib.get("mcObjs").get("inner").get("areaObject").get(pf::Value(0)).get(pf::Value(0)).get("x").toNumber(),
              4);
    // The nested clip's next announcement reaches the clip as a relay.
    runtime.advance(1);
    clip->nextFrame();
    // One entry for the whole test, and it names the nested clip, not the outer one that was
    // listened to.
    EXPECT_EQ(relayed, (std::vector<std::string>{"inner"}));
}

// The area is 101 × 80 at (100, 50). The 8-pixel clip is scaled by 101 / 8 to its width and stands
// at the bottom centre: 100 + 50.5 is cut to 150, and 50 + 80 = 130.
TEST_F(AreasTest, spineAreasBecomeChildClipsStandingOnTheAreasBottomCentre) {
    KmcBuilder b("lib");
    b.symbol("N").frames(1).layer({KmcBuilder::key("img_a")});
    KmcBuilder::Symbol root = b.symbol("root").frames(3).layer({KmcBuilder::key("img_b").span(2)});
    root.area(0, "spine_N", 100, 50, 101, 80, 1).area(0, "lib:no_such_N", 0, 0, 16, 8);
    pf::Value lib = load(b);
    KMovieClip::registerClass();
    KMovieClip::Options o;
    o.isInSkeleton = true;
    auto clip = KMovieClip::create(lib, "root", 1, o);
    // The area's record in the library serves as the key for asking the clip for its display.
    pf::Value area = lib.get("mcObjs").get("root").get("areaObject").get(pf::Value(0)).get(pf::Value(0));
    std::shared_ptr<pf::gpu::DisplayObject> d = clip->areaDisplay(area);
    ASSERT_TRUE(d);
    auto* mc = dynamic_cast<KMovieClip*>(d.get());
    ASSERT_TRUE(mc);
    EXPECT_EQ(mc->mcName(), "N");
    // The child carries the area's full name, while its symbol is the part N. The rebuild below
    // goes by the area name.
    EXPECT_EQ(d->name(), "spine_N");
    EXPECT_DOUBLE_EQ(d->scaleX(), 101.0 / 8);
    EXPECT_EQ(d->x(), 150);
    EXPECT_EQ(d->y(), 130);
    // "lib:" with a library that is not loaded: the clip's own library.
    pf::Value other = lib.get("mcObjs").get("root").get("areaObject").get(pf::Value(0)).get(pf::Value(1));
    ASSERT_TRUE(clip->areaDisplay(other));
    EXPECT_EQ(dynamic_cast<KMovieClip*>(clip->areaDisplay(other).get())->mcName(), "N");
    // One display for the whole span, and after it.
    stopAt(*clip, 1);
    stopAt(*clip, 2);
    // Comparing the pointers shows that the display was kept over the frames and not made again
    // with equal values.
    EXPECT_EQ(clip->areaDisplay(area), d);
    // Rebuilt by name while the area is in the current list.
    stopAt(*clip, 0);
    clip->flushAreaMovieClip("spine_N");
    // The old clip is disposed but still held by d, so mc may be asked and the next comparison
    // cannot meet a reused address.
    EXPECT_TRUE(mc->isDispose());
    ASSERT_TRUE(clip->areaDisplay(area));
    EXPECT_NE(clip->areaDisplay(area), d);
}

// The engine's helper rebuilds the area clips of every engine clip of a
// tree, however deep; a null tree is nothing.
TEST_F(AreasTest, theHelperRebuildsTheAreaClipsOfEveryClipInATree) {
    KmcBuilder b("lib");
    b.symbol("N").frames(1).layer({KmcBuilder::key("img_a")});
    b.symbol("root").frames(1).layer({KmcBuilder::key("img_b")}).area(0, "spine_N", 0, 0, 8, 8);
    pf::Value lib = load(b);
    KMovieClip::registerClass();
    KMovieClip::Options o;
    o.isInSkeleton = true;
    // One clip hangs directly in outer and the other a level deeper in holder, so the helper has
    // to descend through plain sprites.
    auto outer = std::make_shared<pf::gpu::Sprite>();
    auto holder = std::make_shared<pf::gpu::Sprite>();
    outer->addChild(holder);
    std::vector<std::shared_ptr<KMovieClip>> clips = {KMovieClip::create(lib, "root", 1, o),
                                                      KMovieClip::create(lib, "root", 1, o)};
    outer->addChild(clips[0]);
    holder->addChild(clips[1]);
    pf::Value area = lib.get("mcObjs").get("root").get("areaObject").get(pf::Value(0)).get(pf::Value(0));
    // Holding the old displays keeps them alive after their disposal, so their state can be read
    // and their addresses are not given to the new ones.
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> before;
    for (auto& c : clips) {
        before.push_back(c->areaDisplay(area));
        ASSERT_TRUE(before.back());
    }
    Util::flushAreaMovieClip(nullptr, "spine_N");
    // A name that fits no area must leave both displays in place.
    Util::flushAreaMovieClip(outer.get(), "other");
    for (std::size_t i = 0; i < clips.size(); ++i) EXPECT_EQ(clips[i]->areaDisplay(area), before[i]);
    Util::flushAreaMovieClip(outer.get(), "spine_N");
    for (std::size_t i = 0; i < clips.size(); ++i) {
        EXPECT_TRUE(dynamic_cast<KMovieClip*>(before[i].get())->isDispose());
        ASSERT_TRUE(clips[i]->areaDisplay(area));
        EXPECT_NE(clips[i]->areaDisplay(area), before[i]);
    }
}

// The search enters clips nested in clips and looks at frames that are not shown. The answer pairs
// the point, under o, with the clip that owns it, under dc.
TEST_F(AreasTest, aNamedPointIsFoundInAnyFrameOfAnyClipOfATree) {
    KmcBuilder b("lib");
    KmcBuilder::Symbol inner = b.symbol("inner").frames(3).layer({KmcBuilder::key("img_a").span(2)});
    inner.frameInfo(2).set("position", pf::Value(R"({"手":{"x":4,"y":5}})"));
    b.symbol("root").frames(1).layer({KmcBuilder::key("inner")});
    b.symbol("other").frames(1).layer({KmcBuilder::key("img_a")});
    pf::Value lib = load(b);
    auto holder = std::make_shared<pf::gpu::Sprite>();
    auto root = KMovieClip::create(lib);
    holder->addChild(root);
    holder->addChild(KMovieClip::create(lib, "other"));

    pf::Value found = Util::getPointByName(holder.get(), "手");
    ASSERT_TRUE(found.isObject());
    EXPECT_EQ(found.get("o").get("x").toNumber(), 4);  // frame 2's, though frame 0 shows
    // The owner is the nested clip whose symbol stores the point, not the root clip around it.
    EXPECT_EQ(found.get("dc").asHost().get(), root->getChildAt(0).get());
    // A whole tree without the name, and no tree at all, both answer null.
    EXPECT_TRUE(Util::getPointByName(holder.get(), "脚").isNull());
    EXPECT_TRUE(Util::getPointByName(nullptr, "手").isNull());
}

// The five commands use ten numbers, two each, and run through (0, 0), (20, 0), (20, 10) and (0,
// 10) back to the start, so the bounds must be 20 × 10.
TEST_F(AreasTest, aDrawingListDrawsIntoANewOrTheGivenShape) {
    const pf::Value square = pf::Value::array(
        {pf::Value::object({{"colors", pf::Value::array({0xFF0000, 0x00FF00})}, {"alphas", pf::Value::array({1, 1})}}),
         pf::Value::object({{"commands", pf::Value::array({1, 2, 2, 2, 2})},
                            {"data", pf::Value::array({0, 0, 20, 0, 20, 10, 0, 10, 0, 0})}}),
         pf::Value("ef")});
    std::shared_ptr<KShap> made = Util::getDrawCanvas(square);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getBounds(made.get()).width, 20);
    EXPECT_EQ(made->getBounds(made.get()).height, 10);
    auto given = std::make_shared<KShap>();
    // A shape passed in is drawn into and returned itself, so the caller gets no second object to
    // dispose.
    EXPECT_EQ(Util::getDrawCanvas(square, given), given);
    EXPECT_EQ(given->getBounds(given.get()).width, 20);
    made->dispose();
    given->dispose();
}

// The clip moves 20 times in 100 ms, but a batch may start at most every 30 ms. With one particle
// to a batch that leaves 3 or 4 particles instead of 20.
TEST_F(AreasTest, movesEmitMovingParticlesAtMostOnceEvery30Ms) {
    KmcBuilder b("lib");
    KmcBuilder::Symbol root = b.symbol("root").frames(1).layer({KmcBuilder::key("img_a")});
    // Every minimum equals its maximum, so no random spread can disturb the order of positions
    // checked below.
    pf::Value entry = pf::Value::object({{"id", "尘"},   {"fmove", true}, {"num", 1},  {"textures", "img_a"},
                                         {"xmin", 0},    {"xmax", 0},     {"ymin", 0}, {"ymax", 0},
                                         {"xnmin", 0},   {"xnmax", 0},    {"ynmin", 0}, {"ynmax", 0},
                                         {"fmin", 1},    {"fmax", 1},     {"gmin", 0}, {"gmax", 0},
                                         {"lmin", 5000}, {"lmax", 5000},  {"smin", 1}, {"smax", 1},
                                         {"rmin", 0},    {"rmax", 0},     {"rminadd", 0}, {"rmaxadd", 0},
                                         {"x", 0},       {"y", 0}});
    root.frameInfoEntry("peo", 0, entry);
    pf::Value lib = load(b);
    auto holder = std::make_shared<pf::gpu::Sprite>();
    // The emitters turn up among the children of the clip's parent, so both clips are placed in
    // one holder where they can be counted.
    stage.addChild(holder);
    auto one = KMovieClip::create(lib);
    auto two = KMovieClip::create(lib);
    holder->addChild(one);
    holder->addChild(two);
    EXPECT_EQ(one->movePeoCount(), 1u);
    // Every 5 ms for 100 ms: batches at most every 30 ms.
    for (int k = 1; k <= 20; ++k) {
        runtime.advance(5);
        // The timer counts in seconds and the runtime in milliseconds; both have to move by the
        // same 5 ms.
        KSetTimeout::getInstance().advanceTime(0.005);
        one->setX(k * 3);
    }
    // A last 20 ms without a move give a flush that is still waiting the time to run.
    runtime.advance(20);
    KSetTimeout::getInstance().advanceTime(0.02);
    std::vector<std::shared_ptr<KParticle>> emitters;
    for (const auto& child : holder->children())
        if (auto e = std::dynamic_pointer_cast<KParticle>(child)) emitters.push_back(e);
    // All batches of one clip go into a single emitter, which is named after the entry's id with a
    // suffix.
    ASSERT_EQ(emitters.size(), 1u);
    EXPECT_TRUE(emitters[0]->name().starts_with("尘_"));
    EXPECT_GE(emitters[0]->numParticles(), 3);
    EXPECT_LE(emitters[0]->numParticles(), 4);
    // Each batch starts where the clip was when the flush ran.
    for (int i = 0; i + 1 < emitters[0]->numParticles(); ++i)
        EXPECT_LT(emitters[0]->particleImage(i)->x(), emitters[0]->particleImage(i + 1)->x());
    // The other clip of the symbol emits through its own emitter.
    runtime.advance(40);
    two->setX(7);
    runtime.advance(20);
    // Makes up the 40 + 20 ms the runtime has moved since the timer was last advanced.
    KSetTimeout::getInstance().advanceTime(0.06);
    int count = 0;
    for (const auto& child : holder->children())
        if (std::dynamic_pointer_cast<KParticle>(child)) ++count;
    EXPECT_EQ(count, 2);
    // A move to the same x schedules nothing; cancelling stops emission.
    const int before = emitters[0]->numParticles();
    // Cancelling by id leaves the entry counted. After the call without an id, what is checked is
    // that a further move adds no particle.
    one->cancelMoveParticle(std::string("尘"));
    EXPECT_EQ(one->movePeoCount(), 1u);
    one->cancelMoveParticle();
    // More than 30 ms pass before the move, so the limit on batches cannot be what holds the
    // emission back.
    runtime.advance(40);
    one->setX(500);
    runtime.advance(20);
    KSetTimeout::getInstance().advanceTime(0.06);
    EXPECT_EQ(emitters[0]->numParticles(), before);
}

}  // namespace
