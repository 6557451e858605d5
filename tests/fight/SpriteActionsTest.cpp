// The game sprite's actions as the content pack's person ("person/wushi",
// content/fight/wushi.json) plays them in a scene: label requests
// accepted, refused and chained at their ends, the frame-script keys of
// its frames applied once per shown frame, set-up from the clip
// properties with stature and weight from the body box, skills by id and
// the named child clips, and the skills' clock.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "SpriteFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Log.h"
#include "engine/foundation/Util.h"
#include "fight/FightHooks.h"
#include "fight/hud/KSkillIco.h"
#include "fight/sprite/BufferRunner.h"
#include "fight/sprite/KMoveLogic.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Event.h"

namespace {

using pf::Value;

class SpriteActionsTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        person = contentLibrary("wushi");
    }
    void TearDown() override {
        Log::keepLines(false);
        KGameSprite::bufferRunnerFactory = nullptr;
        SpriteFixture::TearDown();
    }
    // A person of the content pack on walking line 1, idle, at x.
    std::shared_ptr<KGameSprite> warrior(double x = 600) {
        auto s = KGameSprite::create(person, "root");
        s->setName("武士");
        scene->addGameSprite(s, 1);
        scene->flushDepth();
        s->moveToX(x);
        s->gotoAndPlayLabel("待机");
        return s;
    }
    // Plays the label; the clip's first clock call after it only sets its
    // time, so the label's first frame stays until the next frame is due.
    Value play(KGameSprite& s, const std::string& label) {
        const Value record = s.gotoAndPlayLabel(label);
        frame(66);
        return record;
    }
    // One frame of the person's symbol (66 ms).
    void shown(int frames = 1) {
        for (int i = 0; i < frames; ++i) frame(66);
    }
    std::string playing(const KGameSprite& s) const { return s.getCurrLabel().value_or("(none)"); }
    // The frame-script object of a frame of the person's symbol.
    Value script(const std::shared_ptr<KGameSprite>& s, int frameIndex) const {
        return s->mcObj().get("scriptObj").get(Value(frameIndex));
    }

    Value person;
};

void countEvents(KGameSprite& s, std::string_view type, int& n) {
    s.addEventListener(type, [&n](pf::gpu::Event&) { ++n; });
}

// ----- label requests -----

TEST_F(SpriteActionsTest, labelRequestsAreAcceptedOrRefusedAndOnlyAcceptedOnesAreAnnounced) {
    const struct {
        const char* what;
        std::function<void(KGameSprite&)> before;
        const char* label;
        bool accepted;
        const char* after;
    } table[] = {
        {"a label of the symbol", nullptr, "走", true, "走"},
        {"a label the symbol lacks", nullptr, "飞", false, "待机"},
        {"the only allowed label", [](KGameSprite& s) { s.onlyAllowLabel = "攻击"; }, "攻击", true, "攻击"},
        {"another label while one is the only allowed", [](KGameSprite& s) { s.onlyAllowLabel = "攻击"; }, "走",
         false, "待机"},
        {"the only allowed label again while it plays",
         [](KGameSprite& s) {
             s.onlyAllowLabel = "攻击";
             s.gotoAndPlayLabel("攻击");
         },
         "攻击", false, "攻击"},
        {"idle during a lane jump", [](KGameSprite& s) { s.isJumpLineing = true; }, "跑", false, "待机"},
        {"walking during a lane jump", [](KGameSprite& s) { s.isJumpLineing = true; }, "走", true, "走"},
        {"any label while bound", [](KGameSprite& s) { s.isBinding = true; }, "走", false, "待机"},
        {"any label once broken apart", [](KGameSprite& s) { s.isApart = true; }, "走", false, "待机"},
        {"a carried sprite plays its carried label", [](KGameSprite& s) { s.isPastMoveLabel = "击倒"; }, "走", true,
         "击倒"},
        {"the carried label while it plays",
         [](KGameSprite& s) {
             s.isPastMoveLabel = "击倒";
             s.gotoAndPlayLabel("走");
         },
         "走", false, "击倒"},
    };
    for (const auto& row : table) {
        auto s = warrior();
        if (row.before) row.before(*s);
        int announced = 0;
        countEvents(*s, KGameSprite::EVENT_GOTOANDPLAYLABEL, announced);
        const Value record = s->gotoAndPlayLabel(row.label);
        EXPECT_EQ(record.isObject(), row.accepted) << row.what;
        EXPECT_EQ(announced, row.accepted ? 1 : 0) << row.what;
        EXPECT_EQ(playing(*s), row.after) << row.what;
        s->dispose();
    }
}

TEST_F(SpriteActionsTest, theOnlyAllowedLabelIsLiftedWhenItEnds) {
    auto s = warrior();
    s->onlyAllowLabel = "攻击";
    ASSERT_TRUE(play(*s, "攻击").isObject());
    shown(6);
    EXPECT_FALSE(s->onlyAllowLabel);
    EXPECT_EQ(playing(*s), "待机");
    EXPECT_TRUE(s->gotoAndPlayLabel("走").isObject());
}

TEST_F(SpriteActionsTest, aMissingLabelIsLoggedWithTheSpritesNameWhenItHasOne) {
    Log::keepLines(true);
    auto s = warrior();
    s->gotoAndPlayLabel("飞");
    EXPECT_NE(Log::getDebugString().find("名字:武士 不存在的标签:飞"), std::string::npos);
    s->setName("");
    s->gotoAndPlayLabel("游");
    EXPECT_NE(Log::getDebugString().find("\n不存在的标签:游"), std::string::npos);
}

TEST_F(SpriteActionsTest, knockLabelsWriteTheirDefaultsIntoTheRecordAndSetTheirLandingLabel) {
    auto s = warrior();
    const double ps = Util::powerScale;
    const Value knocked = s->gotoAndPlayLabel("击倒");
    EXPECT_EQ(knocked.get("px").toNumber(), -15);
    EXPECT_EQ(knocked.get("py").toNumber(), -20);
    EXPECT_EQ(knocked.get("p_o").get("gravity").toNumber(), 2);
    // The values stay in the symbol's record for every later entry.
    EXPECT_EQ(s->getLabelObj("击倒").get("px").toNumber(), -15);
    EXPECT_EQ(s->f_label(), "击倒落地");
    EXPECT_DOUBLE_EQ(s->kml->xp, -15 * ps);
    EXPECT_DOUBLE_EQ(s->kml->gravity, 2 * ps);
    s->gotoAndPlayLabel("击飞");
    EXPECT_EQ(s->getLabelObj("击飞").get("px").toNumber(), -20);
    EXPECT_EQ(s->f_label(), "击飞落地");
    s->gotoAndPlayLabel("击飞落地");
    EXPECT_TRUE(s->getLabelObj("击飞落地").get("noLoop").toBoolean());
    s->gotoAndPlayLabel("走");
    EXPECT_FALSE(s->f_label());
}

TEST_F(SpriteActionsTest, labelsChainAtTheirEnds) {
    // The labels entered after the one played, in order.
    const struct {
        const char* what;
        std::function<void(KGameSprite&)> before;
        const char* label;
        int frames;
        std::vector<std::string> next;
    } table[] = {
        {"an end label", nullptr, "跳", 4, {"待机"}},
        // A plain sprite does not hold: the end label plays at once, the
        // delay of `etmt` waits only for a holding person.
        {"an end label with a delay", nullptr, "攻击2", 4, {"待机"}},
        {"a border label near the border ahead",
         [](KGameSprite& s) {
             s.getLabelObj("攻击").set("be_label", "跳");
             s.moveToX(2560 - 50);
         },
         // A plain sprite does not hold: the end label of the clip follows.
         "攻击", 6, {"跳", "待机"}},
        {"a border label far from any border", [](KGameSprite& s) { s.getLabelObj("攻击").set("be_label", "跳"); },
         "攻击", 6, {"待机"}},
        // Not hit, the knock ends in the air with a landing pending: the
        // hanging pose is repaired (no falling label here, so idle).
        {"a knock that ends in the air without a hit", nullptr, "击飞", 2, {"待机"}},
        // Rising comes 0 to 1000 ms after the landing has ended, then idle.
        {"rising after a knock landing", nullptr, "击倒落地", 2 + 16 + 4, {"起身", "待机"}},
    };
    for (const auto& row : table) {
        auto s = warrior();
        if (row.before) row.before(*s);
        ASSERT_TRUE(play(*s, row.label).isObject()) << row.what;
        std::vector<std::string> entered;
        s->addEventListener(KGameSprite::EVENT_GOTOANDPLAYLABEL,
                            [&entered](pf::gpu::Event& e) { entered.push_back(e.data().toString()); });
        shown(row.frames);
        EXPECT_EQ(entered, row.next) << row.what;
        s->dispose();
        person = contentLibrary("wushi");
    }
}

TEST_F(SpriteActionsTest, aSpriteThatDiesAfterAKnockLandingFadesOutOrRisesIntoItsDeath) {
    // A dead sprite at the end of its knock landing.
    auto landed = [this](std::function<void(KGameSprite&)> set) {
        auto s = warrior();
        s->isDie = true;
        set(*s);
        play(*s, "击倒落地");
        shown(2);
        return s;
    };
    auto gone = landed([](KGameSprite&) {});
    EXPECT_FALSE(gone->isDispose());
    frame(1100);
    EXPECT_TRUE(gone->isDispose());

    auto kept = landed([](KGameSprite& s) { s.isNoHiddenDie = true; });
    frame(1100);
    EXPECT_FALSE(kept->isDispose());

    auto rising = landed([](KGameSprite& s) { s.forcePlayDieLabel = true; });
    EXPECT_EQ(playing(*rising), "起身");
    // The end label of the rising plays first (a plain sprite does not
    // hold); at the end of that pass the dead sprite plays its death.
    shown(3 + 5);
    EXPECT_EQ(playing(*rising), "死亡");
}

TEST_F(SpriteActionsTest, switchingToRunningNeedsARunLabel) {
    auto s = warrior();
    s->gotoAndPlayLabel("走");
    s->defaultContralRun(true);
    EXPECT_EQ(playing(*s), "跑");
    EXPECT_TRUE(s->defaultContralRun());
    s->defaultContralRun(false);
    EXPECT_EQ(playing(*s), "走");
    auto plain = sprite();
    plain->defaultContralRun(true);
    EXPECT_FALSE(plain->defaultContralRun());
}

TEST_F(SpriteActionsTest, theIntegratorTakesTheRealSpeedAndTheScaleReadsBackAsSet) {
    auto s = warrior();
    s->gotoAndPlayLabel("跑");  // the label's speed factor is 1.5
    s->timeScale(2);
    EXPECT_DOUBLE_EQ(s->rTimeScale(), 2);
    EXPECT_DOUBLE_EQ(s->kml->timeScale(), 3);
    s->scale(0.5);
    EXPECT_DOUBLE_EQ(s->scale(), 0.5);
    EXPECT_DOUBLE_EQ(s->stature(), 90);
}

TEST_F(SpriteActionsTest, aLabelEnteredAgainAfterAnActionThatCarriesItsBoxesKeepsThemForItsFirstFrame) {
    auto b = spriteBuilder();
    b.symbol("root").area(4, "起手", 20, -120, 40, 20, 1);
    auto s = stand(KGameSprite::create(loadLibrary(b, {{"img_body", {80, 160}}}), "root"), 600);
    auto holds = [&s](std::string_view id) {
        const pf::Array* held = s->heldAreas().arrayPtr();
        return held && std::any_of(held->items().begin(), held->items().end(),
                                   [id](const Value& o) { return o.get("id").toString() == id; });
    };
    s->getLabels().get("挨打").set("extendsArea", true);
    s->gotoAndPlayLabel("攻击");
    EXPECT_TRUE(holds("起手")) << "a plain entry takes its first frame's boxes";
    s->gotoAndPlayLabel("挨打");
    EXPECT_EQ(s->extendsArea, "攻击") << "the action it interrupted is remembered";
    EXPECT_FALSE(holds("起手"));
    s->gotoAndPlayLabel("攻击");
    EXPECT_FALSE(holds("起手")) << "entered again, its first frame's boxes are ignored";
    EXPECT_TRUE(holds("身体")) << "what the sprite held stays";
    EXPECT_FALSE(s->extendsArea) << "once";
    frame(33);
    frame(33);
    EXPECT_TRUE(holds("攻击")) << "the next frame's boxes are taken";
    s->gotoAndPlayLabel("待机");
    s->gotoAndPlayLabel("攻击");
    EXPECT_TRUE(holds("起手")) << "a later entry takes them again";
}

// ----- frame-script keys -----

TEST_F(SpriteActionsTest, aFramesKeysApplyOncePerShownFrame) {
    auto s = warrior();
    const double ps = Util::powerScale;
    int pushes = 0;
    countEvents(*s, KGameSprite::EVENT_POWER_LISTENER, pushes);
    const double x0 = s->x();
    play(*s, "攻击");
    shown(3);  // frames 17 to 19: the push of 19 moves the sprite
    ASSERT_EQ(s->currentFrame(), 19);
    EXPECT_EQ(pushes, 1);
    EXPECT_DOUBLE_EQ(s->x(), x0 + 6 * ps);
    EXPECT_EQ(s->currSkill, "斩击");
    // The same frame shown again (a stopped clip) applies nothing more.
    s->stop();
    for (int i = 0; i < 3; ++i) {
        frame(20);
        s->dispatchEventWith(KMovieClip::EVENT_ENTER_FRAME);
        s->enterFrameHandle();
    }
    EXPECT_EQ(pushes, 1);
    EXPECT_DOUBLE_EQ(s->x(), x0 + 6 * ps);
    s->play();
    shown(4);
    EXPECT_EQ(playing(*s), "待机");
    EXPECT_EQ(pushes, 1);
    // The next label drops the announced skill.
    EXPECT_FALSE(s->currSkill);
    // The shake's strength is worked out once per background scale.
    EXPECT_DOUBLE_EQ(script(s, 17).get("shake").get("p_1").toNumber(), 4 * ps);
}

TEST_F(SpriteActionsTest, theClickLabelOfAWindowPlaysOnThePressOfA) {
    auto s = warrior();
    play(*s, "攻击");
    // Before the window's frame a press only counts.
    EXPECT_FALSE(s->clickA());
    shown(1);
    EXPECT_EQ(playing(*s), "攻击2");

    auto t = warrior();
    play(*t, "攻击");
    shown(1);
    EXPECT_EQ(t->clickGotoLabel(), "攻击2");
    EXPECT_EQ(playing(*t), "攻击");
    EXPECT_TRUE(t->clickA());
    EXPECT_EQ(playing(*t), "攻击2");
    // Its third frame takes the sprite out of hit checks.
    EXPECT_EQ(t->currType, 0);
    shown(3);
    EXPECT_EQ(t->currType, 3);

    auto u = warrior();
    play(*u, "攻击");
    shown(5);
    // The window's last frame closes it.
    EXPECT_FALSE(u->clickGotoLabel());
    EXPECT_FALSE(u->clickA());
}

TEST_F(SpriteActionsTest, aJumpWhoseActionEndsInTheAirComesDownToItsFloor) {
    // The jump's push lifts the sprite for about 22 frames; its label ends
    // after 4, on the way up, and idle follows.
    const double ps = Util::powerScale;
    const struct {
        const char* what;
        // Called at the given frame of the flight.
        std::function<void(KGameSprite&)> during;
        int at;
        bool lands;
    } table[] = {
        {"the jump's own end label in the air", nullptr, 0, true},
        {"the next action started at the top", [](KGameSprite& s) { s.gotoAndPlayLabel("攻击"); }, 10, true},
        // A projectile's new action still shows where it is.
        {"a projectile's new action", [this](KGameSprite& s) {
             s.prop_user = warrior(300);
             s.gotoAndPlayLabel("走");
         }, 6, false},
    };
    for (const auto& row : table) {
        auto s = warrior();
        int landings = 0;
        countEvents(*s, KGameSprite::EVENT_TOUCH_FLOOR, landings);
        ASSERT_TRUE(play(*s, "跳").isObject()) << row.what;
        double highest = 0, heightThen = 0;
        for (int i = 1; i <= 40; ++i) {
            if (row.during && i == row.at) {
                row.during(*s);
                heightThen = s->jumpY();
            }
            shown();
            highest = std::min(highest, s->jumpY());
        }
        EXPECT_LT(highest, -100 * ps) << row.what;
        if (row.lands) {
            EXPECT_EQ(s->jumpY(), 0) << row.what;
            EXPECT_EQ(landings, 1) << row.what;
            EXPECT_EQ(playing(*s), "待机") << row.what;
        } else {
            EXPECT_DOUBLE_EQ(s->jumpY(), heightThen) << row.what;
            EXPECT_EQ(landings, 0) << row.what;
        }
        s->dispose();
    }
}

TEST_F(SpriteActionsTest, aPushMarkedOnceAppliesOnceUntilTheSpriteLands) {
    auto s = warrior();
    int pushes = 0;
    countEvents(*s, KGameSprite::EVENT_POWER_LISTENER, pushes);
    s->gotoAndPlayLabel("跳");
    EXPECT_EQ(pushes, 1);
    s->gotoAndPlayLabel("待机");
    s->gotoAndPlayLabel("跳");
    EXPECT_EQ(pushes, 1);
    s->aldObj = Value::null();  // landed
    s->gotoAndPlayLabel("待机");
    s->gotoAndPlayLabel("跳");
    EXPECT_EQ(pushes, 2);
}

TEST_F(SpriteActionsTest, anAimedPushStretchesOnlyTheSpritesOwnCopy) {
    const double ps = Util::powerScale;
    auto a = warrior(600);
    auto b = warrior(900);
    a->targetMovePoint = Value::object({{"x", a->x() + 3000}, {"y", a->floorY()}});
    a->gotoAndPlayLabel("跳");
    EXPECT_GT(a->kml->xp, 8 * ps * 2);
    EXPECT_FALSE(a->targetMovePoint.isObject());
    // The symbol's shared record keeps the unaimed flight for every sprite.
    const Value shared = script(a, 12).get(std::string_view("s_" + Value(ps).toString()));
    EXPECT_DOUBLE_EQ(shared.get("px").toNumber(), 8 * ps);
    b->gotoAndPlayLabel("跳");
    EXPECT_DOUBLE_EQ(b->kml->xp, 8 * ps);
    // A later push of the same frame without a target flies unaimed.
    a->aldObj = Value::null();
    a->gotoAndPlayLabel("待机");
    a->gotoAndPlayLabel("跳");
    EXPECT_DOUBLE_EQ(a->kml->xp, 8 * ps);
}

TEST_F(SpriteActionsTest, framePointsSpawnOncePerShownFrame) {
    // Frame 1 names a point "分身_mcroot": a person of this library's root
    // symbol splits off there, made by the class its symbol names.
    pf::ModuleClasses classes("sprite-actions-test");
    FightHooks::registerClasses(classes);
    auto b = spriteBuilder(Value::object({{"className", "com.lumet.radar.game.KGameSprite"}}));
    b.symbol("root").set("frameInfo",
                         Value::object({{"1", Value::object({{"position", "{\"分身_mcroot\":{\"x\":50,\"y\":0}}"}})}}));
    auto s = KGameSprite::create(loadLibrary(b, {{"img_body", {80, 160}}}), "root");
    scene->addGameSprite(s, 1);
    scene->flushDepth();
    s->moveToX(600);
    s->gotoAndPlayLabel("待机");
    const std::size_t before = scene->worldSprites.size();
    frame(33);
    frame(33);
    ASSERT_EQ(s->currentFrame(), 1);
    ASSERT_EQ(scene->worldSprites.size(), before + 1);
    // The depth sort orders the scene's list; the split-off one is not s.
    const auto made = std::find_if(scene->worldSprites.begin(), scene->worldSprites.end(),
                                   [&](const auto& o) { return o != s; });
    ASSERT_NE(made, scene->worldSprites.end());
    EXPECT_DOUBLE_EQ((*made)->x(), 650);
    // Shown again without a frame change: the points are read, nobody spawns.
    s->stop();
    frame(20);
    s->enterFrameHandle();
    EXPECT_EQ(scene->worldSprites.size(), before + 1);
    EXPECT_TRUE(s->getCurrFrameInfo().get("position").isObject());
}

// ----- set-up -----

TEST_F(SpriteActionsTest, statureAndWeightComeFromTheBodyBox) {
    auto s = warrior();
    // A body box 192 high in a symbol of a 640 screen: 180 cm, 68 kg.
    EXPECT_DOUBLE_EQ(s->stature(), 180);
    EXPECT_DOUBLE_EQ(s->bodyWeight(), 68);
    EXPECT_DOUBLE_EQ(s->mcObj().get("property").get("personCM").toNumber(), 180);
    s->scale(2);
    EXPECT_DOUBLE_EQ(s->stature(), 360);
    EXPECT_DOUBLE_EQ(s->bodyWeight(), (360 - 150) * 0.6 + 50);
    // Later sprites of the symbol take the stature without measuring.
    s->mcObj().get("property").set("personCM", 150);
    auto t = warrior();
    EXPECT_DOUBLE_EQ(t->stature(), 150);
    EXPECT_DOUBLE_EQ(t->bodyWeight(), 50);
}

TEST_F(SpriteActionsTest, theClipPropertiesSetTheDefaults) {
    const double ps = Util::powerScale;
    const struct {
        Value property;
        std::function<void(KGameSprite&)> check;
    } table[] = {
        {Value::object(),
         [](KGameSprite& s) {
             EXPECT_EQ(s.d_gravity, 2);
             EXPECT_EQ(s.d_force, 1);
             EXPECT_EQ(s.shadowType, 0);
         }},
        {Value::object({{"gravity", 3}, {"force", 0}}),
         [](KGameSprite& s) {
             EXPECT_EQ(s.d_gravity, 3);
             EXPECT_EQ(s.d_force, 0);
         }},
        {Value::object({{"icoy", -50}, {"icox", 10}}),
         [ps](KGameSprite& s) {
             EXPECT_DOUBLE_EQ(s.icoY, -50 * ps);
             EXPECT_DOUBLE_EQ(s.icoX, 10 * ps);
         }},
        {Value::object({{"noShadow", true}, {"noPush", true}, {"defaultWait", "攻击"}}),
         [](KGameSprite& s) {
             EXPECT_EQ(s.shadowType, -1);
             EXPECT_TRUE(s.isNoPush);
             EXPECT_EQ(s.defaultWait, "攻击");
         }},
        {Value::object({{"personCM", 200}, {"wbl", 2}}),
         [](KGameSprite& s) { EXPECT_DOUBLE_EQ(s.bodyWeight(), ((200 - 150) * 0.6 + 50) * 2); }},
        {Value::object({{"other", "属性:fire"}}),
         [](KGameSprite& s) {
             EXPECT_EQ(s.dam_type, "fire");
             // Parsed once for every sprite of the symbol.
             EXPECT_TRUE(s.mcObj().get("property").get("other").isObject());
             EXPECT_EQ(s.getAliasEffectLib("刀光").toString(), "firedaoguangtexiao");
         }},
    };
    for (const auto& row : table) {
        auto b = spriteBuilder(row.property);
        auto s = KGameSprite::create(loadLibrary(b, {{"img_body", {80, 160}}}), "root");
        row.check(*s);
    }
}

TEST_F(SpriteActionsTest, aSymbolDrawnFacingLeftIsMirroredAndStillFacesRight) {
    auto b = spriteBuilder();
    b.symbol("root").set("direction", -1);
    auto s = KGameSprite::create(loadLibrary(b, {{"img_body", {80, 160}}}), "root");
    EXPECT_EQ(s->direction(), -1);
    EXPECT_EQ(s->gameDirection(), 1);
}

// ----- skills by id and named elements -----

class RunnerRecord : public BufferRunner {
public:
    void start(const Value& row) override { started.push_back(row.get("id").toString()); }
    Value checkKeep(const std::string&) override { return Value::null(); }
    void cancelProperty(const std::string&) override {}
    void playEffect(const Value& eid) override { effects.push_back(eid.toString()); }
    void dispose() override {}
    std::vector<std::string> started, effects;
};

TEST_F(SpriteActionsTest, skillsByIdPlayTheirEffectAndRunOrKeepTheirFunctionRows) {
    buildContentTables();
    auto runner = std::make_shared<RunnerRecord>();
    KGameSprite::bufferRunnerFactory = [runner](KGameSprite&) { return runner; };
    auto s = warrior();
    const Value rows = s->execSkillById(Value("dcr_gongji|无此技能"));
    ASSERT_TRUE(rows.isArray());
    ASSERT_EQ(rows.asArray()->length(), 1u);
    EXPECT_EQ(rows.get(Value(0)).get("id").toString(), "dcr_gongji");
    EXPECT_EQ(runner->effects, (std::vector<std::string>{"tx_daocao"}));
    // The function rows of its buffer: one runs at once, the others wait.
    EXPECT_EQ(runner->started, (std::vector<std::string>{"b_dcr_zhiyu"}));
    EXPECT_EQ(s->bufferCatch.get("b_dcr_jitui_prop").asArray()->length(), 2u);
    // As function ids only: a skill id has no function rows.
    EXPECT_TRUE(s->execSkillById(Value("dcr_gongji"), true).isNull());
    EXPECT_TRUE(s->execSkillById(Value::null()).isNull());
}

TEST_F(SpriteActionsTest, namedElementsBecomeACopyOrADetachedEffect) {
    auto s = warrior();
    auto loose = KGameSprite::create(person, "root");
    auto copyMark = KMovieClip::create(spriteLib, "root");
    copyMark->setName("复制");
    EXPECT_FALSE(loose->mcNameHandle(Value(std::static_pointer_cast<pf::Host>(copyMark))));
    auto* layer = s->parent();
    const int index = layer->getChildIndex(s.get());
    auto copy = s->mcNameHandle(Value(std::static_pointer_cast<pf::Host>(copyMark)));
    ASSERT_TRUE(copy);
    // Drawn just behind the sprite.
    EXPECT_EQ(layer->getChildIndex(copy.get()), index);
    EXPECT_EQ(layer->getChildIndex(s.get()), index + 1);

    auto effectMark = KMovieClip::create(spriteLib, "root");
    effectMark->setName("特效光");
    s->addChild(effectMark);
    auto effect = std::dynamic_pointer_cast<KMovieClip>(
        s->mcNameHandle(Value(std::static_pointer_cast<pf::Host>(effectMark))));
    ASSERT_TRUE(effect);
    EXPECT_FALSE(effectMark->parent());
    EXPECT_EQ(layer->getChildIndex(effect.get()), layer->getChildIndex(s.get()) + 1);
    // It plays once where it stood and goes.
    for (int i = 0; i < 20 && !effect->isDispose(); ++i) frame(33);
    EXPECT_TRUE(effect->isDispose());
    // One nested deeper stays where it is.
    auto holder = KMovieClip::create(spriteLib, "root");
    auto nested = KMovieClip::create(spriteLib, "root");
    nested->setName("特效光");
    holder->addChild(nested);
    s->addChild(holder);
    EXPECT_FALSE(s->mcNameHandle(Value(std::static_pointer_cast<pf::Host>(nested))));
    EXPECT_EQ(nested->parent(), holder.get());
}

TEST_F(SpriteActionsTest, scriptsReachTheActionsByName) {
    auto s = warrior();
    EXPECT_DOUBLE_EQ(s->getProperty("stature").toNumber(), 180);
    EXPECT_TRUE(s->setProperty("isHoleMovie", Value(true)));
    EXPECT_TRUE(s->_isHoleMovie);
    s->callMethod("gotoAndPlayLabel", std::vector<Value>{Value("攻击")});
    frame(66);
    shown(1);
    EXPECT_EQ(s->getProperty("clickGotoLabel").toString(), "攻击2");
    EXPECT_TRUE(s->callMethod("clickA", {}).toBoolean());
    EXPECT_EQ(playing(*s), "攻击2");
    EXPECT_EQ(s->getProperty("currLabelObj").get("etmt").toNumber(), 300);
    // Up 3, 2, 1, 0 and down 1, 2, 3: seven steps of 2 from the floor.
    const Value flight = s->callMethod("getPowerLen", std::vector<Value>{Value(2), Value(-3), Value(1)});
    EXPECT_EQ(flight.get("num").toNumber(), 7);
    EXPECT_EQ(flight.get("len_num").toNumber(), 14);
}

// ----- the skills' clock -----

TEST_F(SpriteActionsTest, skillCoolDownsRunOnTheEnginesPausableClock) {
    auto s = warrior();
    const Value skill = Value::object({{"id", Value("s1")}, {"cd", Value(1000)}});
    s->updateStartTime(skill);
    auto ico = KSkillIco::make(skill, s);
    EXPECT_NEAR(ico->coolDownLeft(), 1, 1e-9);
    frame(500);
    EXPECT_NEAR(ico->coolDownLeft(), 0.5, 0.05);
    // While the engine pauses, the cool-down waits with it.
    KSetTimeout::getInstance().stop();
    frame(2000);
    EXPECT_NEAR(ico->coolDownLeft(), 0.5, 0.05);
    KSetTimeout::getInstance().play();
    frame(600);
    EXPECT_EQ(ico->coolDownLeft(), 0);
    KSkillIco::clearSkillUICatch();
}

}  // namespace
