// Breaking apart, pop-up displays, dust emitters and the damage-number
// batch, in the scene of SpriteFixture on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "SpriteFixture.h"
#include "engine/foundation/Util.h"
#include "fight/effect/Dust.h"
#include "fight/effect/HitTextEffect.h"
#include "fight/effect/HitTextEffect2.h"
#include "fight/scene/FloorSprite.h"
#include "fight/scene/KWorldContent.h"
#include "fight/sprite/ApartLogic.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/TextureValue.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"

namespace {

using pf::Value;
using pf::test::KmcBuilder;

// Two kinds of synthetic library are used here. shardLibrary() builds one that is handed straight
// to a sprite, while textLibrary() and effectFolderLibrary() go through the asset loader, because
// the code under test looks those up by name.
class PeripheryTest : public SpriteFixture {
protected:
    // A sprite library "shards" whose symbol has four pictures, two of them
    // inside a nested container layer.
    pf::Value shardLibrary() {
        KmcBuilder b("shards");
        auto s = b.symbol("root");
        s.frames(2).frameTime(33).set("screenH", 640);
        s.label("待机", 0, 2).label("死亡", 0, 2);
        // The four pictures stand at x -80, -40, 0 and 40, all at y -120, and span both frames.
        // Whichever frame is showing, a shatter should therefore find exactly four pictures.
        for (int i = 0; i < 4; ++i) s.layer({KmcBuilder::key("img_shard").at(-80 + 40 * i, -120).span(2)});
        s.area(0, "身体", -24, -150, 48, 150, 2);
        b.picture("atlas", "img_shard", 40, 40, 0xFF996633);
        return loadLibrary(b, {{"img_shard", {40, 40}}});
    }
    std::shared_ptr<KGameSprite> onLine(const pf::Value& lib) {
        auto s = KGameSprite::create(lib, "root");
        scene->addGameSprite(s, 1);
        scene->flushDepth();
        s->setX(600);
        return s;
    }
    double ps() const { return Util::powerScale; }
    // The engine's effect library, loaded as the engine loads it, with
    // textures of the digit, count and text sizes.
    bool textLibrary() {
        // The loaded library carries no textures of its own from this builder, so a "ts" table is
        // put in by hand. A failed load returns false, which lets the caller's ASSERT stop before
        // it draws anything.
        Value lib = effectFolderLibrary("effect", "effect", "root");
        if (!lib.isObject()) return false;
        Value ts = Value::object();
        // The glyph tests derive their numbers from these sizes: a digit 60 high gives a glyph of
        // 60 × powerScale at size 1, and "levelup", 80 high, gives 80 × powerScale.
        for (const auto& [n, w, h] : std::vector<std::tuple<std::string, int, int>>{
                 {"_1", 30, 60}, {"_2", 30, 60}, {"_5", 30, 60}, {"h_3", 30, 60}, {"hit", 60, 60}, {"levelup", 160, 80}})
            ts.set(std::string_view(n),
                   Value::object({{"t", TextureValue::wrap(std::make_shared<pf::gpu::ConcreteTexture>(w, h))}}));
        lib.set("ts", ts);
        return true;
    }
    // A library of the effect folder with one symbol, loaded as the engine
    // loads it (file: the pinyin file name, name: the name it is asked by).
    Value effectFolderLibrary(const std::string& file, const std::string& name, const std::string& symbol) {
        KmcBuilder b(file);
        b.symbol(symbol).frames(3).frameTime(33);
        // The order matters: the file has to exist before the load is queued and started, and
        // settle() has to run before the library can be asked for. The file name and the queued
        // name may differ, as they do in the cave test.
        writeApp("res/effect/" + file + ".kmc", b.bytes());
        assets().addLoad(name + ".kmc", Value("effect"));
        assets().loadStart();
        settle();
        return assets().getLibObj(name);
    }
};

TEST_F(PeripheryTest, aSpriteShattersIntoItsPicturesFlyingTheWayTheCallSends) {
    struct Row {
        int apartType;
        std::vector<int> signs;
    };
    // Each row pairs an apartType with the expected horizontal sign of each piece. With a launch
    // speed of 10, type 0 sends all four to the right, while type 1 alternates right and left by
    // piece index.
    for (const Row& row : {Row{0, {1, 1, 1, 1}}, Row{1, {1, -1, 1, -1}}}) {
        auto s = onLine(shardLibrary());
        // The logic is built but not started, so the pieces can be read with their launch speeds
        // before any frame has moved them. Construction alone already takes the pictures out of
        // the sprite.
        ApartLogic logic(s, 10, -20, 0, {}, row.apartType);
        ASSERT_EQ(logic.pieces().size(), 4u) << "one piece a picture";
        for (std::size_t i = 0; i < 4; ++i) {
            const ApartLogic::Piece& p = logic.pieces()[i];
            EXPECT_EQ(p.d->parent(), scene->mosterSp.get()) << "the pieces rise into the walking line's layer";
            EXPECT_EQ(p.xp > 0 ? 1 : -1, row.signs[i]) << "type " << row.apartType << " piece " << i;
            // The sideways speed varies between 3 and 10 times powerScale, so only the range is
            // checked. The small margin absorbs rounding at the two ends.
            EXPECT_GE(std::fabs(p.xp), 3 * ps() - 1e-9);
            EXPECT_LE(std::fabs(p.xp), 10 * ps() + 1e-9);
            EXPECT_LT(p.yp, 0) << "rising at first";
            EXPECT_LE(p.r, ApartLogic::rotationNum);
        }
        EXPECT_DOUBLE_EQ(logic.floorY(), s->floorY()) << "a game sprite's pieces land on its floor line";
        EXPECT_EQ(s->numChildren() > 0 ? 0 : 1, 1) << "the sprite keeps no picture";
        s->dispose();
    }
}

TEST_F(PeripheryTest, piecesBounceFadeAfterTheFloorAndTheClipGoesWithTheLast) {
    auto s = onLine(shardLibrary());
    int disposed = 0;
    // The counter shows that the dispose event fires once, even though apart() is called a second
    // time below while the first break is still running.
    s->addEventListener(KMovieClip::EVENT_MC_DISPOSE, [&](pf::gpu::Event&) { ++disposed; });
    s->apart();  // no launch speed: straight down, a bounce of 95 % of 30 × powerScale
    ASSERT_TRUE(s->isApart);
    EXPECT_TRUE(s->isDie) << "breaking apart kills";
    s->apart();
    int frames = 0, contact = -1;
    // The cap of 400 frames ends the loop if the sprite is never disposed; the isDispose() check
    // after it then reports the failure.
    while (!s->isDispose() && frames < 400) {
        frame();
        ++frames;
        // Only the first fade is recorded. The counter has already been raised for this frame,
        // hence the minus one: a fade first seen after the 12th frame gives contact 11, so frames
        // - contact counts the fading frames including that first one.
        if (contact < 0)
            for (const auto& d : scene->mosterSp->children())
                if (d->alpha() < 1) contact = frames - 1;
    }
    EXPECT_TRUE(s->isDispose()) << "disposed once the last piece faded";
    EXPECT_EQ(disposed, 1);
    ASSERT_GE(contact, 0);
    EXPECT_GE(frames - contact, 20);
    EXPECT_LE(frames - contact, 68) << "faded within 20 to 67 frames of the floor";
}

TEST_F(PeripheryTest, aPieceBouncesWithNinetyFivePercentOfItsThrowAndFadesOnlyAfterTheFloor) {
    auto s = onLine(shardLibrary());
    auto logic = std::make_shared<ApartLogic>(s, 0, 0);
    ASSERT_FALSE(logic->pieces().empty());
    logic->start();
    // Up is negative. Without a launch speed the throw is -30 × powerScale, so the speed after the
    // first contact should be -28.5 × powerScale.
    const double throwUp = -30 * ps();
    bool contact = false;
    for (int i = 0; i < 200 && !contact; ++i) {
        frame();
        // Pieces leave the list once they have faded, so front() must not be reached on an empty
        // list. Leaving here without a contact makes the check after the loop fail.
        if (logic->pieces().empty()) break;
        const ApartLogic::Piece& p = logic->pieces().front();
        // isAl turns true on the frame the piece meets the floor. Both the current speed yp and
        // the stored throw spy have to show the 95 %, and they are read on that very frame, before
        // the speed changes again.
        if (p.isAl) {
            contact = true;
            EXPECT_NEAR(p.yp, throwUp * 0.95, 1e-9);
            EXPECT_NEAR(p.spy, throwUp * 0.95, 1e-9);
        } else {
            EXPECT_DOUBLE_EQ(p.d->alpha(), 1) << "no fading in the air (alType 0)";
        }
    }
    EXPECT_TRUE(contact);
    // A downward launch keeps sinking after its contact while it fades.
    auto down = std::make_shared<ApartLogic>(onLine(shardLibrary()), 0, 20, 0, std::vector<std::shared_ptr<pf::gpu::DisplayObject>>{}, 0, 1);
    down->start();
    // The last two constructor arguments are apartType 0 and alType 1. The height is read after
    // start() but before the first frame, so a single frame is enough to show both the sinking and
    // the fade.
    const double y0 = down->pieces().front().d->y();
    frame();
    EXPECT_GT(down->pieces().front().d->y(), y0);
    EXPECT_LT(down->pieces().front().d->alpha(), 1) << "alType 1 fades from the first frame";
}

TEST_F(PeripheryTest, aClipWithoutPicturesEndsAtOnceAndADisposedOneGivesNothing) {
    KmcBuilder b("empty");
    // The symbol gets frames but no layer, so there is no picture to turn into a piece.
    b.symbol("root").frames(1).frameTime(33).set("screenH", 640);
    auto clip = KMovieClip::create(loadLibrary(b, {}), "root");
    stage->addChild(clip);
    auto logic = std::make_shared<ApartLogic>(clip);
    EXPECT_TRUE(logic->pieces().empty());
    logic->start();
    EXPECT_TRUE(logic->isDone());
    EXPECT_TRUE(clip->isDispose()) << "nothing to wait for: disposed now";
    // The clip was disposed by the first logic. Building another on it, or on null, has to give an
    // empty piece list.
    ApartLogic again(clip);
    EXPECT_TRUE(again.pieces().empty());
    ApartLogic none(nullptr);
    EXPECT_TRUE(none.pieces().empty());
}

TEST_F(PeripheryTest, aPopUpGrowsRisesHoldsAndDropsAwayInOneAndAHalfSeconds) {
    auto d = std::make_shared<pf::gpu::Quad>(40, 20, 0xFF0000);
    d->setY(300);
    scene->showEffectTextByDisplay(d);
    ASSERT_TRUE(scene->he2);
    // The reference is read again after the container has left the content, so scene->he2 must go
    // on owning the container while nothing is up.
    HitTextEffect2& he2 = *scene->he2;
    EXPECT_EQ(he2.parent(), scene->kwc.get()) << "the container joins the content";
    EXPECT_DOUBLE_EQ(d->scaleX(), 0);
    // Duplicates are told by the display object itself. A second entry for the same object would
    // have two animations writing its scale and height.
    scene->showEffectTextByDisplay(d);
    EXPECT_EQ(he2.entries().size(), 1u) << "a display already up is ignored";
    for (int i = 0; i < 16; ++i) frame();  // 0.53 s
    EXPECT_NEAR(d->scaleX(), 1, 1e-6);
    EXPECT_NEAR(d->y(), 300 - 150 * ps(), 1e-6);
    ASSERT_EQ(he2.entries().size(), 1u);
    EXPECT_NEAR(*he2.entries().front().brightness, 0.1, 1e-6) << "a slight brightening stays";
    EXPECT_TRUE(std::dynamic_pointer_cast<pf::gpu::ColorMatrixFilter>(d->filter()));
    for (int i = 0; i < 14; ++i) frame();  // 1.0 s: holding
    EXPECT_NEAR(d->y(), 300 - 150 * ps(), 1e-6);
    // 16 + 14 + 17 frames make 47, or 1.57 s at 30 frames a second, just past the 1.5 s life. By
    // then the display is disposed as well as removed.
    for (int i = 0; i < 17; ++i) frame();  // 1.57 s
    EXPECT_TRUE(he2.entries().empty());
    EXPECT_TRUE(d->isDisposed());
    EXPECT_EQ(he2.parent(), nullptr) << "nothing up: the container leaves";
}

TEST_F(PeripheryTest, aSpritePopsALibraryClipOverItselfFacingAwayAndAMissingLibraryShowsNothing) {
    auto s = sprite();
    scene->addGameSprite(s, 1);
    scene->flushDepth();
    s->setX(500);
    s->showEffectTextByLib(Value("no_such_lib"), "root");
    // A failed lookup has to stop before the container is made, so he2 is still null and not
    // merely empty.
    EXPECT_FALSE(scene->he2) << "nothing shows";
    s->showEffectTextByLib(spriteLib, "root");
    ASSERT_TRUE(scene->he2);
    ASSERT_EQ(scene->he2->entries().size(), 1u);
    const auto& e = scene->he2->entries().front();
    EXPECT_EQ(e.dir, -s->gameDirection());
    EXPECT_NEAR(e.d->x(), 500, 1e-6);
    EXPECT_NEAR(e.d->y(), s->superY() - s->height() * 0.8, 1e-6);
    // Scripts reach it by name.
    s->callMethod("showEffectTextByLib", std::vector<Value>{spriteLib, Value("root"), Value(1)});
    // The same library and symbol count twice because each call makes a clip of its own; the rule
    // against duplicates applies to one display object shown again.
    EXPECT_EQ(scene->he2->entries().size(), 2u);
}

TEST_F(PeripheryTest, dustRunsOnScreenStopsOffItAndStaysHiddenWhileDisabled) {
    // The emitter sits in a holder so that it can be moved off the screen through its parent. Its
    // own x stays 100, which means the on-screen test has to use the position on the stage.
    auto holder = std::make_shared<pf::gpu::Sprite>();
    stage->addChild(holder);
    auto dust = std::make_shared<Dust>();
    dust->setX(100);
    dust->setY(100);
    holder->addChild(dust);
    EXPECT_FALSE(dust->isMade()) << "motes wait for the area";
    dust->setWidth(400);
    dust->setHeight(200);
    ASSERT_TRUE(dust->isMade());
    EXPECT_EQ(dust->motes().size(), 500u);
    EXPECT_TRUE(dust->isRunning());
    EXPECT_TRUE(dust->visible());
    EXPECT_NEAR(dust->maxWH(), 5 * ps(), 1e-9);
    for (const Dust::Mote& m : dust->motes()) {
        ASSERT_GE(m.x, 0);
        ASSERT_LT(m.x, 400);
        ASSERT_LT(m.alpha, 0.5);
        ASSERT_LT(m.sx, dust->maxWH());
    }
    // Two frames run first, so that x0 is a position reached while running and not the one the
    // mote was made with.
    frame();
    frame();
    const double x0 = dust->motes()[7].x;
    holder->setX(-600);  // the area's right edge at -100: off the screen
    // The check is called by hand after each move of the holder. The right edge is -600 + 100 +
    // 400 = -100, so no part of the area is left on the screen.
    Dust::checkDust();
    EXPECT_FALSE(dust->isRunning());
    EXPECT_FALSE(dust->visible());
    frame();
    EXPECT_DOUBLE_EQ(dust->motes()[7].x, x0) << "an emitter off the screen costs nothing";
    holder->setX(0);
    Dust::checkDust();
    EXPECT_TRUE(dust->isRunning());
    EXPECT_DOUBLE_EQ(dust->motes()[7].x, x0) << "back on the screen with its motes where they were";
    dust->disable(true);
    Dust::checkDust();
    EXPECT_FALSE(dust->visible()) << "disabled: hidden although on the screen";
    // No checkDust() follows here: enabling the emitter has to start it again by itself when it is
    // on the screen.
    dust->disable(false);
    EXPECT_TRUE(dust->isRunning());
    // The count is shared by all emitters, including any the scene may own, so only the difference
    // is checked.
    const std::size_t live = Dust::liveCount();
    dust->dispose();
    EXPECT_EQ(Dust::liveCount(), live - 1);
    EXPECT_EQ(dust->parent(), nullptr);
}

TEST_F(PeripheryTest, aShakeInACaveDropsDustFromTheTopOfTheView) {
    ASSERT_TRUE(effectFolderLibrary("texiao_dongxuetexiao", "特效_洞穴特效", "尘土").isObject());
    // The top layer may hold other children too, so only movie clips are counted; each successful
    // cast adds 1.
    auto clips = [&] {
        int n = 0;
        for (const auto& c : scene->getTopSp()->children()) n += dynamic_cast<KMovieClip*>(c.get()) != nullptr;
        return n;
    };
    scene->shake(3);
    EXPECT_EQ(clips(), 0) << "no cave, no dust";
    Value property = scene->mcObj.get("property");
    // A scene description may lack the "property" object, so one is attached first. The flag is
    // set afterwards through the same handle and must show up in mcObj, because both refer to one
    // object.
    if (!property.isObject()) {
        property = Value::object();
        scene->mcObj.set("property", property);
    }
    property.set("isCave", true);
    scene->shake(3);
    const int dropped = clips();
    EXPECT_GE(dropped, 1);
    EXPECT_LE(dropped, 2);
    for (const auto& c : scene->getTopSp()->children()) {
        if (dynamic_cast<KMovieClip*>(c.get())) {
            EXPECT_NEAR(c->y(), scene->getCameraTop(), 1e-6);
        }
    }
    // The dust clip has 3 frames of 33 ms, about 0.1 s for a pass, so ten frames leave ample time
    // for it to end.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(clips(), 0) << "each clip goes at the end of its pass";
}

TEST_F(PeripheryTest, theBatchKeepsTextsWhileItsLibraryLoadsAndDropsThemWhenItFails) {
    // No effect library has been loaded in this test, so the batch is made while its textures are
    // missing and can only queue the text.
    scene->showEffectText("12", 400, 300, 0xFF0000, 1, false);
    ASSERT_TRUE(scene->he);
    EXPECT_EQ(scene->he->waiting(), 1u) << "no effect library yet: the text waits";
    for (int i = 0; i < 30; ++i) frame();
    settle();
    EXPECT_EQ(scene->he->waiting(), 0u) << "the library is not there: the texts go";
    EXPECT_TRUE(scene->he->texts().empty());
    EXPECT_EQ(scene->effectTexts.back().str, "12") << "the scene still records what it handed on";
}

TEST_F(PeripheryTest, theBatchDrawsNumbersCountsAndNamedTextsFromTheEffectTextures) {
    ASSERT_TRUE(textLibrary());
    scene->showEffectText("12", 400, 300, 0xFF0000, 1, false);
    scene->showEffectText("3hit", 400, 300, 0xFFFFFF, 1, false);
    scene->showEffectText("levelup", 400, 300, 0xFFFFFF, 1, false);
    scene->showEffectText("无此字", 400, 300, 0xFFFFFF, 1, false);
    ASSERT_TRUE(scene->he);
    // The list is held by reference and read again after frames have run, so it always shows the
    // batch's current texts.
    const auto& texts = scene->he->texts();
    ASSERT_EQ(texts.size(), 3u) << "a text without textures is dropped";
    EXPECT_EQ(texts[0].glyphs.size(), 2u);
    EXPECT_NEAR(texts[0].glyphs[0].h, 60 * ps(), 1e-9);
    EXPECT_NEAR(texts[0].glyphs[1].x - texts[0].glyphs[0].x, 0.6 * texts[0].glyphs[0].w, 1e-9) << "0.6 of a digit apart";
    EXPECT_EQ(texts[1].glyphs.size(), 2u) << "h_3 and hit";
    EXPECT_NEAR(texts[2].glyphs[0].h, 80 * ps(), 1e-9);
    EXPECT_EQ(scene->he->parent(), scene->kwc.get());
    EXPECT_NEAR(texts[0].scale, 0.1, 1e-9) << "a number pops from 0.1";
    // At 1 s a number stands at its full size; the shrink waits a random
    // time below 0.5 s after that, so one frame later it may have begun.
    for (int i = 0; i < 30; ++i) frame();
    ASSERT_FALSE(texts.empty());
    EXPECT_NEAR(texts[0].scale, 1, 1e-6);
    EXPECT_NEAR(texts[0].y, 300 - 200 * ps(), 1e-6);
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_TRUE(scene->he->texts().empty());
    EXPECT_EQ(scene->he->parent(), nullptr) << "no text left: the batch leaves";
}

TEST_F(PeripheryTest, numbersShownTogetherOverOneTargetStayApartAndOneAloneMovesAsBefore) {
    ASSERT_TRUE(textLibrary());
    // Where a text is drawn now: its glyphs at its scale around its point.
    struct Box {
        double x1, y1, x2, y2;
    };
    // A glyph's x is its left edge, while its height is centred on the text's point. At scale 2
    // around (400, 300), a glyph with x 0, w 30 and h 60 covers 400 to 460 across and 240 to 360
    // down.
    auto drawn = [](const HitTextEffect::Text& t) {
        Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (const auto& g : t.glyphs) {
            b.x1 = std::min(b.x1, t.x + g.x * t.scale);
            b.x2 = std::max(b.x2, t.x + (g.x + g.w) * t.scale);
            b.y1 = std::min(b.y1, t.y - g.h / 2 * t.scale);
            b.y2 = std::max(b.y2, t.y + g.h / 2 * t.scale);
        }
        return b;
    };
    // A hit every 100 ms lands its damage on one point (size 2, as the
    // damage step shows it), seven times: while any two are up, they never
    // cover each other.
    const std::vector<std::string> damage{"5", "12", "5", "21", "1", "125", "5"};
    int overlaps = 0, shown = 0;
    std::size_t most = 0;
    for (int f = 0; f < 120; ++f) {
        // Hits fall on frames 0, 3, 6 and so on up to 18. The first comes before the batch is read
        // below, so scene->he exists by then.
        if (f % 3 == 0 && shown < static_cast<int>(damage.size()))
            scene->showEffectText(damage[shown++], 400, 300, 0xFF3300, 2, false);
        const auto& texts = scene->he->texts();
        most = std::max(most, texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                const Box a = drawn(texts[i]), b = drawn(texts[j]);
                // The comparisons are strict, so boxes that merely touch do not count as covering
                // each other.
                if (a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2) ++overlaps;
            }
        frame();
    }
    // This guards the overlap count: zero overlaps would prove little if the numbers had not been
    // up together.
    EXPECT_EQ(most, damage.size()) << "all seven are up at once";
    EXPECT_EQ(overlaps, 0);
    ASSERT_TRUE(scene->he->texts().empty());
    // One number alone takes the asked place and keeps the motion of every
    // number: from 0.1 to its size and 200 × powerScale up in 1 s.
    scene->showEffectText("12", 400, 300, 0xFF3300, 2, false);
    const auto& texts = scene->he->texts();
    ASSERT_EQ(texts.size(), 1u);
    // At size 2 the number starts 50 × powerScale × 2 above the asked height. The empty list
    // checked before matters, since a leftover number could push this one aside.
    const double y0 = 300 - 50 * ps() * 2;
    EXPECT_DOUBLE_EQ(texts[0].x, 400);
    EXPECT_DOUBLE_EQ(texts[0].y, y0);
    EXPECT_NEAR(texts[0].scale, 0.1, 1e-9);
    for (int i = 0; i < 30; ++i) frame();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_DOUBLE_EQ(texts[0].x, 400);
    EXPECT_NEAR(texts[0].y, y0 - 200 * ps(), 1e-6);
    EXPECT_NEAR(texts[0].scale, 2, 1e-6);
}

}  // namespace
