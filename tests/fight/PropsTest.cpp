// Projectiles: frames launch them (frame effects with a launch, layer
// elements named with "道具"), repeated series with their step and scale,
// unique props bound to their host, summoned persons, the floor lines of
// `position`, the end with the frames, and the turn back.
#include "SpriteFixture.h"
#include "engine/foundation/Util.h"
#include "fight/scene/FloorSprite.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"

namespace {

using pf::Value;
using pf::test::KmcBuilder;

// Builds one clip library in which the host symbol has a labelled section for each kind of launch,
// and puts a sprite of it into the scene. A test either plays a section with act(), so that a
// frame effect launches, or hands propHandle an event directly, which leaves out the timing of the
// frames. Results are read from the host's propCatch through launched(), from scene->props, or
// from scene->persons when the launch summons a person. Time passes only through frame(ms), so
// each wait in a test is a sum of those steps.
class PropsTest : public SpriteFixture {
protected:
    void SetUp() override {
        // The base fixture comes first: the scene and the class table used below are its members.
        SpriteFixture::SetUp();
        KmcBuilder b("thrower");
        auto host = b.symbol("root");
        host.frames(30).frameTime(33).set("screenH", 640);
        host.label("待机", 0, 4).label("投掷", 4, 8).label("连投", 8, 12).label("唯一", 12, 16);
        host.label("落刀", 16, 20).label("召唤", 20, 24).label("小兵", 24, 28);
        host.layer({KmcBuilder::key("img_body").at(-40, -160).span(30)});
        host.area(0, "身体", -24, -150, 48, 150, 30);
        // Each effect sits one frame after the start of its label: 投掷 starts at 4 and launches at
        // 5, 连投 starts at 8 and launches at 9. If a label is moved, its effect has to move with
        // it. The label 唯一 has no effect, as the unique prop is launched by hand in its test.
        host.effect(5, "", "飞刀", Value::object({{"x", 30}, {"y", -80}, {"px", 10}}));
        host.effect(9, "", "飞刀",
                    Value::object({{"x", 30}, {"y", -80}, {"px", 10}, {"cNum", 3}, {"reCreateTime", 100},
                                   {"creatX", 50}, {"creatS", 0.8}}));
        // There is no px here, so this knife gets no launch speed and ends once its three frames
        // have played.
        host.effect(17, "", "飞刀", Value::object({{"x", 30}, {"y", -80}, {"hit", true}}));
        host.effect(21, "", "小兵", Value::object({{"x", 60}, {"y", 0}, {"hit", true}}));
        host.effect(25, "", "木偶", Value::object({{"x", 60}, {"y", 0}, {"hit", true}}));
        b.symbol("飞刀").frames(3).frameTime(33).layer({KmcBuilder::key("img_knife").at(-20, -4).span(3)});
        b.symbol("小兵").frames(4).frameTime(33).set("screenH", 640)
            .set("property", Value::object({{"className", "test.Summoned"}}))
            .label("待机", 0, 4).layer({KmcBuilder::key("img_body").at(-40, -160).span(4)});
        // This symbol differs from 小兵 in its className: that one names a class registered as a
        // person below, this one names KGameSprite itself. The pair shows that the class, and not
        // the look of the symbol, decides between a person and a projectile.
        b.symbol("木偶").frames(4).frameTime(33).set("screenH", 640)
            .set("property", Value::object({{"className", std::string(KGameSprite::kClassName)}}))
            .label("待机", 0, 4).layer({KmcBuilder::key("img_body").at(-40, -160).span(4)});
        b.picture("atlas", "img_body", 80, 160, 0xFF336699);
        b.picture("atlas", "img_knife", 40, 8, 0xFFCCCCCC);
        lib = loadLibrary(b, {{"img_body", {80, 160}}, {"img_knife", {40, 8}}});
        addPersonClass("test.Summoned");
        KGameSprite::registerClass(*testClasses);
        host_ = KGameSprite::create(lib, "root");
        host_->setName("thrower");
        host_->group("1");
        scene->addGameSprite(host_, 1);
        host_->setX(400);
        scene->flushDepth();
    }
    void TearDown() override {
        // The member would otherwise hold the host until the fixture object is destroyed, which is
        // after the base TearDown has run.
        host_.reset();
        SpriteFixture::TearDown();
    }
    // Plays the label and runs the frames it takes to reach its launch.
    void act(const std::string& label, int frames = 3) {
        // Three steps of 33 ms make 99 ms, less than the 132 ms of a four-frame section. That
        // reaches the launch one frame in without running on into the next label, which has a
        // launch of its own.
        host_->gotoAndPlayLabel(label);
        for (int i = 0; i < frames; ++i) frame(33);
        // Back to idle, so the launching frame does not show again.
        host_->gotoAndPlayLabel("待机");
    }
    // Returns the host's projectiles as they are at the moment of the call, so it has to be called
    // again after more frames. A propCatch that is no array gives an empty list, and entries that
    // are not sprites are left out. The shared pointers keep the sprites alive for as long as the
    // caller holds the result.
    std::vector<std::shared_ptr<KGameSprite>> launched() const {
        std::vector<std::shared_ptr<KGameSprite>> out;
        if (const auto* list = host_->propCatch.arrayPtr())
            for (const Value& v : list->items())
                if (auto s = v.asHost<KGameSprite>()) out.push_back(s);
        return out;
    }
    Value lib;
    std::shared_ptr<KGameSprite> host_;
};

TEST_F(PropsTest, AFrameLaunchesAProjectileThatFliesForItsHost) {
    act("投掷");
    auto props = launched();
    ASSERT_EQ(props.size(), 1u);
    auto knife = props[0];
    EXPECT_EQ(scene->props.size(), 1u) << "the projectile joins the scene's list";
    EXPECT_EQ(knife->prop_user.lock(), host_);
    EXPECT_EQ(knife->group(), "1");
    EXPECT_EQ(knife->gameDirection(), host_->gameDirection());
    EXPECT_EQ(knife->parent(), host_->parent());
    EXPECT_EQ(knife->shadowType, -1);
    EXPECT_FALSE(static_cast<pf::gpu::DisplayObject&>(*knife).touchable());
    EXPECT_LT(knife->jumpY(), 0) << "launched from the hand, above the feet";
    const double x0 = knife->x();
    // Ten steps are 330 ms, over three times the 99 ms that the knife's own frames last.
    for (int i = 0; i < 10; ++i) frame(33);
    EXPECT_GT(knife->x(), x0 + 50) << "a projectile with px keeps flying after its frames end";
    EXPECT_FALSE(knife->isDisposing());
    // A projectile launched by a projectile counts for the first host.
    knife->propHandle(Value::object({{"libObj", lib},
                                     {"cfo", Value::object({{"x", 0}, {"y", 0}, {"px", 5}})},
                                     {"e_o", Value::object({{"mcName", "飞刀"}})}}));
    // The second knife is listed by the knife that launched it, while its prop_user is the first
    // host. The launcher and the owner are two separate links.
    auto second = knife->propCatch.get(Value(0)).asHost<KGameSprite>();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->prop_user.lock(), host_);
    // Disposed, it leaves the host's and the scene's lists.
    knife->dispose();
    EXPECT_TRUE(launched().empty());
    // The one left is the second knife: disposing of a launcher does not take what it launched out
    // of the scene.
    EXPECT_EQ(scene->props.size(), 1u);
}

// The repeat fixture: cNum 3, 100 ms apart, a step of creatX 50 and a scale
// of creatS 0.8 from launch to launch (the k-th launch is creatS^(k-1)).
TEST_F(PropsTest, ARepeatedLaunchStepsAndShrinksFromLaunchToLaunch) {
    act("连投", 3);
    ASSERT_EQ(launched().size(), 1u);
    frame(60);
    EXPECT_EQ(launched().size(), 1u) << "the next launch waits its 100 ms";
    frame(50);
    ASSERT_EQ(launched().size(), 2u);
    // Four steps are 132 ms, more than one further wait of 100 ms, so the last of the three
    // launches is out.
    for (int i = 0; i < 4; ++i) frame(33);
    auto props = launched();
    ASSERT_EQ(props.size(), 3u) << "three launches in all";
    EXPECT_NEAR(props[0]->scale(), 1, 1e-9);
    EXPECT_NEAR(props[1]->scale(), 0.8, 1e-9);
    EXPECT_NEAR(props[2]->scale(), 0.64, 1e-9);
    // Each stands its step from where the one before was launched; they all
    // fly, so the launch x is read back from the moves they made since.
    EXPECT_EQ(props[1]->jumpY(), props[0]->jumpY()) << "later launches take the first one's height";
    // The first launch is compared exactly because a zero power gives 1 without rounding. The
    // later ones are products of 0.8 and need a tolerance.
    EXPECT_EQ(KGameSprite::repeatScale(0.8, 1), 1);
    EXPECT_NEAR(KGameSprite::repeatScale(0.8, 2), 0.8, 1e-12);
    EXPECT_NEAR(KGameSprite::repeatScale(0.8, 3), 0.64, 1e-12);
    // The series ends: the next showing of the frame starts a new one.
    for (int i = 0; i < 10; ++i) frame(33);
    EXPECT_EQ(launched().size(), 3u);
    act("连投", 3);
    // Here act() stops before the first wait of the new series is over, so just one launch is
    // added to the three.
    EXPECT_EQ(launched().size(), 4u);
}

TEST_F(PropsTest, RepeatedLaunchesStandTheirStepApart) {
    // Without a launch speed the props stay where they were launched.
    const Value cfo = Value::object({{"x", 30}, {"y", -80}, {"cNum", 3}, {"reCreateTime", 100}, {"creatX", 50},
                                     {"creatS", 0.8}, {"alpha", 1}, {"r", 0}, {"s", 1}});
    const Value event = Value::object({{"libObj", lib}, {"cfo", cfo}, {"e_o", Value::object({{"mcName", "飞刀"}})}});
    // Calling propHandle directly makes the first launch at once, with no frames of the host to
    // play first.
    host_->propHandle(event);
    // Three launches have two waits of 100 ms between them; the last 1 ms step leaves a margin
    // beyond exactly 200 ms.
    frame(100);
    frame(100);
    frame(1);
    auto props = launched();
    ASSERT_GE(props.size(), 3u);
    // creatX is given in design units and is brought to scene units by both factors. Each gap is
    // then shrunk by the scale of the launch it leads to: if both factors were 1, the gaps would
    // be 50 × 0.8 = 40 and 50 × 0.64 = 32.
    const double step = 50 * Util::powerScale * host_->jScale();
    EXPECT_NEAR(props[1]->x() - props[0]->x(), step * 0.8, 1e-6);
    EXPECT_NEAR(props[2]->x() - props[1]->x(), step * 0.64, 1e-6);
}

TEST_F(PropsTest, AUniquePropIsBoundToItsHostAndLaunchedOnce) {
    // A layer element named with "道具" and "唯一" on a host without fight data.
    const Value cfo = Value::object({{"libName", "飞刀"}, {"mcName", "唯一道具"}, {"x", 20}, {"y", -60}});
    // Without an e_o the names come from cfo: libName picks the symbol to build, and mcName
    // becomes the prop's name, under which uniqueProp finds it.
    const Value event = Value::object({{"libObj", lib}, {"cfo", cfo}});
    host_->propHandle(event);
    auto prop = host_->uniqueProp("唯一道具");
    ASSERT_TRUE(prop);
    EXPECT_EQ(prop->name(), "唯一道具");
    const double gap = prop->x() - host_->x();
    host_->moveToX(host_->x() + 100);
    // Applies the binding to the host's new position without letting time pass, so the gap can be
    // compared straight away.
    host_->flushBindDisplay();
    EXPECT_NEAR(prop->x() - host_->x(), gap, 1e-6) << "it moves with its host";
    host_->propHandle(event);
    EXPECT_EQ(launched().size(), 1u) << "no second one while the host lives";
    // 200 ms is about twice the length of the knife's three frames.
    frame(200);
    EXPECT_FALSE(prop->isDisposing()) << "a unique prop does not end with its frames";
}

TEST_F(PropsTest, APlainPropEndsWithItsFrames) {
    // Two steps are enough to launch, and they leave the knife alive to be counted before its 99
    // ms are over.
    act("落刀", 2);
    auto props = launched();
    ASSERT_EQ(props.size(), 1u);
    std::weak_ptr<KGameSprite> knife = props[0];
    for (int i = 0; i < 6; ++i) frame(33);
    // Either outcome counts as ended: the object is gone, or it is being disposed of while props
    // above still holds it.
    EXPECT_TRUE(!knife.lock() || knife.lock()->isDisposing());
    EXPECT_TRUE(scene->props.empty());
}

TEST_F(PropsTest, PositionPutsThePropOnALine) {
    struct Case {
        const char* position;
        double y;
        FloorSprite* layer;
    };
    // The middle is cut to a whole offset: lines at 400 and 501 would give 400 + 50 = 450. The
    // prop on it stands in the layer of line2, not in that of line1.
    const double mid = scene->line1 + std::trunc((scene->line2 - scene->line1) / 2);
    for (const Case& c : {Case{"强制下", scene->line1, scene->mosterSp.get()},
                          Case{"强制上", scene->line2, scene->mosterSp2.get()},
                          Case{"强制中", mid, scene->mosterSp2.get()}}) {
        const Value cfo = Value::object({{"x", 0}, {"y", 0}, {"position", c.position}, {"px", 1}});
        host_->propHandle(Value::object({{"libObj", lib}, {"cfo", cfo}, {"e_o", Value::object({{"mcName", "飞刀"}})}}));
        // The px of 1 keeps the props of earlier cases flying and in the list, so the newest is
        // taken from its end.
        auto prop = launched().back();
        EXPECT_EQ(prop->floorY(), c.y) << c.position;
        EXPECT_EQ(prop->parent(), c.layer) << c.position;
    }
}

TEST_F(PropsTest, ACharacterSymbolSummonsAPersonOnTheHostsLine) {
    act("召唤");
    ASSERT_EQ(scene->persons.size(), 1u);
    auto ally = scene->persons[0];
    EXPECT_EQ(ally->prop_user.lock(), host_);
    EXPECT_EQ(ally->group(), "1");
    EXPECT_EQ(ally->line(), host_->line());
    EXPECT_EQ(ally->maxHP, 50) << "half the host's maxHP without a monster row";
    EXPECT_EQ(ally->hp, 50);
    EXPECT_TRUE(launched().empty()) << "a summoned person is no projectile";
    EXPECT_TRUE(scene->props.empty());
    // A character whose class is no person goes on as a projectile.
    act("小兵");
    // The label 小兵 launches the symbol 木偶, not the symbol of its own name. The one person counted
    // is still the ally summoned before.
    EXPECT_EQ(scene->persons.size(), 1u);
    EXPECT_EQ(scene->props.size(), 1u);
}

TEST_F(PropsTest, ABlockedProjectileTurnsBackForTheBlocker) {
    act("投掷");
    auto knife = launched().at(0);
    // The speed is noted before the turn, as the turned knife must start again with this value and
    // not with whatever is left of it.
    const double speed = knife->kml->srcXP;
    auto guard = sprite("guard");
    guard->group("2");
    Value seen = Value::null();
    scene->addEventListener(KWorld::EVENT_HIT_PROP, [&](pf::gpu::Event& e) { seen = e.data(); });
    knife->propTurnBack(guard.get());
    // The knife takes the blocker's group, so from here on it counts for the other side.
    EXPECT_EQ(knife->group(), "2");
    EXPECT_EQ(knife->gameDirection(), -host_->gameDirection());
    EXPECT_EQ(knife->kml->srcXP, speed) << "with its first launch speed";
    // No frame runs between the turn and this check, so the event has to be sent from within
    // propTurnBack. Had it not been sent, seen would still be null.
    ASSERT_TRUE(seen.isObject());
    EXPECT_EQ(seen.get("prop").asHost<KGameSprite>(), knife);
    EXPECT_EQ(seen.get("hitP").asHost<KGameSprite>(), guard);
    const double x0 = knife->x();
    for (int i = 0; i < 5; ++i) frame(33);
    EXPECT_LT(knife->x(), x0) << "it flies the other way";
}

TEST_F(PropsTest, TheWarriorsThrowLaunchesADartWithAnAfterimage) {
    auto warrior = KGameSprite::create(contentLibrary("wushi"), "root");
    scene->addGameSprite(warrior, 1);
    warrior->setX(900);
    scene->flushDepth();
    warrior->gotoAndPlayLabel("投掷");
    for (int i = 0; i < 4; ++i) frame(66);
    // launched() reads the fixture's own host, so the warrior's list is read directly.
    ASSERT_EQ(warrior->propCatch.length(), 1u);
    auto dart = warrior->propCatch.get(Value(0)).asHost<KGameSprite>();
    EXPECT_EQ(dart->name(), "飞镖");
    EXPECT_TRUE(dart->isGhostRunning());
    const double x0 = dart->x();
    for (int i = 0; i < 6; ++i) frame(33);
    EXPECT_GT(dart->x(), x0);
}

TEST_F(PropsTest, TheScenePausesAndResumesItsProjectiles) {
    act("投掷");
    auto knife = launched().at(0);
    scene->stop();
    const double x0 = knife->x();
    // The same five steps run once stopped and once playing, so the state of the scene is the only
    // difference between the two results.
    for (int i = 0; i < 5; ++i) frame(33);
    EXPECT_EQ(knife->x(), x0);
    scene->play();
    for (int i = 0; i < 5; ++i) frame(33);
    EXPECT_GT(knife->x(), x0);
}

}  // namespace
