// Persons on the virtual clock: the action state machine of a person (a
// table of label requests it accepts or refuses), guards and double jumps,
// stun, hit-reaction variants, binding between sprites, the skill-action
// table and fight data of the content pack's persons (the player's warrior
// "yongshi" and the bandit "shanzei"), the AI walking a monster to the
// nearest person of another group and attacking, and the energy meter.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SpriteFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "fight/FightHooks.h"
#include "fight/hud/KContral.h"
#include "fight/hud/RoleInfo.h"
#include "fight/person/BasicPerson.h"
#include "fight/person/KAI.h"
#include "fight/person/PowerLogic.h"
#include "fight/sprite/JumpLineLogic.h"
#include "platform/dyn/Array.h"
#include "fight/scene/FloorSprite.h"
#include "fight/hud/ZhengTuo.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"

namespace {

using pf::Value;

// Fixture on a virtual clock. The synthetic "fighter" library gives a person with a known set of
// labels, so the state machine can be checked label by label; tests that need real skill tables,
// effects or monster data load a content library instead. Tests make persons with person(), move
// time with frames(), and read the outcome through label() and events_.
class PersonTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        // The classes and content tables must exist before any person is made, since person() asks
        // for the class by way of Util::newPerson. RoleInfo is a singleton, so it is dropped here
        // to keep one test's fight data from reaching the next.
        registerFightClasses("person test");
        buildContentTables();
        RoleInfo::dispose();
        // A person symbol with the labels of the state machine's rules.
        pf::test::KmcBuilder b("fighter");
        auto s = b.symbol("root");
        s.frames(30).frameTime(33).set("screenH", 640);
        // The fifteen labels take two frames each and fill the thirty frames exactly: "待机" starts
        // at 0, "走" at 2, "攻击" at 4, and so on up to "二段跳" at 28. "击飞", "飞待机" and "挨打1" are left
        // out on purpose: later tests check what a person does without them. Adding a label here
        // means raising the frame count too.
        int at = 0;
        for (const char* l : {"待机", "走", "攻击", "防", "蹲防", "击倒", "转身", "眩晕", "眩晕结束", "挨打", "挨打2",
                              "挨打3", "起身", "上跳", "二段跳"})
            s.label(l, at, at + 2), at += 2;
        s.layer({pf::test::KmcBuilder::key("img_body").at(-40, -160).span(29)});
        s.area(0, "身体", -24, -150, 48, 150, 29);
        b.picture("atlas", "img_body", 80, 160, 0xFF996633);
        fighterLib = loadLibrary(b, {{"img_body", {80, 160}}});
    }
    void TearDown() override {
        // The world is held in a static, so it would outlive the test. It is let go before the
        // base fixture takes down what it was built on.
        KWorld::instance.reset();
        SpriteFixture::TearDown();
    }

    // Makes the library's "root" symbol into a person and puts it on the given line of the scene.
    // A sprite of another class fails the test and gives nullptr, which most callers use without a
    // check. The x position is set after the person has joined the scene.
    std::shared_ptr<BasicPerson> person(const Value& lib, const std::string& name, double x, int line = 1) {
        auto p = std::dynamic_pointer_cast<BasicPerson>(Util::newPerson(lib, Value("root")).asHost<KGameSprite>());
        EXPECT_TRUE(p) << "the default person class makes persons";
        if (!p) return nullptr;
        p->setName(name);
        scene->addPerson(p, line);
        p->setX(x);
        scene->flushDepth();
        return p;
    }
    // Label events a person sends.
    std::vector<std::string> listen(KGameSprite& s) {
        // Each call starts a new list, and the listener holds that list by shared pointer. A
        // listener added by an earlier call therefore goes on writing to its own old list and
        // cannot mix its labels into the new one. Labels sent before the call are not seen.
        events_ = std::make_shared<std::vector<std::string>>();
        auto sink = events_;
        s.addEventListener(KGameSprite::EVENT_GOTOANDPLAYLABEL,
                           [sink](pf::gpu::Event& e) { sink->push_back(e.data().toString()); });
        return {};
    }
    // One step defaults to 33.3 ms, close to the 33 ms frame of the test symbols, so a two-frame
    // label ends after about two steps and frames(6) covers roughly 200 ms.
    void frames(int n, double ms = 1000.0 / 30) {
        for (int i = 0; i < n; ++i) frame(ms);
    }
    std::string label(const KGameSprite& s) const { return s.getCurrLabel().value_or(""); }

    pf::Value fighterLib;
    std::shared_ptr<std::vector<std::string>> events_;
};

TEST_F(PersonTest, aPersonAcceptsAndRefusesLabelsAsItsStateMachineSays) {
    // One row of the state table: setup brings an idle person into a state, then a single label is
    // requested. "accepted" means that the request gave back a label record, "after" is the label
    // showing afterwards, and "event" tells whether the request itself sent a label event.
    // currType is 1 for the standing guard, 2 for the crouching one and 0 in the other rows.
    struct Case {
        const char* name;
        std::function<void(BasicPerson&)> setup;
        const char* request;
        bool accepted;
        const char* after;
        int currType;
        bool event;
    };
    const Case cases[] = {
        {"idle walks", [](BasicPerson&) {}, "走", true, "走", 0, true},
        {"an attack holds", [](BasicPerson& p) { p.gotoAndPlayLabel("攻击"); }, "走", false, "攻击", 0, false},
        {"a held person takes the only allowed label",
         [](BasicPerson& p) {
             // The attack holds the person, as the row above shows by refusing "走". With
             // onlyAllowLabel set to that same label, the request passes although the hold is
             // still on.
             p.gotoAndPlayLabel("攻击");
             p.onlyAllowLabel = "走";
         },
         "走", true, "走", 0, true},
        {"standing guard", [](BasicPerson&) {}, "防", true, "防", 1, true},
        {"crouching guard", [](BasicPerson&) {}, "蹲防", true, "蹲防", 2, true},
        {"a missing knock label becomes the other one", [](BasicPerson&) {}, "击飞", true, "击倒", 0, true},
        {"a missing label", [](BasicPerson&) {}, "飞待机", false, "待机", 0, false},
        {"stunned: walking is refused",
         [](BasicPerson& p) {
             p.xuanyun(0);
         },
         "走", false, "眩晕", 0, false},
        {"stunned: its end goes through", [](BasicPerson& p) { p.xuanyun(0); }, "眩晕结束", true, "眩晕结束", 0, true},
        {"stunned: a hurt label goes through", [](BasicPerson& p) { p.xuanyun(0); }, "挨打", true, "挨打", 0, true},
        {"bound: refused without a label event", [](BasicPerson& p) { p.isBinding = true; }, "走", false, "待机", 0,
         false},
        {"a hurt label without hurt state sends no event",
         [](BasicPerson& p) { p.isNoUnderAttack = true; }, "挨打", true, "挨打", 0, false},
        {"pulled in: the pull label instead",
         [](BasicPerson& p) { p.isPastMoveLabel = "挨打"; }, "走", true, "挨打", 0, true},
        {"the only-play label replaces a request",
         [](BasicPerson& p) { p.onlyPlayLabel = "防"; }, "走", true, "防", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets a new person, which is disposed at the end of the round, so no hold, stun
        // or bind leaks into the next row. The check for "待机" makes sure that setup starts from
        // idle.
        auto p = person(fighterLib, c.name, 500);
        ASSERT_TRUE(p);
        ASSERT_EQ(label(*p), "待机");
        c.setup(*p);
        // Listening begins after setup, so the labels that setup plays, such as "攻击" or "眩晕", do
        // not count as events of the request.
        listen(*p);
        const Value record = p->gotoAndPlayLabel(c.request);
        EXPECT_EQ(!record.isNullish(), c.accepted);
        EXPECT_EQ(label(*p), c.after);
        EXPECT_EQ(p->currType, c.currType);
        EXPECT_EQ(!events_->empty(), c.event);
        // Without the event, listeners hear nothing of this hit, yet the person must still count
        // as under attack while the hurt label plays. That is checked for this one row.
        if (std::string(c.name) == "a hurt label without hurt state sends no event") {
            EXPECT_TRUE(p->isUnderAttack());
        }
        p->dispose();
    }
}

TEST_F(PersonTest, labelsChainAtTheirEnd) {
    auto p = person(fighterLib, "a", 500);
    // "防" repeats; "蹲防" repeats too but holds, so it is forced back to idle.
    p->gotoAndPlayLabel("防");
    // Six steps are about 200 ms, three times the length of a two-frame label. "防" is still
    // showing because it repeats, while "蹲防" below has had time to end and fall back to idle.
    frames(6);
    EXPECT_EQ(label(*p), "防");
    p->gotoAndPlayLabel("蹲防");
    EXPECT_TRUE(p->_isHoleMovie);
    frames(6);
    EXPECT_EQ(label(*p), "待机");
    // A turn label holds a person the player does not drive and turns it at its end.
    const int facing = p->gameDirection();
    p->gotoAndPlayLabel("转身");
    EXPECT_TRUE(p->_isHoleMovie);
    // While the turn label holds the person, another action is refused. The facing is compared
    // with the value saved before the turn, so the test does not depend on which way a new person
    // looks.
    EXPECT_TRUE(p->gotoAndPlayLabel("走").isNullish());
    frames(6);
    EXPECT_EQ(p->gameDirection(), -facing);
    EXPECT_EQ(label(*p), "待机");
}

TEST_F(PersonTest, heldKeysGuardWalkAndJumpTwiceBeforeThePersonStandsAgain) {
    auto p = person(fighterLib, "a", 500);
    // The held keys are plain state on the person, and wait() reads them: it picks the guard for
    // keyC, the walk for a keyX in the facing direction, the jump for keyY -1, and idle when
    // nothing is held. Changing a key alone does not change the label here, so each change is
    // followed by wait().
    p->setProperty("keyC", Value(1));
    p->wait();
    EXPECT_EQ(label(*p), "防");
    EXPECT_EQ(p->currType, 1);
    p->setProperty("keyC", Value(0));
    p->keyX = p->gameDirection();
    p->wait();
    EXPECT_EQ(label(*p), "走");
    p->keyX = 0;
    p->wait();
    EXPECT_EQ(label(*p), "待机");
    // Up on the floor jumps, once more in the air, then no more.
    ASSERT_EQ(p->maxJumpNum, 2);
    p->keyY = -1;
    p->wait();
    EXPECT_EQ(label(*p), "上跳");
    EXPECT_EQ(p->jumpNum(), 1);
    // Negative jumpY is above the floor. The person is lifted by hand because no frames run here.
    // The first jump made the count 1, doubleJump() makes it 2, which is maxJumpNum, and the third
    // try leaves it at 2.
    p->jumpY(-200);
    ASSERT_TRUE(p->isFly());
    p->doubleJump();
    EXPECT_EQ(p->jumpNum(), 2);
    EXPECT_FALSE(p->isJumpEnable());
    p->doubleJump();
    EXPECT_EQ(p->jumpNum(), 2);
    p->jumpY(0);
    EXPECT_TRUE(p->isJumpEnable()) << "standing again resets the count";
    EXPECT_EQ(p->jumpNum(), 0);
}

TEST_F(PersonTest, aPersonReleasedEarlyFromAHitPausesWithItsAIStoppedForTheRestOfTheHold) {
    auto hero = person(contentLibrary("yongshi"), "勇士", 300);
    hero->group("-1");
    auto bandit = person(contentLibrary("shanzei"), "山贼", 1200);
    bandit->group("1");
    auto ai = std::dynamic_pointer_cast<KAI>(bandit->getAi().asHost());
    ASSERT_TRUE(ai);
    ai->start();
    // The hold runs for 800 ms from the hit. The person is released by hand after about 300 ms, so
    // some 500 ms remain, and for these the AI stays stopped with isAutoStart marking that it is
    // to start again. delayWaitID holds the pending timer and goes back to -1 once it has run.
    bandit->holdAfterHit(800);
    // Time is measured from the hit on the sprite's own clock, in steps of 20 ms. The loop up to
    // 780 can overshoot by less than one step, so its check still falls before 800, and the one at
    // 860 falls after it.
    const double hitAt = KGameSprite::wallClock();
    while (KGameSprite::wallClock() - hitAt < 300) frame(20);
    bandit->_isHoleMovie = false;
    bandit->wait();
    EXPECT_EQ(label(*bandit), "待机");
    EXPECT_FALSE(ai->isStart());
    EXPECT_TRUE(ai->isAutoStart);
    EXPECT_NE(bandit->delayWaitID, -1);
    while (KGameSprite::wallClock() - hitAt < 780) frame(20);
    EXPECT_FALSE(ai->isStart()) << "still within the hold";
    while (KGameSprite::wallClock() - hitAt < 860) frame(20);
    EXPECT_TRUE(ai->isStart()) << "the second return to idle restarts it";
    EXPECT_EQ(bandit->delayWaitID, -1);
}

TEST_F(PersonTest, stunShowsOnceAMillisecondTwiceAndEndsIntoItsEndLabel) {
    auto p = person(fighterLib, "a", 500);
    p->xuanyun(0);
    EXPECT_TRUE(p->isXuanyuning);
    EXPECT_EQ(p->defaultWait.value_or(""), "眩晕");
    EXPECT_EQ(label(*p), "眩晕");
    // Ending the stun does two separate things: it plays "眩晕结束" now and sets defaultWait back to
    // "待机", the label the person returns to later. If defaultWait kept "眩晕", the next return to
    // idle would show the stun again.
    p->xuanyunFin();
    EXPECT_FALSE(p->isXuanyuning);
    EXPECT_EQ(label(*p), "眩晕结束");
    EXPECT_EQ(p->defaultWait.value_or(""), "待机");
    // Without a lasting-effect runner the stun keeps its own time.
    frames(2);
    p->xuanyun(300);
    EXPECT_TRUE(p->isXuanyuning);
    // Twelve steps are about 400 ms, enough to pass the 300 ms of the stun.
    frames(12);
    EXPECT_FALSE(p->isXuanyuning);
}

TEST_F(PersonTest, hitReactionVariantsAreFoundInOrder) {
    auto p = person(fighterLib, "a", 500);
    EXPECT_EQ(p->aidaArr.length(), 3u) << "挨打, 挨打2, 挨打3 (no 挨打1)";
    // The list keeps the order of the labels and counts from 0, so index 1 is "挨打2". The missing
    // "挨打1" leaves no gap, and aidaXPArr stays null for a person without such variants instead of
    // becoming an empty list.
    EXPECT_EQ(p->aidaArr.get(Value(1)).toString(), "挨打2");
    EXPECT_TRUE(p->aidaXPArr.isNullish());
    auto bandit = person(contentLibrary("shanzei"), "山贼", 800);
    EXPECT_EQ(bandit->aidaArr.length(), 2u);
}

TEST_F(PersonTest, aHitBindsASpriteToAClipForItsTimeAndFreesIt) {
    auto lib = contentLibrary("yongshi");
    auto hero = person(lib, "勇士", 400);
    auto bandit = person(contentLibrary("shanzei"), "山贼", 600);
    listen(*bandit);
    const int before = bandit->parent()->numChildren();
    // The bind is described by a string of key:value pairs parted by commas, which formatParams
    // turns into parameters. Here they name the clip "剑光", a time of 600 ms and the property "冰".
    // The second argument is the owner, which the clip then carries in prop_user.
    bandit->bindLogicByObj(Util::formatParams(Value("束缚逻辑:剑光,束缚时间:600,属性:冰"), ","), hero.get());
    ASSERT_TRUE(bandit->isBinding);
    EXPECT_EQ(bandit->bindProperty.value_or(""), "冰");
    EXPECT_EQ(label(*bandit), "击倒落地") << "no 击落: the knock-down landing";
    auto clip = bandit->bindKG();
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->prop_user.lock(), hero);
    // The clip joins the bound sprite's own parent, so the layer's child count grows by one.
    EXPECT_EQ(bandit->parent()->numChildren(), before + 1);
    // The clip is sized to the bound sprite within limits: its height stays between 150 and 500,
    // both multiplied by powerScale. The small tolerance is for rounding.
    const double h = clip->height();
    EXPECT_GE(h, 150 * Util::powerScale - 1e-6);
    EXPECT_LE(h, 500 * Util::powerScale + 1e-6);
    // Bound: no action, no second bind.
    events_->clear();
    EXPECT_TRUE(bandit->gotoAndPlayLabel("走").isNullish());
    EXPECT_TRUE(events_->empty());
    // A second bind while the first one lasts is ignored: the clip is still the same object, not a
    // new one laid over it.
    bandit->bindLogicByObj(Util::formatParams(Value("束缚逻辑:剑光"), ","), hero.get());
    EXPECT_EQ(bandit->bindKG(), clip);
    // 21 steps are about 700 ms, past the 600 ms of the bind. The sprite is free then but still
    // has to get up, which is why another two seconds pass before it is expected at idle.
    frames(21);
    EXPECT_FALSE(bandit->isBinding);
    EXPECT_TRUE(clip->isDisposed()) << "a clip without an end label goes at once";
    frames(60);
    EXPECT_EQ(label(*bandit), "待机") << "it gets up once free";
    EXPECT_FALSE(bandit->gotoAndPlayLabel("走").isNullish());
    bandit->unBind();  // a free sprite: nothing
    // A library that is not loaded binds nothing.
    bandit->bindLogicByObj(Util::formatParams(Value("束缚逻辑:没有的库:冰块"), ","), hero.get());
    EXPECT_FALSE(bandit->isBinding);
}

TEST_F(PersonTest, aBindFollowsTheOwnersActionWhenTheActionSaysSo) {
    auto lib = contentLibrary("yongshi");
    auto hero = person(lib, "勇士", 400);
    auto bandit = person(contentLibrary("shanzei"), "山贼", 600);
    hero->gotoAndPlayLabel("攻击");
    // The follow rule belongs to the record of the label now playing, so it is set after the
    // attack has begun. With it, the bind time of 100 ms below no longer counts: ten steps are
    // about 333 ms and the bandit is still bound.
    hero->labelRecord().set("lp", Value("束缚跟随:防"));
    bandit->bindLogicByObj(Util::formatParams(Value("束缚逻辑:剑光,束缚时间:100"), ","), hero.get());
    ASSERT_TRUE(bandit->isBinding);
    EXPECT_TRUE(hero->isBinded);
    frames(10);
    EXPECT_TRUE(bandit->isBinding) << "no timer: the owner's action decides";
    // Ended from the bound side, the owner plays the follow label.
    bandit->unBind();
    EXPECT_EQ(label(*hero), "防");
    EXPECT_FALSE(hero->isBinded);
    // Ended by the owner's next action.
    hero->gotoAndPlayLabel("待机");
    hero->gotoAndPlayLabel("攻击");
    hero->labelRecord().set("lp", Value("束缚跟随:防"));
    // The bandit was just freed without any frames passing, so its hold is cleared by hand before
    // it is bound again.
    bandit->_isHoleMovie = false;
    bandit->bindLogicByObj(Util::formatParams(Value("束缚逻辑:剑光"), ","), hero.get());
    ASSERT_TRUE(bandit->isBinding);
    // The attack holds the hero and would refuse "走", and then the bind would not end. Once "走" is
    // accepted, it ends the bind itself, and the hero keeps walking: the follow label "防" is
    // played when the bound side ends the bind, not in this direction.
    hero->_isHoleMovie = false;
    hero->gotoAndPlayLabel("走");
    EXPECT_FALSE(bandit->isBinding);
    EXPECT_FALSE(hero->isBinded);
    EXPECT_EQ(label(*hero), "走");
}

TEST_F(PersonTest, anAttackerCanBeTheBindClipAndItsDisposalFreesTheBound) {
    auto hero = person(contentLibrary("yongshi"), "勇士", 400);
    auto bandit = person(contentLibrary("shanzei"), "山贼", 600);
    // The clip name after "束缚逻辑:" is empty, and the attacker itself becomes the snare. No clip is
    // made, so the bind lives exactly as long as the hero does unless something else ends it:
    // disposing the hero frees the bandit.
    bandit->bindLogicByObj(Util::formatParams(Value("束缚逻辑:,强制地面"), ","), hero.get());
    ASSERT_TRUE(bandit->isBinding);
    EXPECT_EQ(bandit->bindType, 1);
    EXPECT_EQ(bandit->bindKG(), hero);
    EXPECT_DOUBLE_EQ(bandit->x(), hero->x()) << "the bound sprite moves to its snare";
    hero->dispose();
    EXPECT_FALSE(bandit->isBinding);
}

TEST_F(PersonTest, theSkillActionTableRunsItsRowInPlaceOfTheLabel) {
    // "火花" is an effect of the shared effect library, which the skill row needs besides the
    // warrior's own "剑光". It has to be written and loaded before the skill runs, or the row would
    // show one effect fewer.
    pf::test::KmcBuilder effect("effect");
    effect.symbol("火花").frames(3);
    writeApp("res/effect/effect.kmc", effect.bytes());
    assets().addLoad("effect.kmc", Value("effect"));
    assets().loadStart();
    settle();
    auto lib = contentLibrary("yongshi");
    auto hero = person(lib, "勇士", 400);
    // Plain fight data without a skillAction field makes the person read its own action table. The
    // second warrior below gives skillAction as 0 and gets no table.
    hero->setFightData(Value::object({{"hp", 500}}));
    ASSERT_TRUE(hero->skillActObj().isObject()) << "yongshi_Action is read for the root symbol";
    EXPECT_TRUE(hero->getIsExistLabel("重击")) << "a row counts as a label";
    std::vector<std::shared_ptr<KGameSprite>> shown;
    auto* layer = hero->parent();
    // Effects are short, the spark has three frames, so the layer is scanned after every step.
    // Sprites owned by the hero are kept once each, in the order they appear, and the shared
    // pointers keep them readable after they have left the stage.
    auto collect = [&] {
        for (int i = 0; i < layer->numChildren(); ++i)
            if (auto s = std::dynamic_pointer_cast<KGameSprite>(layer->getChildAt(i));
                s && s->prop_user.lock() == hero && std::find(shown.begin(), shown.end(), s) == shown.end())
                shown.push_back(s);
    };
    // The request gives back no record although something plays: the row took over and started its
    // own first action, "攻击". Callers must not read the null answer as a refusal when a row of
    // that name exists.
    EXPECT_TRUE(hero->gotoAndPlayLabel("重击").isNullish());
    EXPECT_EQ(label(*hero), "攻击");
    ASSERT_TRUE(hero->runningSkillAct().isObject());
    EXPECT_EQ(hero->runningSkillAct().get("id").toString(), "重击");
    EXPECT_EQ(hero->currSkillObj().get("skillName").toString(), "重击");
    std::vector<std::string> seen;
    // Runs until the hero is back at idle, with a limit of 80 steps (about 2.6 s) so that a
    // sequence that never ends fails the checks instead of hanging. A label is noted when it
    // differs from the last one, so "seen" is the sequence of actions.
    for (int i = 0; i < 80 && label(*hero) != "待机"; ++i) {
        frame(33);
        collect();
        if (seen.empty() || seen.back() != label(*hero)) seen.push_back(label(*hero));
    }
    EXPECT_EQ(seen.front(), "攻击");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "攻击2"), seen.end()) << "the sequence goes on";
    // The two frames with points showed the row's two effects: the
    // warrior's glint at the blade's point, then the spark at double size.
    EXPECT_EQ(shown.size(), 2u);
    if (shown.size() == 2) {
        EXPECT_EQ(shown[0]->mcName(), "剑光");
        EXPECT_EQ(shown[1]->mcName(), "火花");
        EXPECT_DOUBLE_EQ(shown[1]->scale(), 2 * hero->scale());
    }
    // Fight data naming skillAction loads no table.
    auto other = person(lib, "勇士2", 900);
    other->setFightData(Value::object({{"hp", 10}, {"skillAction", 0}}));
    EXPECT_TRUE(other->skillActObj().isNullish());
    // A name that would leave the table folder is refused.
    other->skillActionName("../yongshi_Action");
    EXPECT_TRUE(other->skillActObj().isNullish());
}

TEST_F(PersonTest, theMonsterRowGivesTheBanditItsDataAndTable) {
    auto bandit = person(contentLibrary("shanzei"), "山贼", 600);
    // The id looks up the monster's row, which brings hit points, group, action table and AI
    // settings. settle() lets the loading finish before any of it is read.
    bandit->fightDataId("shanzei");
    settle();
    EXPECT_EQ(bandit->maxHP, 400);
    EXPECT_EQ(bandit->group(), "1");
    ASSERT_TRUE(bandit->skillActObj().isObject());
    bandit->gotoAndPlayLabel("攻击");
    EXPECT_EQ(label(*bandit), "攻击");
    EXPECT_EQ(bandit->runningSkillAct().get("id").toString(), "山贼劈砍");
    auto ai = bandit->aiLogic();
    ASSERT_TRUE(ai) << "fight data asks for the AI";
    EXPECT_EQ(ai->attackLabel, "攻击");
    EXPECT_DOUBLE_EQ(ai->attackCD, 1500);
}

TEST_F(PersonTest, theAIWalksAMonsterToTheNearestPersonOfAnotherGroupAndAttacks) {
    auto heroLib = contentLibrary("yongshi");
    auto hero = person(heroLib, "勇士", 300);
    hero->group("-1");
    auto far = person(heroLib, "远处", 1700);
    far->group("-1");
    auto bandit = person(contentLibrary("shanzei"), "山贼", 1000);
    bandit->setFightData(RoleInfo::getInstance().getMosterData("shanzei"));
    auto mate = person(contentLibrary("shanzei"), "同伙", 800);
    mate->group("1");
    auto ai = bandit->aiLogic();
    ASSERT_TRUE(ai);
    // At this point both warriors are 700 away from the bandit at 1000, and the first one added
    // wins the tie. The mate at 800 is nearer, but its group "1" is the bandit's own.
    EXPECT_EQ(ai->getTarget(), hero) << "nearest of another group; the mate is of its own";
    far->setX(1250);
    // A found target is kept, so it must be cleared before a new search can notice that the other
    // warrior is now nearer, 250 against 700. Disposing the target, as below, has the same effect
    // without a call.
    ai->target(nullptr);
    EXPECT_EQ(ai->getTarget(), far);
    far->dispose();
    EXPECT_EQ(ai->getTarget(), hero) << "a gone target is searched again";

    listen(*bandit);
    ai->start();
    ASSERT_TRUE(ai->isStart());
    const double startX = bandit->x();
    int i = 0;
    // Steps until the attack label is heard, at most 300 times 33 ms, which is about 10 seconds.
    // The walk starts at 1000, so being more than 300 further left shows that the bandit really
    // covered ground before it struck.
    for (; i < 300 && std::find(events_->begin(), events_->end(), "攻击") == events_->end(); ++i) frame(33);
    EXPECT_LT(bandit->x(), startX - 300) << "it walked towards the warrior";
    EXPECT_NE(std::find(events_->begin(), events_->end(), "走"), events_->end());
    ASSERT_NE(std::find(events_->begin(), events_->end(), "攻击"), events_->end()) << "and attacked";
    EXPECT_LE(std::abs(bandit->x() - hero->x()), ai->reach());
    EXPECT_EQ(bandit->gameDirection(), -1) << "facing the warrior";
    // Held still after a hit.
    ai->delayHitCheck(1000);
    EXPECT_TRUE(ai->isHeld());
    // Forty steps are about 1333 ms, more than the 1000 ms the AI is held for.
    frames(40);
    EXPECT_FALSE(ai->isHeld());
    ai->stop();
    EXPECT_EQ(bandit->keyX, 0);
    // Walked to a point.
    bandit->_isHoleMovie = false;
    bandit->gotoAndPlayLabel("待机");
    ai->moveToXY(bandit->x() + 200, bandit->floorY());
    for (int n = 0; n < 200 && ai->hasGoal(); ++n) frame(33);
    EXPECT_FALSE(ai->hasGoal());
}

TEST_F(PersonTest, theEnergyMeterClampsChargesAndReleases) {
    auto hero = person(contentLibrary("yongshi"), "勇士", 400);
    PowerLogic& pl = hero->powerLogic();
    EXPECT_EQ(hero->pl.get("powerBL").toNumber(), 0) << "scripts read the meter through the field";
    std::vector<double> progress;
    int ends = 0;
    hero->addEventListener(BasicPerson::EVENT_POWER_PROGRESS,
                           [&](pf::gpu::Event& e) { progress.push_back(e.data().toNumber()); });
    hero->addEventListener(BasicPerson::EVENT_POWER_END_LISTENER, [&](pf::gpu::Event&) { ++ends; });
    // The meter runs from 0 to 1. Adding 2 to 0.3 stops at 1 and taking 5 away stops at 0, and the
    // progress event carries the clamped value, not the amount asked for.
    pl.modifyPower(0.3);
    pl.modifyPower(2);
    EXPECT_DOUBLE_EQ(pl.powerBL, 1);
    pl.modifyPower(-5);
    EXPECT_DOUBLE_EQ(pl.powerBL, 0);
    EXPECT_EQ(progress, (std::vector<double>{0.3, 1, 0}));
    pl.modifyPower(0.6);
    // checkPower takes a percentage while powerBL is a fraction: 0.6 covers 50 but not 70.
    EXPECT_TRUE(pl.checkPower(50));
    EXPECT_FALSE(pl.checkPower(70));
    pl.stop();
    EXPECT_EQ(ends, 0) << "not charging: no end event";
    EXPECT_FALSE(pl.exec()) << "a meter that is not full releases nothing";
    // A charge skill fills the meter over its time and releases its act2.
    pl.powerType = 0;
    // Started as a skill, the charge guards while the meter fills (a return
    // to idle would clear the skill's actions and stop the meter).
    const Value skill = Value::object({{"id", "蓄力斩"}, {"time", 500}, {"act", "防"}, {"act2", "攻击2"}});
    ASSERT_TRUE(hero->exeSo(skill));
    EXPECT_TRUE(pl.isPlay);
    EXPECT_DOUBLE_EQ(pl.powerBL, 0) << "type 0 starts from empty";
    // Eight steps are about 267 ms of the 500 ms charge, so the meter is roughly half full. Ten
    // more bring it to 600 ms, where it stays at 1.
    frames(8);
    EXPECT_LT(pl.powerBL, 1);
    frames(10);
    EXPECT_DOUBLE_EQ(pl.powerBL, 1);
    // The guard may hold the hero, so the hold is cleared for "攻击2" to be accepted on release.
    hero->_isHoleMovie = false;
    EXPECT_TRUE(pl.exec());
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(pl.isPlay);
    EXPECT_EQ(label(*hero), "攻击2");
    EXPECT_DOUBLE_EQ(pl.powerBL, 0) << "type 0 empties after a full release";
}

}  // namespace

// ----- skills and the key buffer -----

// A person whose attack plays two seconds, so a started skill stays current
// while a key script runs.
class SkillKeyTest : public PersonTest {
protected:
    // The base set-up must run first. The attack spans frames 2 to 62, 60 frames of 33 ms or about
    // 1980 ms, so it outlasts the key scripts. The 100 hit points matter too: the "below 50%"
    // condition is tested against them.
    void SetUp() override {
        PersonTest::SetUp();
        pf::test::KmcBuilder b("swordsman");
        auto s = b.symbol("root");
        s.frames(70).frameTime(33).set("screenH", 640);
        s.label("待机", 0, 2).label("攻击", 2, 62).label("攻击2", 62, 66);
        s.layer({pf::test::KmcBuilder::key("img_body").at(-40, -160).span(69)});
        s.area(0, "身体", -24, -150, 48, 150, 69);
        b.picture("atlas", "img_body", 80, 160, 0xFF996633);
        hero = person(loadLibrary(b, {{"img_body", {80, 160}}}), "勇士", 500);
        hero->setFightData(Value::object({{"hp", 100}}));
        hero->gotoAndPlayLabel("待机");
    }
    // A skill bound to a key name that plays the long attack.
    Value bind(const std::string& name, Value extra = Value::object()) {
        // The name serves as both the skill's id and its key. The extra fields are written
        // afterwards, so they can replace these three. The returned value is the same object the
        // person holds, which lets tests compare identity() and read fields the person sets later,
        // such as startTime.
        Value so = Value::object({{"id", Value(name)}, {"action", Value(name)}, {"act", "攻击"}});
        if (auto* fields = extra.objectPtr())
            for (const auto& [k, v] : *fields) so.set(std::string_view(k), v);
        hero->addSkillAction(so);
        return so;
    }
    std::shared_ptr<BasicPerson> hero;
};

TEST_F(SkillKeyTest, aSkillIsRefusedByItsCostConditionAndCoolDownThenStarts) {
    // Three checks are met one at a time. The cost is 30% of the meter: 0.2 is too little, 0.4 is
    // enough. Then the condition refuses 100 hit points and accepts 40. The end value of 0.1 also
    // shows that refused presses spent nothing. After each refusal the key is let go, so the next
    // try is a new press.
    const Value so = bind("a", Value::object({{"cd", 1000}, {"power", 30}, {"con", "hp:小于50%"}}));
    EXPECT_FALSE(hero->addKeyList("a")) << "no energy meter: the cost cannot be paid";
    hero->addKeyList("a", false);
    hero->powerLogic().modifyPower(0.2);
    EXPECT_FALSE(hero->addKeyList("a")) << "20% of the meter is short of 30%";
    hero->addKeyList("a", false);
    hero->powerLogic().modifyPower(0.2);
    EXPECT_FALSE(hero->addKeyList("a")) << "the hit points are above half";
    hero->addKeyList("a", false);
    hero->hp = 40;
    EXPECT_TRUE(hero->addKeyList("a"));
    EXPECT_EQ(label(*hero), "攻击");
    EXPECT_EQ(hero->currSkillObj().identity(), so.identity());
    EXPECT_EQ(hero->currDownKey, "a");
    EXPECT_NEAR(hero->powerLogic().powerBL, 0.1, 1e-9) << "the cost is spent";
    hero->addKeyList("a", false);
    // Back at idle within the cool-down the key is refused; after it, it starts.
    hero->clearBufferAction();
    hero->_isHoleMovie = false;
    hero->gotoAndPlayLabel("待机");
    // The meter is filled again so that the cool-down is the one thing left that can refuse the
    // key. 15 steps are 500 ms, and 16 more make about 1033 ms, just past the 1000 ms.
    hero->powerLogic().modifyPower(1);
    frames(15);
    EXPECT_FALSE(hero->addKeyList("a")) << "500 ms into a 1000 ms cool-down";
    hero->addKeyList("a", false);
    EXPECT_EQ(label(*hero), "待机");
    frames(16);
    EXPECT_TRUE(hero->addKeyList("a"));
    EXPECT_EQ(label(*hero), "攻击");
}

TEST_F(SkillKeyTest, exeSoChecksHeightTypeLockAndQueue) {
    const Value fire = Value::object({{"id", "火斩"}, {"act", "攻击"}, {"con", "属性:火"}});
    hero->dam_type = "冰";
    EXPECT_FALSE(hero->exeSo(fire)) << "the skill needs the fire damage type";
    hero->dam_type = "火";
    const Value air = Value::object({{"id", "空斩"}, {"act", "攻击"}, {"floatType", "1"}});
    EXPECT_FALSE(hero->exeSo(air)) << "an air skill on the ground";
    const Value missing = Value::object({{"id", "无"}, {"act", "不存在"}});
    EXPECT_FALSE(hero->exeSo(missing)) << "a single label that the person lacks";
    // A lock of the form "技能:" plus an id admits that skill alone. Starting it removes the lock,
    // so later requests are judged by the ordinary rules again.
    hero->onlyAllowLabel = "技能:火斩";
    EXPECT_FALSE(hero->exeSo(air));
    EXPECT_TRUE(hero->exeSo(fire)) << "the locked skill clears the lock";
    EXPECT_FALSE(hero->onlyAllowLabel.has_value());
    EXPECT_TRUE(hero->exeSo(fire)) << "the running skill without a cool-down answers true";
    // "覆盖" waits for the running skill; a second request is refused meanwhile.
    const Value next = Value::object({{"id", "连斩"}, {"act", "攻击2"}, {"delay", "覆盖"}});
    EXPECT_TRUE(hero->exeSo(next));
    // The queued skill is accepted, so exeSo answers true, but the label stays at "攻击". A true
    // answer therefore does not mean that the skill is already playing.
    EXPECT_EQ(hero->queuedSkill().identity(), next.identity());
    EXPECT_EQ(label(*hero), "攻击");
    EXPECT_FALSE(hero->exeSo(Value::object({{"id", "再斩"}, {"act", "攻击"}})));
    // A numeric delay: 300 ms asked 100 ms into the running skill waits, 400 ms into it starts.
    hero->clearBufferAction();
    ASSERT_TRUE(hero->exeSo(fire));
    const Value timed = Value::object({{"id", "迟斩"}, {"act", "攻击2"}, {"delay", 300}});
    // passTime is set by hand in place of running frames. With a delay of 300, a running time of
    // 100 is too early and the skill is queued; at 400 the delay is over and it starts at once.
    hero->currSkillObj().set("passTime", Value(100));
    EXPECT_TRUE(hero->exeSo(timed));
    EXPECT_EQ(hero->queuedSkill().identity(), timed.identity());
    hero->clearBufferAction();
    ASSERT_TRUE(hero->exeSo(fire));
    hero->currSkillObj().set("passTime", Value(400));
    EXPECT_TRUE(hero->exeSo(timed));
    EXPECT_EQ(hero->currSkillObj().identity(), timed.identity());
    EXPECT_EQ(label(*hero), "攻击2");
}

TEST_F(SkillKeyTest, gotoSkillComparesLevelsAndKeepsTheRunningSkillCurrent) {
    const Value chop = Value::object({{"id", "劈"}, {"level", 1}, {"act", "攻击2"}});
    hero->fightData().set("skill", Value::object({{"劈", chop}}));
    const Value first = Value::object({{"id", "起手"}, {"act", "攻击"}});
    ASSERT_TRUE(hero->exeSo(first));
    // The wanted level follows the name: "劈:2" asks for level 2, but the map holds level 1.
    // Passing true as the second argument lets the jump through all the same.
    EXPECT_FALSE(hero->gotoSkill(Value("劈:2"))) << "held at level 1";
    EXPECT_FALSE(hero->gotoSkill(Value("砍:1"))) << "not in the skill map";
    EXPECT_TRUE(hero->gotoSkill(Value("劈:2"), true));
    // The jump changes the label but not the current skill. The skill that was jumped to is kept
    // apart in gotoSkillObj, so code that needs to know what is playing has to look at both.
    EXPECT_EQ(hero->currSkillObj().identity(), first.identity());
    EXPECT_EQ(hero->gotoSkillObj.identity(), chop.identity());
    EXPECT_EQ(label(*hero), "攻击2");
}

// One table of key timings: which skills a key script starts.
TEST_F(SkillKeyTest, keyTimingsChooseTheSkill) {
    // One key change: the time in milliseconds from the start of the script, the key's name, and
    // whether it goes down or up. Times within a script must not decrease, and multiples of 10
    // match the step used to play it.
    struct Key {
        double at;
        std::string key;
        bool down;
    };
    struct Case {
        std::string what;
        std::vector<std::string> skills;
        std::vector<Key> script;
        std::vector<std::string> started;
        int facing = 1;
    };
    // The rows sit on both sides of the limits. A hold counts from 200 ms, so 190 does not reach
    // it. A key pressed 150 ms ago still chains, one pressed 300 ms ago does not. A double tap
    // works with the second press at 120 ms and fails at 290. "前" and "后" are relative to the
    // facing, so the right key means "后" for a hero looking left.
    const std::vector<Case> cases = {
        {"a tap starts on the press", {"a", "a蓄"}, {{0, "a", true}, {150, "a", false}}, {"a"}},
        {"held 200 ms a key is held", {"a蓄"}, {{0, "a", true}, {300, "a", false}}, {"a蓄"}},
        {"let go at 190 ms it never holds", {"a蓄"}, {{0, "a", true}, {190, "a", false}}, {}},
        {"three keys within the chain window", {"下;前;a", "前;a", "a"},
         {{0, "down", true}, {100, "right", true}, {150, "a", true}}, {"下;前;a"}},
        {"the oldest key left the chain window", {"下;前;a", "前;a"},
         {{0, "down", true}, {250, "right", true}, {300, "a", true}}, {"前;a"}},
        {"a released key does not chain", {"前;a", "a"}, {{0, "right", true}, {50, "right", false}, {60, "a", true}},
         {"a"}},
        {"a hold chains with the key before it", {"下;a蓄"},
         {{0, "down", true}, {50, "down", false}, {100, "a", true}, {350, "a", false}}, {"下;a蓄"}},
        {"a double tap", {"前双击"},
         {{0, "right", true}, {50, "right", false}, {120, "right", true}, {170, "right", false}}, {"前双击"}},
        {"a second tap after 300 ms is no double", {"前双击"},
         {{0, "right", true}, {50, "right", false}, {290, "right", true}, {340, "right", false}}, {}},
        {"facing left, right is back", {"后"}, {{0, "right", true}}, {"后"}, -1},
        {"facing left, the right swipe is the back swipe", {"后滑"}, {{0, "右滑", true}}, {"后滑"}, -1},
        {"a horizontal swipe falls back to 平滑", {"平滑"}, {{0, "左滑", true}}, {"平滑"}},
        {"a vertical swipe falls back to 竖滑 and 滑", {"滑"}, {{0, "上滑", true}}, {"滑"}},
        {"the HUD's press-only dodge does not chain", {"闪避;a", "a"}, {{0, "闪避", true}, {50, "a", true}}, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One hero serves all rows, so everything a row leaves behind is cleared: the current and
        // queued skill, the hold, the label, the bound skills and the key buffer. A key left in
        // the buffer could chain into the next row's script.
        hero->clearBufferAction();
        hero->_isHoleMovie = false;
        hero->gotoAndPlayLabel("待机");
        hero->skillActionObj = Value::null();
        hero->keyDirectionArr = Value::array();
        if (hero->gameDirection() != c.facing) hero->turnDirection(true);
        std::vector<Value> skills;
        // A condition that holds keeps the table rows' own defaults away.
        for (const std::string& name : c.skills) skills.push_back(bind(name, Value::object({{"con", "非挨打"}})));
        double now = 0;
        for (const Key& k : c.script) {
            // Plays time forward in steps of 10 ms up to the moment of the key: a key at 150 is
            // sent after 15 steps.
            for (; now + 10 <= k.at; now += 10) frame(10);
            hero->addKeyList(k.key, k.down);
        }
        // Another 300 ms pass after the last key so that a hold of 200 ms or a late start can
        // still show itself.
        frames(30, 10);
        std::vector<std::string> started;
        for (const Value& s : skills)
            if (!s.get("startTime").isNullish()) started.push_back(s.get("id").toString());
        // A skill counts as started when it has a startTime. The result follows the order in which
        // the skills were bound, not the order in which they started.
        EXPECT_EQ(started, c.started);
    }
}

TEST_F(SkillKeyTest, pressOnlyHudKeysKeepTheBufferBounded) {
    // These presses come without a release, so nothing else takes them out of the buffer. Forty of
    // them within 400 ms must leave no more than kBufferTrim plus one.
    for (int i = 0; i < 40; ++i) {
        hero->addKeyList("闪避");
        frame(10);
    }
    EXPECT_LE(hero->keyDirectionArr.length(), BasicPerson::kBufferTrim + 1);
}

TEST_F(SkillKeyTest, aRunBegunFromIdleUnder200MsAgoGivesWayToTheNextKey) {
    // The attack is named as the first action out of idle, and its age decides: at 100 ms the next
    // key breaks the hold, at 100 + 150 = 250 ms it no longer does. The hold is set by hand both
    // times so that the key alone can clear it.
    hero->firstActLabel = "攻击";
    hero->gotoAndPlayLabel("攻击");
    hero->_isHoleMovie = true;
    frame(100);
    KContral::contral("b", hero, true);
    EXPECT_FALSE(hero->_isHoleMovie) << "100 ms after leaving idle";
    hero->_isHoleMovie = true;
    frame(150);
    KContral::contral("b", hero, false);
    EXPECT_TRUE(hero->_isHoleMovie) << "250 ms after leaving idle it holds";
}

TEST_F(PersonTest, thePadsKeysWalkGuardAndJumpThroughTheControllersRoute) {
    auto p = person(fighterLib, "勇士", 500);
    p->gotoAndPlayLabel("待机");
    std::vector<std::string> keyEvents;
    p->addEventListener(BasicPerson::EVENT_KEY_LISTENER,
                        [&](pf::gpu::Event& e) { keyEvents.push_back(e.data().get("type").toString()); });
    KContral::contral("right", p, true);
    EXPECT_EQ(p->keyX, 1);
    EXPECT_EQ(label(*p), "走");
    KContral::contral("right", p, true);
    EXPECT_EQ(label(*p), "走") << "a repeated press of a held direction changes nothing";
    KContral::contral("right", p, false);
    EXPECT_EQ(p->keyX, 0);
    EXPECT_EQ(label(*p), "待机");
    KContral::contral("c", p, true);
    EXPECT_EQ(label(*p), "防");
    KContral::contral("c", p, false);
    EXPECT_EQ(label(*p), "待机");
    KContral::contral("up", p, true);
    EXPECT_EQ(label(*p), "上跳");
    // Pressing right, pressing it again and letting it go each send "key_right", which makes
    // three. A listener cannot tell press from release by the type.
    EXPECT_EQ(keyEvents, (std::vector<std::string>{"key_right", "key_right", "key_right", "key_up"}))
        << "key c sends no key event";
}

TEST_F(PersonTest, theLaneKeyJumpsToTheOtherLineAndADisposedOrRepeatedJumpEndsOnce) {
    ASSERT_TRUE(scene->isJumpLine);
    ASSERT_NE(scene->line1, scene->line2);
    auto p = person(fighterLib, "勇士", 500);
    p->gotoAndPlayLabel("待机");
    int sceneEnds = 0, ownEnds = 0;
    scene->addEventListener(KWorld::EVENT_JUMPLINE_END, [&](pf::gpu::Event&) { ++sceneEnds; });
    p->addEventListener(KGameSprite::EVENT_JUMPLINE_END, [&](pf::gpu::Event&) { ++ownEnds; });
    // The key is let go right away, before any frame passes. The jump has already begun and goes
    // on without it.
    KContral::contral("y", p, true);
    // Held, the lane key jumps again at each return to idle.
    KContral::contral("y", p, false);
    EXPECT_TRUE(p->isJumpLineing);
    EXPECT_EQ(p->currType, 3) << "untouchable while it jumps";
    frames(8);
    EXPECT_GT(p->y(), scene->line2);
    EXPECT_LT(p->y(), scene->line1);
    frames(10);
    EXPECT_FALSE(p->isJumpLineing);
    EXPECT_EQ(p->line(), 2);
    EXPECT_DOUBLE_EQ(p->y(), scene->line2);
    EXPECT_DOUBLE_EQ(p->jScale(), JumpLineLogic::jumpTargetScale);
    EXPECT_EQ(p->currType, 0);
    EXPECT_EQ(sceneEnds, 1);
    EXPECT_EQ(ownEnds, 1);
    // A second jump started half-way replaces the first: one end, back on line 1.
    p->_isHoleMovie = false;
    p->jumpLine();
    frames(5);
    // The second jump starts while the first is still on its way. Had both run to their end,
    // sceneEnds would be 3 here; it is 2, one for the jump at the start of the test and one for
    // this pair.
    p->jumpLineLogic->jump(1);
    frames(20);
    EXPECT_EQ(sceneEnds, 2);
    EXPECT_EQ(p->line(), 1) << "the second jump went from the layer the first had not yet left";
    // A person disposed in the middle of a jump is not ended afterwards.
    auto q = person(fighterLib, "山贼", 700);
    q->gotoAndPlayLabel("待机");
    q->jumpLine();
    frames(3);
    // Disposal in mid-jump must also stop the jump's timing. The 20 steps that follow are long
    // enough for it to have finished, and the end count stays at 2.
    q->dispose();
    frames(20);
    EXPECT_EQ(sceneEnds, 2);
}

TEST_F(PersonTest, aPersonHandedToThePlayerTakesItsColoursAndIsTakenBack) {
    auto p = person(fighterLib, "勇士", 500);
    EXPECT_TRUE(p->isContralStop()) << "no controller";
    p->contralStart();
    ASSERT_TRUE(p->kc);
    EXPECT_FALSE(p->isContralStop());
    // Taking over a person also changes the colours of its hit numbers, both the normal and the
    // critical one.
    EXPECT_EQ(p->hitColor, 0xFF6600);
    EXPECT_EQ(p->critHitColor, 0x990000);
    KContral::contral("right", p, true);
    EXPECT_EQ(label(*p), "走");
    p->contralStop();
    EXPECT_TRUE(p->isContralStop());
    p->contralStart();
    EXPECT_FALSE(p->isContralStop()) << "a second start restarts the same controller";
}

TEST_F(PersonTest, aFlyingHomingMoveAimedAtAnotherLineChangesLaneKeepingItsDrawnPlace) {
    auto owner = person(fighterLib, "勇士", 200);
    auto target = person(fighterLib, "山贼", 1000, 2);
    target->group("9");
    // getAi() is called first so that aiLogic() has an AI to return. The target has to be set
    // before the shot's move starts, because the shot finds its aim through its owner.
    owner->getAi();
    ASSERT_TRUE(owner->aiLogic());
    owner->aiLogic()->target(target);
    // The owner's shot homes on the owner's target.
    auto shot = stand(sprite("飞刀"), 300);
    shot->prop_user = owner;
    ASSERT_EQ(shot->parent(), static_cast<pf::gpu::DisplayObjectContainer*>(scene->mosterSp.get()));
    // The floor moves by the gap between the lines and the jump height by the same amount the
    // other way. If the gap were -60, the floor would go up by 60 and jumpY from -300 to -240, and
    // the sum, the drawn place, would not change.
    const double gap = scene->line2 - scene->line1;
    // The size is taken without its sign, since a negative scaleX stands for the facing. The
    // change is the difference between the two persons' line scales and is added to the shot's own
    // size.
    const double size = std::abs(shot->scaleX()), change = target->jScale() - owner->jScale();
    ASSERT_NE(change, 0) << "the back line is drawn smaller";
    shot->jumpY(-300);
    frames(1);
    const double drawn = shot->superY();
    shot->kml->setMovie(10, 0, 0, 0, 1, false, Value::object({{"ap", true}}));
    frames(1);
    // Half the way or more: the first step completes the lane change.
    EXPECT_EQ(shot->parent(), static_cast<pf::gpu::DisplayObjectContainer*>(scene->mosterSp2.get()));
    EXPECT_DOUBLE_EQ(shot->floorY(), scene->line2);
    EXPECT_DOUBLE_EQ(shot->superY(), drawn) << "the drawn place stays";
    EXPECT_DOUBLE_EQ(shot->jumpY(), -300 - gap);
    EXPECT_NEAR(std::abs(shot->scaleX()), size + change, 1e-9);
    EXPECT_EQ(shot->line(), 1) << "the line value is not changed";
    EXPECT_GT(shot->x(), 300);
}

TEST_F(PersonTest, aShapeshiftHandsThePlayersControllerToTheNewBody) {
    // Runs once with a controller that is driving and once with a stopped one: the new body must
    // take over the type and also the stopped state, or a shapeshift would hand control back to
    // the player by itself.
    for (const bool stopped : {false, true}) {
        auto p = person(fighterLib, "勇士", 500);
        p->contralStart();
        ASSERT_TRUE(p->kc);
        const int type = p->kc->type();
        if (stopped) p->contralStop();
        std::shared_ptr<BasicPerson> next;
        // shapeshift() reports success but does not return the new body. The event it sends
        // carries that body, so the listener has to be in place before the call.
        p->addEventListener(KGameSprite::EVENT_TURN_GAME_SPRITE, [&next](pf::gpu::Event& e) {
            next = std::dynamic_pointer_cast<BasicPerson>(e.data().asHost<KGameSprite>());
        });
        ASSERT_TRUE(p->shapeshift("", contentLibrary("langren"), "root", std::string(BasicPerson::kClassName)));
        ASSERT_TRUE(next);
        ASSERT_TRUE(next->kc) << "a controller of its own";
        EXPECT_EQ(next->kc->type(), type);
        EXPECT_EQ(next->isContralStop(), stopped);
        EXPECT_EQ(next->isUnderPlayerControl(), !stopped);
        next->dispose();
    }
}

TEST_F(PersonTest, aPlayersSpriteStuckToACarrierShowsTheBreakFreePromptAndFreedHidesIt) {
    auto carrier = person(fighterLib, "山贼", 700);
    auto p = person(fighterLib, "勇士", 500);
    p->contralStart();
    // The prompt is created beforehand, and then instance() looks at that same object. It listens
    // for the player from the moment the sprite is stuck until cancelPast().
    ZhengTuo::getInstance();
    p->past(Value::object(), carrier);
    ASSERT_TRUE(ZhengTuo::instance());
    EXPECT_TRUE(ZhengTuo::instance()->isListening());
    EXPECT_EQ(ZhengTuo::instance()->kg(), p);
    p->cancelPast();
    EXPECT_FALSE(ZhengTuo::instance()->isListening()) << "freed";
    // A sprite nobody drives shows nothing.
    p->contralStop();
    p->past(Value::object(), carrier);
    EXPECT_FALSE(ZhengTuo::instance()->isListening());
    // A carrier that goes lets its sprite go; a stuck sprite that goes
    // leaves its carrier's list.
    ASSERT_EQ(carrier->pastNum(), 1);
    carrier->dispose();
    EXPECT_EQ(p->p_kgs.lock(), nullptr);
    EXPECT_EQ(carrier->pastNum(), 0);
    auto other = person(fighterLib, "山贼", 900);
    p->past(Value::object(), other);
    ASSERT_EQ(other->pastNum(), 1);
    p->dispose();
    EXPECT_EQ(other->pastNum(), 0);
}
