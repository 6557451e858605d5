// Creation, display and geometry helpers of Util.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "EngineFixture.h"
#include "engine/foundation/Point3D.h"
#include "engine/foundation/Util.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/Point.h"
#include "platform/gpu/Rectangle.h"
#include "platform/gpu/Sprite.h"
#include "platform/classic/BlurFilter.h"
#include "platform/classic/GlowFilter.h"
#include "platform/classic/Graphics.h"

namespace {

// Checks Util's helpers by their results: geometry, objects built by class name, plain data,
// display trees, bitmaps, vector shapes and filter records. The CreationHelpersTest cases run on
// EngineFixture because they go through the shared class registry and asset manager. There,
// registered factories note each construction in built. Where a library is needed it is written to
// disk, queued and stepped in first, and the test then reads which class was built with which
// arguments. Table loops clear built before each call, so one row's record can't pass for the next
// one's.
TEST(GeometryTest, distancesTurnsAndIsometricConversions) {
    EXPECT_DOUBLE_EQ(Util::ONER, std::numbers::pi / 180);
    // cos(-30°) is about 0.8660, and times the root of 2 this gives about 1.2247. The height check
    // at the end of this test rests on the same factor.
    EXPECT_DOUBLE_EQ(Util::Y_CORRECT, std::cos(-std::numbers::pi / 6) * std::sqrt(2.0));
    struct Dist {
        double x1, y1, x2, y2, d;
    };
    // The 3-4-5 triangle is measured from both ends, so the order of the points must not matter.
    // Equal points give 0, and the last row differs in y alone: 12 - 2 = 10.
    for (const Dist& c : {Dist{0, 0, 3, 4, 5}, Dist{3, 4, 0, 0, 5}, Dist{-1, -1, -1, -1, 0}, Dist{1, 2, 1, 12, 10}})
        EXPECT_DOUBLE_EQ(Util::getDist(c.x1, c.y1, c.x2, c.y2), c.d);

    struct Turn {
        double angle;
        pf::gpu::Point p;
        std::optional<pf::gpu::Point> centre;
        pf::gpu::Point expected;
    };
    // A quarter turn takes (1, 0) to (0, 1), so positive angles turn from +x towards +y. With a
    // centre, p is an offset from it and not an absolute position: (1, 0) turns to (0, 1), and
    // adding (10, 20) gives (10, 21). The zero angle shows the same sum: (5, 6) + (1, 1) = (6, 7).
    for (const Turn& c : {Turn{std::numbers::pi / 2, {1, 0}, std::nullopt, {0, 1}},
                          Turn{std::numbers::pi, {2, 3}, std::nullopt, {-2, -3}},
                          Turn{std::numbers::pi / 2, {1, 0}, pf::gpu::Point{10, 20}, {10, 21}},
                          Turn{0, {5, 6}, pf::gpu::Point{1, 1}, {6, 7}}}) {
        pf::gpu::Point r = Util::rotationPoint(c.angle, c.p, c.centre ? &*c.centre : nullptr);
        // A tolerance is needed because the cosine of a rounded pi / 2 is a tiny number rather
        // than exactly 0.
        EXPECT_NEAR(r.x, c.expected.x, 1e-12);
        EXPECT_NEAR(r.y, c.expected.y, 1e-12);
    }

    // A screen point has no height of its own, so it is placed on the plane y = 0. Going there and
    // back must return the same point, also for negative and fractional coordinates.
    for (pf::gpu::Point p : {pf::gpu::Point{0, 0}, {10, 20}, {-7.5, 3}, {1280, -640}}) {
        Point3D iso = Util::screenToIso(p);
        EXPECT_EQ(iso.y, 0);
        pf::gpu::Point back = Util::isoToScreen(iso);
        EXPECT_NEAR(back.x, p.x, 1e-9);
        EXPECT_NEAR(back.y, p.y, 1e-9);
    }
    Point3D into;
    // This form writes into the caller's point instead of using the returned one. Screen (2, 1)
    // falls on the x axis of the ground plane, hence z is 0.
    Util::screenToIso({2, 1}, &into);
    EXPECT_EQ(into.x, 2);
    EXPECT_EQ(into.z, 0);
    // Height alone moves the point on screen: 2 units give 2 * 1.2247, about 2.449, added to the
    // screen y.
    pf::gpu::Point up = Util::isoToScreen(Point3D(0, 2, 0));
    EXPECT_DOUBLE_EQ(up.y, 2 * Util::Y_CORRECT);
}

// Test stand-ins for the engine classes built by name: they record what
// they were built with.
class CreationHelpersTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        for (const char* name : {"com.lumet.radar.game.hero.persons.SCBasicPerson", "com.test.Hero",
                                 "com.lumet.radar.movie.KMovieClip", "com.lumet.radar.movie.KMovieClipSkeleton",
                                 "com.test.NotEngine"}) {
            std::string cls = name;
            // The factory outlives this loop pass, so it takes its own copy of the name. It also
            // holds this, which is why TearDown has to remove it before the fixture is destroyed.
            pf::ClassRegistry::instance().add(name).factory([this, cls](std::span<const pf::Value> args) {
                // Arguments that weren't passed are stored as default values, so a record can be
                // read without checking how many came. The returned value is just the class name;
                // the tests look at built instead.
                built.push_back({cls, args.size() > 0 ? args[0] : pf::Value(), args.size() > 1 ? args[1] : pf::Value()});
                return pf::Value(cls);
            });
        }
        // com.test.NotEngine is registered above but not added here, which lets the tests tell a
        // merely registered class from an engine class.
        Util::addEngineClass("com.test.Hero");
    }
    void TearDown() override {
        // This list must match the one in SetUp. The registry is shared by the whole process, so a
        // name left behind would keep a factory pointing at a destroyed fixture.
        for (const char* name : {"com.lumet.radar.game.hero.persons.SCBasicPerson", "com.test.Hero",
                                 "com.lumet.radar.movie.KMovieClip", "com.lumet.radar.movie.KMovieClipSkeleton",
                                 "com.test.NotEngine"})
            pf::ClassRegistry::instance().remove(name);
        Util::removeEngineClass("com.test.Hero");
        EngineFixture::TearDown();
    }
    // Writes the library below the app root, queues it, starts the queue and runs frames until the
    // callback answers. If no answer comes within stepUntil's frame limit the result is null, so
    // callers assert that they got an object before going on.
    pf::Value loadLibrary(pf::test::KmcBuilder& b) {
        b.write(dir / "app" / "res");
        auto got = addRecorded(b.fileName());
        assets().loadStart();
        stepUntil([&] { return !got->empty(); });
        return got->empty() ? pf::Value::null() : got->front();
    }

    // One construction as a factory saw it: lib is the first argument and mcName the second.
    struct Built {
        std::string cls;
        pf::Value lib;
        pf::Value mcName;
    };
    std::vector<Built> built;
    std::vector<std::string> lines;
};

TEST_F(CreationHelpersTest, classesAreFoundOnlyInTheEngineRegistryByTheirFullName) {
    std::vector<std::string> logged;
    // Replaces the fixture's hook, which keeps error lines only, so here lines of every level are
    // caught and errors stays untouched.
    assets().logFun = [&](const std::string& line, int) { logged.push_back(line); };
    EXPECT_NE(Util::getClassByString("com.test.Hero"), nullptr);
    // The "::" form before the class name finds the same class as the dotted form.
    EXPECT_NE(Util::getClassByString("com.test::Hero"), nullptr);
    EXPECT_EQ(Util::getClassByString("Hero"), nullptr);               // short names are not enough
    EXPECT_EQ(Util::getClassByString("com.test.NotEngine"), nullptr);  // registered, not an engine class
    EXPECT_EQ(Util::getClassByString("com.test.Missing"), nullptr);
    // Comparing the whole list also proves that the two successful lookups logged nothing and that
    // each failed one logged a single line, in call order.
    EXPECT_EQ(logged, (std::vector<std::string>{"没有找到类:Hero", "没有找到类:com.test.NotEngine",
                                                "没有找到类:com.test.Missing"}));
}

TEST_F(CreationHelpersTest, personsAreBuiltFromTheClassTheirSymbolNamesElseTheDefault) {
    pf::test::KmcBuilder b = library("people");
    // The class to build is read from the className in the symbol's property object.
    b.symbol("hero").set("property", pf::Value::object({{"className", "com.test.Hero"}}));
    b.symbol("odd").set("property", pf::Value::object({{"className", "com.test.NotEngine"}}));
    pf::Value lib = loadLibrary(b);
    ASSERT_TRUE(lib.isObject());
    struct Case {
        pf::Value mcName;
        const char* cls;
        pf::Value builtName;
    };
    // An engine class named by the symbol is used. A class outside the engine list falls back to
    // the default person but keeps the symbol name. A symbol that isn't in the library still gives
    // the default person, with a null name. No name at all means "root", the symbol that library()
    // puts in.
    for (const Case& c : {Case{pf::Value("hero"), "com.test.Hero", pf::Value("hero")},
                          Case{pf::Value("odd"), "com.lumet.radar.game.hero.persons.SCBasicPerson", pf::Value("odd")},
                          Case{pf::Value("none"), "com.lumet.radar.game.hero.persons.SCBasicPerson", pf::Value::null()},
                          Case{pf::Value::null(), "com.lumet.radar.game.hero.persons.SCBasicPerson", pf::Value("root")}}) {
        built.clear();
        pf::Value person = Util::newPerson(pf::Value("people"), c.mcName);
        ASSERT_EQ(built.size(), 1u);
        EXPECT_EQ(built[0].cls, c.cls);
        // The call passed the name "people", yet the constructor must receive the loaded library
        // object itself, not the name or a copy.
        EXPECT_TRUE(strictEquals(built[0].lib, lib));
        EXPECT_TRUE(strictEquals(built[0].mcName, c.builtName)) << built[0].mcName.toString();
    }
    // Only the "odd" row logs an error. Asking for the absent symbol "none" falls back without
    // one.
    EXPECT_EQ(errors, (std::vector<std::string>{"没有找到类:com.test.NotEngine"}));
}

TEST_F(CreationHelpersTest, movieDisplaysAreClipsForSymbolsAndSkeletonPlayersForSkeletonEntries) {
    pf::test::KmcBuilder clips = library("clips");
    pf::Value clipLib = loadLibrary(clips);
    pf::test::KmcBuilder bones("bones");
    // The keys of aliasObj are the entries a skeleton library can play. When no name is given the
    // test expects "walk", the one listed first.
    bones.set("aliasObj", pf::Value::object({{"walk", pf::Value::object()}, {"run", pf::Value::object()}}));
    pf::Value boneLib = loadLibrary(bones);
    ASSERT_TRUE(clipLib.isObject() && boneLib.isObject());
    struct Case {
        pf::Value lib;
        pf::Value mcName;
        const char* cls;  // null: nothing built
        const char* builtName;
    };
    // The library may be given by name or as the loaded object. Unlike newPerson there is no
    // default: an unknown symbol, an unknown entry or a library that isn't loaded builds nothing
    // and gives null.
    for (const Case& c : {Case{pf::Value("clips"), pf::Value::null(), "com.lumet.radar.movie.KMovieClip", "root"},
                          Case{clipLib, pf::Value("nothing"), nullptr, nullptr},
                          Case{pf::Value("bones"), pf::Value::null(), "com.lumet.radar.movie.KMovieClipSkeleton", "walk"},
                          Case{boneLib, pf::Value("run"), "com.lumet.radar.movie.KMovieClipSkeleton", "run"},
                          Case{boneLib, pf::Value("fly"), nullptr, nullptr},
                          Case{pf::Value("absent"), pf::Value::null(), nullptr, nullptr}}) {
        built.clear();
        pf::Value display = Util::newMovieDisplay(c.lib, c.mcName);
        if (!c.cls) {
            EXPECT_TRUE(display.isNull());
            EXPECT_TRUE(built.empty());
            continue;
        }
        ASSERT_EQ(built.size(), 1u);
        EXPECT_EQ(built[0].cls, c.cls);
        EXPECT_EQ(built[0].mcName.toString(), c.builtName);
    }
    EXPECT_TRUE(Util::getMcObject(pf::Value("clips"), "root").isObject());
    EXPECT_TRUE(Util::getMcObject(pf::Value("clips"), "none").isNull());
}

TEST(DataHelpersTest, particleLengthsScaleButCountsRangesAndTextsStay) {
    // With factor 2, speed goes from 3 to 6 and sx from 1.5 to 3. The names num, lmin and rmaxadd
    // are exempt although they hold numbers, and txt stays "4" because its value is text, even
    // though it reads as a number.
    pf::Value p = pf::Value::object({{"speed", 3}, {"sx", 1.5}, {"num", 5}, {"lmin", 1}, {"rmaxadd", 2}, {"txt", "4"}});
    Util::formatParticleObjNum(p, 2);
    EXPECT_EQ(p.get("speed").toNumber(), 6);
    EXPECT_EQ(p.get("sx").toNumber(), 3);
    EXPECT_EQ(p.get("num").toNumber(), 5);
    EXPECT_EQ(p.get("lmin").toNumber(), 1);
    EXPECT_EQ(p.get("rmaxadd").toNumber(), 2);
    EXPECT_EQ(p.get("txt").toString(), "4");
}

TEST(DataHelpersTest, areasByIdKeepTheFirstAndLargePicturesStopAtAMissingPiece) {
    pf::Value first = pf::Value::object({{"id", "a"}, {"x", 1}});
    pf::Value areas = Util::getAreaObject(
        pf::Value::array({first, pf::Value::object({{"id", "a"}, {"x", 2}}), pf::Value::object({{"id", "b"}})}));
    // Two records share the id "a". The first one wins, and it is the same object, not a copy.
    EXPECT_TRUE(strictEquals(areas.get("a"), first));
    EXPECT_TRUE(areas.has("b"));
    EXPECT_TRUE(Util::getAreaObject(pf::Value::null()).isNull());

    pf::Value ts = pf::Value::object();
    // p2 is left out of the textures while the piece list below still names it; this is the gap
    // the walk has to stop at.
    for (const char* n : {"p0", "p1", "p3", "p4", "one"}) ts.set(n, pf::Value::object({{"t", std::string("T") + n}}));
    pf::Value pieces = pf::Value::array();
    for (int i = 0; i < 5; ++i)
        pieces.asArray()->push(pf::Value::object({{"name", "p" + std::to_string(i)}, {"x", i * 10}, {"y", 0}}));
    pf::Value lib = pf::Value::object({{"ts", ts}, {"clipping", pf::Value::object({{"big", pieces}})}});
    pf::Value got = Util::getTextureArrByName(lib, "big");
    // The pieces are taken from the last to the first: p4, then p3, then p2 has no texture and the
    // walk ends. p0 and p1 are dropped although their textures exist, so the result is p4 at index
    // 0 and p3, with x = 30, at index 1.
    ASSERT_EQ(got.length(), 2u);
    EXPECT_EQ(got.get(pf::Value(0)).get("t").toString(), "Tp4");
    EXPECT_EQ(got.get(pf::Value(1)).get("x").toNumber(), 30);
    // A name with no clipping entry falls back to the single texture of that name, given as a list
    // of one. An unknown name gives an empty list here, but null from getTextureByName.
    pf::Value one = Util::getTextureArrByName(lib, "one");
    ASSERT_EQ(one.length(), 1u);
    EXPECT_EQ(one.get(pf::Value(0)).get("t").toString(), "Tone");
    EXPECT_EQ(Util::getTextureArrByName(lib, "none").length(), 0u);
    EXPECT_TRUE(Util::getTextureByName(lib, "none").isNull());
}

TEST(DataHelpersTest, cloneCopiesDeeplyAndKeepsSharedPartsShared) {
    pf::Value shared = pf::Value::object({{"v", 1}});
    pf::Value o = pf::Value::object({{"a", shared}, {"b", shared}, {"list", pf::Value::array({1, 2})}});
    pf::Value copy = Util::clone(o);
    EXPECT_FALSE(strictEquals(copy.get("a"), shared));
    // Both keys led to one object before, so they must lead to one new object in the copy, not to
    // two equal ones.
    EXPECT_TRUE(strictEquals(copy.get("a"), copy.get("b")));
    EXPECT_EQ(copy.get("list").length(), 2u);
    EXPECT_TRUE(Util::clone(pf::Value::null()).isNull());
    // Too deep for the codec: no copy, and nothing breaks.
    pf::Value deep = pf::Value::array();
    for (int i = 0; i < 200'000; ++i) deep = pf::Value::array({deep});
    EXPECT_TRUE(Util::clone(deep).isNull());
    EXPECT_TRUE(Util::isObjContent(o));
    EXPECT_FALSE(Util::isObjContent(pf::Value::object()));
    EXPECT_FALSE(Util::isObjContent(pf::Value::null()));
    pf::Value a = pf::Value::array({1});
    // Source and target are the same array. It must grow from 1 element to 2 and stop, rather than
    // chase its own growing end. Appending null then adds nothing.
    Util::pushArr(a, a);
    Util::appendArr(a, pf::Value::null());
    EXPECT_EQ(a.length(), 2u);
}

TEST(DisplayHelpersTest, searchesDisposalsDepthAndPointsOnTheDisplayTree) {
    auto root = std::make_shared<pf::gpu::Sprite>();
    auto inner = std::make_shared<pf::gpu::Sprite>();
    auto deep = std::make_shared<pf::gpu::Sprite>();
    deep->setName("x");
    inner->addChild(deep);
    root->addChild(inner);
    auto direct = std::make_shared<pf::gpu::Sprite>();
    direct->setName("x");
    // Index 0 puts direct ahead of inner. Two sprites are now named "x", and the search from root
    // must return direct, not the one nested in inner.
    root->addChildAt(direct, 0);
    EXPECT_EQ(Util::findDisplayByName(root.get(), "x"), direct.get());
    EXPECT_EQ(Util::findDisplayByName(inner.get(), "x"), deep.get());
    EXPECT_EQ(Util::findDisplayByName(root.get(), "none"), nullptr);
    EXPECT_EQ(Util::findDisplayByName(nullptr, "x"), nullptr);

    inner->setX(10);
    inner->setY(20);
    // inner sits at (10, 20) in root, so its local point (1, 2) is (11, 22) there.
    pf::gpu::Point p = Util::getPointByOtherDisplay(*inner, {1, 2}, *root);
    EXPECT_EQ(p, (pf::gpu::Point{11, 22}));

    // Moved from inner to root beside direct, at the same place on screen.
    deep->setX(5);
    Util::setDisplayDepth(deep, direct.get(), true);
    EXPECT_EQ(deep->parent(), root.get());
    // True places deep just above direct, at 0 + 1 = 1; false below puts it underneath, at 0. The
    // position follows from the old parent: (5, 0) inside inner at (10, 20) is (15, 20) in root.
    EXPECT_EQ(root->getChildIndex(deep.get()), 1);
    EXPECT_EQ(deep->x(), 15);
    EXPECT_EQ(deep->y(), 20);
    Util::setDisplayDepth(deep, direct.get(), false);
    EXPECT_EQ(root->getChildIndex(deep.get()), 0);

    // Disposing also takes the sprite out of its parent, so root is left with inner and deep,
    // which became its direct child above.
    Util::disposeDisplay(direct);
    EXPECT_TRUE(direct->isDisposed());
    EXPECT_EQ(direct->parent(), nullptr);
    Util::clearDisposeDisplay(root.get());
    EXPECT_EQ(root->numChildren(), 0);
    EXPECT_TRUE(inner->isDisposed());
    EXPECT_TRUE(deep->isDisposed());
}

TEST(BitmapHelpersTest, cutsResizesWavesAndTheSystemName) {
    auto bd = std::make_shared<pf::gpu::BitmapData>(10, 8);
    bd->setPixel32(2, 3, 0xFF112233);
    bd->setPixel32(6, 4, 0x00010000);  // transparent but not 0: kept
    pf::gpu::Rectangle bounds;
    // The two pixels that aren't 0 span columns 2 to 6 and rows 3 to 4, so the cut is 6 - 2 + 1 =
    // 5 wide and 4 - 3 + 1 = 2 high. Pixel (6, 4) then lands on (4, 1). A bitmap with nothing but
    // zeros gives null.
    auto cut = Util::cutEmptyImage(bd, &bounds);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ((std::vector<double>{bounds.x, bounds.y, bounds.width, bounds.height}),
              (std::vector<double>{2, 3, 5, 2}));
    EXPECT_EQ(cut->getPixel32(0, 0), 0xFF112233u);
    EXPECT_EQ(cut->getPixel32(4, 1), 0x00010000u);
    EXPECT_EQ(Util::cutEmptyImage(std::make_shared<pf::gpu::BitmapData>(4, 4)), nullptr);

    // Scale 1 without a box hands back the very same bitmap, so a caller who draws on the result
    // changes the source too.
    EXPECT_EQ(Util::resizeBitmap(bd, 1), bd);
    auto half = Util::resizeBitmap(std::make_shared<pf::gpu::BitmapData>(8, 6, 0xFF808080), 0.5);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->width(), 4);
    EXPECT_EQ(half->height(), 3);
    EXPECT_EQ(half->getPixel32(1, 1), 0xFF808080u);
    // The box counts half sizes: 4 by 3 makes a frame of 8 by 6. Column 2 lies just left of the
    // centred picture, so it stays empty.
    Util::Size box{4, 3};
    auto framed = Util::resizeBitmap(std::make_shared<pf::gpu::BitmapData>(2, 2, 0xFFFFFFFF), 1, &box);
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->width(), 8);
    EXPECT_EQ(framed->getPixel32(3, 2), 0xFFFFFFFFu);  // centred: (8 - 2) / 2, (6 - 2) / 2
    EXPECT_EQ(framed->getPixel32(2, 2), 0u);

    // 40 rows in 2 bands leave 20 rows a band: ten from red to blue, then ten back, hence the
    // checks at rows 0, 9 and 19. Colour changes by row only, so columns 0 and 3 agree.
    auto water = Util::getWaterBitmapData(4, 40, 2);
    EXPECT_EQ(water->getPixel32(0, 0), 0xFFFF0000u);   // band start: red
    EXPECT_EQ(water->getPixel32(0, 9), 0xFF0000FFu);   // band end: blue
    EXPECT_EQ(water->getPixel32(0, 19), 0xFFFF0000u);  // mirrored back
    EXPECT_EQ(water->getPixel32(3, 9), water->getPixel32(0, 9));

    // A description that matches no known system, such as "Plan 9", counts as windows.
    for (auto [description, os] : {std::pair{"Linux 6.1", "linux"}, {"Windows 10", "windows"},
                                   {"iPhone OS 17", "iphone"}, {"Mac OS 14", "mac os"}, {"Plan 9", "windows"}})
        EXPECT_EQ(Util::osOfDescription(description), os) << description;
    // This holds only where the platform reports itself as Linux.
    EXPECT_EQ(Util::getCurrOS(), "linux");
}

}  // namespace

namespace {

// Builds a stored path: commands take their numbers from data in order. The two lengths aren't
// checked against each other, which lets a test make a path that runs short.
pf::Value path(std::initializer_list<int> commands, std::initializer_list<double> data) {
    pf::Value c = pf::Value::array();
    for (int k : commands) c.asArray()->push(pf::Value(k));
    pf::Value d = pf::Value::array();
    for (double v : data) d.asArray()->push(pf::Value(v));
    return pf::Value::object({{"commands", c}, {"data", d}});
}

TEST(VectorDrawingTest, storedShapesCoverTheirPixelsAndBrokenCommandsAreLeftOut) {
    pf::classic::Graphics g;
    // A 10 × 10 square, a cubic bump on its right side, then a command
    // without its data and an unknown one.
    pf::Value square = path({1, 2, 2, 6, 2, 9, 2}, {0, 0, 10, 0, 10, 10, 15, 10, 15, 0, 10, 0, 0, 0});
    pf::Value shape = pf::Value::array({pf::Value::object({{"color", 0xFF0000}, {"alpha", 1}}), square,
                                        pf::Value("ef")});
    Util::draw(shape, g);
    EXPECT_TRUE(g.containsPoint({5, 5}));
    EXPECT_FALSE(g.containsPoint({25, 5}));
    EXPECT_FALSE(g.isEmpty());
    // Here the second command needs two numbers and finds only the 5, so no line is drawn.
    Util::draw(pf::Value::array({pf::Value::object({{"color", 0}}), path({1, 2}, {0, 0, 5})}), g);
    EXPECT_FALSE(g.containsPoint({5, 5}));  // drawn afresh: the old square is gone

    pf::Value gradient = pf::Value::object(
        {{"colors", pf::Value::array({0xFF0000, 0x0000FF})},
         {"alphas", pf::Value::array({1, 1})},
         {"ratios", pf::Value::array({0, 255})},
         {"type", "linear"},
         {"matrix", pf::Value::object({{"a", 10 / 1638.4}, {"b", 0}, {"c", 0}, {"d", 10 / 1638.4}, {"tx", 5}, {"ty", 5}})}});
    Util::draw(pf::Value::array({gradient, path({1, 2, 2, 2}, {0, 0, 10, 0, 10, 10, 0, 10}), pf::Value("ef")}), g);
    EXPECT_TRUE(g.containsPoint({5, 5}));
}

TEST(FilterRecordTest, recordsBecomeFiltersInReverseOrderWithTheirFields) {
    pf::Value records = pf::Value::array(
        {pf::Value::object({{"name", "filters.GlowFilter"}, {"color", "0xFF00"}, {"blurX", 3}, {"inner", true}}),
         pf::Value::object({{"name", "filters.NoSuchFilter"}}),
         pf::Value::object({{"name", "filters::BlurFilter"}, {"blurY", " 7 "}, {"unknown", 1}})});
    auto filters = Util::getFilterArr(records);
    // The record with the unknown name is dropped without leaving a gap, and the order is turned
    // round: the blur, last in the records, comes first.
    ASSERT_EQ(filters.size(), 2u);
    auto* blur = dynamic_cast<pf::classic::BlurFilter*>(filters[0].get());
    auto* glow = dynamic_cast<pf::classic::GlowFilter*>(filters[1].get());
    ASSERT_NE(blur, nullptr);
    ASSERT_NE(glow, nullptr);
    // Field values may come as text: " 7 " is read as 7 despite its spaces, and "0xFF00" as a
    // hexadecimal number. The field named "unknown" is passed over.
    EXPECT_EQ(blur->blurY, 7);
    EXPECT_EQ(glow->color, 0xFF00u);
    EXPECT_EQ(glow->blurX, 3);
    EXPECT_TRUE(glow->inner);
    EXPECT_TRUE(Util::getFilterArr(pf::Value::null()).empty());
}

}  // namespace
