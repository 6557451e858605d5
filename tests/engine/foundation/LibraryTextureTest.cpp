// Library textures: atlases and skeleton pages loaded with a movie library,
// cut into named sub-textures, read back from the headless GPU.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "EngineGpuFixture.h"
#include "engine/foundation/KAssetManager.h"
#include "engine/foundation/UNTexture.h"
#include "engine/foundation/Util.h"
#include "platform/gpu/TextureValue.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/SubTexture.h"

namespace {

using pf::test::KmcBuilder;

// Loads movie libraries and single pictures through the asset manager and checks the textures that
// come out, by size, by identity and by pixels drawn on the headless GPU. The usual path is to
// build a library with KmcBuilder, write it below the application's res directory, queue it, step
// frames until its callback has answered, and then look textures up by name. Some tests skip the
// queue and call the atlas cutter or the colour adjustment directly. Failures are read from the
// error list the fixture gathers, so a test can tell a dropped picture from a failed library.
class LibraryTextureTest : public EngineGpuFixture {
protected:
    // A lookup that finds nothing ends as a null pointer here, which is what the tests for dropped
    // entries compare with.
    std::shared_ptr<pf::gpu::Texture> texture(const pf::Value& lib, const std::string& name) {
        return TextureValue::of(assets().getLibTexture(lib, name));
    }
    // Messages are matched by how they begin, because variable text can follow. Searching
    // backwards from position 0 can match nowhere but at the start.
    bool logged(std::string_view prefix) const {
        for (const std::string& e : errors)
            if (e.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

TEST_F(LibraryTextureTest, libraryFinishesWithNamedSubTexturesOfEveryAtlas) {
    KmcBuilder b = library("hero");
    b.picture("atlas0", "red", 8, 8, 0xFFFF0000).picture("atlas0", "green", 6, 4, 0xFF00FF00);
    b.picture("atlas1", "blue", 5, 5, 0xFF0000FF);
    b.write(dir / "app" / "res");

    std::vector<double> progress;
    // The list stays empty until the request is answered, so the wait below uses it as the sign of
    // completion, whether the answer is a library or null.
    auto got = addRecorded("hero");
    assets().loadQueue([&](double v) { progress.push_back(v); });
    ASSERT_TRUE(stepUntil([&] { return !got->empty(); }));
    pf::Value lib = got->front();
    ASSERT_TRUE(lib.isObject());
    EXPECT_TRUE(errors.empty());

    for (auto [name, w, h, rgb] : {std::tuple{"red", 8, 8, 0xFF0000u}, {"green", 6, 4, 0x00FF00u}, {"blue", 5, 5, 0x0000FFu}}) {
        std::shared_ptr<pf::gpu::Texture> t = texture(lib, name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->width(), w) << name;
        EXPECT_EQ(t->height(), h) << name;
        auto f = show(t);
        EXPECT_TRUE(pixelNear(*f, 0, 0, rgb)) << name;
        // Checking the first and the last pixel shows that the cut region starts and ends in the
        // right place, not merely that it has the right colour somewhere.
        EXPECT_TRUE(pixelNear(*f, w - 1, h - 1, rgb)) << name;
        EXPECT_TRUE(pixelNear(*f, w, 0, 0x000000)) << name;  // nothing of the neighbour
    }
    pf::Value entry = assets().getTextureObject("hero", "green");
    // The 9 is the width of red, 8, plus one pixel of spacing in the atlas.
    EXPECT_EQ(entry.get("rect").get("x").toNumber(), 9);
    EXPECT_EQ(entry.get("rect").get("width").toNumber(), 6);
    // A sub-texture's entry points at the very texture its atlas entry holds, not at a second
    // upload of the same picture.
    EXPECT_EQ(TextureValue::of(entry.get("src_t")), TextureValue::of(lib.get("imgArr").get(pf::Value(0)).get("t")));
    // Every image entry is loaded: texture and restore kept, XML released.
    for (const pf::Value& img : lib.get("imgArr").asArray()->items()) {
        EXPECT_NE(TextureValue::of(img.get("t")), nullptr);
        EXPECT_TRUE(img.get("tr").isHost());
        EXPECT_FALSE(img.has("xml"));
    }
    // The fractions grow within the library (one step per texture), then one 1.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // A listener may take 1 as the end of loading, so it must hear it once and not again for a
    // later step.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 1.0), 1);
}

TEST_F(LibraryTextureTest, lookupsByObjectFindTheWholeAtlasAndByNameOnlySubTextures) {
    KmcBuilder b = library("hero");
    b.picture("atlas0", "red", 8, 8, 0xFFFF0000);
    b.write(dir / "app" / "res");
    pf::Value lib = load("hero");
    ASSERT_TRUE(lib.isObject());
    std::shared_ptr<pf::gpu::Texture> whole = texture(lib, "atlas0");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole, TextureValue::of(lib.get("imgArr").get(pf::Value(0)).get("t")));
    // Through the library's name the lookup reaches the cut pieces but not the atlas they came
    // from. The same atlas name was found above because the library object itself was passed.
    EXPECT_TRUE(assets().getLibTexture(pf::Value("hero"), "atlas0").isNull());
    EXPECT_NE(TextureValue::of(assets().getLibTexture(pf::Value("hero"), "red")), nullptr);
    EXPECT_TRUE(assets().getLibTexture(pf::Value("nothing"), "red").isNull());
    EXPECT_TRUE(assets().getTextureObject("hero", "none").isNull());
}

TEST_F(LibraryTextureTest, atlasXmlFromFilesAndMissingFilesDropOnlyTheirEntry) {
    KmcBuilder b = library("hero");
    // With the descriptions in files of their own, a picture and a description can be removed
    // independently below.
    b.atlasXmlAsFiles();
    b.picture("atlas0", "red", 4, 4, 0xFFFF0000);
    b.picture("noxml", "a", 4, 4, 0xFFFFFFFF);
    b.picture("nopicture", "b", 4, 4, 0xFFFFFFFF);
    b.write(dir / "app" / "res");
    // One entry loses its description and another its picture. Either loss must cost that entry
    // alone, leaving atlas0 usable.
    std::filesystem::remove(dir / "app" / "res" / "hero" / "noxml.xml");
    std::filesystem::remove(dir / "app" / "res" / "hero" / "nopicture.png");

    pf::Value lib = load("hero");
    ASSERT_TRUE(lib.isObject());
    EXPECT_NE(texture(lib, "red"), nullptr);
    EXPECT_EQ(texture(lib, "a"), nullptr);
    EXPECT_EQ(texture(lib, "b"), nullptr);
    // Dropped entries are taken out of the array instead of staying as gaps, so the surviving
    // atlas sits at index 0.
    ASSERT_EQ(lib.get("imgArr").length(), 1u);
    EXPECT_EQ(lib.get("imgArr").get(pf::Value(0)).get("name").toString(), "atlas0");
    EXPECT_TRUE(pixelNear(*show(texture(lib, "red")), 1, 1, 0xFF0000));
}

TEST_F(LibraryTextureTest, picturesTheGpuRefusesAreDroppedAfterTheHeldLibrariesAndTheQueueGoesOn) {
    // A library held by the hold-all rule is what the purge may release.
    KmcBuilder held = library("held");
    held.write(dir / "app" / "res");
    ASSERT_TRUE(load("held").isObject());
    // Despite its name this call sets the switch. It has to come before disposeLib, which then
    // leaves the library in place, as the next check confirms.
    Util::isHoldAllLib(true);
    assets().disposeLib(pf::Value("held"));
    ASSERT_TRUE(assets().getLibObj("held", false).isObject());

    KmcBuilder b = library("big");
    b.picture("atlas0", "red", 4, 4, 0xFFFF0000).picture("atlas1", "green", 4, 4, 0xFF00FF00);
    b.write(dir / "app" / "res");
    KmcBuilder after = library("after");
    after.picture("atlas0", "blue", 4, 4, 0xFF0000FF);
    after.write(dir / "app" / "res");
    // Without a drawing context the GPU takes no texture at all.
    gpu().disposeContext(false);

    auto big = addRecorded("big");
    auto next = addRecorded("after");
    std::vector<double> progress;
    assets().loadQueue([&](double v) { progress.push_back(v); });
    ASSERT_TRUE(stepUntil([&] { return !big->empty() && !next->empty(); }));
    // Losing its pictures does not fail a library: it is still delivered as an object, with an
    // empty imgArr.
    ASSERT_TRUE(big->front().isObject());
    ASSERT_TRUE(next->front().isObject());
    EXPECT_EQ(texture(big->front(), "red"), nullptr);
    EXPECT_EQ(big->front().get("imgArr").length(), 0u);
    EXPECT_EQ(next->front().get("imgArr").length(), 0u);
    // The two pictures of big and the one of after give three messages. A picture is reported
    // once, so the extra try after the purge adds no message of its own.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& e) { return e.rfind("转换Texture失败:", 0) == 0; }),
              3);
    EXPECT_EQ(progress.back(), 1);
    // The second try released every held library.
    EXPECT_TRUE(assets().getLibObj("held", false).isNull());
}

TEST_F(LibraryTextureTest, colourOptionsOfTheRequestAdjustThePictureBeforeUpload) {
    KmcBuilder b = library("tinted");
    b.picture("atlas0", "grey", 4, 4, 0xFF404040);
    b.write(dir / "app" / "res");
    pf::Value lib = load("tinted", pf::Value("r:20"));
    ASSERT_TRUE(lib.isObject());
    // The option's number is decimal and is added to the red channel: 0x40 is 64, and 64 + 20 =
    // 84, which is 0x54. Green and blue keep 0x40.
    EXPECT_TRUE(pixelNear(*show(texture(lib, "grey")), 1, 1, 0x544040));
}

TEST(FormatBitmapDataTest, colourOptionsChangeOnlyWhatTheyName) {
    // The picture has one colour throughout, so a single pixel can stand for the whole result.
    auto picture = [](std::uint32_t argb) { return std::make_shared<pf::gpu::BitmapData>(2, 2, argb); };
    struct Case {
        const char* par;
        std::uint32_t in;
        std::uint32_t out;
    };
    // Sums are held within 0 to 255: green 0x20 is 32, and 32 - 40 ends at 0, while blue 48 + 300
    // ends at 255. Alpha 0x80 passes through. The last two cases use grey, which has neither hue
    // nor saturation to change.
    for (const Case& c : {Case{"r:20", 0xFF102030, 0xFF242030}, Case{"g:-40;b:300", 0x80102030, 0x801000FF},
                          Case{"br:100", 0xFF102030, 0xFFFFFFFF}, Case{"h:180", 0xFF808080, 0xFF808080},
                          Case{"s:-100", 0xFF808080, 0xFF808080}}) {
        auto out = KAssetManager::formatBitmapData(pf::Value(c.par), picture(c.in));
        EXPECT_EQ(out->getPixel32(1, 1), c.out) << c.par;
    }
    // A hue turn by half a circle takes red away from red.
    auto red = KAssetManager::formatBitmapData(pf::Value("h:180"), picture(0xFFFF0000));
    std::uint32_t px = red->getPixel32(0, 0);
    // Only the relation of the channels is checked, which leaves the exact result of the hue
    // formula open.
    EXPECT_LT((px >> 16) & 0xFF, (px >> 8) & 0xFF);
    for (pf::Value same : {pf::Value::null(), pf::Value("dark"), pf::Value("dark:1;x:2")}) {
        auto in = picture(0xFF102030);
        // These are shared pointers, so the comparison is by identity: when no known option is
        // named, the input picture itself comes back and no copy is made.
        EXPECT_EQ(KAssetManager::formatBitmapData(same, in), in);
    }
}

TEST_F(LibraryTextureTest, atlasCutFollowsTheLibraryScaleSourceWidthFramesAndFirstNameWins) {
    auto atlas = pf::gpu::Texture::fromColor(200, 100, 0xFFFFFF, 1, 2);  // 400 × 200 pixels
    ASSERT_NE(atlas, nullptr);
    pf::Value t = TextureValue::wrap(atlas);
    // The cutter adds its entries to this table under the names in the XML, and the checks below
    // read them from there.
    pf::Value table = pf::Value::object();
    const std::string xml =
        "<TextureAtlas imagePath=\"a.png\">"
        "<SubTexture name=\"plain\" x=\"100\" y=\"50\" width=\"200\" height=\"100\"/>"
        "<SubTexture name=\"source\" x=\"0\" y=\"0\" width=\"200\" height=\"100\" sw=\"50\" sh=\"9\"/>"
        "<SubTexture name=\"noframe\" x=\"0\" y=\"0\" width=\"20\" height=\"20\" fx=\"3\" fw=\"\"/>"
        "<SubTexture name=\"framed\" x=\"0\" y=\"0\" width=\"20\" height=\"20\" fx=\"3\" fy=\"4\" fw=\"20\" fh=\"30\"/>"
        "<SubTexture name=\"twice\" x=\"2\" y=\"0\" width=\"2\" height=\"2\"/>"
        "<SubTexture name=\"twice\" x=\"8\" y=\"0\" width=\"2\" height=\"2\"/>"
        "</TextureAtlas>";
    ASSERT_TRUE(UNTexture::unTexture(t, xml, table, 2));
    auto rect = [&](const char* name) {
        pf::Value r = table.get(name).get("rect");
        return std::vector<double>{r.get("x").toNumber(), r.get("y").toNumber(), r.get("width").toNumber(),
                                   r.get("height").toNumber()};
    };
    // The library scale of 2, the last argument above, divides the region: 100, 50, 200, 100
    // becomes 50, 25, 100, 50.
    EXPECT_EQ(rect("plain"), (std::vector<double>{50, 25, 100, 50}));
    // The first entry's x of 2 becomes 1. Had the second entry replaced it, x would be 8 / 2 = 4.
    EXPECT_EQ(rect("twice"), (std::vector<double>{1, 0, 1, 1}));
    std::shared_ptr<pf::gpu::Texture> source = TextureValue::of(table.get("source").get("t"));
    EXPECT_DOUBLE_EQ(source->scale(), 2 * 2.0);  // (200 / 2) / 50 on an atlas of scale 2
    // The region covers 200 pixels, and 200 / 4 gives back the sw of 50. The height attribute sh
    // has no say; a factor taken from it would be (100 / 2) / 9 and not 2.
    EXPECT_DOUBLE_EQ(source->width(), 50);
    // An empty fw means no frame, even though fx is given.
    EXPECT_FALSE(TextureValue::of(table.get("noframe").get("t"))->frame().has_value());
    auto frame = TextureValue::of(table.get("framed").get("t"))->frame();
    ASSERT_TRUE(frame.has_value());
    // The offsets change sign, so fx 3 and fy 4 become -3 and -4. The frame's size is taken as
    // written, without the division by the library scale that the region gets.
    EXPECT_EQ((std::vector<double>{frame->x, frame->y, frame->width, frame->height}),
              (std::vector<double>{-3, -4, 20, 30}));
    EXPECT_EQ(TextureValue::of(table.get("plain").get("src_t")), atlas);
    EXPECT_FALSE(UNTexture::unTexture(t, "<not xml", table, 1));
}

// Skeleton pages: a {imgName, w, h} page is cut to w × h when either size
// differs from its picture's.
TEST_F(LibraryTextureTest, skeletonPagesAreCutWhenEitherSizeDiffers) {
    KmcBuilder b = library("skel");
    // Against the wanted 100 × 80, the first picture differs in both sizes, the second in height
    // alone and the third in neither. The second would slip through if the width alone were
    // compared.
    b.file("square.png", 128, 128, 0xFF00FF00).file("tall.png", 100, 128, 0xFF00FF00).file("exact.png", 100, 80,
                                                                                             0xFF00FF00);
    // Pages come in several forms: an object with a size, a bare file name, a name without a file,
    // and a value that is no page at all.
    pf::Value pages = pf::Value::object({{"p1", pf::Value::object({{"imgName", "square.png"}, {"w", 100}, {"h", 80}})},
                                         {"p2", pf::Value::object({{"imgName", "tall.png"}, {"w", 100}, {"h", 80}})},
                                         {"p3", pf::Value::object({{"imgName", "exact.png"}, {"w", 100}, {"h", 80}})},
                                         {"p4", pf::Value("square.png")},
                                         {"p5", pf::Value("gone.png")},
                                         {"p6", pf::Value(7)}});
    b.set("aliasObj", pf::Value::object({{"walk", pf::Value::object({{"p", pages}, {"a", "atlas text"}})}}));
    b.write(dir / "app" / "res");

    pf::Value lib = load("skel");
    ASSERT_TRUE(lib.isObject());
    pf::Value p = lib.get("aliasObj").get("walk").get("p");
    auto size = [&](const char* key) {
        std::shared_ptr<pf::gpu::Texture> t = TextureValue::of(p.get(key));
        // A missing texture becomes a size no picture can have, so the comparison fails with
        // readable numbers instead of following a null pointer.
        return t ? std::pair{t->width(), t->height()} : std::pair{-1.0, -1.0};
    };
    EXPECT_EQ(size("p1"), (std::pair{100.0, 80.0}));
    EXPECT_EQ(size("p2"), (std::pair{100.0, 80.0}));
    EXPECT_EQ(size("p3"), (std::pair{100.0, 80.0}));
    // A bare name asks for no size, so the picture keeps its full 128 × 128.
    EXPECT_EQ(size("p4"), (std::pair{128.0, 128.0}));
    EXPECT_FALSE(p.has("p5"));  // neither picture nor compressed file: left out
    // A value that is neither a name nor an object passes through unchanged.
    EXPECT_EQ(p.get("p6").toNumber(), 7);
    // The centre of the cut page is sampled to show that the picture's content came along with the
    // new size.
    EXPECT_TRUE(pixelNear(*show(TextureValue::of(p.get("p2"))), 50, 40, 0x00FF00));
}

TEST_F(LibraryTextureTest, aBrokenAtlasDescriptionFailsTheLibraryAndTheQueueGoesOn) {
    KmcBuilder broken = library("broken");
    // The description breaks off inside its first tag and cannot be parsed. Unlike a missing
    // description file, which costs one entry, this fails the whole library.
    broken.set("imgArr", pf::Value::array({pf::Value::object({{"name", "a"}, {"xmlStr", "<TextureAtlas"}})}));
    broken.write(dir / "app" / "res");
    KmcBuilder after = library("after");
    after.picture("atlas0", "blue", 4, 4, 0xFF0000FF);
    after.write(dir / "app" / "res");
    auto first = addRecorded("broken");
    auto second = addRecorded("after");
    std::vector<double> progress;
    assets().loadQueue([&](double v) { progress.push_back(v); });
    ASSERT_TRUE(stepUntil([&] { return !first->empty() && !second->empty(); }));
    EXPECT_TRUE(first->front().isNull());
    // The failed library is not registered either, so a later lookup cannot find a half-built one.
    EXPECT_TRUE(assets().getLibObj("broken", false).isNull());
    EXPECT_NE(texture(second->front(), "blue"), nullptr);
    EXPECT_TRUE(logged("loadCurrTextureErr:"));
    // A failed library still counts as finished, so progress reaches 1 and a listener waiting for
    // it is not left hanging.
    EXPECT_EQ(progress.back(), 1);
}

TEST_F(LibraryTextureTest, picturesQueuedOnTheirOwnBecomeTexturesOrFailTheirEntry) {
    writeApp("res/other/pic.png", pf::gpu::BitmapData(6, 4, 0xFF00FF00).encodePng());
    writeApp("res/other/late.png", pf::gpu::BitmapData(2, 2, 0xFF00FF00).encodePng());
    // Neither this file nor c.atf holds what its extension promises. Both must answer null without
    // holding up the good picture queued before them.
    writeApp("res/other/bad.png", std::string("not a picture"));
    writeApp("res/other/c.atf", std::string("packed"));
    auto good = addRecorded("pic.png", pf::Value("other"));
    auto bad = addRecorded("bad.png", pf::Value("other"));
    auto atf = addRecorded("c.atf", pf::Value("other"));
    assets().loadStart();
    ASSERT_TRUE(stepUntil([&] { return !good->empty() && !bad->empty() && !atf->empty(); }));
    std::shared_ptr<pf::gpu::Texture> t = TextureValue::of(good->front());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width(), 6);
    EXPECT_TRUE(pixelNear(*show(t), 5, 3, 0x00FF00));
    EXPECT_TRUE(bad->front().isNull());
    EXPECT_TRUE(atf->front().isNull());
    // The registry keeps the same value the callback received, so both refer to one texture.
    EXPECT_TRUE(strictEquals(assets().getLibObj("pic.png", false), good->front()));

    // The GPU takes nothing: the entry fails and answers null.
    gpu().disposeContext(false);
    // This file is a valid picture, so its null answer comes from the refused upload and not from
    // decoding.
    auto late = addRecorded("late.png", pf::Value("other"));
    assets().loadStart();
    ASSERT_TRUE(stepUntil([&] { return !late->empty(); }));
    EXPECT_TRUE(late->front().isNull());
    EXPECT_TRUE(logged("转换Texture失败:"));

    assets().disposeLib(pf::Value("pic.png"));
    // The test's own pointer keeps the object alive, so the release has to be read from the root
    // texture's disposed flag.
    EXPECT_TRUE(t->root()->isDisposed());
    EXPECT_TRUE(assets().getLibObj("pic.png", false).isNull());
}

TEST_F(LibraryTextureTest, releasingALibraryDisposesItsTextures) {
    KmcBuilder b = library("hero");
    b.picture("atlas0", "red", 4, 4, 0xFFFF0000);
    b.write(dir / "app" / "res");
    pf::Value lib = load("hero");
    ASSERT_TRUE(lib.isObject());
    // The texture is fetched before the release, because afterwards the library can no longer be
    // found by name.
    std::shared_ptr<pf::gpu::Texture> atlas = texture(lib, "atlas0");
    ASSERT_NE(atlas, nullptr);
    assets().disposeLib(pf::Value("hero"));
    EXPECT_TRUE(atlas->root()->isDisposed());
    EXPECT_TRUE(assets().getLibObj("hero", false).isNull());
}

}  // namespace
