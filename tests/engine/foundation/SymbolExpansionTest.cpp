// A symbol's keyframes expanded into whole frames, from builder-made files.
#include "EngineFixture.h"
#include "platform/dyn/Array.h"

namespace {

using pf::test::KmcBuilder;

// Decodes the builder's file and runs the post-processing a loaded library
// gets; answers the root symbol.
pf::Value expanded(KmcBuilder& b) {
    std::optional<pf::Value> lib = KAssetManager::decodeLibrary(b.bytes());
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so fit only
    // functions returning void.
    EXPECT_TRUE(lib.has_value());
    KAssetManager manager;
    // The expansion changes the library in place, so the root symbol has to be fetched after this
    // call and from the same value.
    manager.kmcNext(*lib, 1);
    return manager.getMCObject(*lib);
}

pf::Value cell(const pf::Value& symbol, int frame, int layer = 0) {
    // The expanded form is indexed by frame first and layer second, the reverse of the builder,
    // which lists keyframes layer by layer. An index past the end gives undefined, which the test
    // of short layers relies on.
    return symbol.get("frameLayer").at(static_cast<std::size_t>(frame)).get("frame").at(static_cast<std::size_t>(layer));
}

// One keyframe and what it should become over three frames: the horizontal place and the alpha for
// each frame, and whether the later frames reuse the first frame's record or get their own.
struct TweenCase {
    const char* label;
    KmcBuilder::Key key;
    std::vector<double> x;
    std::vector<double> alpha;
    bool sameRecord;
};

class SymbolExpansion : public ::testing::TestWithParam<TweenCase> {};

TEST_P(SymbolExpansion, keyframeSpansBecomeFrames) {
    const TweenCase& c = GetParam();
    KmcBuilder b("lib");
    // A span of 2 means two frames after the keyframe itself, so one key fills frames 0, 1 and 2.
    b.symbol("root").frames(3).layer({c.key});
    pf::Value symbol = expanded(b);
    for (int f = 0; f < 3; ++f) {
        pf::Value e = cell(symbol, f);
        EXPECT_EQ(e.get("matrix").get("tx").toNumber(), c.x[f]) << c.label << " frame " << f;
        EXPECT_DOUBLE_EQ(e.get("al").toNumber(), c.alpha[f]) << c.label << " frame " << f;
        // strictEquals compares identity here. Frame 0 trivially equals itself; for later frames a
        // hold shares one record, so a change to it shows in all three frames, while a tween needs
        // a separate record for each.
        EXPECT_EQ(strictEquals(e, cell(symbol, 0)), f == 0 || c.sameRecord) << c.label << " frame " << f;
    }
}

// Steps are subtracted for each frame. move(-5, 0) from 0 gives 0, 5, 10, and alpha(0.5, 0.25)
// gives 0.5, 0.25, 0. With one alpha argument the value stays constant, and without a step of
// either kind the frames share a record.
INSTANTIATE_TEST_SUITE_P(
    Keyframes, SymbolExpansion,
    ::testing::Values(TweenCase{"move", KmcBuilder::key("a").span(2).move(-5, 0), {0, 5, 10}, {1, 1, 1}, false},
                      TweenCase{"move keeps the alpha", KmcBuilder::key("a").span(2).move(-1, 0).alpha(0.5),
                                {0, 1, 2}, {0.5, 0.5, 0.5}, false},
                      TweenCase{"fade", KmcBuilder::key("a").span(2).alpha(0.5, 0.25), {0, 0, 0}, {0.5, 0.25, 0},
                                false},
                      TweenCase{"hold", KmcBuilder::key("a").span(2).alpha(0.5), {0, 0, 0}, {0.5, 0.5, 0.5}, true}),
    [](const auto& info) {
        std::string n = info.param.label;
        // gtest accepts only letters, digits and underscores in a parameter name, so "move keeps
        // the alpha" becomes "move_keeps_the_alpha".
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(SymbolExpansionRecords, inBetweenFramesKeepTheKeyframesLook) {
    KmcBuilder b("lib");
    // The move step is there to force a separate record for each frame; a plain hold would share
    // the keyframe's record and pass the checks below without any copying.
    b.symbol("root").frames(3).layer({KmcBuilder::key("a")
                                          .span(2)
                                          .move(-1, 0)
                                          .pivot(4, 2)
                                          .name("hero")
                                          .set("color", 0xFF0000)
                                          .set("blendMode", "add")
                                          .set("filters", pf::Value::array({pf::Value::object({{"name", "x::BlurFilter"}})}))});
    pf::Value symbol = expanded(b);
    pf::Value key = cell(symbol, 0);
    for (int f = 1; f < 3; ++f) {
        pf::Value e = cell(symbol, f);
        EXPECT_FALSE(strictEquals(e, key));
        // pivot(4, 2) is stored negated as cx -4 and cy -2, and the in-between frames must copy
        // the stored values without negating them again.
        EXPECT_EQ(e.get("cx").toNumber(), -4);
        EXPECT_EQ(e.get("cy").toNumber(), -2);
        EXPECT_EQ(e.get("mcName").toString(), "hero");
        EXPECT_EQ(e.get("color").toNumber(), 0xFF0000);
        EXPECT_EQ(e.get("blendMode").toString(), "add");
        // The filter list is shared by reference between the keyframe and its in-between frames,
        // so changing it through one frame changes it for the others.
        EXPECT_TRUE(strictEquals(e.get("filters"), key.get("filters")));
    }
}

TEST(SymbolExpansionRecords, pivotIsNegatedAndOnlyKeptKeysStay) {
    KmcBuilder b("lib");
    // "zz" stands for a key the expansion does not know, next to a name that it must carry over.
    b.symbol("root").frames(1).layer({KmcBuilder::key("a").at(3, 4).pivot(10, -2).name("hero_btn").set("zz", 1)});
    pf::Value e = cell(expanded(b), 0);
    EXPECT_EQ(e.get("cx").toNumber(), -10);
    EXPECT_EQ(e.get("cy").toNumber(), 2);
    EXPECT_EQ(e.get("matrix").get("ty").toNumber(), 4);
    EXPECT_EQ(e.get("mcName").toString(), "hero_btn");
    EXPECT_FALSE(e.has("zz"));
    // The raw place and span are used up by the expansion: x and y end in the matrix, as the ty of
    // 4 above shows, and frameNum has been turned into frames.
    EXPECT_FALSE(e.has("x"));
    EXPECT_FALSE(e.has("frameNum"));
}

TEST(SymbolExpansionRecords, continuationTakesThePreviousLibraryNameAndShortLayersEnd) {
    KmcBuilder b("lib");
    // The first layer has two keys without a span, the second of which names no library; the
    // second layer has one key. Layer 0 thus covers frames 0 and 1, and layer 1 covers frame 0
    // only.
    b.symbol("root").frames(3).layer({KmcBuilder::key("a"), KmcBuilder::empty().at(7, 0)}).layer({KmcBuilder::key("b")});
    pf::Value symbol = expanded(b);
    // The unnamed key takes "a" from the key before it in its own layer, but keeps its own place,
    // 7.
    EXPECT_EQ(cell(symbol, 1).get("libName").toString(), "a");
    EXPECT_EQ(cell(symbol, 1).get("matrix").get("tx").toNumber(), 7);
    EXPECT_EQ(cell(symbol, 0, 1).get("libName").toString(), "b");
    EXPECT_TRUE(cell(symbol, 1, 1).isUndefined());
    // The symbol has three frames, yet no key reaches the last one, so the slot is undefined and
    // the last key is not held on.
    EXPECT_TRUE(cell(symbol, 2, 0).isUndefined());
}

TEST(SymbolExpansionRecords, threeDimensionalElementsMoveTheirPlaceIntoObj3d) {
    KmcBuilder b("lib");
    // A single 3D property, here rotationY, is enough to turn the element into a 3D one.
    b.symbol("root").frames(1).layer({KmcBuilder::key("a").at(5, 6).set("rotationY", 30)});
    pf::Value e = cell(expanded(b), 0);
    EXPECT_EQ(e.get("obj3d").get("x").toNumber(), 5);
    EXPECT_EQ(e.get("obj3d").get("rotationY").toNumber(), 30);
    // scaleZ was never set, so the expansion has to fill in the neutral 1.
    EXPECT_EQ(e.get("obj3d").get("scaleZ").toNumber(), 1);
    // The place now lives in obj3d, and the matrix is left at 0 so that it is not held in both.
    EXPECT_EQ(e.get("matrix").get("tx").toNumber(), 0);
}

TEST(SymbolExpansionRecords, areasAndScriptsSpreadOverTheirFrames) {
    KmcBuilder b("lib");
    // The last argument counts extra frames: "hit" starts at 3 and spreads over 2 more, so it
    // covers 3, 4 and 5. "own" starts at 4 without a spread and shares that frame with it.
    b.symbol("root").frames(8).layer({KmcBuilder::key("a").span(7)}).area(3, "hit", 0, 0, 4, 4, 2).area(4, "own", 1, 1, 1, 1);
    // Script "a" covers frames 0 to 2, and "b" sits on frame 1 in the middle of that spread.
    b.symbol("root").script(0, "a", 2).script(1, "b");
    pf::Value symbol = expanded(b);
    for (int f : {3, 4, 5}) {
        pf::Value areas = symbol.get("frameLayer").at(f).get("area");
        ASSERT_TRUE(areas.isArray()) << f;
        bool hasHit = false;
        // Searched by id, since frame 4 holds two areas and their order is not part of the check.
        for (const pf::Value& a : areas.asArray()->items()) hasHit |= a.get("id").toString() == "hit";
        EXPECT_TRUE(hasHit) << f;
    }
    EXPECT_TRUE(symbol.get("frameLayer").at(6).get("area").isUndefined());
    // areaObject keeps the areas under their starting frame as a text key; the spread count is
    // removed from the entry once it has been applied.
    EXPECT_FALSE(symbol.get("areaObject").get("3").at(0).has("fNum"));
    auto script = [&](int f) { return symbol.get("frameLayer").at(f).get("scriptObj").get("o_info").toString(); };
    EXPECT_EQ(script(0), "a");
    EXPECT_EQ(script(1), "b");  // its own frame wins over the spread
    EXPECT_EQ(script(2), "a");
    EXPECT_TRUE(symbol.get("frameLayer").at(3).get("scriptObj").isUndefined());
}

TEST(SymbolExpansionRecords, expandingTwiceChangesNothing) {
    KmcBuilder b("lib");
    b.symbol("root").frames(3).layer({KmcBuilder::key("a").span(2).move(-5, 0)}).area(0, "x", 0, 0, 1, 1, 1);
    pf::Value symbol = expanded(b);
    pf::Value first = symbol.get("frameLayer");
    // expanded() has already run the expansion once, so this is the second pass over the same
    // symbol.
    KAssetManager::unMcObject(symbol);
    // Identity shows that the frame list was left alone and not rebuilt with equal contents.
    EXPECT_TRUE(strictEquals(symbol.get("frameLayer"), first));
    // Frame 1 gets its area through the spread from frame 0; spreading again would put a second
    // copy there.
    EXPECT_EQ(symbol.get("frameLayer").at(1).get("area").length(), 1u);
    EXPECT_FALSE(symbol.has("layers"));
}

TEST(SymbolExpansionRecords, aSymbolTableThatIsItsOwnSymbolIsExpandedAsItStood) {
    // A hostile file: the symbol table holds itself as the symbol "root", so
    // the keys the expansion adds grow the very table being walked.
    pf::Value table = pf::Value::object({{"totalFrame", 2}, {"frameTime", 33}});
    // One key with frameNum 1 fills its own frame and the next, matching the totalFrame of 2.
    table.set("layers", pf::Value::array({pf::Value::array({pf::Value::object(
                            {{"libName", "a"}, {"x", 0}, {"y", 0}, {"frameNum", 1}})})}));
    table.set("root", table);
    pf::Value lib = pf::Value::object({{"fileName", "self"}, {"imgArr", pf::Value::array()}, {"mcObjs", table}});
    KAssetManager manager;
    manager.kmcNext(lib, 1);
    // The expansion marks a finished symbol with isParse, and here symbol and table are one
    // object, so the mark lands on the table.
    EXPECT_TRUE(table.get("isParse").toBoolean());
    EXPECT_EQ(table.get("frameLayer").length(), 2u);
    EXPECT_FALSE(table.has("layers"));
    // Values are reference counted, so the table that holds itself would stay in memory unless its
    // links are cut here.
    KAssetManager::releaseTree(lib);
}

TEST(SymbolExpansionRecords, aSymbolTableThatIsNoObjectIsFreedWithoutTouchingWhatTheLibraryKeeps) {
    // A hostile file's symbol table is a list that holds itself, and may hold
    // parts of the library too. The post-processing puts an empty table in
    // its place; the list must go, the library's own values must stay.
    struct Case {
        const char* what;
        pf::Value lib;
        bool holdsLibraryValues;  // the library's name and images, to stay whole
    };
    std::vector<Case> cases;
    // {mcObjs: [] with the member mcObjs: <the list itself>}, 17 bytes.
    const std::vector<std::uint8_t> file = {0x0a, 0x0b, 0x01, 0x0d, 0x6d, 0x63, 0x4f, 0x62, 0x6a,
                                            0x73, 0x09, 0x01, 0x00, 0x0e, 0x02, 0x01, 0x01};
    std::optional<pf::Value> decoded = KAssetManager::decodeLibrary(file);
    ASSERT_TRUE(decoded);
    cases.push_back({"a file's list", *decoded, false});
    for (const bool holdsTheLibrary : {false, true}) {
        pf::Value images = pf::Value::array({pf::Value::object({{"name", "a"}})});
        pf::Value lib = pf::Value::object({{"fileName", "lib"}, {"imgArr", images}});
        pf::Value list = pf::Value::array({holdsTheLibrary ? lib : images});
        // With this link the list owns itself, so dropping the library's reference to it is not
        // enough to free it.
        list.asArray()->push(list);
        lib.set("mcObjs", list);
        cases.push_back({holdsTheLibrary ? "holding the library" : "holding the images", lib, true});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A weak pointer watches the list without keeping it alive; a strong one would make the
        // expired() check below fail.
        std::weak_ptr<pf::Array> list = c.lib.get("mcObjs").asArray();
        // Without this check, a symbol table that was no array would give an empty pointer, and
        // the later check would pass without proving anything.
        ASSERT_FALSE(list.expired());
        KAssetManager manager;
        manager.kmcNext(c.lib, 1);
        EXPECT_TRUE(list.expired());
        EXPECT_TRUE(c.lib.get("mcObjs").isObject());
        EXPECT_EQ(c.lib.get("mcObjs").length(), 0u);
        // Freeing the list must stop at values the library still uses: in one case the list holds
        // the image array, in the other the library object itself.
        if (c.holdsLibraryValues) {
            EXPECT_EQ(c.lib.get("fileName").toString(), "lib");
            EXPECT_EQ(c.lib.get("imgArr").at(0).get("name").toString(), "a");
        }
        KAssetManager::releaseTree(c.lib);
    }
}

TEST(SymbolExpansionRecords, symbolLookupAnswersTheRootAndNullForUnloadedLibraries) {
    KAssetManager manager;
    EXPECT_TRUE(manager.getMCObject(pf::Value("nowhere")).isNullish());
    KmcBuilder b("lib");
    b.symbol("root").frames(2);
    b.symbol("other").frames(5).set("init", true).layer({KmcBuilder::key("a")});
    std::optional<pf::Value> lib = KAssetManager::decodeLibrary(b.bytes());
    manager.kmcNext(*lib, 1);
    // Without a symbol name the lookup answers "root", told apart from "other" by its 2 frames
    // against 5.
    EXPECT_EQ(manager.getMCObject(*lib).get("totalFrame").toInt32(), 2);
    EXPECT_TRUE(manager.getMCObject(*lib, "other").has("layers"));  // init entries stay unexpanded
}

}  // namespace
