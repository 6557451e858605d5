// Effect strings of the game sprite: the lasting-effect dialect with its
// alternatives, conditions, chances, delays, binds and parameter rows, and
// the effect-sprite dialect that spawns short-lived sprites.
#include <cmath>

#include "SpriteFixture.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "fight/scene/FloorSprite.h"
#include "fight/sprite/BufferRunner.h"
#include "platform/dyn/Array.h"

namespace {

using pf::Value;

// The held effects a sprite asks for, as the runner receives them.
struct Held {
    // The library is kept as its fileName, so a test can compare plain text.
    std::string lib, mc;
    int keepNum = 0;
    double keepTime = 0, speed = 1, color = 0;
    Value property;
    // The timer clock at the moment the runner was called; the delay tests subtract their own
    // start from it.
    double at = 0;
};

// Stands in for the real runner and applies nothing. It only notes what the sprite hands over, so
// the tests judge the parsing and choosing of strings, not the effects' working.
class RecordingRunner : public BufferRunner {
public:
    void start(const Value&) override {}
    // Null tells the sprite that no effect is being kept, whatever name it asks about.
    Value checkKeep(const std::string&) override { return Value::null(); }
    void cancelProperty(const std::string& names) override { cancelled.push_back(names); }
    void playEffectLogic(const Value& lib, const std::string& mc, const Value& property, int keepNum, double keepTime,
                         double speed, double color, const Value&) override {
        held.push_back({lib.get("fileName").toString(), mc, keepNum, keepTime, speed, color, property,
                        KSetTimeout::getInstance().getNow()});
    }
    void dispose() override {}
    std::vector<Held> held;
    std::vector<std::string> cancelled;
};

class EffectStringTest : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        Util::setRandomSeed(7);
        buildContentTables();
        // The factory is set before the hero is made, so its runner is a recording one. The sprite
        // owns the runner and the fixture keeps a bare pointer, which each further call of the
        // factory overwrites with the latest runner.
        KGameSprite::bufferRunnerFactory = [this](KGameSprite&) {
            auto r = std::make_shared<RecordingRunner>();
            runner = r.get();
            return r;
        };
        // The effect library of the effect folder: a spark, an empty clip
        // and a falling stone.
        pf::test::KmcBuilder effect("effect");
        effect.symbol("火花").frames(3);
        effect.symbol("空Buffer效果").frames(1);
        effect.symbol("石块").frames(6).label("空中", 0, 3).label("落地", 3, 6);
        writeApp("res/effect/effect.kmc", effect.bytes());
        assets().addLoad("effect.kmc", Value("effect"));
        assets().loadStart();
        settle();
        // Every string starting with "effect:" draws on this library, so a failed load stops here
        // rather than showing up as odd answers in each test.
        ASSERT_FALSE(assets().getLibObj("effect.kmc").isNullish());
        hero = sprite("hero");
        scene->addGameSprite(hero, 1);
        hero->setX(500);
        hero->setFloorY(600);
        scene->flushDepth();
    }
    void TearDown() override {
        hero.reset();
        // The factory is static and its lambda captures this fixture. Left in place, it would be
        // called with a dead pointer by the next test that makes a sprite.
        KGameSprite::bufferRunnerFactory = nullptr;
        SpriteFixture::TearDown();
    }
    std::vector<Held>& held() {
        static std::vector<Held> none;
        // The pointer stays null until the factory has been called; an empty list then stands for
        // "nothing held".
        return runner ? runner->held : none;
    }
    // The answer's kind: "null", "true", "false", "parsed" or "deferred".
    static std::string kind(const Value& answer) {
        // The order of the checks matters: ret is a final answer and comes before mcStr. An object
        // without ret is a parsed string that wasn't run, and mcStr in it means a clip is waiting
        // to be played by the caller.
        if (answer.isNullish()) return "null";
        if (answer.has("ret")) return answer.get("ret").toBoolean() ? "true" : "false";
        return answer.has("mcStr") ? "deferred" : "parsed";
    }
    std::size_t effectSprites() const {
        std::size_t n = 0;
        // Sprites may stand in either layer, so both are searched. Children that aren't game
        // sprites are passed over, and so is the hero; any other sprite a test adds there is
        // counted.
        for (auto* layer : {scene->mosterSp.get(), scene->floorSp.get()})
            for (int i = 0; i < layer->numChildren(); ++i)
                if (auto s = std::dynamic_pointer_cast<KGameSprite>(layer->getChildAt(i)); s && s != hero) ++n;
        return n;
    }

    std::shared_ptr<KGameSprite> hero;
    RecordingRunner* runner = nullptr;
};

TEST_F(EffectStringTest, LastingEffectAlternatives) {
    struct Case {
        const char* text;
        // As the cases show, 0 runs a string with or without a condition, 1 runs one whose
        // condition holds and hands a plain one back, and 2 refuses a plain one. A condition that
        // fails gives "false" in all three.
        int playType;
        const char* answer;
        int held;  // effects handed to the runner
    };
    // The order is part of the test: the checks after the loop read the last two held effects,
    // which come from the last two cases.
    const Case cases[] = {
        {"effect:火花,持续时间:2000", 0, "true", 1},
        {"effect:火花", 1, "deferred", 0},
        {"effect:火花,条件:任意", 1, "true", 1},
        {"effect:火花", 2, "false", 0},
        {"effect:火花,条件:任意", 2, "true", 1},
        {"effect:火花,条件:属性冰", 0, "false", 0},
        {"effect:火花,条件:属性冰", 1, "false", 0},
        {"effect:火花,条件:属性冰", 2, "false", 0},
        {"effect:火花,概率:0", 0, "false", 0},
        {"effect:火花,概率:100", 0, "true", 1},
        {"effect:火花,概率:很多", 0, "false", 0},
        {"眩晕:1000", 1, "parsed", 0},
        {"眩晕:1000", 0, "true", 0},
        {"束缚逻辑:root,束缚时间:800", 1, "parsed", 0},
        {"束缚逻辑:root,束缚时间:800", 0, "false", 0},
        {"配置:没有这一行", 0, "null", 0},
        {"特效:配置:没有这一行", 0, "null", 0},
        {"配置:冰冻", 0, "true", 1},
        {"持续时间:500", 0, "true", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The list grows over all cases, so each is judged by the difference it makes.
        const std::size_t before = held().size();
        EXPECT_EQ(kind(hero->showEffectByString(Value(c.text), c.playType)), c.answer);
        EXPECT_EQ(held().size() - before, static_cast<std::size_t>(c.held));
    }
    // An effect without a clip is held with the empty clip of the effect
    // library; a parameter row gives its clip, time, speed, tint and property.
    ASSERT_FALSE(held().empty());
    EXPECT_EQ(held().back().lib, "effect");
    EXPECT_EQ(held().back().mc, "空Buffer效果");
    const Held& ice = held()[held().size() - 2];
    EXPECT_EQ(ice.mc, "冰冻");
    EXPECT_EQ(ice.keepTime, 2000);
    EXPECT_DOUBLE_EQ(ice.speed, 0.3);
    EXPECT_EQ(ice.color, 6737151);
    EXPECT_EQ(ice.property.get("属性").toString(), "冰");
    // Bind strings hand nothing to the runner. They leave their mark on the hero instead: the time
    // from 束缚时间 and the clip name from 束缚逻辑.
    EXPECT_TRUE(hero->isBinding);
    EXPECT_EQ(hero->bindObj.get("time").toNumber(), 800);
    EXPECT_EQ(hero->bindObj.get("mcName").toString(), "root");
}

TEST_F(EffectStringTest, KeysAreSortedForTheRunnerAndTheClip) {
    // Count, interval, speed and tint become the runner's own arguments. The other keys travel in
    // the property object, even 沉默, which has no value, while the key that names the clip is left
    // out of it.
    hero->showEffectByString(Value("effect:火花,速率:0.5,叠加颜色:255,持续次数:3,持续间隔时间:100,霸体:50,沉默,缩放:2,"
                                   "免疫:冰|火,恢复hp:10"));
    ASSERT_EQ(held().size(), 1u);
    const Held& h = held()[0];
    EXPECT_EQ(h.mc, "火花");
    EXPECT_EQ(h.keepNum, 3);
    EXPECT_EQ(h.keepTime, 100);
    EXPECT_DOUBLE_EQ(h.speed, 0.5);
    EXPECT_EQ(h.color, 255);
    for (const char* key : {"霸体", "沉默", "缩放", "免疫", "恢复hp"}) EXPECT_TRUE(h.property.has(key)) << key;
    EXPECT_FALSE(h.property.has("effect"));
    // The immunity value reaches cancelProperty as one unsplit text, so dividing it at the bar is
    // left to the runner.
    EXPECT_EQ(runner->cancelled, std::vector<std::string>{"冰|火"});
    // A symbol of the sprite's own library.
    hero->showEffectByString(Value("root:,持续时间:100"));
    EXPECT_EQ(held().back().lib, "hero");
    EXPECT_EQ(held().back().mc, "root");
}

TEST_F(EffectStringTest, ListsRunEveryHoldingConditionalElseTheFirstPlain) {
    struct Case {
        const char* dape;
        // The order counts too. With two conditionals that both hold, the later one in the text is
        // handed over first.
        std::vector<std::string> run;
    };
    const Case cases[] = {
        {"effect:火花;effect:石块", {"火花"}},
        {"effect:火花;effect:石块,条件:任意;effect:空Buffer效果", {"石块"}},
        {"effect:火花,条件:属性冰;effect:石块", {"石块"}},
        {"effect:火花,条件:甲;effect:石块,条件:乙", {"石块", "火花"}},
        {"束缚逻辑:root,条件:任意;effect:火花", {"火花"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dape);
        const std::size_t before = held().size();
        // A plain entry runs only when no conditional has played an effect. In the second case the
        // stone's condition holds, so both plain entries are skipped; in the third the ice
        // condition fails and the plain stone steps in.
        hero->playEffectDAPE(Value::object({{"dape", c.dape}}));
        std::vector<std::string> run;
        for (std::size_t i = before; i < held().size(); ++i) run.push_back(held()[i].mc);
        EXPECT_EQ(run, c.run);
    }
    // The last case binds the hero, yet the bind doesn't count as a played effect, so the plain
    // spark after it still ran.
    EXPECT_TRUE(hero->isBinding);
}

TEST_F(EffectStringTest, OuterDelayWinsUnlessAbsentOrZero) {
    const double start = KSetTimeout::getInstance().getNow();
    // The row named here brings its own delay of 500. The outer 300 replaces it, while an outer 0
    // counts as not given and leaves the 500.
    hero->showEffectByString(Value("延迟:300,特效:配置:火花延迟"));
    hero->showEffectByString(Value("延迟:0,特效:配置:火花延迟"));
    EXPECT_TRUE(held().empty());
    for (int i = 0; i < 20; ++i) frame(50);
    ASSERT_EQ(held().size(), 2u);
    // The clock moves in steps of 50, so a delay may be met up to one step late.
    EXPECT_NEAR(held()[0].at - start, 300, 50);
    EXPECT_NEAR(held()[1].at - start, 500, 50);
}

TEST_F(EffectStringTest, ALibraryNamedInChineseLoadsFromTheEffectFolderFirst) {
    pf::test::KmcBuilder fire("huoyan");
    fire.symbol("爆").frames(2);
    writeApp("res/effect/huoyan.kmc", fire.bytes());
    // The answer is already "true" while the library is still loading. The effect itself is handed
    // over only after settle() has let the load finish, under the file's name in Latin letters.
    EXPECT_EQ(kind(hero->showEffectByString(Value("火焰:爆,持续时间:100"))), "true");
    EXPECT_TRUE(held().empty());
    settle();
    ASSERT_EQ(held().size(), 1u);
    EXPECT_EQ(held()[0].lib, "huoyan");
    EXPECT_EQ(held()[0].mc, "爆");
}

TEST_F(EffectStringTest, EffectSpritesStartAtOnceOrAtRandomTimes) {
    hero->playEffectByStr(Value("effect:火花"));
    EXPECT_EQ(effectSprites(), 1u);
    hero->playEffectByStr(Value("effect:石块,num:3"));
    // With num the sprites come at random times, so none is there yet and only the spark is
    // counted.
    EXPECT_EQ(effectSprites(), 1u);
    // Fifteen frames of 50 give 750, long enough for all three stones to appear and for the
    // spark's three frames to run out.
    for (int i = 0; i < 15; ++i) frame(50);
    // The spark has ended with its frames; the three stones stand.
    EXPECT_EQ(effectSprites(), 3u);
    // A missing symbol logs and spawns nothing.
    const std::size_t n = effectSprites();
    hero->playEffectByStr(Value("effect:没有"));
    EXPECT_EQ(effectSprites(), n);
    // The mask marker is no effect.
    hero->playEffectByStr(Value("遮罩"));
    EXPECT_EQ(effectSprites(), n);
}

TEST_F(EffectStringTest, EffectSpritesTakeTheirScaleGroupAndOwner) {
    hero->group("2");
    // The scale is drawn anew for each sprite between the two numbers of s, so five are made to
    // test the range more than once. The word 地面 sends them to the floor layer, which is why only
    // that layer is searched.
    for (int i = 0; i < 5; ++i) hero->playEffectByStr(Value("effect:石块,s:0.5_1.5,地面"));
    int seen = 0;
    for (int i = 0; i < scene->floorSp->numChildren(); ++i) {
        auto s = std::dynamic_pointer_cast<KGameSprite>(scene->floorSp->getChildAt(i));
        if (!s) continue;
        ++seen;
        EXPECT_GE(s->scale(), 0.5);
        EXPECT_LE(s->scale(), 1.5);
        EXPECT_EQ(s->group(), "2");
        EXPECT_EQ(s->prop_user.lock(), hero);
        EXPECT_FALSE(static_cast<pf::gpu::DisplayObject&>(*s).touchable());
    }
    // Without this count the loop would also pass if no sprite had been made at all.
    EXPECT_EQ(seen, 5);
}

TEST_F(EffectStringTest, AnEffectSpriteInTheAirStartsAtTheCameraTopAndLands) {
    hero->playEffectByStr(Value("effect:石块,空中"));
    std::shared_ptr<KGameSprite> stone;
    for (int i = 0; i < scene->mosterSp->numChildren(); ++i)
        if (auto s = std::dynamic_pointer_cast<KGameSprite>(scene->mosterSp->getChildAt(i)); s && s != hero) stone = s;
    ASSERT_TRUE(stone);
    EXPECT_DOUBLE_EQ(stone->x(), 500);
    // No frame has run since the call, so this is the starting state before any fall: the hero's
    // x, the camera's top edge, the 空中 label playing and 落地 noted as the label for the landing.
    EXPECT_DOUBLE_EQ(stone->superY(), scene->getCameraTop());
    EXPECT_EQ(stone->f_label().value_or(""), "落地");
    EXPECT_EQ(stone->getCurrLabel().value_or(""), "空中");
}

TEST_F(EffectStringTest, ADelayedStringRunsAtThePlaceCapturedWhenAsked) {
    hero->playEffectByStr(Value("effect:石块,延迟:200"));
    // The hero moves away during the delay. The stone must still appear at 500, since the place is
    // taken when the string is asked for, not when it runs.
    hero->setX(900);
    EXPECT_EQ(effectSprites(), 0u);
    // Eight frames of 50 make 400, well past the delay of 200.
    for (int i = 0; i < 8; ++i) frame(50);
    ASSERT_EQ(effectSprites(), 1u);
    for (int i = 0; i < scene->mosterSp->numChildren(); ++i)
        if (auto s = std::dynamic_pointer_cast<KGameSprite>(scene->mosterSp->getChildAt(i)); s && s != hero) {
            EXPECT_DOUBLE_EQ(s->x(), 500);
        }
}

}  // namespace

namespace {

// The content pack's effect library holds what the strings and the stun
// name: the empty clip, sparks, stun stars, ice and a falling stone.
TEST_F(EffectStringTest, TheContentEffectLibraryServesTheStrings) {
    // Unlike the tests above, this one reads the content pack's own library, not the small one
    // built in SetUp.
    const Value lib = contentLibrary("effect");
    ASSERT_FALSE(lib.isNullish());
    for (const char* symbol : {"空Buffer效果", "火花", "眩晕", "冰冻", "石块"})
        EXPECT_FALSE(KAssetManager::getInstance().getMCObject(lib, symbol).isNullish()) << symbol;
    auto stars = hero->showEffectLib(lib, "眩晕", 1, KGameSprite::NaN, Value::object({{"s", 1}}));
    ASSERT_TRUE(stars);
    EXPECT_EQ(stars->parent(), hero.get());
}

}  // namespace

namespace {

// A sprite whose first frame brings an action box with two effect sprites,
// a mask box and a body box that gives the shadow's width.
TEST_F(EffectStringTest, AFramesActionBoxPlaysItsEffectsAtTheBoxAndItsMaskBoxMasksTheSprite) {
    pf::test::KmcBuilder b("actor");
    auto s = b.symbol("root");
    s.frames(4).frameTime(33).set("screenH", 640);
    s.label("待机", 0, 4);
    s.layer({pf::test::KmcBuilder::key("img_body").at(-40, -160).span(4)});
    // The box spans x from 100 to 140 relative to the sprite. Its oi text holds two effect
    // strings: the spark has no place word, while the stone asks for the floor layer.
    const Value action = Value::object({{"id", "动作"}, {"type", 1}, {"areaType", 4}, {"x", 100}, {"y", -40},
                                        {"w", 40}, {"h", 40}, {"oi", "effect:火花;effect:石块,地面"}});
    const Value mask = Value::object({{"id", "罩"}, {"type", 1}, {"x", -30}, {"y", -100}, {"w", 60}, {"h", 100},
                                      {"oi", "遮罩"}});
    // This box differs by its showCon, which isn't met here; a third effect sprite would mean the
    // condition was ignored.
    const Value hidden = Value::object({{"id", "动作2"}, {"type", 1}, {"areaType", 4}, {"x", 0}, {"y", 0},
                                        {"w", 10}, {"h", 10}, {"oi", "effect:火花"}, {"showCon", "击中"}});
    const Value shadowBox = Value::object({{"id", "影"}, {"type", 1}, {"areaType", 2}, {"x", -50}, {"y", -150},
                                           {"w", 100}, {"h", 150}, {"ss", 1.5}});
    // The key is the frame index, so all four boxes belong to frame 0 and arrive together when the
    // label starts.
    s.set("areaObject", Value::object({{"0", Value::array({action, mask, hidden, shadowBox})}}));
    b.picture("atlas", "img_body", 80, 160, 0xFF996633);
    auto actor = KGameSprite::create(loadLibrary(b, {{"img_body", {80, 160}}}), "root");
    scene->addGameSprite(actor, 1);
    actor->setX(1000);
    actor->setFloorY(600);
    scene->flushDepth();
    // The actor is itself a game sprite other than the hero, so it may be in the count already.
    // Taking the count after adding it leaves only the spawned effects in the difference.
    const std::size_t before = effectSprites();
    actor->gotoAndPlayLabel("待机");
    frame();
    // The spark and the stone; the box held back by its condition plays nothing.
    ASSERT_EQ(effectSprites(), before + 2);
    std::shared_ptr<KGameSprite> stone;
    for (int i = 0; i < scene->floorSp->numChildren(); ++i)
        if (auto k = std::dynamic_pointer_cast<KGameSprite>(scene->floorSp->getChildAt(i)); k && k->name() != "hero")
            stone = k;
    ASSERT_TRUE(stone);
    // The box's middle lies at 1000 + 100 + 20 = 1120. The tolerance of 21 takes in the box's half
    // width of 20, so any point across the box passes, while the sprite's own 1000 doesn't.
    EXPECT_NEAR(stone->x(), 1120, 21) << "at the box, not at the sprite";
    // The mask box: a quad over the box in the sprite's layer, the sprite's mask.
    ASSERT_TRUE(actor->areaMask());
    EXPECT_EQ(actor->mask(), actor->areaMask());
    EXPECT_EQ(actor->areaMask()->parent(), actor->parent());
    const pf::gpu::Rectangle r = actor->areaMask()->getBounds(actor->parent());
    // In the parent's coordinates the box starts at 1000 - 30 = 970 and, measured from the floor
    // at 600, at 600 - 100 = 500.
    EXPECT_DOUBLE_EQ(r.x, 970);
    EXPECT_DOUBLE_EQ(r.width, 60);
    EXPECT_DOUBLE_EQ(r.y, 500);
    EXPECT_DOUBLE_EQ(r.height, 100);
    // The body box gives the shadow's width (its w by scale and ss).
    EXPECT_DOUBLE_EQ(actor->getShadowObj().get("w").toNumber(), 150);
    // Clearing must undo both links: the sprite's mask, or it would stay clipped, and the sprite's
    // hold on the quad.
    actor->clearAreaMask();
    EXPECT_FALSE(actor->mask());
    EXPECT_FALSE(actor->areaMask());
    actor->dispose();
}

}  // namespace
