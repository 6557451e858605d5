// Sprites in the scene: joining on the two walking lines, the depth order
// and its debounced refresh, the look-ups, the area-check interval, the
// class factory by name, the content pack's sprite, and the teardown with
// sprites still listening.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SpriteFixture.h"
#include "engine/foundation/Util.h"
#include "engine/movie/ExecKScript.h"
#include "fight/FightHooks.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorldContent.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Quad.h"

namespace {

using pf::Value;

class SceneSpritesTest : public SpriteFixture {
protected:
    int indexIn(FloorSprite& layer, const std::shared_ptr<KGameSprite>& s) { return layer.getChildIndex(s.get()); }
    // Counts depth refreshes through the scene's own event. The counter lives on the heap and is
    // shared by the listener and flushes_, so the listener owns what it writes to. flushes_ is
    // null until this has run, so a test calls it before reading *flushes_; the count is read
    // there and not from the returned 0.
    int countFlushes() {
        auto n = std::make_shared<int>(0);
        scene->addEventListener(KWorld::EVENT_FLUSH_DEPTH, [n](pf::gpu::Event&) { ++*n; });
        flushes_ = n;
        return 0;
    }
    std::shared_ptr<int> flushes_;
};

TEST_F(SceneSpritesTest, spritesStandOnTheirLineAndAreDrawnInDepthOrder) {
    EXPECT_EQ(scene->line1, 600);
    EXPECT_EQ(scene->line2, 400);
    auto a = sprite("a"), b = sprite("b"), c = sprite("c"), back = sprite("back"), odd = sprite("odd");
    // b joins before a on purpose: default depths are handed out in order of joining, so b gets 1
    // and a gets 2, whatever their names or the order in which they were made.
    scene->addGameSprite(b);
    scene->addGameSprite(a);
    scene->addGameSprite(back, 2);
    scene->addGameSprite(odd, 3);
    EXPECT_EQ(b->floorY(), 600);
    EXPECT_EQ(back->floorY(), 400);
    EXPECT_EQ(odd->floorY(), 400);
    EXPECT_EQ(b->defaultDepth, 1);
    EXPECT_EQ(a->defaultDepth, 2);
    EXPECT_EQ(back->defaultDepth, 1);
    EXPECT_EQ(odd->defaultDepth, 1) << "ranked among the sprites of its own number";
    EXPECT_FALSE(a->parent()) << "a sprite reaches its layer at the next refresh";
    // Something a script put in the line layer stays above the sprites.
    auto note = std::make_shared<pf::gpu::Quad>(4, 4, 0xFF0000);
    // The quad goes in before the first refresh, so the sprites enter a layer that already has a
    // child. The refresh has to slot them in below it instead of appending them.
    scene->mosterSp->addChild(note);
    scene->flushDepth();
    FloorSprite& front = *scene->mosterSp;
    // A higher child index is drawn later and so covers the lower ones; this is how the index
    // comparisons here read as front and back.
    EXPECT_LT(indexIn(front, b), indexIn(front, a)) << "equal y: the one that joined later is in front";
    EXPECT_GT(front.getChildIndex(note.get()), indexIn(front, a));
    EXPECT_EQ(back->parent(), scene->mosterSp2.get());
    EXPECT_EQ(odd->parent(), scene->mosterSp2.get());

    // A sprite lower on the screen is drawn in front, whatever the order of joining.
    b->setFloorY(620);
    scene->flushDepth();
    EXPECT_GT(indexIn(front, b), indexIn(front, a));
    // The list runs opposite to the child indices: b at 620 comes first in worldSprites but has a
    // higher index than a at 600.
    EXPECT_EQ(scene->worldSprites.front(), b) << "the list is in depth order, greatest y first";
    scene->addGameSprite(c);
    // b and a still hold 1 and 2 after the refreshes, so the third sprite of the line gets 3.
    // Swapping places on the screen does not renumber anybody.
    EXPECT_EQ(c->defaultDepth, 3);

    // A line that was emptied starts again at 1.
    scene->removeGameSprite(back.get());
    scene->removeGameSprite(odd.get());
    auto again = sprite();
    scene->addGameSprite(again, 2);
    EXPECT_EQ(again->defaultDepth, 1);
}

TEST_F(SceneSpritesTest, lineRulesOfTheSceneDecideWhereAPersonStands) {
    auto p = sprite();
    // Without jump lines the line asked for does not count: p asks for 2, gets 1 and stands at
    // scene->line instead of line1 or line2.
    scene->isJumpLine = false;
    scene->addPerson(p, 2);
    EXPECT_EQ(p->line(), 1);
    EXPECT_EQ(p->floorY(), scene->line);
    scene->isJumpLine = true;
    // With jump lines on, forceLine outranks the argument: q asks for 1 and is put on 2.
    KWorld::forceLine = 2;
    auto q = sprite();
    scene->addPerson(q, 1);
    EXPECT_EQ(q->line(), 2);
    EXPECT_EQ(q->floorY(), scene->line2);
}

TEST_F(SceneSpritesTest, delayedRefreshesAreCoalescedAndAnImmediateOneOvertakesThem) {
    // The listener is attached before the first sprite joins, so a refresh caused by the joining
    // itself would show up in the count.
    countFlushes();
    auto a = sprite();
    scene->addGameSprite(a, 1, false);
    scene->flushDepth(100);
    frame(60);
    // The second request comes at 60 ms and must not push the deadline back. The checks at 90 ms
    // (none yet) and 110 ms (one) would fail if it did, because the refresh would then be due at
    // 160 ms.
    scene->flushDepth(100);
    EXPECT_TRUE(scene->isFlushDepthPending());
    frame(30);
    EXPECT_EQ(*flushes_, 0);
    frame(20);
    EXPECT_EQ(*flushes_, 1) << "one refresh, 100 ms after the first request";
    // Runs well past 160 ms, when the second request would have fired had it been kept as a
    // refresh of its own.
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_EQ(*flushes_, 1);

    // A moving sprite asks every 50 ms at most.
    for (int i = 0; i < 6; ++i) {
        // Six moves 10 ms apart span 60 ms. The count rises from 1 to 2, not by one for each move.
        a->setFloorY(600 - i);
        frame(10);
    }
    EXPECT_EQ(*flushes_, 2);

    scene->flushDepth(100);
    // The immediate refresh happens inside the call: the count is already 3 before another frame
    // runs, and the delayed request made just above is no longer pending.
    scene->flushDepth();
    EXPECT_EQ(*flushes_, 3);
    EXPECT_FALSE(scene->isFlushDepthPending());
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_EQ(*flushes_, 3) << "the pending refresh was cancelled";
}

TEST_F(SceneSpritesTest, lookUpsByNameOwnerAndGroupAndTheAreaCheckInterval) {
    auto owner = sprite("主角");
    // The owner is stored as a host object in the sprite's prop_user, and the look-up below
    // compares it with the plain pointer it is given.
    auto shot = sprite("箭", Value::object({{"prop_user", Value(std::static_pointer_cast<pf::Host>(owner))}}));
    auto mon = sprite("怪");
    scene->addPerson(owner);
    scene->addGameSprite(shot);
    scene->addMoster(mon);
    EXPECT_EQ(scene->getChildByGameSpriteName("箭"), shot);
    EXPECT_EQ(scene->getChildByGameSpritePropUser(owner.get()), shot);
    EXPECT_EQ(scene->getChildByGameSpritePropUser(mon.get()), nullptr);
    // No match gives null and not an empty array, so callers have to test for null before using
    // the result as an array.
    EXPECT_TRUE(scene->getChildByGameSpriteNameArr("无名").isNull());
    auto older = sprite("箭");
    // 900 and 1000 are chosen because they sort differently as text, where "1000" comes before
    // "900". The older sprite also joins last, so neither text order nor joining order would put
    // it first.
    older->createTime = 900;
    shot->createTime = 1000;
    scene->addGameSprite(older);
    const Value both = scene->getChildByGameSpriteNameArr("箭");
    ASSERT_EQ(both.asArray()->length(), 2u);
    EXPECT_EQ(both.asArray()->get(0).asHost().get(), older.get()) << "by creation time as numbers";

    mon->group("敌");
    // Both are in the group, but mon came in through addMoster and not addPerson, so the count is
    // 1 and not 2.
    owner->group("敌");
    EXPECT_EQ(scene->getGroupNum("敌"), 1) << "persons only";
    scene->removeGameSprite(mon.get());
    EXPECT_EQ(scene->mosters.size(), 1u) << "a monster that leaves stays listed";

    std::vector<std::shared_ptr<KGameSprite>> crowd;
    // With owner already in the scene, these four make five persons, which keeps the interval at
    // 10. The sixth raises it to 20, and removing that one brings it back to 10.
    for (int i = 0; i < 4; ++i) scene->addPerson(crowd.emplace_back(sprite()));
    EXPECT_EQ(KGameSprite::checkAreaMinTime, 10);
    scene->addPerson(crowd.emplace_back(sprite()));
    EXPECT_EQ(KGameSprite::checkAreaMinTime, 20);
    scene->removeGameSprite(crowd.back().get());
    EXPECT_EQ(KGameSprite::checkAreaMinTime, 10);
    // The flag freezes the interval: the same sixth person that raised it to 20 before now leaves
    // it at 10.
    scene->isStopAutoCheckAreaTime = true;
    scene->addPerson(crowd.back());
    EXPECT_EQ(KGameSprite::checkAreaMinTime, 10);
}

TEST_F(SceneSpritesTest, aSpriteDisposedInItsOwnEventLeavesNoReferenceBehind) {
    auto s = sprite("自毁");
    scene->addPerson(s);
    scene->flushDepth();
    std::weak_ptr<KGameSprite> weak = s;
    // The listener captures a raw pointer. A shared one would be held by the sprite's own listener
    // and form a cycle, and the weak pointer could not expire at the end. The local s keeps the
    // sprite alive while it disposes itself in the middle of its own dispatch.
    s->addEventListener(KGameSprite::EVENT_MODIFY_GROUP, [raw = s.get()](pf::gpu::Event&) { raw->dispose(); });
    s->group("红");
    EXPECT_TRUE(s->isDispose());
    EXPECT_TRUE(scene->worldSprites.empty());
    EXPECT_TRUE(scene->persons.empty());
    s.reset();
    // One more refresh is requested and run after the disposal, so references the scene lets go of
    // at a later refresh are gone too before the check.
    scene->flushDepth(50);
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_TRUE(weak.expired()) << "nothing of the scene keeps the disposed sprite";
}

TEST_F(SceneSpritesTest, theTeardownRunsInOrderWithSpritesStillListening) {
    auto hero = sprite("hero"), mon = sprite("mon"), unplaced = sprite("unplaced"), victim = sprite("victim");
    scene->addPerson(hero);
    scene->addMoster(mon, 2);
    scene->addGameSprite(victim);
    scene->flushDepth();
    // Joins after the refresh and without asking for one, so it belongs to the scene but has no
    // layer yet when the teardown starts.
    scene->addGameSprite(unplaced, 1, false);
    auto shot = sprite("shot");
    // This sprite is known to the scene through props alone; the dispose listener below checks
    // that the teardown reaches it as well.
    scene->props.push_back(shot);
    std::vector<std::string> trail;
    // Registered objects are disposed first, while the scene's content still exists, so their
    // dispose function may still use it.
    scene->addWorldDispose(Value::object({{"dispose", Value(pf::Fn::make([&] {
                                                  trail.push_back(std::string("registered, content ") +
                                                                  (scene->kwc ? "standing" : "gone"));
                                              }))}}));
    // Sprites keep listening to the scene and to each other while it goes.
    scene->addEventListener(KWorld::EVENT_REMOVE_PERSON, [&](pf::gpu::Event&) {
        trail.push_back(std::string("person leaves, unplaced ") + (unplaced->isDispose() ? "gone" : "standing"));
        victim->dispose();
        hero->group("走了");
    });
    hero->addEventListener2("eventDie", pf::Fn::make([&] { mon->crazy(true); }));
    // By now the instance is cleared and mon is disposed, yet the listener still dispatches on
    // hero and calls group on mon. Such late calls must pass without harm.
    scene->addEventListener(KWorld::EVENT_DISPOSE, [&](pf::gpu::Event&) {
        trail.push_back(std::string("dispose, instance ") + (KWorld::instance ? "set" : "clear") + ", sprites " +
                        (unplaced->isDispose() && shot->isDispose() && mon->isDispose() ? "gone" : "standing"));
        hero->dispatchEventWith("eventDie");
        mon->group("still");
    });
    // Leaves a refresh pending at the moment of disposal. The dispose has to cancel it, and the
    // frames at the end run past its deadline.
    scene->flushDepth(100);
    scene->dispose();
    EXPECT_EQ(trail, (std::vector<std::string>{"registered, content standing", "person leaves, unplaced standing",
                                               "dispose, instance clear, sprites gone"}));
    EXPECT_TRUE(scene->worldSprites.empty());
    EXPECT_TRUE(scene->mosters.empty());
    EXPECT_FALSE(scene->isFlushDepthPending());
    for (int i = 0; i < 6; ++i) frame();
}

TEST_F(SceneSpritesTest, aSceneNoLongerTheInstanceLeavesTheInstanceAlone) {
    // The newest scene takes over as the instance while the first still lives. Disposing the older
    // one must therefore leave the pointer alone unless it points to itself.
    auto second = sceneOf(Value::null());
    EXPECT_EQ(KWorld::instance, second);
    scene->dispose();
    EXPECT_EQ(KWorld::instance, second);
    second->dispose();
}

TEST_F(SceneSpritesTest, newPersonBuildsTheClassTheSymbolNamesAndTheContentSpriteJoinsTheScene) {
    pf::ModuleClasses classes("fight-test");
    // Registration has to come before newPerson, which finds the class by the name in the symbol's
    // className.
    FightHooks::registerClasses(classes);
    const Value lib = contentLibrary("daocaoren");

    auto made = Util::newPerson(lib, Value("root")).asHost<KGameSprite>();
    ASSERT_TRUE(made) << "the symbol's className names the game sprite";
    scene->addPerson(made);
    scene->flushDepth();
    EXPECT_EQ(made->parent(), scene->mosterSp.get());
    EXPECT_EQ(made->defaultWait, "待机");
    made->gotoAndPlayLabel("攻击");
    // Gives the label at most two steps of 70 ms to reach frame 9 and stops as soon as it is
    // there, so the areas read below belong to that frame.
    for (int i = 0; i < 2 && made->currentFrame() < 9; ++i) frame(70);
    ASSERT_EQ(made->currentFrame(), 9);
    bool attack = false;
    if (auto areas = made->getCurrArea().asArray())
        for (const Value& a : areas->items()) attack = attack || KGameSprite::getOILevel("破防", a) == 2;
    EXPECT_TRUE(attack) << "the attack frames carry the attack box with its options";
    EXPECT_TRUE(KGameSprite::checkIsUnderAttack("挨打"));
    EXPECT_TRUE(made->getIsExistLabel("挨打"));
}

}  // namespace
