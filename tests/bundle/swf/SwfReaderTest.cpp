// The bundle reader: objects by class link from real bundle files, the
// description's failure paths, merging and shared metadata.
#include <gtest/gtest.h>

#include <cmath>

#include "SwfFixture.h"
#include <filesystem>
#include <fstream>

#include "bundle/swf/SwfFiles.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/SwfSprite.h"
#include "bundle/swf/SwfTextfield.h"
#include "bundle/swf/SwfUpdateManager.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Json.h"
#include "platform/dyn/ScriptError.h"
#include "platform/gpu/DisplayObjectContainer.h"
#include "platform/gpu/FilterChain.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/CompressedTexture.h"
#include "platform/gpu/TextureStore.h"

namespace bundle_test {
namespace {

using pf::test::BundleBuilder;

class SwfReaderTest : public SwfFixture {};

// The fields shared by the placement records below: no offset, no skew, full size and full alpha.
constexpr const char* kRecordBase = R"("x": 0, "y": 0, "sx": 1, "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1)";

// Extra fields are written after the base ones, so a key given in `more` appears twice in the
// object. The later one counts: a base "x": 0 followed by "x": 5 places the child at 5.
std::string rec(const std::string& type, const std::string& url, const std::string& more = "") {
    return std::string("{\"type\": \"") + type + "\", \"url\": \"" + url + "\", " + kRecordBase +
           (more.empty() ? "" : ", " + more) + "}";
}

TEST_F(SwfReaderTest, imagesCarryPivotsMetadataAndBundleIdentity) {
    BundleBuilder b("imgs");
    b.picture("img_a", 20, 40, 0xFFFF0000).picture("img_b", 8, 8, 0xFF00FF00);
    // An image entry is its pivot, x and y, and may begin with an object of metadata. The reader
    // has to skip that object, or the pivot would be read one place off.
    b.sectionJson("img", "img_a", R"([{"适配": "左"}, 12, 30])").sectionJson("img", "img_b", "[12, 30]");
    auto swf = load(b);
    ASSERT_TRUE(swf);
    EXPECT_FALSE(swf->hasSprite("img_a"));
    // A link is looked up within its own kind, so asking for an image as a sprite gives null and
    // not an object of the wrong type.
    EXPECT_EQ(swf->createSprite("img_a"), nullptr);
    auto a = swf->createImage("img_a");
    ASSERT_TRUE(a);
    EXPECT_DOUBLE_EQ(a->pivotX(), 12);
    EXPECT_DOUBLE_EQ(a->pivotY(), 30);
    EXPECT_EQ(a->metaData["适配"].toString(), "左");
    EXPECT_EQ(a->classLink, "img_a");
    EXPECT_EQ(a->swfName, "imgs");
    // Images are made untouchable, so code that wants touches on one has to turn them on.
    EXPECT_FALSE(a->touchable());
    EXPECT_DOUBLE_EQ(a->width(), 20);
    EXPECT_EQ(a->textureSmoothing(), pf::gpu::TextureSmoothing::None);
    // createDisplayObject finds the kind from the link alone, and a link that no section has gives
    // null.
    auto bImg = std::dynamic_pointer_cast<SwfImage>(swf->createDisplayObject("img_b"));
    ASSERT_TRUE(bImg);
    // An entry without the leading object leaves the metadata undefined, not an empty object.
    EXPECT_TRUE(bImg->metaData.isUndefined());
    EXPECT_EQ(swf->createDisplayObject("img_none"), nullptr);
}

TEST_F(SwfReaderTest, metadataHandedToInstancesIsSharedData) {
    BundleBuilder b("shared");
    // The metadata holds a nested object, so the test can see whether clearing one image's data
    // reaches into the other's.
    b.picture("img_a", 4, 4, 0xFFFFFFFF).sectionJson("img", "img_a", R"([{"适配": {"x": 1}}, 0, 0])");
    auto swf = load(b);
    ASSERT_TRUE(swf);
    auto one = swf->createImage("img_a");
    auto two = swf->createImage("img_a");
    EXPECT_TRUE(Tool_ObjUtils::isShared(one->metaData));
    // Both images hold the same data of the bundle. The clean-up has to notice the shared mark and
    // leave the content alone, otherwise the second image would lose its metadata too.
    Tool_ObjUtils::destroyF_One(one->metaData);
    EXPECT_EQ(two->metaData["适配"]["x"].toInt32(), 1);
}

TEST_F(SwfReaderTest, spritePlacesNamedChildrenAndTakesItsMetadata) {
    BundleBuilder b("spr");
    b.picture("img_a", 10, 10, 0xFFFF0000);
    b.sectionJson("img", "img_a", "[0, 0]");
    // The text symbol has no content of its own here; box size and text come from the record that
    // places it.
    b.sectionJson("text", "tx_sym", "true");
    // Five elements: metadata, an image, an array, an image whose texture does not exist, and a
    // text. Only the image and the text can become children, and the two that cannot must not stop
    // the ones after them.
    b.sectionJson("spr", "spr_box",
                  std::string("[{\"鼠标区域\": {\"形状\": \"圆\", \"半径\": 25}}, ") +
                      rec("img", "img_a", R"("name": "icon", "x": 5, "y": 7, "sx": 2, "skewx": 90, "skewy": 90)") +
                      ", [1, 2], " + rec("img", "img_missing", R"("name": "gone")") + ", " +
                      rec("text", "tx_sym", R"("name": "tx_title", "w": 80.7, "h": 20, "text": "你好")") + "]");
    b.sectionJson("spr", "spr_plain", "[" + rec("img", "img_a", R"("name": "first")") + "]");
    auto swf = load(b);
    ASSERT_TRUE(swf);
    auto box = swf->createSprite("spr_box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->numChildren(), 2);  // the array and the missing texture place nothing
    auto icon = box->getImage("icon");
    ASSERT_TRUE(icon);
    EXPECT_DOUBLE_EQ(icon->x(), 5);
    EXPECT_DOUBLE_EQ(icon->y(), 7);
    EXPECT_DOUBLE_EQ(icon->scaleX(), 2);
    // Records give skew in degrees and display objects keep it in radians, so 90 becomes pi / 2.
    EXPECT_NEAR(icon->skewX(), M_PI / 2, 1e-9);
    auto title = box->getTextField("tx_title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "你好");
    // The fraction of the recorded width is cut off, not rounded: 80.7 becomes 80.
    EXPECT_DOUBLE_EQ(title->boxWidth(), 80);
    // The typed getters check the kind as well as the name and give null when a child of that name
    // is something else.
    EXPECT_EQ(box->getImage("tx_title"), nullptr);
    EXPECT_EQ(box->getSprite("icon"), nullptr);
    EXPECT_EQ(box->classLink, "spr_box");
    EXPECT_EQ(box->swfName, "spr");
    EXPECT_EQ(box->metaData["鼠标区域"]["半径"].toInt32(), 25);
    // spriteData keeps the full description, including the metadata and the elements that placed
    // nothing.
    EXPECT_EQ(box->spriteData.length(), 5u);

    auto plain = swf->createSprite("spr_plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->numChildren(), 1);  // an object with "url" first is a child, not metadata
    EXPECT_TRUE(plain->metaData.isUndefined());
}

TEST_F(SwfReaderTest, hitAreasAnswerTheSpriteForPointsInside) {
    struct Case {
        const char* area;
        double x, y;
        bool hits;
    };
    // With the centre at (12, 12), the point (12, 36) is 24 away and 576 is within 625, while (12,
    // 38) is 26 away and 676 is not. Rectangles include their far edges, so (100, 50) still hits.
    const Case cases[] = {
        {R"({"形状": "圆", "半径": 25})", 12, 36, true},  // centre (12, 12), r² 625
        {R"({"形状": "圆", "半径": 25})", 12, 38, false},
        {R"({"x0": 0, "x1": 100, "y0": 0, "y1": 50})", 100, 50, true},
        {R"({"x0": 0, "x1": 100, "y0": 0, "y1": 50})", 101, 50, false},
    };
    for (const auto& c : cases) {
        // The sprite has no children, so a hit can come only from the area in its metadata.
        auto sprite = std::make_shared<SwfSprite>();
        sprite->setMetaData(pf::Json::parseOrNull(std::string("{\"鼠标区域\": ") + c.area + "}"));
        // The area alone does not make a sprite touchable: before setTouchable even a point inside
        // it finds nothing.
        EXPECT_EQ(sprite->hitTest({c.x, c.y}), nullptr) << "untouchable when made";
        sprite->setTouchable(true);
        EXPECT_EQ(sprite->hitTest({c.x, c.y}) == sprite.get(), c.hits) << c.area << " " << c.x << "," << c.y;
    }
}

TEST_F(SwfReaderTest, nineSliceGridsReadFromArrayAndObjectAlike) {
    BundleBuilder b("s9");
    b.picture("s9_a", 40, 20, 0xFF0000FF).picture("s9_b", 40, 20, 0xFF0000FF);
    // The array lists x, y, width and height in the same order as the object's named fields, so
    // both entries describe one grid.
    b.sectionJson("s9", "s9_a", "[10, 10, 20, 5]").sectionJson("s9", "s9_b", R"({"x": 10, "y": 10, "w": 20, "h": 5})");
    auto swf = load(b);
    ASSERT_TRUE(swf);
    auto a = swf->createS9Image("s9_a");
    // Without a record the image keeps the picture's size of 40 by 20. The record's w and h
    // stretch it instead, and the grid stays the same.
    auto c = swf->createS9Image("s9_b", pf::Json::parseOrNull(R"({"w": 100, "h": 30, "alpha": 1})"));
    ASSERT_TRUE(a && c);
    ASSERT_TRUE(a->scale9Grid() && c->scale9Grid());
    EXPECT_EQ(*a->scale9Grid(), *c->scale9Grid());
    EXPECT_DOUBLE_EQ(a->width(), 40);
    EXPECT_DOUBLE_EQ(c->width(), 100);
    EXPECT_DOUBLE_EQ(c->height(), 30);
}

TEST_F(SwfReaderTest, textRecordsTakeAlignmentWrapAndMappedFonts) {
    auto swf = load(BundleBuilder("t"));
    ASSERT_TRUE(swf);
    // The map is static and has to be set before the fields are made; the fixture's SetUp clears
    // it again for the next test.
    Swf::DicFont = pf::Json::parseOrNull(R"({"default": "hyxl", "楷体": "kai"})");
    struct Case {
        const char* record;
        const char* font;
        const char* h;
        const char* v;
        bool wrap;
    };
    // Arial and a missing font both end up as the map's default, a font in the map gets its entry,
    // and another unknown font such as Courier keeps its name. A multiline field wraps and starts
    // at the top; the others are centred vertically and do not wrap.
    const Case cases[] = {
        {R"({"font": "Arial", "align": "左", "multiline": true})", "hyxl", "left", "top", true},
        {R"({"font": "楷体", "align": "right"})", "kai", "right", "center", false},
        {R"({"font": "Courier", "align": "中"})", "Courier", "center", "center", false},
        {R"({"align": "右"})", "hyxl", "right", "center", false},
    };
    for (const auto& c : cases) {
        pf::Value r = pf::Json::parseOrNull(c.record);
        // The box size is the same for all cases, so it is added here and not repeated in each
        // record.
        r.set("w", 100);
        r.set("h", 20);
        auto field = swf->createTextField("tx", r);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->format().font, c.font) << c.record;
        EXPECT_EQ(field->format().horizontalAlign, c.h) << c.record;
        EXPECT_EQ(field->format().verticalAlign, c.v) << c.record;
        EXPECT_EQ(field->wordWrap(), c.wrap) << c.record;
        EXPECT_FALSE(field->touchable());
    }
    // Without a record the field still comes to life, with a box only 2 wide.
    auto bare = swf->createTextField("tx");
    EXPECT_DOUBLE_EQ(bare->boxWidth(), 2);
}

TEST_F(SwfReaderTest, brokenDescriptionsLogAndCallBackOnceWithNull) {
    // A valid description, needed only to cut it in half below, so that the data starts correctly
    // and breaks off in the middle.
    std::vector<std::uint8_t> good = BundleBuilder("x").sectionJson("img", "img_a", "[0, 0]").descriptionBytes();
    // This one unpacks without trouble and fails in the JSON step, so it reaches a later failure
    // path than the bytes that are not zlib data.
    pf::ByteArray notJson;
    notJson.writeUTFBytes("{ not json");
    notJson.compress();
    // Valid data and valid JSON, but the top level is an array where the reader needs an object of
    // sections.
    pf::ByteArray array;
    array.writeUTFBytes("[1, 2]");
    array.compress();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"not zlib", {'h', 'e', 'l', 'l', 'o'}},
        {"empty", {}},
        {"truncated zlib", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"no JSON inside", std::vector<std::uint8_t>(notJson.data(), notJson.data() + notJson.length())},
        {"JSON but not an object", std::vector<std::uint8_t>(array.data(), array.data() + array.length())},
    };
    for (const auto& c : cases) {
        // The log is emptied for each case, since exactly one line per failure is checked below.
        logLines_.clear();
        int calls = 0;
        bool gotNull = false;
        // create reports a failure twice over, by its return value and by the callback. The caller
        // must get the callback once, whichever step failed.
        auto swf = Swf::create(pf::ByteArray(c.bytes), std::make_shared<pf::gpu::TextureStore>(),
                               [&](const std::shared_ptr<Swf>& s) {
                                   ++calls;
                                   gotNull = s == nullptr;
                               });
        EXPECT_EQ(swf, nullptr) << c.what;
        EXPECT_EQ(calls, 1) << c.what;
        EXPECT_TRUE(gotNull) << c.what;
        ASSERT_EQ(logLines_.size(), 1u) << c.what;
        // rfind with position 0 tests only the beginning of the line, so the reason that follows
        // the fixed prefix may vary from case to case.
        EXPECT_EQ(logLines_[0].rfind("初始化swf报错！", 0), 0u) << c.what;
    }
}

// The callback runs as part of create, but an error it raises belongs to the caller. Were it
// caught by the reader's own error handling, the callback would be called again with null and a
// good bundle would be logged as broken.
TEST_F(SwfReaderTest, anErrorRaisedByTheCallbackIsNotReportedAsABrokenBundle) {
    int calls = 0;
    auto bytes = BundleBuilder("x").descriptionBytes();
    EXPECT_THROW(Swf::create(pf::ByteArray(bytes), std::make_shared<pf::gpu::TextureStore>(),
                             [&](const std::shared_ptr<Swf>&) {
                                 ++calls;
                                 throw pf::ScriptError("from the callback");
                             }),
                 pf::ScriptError);
    // One call, made with the good bundle, and no second one after the throw.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(logLines_.empty());
}

TEST_F(SwfReaderTest, missingAtlasEntriesMakeNothingAndNeverCrash) {
    // No picture is added, so the entries below name textures that the atlas does not have.
    BundleBuilder b("holes");
    b.sectionJson("img", "img_gone", "[0, 0]");
    b.sectionJson("s9", "s9_gone", "[1, 1, 1, 1]");
    b.sectionJson("particle", "p_gone", R"({"xml": "<particleEmitterConfig/>", "img": "nothing"})");
    // Besides the three missing textures there is a record of an unknown type. A container is
    // still made and just stays empty, so one bad record does not cost the whole sprite.
    b.sectionJson("spr", "spr_gone", "[" + rec("img", "img_gone") + ", " + rec("s9", "s9_gone", R"("w": 4, "h": 4)") +
                                         ", " + rec("particle", "p_gone") + ", " + rec("bogus", "x") + "]");
    // objCount promises an image that cannot be made, so the clip has to get along with a slot
    // that holds nothing.
    b.sectionJson("mc", "mc_gone",
                  R"({"frames": [[)" + rec("img", "img_gone", R"("index": 0)") + R"(]], "labels": [],
                      "objCount": {"img_gone": ["img", 1]}})");
    auto swf = load(b);
    ASSERT_TRUE(swf);
    EXPECT_EQ(swf->createImage("img_gone"), nullptr);
    EXPECT_EQ(swf->createS9Image("s9_gone"), nullptr);
    EXPECT_EQ(swf->creatParticle("p_gone"), nullptr);
    auto sprite = swf->createSprite("spr_gone");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->numChildren(), 0);
    auto clip = swf->createMovieClip("mc_gone");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->numChildren(), 0);
    // Making the clip places its first frame; the update goes through the empty slot once more.
    clip->update();
    EXPECT_EQ(clip->numChildren(), 0);
}

TEST_F(SwfReaderTest, aSpriteOrClipThatContainsItselfStopsAtTheRepeat) {
    // Such a description used to recurse until the stack ran out.
    BundleBuilder b("loops");
    // spr_a holds spr_b, which holds spr_a again. The chain ends where a link comes up that is
    // already being built, so spr_a gets its spr_b and that one stays empty.
    b.sectionJson("spr", "spr_a", "[" + rec("spr", "spr_b") + "]");
    b.sectionJson("spr", "spr_b", "[" + rec("spr", "spr_a") + "]");
    // Here the clip is its own direct child, so the repeat is met at the first level and the clip
    // has no children at all.
    b.sectionJson("mc", "mc_self",
                  R"({"frames": [[)" + rec("mc", "mc_self", R"("index": 0)") + R"(]], "labels": [],
                      "objCount": {"mc_self": ["mc", 1]}})");
    auto swf = load(b);
    ASSERT_TRUE(swf);
    auto sprite = swf->createSprite("spr_a");
    ASSERT_TRUE(sprite);
    ASSERT_EQ(sprite->numChildren(), 1);
    auto inner = std::dynamic_pointer_cast<pf::gpu::DisplayObjectContainer>(sprite->getChildAt(0));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->numChildren(), 0);
    auto clip = swf->createMovieClip("mc_self");
    ASSERT_TRUE(clip);
    // Stepping must not try to build the dropped child again.
    clip->update();
    EXPECT_EQ(clip->numChildren(), 0);
}

TEST_F(SwfReaderTest, mergingReplacesEntriesAndMakesMissingSections) {
    BundleBuilder b("m");
    b.picture("img_a", 4, 4, 0xFFFFFFFF).picture("img_b", 4, 4, 0xFFFFFFFF);
    b.sectionJson("img", "img_a", "[1, 1]").sectionJson("img", "img_b", "[0, 0]");
    auto swf = load(b);
    ASSERT_TRUE(swf);
    BundleBuilder more("m2");
    // img_a exists in the first bundle and is replaced. The first bundle has no "spr" section at
    // all, so merging has to create it before the entry can go in.
    more.sectionJson("img", "img_a", "[3, 4]").sectionJson("spr", "spr_new", "[" + rec("img", "img_b") + "]");
    // Only the description is merged, not a picture. spr_new works because img_b is already in the
    // atlas of the first bundle.
    EXPECT_TRUE(swf->mergerSwfDataBytes(pf::ByteArray(more.descriptionBytes())));
    EXPECT_DOUBLE_EQ(swf->createImage("img_a")->pivotX(), 3);
    ASSERT_TRUE(swf->createSprite("spr_new"));
    EXPECT_EQ(swf->createSprite("spr_new")->numChildren(), 1);
    // Bytes that cannot be read make the merge return false instead of raising an error.
    EXPECT_FALSE(swf->mergerSwfDataBytes(pf::ByteArray(std::vector<std::uint8_t>{1, 2, 3})));
}

TEST_F(SwfReaderTest, filterRecordsBuildChainsAndColourRecordsMatrices) {
    BundleBuilder b("f");
    b.picture("img_a", 4, 4, 0xFFFFFFFF).sectionJson("img", "img_a", "[0, 0]");
    auto swf = load(b);
    ASSERT_TRUE(swf);
    // Two filter records on one image are joined in a chain, since a display object has room for a
    // single filter.
    auto image = swf->createImage("img_a", pf::Json::parseOrNull(R"({"filter": {
        "flash.filters::GlowFilter": {"color": 16711680, "strength": 1, "blurX": 4},
        "flash.filters::BlurFilter": {"blurX": 10, "blurY": 10}}, "blend": "add"})"));
    auto chain = std::dynamic_pointer_cast<pf::gpu::FilterChain>(image->filter());
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->numFilters(), 2u);
    EXPECT_EQ(image->blendMode(), "add");
    // A drop shadow record yields no filter, and an unknown blend name falls back to "normal", so
    // neither keeps the image from being made.
    auto shadow = swf->createImage(
        "img_a", pf::Json::parseOrNull(R"({"filter": {"flash.filters::DropShadowFilter": {}}, "blend": "weird"})"));
    EXPECT_EQ(shadow->filter(), nullptr);
    EXPECT_EQ(shadow->blendMode(), "normal");

    auto tinted = swf->createImage("img_a", pf::Json::parseOrNull(R"({"color": 16711680})"));
    auto matrix = std::dynamic_pointer_cast<pf::gpu::ColorMatrixFilter>(tinted->filter());
    ASSERT_TRUE(matrix);
    // The matrix has rows of five, so index 6 is green's share of green and index 12 blue's share
    // of blue. The colour 0xFF0000 has the channels 1, 0, 0, and these stand at 0, 6 and 12.
    // Indices 1 and 2 are what green and blue add to red.
    const auto& m = matrix->matrix();
    EXPECT_DOUBLE_EQ(m[0], 1);
    EXPECT_DOUBLE_EQ(m[1], 0.6094);
    EXPECT_DOUBLE_EQ(m[2], 0.082);
    EXPECT_DOUBLE_EQ(m[6], 0);
    EXPECT_DOUBLE_EQ(m[12], 0);
    EXPECT_TRUE(matrix->isCached());

    // The switch is static and turns off the colour record for images made from now on. SetUp
    // turns it on again for the next test.
    Swf::canShowColorFilter = false;
    auto plain = swf->createImage("img_a", pf::Json::parseOrNull(R"({"color": 16711680})"));
    EXPECT_EQ(plain->filter(), nullptr);
}

TEST_F(SwfReaderTest, disposingTheBundleStopsItsClips) {
    BundleBuilder b("d");
    b.picture("img_a", 4, 4, 0xFFFFFFFF).sectionJson("img", "img_a", "[0, 0]");
    // Three empty frames are enough: the clip counts frames without having anything to place.
    b.sectionJson("mc", "mc_a", R"({"frames": [[], [], []], "labels": [], "objCount": {}, "loop": true})");
    auto swf = load(b);
    ASSERT_TRUE(swf);
    auto clip = swf->createMovieClip("mc_a");
    ASSERT_TRUE(clip);
    EXPECT_TRUE(swf->swfUpdateManager()->isListening());
    enterFrame();
    EXPECT_EQ(clip->currentFrame(), 1);
    // The test still owns the clip, so it lives on after its bundle is gone. It must have been
    // taken off the frame event, or the next enterFrame would step it with a disposed bundle
    // behind it.
    swf->dispose(true);
    enterFrame();
    EXPECT_EQ(clip->currentFrame(), 1);
    // The texture store is let go together with the bundle.
    EXPECT_EQ(swf->assets(), nullptr);
}

}  // namespace
}  // namespace bundle_test

namespace bundle_test {
namespace {

class SwfFilesTest : public SwfFixture {};

TEST_F(SwfFilesTest, picturesArePreferredPngThenAtfThenJpgAndABrokenAtfFailsTheLoad) {
    BundleBuilder b("pick");
    b.picture("img_a", 4, 4, 0xFFFF0000).sectionJson("img", "img_a", "[0, 0]");
    b.write(dir_.path());
    // The three candidate pictures share the bundle's name and differ only in the extension. The
    // test adds and removes them one after another to see which one the loader picks.
    const auto png = dir_.path() / "pick.png";
    const auto jpg = dir_.path() / "pick.jpg";
    const auto atf = dir_.path() / "pick.atf";
    {
        // The compressed-texture file signature, then a broken body.
        std::ofstream(atf, std::ios::binary) << "\x41\x54\x46" << std::string(3, '\0') << "garbage";
    }
    std::string error;
    EXPECT_TRUE(SwfFiles::loadStore(dir_.path(), "pick", error)) << "a .png shadows the .atf";
    // The copy keeps its PNG bytes under a .jpg name and is still read at the end of the test.
    // Removing the .png then leaves the broken .atf as first choice.
    std::filesystem::copy_file(png, jpg);
    std::filesystem::remove(png);
    // A .atf that cannot be read is an error in itself; the loader does not move on to the .jpg
    // lying next to it.
    EXPECT_FALSE(SwfFiles::loadStore(dir_.path(), "pick", error));
    EXPECT_EQ(error, "the picture of pick: not a compressed texture file");
    int calls = 0;
    bool gotNull = false;
    // Only the line written by the following open is to be counted.
    logLines_.clear();
    // The same failure seen through open: one callback with null and one line in the log with the
    // reader's usual prefix.
    SwfFiles::open(dir_.path(), "pick", [&](const std::shared_ptr<Swf>& s) {
        ++calls;
        gotNull = !s;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(gotNull);
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_EQ(logLines_[0].rfind("初始化swf报错！", 0), 0u);
    {
        // A compressed texture file of the bundle's picture takes the .jpg's place.
        const pf::gpu::BitmapData picture(16, 16, 0xFFFF0000);
        const auto bytes = pf::gpu::CompressedTexture::encode(picture, pf::gpu::CompressedTexture::Format::Etc2Rgba);
        // The stream is a temporary and closes at the end of this statement, so the whole file is
        // on disk before loadStore reads it. trunc removes the broken content first.
        std::ofstream(atf, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    auto compressed = SwfFiles::loadStore(dir_.path(), "pick", error);
    ASSERT_TRUE(compressed) << error;
    // The texture is found by its name in the atlas, whichever kind of picture file the pixels
    // came from.
    EXPECT_TRUE(compressed->getTexture("img_a"));
    // With no .png and no .atf left, the .jpg gets its turn.
    std::filesystem::remove(atf);
    auto store = SwfFiles::loadStore(dir_.path(), "pick", error);
    ASSERT_TRUE(store) << error;
    EXPECT_TRUE(store->getTexture("img_a"));
    // The .xml that belongs to the picture is required: without it the load fails even though the
    // picture is there.
    std::filesystem::remove(dir_.path() / "pick.xml");
    EXPECT_FALSE(SwfFiles::loadStore(dir_.path(), "pick", error));
}

}  // namespace
}  // namespace bundle_test
