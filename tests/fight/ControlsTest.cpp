// The player's controls on a stage with real touches: the scene's touch
// registry takes its touches before the pad, the pad holds direction keys,
// the swipe mode routes strokes and quick taps, keys reach the person by
// name; the HUD drawn from the content pack's HUD library follows its
// sprite and its buttons press the person's keys; the break-free prompt
// counts taps on the stage.
#include <gtest/gtest.h>

#include "SpriteFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/media/KUI.h"
#include "fight/hud/KContral.h"
#include "fight/hud/KFightItem.h"
#include "fight/hud/KFightUI.h"
#include "fight/hud/KeyScript.h"
#include "fight/hud/KSkillIco.h"
#include "fight/hud/RoundSkillIco.h"
#include "fight/hud/ZhengTuo.h"
#include "fight/scene/MutilePersonCamera.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Shape.h"
#include "platform/gpu/Stage.h"
#include "platform/gpu/TouchProcessor.h"

namespace {

using pf::Value;
using pf::gpu::TouchPhase;

// A person whose key buffer, key handlers and lane jump are recorded.
class RecordingPerson : public KGameSprite {
public:
    std::vector<std::string> calls;
    bool bufferAnswer = false;

    static bool recorded(std::string_view n) { return n == "addKeyList" || n.starts_with("key_") || n == "jumpLine"; }
    bool hasProperty(std::string_view n) const override { return recorded(n) || KGameSprite::hasProperty(n); }
    Value callMethod(std::string_view n, std::span<const Value> args) override {
        if (!recorded(n)) return KGameSprite::callMethod(n, args);
        std::string call(n);
        for (const Value& a : args) call += " " + (a.isBoolean() ? std::string(a.toBoolean() ? "1" : "0") : a.toString());
        calls.push_back(call);
        return Value(n == "addKeyList" ? bufferAnswer : true);
    }
};

class ControlsTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        savedStage_ = Util::stage;
        Util::stage = stage.get();
        stage->addChild(scene);
        person = std::make_shared<RecordingPerson>();
    }
    void TearDown() override {
        pad.reset();
        KFightUI::dispose();
        if (ZhengTuo* p = ZhengTuo::instance()) p->hidden();
        for (int i = 0; i < 5 && ZhengTuo::instance(); ++i) settleTimeouts();
        scene->removeFromParent();
        Util::stage = savedStage_;
        SpriteFixture::TearDown();
    }
    void touch(TouchPhase phase, double x, double y, int id = 1) {
        touches.enqueue(id, phase, x, y);
        touches.advanceTime(1.0 / 60);
    }
    void settleTimeouts() {
        step();
        KSetTimeout::getInstance().advanceTime(pf::Runtime::kFrameIntervalMs / 1000);
    }
    // A tip icon standing in the scene at stage (x, y), 100 × 100, whose
    // callback counts.
    std::shared_ptr<pf::gpu::Quad> tipAt(double x, double y, int* count) {
        auto tip = std::make_shared<pf::gpu::Quad>(100, 100, 0xFFCC00);
        tip->setX(x);
        tip->setY(y);
        scene->addChild(tip);
        scene->addTouchDisplay(tip, Value(pf::Fn::make([count](const Value&) {
                                   ++*count;
                                   return Value(false);
                               })));
        return tip;
    }

    // A sprite standing on line 1 at x 640, 80 × 160 when idle.
    std::shared_ptr<KGameSprite> talkerStanding() {
        auto talker = sprite("talker");
        talker->waitWidth = 80;
        talker->waitHeight = 160;
        scene->addPerson(talker);
        talker->setX(640);
        scene->flushDepth();
        return talker;
    }

    std::shared_ptr<pf::gpu::Stage> stage = std::make_shared<pf::gpu::Stage>(kViewW, kViewH);
    pf::gpu::TouchProcessor touches{*stage};
    pf::gpu::Stage* savedStage_ = nullptr;
    std::shared_ptr<RecordingPerson> person;
    std::unique_ptr<KContral> pad;
};

TEST_F(ControlsTest, aTouchTheSceneTakesNeverReachesThePadAndTheRestLeansItsKeys) {
    pad = std::make_unique<KContral>(person, contentLibrary("fightui"));
    int tipTouched = 0;
    tipAt(100, 400, &tipTouched);

    // On the tip: the scene takes it (its callback's answer does not
    // matter for a display), and the finger's moves go nowhere.
    touch(TouchPhase::Began, 150, 450);
    touch(TouchPhase::Moved, 300, 450);
    touch(TouchPhase::Ended, 300, 450);
    EXPECT_EQ(tipTouched, 1);
    EXPECT_TRUE(person->calls.empty());

    // Elsewhere on the left half: the pad comes under the finger and holds
    // "right" while the knob leans past the dead zone.
    touch(TouchPhase::Began, 300, 300);
    EXPECT_EQ(pad->view()->x(), 300);
    touch(TouchPhase::Moved, 380, 305);
    EXPECT_EQ(pad->heldKeys(), (std::set<std::string>{"right"}));
    EXPECT_GT(pad->view()->knobX(), 0);
    touch(TouchPhase::Ended, 380, 305);
    EXPECT_TRUE(pad->heldKeys().empty());
    EXPECT_EQ(pad->view()->knobX(), 0);
    EXPECT_EQ(person->calls, (std::vector<std::string>{"addKeyList right 1", "key_right 1", "addKeyList right 0",
                                                       "key_right 0"}));
    EXPECT_EQ(tipTouched, 1);

    // Stopped controls take nothing.
    person->calls.clear();
    pad->stop();
    touch(TouchPhase::Began, 300, 300);
    touch(TouchPhase::Moved, 380, 300);
    touch(TouchPhase::Ended, 380, 300);
    EXPECT_TRUE(person->calls.empty());
}

TEST_F(ControlsTest, aSpriteWhoseCallbackAnswersFalseLetsTheTouchThroughToOlderEntries) {
    auto talker = talkerStanding();
    const pf::gpu::Point feet = talker->parent()->localToGlobal({talker->x(), talker->y()});
    std::vector<std::string> order;
    int tip = 0;
    tipAt(feet.x - 50, feet.y - 100, &tip);
    scene->addTouchGameSprite(talker, Value(pf::Fn::make([&order](const Value&, const Value& cs) {
                                  order.push_back(cs.toString());
                                  return Value(false);
                              })),
                              Value("talker"));
    EXPECT_TRUE(scene->setTouchPoint({0, 0}, pf::gpu::Point{feet.x, feet.y - 50}, 0, true));
    EXPECT_EQ(order, (std::vector<std::string>{"talker"}));
    EXPECT_EQ(tip, 1);
    // Not a real touch: the tip display is not asked; checkType 1 skips all.
    EXPECT_FALSE(scene->setTouchPoint({0, 0}, pf::gpu::Point{feet.x, feet.y - 50}, 0, false));
    EXPECT_FALSE(scene->setTouchPoint({0, 0}, pf::gpu::Point{feet.x, feet.y - 50}, 1, true));
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(tip, 1);
}

// The rule follows what the display is: a game sprite registered as a
// display (as a shapeshift hands its registration on) is still asked in
// its standing box, for points too, and its false answer passes the touch
// on to the older tip beneath it.
TEST_F(ControlsTest, aGameSpriteRegisteredAsADisplayPassesAFalseAnswerOn) {
    auto talker = talkerStanding();
    const pf::gpu::Point feet = talker->parent()->localToGlobal({talker->x(), talker->y()});
    int tip = 0;
    tipAt(feet.x - 50, feet.y - 100, &tip);
    std::vector<std::string> heard;
    scene->addTouchDisplay(talker, Value(pf::Fn::variadic([&heard](std::span<const Value> args) {
                               heard.push_back(args.size() > 1 ? args[1].toString() : "");
                               return Value(false);
                           })),
                           Value::array({Value("shifted")}));
    EXPECT_TRUE(scene->setTouchPoint({0, 0}, pf::gpu::Point{feet.x, feet.y - 50}, 0, true));
    EXPECT_EQ(heard, (std::vector<std::string>{"shifted"})) << "called with its arguments";
    EXPECT_EQ(tip, 1) << "the false answer let the touch reach the tip";
    // A point that is not a real touch still asks the sprite; outside its
    // standing box it is not asked at all.
    EXPECT_FALSE(scene->setTouchPoint({0, 0}, pf::gpu::Point{feet.x, feet.y - 50}, 0, false));
    EXPECT_FALSE(scene->setTouchPoint({0, 0}, pf::gpu::Point{feet.x + 200, feet.y - 50}, 0, false));
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(tip, 1);
}

TEST_F(ControlsTest, theSwipeModeRoutesStrokesAndQuickTapsAndTurnsTheScenesCheckOff) {
    pad = std::make_unique<KContral>(person, contentLibrary("fightui"), Value::null(), 2);
    EXPECT_FALSE(scene->checkTouch);
    EXPECT_FALSE(pad->view()->visible());
    int tipTouched = 0;
    tipAt(600, 300, &tipTouched);

    // A stroke up: one "上滑", pressed and let go, through key_y.
    touch(TouchPhase::Began, 650, 350);
    touch(TouchPhase::Moved, 650, 250);
    touch(TouchPhase::Ended, 650, 250);
    EXPECT_EQ(person->calls, (std::vector<std::string>{"addKeyList 上滑 1", "key_y 1", "addKeyList 上滑 0", "key_y 0"}));
    EXPECT_EQ(tipTouched, 0);

    // A quick tap on the tip reaches the scene as a tap once let go.
    touch(TouchPhase::Began, 650, 350);
    EXPECT_EQ(tipTouched, 0);
    touch(TouchPhase::Ended, 650, 350);
    EXPECT_EQ(tipTouched, 1);

    // A finger held longer than 100 ms is no tap.
    touch(TouchPhase::Began, 650, 350);
    step(6);
    touch(TouchPhase::Ended, 650, 350);
    EXPECT_EQ(tipTouched, 1);

    pad->start(1);
    EXPECT_TRUE(scene->checkTouch);
}

TEST_F(ControlsTest, keysReachThePersonsBufferThenTheirHandlerByName) {
    struct Case {
        std::string key;
        bool bufferAnswer;
        std::vector<std::string> calls;
    } cases[] = {
        {"a", true, {"addKeyList a 1"}},
        {"a", false, {"addKeyList a 1", "key_a 1"}},
        {"left", true, {"addKeyList left 1", "key_left 1"}},
        {"down", false, {"addKeyList down 1", "key_y 1"}},
        {"下滑", false, {"addKeyList 下滑 1", "key_y 1"}},
        {"闪避", false, {"addKeyList 闪避 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        person->calls.clear();
        person->bufferAnswer = c.bufferAnswer;
        KContral::contral(c.key, person, true);
        EXPECT_EQ(person->calls, c.calls);
    }
    // A plain sprite without key handlers takes nothing.
    EXPECT_FALSE(KContral::contral("left", sprite("plain"), true));
}

TEST_F(ControlsTest, theHudDrawnFromItsLibraryFollowsItsSpriteAndItsButtonsPressKeys) {
    person->hp = 50;
    person->maxHP = 100;
    KFightUI& hud = KFightUI::getInstance();
    hud.setBp(person);
    // A zoom on the followed sprite holds the follow camera's own zoom
    // until the HUD is in.
    auto followed = sprite("followed");
    scene->addPerson(followed);
    scene->addFollowCameraDisplay(followed);
    scene->cameraScale2(1.2);
    ASSERT_TRUE(scene->followDisplay && scene->followDisplay->stopCameraScale);
    ASSERT_TRUE(hud.show(stage.get(), contentLibrary("fightui")));
    KUI& view = *hud.view();
    EXPECT_DOUBLE_EQ(view.getChildByName("血条")->scaleX(), 0.5);
    person->hp = 25;
    person->dispatchEventWith(KGameSprite::EVENT_MODIFY_HP, false, Value(-25));
    EXPECT_DOUBLE_EQ(view.getChildByName("血条")->scaleX(), 0.25);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(view.getChildByName("连击")->visible());
        person->dispatchEventWith(KGameSprite::EVENT_ATTACK, false, Value::object());
    }
    EXPECT_TRUE(view.getChildByName("连击")->visible());
    // Picked-up items: one cell an item, its count growing.
    hud.addItem(Value::object({{"id", Value("yao")}}), 1);
    hud.addItem(Value::object({{"id", Value("yao")}}), 2);
    ASSERT_EQ(hud.itemCells().size(), 1u);
    EXPECT_EQ(hud.itemCells()[0]->count(), 3);
    EXPECT_EQ(hud.itemCells()[0]->parent(), &view);

    // It slides in from above; once in, round icons can join.
    for (int i = 0; i < 30 && !hud.isShowComplete(); ++i) tick(1000.0 / 30);
    EXPECT_TRUE(hud.isShowComplete());
    EXPECT_EQ(view.y(), 0);
    EXPECT_FALSE(scene->followDisplay->stopCameraScale) << "the entry's end lets it zoom again";

    // The buttons, touched where the library puts them.
    auto centre = [&](const char* name) {
        auto b = view.getChildByName(name);
        return b->parent()->localToGlobal({b->x() + b->width() / 2, b->y() + b->height() / 2});
    };
    auto press = [&](const char* name) {
        const auto c = centre(name);
        touch(TouchPhase::Began, c.x, c.y);
        touch(TouchPhase::Ended, c.x, c.y);
    };
    person->calls.clear();
    press("闪避按钮");
    press("防御按钮");
    press("换线按钮");
    EXPECT_EQ(person->calls, (std::vector<std::string>{"addKeyList 闪避 1", "addKeyList 防御 1", "addKeyList 防御 0",
                                                       "jumpLine"}));
    // The skill button: a started skill starts its cool-down.
    person->calls.clear();
    person->bufferAnswer = true;
    press("技能按钮");
    press("技能按钮");
    EXPECT_EQ(person->calls, (std::vector<std::string>{"addKeyList 技能 1"}));
    EXPECT_GT(hud.skillCoolDownLeft(), 0);
    step(31);
    press("技能按钮");
    EXPECT_EQ(person->calls.size(), 2u);
}

TEST_F(ControlsTest, roundIconsAreSortedByOrderShownOncePerIdAndOnlyWhileTheHudIsOnTheStage) {
    KFightUI& hud = KFightUI::getInstance();
    const Value index = Value::object({{"无动作", Value::array({Value::object({{"id", Value("c")}, {"order", Value(3)}}),
                                                                 Value::object({{"id", Value("a")}, {"order", Value(1)}}),
                                                                 Value::object({{"id", Value("b")}, {"order", Value(2)}})})}});
    hud.addSkillIco(Value::object({{"id", Value("a")}}));
    EXPECT_TRUE(hud.skillIcoIds().empty());
    ASSERT_TRUE(hud.show(stage.get(), contentLibrary("fightui")));
    hud.showDefaultSkillIco(index);
    EXPECT_EQ(hud.skillIcoIds(), (std::vector<std::string>{"a", "b", "c"}));
    hud.addSkillIco(Value::object({{"id", Value("a")}}));
    EXPECT_EQ(hud.skillIcoIds().size(), 3u);
    hud.hiddenDefaultSkillIco();
    hud.showDefaultSkillIco(index);
    EXPECT_TRUE(hud.isDefaultSkillIcoHidden());
    EXPECT_EQ(hud.skillIcoIds().size(), 3u);
}

TEST_F(ControlsTest, aFreeSkillIconStandsOnTheStageUnderItsClosingSectorUntilItsCoolDownEnds) {
    const Value skill = Value::object({{"id", Value("s1")},
                                       {"ico", Value::object({{"libObj", contentLibrary("fightui")}, {"mcName", Value("圆技能")}})},
                                       {"cd", Value(1000)},
                                       {"startTime", Value(KGameSprite::skillClock())}});
    auto ico = KSkillIco::make(skill, person);
    EXPECT_EQ(ico->stage(), stage.get());
    ASSERT_TRUE(ico->sector());
    EXPECT_FALSE(ico->isTouchable());
    // Cool-downs run on the engine clock, which the frames step.
    frame(500);
    ico->flushCoolDown();
    ASSERT_TRUE(ico->sector());
    EXPECT_NEAR(ico->coolDownLeft(), 0.5, 0.05);
    frame(534);
    ico->flushCoolDown();
    EXPECT_FALSE(ico->sector());
    EXPECT_TRUE(ico->isTouchable());
    KSkillIco::clearSkillUICatch();
    EXPECT_EQ(ico->parent(), nullptr);
}

TEST_F(ControlsTest, theBreakFreePromptCountsTapsOnTheStage) {
    auto held = sprite("held");
    ZhengTuo::getInstance().show(held, 3);
    ZhengTuo* prompt = ZhengTuo::instance();
    for (int i = 1; i <= 3; ++i) {
        touch(TouchPhase::Began, 100 * i, 100);
        touch(TouchPhase::Ended, 100 * i, 100);
        EXPECT_EQ(prompt->clickNum(), i);
    }
    EXPECT_TRUE(prompt->isListening());
    // A second show while open changes nothing.
    ZhengTuo::getInstance().show(held, 20);
    EXPECT_EQ(prompt->clickNum(), 3);
    touch(TouchPhase::Began, 500, 100);
    EXPECT_FALSE(prompt->isListening());
    touch(TouchPhase::Ended, 500, 100);
}

TEST(KeyScriptTest, readsItsLinesReportsTheBadOnesAndSendsKeysWhenDue) {
    std::vector<std::string> reports;
    KeyScript script = KeyScript::parse("# a duel\n100 right down\nsoon a down\n  \n250 right up # let go\n"
                                        "300 a\n300 a sideways\n400 a down",
                                        [&](int line, const std::string& why) {
                                            reports.push_back(std::to_string(line) + ": " + why);
                                        });
    EXPECT_EQ(reports, (std::vector<std::string>{"3: no time", "6: want \"MS KEY down|up\"",
                                                 "7: want \"MS KEY down|up\""}));
    std::vector<std::string> sent;
    auto send = [&](const std::string& key, bool down) { sent.push_back(key + (down ? " down" : " up")); };
    script.sendDue(99, send);
    EXPECT_TRUE(sent.empty());
    script.sendDue(250, send);
    script.sendDue(250, send);
    EXPECT_EQ(sent, (std::vector<std::string>{"right down", "right up"}));
    script.sendDue(1e9, send);
    EXPECT_EQ(sent.back(), "a down");
    EXPECT_EQ(script.keys().size(), 3u);
}

}  // namespace
