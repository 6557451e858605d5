// The resource manager: where every source type is loaded from, the pacing
// of loads and releases in frames, reference counts and progress events.
#include <gtest/gtest.h>

#include "SourceFixture.h"
#include "bundle/swf/Swf.h"
#include "bundle/view/MyKMovieClip.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/movie/KGameMovieClip.h"
#include "net/MyResourceVersion.h"
#include "platform/dyn/Amf3.h"
#include "platform/dyn/Array.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include <filesystem>
#include "platform/dyn/Json.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Texture.h"
#include "support/BundleBuilder.h"
#include "support/KmcBuilder.h"

namespace {

// Drives the manager with short lists of tuples and checks what each list leaves behind: records,
// counts, textures, texts, clips and progress events. A test writes its files under the two roots,
// hands JSON tuples to load() or addTexture(), and steps frames until the callback or the awaited
// state arrives. One table of cases covers the path rules, and the remaining tests set waits,
// hooks or version maps themselves. Those settings are static, so they are set before the list
// that should obey them.
pf::Value list(std::string_view json) { return pf::Json::parseOrNull(json); }

// One row of the path table. A file name ending in "/" stands for a whole bundle folder, and empty
// updatedIds means that no version map is written at all.
struct PathCase {
    const char* label;
    const char* tuple;                  // JSON of one tuple
    std::vector<std::string> appFiles;  // written with a fitting body
    std::vector<std::string> storageFiles;
    std::vector<std::string> updatedIds;
    // The name expected in Dic_have, which can differ from the one in the tuple: "cfg.json" is
    // recorded as "cfg".
    const char* key;
    // The recorded kind is coarser than the tuple's type: png and jpg both give "pic", while json,
    // txt and fnt all give "json".
    const char* kind;
};

}  // namespace

class SourcePathTest : public SourceFixture, public ::testing::WithParamInterface<PathCase> {};

// Puts the row's files in place, loads the one tuple, then checks the record and finally the
// getter that belongs to the recorded kind. Files and versions have to exist before load(),
// because the choice between the packaged and the stored copy falls during the load.
TEST_P(SourcePathTest, loadsFromItsPlace) {
    const PathCase& c = GetParam();
    for (const std::string& f : c.appFiles) {
        // For "assets/Front/B/" the slash is cut off, the folder becomes "assets/Front/B" and the
        // bundle takes the name after the last slash, "B".
        if (f.ends_with("/")) {
            std::string folder = f.substr(0, f.size() - 1);
            writeBundle(false, folder, folder.substr(folder.rfind('/') + 1));
        } else {
            // A text's body repeats its own path, so the json check further down can tell which
            // file was read.
            writeApp(f, f.ends_with(".png") || f.ends_with(".jpg") ? png()
                        : f.ends_with(".kmc")                        ? kmc(f)
                                                                     : "text of " + f);
        }
    }
    for (const std::string& f : c.storageFiles) {
        if (f.ends_with("/")) {
            std::string folder = f.substr(0, f.size() - 1);
            writeBundle(true, folder, folder.substr(folder.rfind('/') + 1));
        } else {
            writeStorage(f, f.ends_with(".png") ? png(0xFF0000FF) : f.ends_with(".kmc") ? kmc(f) : "text of " + f);
        }
    }
    // Without ids updateStore keeps the null from SetUp, and the row tests the packaged path
    // alone.
    if (!c.updatedIds.empty()) writeVersions(c.updatedIds);
    // An atlas needs a description next to its picture. The 2 by 2 region fits into the 4 by 4
    // picture that png() makes, and its name, "pack_a", is what the atlas check asks for.
    if (std::string(c.tuple).find("\"atlas\"") != std::string::npos)
        writeApp("ui/pack.xml",
                 "<TextureAtlas imagePath=\"pack.png\"><SubTexture name=\"pack_a\" x=\"0\" y=\"0\" width=\"2\" "
                 "height=\"2\"/></TextureAtlas>");

    load(pf::Value::array({list(c.tuple)}));

    // Stops the row when the key is absent, so the subscript below reads an entry that is really
    // there.
    ASSERT_EQ(app().Dic_have.count(c.key), 1u) << c.label;
    EXPECT_EQ(app().Dic_have[c.key], c.kind) << c.label;
    std::string kind = c.kind;
    if (kind == "pic") {
        EXPECT_NE(sm().getTexture(c.key), nullptr) << c.label;
    }
    if (kind == "atlas") {
        // An atlas is reached through the names of its regions, not through the key it was
        // recorded under.
        EXPECT_NE(sm().getTexture("pack_a"), nullptr) << c.label;
    }
    if (kind == "swf") {
        EXPECT_NE(sm().getImgFromSwf(c.key, "img_a"), nullptr) << c.label;
    }
    if (kind == "kmc") {
        EXPECT_FALSE(KAssetManager::getInstance().getLibObj(c.key).isNullish()) << c.label;
        // A screen asking the name for a clip gets the engine symbol
        // through the clip adapter.
        auto shown = std::dynamic_pointer_cast<MyKMovieClip>(sm().getMcFromSwf(c.key, "idle"));
        ASSERT_NE(shown, nullptr) << c.label;
        EXPECT_EQ(shown->classLink, "idle");
        ASSERT_NE(shown->kGameMc, nullptr);
        // The two frames come from frames(2) in the fixture's kmc().
        EXPECT_EQ(shown->kGameMc->totalFrame(), 2) << c.label;
        EXPECT_EQ(shown->numChildren(), 1);
        auto engine = std::dynamic_pointer_cast<KGameMovieClip>(shown->getChildAt(0));
        ASSERT_NE(engine, nullptr);
        EXPECT_TRUE(engine->mcObj().isObject());
        shown->play();
        EXPECT_TRUE(shown->isPlay());
        shown->destroyF();
        // A library that was never loaded gives null instead of an empty clip.
        EXPECT_EQ(sm().getMcFromSwf("notLoaded", "idle"), nullptr);
    }
    if (kind == "json") {
        std::string expected = "text of ";
        // The stored copy wins where a row has both. "json updated" writes assets/cfg.json and
        // cfg.txt, so the expected text is "text of cfg.txt".
        expected += c.storageFiles.empty() ? c.appFiles.front() : c.storageFiles.front();
        EXPECT_EQ(sm().getJson(c.key).toString(), expected) << c.label;
    }
}

// A tuple reads name, type, optional path, optional flag. Packaged bundles get "assets/" in front
// of their path (Front/B becomes assets/Front/B) unless the path already contains it (x/assets/B)
// or the fourth element is true (raw/B). Updated copies lie in fixed places in storage: pictures
// as p.png even for a jpg, bundles under swf/, libraries under kmc/, and texts as .txt.
INSTANTIATE_TEST_SUITE_P(
    EveryType, SourcePathTest,
    ::testing::Values(
        PathCase{"png default folder", R"(["p","png"])", {"assets/p.png"}, {}, {}, "p", "pic"},
        PathCase{"jpg own folder", R"(["p","jpg","pics"])", {"pics/p.jpg"}, {}, {}, "p", "pic"},
        PathCase{"png updated", R"(["p","png"])", {}, {"p.png"}, {"p"}, "p", "pic"},
        PathCase{"jpg updated reads png", R"(["p","jpg","pics/"])", {}, {"p.png"}, {"p"}, "p", "pic"},
        PathCase{"atlas", R"(["pack","atlas","ui"])", {"ui/pack.png"}, {}, {}, "pack", "atlas"},
        PathCase{"swf default", R"(["B","swf"])", {"assets/B/"}, {}, {}, "B", "swf"},
        PathCase{"swf path", R"(["B","swf","Front/B"])", {"assets/Front/B/"}, {}, {}, "B", "swf"},
        PathCase{"swf path with assets", R"(["B","swf","x/assets/B"])", {"x/assets/B/"}, {}, {}, "B", "swf"},
        PathCase{"swf without prefix", R"(["B","swf","raw/B",true])", {"raw/B/"}, {}, {}, "B", "swf"},
        PathCase{"swf updated", R"(["B","swf"])", {}, {"swf/B/"}, {"B"}, "B", "swf"},
        PathCase{"kmc", R"(["lib","kmc"])", {"assets/lib/lib.kmc"}, {}, {}, "lib", "kmc"},
        PathCase{"kmc updated", R"(["lib","kmc"])", {}, {"kmc/lib/lib.kmc"}, {"lib"}, "lib", "kmc"},
        PathCase{"json with extension", R"(["cfg.json","json"])", {"assets/cfg.json"}, {}, {}, "cfg", "json"},
        PathCase{"txt added extension", R"(["words","txt"])", {"assets/words.txt"}, {}, {}, "words", "json"},
        PathCase{"fnt whole path", R"(["font","fnt","fonts/f.fnt"])", {"fonts/f.fnt"}, {}, {}, "font", "json"},
        PathCase{"json updated", R"(["cfg.json","json"])", {"assets/cfg.json"}, {"cfg.txt"}, {"cfg"}, "cfg",
                 "json"}),
    [](const auto& info) {
        std::string n = info.param.label;
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "png
        // default folder" turns into "png_default_folder". Labels must therefore still differ
        // after this replacement.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST_F(SourceFixture, dirMainGoesInFrontOfPackagedPaths) {
    // The folder is given without a slash at its end; the manager joins it, as
    // root/assets/words.txt shows.
    MySourceManager::DirMain = "root";
    writeApp("root/assets/words.txt", "w");
    writeBundle(false, "root/assets/B", "B");
    load(list(R"([["words","txt"],["B","swf"]])"));
    EXPECT_EQ(sm().getJson("words").toString(), "w");
    EXPECT_NE(sm().getSwf("B"), nullptr);
}

// Replaces the sound hook with a recorder. The arguments arrive as name, folder, type, although
// the tuple has the type second, and a tuple without a folder passes an empty one.
TEST_F(SourceFixture, soundsGoToTheSoundManagerWithTheirFolder) {
    std::vector<std::string> asked;
    MySourceManager_App::addSound = [&](const std::string& name, const std::string& folder, const std::string& type,
                                        std::function<void()> done) {
        asked.push_back(name + "|" + folder + "|" + type);
        // The item counts as finished once done() is called; calling it at once lets load() reach
        // its end.
        done();
    };
    load(list(R"([["a","mp3"],["b","wav","voice"]])"));
    EXPECT_EQ(asked, (std::vector<std::string>{"a||mp3", "b|voice|wav"}));
    // A wav is recorded under the kind "mp3" as well.
    EXPECT_EQ(app().Dic_have["b"], "mp3");
}

// Measures the gaps between progress events for two waits. With a wait of 1 the items come 2, 3
// and 4 frames after the start; with a wait of 4 they come after 5, 9 and 13.
TEST_F(SourceFixture, itemsAreSpacedByLoadWaiteFrames) {
    for (const char* n : {"a", "b", "c"}) writeApp(std::string("assets/") + n + ".txt", n);
    for (int wait : {1, 4}) {
        MySourceManager::LoadWaite = wait;
        // Events pile up over the whole test, so the second round has to start from an empty list
        // for its indexes to fit.
        progress.clear();
        const int start = frame;
        // The second round reads the same three files under new names. The old names are already
        // loaded and would be passed over without the wait that is measured here.
        load(list(wait == 1 ? R"([["a","txt"],["b","txt"],["c","txt"]])" : R"([["a2","txt","assets/a.txt"],["b2","txt","assets/b.txt"],["c2","txt","assets/c.txt"]])"));
        ASSERT_EQ(progress.size(), 3u);
        // Added between frames: the frame that follows is the first counted.
        EXPECT_EQ(progress[0].frame - start, wait + 1) << wait;
        EXPECT_EQ(progress[1].frame - progress[0].frame, wait) << wait;
        EXPECT_EQ(progress[2].frame - progress[1].frame, wait) << wait;
    }
}

// The form of the event's value depends on the item. The four items show each form in turn: after
// the first text three are left, so it sends [3], and the list closes with [0].
TEST_F(SourceFixture, progressCarriesItemsLeftNothingOrAFraction) {
    writeApp("assets/t.txt", "t");
    writeApp("assets/p.png", png());
    writeApp("assets/lib/lib.kmc", kmc("lib.kmc"));
    writeApp("assets/lib2/lib2.kmc", kmc("lib2.kmc"));
    load(list(R"([["t","txt"],["p","png"],["t","txt"],["lib","kmc"]])"));
    // Four items give at least five events, since the library reports its fraction before the
    // closing [0].
    ASSERT_GE(progress.size(), 5u);
    EXPECT_EQ(pf::Json::stringify(progress[0].value), "[3]");  // a text: items left
    EXPECT_TRUE(progress[1].value.isNullish());                // a packaged picture: no value
    EXPECT_EQ(pf::Json::stringify(progress[2].value), "[1]");  // already loaded, same frame
    EXPECT_EQ(progress[2].frame, progress[1].frame + 1);
    EXPECT_TRUE(progress[3].value.isNumber());                 // the engine's fraction
    EXPECT_EQ(pf::Json::stringify(progress.back().value), "[0]");
}

// The count follows how often a name is listed, not how often it is read. Two entries make 2, the
// first release leaves 1 and keeps the record, and the second reaches 0 and drops it.
TEST_F(SourceFixture, nameTwiceInAListLoadsOnceAndNeedsTwoReleases) {
    writeApp("assets/t.txt", "t");
    load(list(R"([["t","txt"],["t","txt"]])"));
    EXPECT_EQ(app().count("t"), 2);
    sm().removeTexture("t");
    EXPECT_TRUE(app().loaded("t"));
    sm().removeTexture("t");
    EXPECT_FALSE(app().loaded("t"));
    EXPECT_EQ(app().count("t"), 0);
    EXPECT_EQ(sm().getJson("t").toString(), "t");  // texts stay readable
}

// The extension is cut when a text is recorded, when it is looked up as already loaded, and when
// it is released. If one of the three used the full name, the count would not reach 2 or the
// releases would miss the record.
TEST_F(SourceFixture, textsAreKeyedByTheCutNameEverywhere) {
    writeApp("assets/cfg.json", "{}");
    load(list(R"([["cfg.json","json"]])"));
    // Leaves only the second list's events to be counted.
    progress.clear();
    load(list(R"([["cfg.json","json"]])"));
    EXPECT_EQ(app().count("cfg"), 2);
    ASSERT_EQ(progress.size(), 1u);  // passed as loaded, not read again
    sm().removeTexture("cfg.json");
    sm().removeTexture("cfg.json");
    EXPECT_FALSE(app().loaded("cfg"));
}

// A version entry promises an updated copy, but the file may be absent. The load then takes the
// packaged text and sets the entry back to 0, and the item still succeeds.
TEST_F(SourceFixture, missingUpdatedTextFallsBackToThePackagedCopy) {
    writeApp("assets/cfg.json", "packaged");
    writeVersions({"cfg"});  // version 1, but no cfg.txt in storage
    load(list(R"([["cfg.json","json"]])"));
    EXPECT_EQ(sm().getJson("cfg").toString(), "packaged");
    EXPECT_EQ(MyResourceVersion::getInstance().getVertion("cfg"), 0);
    EXPECT_TRUE(logged("使用网络版本JSON-->cfg失败！！"));
}

// Releasing a name that is still queued does not take it out of the list. The release is
// remembered and applied once the load is over, so both names end up unloaded with a count of 0.
TEST_F(SourceFixture, releaseWhileWaitingIsAppliedWhenTheLoadEnds) {
    writeApp("assets/a.txt", "a");
    writeBundle(false, "assets/B", "B");
    bool over = false;
    // Calls addTexture() directly because load() would run the frames, and the releases below must
    // come before the first one.
    sm().addTexture(list(R"([["a","txt"],["B","swf"]])"), pf::Value(pf::Fn::make([&] { over = true; })));
    sm().removeTexture("B");  // still waiting
    sm().removeTexture("a");
    ASSERT_TRUE(stepUntil([&] { return over; }));
    EXPECT_FALSE(app().loaded("a"));
    EXPECT_FALSE(app().loaded("B"));
    EXPECT_EQ(sm().getSwf("B"), nullptr);
    EXPECT_EQ(app().count("B"), 0);
}

// Follows one timeline with a release wait of 10. The first name goes at once, "b" at frame 11,
// "c" at frame 21, and the waiting list finishes at frame 31, counted from the start.
TEST_F(SourceFixture, releaseWaitSpacesReleasesAndHoldsLoading) {
    for (const char* n : {"a", "b", "c", "d"}) writeApp(std::string("assets/") + n + ".txt", n);
    load(list(R"([["a","txt"],["b","txt"],["c","txt"]])"));
    MySourceManager::RemoveWaite = 10;
    // With no wait between loads, the frames measured below come from the releases alone.
    MySourceManager::LoadWaite = 0;
    const int start = frame;
    // The list may mix plain names, whole tuples and null. The null takes no turn of its own,
    // otherwise "c" would leave ten frames later than expected.
    sm().removeTextures(list(R"(["a",["b","txt"],null,"c"])"));
    EXPECT_FALSE(app().loaded("a"));
    EXPECT_TRUE(app().loaded("b"));
    bool over = false;
    sm().addTexture(list(R"([["d","txt"]])"), pf::Value(pf::Fn::make([&] { over = true; })));
    // Released between frames, so the frame after is the first one counted.
    ASSERT_TRUE(stepUntil([&] { return !app().loaded("b"); }));
    EXPECT_EQ(frame - start, 1 + 10);
    ASSERT_TRUE(stepUntil([&] { return !app().loaded("c"); }));
    EXPECT_EQ(frame - start, 1 + 20);
    // Loading starts after the last release has had its wait too, hence three waits and not two.
    ASSERT_TRUE(stepUntil([&] { return over; }));
    EXPECT_EQ(frame - start, 1 + 30);
}

// A release can sit in the queue while a new list asks for the same name. When its turn comes it
// must not throw away what the new list relies on.
TEST_F(SourceFixture, queuedReleaseOfANameClaimedAgainKeepsIt) {
    for (const char* n : {"a", "b"}) writeApp(std::string("assets/") + n + ".txt", n);
    load(list(R"([["a","txt"],["b","txt"]])"));
    MySourceManager::RemoveWaite = 5;
    sm().removeTexture("a");
    sm().removeTexture("b");  // queued behind a
    sm().addTexture(list(R"([["b","txt"]])"));
    // Twelve frames reach well past the five-frame wait, so the queued release has had its turn
    // before the checks.
    step(12);
    EXPECT_TRUE(app().loaded("b"));
    // One claim from load(), one release and one new claim leave a count of 1.
    EXPECT_EQ(app().count("b"), 1);
}

// The second list holds only a null and so has nothing to load. It still waits for the first list,
// and then both callbacks run in the same frame.
TEST_F(SourceFixture, listsWaitTheirTurnAndEmptyListsStillCallBack) {
    writeApp("assets/a.txt", "a");
    std::vector<std::string> order;
    sm().addTexture(list(R"([["a","txt"]])"), pf::Value(pf::Fn::make([&] { order.push_back("first@" + std::to_string(frame)); })));
    sm().addTexture(list("[null]"), pf::Value(pf::Fn::make([&] { order.push_back("second@" + std::to_string(frame)); })));
    ASSERT_TRUE(stepUntil([&] { return order.size() == 2; }));
    // Compares the text from "@" on, which is the frame number written by each callback.
    EXPECT_EQ(order[0].substr(order[0].find('@')), order[1].substr(order[1].find('@')));
    EXPECT_FALSE(app().isLoading);
}

// The picture and the description are well formed and only the .bytes file is not, so the failure
// comes from reading the bundle itself.
TEST_F(SourceFixture, brokenUpdatedBundleClearsVersionsAndRestarts) {
    writeStorage("swf/B/B.bytes", "not a bundle");
    writeStorage("swf/B/B.png", png());
    std::vector<std::uint8_t> xml = pf::amf3::encode(pf::Value("<TextureAtlas/>"));
    writeStorage("swf/B/B.xml", std::string(xml.begin(), xml.end()));
    writeVersions({"B"});
    std::string alert;
    // The hook keeps the question's text and drops the answer callback, so everything checked
    // below happens before the user replies.
    CoreHooks::askAlert = [&](const std::string& text, std::function<void(bool)>) { alert = text; };
    // Steps a fixed number of frames instead of using load(), which would insist on the list's
    // callback.
    sm().addTexture(list(R"([["B","swf"]])"));
    step(5);
    EXPECT_EQ(alert, "资源文件错误！");
    // Without the version file, the stored copy is no longer chosen after a restart.
    EXPECT_FALSE(std::filesystem::exists(dir / "storage" / MyResourceVersion::kVersionFile));
    EXPECT_EQ(sm().getSwf("B"), nullptr);
}

// An atlas may be redrawn smaller when it is loaded, but its objects must go on reporting the size
// they were drawn for. The first case has an atlas of 3998 + 2 = 4000 pixels, redrawn to 2040, a
// scale of 0.51. The second comes to 2046 + 2 = 2048 and stays at 1. The third is small, yet is
// halved because is4096 is on and swfScale is 0.5.
TEST_F(SourceFixture, aResampledUpdatedBundleKeepsTheDesignSizeOfItsObjects) {
    struct Case {
        const char* id;
        bool is4096;
        double swfScale;
        int width;            // of the wide picture, alone on its row of the atlas
        double textureScale;  // the redraw the loader chooses
    };
    // The widths as built, kept for comparison with the loaded textures at the end.
    std::vector<int> atlasWidths;
    // The atlas frames each picture with one pixel of its edge on each side.
    const Case cases[] = {
        {"Narrowed", false, 1, 3998, 2040.0 / 4000},  // 0.51
        {"AtTheLimit", false, 1, 2046, 1},
        {"Halved", true, 0.5, 300, 0.5},
    };
    std::vector<std::string> ids;
    for (const Case& c : cases) {
        pf::test::BundleBuilder b(c.id);
        b.picture("img_wide", c.width, 6, 0xFF0000FF)
            .picture("img_small", 10, 12, 0xFF00FF00)
            .section("img", "img_wide", list("[0, 0]"))
            .section("img", "img_small", list("[0, 0]"));
        writeBundle(b, true, std::string("swf/") + c.id);
        ids.push_back(c.id);
        atlasWidths.push_back(b.atlasPicture()->width());
    }
    // One map covers all three bundles. writeVersions() replaces the file, so a call for each
    // bundle would leave only the last id listed.
    writeVersions(ids);
    // Config is global and shared with other tests, so the old value is kept and put back after
    // the loop.
    const bool saved4096 = Config::is4096;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.id);
        // Both settings are in place before the load, since the scale is chosen while the atlas is
        // being read.
        Config::is4096 = c.is4096;
        MySourceManager::swfScale = c.swfScale;
        load(pf::Value::array({pf::Value::array({pf::Value(c.id), pf::Value("swf")})}));
        auto wide = sm().getImgFromSwf(c.id, "img_wide");
        auto small = sm().getImgFromSwf(c.id, "img_small");
        ASSERT_NE(wide, nullptr);
        ASSERT_NE(small, nullptr);
        // The object still reads 3998 wide in the first case, though its pixels were redrawn at
        // 0.51.
        EXPECT_NEAR(wide->width(), c.width, 1e-6);
        EXPECT_NEAR(wide->height(), 6, 1e-6);
        EXPECT_NEAR(small->width(), 10, 1e-6);
        EXPECT_NEAR(small->height(), 12, 1e-6);
        // The picture itself was redrawn smaller, once.
        auto image = std::dynamic_pointer_cast<pf::gpu::Image>(wide);
        ASSERT_NE(image, nullptr);
        const pf::gpu::ConcreteTexture* root = image->texture()->root();
        EXPECT_DOUBLE_EQ(root->scale(), c.textureScale);
        // A tolerance of one pixel leaves room for rounding to whole pixels: 4000 * 0.51 gives
        // 2040.
        EXPECT_NEAR(root->nativeWidth(), atlasWidths[i] * c.textureScale, 1);
    }
    Config::is4096 = saved4096;
}

// Only the .bytes file exists. The list still runs to its callback, which load() asserts, so one
// incomplete bundle does not hold up the items behind it.
TEST_F(SourceFixture, bundleWithoutPictureIsPassedWithoutRecord) {
    writeApp("assets/B/B.bytes", "x");
    load(list(R"([["B","swf"]])"));
    EXPECT_FALSE(app().loaded("B"));
    EXPECT_TRUE(logged("没有对应swf的图片：B"));
}

// The part before the underscore selects the kind of object: "img_a" gives an image, while "tx_a"
// gives null. A null bundle name gives null too, and an unknown bundle is also logged.
TEST_F(SourceFixture, getObjFromSwfDispatchesByPrefix) {
    writeBundle(false, "assets/B", "B");
    load(list(R"([["B","swf"]])"));
    EXPECT_NE(sm().getObjFromSwf(pf::Value("B"), pf::Value("img_a")), nullptr);
    EXPECT_EQ(sm().getObjFromSwf(pf::Value("B"), pf::Value("tx_a")), nullptr);
    EXPECT_EQ(sm().getObjFromSwf(pf::Value::null(), pf::Value("img_a")), nullptr);
    EXPECT_EQ(sm().getImgFromSwf("none", "img_a"), nullptr);
    EXPECT_TRUE(logged("没有SWF：none"));
}

// Holds a sound in the middle of its load by keeping the hook's done callback. A release in that
// state must wait, because the sound is not there yet to be removed.
TEST_F(SourceFixture, releaseWhileLoadingIsAppliedWhenTheLoadEnds) {
    std::function<void()> finish;
    std::vector<std::string> removed;
    MySourceManager_App::addSound = [&](const std::string&, const std::string&, const std::string&,
                                        std::function<void()> done) { finish = std::move(done); };
    MySourceManager_App::removeSound = [&](const std::string& name) { removed.push_back(name); };
    bool over = false;
    sm().addTexture(list(R"([["s","mp3"]])"), pf::Value(pf::Fn::make([&] { over = true; })));
    // Until the hook has run, the sound is only queued, and the release would test the waiting
    // case instead.
    ASSERT_TRUE(stepUntil([&] { return static_cast<bool>(finish); }));
    sm().removeTexture("s");  // in flight
    EXPECT_TRUE(removed.empty());
    finish();
    // The removal happens inside finish() itself, with no further frame stepped.
    EXPECT_EQ(removed, std::vector<std::string>{"s"});
    EXPECT_FALSE(app().loaded("s"));
    ASSERT_TRUE(stepUntil([&] { return over; }));
}

// Builds a library with two bones, one animation and one event, then plays it through the same
// adapter that plain clips use. The listener, the loop flag and the completion callback are set
// before playback starts, so nothing of the first pass is missed.
TEST_F(SourceFixture, aSkeletonLibraryPlaysOnAScreenThroughTheClipAdapter) {
    pf::test::KmcBuilder b("hero");
    b.skeleton("hero")
        .region("red", 4, 4, 0xFFFF0000)
        .bone("root", "", 0, 0)
        .bone("arm", "root", 10, 0)
        .slot("body", "arm", "body")
        .part("body", "body", "red", 0, 0, 4, 4)
        .key("walk", "arm", "x", 0, 0)
        .key("walk", "arm", "x", 0.2, 20)
        .event("walk", 0.1, "step", 7, "left")
        .label("idle", 0, 2)
        .label("walk", 2, 7);
    // The folder assets/hero is the default place for a library of that name, so the tuple needs
    // no path.
    b.write(dir / "app" / "assets" / "hero");
    load(pf::Value::array({list(R"(["hero","kmc"])")}));

    auto shown = std::dynamic_pointer_cast<MyKMovieClip>(sm().getMcFromSwf("hero", "walk"));
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->kGameMc, nullptr);
    ASSERT_TRUE(shown->kGameMc->hasSkeletonPlayer());
    std::vector<std::string> events;
    shown->addSkeletonEventListener([&](int, const IKGameMovieClip::SkeletonEvent& e) {
        events.push_back(e.name + ":" + std::to_string(e.intValue) + ":" + e.stringValue);
    });
    int completions = 0;
    shown->completeFunction = pf::Fn::make([&] { ++completions; });
    shown->setLoop(true);
    shown->gotoAndPlayLable("walk");
    // startFrame is the place of "walk" in the whole timeline, as given to its label, whereas
    // currentFrame counts from 0 inside the label.
    EXPECT_EQ(shown->startFrame, 2);
    EXPECT_EQ(shown->totalFrames(), 4);
    EXPECT_EQ(shown->currentFrame(), 0);
    pf::Value arm = shown->findBone("arm");
    ASSERT_TRUE(arm.asHost() != nullptr);
    // The arm hangs 10 to the right of a root at 0, and its first x key is 0, so it starts at 0 +
    // 10 + 0 = 10.
    EXPECT_EQ(arm.asHost()->getProperty("worldX").toNumber(), 10);
    // Stops at the first completion, so the event at 0.1 has been sent exactly once when the list
    // is compared.
    ASSERT_TRUE(stepUntil([&] { return completions > 0; }, 60));
    EXPECT_EQ(events, (std::vector<std::string>{"step:7:left"}));
    // Without the loop flag a finished clip could not be expected to be still playing here.
    EXPECT_TRUE(shown->isPlay()) << "looping";
    EXPECT_TRUE(shown->findBone("nobody").isNull());
    shown->destroyF();
}
