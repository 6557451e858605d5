// How a body relates to other bodies: the shapeshift's hand-over, the
// afterimages that fade and leave the tree, the pull-in, the weight test,
// the shatter, and the flight length that never loops without end.
#include "SpriteFixture.h"
#include "engine/foundation/Util.h"
#include "engine/movie/LayerElements.h"
#include "fight/combat/Ghost.h"
#include "fight/hud/RoleInfo.h"
#include "fight/sprite/BufferRunner.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/TextureValue.h"

namespace {

using pf::Value;
using pf::test::KmcBuilder;

// The runner keeps named rows on the sprite, as the combat layer's does.
class KeepingRunner : public BufferRunner {
public:
    explicit KeepingRunner(KGameSprite& s) : sprite_(s) {}
    // A row is only stored on the sprite, with no repeat and no end time, so a test can look it up
    // later through getBufferCatchObj under the row's var.
    void start(const Value& row) override { sprite_.addBufferObj(row); }
    // Null for any name: code that asks this runner for a kept property finds none.
    Value checkKeep(const std::string&) override { return Value::null(); }
    void cancelProperty(const std::string&) override {}
    void dispose() override {}

private:
    // Held by reference and not owned. The factory makes a runner for the sprite it is given, so
    // the runner must not outlive that sprite.
    KGameSprite& sprite_;
};

class BodyTest : public SpriteFixture {
protected:
    // Builds the library the pull-in test uses for both its sprites. The three labels meet end to
    // end, 0 to 4, 4 to 6 and 6 to 8, and so cover the eight frames. The body box reaches from -50
    // to 50 across and from -110 to 0 in height, which puts the feet at the sprite's origin.
    void SetUp() override {
        SpriteFixture::SetUp();
        KmcBuilder b("shifter");
        auto root = b.symbol("root");
        root.frames(8).frameTime(33).set("screenH", 640);
        root.label("待机", 0, 4).label("被吸中", 4, 6).label("击倒", 6, 8);
        root.layer({KmcBuilder::key("img_wolf").at(-60, -120).span(8)});
        root.area(0, "身体", -50, -110, 100, 110, 8);
        // The point lies 90 to the side of the carrier's own origin and 60 above it. The pull-in
        // test derives its final x from the 90, so the two must change together.
        root.frameInfo(0).set("position", Value(R"({"吸点":{"x":90,"y":-60}})"));
        b.picture("atlas", "img_wolf", 120, 120, 0xFF884422);
        // The size given here repeats the one passed to picture above; keep them equal.
        shifterLib = loadLibrary(b, {{"img_wolf", {120, 120}}});
        addPersonClass("test.Person");
    }
    void TearDown() override {
        // The factory is static and outlives the fixture. Left set, it would give the sprites of
        // later tests a KeepingRunner instead of the runner they expect.
        KGameSprite::bufferRunnerFactory = nullptr;
        SpriteFixture::TearDown();
    }
    // The sprite is not in the scene yet; the caller adds it on the line it needs.
    std::shared_ptr<KGameSprite> person(const Value& lib, const std::string& name) {
        auto s = KGameSprite::create(lib, "root");
        s->cn = "BP";
        s->setName(name);
        return s;
    }
    // Looks at direct children only, in drawing order, and gives an empty list for a null layer.
    // The pointers are borrowed from the layer: an afterimage may fade and leave during a later
    // frame, so collect the list anew after each advance.
    static std::vector<Ghost*> ghostsIn(pf::gpu::DisplayObjectContainer* layer) {
        std::vector<Ghost*> out;
        if (layer)
            for (const auto& c : layer->children())
                if (auto* g = dynamic_cast<Ghost*>(c.get())) out.push_back(g);
        return out;
    }
    Value shifterLib;
};

// The hand-over checklist: listeners, lasting effects, hit points, name
// and label, place, camera target; and the old body goes.
TEST_F(BodyTest, AShapeshiftHandsEveryPieceOfStateToTheNewBody) {
    buildContentTables();
    RoleInfo::dispose();
    // Set before the first body is created, so that the old body and the one made by the
    // shapeshift both get a runner that keeps rows.
    KGameSprite::bufferRunnerFactory = [](KGameSprite& s) { return std::make_shared<KeepingRunner>(s); };
    auto old = person(spriteLib, "hero");
    old->group("1");
    scene->addPerson(old, 2);
    old->setX(700);
    scene->flushDepth();
    old->setFightData(Value::object({{"hp", 300}, {"maxHP", 300}, {"group", "1"}}));
    // Brings the old body to 180 of 300. The gap is what lets the later check tell hit points
    // taken from the fight data, 300, from carried ones, 180.
    old->modifyHP(-120);
    ASSERT_EQ(old->hp, 180);
    old->batiDisableNum(2);
    int heard = 0;
    const pf::Fn listener = pf::Fn::make([&heard] { ++heard; });
    // Registered with addEventListener2, not addEventListener: this is the kind of listener the
    // new body has to take over.
    old->addEventListener2("eventShout", listener);
    old->addBufferObj(Value::object({{"id", "b_hujia"}, {"var", "hujia"}, {"startTime", KGameSprite::wallClock()}}));
    old->follow(0.2, 2, true);
    ASSERT_TRUE(old->isMainFollow());

    // The content pack's wolf is the new body.
    const Value wolf = contentLibrary("langren");
    // Relinked and hidden links, effect-library aliases, the speech bubble.
    old->replaceLinkDisplay("wolf", "wolf_bite", wolf);
    old->visibleLinkDisplay("wolf", false);
    old->setGlobalEffect("爪光", Value("zhuaguang"));
    old->talkBubble("嗷", 400, "狼人", false, 0, 1000);
    // Kept to compare identity later: the new body must hold this same bubble object, not a fresh
    // one with equal text.
    const auto bubble = old->bubbleLogic();
    ASSERT_TRUE(bubble);

    std::shared_ptr<KGameSprite> next;
    // shapeshift returns only a bool. The new body is reached through this event's data, and
    // holding it in next keeps it alive for the checks.
    old->addEventListener(KGameSprite::EVENT_TURN_GAME_SPRITE,
                          [&next](pf::gpu::Event& e) { next = e.data().asHost<KGameSprite>(); });
    // For comparing addresses in the persons list. It may still be dereferenced after the change
    // because old holds the body until the test ends.
    KGameSprite* oldRaw = old.get();
    ASSERT_TRUE(old->shapeshift("", wolf, "root", "test.Person"));
    ASSERT_TRUE(next) << "the old body names the new one as it goes";

    // Listeners meant for every model.
    next->dispatchEventWith(std::string_view("eventShout"));
    // Exactly one: zero would mean the listener was lost, two that it was registered twice on the
    // new body.
    EXPECT_EQ(heard, 1);
    auto link = std::dynamic_pointer_cast<KImage>(next->getLinkDisplay("wolf"));
    ASSERT_TRUE(link) << "the wolf's own picture";
    EXPECT_EQ(link->texture(), TextureValue::of(Util::getTextureByName(wolf, "wolf_bite"))) << "relinked";
    EXPECT_FALSE(link->visible()) << "hidden";
    EXPECT_EQ(next->getGlobalEffect("爪光").toString(), "zhuaguang");
    EXPECT_EQ(next->bubbleLogic(), bubble) << "the speech moves over";
    EXPECT_FALSE(oldRaw->bubbleLogic());
    // Lasting effects.
    EXPECT_TRUE(next->getBufferCatchObj().has("hujia"));
    // Hit points from the fight data, not carried; the armour breaks are.
    EXPECT_EQ(next->maxHP, 300);
    EXPECT_EQ(next->hp, 300);
    EXPECT_EQ(next->batiDisableNum(), 2);
    // Name, side and lane; place.
    EXPECT_EQ(next->name(), "hero");
    EXPECT_EQ(next->group(), "1");
    EXPECT_EQ(next->line(), 2);
    EXPECT_EQ(next->x(), 700);
    EXPECT_EQ(next->floorY(), scene->line2);
    // Camera target.
    EXPECT_TRUE(next->isCameraFollow);
    EXPECT_TRUE(next->isMainFollow());
    // The old body left the scene; the new one is a person of it.
    EXPECT_EQ(next->libObj().asObject(), wolf.asObject());
    EXPECT_TRUE(oldRaw->isDisposing());
    // The new body has to be listed once. A hand-over that adds it and also puts it in the old
    // one's place would count two.
    EXPECT_EQ(std::count(scene->persons.begin(), scene->persons.end(), next), 1);
    EXPECT_EQ(std::find_if(scene->persons.begin(), scene->persons.end(),
                           [oldRaw](const auto& p) { return p.get() == oldRaw; }),
              scene->persons.end());
}

// The new body takes over the old one's touch registration and, being a
// game sprite, keeps the game sprite's rule: a false answer of its callback
// passes the touch on to the older tip beneath it.
TEST_F(BodyTest, AShapeshiftedBodyPassesAFalseTouchAnswerOn) {
    auto old = person(spriteLib, "hero");
    scene->addPerson(old, 1);
    old->setX(640);
    scene->flushDepth();
    const pf::gpu::Point feet = old->parent()->localToGlobal({old->x(), old->y()});
    auto tip = std::make_shared<pf::gpu::Quad>(200, 200, 0xFFCC00);
    // The tip reaches 100 to either side of the feet, from 150 above them to 50 below. The touch
    // made later, 50 above the feet, therefore falls on the tip as well as on the body.
    tip->setX(feet.x - 100);
    tip->setY(feet.y - 150);
    scene->addChild(tip);
    int tipTouched = 0;
    scene->addTouchDisplay(tip, Value(pf::Fn::make([&tipTouched](const Value&) {
                               ++tipTouched;
                               return Value(false);
                           })));
    // Records which sprite the callback was given. The registration is made for the old body, so
    // finding only the new one here proves that the entry was moved and not merely kept.
    std::vector<KGameSprite*> asked;
    scene->addTouchGameSprite(old, Value(pf::Fn::variadic([&asked](std::span<const Value> args) {
                                  asked.push_back(args.empty() ? nullptr : args[0].asHost<KGameSprite>().get());
                                  return Value(false);
                              })),
                              Value("hero"));
    std::shared_ptr<KGameSprite> next;
    old->addEventListener(KGameSprite::EVENT_TURN_GAME_SPRITE,
                          [&next](pf::gpu::Event& e) { next = e.data().asHost<KGameSprite>(); });
    ASSERT_TRUE(old->shapeshift("", contentLibrary("langren"), "root", "test.Person"));
    ASSERT_TRUE(next);
    // Sizes set by hand, so that a touch 50 above the feet lies well within a body 160 high,
    // whatever the library's own picture measures.
    next->waitWidth = 80;
    next->waitHeight = 160;
    const pf::gpu::Point nextFeet = next->parent()->localToGlobal({next->x(), next->y()});
    // The call reports true although both callbacks answer false, so its result tells nothing
    // about their answers.
    EXPECT_TRUE(scene->setTouchPoint({0, 0}, pf::gpu::Point{nextFeet.x, nextFeet.y - 50}, 0, true));
    EXPECT_EQ(asked, (std::vector<KGameSprite*>{next.get()})) << "the new body is asked";
    EXPECT_EQ(tipTouched, 1) << "its false answer let the touch reach the tip";
}

// Covers the two ways a shapeshift leaves the body in place. The return value does not separate
// them from a real take-over: the own library gives false, a class that is no person gives true,
// and in both cases the sprite is not disposed of.
TEST_F(BodyTest, AShapeshiftToTheOwnLibraryOnlyPlaysItsAction) {
    auto s = person(spriteLib, "hero");
    scene->addPerson(s, 1);
    EXPECT_FALSE(s->shapeshift("攻击", spriteLib));
    EXPECT_EQ(s->getCurrLabel().value_or(""), "攻击");
    EXPECT_FALSE(s->isDisposing());
    // A class that is no person ends the shapeshift without a take-over.
    EXPECT_TRUE(s->shapeshift("", shifterLib, "root", std::string(KGameSprite::kClassName)));
    EXPECT_FALSE(s->isDisposing());
}

TEST_F(BodyTest, AfterimagesFadeAndLeaveTheTree) {
    auto s = sprite("runner");
    scene->addGameSprite(s, 1);
    s->setX(500);
    scene->flushDepth();
    auto* layer = s->parent();
    // cxi is the interval in milliseconds and cxal the highest alpha an afterimage may show here.
    s->ghostStart(Value::object({{"cxi", 100}, {"cxal", 0.6}}));
    frame(100);
    frame(1);
    auto ghosts = ghostsIn(layer);
    ASSERT_EQ(ghosts.size(), 1u);
    Ghost* g = ghosts[0];
    // A lower child index is drawn earlier, hence behind.
    EXPECT_LT(layer->getChildIndex(g), layer->getChildIndex(s.get())) << "behind the sprite";
    EXPECT_FALSE(g->touchable());
    EXPECT_LE(g->alpha(), 0.6);
    // A running interval keeps its period when started again.
    s->ghostStart(Value::object({{"cxi", 30}}));
    // Three frames of 100 ms bring at most three more afterimages, four with the first. An
    // interval of 30 ms would fit ten times into the same 300 ms.
    for (int i = 0; i < 3; ++i) frame(100);
    EXPECT_LE(ghostsIn(layer).size(), 4u) << "100 ms apart, not 30";
    EXPECT_GE(ghostsIn(layer).size(), 3u);
    s->ghostStop();
    // At 0.05 a frame an alpha of 0.6 is gone after 12 frames and even a full alpha of 1 after 20,
    // so 30 frames leave a margin.
    for (int i = 0; i < 30; ++i) frame(33);
    EXPECT_TRUE(ghostsIn(layer).empty()) << "each faded 0.05 a frame and left the tree";
    // While isStopGhost is off a stop does nothing.
    s->isStopGhost = false;
    s->ghostStart();
    s->ghostStop();
    EXPECT_TRUE(s->isGhostRunning());
    s->isStopGhost = true;
    s->ghostStop();
    EXPECT_FALSE(s->isGhostRunning());
    // With ata one afterimage comes with each hit dealt, none by the clock.
    s->ghostStart(Value::object({{"ata", true}}));
    EXPECT_FALSE(s->isGhostRunning());
    frame(200);
    EXPECT_TRUE(ghostsIn(layer).empty());
    auto target = sprite("target");
    // Called directly, with no real hit: counting a dealt hit is what triggers the afterimage.
    s->addAttackHitNum(target.get(), Value::object());
    EXPECT_EQ(ghostsIn(layer).size(), 1u);
    // With uata one comes with each hit received.
    s->ghostStart(Value::object({{"uata", true}}));
    s->dispatchEventWith(KGameSprite::EVENT_UNDER_ATTACK, false, Value::object());
    // Two, because no frame passes between the dealt and the received hit and the first afterimage
    // has had no time to fade.
    EXPECT_EQ(ghostsIn(layer).size(), 2u);
}

TEST_F(BodyTest, AGhostGrowsOutOrShrinksInAndEnds) {
    auto s = sprite("runner");
    scene->addGameSprite(s, 1);
    scene->flushDepth();
    for (const char* kind : {"ks", "ss"}) {
        auto texture = TextureValue::of(s->getCurrTexture(1).get("t"));
        // The test holds its own reference to the ghost, so parent and disposal can still be read
        // once it has left the tree. With cxtime 0.2 it is sampled at 100 ms, while still running,
        // and must be gone by 600 ms.
        auto g = Ghost::create(texture, s, Value::object({{"cxt", kind}, {"cxtime", 0.2}}));
        ASSERT_TRUE(g);
        s->parent()->addChild(g);
        g->start();
        frame(100);
        // One bound serves both kinds: one has grown past 1 by now, the other is still on its way
        // down from 1.5. It holds only in mid-run.
        if (std::string(kind) == "ks") EXPECT_GT(g->scaleX(), 1) << kind;
        else EXPECT_GT(g->scaleX(), 1) << kind << ": shrinking from 1.5";
        for (int i = 0; i < 5; ++i) frame(100);
        EXPECT_FALSE(g->parent()) << kind;
        EXPECT_TRUE(g->isDisposed()) << kind;
    }
}

TEST_F(BodyTest, APullInSticksTheSpriteAndLetsGoAtItsEnd) {
    auto carrier = KGameSprite::create(shifterLib, "root");
    scene->addGameSprite(carrier, 1);
    carrier->setX(400);
    auto kg = KGameSprite::create(shifterLib, "root");
    // Both sprites come from the same library, so the scale is what makes the pulled one lighter
    // than its carrier.
    kg->scale(0.5);
    scene->addGameSprite(kg, 1);
    kg->setX(800);
    scene->flushDepth();
    frame(1);
    std::shared_ptr<KGameSprite> finished;
    double releasedAt = 0;
    // Takes x inside the callback, at the moment of release. The loop below runs on past that
    // moment, when the sprite is free and may move again.
    const pf::Fn fin = pf::Fn::make([&finished, &releasedAt](Value v) {
        finished = v.asHost<KGameSprite>();
        releasedAt = finished ? finished->x() : 0;
    });
    EXPECT_FALSE(carrier->pastMoveTo("没有的点", 0.3, kg, Value(fin))) << "no such point";
    EXPECT_FALSE(kg->p_kgs.lock());
    ASSERT_TRUE(carrier->pastMoveTo("吸点", 0.3, kg, Value(fin)));
    // The link to the carrier is a weak pointer: it is empty while nothing holds the sprite and
    // does not keep the carrier alive.
    EXPECT_EQ(kg->p_kgs.lock(), carrier);
    EXPECT_EQ(carrier->pastNum(), 1);
    EXPECT_EQ(kg->isPastMoveLabel.value_or(""), "被吸中");
    // The sprite stands at 800 and the carrier at 400, so facing it means facing left, -1.
    EXPECT_EQ(kg->gameDirection(), -1) << "it faces the carrier";
    // acos(0) is a quarter turn in radians. The absolute value accepts a turn to either side.
    EXPECT_NEAR(std::abs(kg->rotation()), std::acos(0.0), 1e-9);
    // A second pull of a held sprite is refused.
    EXPECT_FALSE(carrier->pastMoveTo("吸点", 0.3, kg, Value(fin)));
    // 12 frames of 33 ms make 396 ms, enough for a pull of 0.3 seconds to end.
    for (int i = 0; i < 12; ++i) frame(33);
    EXPECT_EQ(finished, kg);
    EXPECT_FALSE(kg->p_kgs.lock());
    EXPECT_EQ(carrier->pastNum(), 0);
    EXPECT_FALSE(kg->isPastMoveLabel);
    // With the carrier at 400 and a scale of 1 the point lies at 490; the pull may end up to 1
    // off.
    EXPECT_NEAR(releasedAt, carrier->x() + 90 * carrier->scaleX(), 1) << "pulled onto the point";
}

TEST_F(BodyTest, OnlyALightEnoughSpriteCanBeHeld) {
    auto carrier = sprite("carrier");
    auto light = sprite("light");
    scene->addGameSprite(carrier, 1);
    scene->addGameSprite(light, 1);
    light->scale(0.8);
    scene->flushDepth();
    frame(1);
    // Measured, not assumed, so the limits 0.01 above and below it bracket the real threshold
    // whatever the weights of the pictures are.
    const double ratio = light->bodyWeight() / carrier->bodyWeight();
    ASSERT_GT(ratio, 0);
    // With no sprite given there is nothing to weigh, and the answer is yes.
    EXPECT_TRUE(carrier->pastEnable(nullptr));
    EXPECT_TRUE(carrier->pastEnable(light.get(), ratio + 0.01));
    EXPECT_FALSE(carrier->pastEnable(light.get(), ratio - 0.01));
    EXPECT_EQ(carrier->pastEnable(light.get()), ratio <= 0.8) << "0.8 of its own weight by default";
    EXPECT_FALSE(light->pastEnable(carrier.get())) << "a light sprite cannot hold a heavy one";
}

TEST_F(BodyTest, ASpriteShattersOnceAndDies) {
    auto s = sprite("statue");
    scene->addGameSprite(s, 1);
    s->setX(600);
    scene->flushDepth();
    frame(1);
    auto* layer = s->parent();
    // This count includes the statue itself. The last check therefore allows fewer children than
    // before, in case the statue leaves along with its pieces.
    const int before = layer->numChildren();
    s->apart(5, -10);
    EXPECT_TRUE(s->isApart);
    EXPECT_TRUE(s->isDie);
    EXPECT_TRUE(s->hitBoxes().empty()) << "it can no longer be hit";
    EXPECT_GT(layer->numChildren(), before) << "its pieces fly in its layer";
    // Read with no frame in between, so a change after the second call could only come from that
    // call.
    const int pieces = layer->numChildren();
    s->apart(5, -10);
    EXPECT_EQ(layer->numChildren(), pieces) << "a second call does nothing";
    for (int i = 0; i < 100; ++i) frame(33);
    EXPECT_LE(layer->numChildren(), before) << "the pieces settle, fade and go";
}

TEST_F(BodyTest, AFlightThatCannotComeDownEndsAtOnce) {
    auto s = sprite("thrown");
    struct Case {
        double px, py, gravity;
        int num;
    };
    // Up 3, 2, 1, 0 and down 1, 2, 3: seven steps back to the floor.
    for (const Case& c : {Case{2, -3, 1, 7}, Case{2, -3, 0, 1}, Case{2, -3, -1, 1}, Case{2, 0, 0, 1}}) {
        // An upward flight with gravity 0 or -1 never turns back, and one with neither speed nor
        // gravity never leaves the floor. Counting until the landing would not end there, so the
        // answer is a single step.
        const Value flight = s->getPowerLen(c.px, c.py, c.gravity);
        EXPECT_EQ(flight.get("num").toNumber(), c.num) << c.py << " " << c.gravity;
        // The length is steps times px: 7 × 2 = 14 for the flight that lands, 2 for the others.
        EXPECT_EQ(flight.get("len_num").toNumber(), c.num * c.px);
    }
}

}  // namespace
