// The content build of content/, as the build's content step packaged it
// (the app's folder and the game server's), read back by the app's own
// readers: every bundle through the bundle loader, every sound through the
// sound manager, the course fixture through the course data; and the clear
// errors of a broken description or a missing voice program, built here into
// temporary roots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "ContentPack.h"
#include "LessonPlan.h"
#include "support/BundleBuilder.h"
#include "GpuFixture.h"
#include "bundle/sound/MySoundManager.h"
#include "bundle/swf/Swf.h"
#include "bundle/swf/SwfFiles.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/SwfSprite.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "platform/classic/LoadedModule.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/ClassRegistry.h"
#include "core/Config.h"
#include "core/CoreHooks.h"
#include "net/SData.h"
#include "platform/audio/Sound.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Object.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/Sprite.h"
#include "platform/io/Files.h"
#include "platform/io/ZipArchive.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/VirtualClock.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using pf::Value;

// The bundles the app binds by name: the default bundle (alerts, the small
// loading view, buttons) and the preload list, and the lesson-start notice.
const char* const kBundles[] = {"SWF_Default", "SWF_xuanzhetouxiang", "SWF_denglujiemian", "SWF_Update", "SWF_jiazai",
                                "SWF_Hall",    "SWF_GameMain",        "SWF_HallTmp",       "SWF_Notice",
                                "SWF_1011",    "SWF_PinYinWrite",     "SWF_PinYinA",       "SWF_PinYinA2",
                                "SWF_PinYinA3", "SWF_1014",           "SWF_1015",          "SWF_1016",
                                "SWF_1017",    "SWF_shuxue",          "SWF_guoxue"};
// One name serves in three places: as the entry given to addSounds(), as the key in the manager's
// library and as the label of a failed check.
const char* const kSounds[] = {"dianjianniu",    "zhengque",     "cuowu",        "datingyinyue", "youxiyinyue",
                               "tongguanyinyue", "chenggong_01", "chenggong_02", "chenggong_03",
                               "xingxingshouji", "title_1011",   "title_1022",   "title_1031",   "shu_1",
                               "shu_2",          "title_1032",   "title_1033",   "donghuajieshu", "jiesu"};

// Reads in binary mode so that zip data comes through unchanged. A file that cannot be opened
// gives an empty string, not an exception, so a missing file shows up in the caller's checks on
// the content.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ContentPackTest : public pf::gpu::test::GpuFixture {
protected:
    // The build's own pack, made once by the same builder (espeak-ng takes a
    // moment per voice, and every test runs in a process of its own): the
    // tests only read it.
    static inline const fs::path appDir = PF_PACKAGE_DIR;
    static inline const fs::path serverDir = PF_SERVER_CONTENT_DIR;

    // The asserted file stands for the whole content step. When it is missing, the fatal failure
    // skips the test body, though TearDown() still runs. Config and the hooks are reset here as
    // well as in TearDown(), so a test depends on nothing set before it.
    void SetUp() override {
        GpuFixture::SetUp();
        ASSERT_TRUE(fs::is_regular_file(serverDir / "course.json")) << "the content step has not packaged " << serverDir;
        Config::restoreDefaults();
        CoreHooks::clearAll();
    }
    void TearDown() override {
        Config::restoreDefaults();
        CoreHooks::clearAll();
        GpuFixture::TearDown();
    }

    // `got` is filled through a reference, so this relies on the callback running before
    // SwfFiles::open() returns. Otherwise the result is null, just as for a bundle that did not
    // open, and callers check it before use.
    static std::shared_ptr<Swf> open(const std::string& name) {
        std::shared_ptr<Swf> got;
        SwfFiles::open(appDir / "assets" / name, name, [&](const std::shared_ptr<Swf>& swf) { got = swf; });
        return got;
    }
};

TEST_F(ContentPackTest, everyBoundBundleOpensWithTheBundleLoaderAndHoldsTheChildrenItsCallersFind) {
    // Both tests that open bundles give Swf its root sprite before the first open().
    Swf::init(std::make_shared<pf::gpu::Sprite>());
    // Opening is the whole check for a bundle such as SWF_Update, which has no row in the tables
    // below.
    for (const char* name : kBundles) EXPECT_TRUE(open(name)) << name;

    struct Case {
        const char* bundle;
        const char* symbol;
        // May be empty, as for "spr_星星套2": then it is enough that the symbol can be created.
        std::vector<const char*> children;
    };
    const Case cases[] = {
        {"SWF_Default", "spr_AlertWin", {"t1", "tx_title", "b1", "b2"}},
        {"SWF_Default", "spr_LoadSmall", {"tx_name_对齐中"}},
        {"SWF_Default", "spr_小提示", {"tx_info"}},
        {"SWF_Default", "spr_btn", {"tx_name"}},
        {"SWF_Notice", "spr_view2", {"btn_exit"}},
        {"SWF_jiazai", "spr_main", {"tx_进度"}},
        {"SWF_jiazai", "spr_加载图", {"pb_1"}},
        {"SWF_GameMain", "spr_View", {"tx_title", "btn_exit", "btn_tip", "_进度"}},
        {"SWF_GameMain", "spr_过关弹窗", {"btn_ok", "btn_重玩"}},
        {"SWF_GameMain", "spr_星星套2", {}},
        {"SWF_1011", "spr_mission", {"btn_1", "btn_2", "btn_3"}},
        {"SWF_PinYinWrite", "spr_view", {"slide_课程", "btn_exit"}},
        {"SWF_PinYinWrite", "spr_card", {"char", "lock", "tx_des", "star"}},
        {"SWF_PinYinA", "spr_view", {"Draw", "char", "star", "btn_exit"}},
        {"SWF_PinYinA", "spr_a", {"draw", "动画", "Step1", "Step2", "show"}},
        {"SWF_PinYinA", "spr_a_1", {"Line", "Bottom", "Start", "End"}},
        {"SWF_PinYinA2", "spr_sh", {"draw", "Step1", "Step2", "Step3"}},
        {"SWF_PinYinA3", "spr_zh", {"draw", "Step1", "Step2", "Step3"}},
        {"SWF_1014", "spr_mission", {"mc1", "mc2", "po1", "po2"}},
        {"SWF_1016", "spr_mission", {"mc1", "mc2", "mc3", "box1"}},
        {"SWF_1016", "spr_basket", {"po1", "po2", "po3"}},
        {"SWF_1017", "spr_mission", {"fill_tarA1", "fill_tarA2", "color_ff4040", "color_40a0ff", "color_ffd000"}},
        // The maths and 国学 maps' nodes and overlays, as the course map and
        // its lesson nodes find them.
        {"SWF_shuxue", "spr_node", {"mc_content", "lock", "tx_name", "num_yinke", "mc1", "mc2", "mc3"}},
        {"SWF_guoxue", "spr_node", {"mc_content", "tx_name", "num_yinke", "mc1", "mc2", "mc3"}},
        {"SWF_Hall", "spr_数学Hall", {"tx_id", "tx_备案号", "btn_exit", "btn_退出", "btn_拓展练习", "btn_卡片"}},
        {"SWF_Hall", "spr_国学Hall", {"tx_id", "tx_备案号", "btn_exit", "btn_退出", "btn_客服", "btn_举报"}},
    };
    for (const Case& c : cases) {
        auto swf = open(c.bundle);
        ASSERT_TRUE(swf) << c.bundle;
        auto sprite = swf->createSprite(c.symbol);
        ASSERT_TRUE(sprite) << c.symbol;
        // The children use EXPECT where the bundle and the sprite use ASSERT: a missing child does
        // not stop the loop, so one run names all that are missing, while a null sprite could not
        // be searched at all.
        for (const char* child : c.children) EXPECT_TRUE(sprite->getChildByName(child)) << c.symbol << " " << child;
    }
    // A subject's map has one node per lesson of the subject in the course data.
    const pf::Value course = pf::Json::parseOrNull(readFile(serverDir / "course.json"));
    for (const auto& [bundle, subject] : {std::pair{"SWF_shuxue", "数学"}, std::pair{"SWF_guoxue", "国学"}}) {
        auto map = open(bundle)->createSprite("spr_view");
        ASSERT_TRUE(map) << bundle;
        const std::size_t lessons = course.get("class").get(subject).asObject()->size();
        ASSERT_GT(lessons, 0u) << subject;
        // Runs one past the last lesson and expects that node to be absent. With 3 lessons c1 to
        // c3 must exist and c4 must not, so a surplus node fails as well as a missing one.
        for (std::size_t n = 1; n <= lessons + 1; ++n)
            EXPECT_EQ(map->getChildByName("c" + std::to_string(n)) != nullptr, n <= lessons) << bundle << " c" << n;
    }
    // The host's clips: the tick ends on its 18th frame, the stars fly and land.
    for (const auto& [bundle, clip, frames] : {std::tuple{"SWF_Default", "mc_正确", 18},
                                               std::tuple{"SWF_GameMain", "mc_获得星星One", 6},
                                               std::tuple{"SWF_GameMain", "mc_星星落地", 8},
                                               std::tuple{"SWF_GameMain", "mc_棋格_正确", 10},
                                               std::tuple{"SWF_PinYinA", "mc_star", 100},
                                               std::tuple{"SWF_PinYinWrite", "mc_card_star", 4}}) {
        auto swf = open(bundle);
        ASSERT_TRUE(swf) << bundle;
        auto mc = swf->createMovieClip(clip);
        ASSERT_TRUE(mc) << clip;
        // An exact count, not a minimum: a change to a clip's length in the content has to be made
        // here too.
        EXPECT_EQ(mc->totalFrames(), frames) << clip;
    }
}

TEST_F(ContentPackTest, drawnPicturesCarryTheirShapesAndText) {
    // The notice's title is drawn in white on its orange ribbon and its
    // message in dark brown on the panel's gradient: the rows through the
    // texts have pixels of their colours, the panel keeps its gradient's.
    auto atlas = pf::gpu::BitmapData::load(appDir / "assets" / "SWF_Notice" / "SWF_Notice.png");
    ASSERT_TRUE(atlas);
    // Counts matching pixels along one row through each text instead of comparing glyphs. A
    // threshold of 20 leaves room for changes in the letter shapes, yet fails when the text is not
    // drawn. The white test masks off alpha and wants the exact colour.
    int white = 0, brown = 0;
    for (int x = 171; x < 471; ++x)
        if ((atlas->getPixel32(x, 33) & 0xFFFFFF) == 0xFFFFFF) ++white;
    for (int x = 191; x < 611; ++x)
        if (pf::gpu::test::pixelNear(*atlas, x, 141, 0x4A3728)) ++brown;
    EXPECT_GT(white, 20);
    EXPECT_GT(brown, 20);
    EXPECT_TRUE(pf::gpu::test::pixelNear(*atlas, 601, 281, 0xFFE6B0, 6));

    // Each picture of an atlas stands in a frame of its own edge pixels, so
    // sampling at its edge never meets a neighbour or the clear space.
    pf::test::BundleBuilder pair("SWF_pair");
    // Each 2 by 2 picture gets a frame one pixel wide and so fills a 4 by 4 cell. The red cell
    // covers columns 0 to 3 with its picture at x 1, the blue one columns 4 to 7 with its picture
    // at x 5, which makes the atlas 8 by 4.
    pair.picture("img_red", 2, 2, 0xFFFF0000).picture("img_blue", 2, 2, 0xFF0000FF);
    auto packed = pair.atlasPicture();
    const std::string xml = pair.atlasXml();
    EXPECT_NE(xml.find(R"(name="img_red" x="1" y="1")"), std::string::npos) << xml;
    EXPECT_NE(xml.find(R"(name="img_blue" x="5" y="1")"), std::string::npos) << xml;
    EXPECT_EQ(packed->width(), 8);
    EXPECT_EQ(packed->height(), 4);
    for (int y = 0; y < 4; ++y) {
        // Columns 0 and 3 are the red cell's frame, 4 and 7 the blue one's. Columns 3 and 4 touch,
        // so each must carry its own picture's colour right up to the border.
        for (int x : {0, 3}) EXPECT_EQ(packed->getPixel32(x, y), 0xFFFF0000u) << x << "," << y;
        for (int x : {4, 7}) EXPECT_EQ(packed->getPixel32(x, y), 0xFF0000FFu) << x << "," << y;
    }

    // A polyline is hard-edged: its pixels take the colour fully, the rest stay clear.
    std::string error;
    auto line = content::ContentPack::drawPicture(
        pf::Json::parseOrNull(R"({"size": [20, 12], "draw": [{"line": [[2, 6], [12, 6], [12, 10]], "width": 4,
                                                              "color": "#FF0000FF"}]})"),
        error);
    ASSERT_TRUE(line) << error;
    // A width of 4 spreads 2 to each side of the path. The first piece runs along y 6 and covers y
    // 4 to 8, so row 5 is inside and row 1 is outside. The second runs down x 12 and covers x 10
    // to 14, so column 12 is inside and column 17 is outside.
    EXPECT_EQ(line->getPixel32(7, 5), 0xFF0000FFu);
    EXPECT_EQ(line->getPixel32(12, 9), 0xFF0000FFu) << "the second piece";
    EXPECT_EQ(line->getPixel32(7, 1), 0u);
    EXPECT_EQ(line->getPixel32(17, 6), 0u);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
            // Pixels are ARGB, so the top byte is alpha. Checking all 20 by 12 pixels rules out
            // half-covered ones along the edges, which a few samples could miss.
            const std::uint32_t alpha = line->getPixel32(x, y) >> 24;
            EXPECT_TRUE(alpha == 0 || alpha == 0xFF) << x << "," << y;
        }

    // An ellipse fills inside its two radii and wears its outline at the edge.
    auto ellipse = content::ContentPack::drawPicture(
        pf::Json::parseOrNull(R"({"size": [40, 20], "draw": [{"ellipse": [20, 10, 16, 8], "fill": "#FFFF0000",
                                                              "border": "#FF0000FF", "borderWidth": 3}]})"),
        error);
    ASSERT_TRUE(ellipse) << error;
    EXPECT_EQ(ellipse->getPixel32(20, 10), 0xFFFF0000u) << "the fill";
    // Centre 20,10 with radii 16 and 8 puts the left end at x 4 and the top at y 2. The points
    // 5,10 and 20,3 lie one pixel inside those ends, within the 3-pixel outline, while 20,0 is two
    // pixels above the top.
    EXPECT_EQ(ellipse->getPixel32(5, 10), 0xFF0000FFu) << "the outline at the wide end";
    EXPECT_EQ(ellipse->getPixel32(20, 3), 0xFF0000FFu) << "the outline at the top";
    EXPECT_EQ(ellipse->getPixel32(20, 0), 0u) << "above the short radius";
    EXPECT_EQ(ellipse->getPixel32(3, 2), 0u) << "the corner of its box";
    // A radius of zero is refused: the result is null and the reason is in `error`.
    EXPECT_FALSE(content::ContentPack::drawPicture(
        pf::Json::parseOrNull(R"({"size": [4, 4], "draw": [{"ellipse": [2, 2, 0, 1], "fill": "#FFFF0000"}]})"), error));
    EXPECT_NE(error.find("radii"), std::string::npos) << error;

    // An SVG step renders the file into its box, keeping its proportions.
    const pf::test::TempDir svgs;
    svgs.write("cue/dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
                                   <circle cx="5" cy="5" r="5" fill="#00FF00"/></svg>)");
    // The step names the file without ".svg", and the last argument is the folder the name is
    // looked up in.
    auto svg = content::ContentPack::drawPicture(
        pf::Json::parseOrNull(R"({"size": [40, 20], "draw": [{"svg": "cue/dot", "x": 20, "width": 20}]})"), error,
        svgs.path());
    ASSERT_TRUE(svg) << error;
    // The square drawing fills the 20 by 20 box from x 20 to 40, so the circle has its centre at
    // 30,10 and a radius of 10. The point 21,1 is 9 away on both axes, about 12.7 in all, and so
    // stays clear.
    EXPECT_EQ(svg->getPixel32(30, 10), 0xFF00FF00u) << "the middle of its box";
    EXPECT_EQ(svg->getPixel32(10, 10), 0u) << "left of its box";
    EXPECT_EQ(svg->getPixel32(21, 1), 0u) << "the corner of the circle's square";
}

// A bell's notes ring on under the next ones and fade; a chord of them
// is brought to the generator's level and never clips.
TEST(ContentSounds, bellNotesRingOnAndFadeWithoutClipping) {
    std::string error;
    // Two slots of 50 ms make 100 ms, and the last note rings for 300 ms more: 400 ms at 22050
    // samples a second is 8820 samples.
    const auto bytes = content::ContentPack::makeSound(
        pf::Json::parseOrNull(R"({"tones": [[1568, 50], [2093, 50]], "wave": "bell", "decay": 100, "ring": 300})"),
        "", error);
    // The WAV header takes 44 bytes, so a longer result has sample data. The test stops here
    // otherwise, since the checks below need samples.
    ASSERT_GT(bytes.size(), 44u) << error;
    std::vector<int> samples;
    // Joins each little-endian pair of bytes; the cast to 16 bits brings back the sign. The test
    // on i + 1 keeps the read inside the buffer when the length is odd.
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    EXPECT_NEAR(static_cast<double>(samples.size()), 22050 * 0.4, 2) << "the last note rings 300 ms past its slot";
    // The range is half-open, so `to` may be samples.size(). Samples are kept as int, so abs() of
    // -32768 does not overflow.
    auto loudest = [&](std::size_t from, std::size_t to) {
        int peak = 0;
        for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(samples[i]));
        return peak;
    };
    const std::size_t tenth = samples.size() / 10;
    // 0.3 * 32767 is 9830.1, cut to 9830, and the 1 allows for rounding. The two notes overlap
    // while they ring, so their sum must be held to this level, not just each note.
    EXPECT_LE(loudest(0, samples.size()), static_cast<int>(0.3 * 32767) + 1);
    // A tenth is 882 samples, or 40 ms. Comparing the first with the last tests the decay without
    // fixing an exact curve.
    EXPECT_GT(loudest(0, tenth), 4 * loudest(samples.size() - tenth, samples.size())) << "the tail fades";
}

// Every SVG step of content/ names a file of content/svg/.
TEST(ContentSources, everySvgStepNamesAFile) {
    // A set, so a drawing used by many steps is looked up once.
    std::set<std::string> named;
    // A std::function, because the lambda has to call itself by name. It goes through arrays and
    // objects at any depth, so an "svg" key is found wherever a description puts it. A value under
    // that key that is not a string is not taken as a name, but is still searched.
    std::function<void(const Value&)> collect = [&](const Value& v) {
        if (auto list = v.asArray())
            for (const Value& item : list->items()) collect(item);
        if (auto object = v.asObject())
            for (const auto& [key, item] : *object) {
                if (key == "svg" && item.isString()) named.insert(item.toString());
                collect(item);
            }
    };
    // Goes through all JSON files below the content folder, not just the bundles, so a description
    // added in a new subfolder is covered without a change here.
    for (const auto& entry : fs::recursive_directory_iterator(PF_CONTENT_SOURCE))
        if (entry.path().extension() == ".json") collect(pf::Json::parseOrNull(readFile(entry.path())));
    for (const std::string& name : named)
        EXPECT_TRUE(fs::is_regular_file(fs::path(PF_CONTENT_SOURCE) / "svg" / (name + ".svg"))) << name;
    // Every SVG of content/svg/ renders, those no bundle draws yet too.
    const fs::path svgDir = fs::path(PF_CONTENT_SOURCE) / "svg";
    // Guards the loop below: with no SVG in the folder it would check nothing and still pass.
    int drawn = 0;
    for (const auto& entry : fs::recursive_directory_iterator(svgDir)) {
        if (entry.path().extension() != ".svg") continue;
        // Turns the path into the name a step would use: cue/dot.svg below the folder becomes
        // "cue/dot". generic_string() keeps the slashes forward on every platform.
        const std::string name = entry.path().lexically_relative(svgDir).replace_extension().generic_string();
        std::string error;
        // The step gives no position or width, so this also covers drawing an SVG without a box of
        // its own.
        auto picture = content::ContentPack::drawPicture(
            Value::object({{"size", Value::array({Value(64), Value(64)})},
                           {"draw", Value::array({Value::object({{"svg", Value(name)}})})}}),
            error, svgDir);
        EXPECT_TRUE(picture) << name << ": " << error;
        ++drawn;
    }
    EXPECT_GT(drawn, 0);
}

TEST_F(ContentPackTest, everyPreloadSoundAndCueWordPlaysThroughTheSoundManager) {
    pf::Runtime& rt = pf::Runtime::instance();
    // The runtime is a shared instance. On a virtual clock the steps below need not wait for real
    // time to pass; the reset at the end of the test takes this clock away again.
    rt.reset(std::make_shared<pf::VirtualClock>());
    rt.setHeadless(true);
    pf::io::Files& files = pf::io::Files::instance();
    // The sound manager is given no Files object, so the shared instance is pointed at the package
    // for this test. Its old roots are kept and put back at the end.
    const pf::io::Roots saved = files.roots();
    const pf::test::TempDir storage;
    files.setRoots(pf::io::Roots(appDir, storage.path()));

    Value list = Value::array();
    // The list holds one array per sound, with the name as its single entry.
    for (const char* name : kSounds) list.asArray()->push(Value::array({Value(name)}));
    bool done = false;
    MySoundManager::instance().addSounds(list, Value(pf::Fn::make([&done] { done = true; })));
    // Loading finishes over several steps at most. The limit of 120 turns a load that never
    // reports back into a failed check instead of an endless loop.
    for (int i = 0; i < 120 && !done; ++i) rt.step();
    EXPECT_TRUE(done);
    for (const char* name : kSounds) {
        auto sound = MySoundManager::instance().library().instance(name);
        ASSERT_TRUE(sound) << name;
        // A length over 50 ms rules out a file that loads but is all but empty.
        EXPECT_GT(sound->sound()->lengthMs(), 50) << name;
    }
    // The word of every picture cue, one voice for each picture, said in
    // about a third of a second a syllable or more.
    const Value description = pf::Json::parseOrNull(readFile(fs::path(PF_CONTENT_SOURCE) / "lessons.json"));
    std::set<std::string> words;
    for (const course::SyllableCue& c : course::allCues(description)) {
        SCOPED_TRACE(c.syllable);
        // Cues that share a picture share a voice name, and insert() reports a name already seen,
        // so each voice file is loaded and measured once.
        if (!words.insert(course::cueVoiceName(c)).second) continue;
        auto sound = pf::audio::Sound::load(files, pf::io::Root::Application, "Sound/" + course::cueVoiceName(c) + ".mp3");
        ASSERT_TRUE(sound) << course::cueVoiceName(c);
        // The reading separates syllables by single spaces, so their number is the spaces plus
        // one: "yi1 fu5" has one space and two syllables and must last longer than 600 ms. A
        // second space between syllables would raise the demand.
        const auto syllables = static_cast<double>(std::count(c.say.begin(), c.say.end(), ' ') + 1);
        EXPECT_GT(sound->lengthMs(), 300 * syllables) << c.word << " " << c.say;
    }
    // A lower bound on distinct voices: without it an empty or shortened list of cues would pass
    // the loop above unnoticed.
    EXPECT_GE(words.size(), 75u) << "the pictures of 96 cues";
    // The manager is shut down first, while the roots and the runtime it worked with are still in
    // place.
    MySoundManager::instance().destroyF();
    files.setRoots(saved);
    rt.reset();
}

// The hidden statistics page opens with the app's own archive reader and
// defines the function every report calls.
TEST_F(ContentPackTest, thePagePackageHoldsTheStatisticsPage) {
    const std::string zip = readFile(appDir / "assets" / "h5" / "bg.zip");
    // The span only points at the bytes of `zip`, so that string has to stay in scope while the
    // archive is in use.
    const auto archive = pf::io::ZipArchive::open(std::span(reinterpret_cast<const std::uint8_t*>(zip.data()), zip.size()));
    ASSERT_TRUE(archive);
    const auto page = archive->read("index.html");
    ASSERT_TRUE(page);
    // Matches the declaration as text, parameter names and spacing included, so reformatting that
    // line of the page breaks this check.
    EXPECT_NE(std::string(page->begin(), page->end()).find("function asTojs(con, data)"), std::string::npos);
}

TEST_F(ContentPackTest, courseFixtureIsWhatTheCourseDataReads) {
    const Value course = pf::Json::parseOrNull(readFile(serverDir / "course.json"));
    // One push fills both tables read below, SData_Class and SData_Mission. They are shared
    // instances, which is why the test calls SData::onRestart() when it is done with them.
    SData::onPush(course);
    const Value lesson = SData_Class::getInstance().Dic.get("拼音").get("101");
    ASSERT_TRUE(lesson.get("步骤").isArray());
    // A lesson's steps mix types: entry 0 is a string and the entries after it are mission
    // numbers, such as 1011 here.
    EXPECT_TRUE(lesson.get("步骤").asArray()->get(0).isString());
    EXPECT_EQ(lesson.get("步骤").asArray()->get(1).toNumber(), 1011);
    EXPECT_EQ(SData_Class::getInstance().Dic.get("beginClasses").get("拼音").toNumber(), 100);
    EXPECT_EQ(SData_Mission::getInstance().Dic.get("1011").get("类型").toString(), "单选");
    // Every mission a lesson names is in the mission table.
    for (const auto& [subject, lessons] : *SData_Class::getInstance().Dic.asObject()) {
        // "beginClasses" lies beside the subjects in the same table but holds a number for each
        // subject, not lessons, so it has no steps to walk.
        if (subject == "beginClasses") continue;
        for (const auto& [id, record] : *lessons.asObject())
            for (std::size_t i = 0, n = record.get("步骤").asArray()->length(); i < n; ++i) {
                const Value step = record.get("步骤").asArray()->get(i);
                // String steps name movies, not missions, and are passed over. The mission table
                // is keyed by text, so the number 1011 is looked up as "1011".
                if (step.isNumber()) {
                    EXPECT_TRUE(SData_Mission::getInstance().Dic.has(std::string_view(step.toString()))) << id;
                }
            }
    }
    SData::onRestart();
    EXPECT_TRUE(pf::Json::parseOrNull(readFile(serverDir / "player.json")).get("uid").isNumber());
}

// Every lesson of every subject is its own: it opens with a movie of its own
// (its module packaged beside the app's), and its missions and their
// bundles are no other lesson's; the missions that name a letter name one
// of the lesson's own, as the course description lists them; the sounds its
// missions say (titles, counted finds) are in the pack.
TEST_F(ContentPackTest, everyLessonHasItsOwnMovieMissionsAndSounds) {
    // `course` is what was packaged and `description` is the source it is compared with, so a
    // lesson lost or altered between the two shows up.
    const Value course = pf::Json::parseOrNull(readFile(serverDir / "course.json"));
    const Value description = pf::Json::parseOrNull(readFile(fs::path(PF_CONTENT_SOURCE) / "lessons.json"));
    // Each map goes from a thing that must be unique to the lesson that claimed it first.
    std::map<std::string, std::string> movies, bundles;
    std::map<int, std::string> missions;
    std::size_t lessonCount = 0;
    for (const char* subject : {"拼音", "数学", "国学"}) {
        const Value lessons = course.get("class").get(subject);
        ASSERT_TRUE(lessons.isObject()) << subject;
        // Equal counts catch a lesson that is in the description but never reached the packaged
        // course, which the loop over the packaged lessons could not notice.
        EXPECT_EQ(lessons.asObject()->size(), description.get(subject).asObject()->size()) << subject;
        for (const auto& [id, record] : *lessons.asObject()) {
            SCOPED_TRACE(id);
            ++lessonCount;
            const Value steps = record.get("步骤");
            // Entry 0 is the movie, so there must be at least one more entry for the lesson to
            // have a mission. The mission loop starts at 1 for the same reason.
            ASSERT_GT(steps.length(), 1u) << "a movie and missions";
            const std::string movie = steps.at(0).toString();
            ASSERT_TRUE(steps.at(0).isString());
            // emplace() leaves an existing entry alone and returns false in `second`, so on a
            // clash the map still names the earlier lesson and the message can show it.
            EXPECT_TRUE(movies.emplace(movie, id).second) << movie << " is also " << movies[movie] << "'s";
            EXPECT_TRUE(fs::is_regular_file(fs::path(PF_PACKAGE_DIR) / "assets" / (movie + ".swf"))) << movie;
            EXPECT_EQ(movie, description.get(subject).get(std::string_view(id)).get("movie").toString());
            // Not every lesson needs this list: the letter check further down is skipped when it
            // is not an array.
            const Value own = description.get(subject).get(std::string_view(id)).get("syllables");
            for (std::size_t i = 1; i < steps.length(); ++i) {
                const int mid = steps.at(i).toInt32();
                EXPECT_TRUE(missions.emplace(mid, id).second) << mid << " is also " << missions[mid] << "'s";
                const Value mission = course.get("mission").get(std::string_view(std::to_string(mid)));
                const std::string swf = mission.get("数据").get("swf").toString();
                // This is stricter than one owner per lesson: a bundle is entered once for each
                // mission, so two missions of the same lesson sharing a bundle fail too.
                EXPECT_TRUE(bundles.emplace(swf, id).second) << swf << " is also " << bundles[swf] << "'s";
                EXPECT_TRUE(fs::is_regular_file(appDir / "assets" / swf / (swf + ".bytes"))) << swf;
                // Starts with the title voice; a mission that counts finds adds one sound for each
                // number. Missions without that list are checked for the title alone.
                std::vector<std::string> said = {mission.get("音效").toString()};
                if (auto counts = mission.get("数字音频").asArray())
                    for (const Value& c : counts->items()) said.push_back(c.toString());
                for (const std::string& sound : said)
                    EXPECT_TRUE(fs::is_regular_file(appDir / "Sound" / (sound + ".mp3"))) << mid << " " << sound;
                // "找出 b": the letter asked for is the lesson's own.
                const std::string title = mission.get("title").toString();
                if (own.isArray() && title.rfind("找出 ", 0) == 0) {
                    // size() counts bytes, and the prefix has the same bytes in the title, so the
                    // cut falls right after the space even though the Chinese characters take
                    // several bytes each.
                    const std::string letter = title.substr(std::string("找出 ").size());
                    bool ours = false;
                    for (const Value& s : own.asArray()->items()) ours = ours || s.toString() == letter;
                    EXPECT_TRUE(ours) << mid << " asks for " << letter;
                }
            }
        }
    }
    // A floor on the total, so a shrunken course cannot pass just because the lessons that are
    // left are in order.
    EXPECT_GE(lessonCount, 65u) << "55 pinyin lessons and those of maths and 国学";
}

// Every picture a bundle's sprites and clips place is drawn in that bundle,
// and every symbol they place is one of its own, so no screen binds a
// piece that is not there.
TEST_F(ContentPackTest, everyPlacedPictureAndSymbolIsInItsBundle) {
    // Counts placements so that the end of the test can tell a full walk from one that found
    // little to check.
    std::size_t checked = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(PF_CONTENT_SOURCE) / "bundles")) {
        const Value d = pf::Json::parseOrNull(readFile(entry.path()));
        SCOPED_TRACE(entry.path().filename().string());
        ASSERT_TRUE(d.isObject());
        // The placement's type picks the table. An "img" must be among the pictures, while "mc"
        // and "spr" are themselves the names of the tables to search, so the type doubles as the
        // key. Other types are counted but not looked up.
        auto check = [&](const Value& placement) {
            const std::string type = placement.get("type").toString(), url = placement.get("url").toString();
            if (type == "img") {
                EXPECT_TRUE(d.get("pictures").has(std::string_view(url))) << url;
            }
            if (type == "mc" || type == "spr") {
                EXPECT_TRUE(d.get(std::string_view(type)).has(std::string_view(url))) << type << " " << url;
            }
            ++checked;
        };
        // A sprite is one flat list, and entries without a "type" are passed over as they place
        // nothing. A clip goes one level deeper, with a list of placements for each frame.
        if (auto spr = d.get("spr").asObject())
            for (const auto& [name, list] : *spr)
                if (auto items = list.asArray())
                    for (const Value& p : items->items())
                        if (p.has("type")) check(p);
        if (auto mc = d.get("mc").asObject())
            for (const auto& [name, clip] : *mc)
                if (auto frames = clip.get("frames").asArray())
                    for (const Value& frame : frames->items())
                        if (auto items = frame.asArray())
                            for (const Value& p : items->items()) check(p);
    }
    // The loops above silently skip a table or list that is absent or has another form. This floor
    // makes a change of format that hides the placements fail here instead of passing with nothing
    // checked.
    EXPECT_GT(checked, 1000u);
}

// Every mission a lesson of the course names has what its kind needs: its
// bundle opens, its "spr_mission" holds the pieces the game looks for, and
// its title voice is in the pack.
TEST_F(ContentPackTest, everyMissionOfTheCourseHasWhatItsKindNeeds) {
    Swf::init(std::make_shared<pf::gpu::Sprite>());
    // Only the first piece of a numbered series is asked for, "btn_1" and not the whole row, since
    // missions differ in how many they have. "找出目标" has no fixed names; its targets are recognised
    // by their link below. A new kind of mission needs an entry here.
    const std::map<std::string, std::vector<const char*>> pieces = {
        {"单选", {"btn_1"}},          {"连线", {"mc1", "tar1"}},        {"一对多连线", {"mc1", "tar1"}},
        {"单对多连线", {"mc1", "tar1_0"}}, {"拖动", {"mc1", "po1"}},        {"拖动相同", {"mc1", "box1"}},
        {"找出目标", {}},             {"填色", {"fill_tarA1"}},
    };
    const Value course = pf::Json::parseOrNull(readFile(serverDir / "course.json"));
    // A set, so a mission that several lessons use is opened and checked once.
    std::set<int> missions;
    for (const auto& [subject, lessons] : *course.get("class").asObject())
        for (const auto& [id, record] : *lessons.asObject())
            for (std::size_t i = 0, n = record.get("步骤").length(); i < n; ++i)
                if (const Value step = record.get("步骤").at(i); step.isNumber()) missions.insert(step.toInt32());
    ASSERT_FALSE(missions.empty());
    for (int id : missions) {
        SCOPED_TRACE(id);
        const Value mission = course.get("mission").get(std::string_view(std::to_string(id)));
        const std::string kind = mission.get("类型").toString();
        // An unknown kind stops the test, because pieces.at(kind) below would throw for it.
        ASSERT_TRUE(pieces.count(kind)) << kind;
        const std::string bundle = mission.get("数据").get("swf").toString();
        auto swf = open(bundle);
        ASSERT_TRUE(swf) << bundle;
        auto sprite = swf->createSprite("spr_mission");
        ASSERT_TRUE(sprite) << bundle << " spr_mission";
        for (const char* child : pieces.at(kind)) EXPECT_TRUE(sprite->getChildByName(child)) << bundle << " " << child;
        // The pieces alone do not say which targets belong to which item, so this kind also needs
        // its "关系" object in the sprite's metadata.
        if (kind == "一对多连线") {
            EXPECT_TRUE(sprite->metaData.get("关系").isObject()) << bundle;
        }
        if (kind == "找出目标") {
            bool target = false;
            // One image whose link contains "圆圈" is enough. The cast gives null for children that
            // are not images, and those are passed over.
            for (int i = 0; i < sprite->numChildren(); ++i)
                if (auto* image = dynamic_cast<SwfImage*>(sprite->getChildAt(i).get()))
                    target = target || image->classLink.find("圆圈") != std::string::npos;
            EXPECT_TRUE(target) << bundle << " has no target to find";
        }
        if (kind == "拖动相同") {
            // The pieces share one picture; beside them stand pictures of
            // other things, so the child chooses what goes into the box.
            std::set<std::string> pieceLinks, others;
            for (int i = 0; i < sprite->numChildren(); ++i) {
                auto* image = dynamic_cast<SwfImage*>(sprite->getChildAt(i).get());
                // The background is neither a piece nor a choice. Among the other images a name
                // starting with "mc" marks a piece to drag, and the rest are what the child has to
                // tell apart from it.
                if (!image || image->name() == "bg") continue;
                (image->name().starts_with("mc") ? pieceLinks : others).insert(image->classLink);
            }
            EXPECT_EQ(pieceLinks.size(), 1u) << bundle;
            // A picture that also serves as a piece offers no choice, so it does not count. With
            // piece A and others A, B and C, two are left and the check passes; with A and B just
            // one is left and it fails.
            for (const std::string& link : pieceLinks) others.erase(link);
            EXPECT_GE(others.size(), 2u) << bundle << " offers nothing to tell apart";
        }
        const std::string voice = mission.get("音效").toString();
        EXPECT_TRUE(fs::exists(appDir / "Sound" / (voice + ".mp3"))) << voice;
    }
}

TEST_F(ContentPackTest, logoMovieLoadsAsThePackagedLogoPlaysItsTwoSecondsAndUnloadsWhole) {
    pf::test::TempDir app, storage;
    std::filesystem::create_directories(app / "assets");
    // With an empty program folder the loader looks directly in assets/, so the module is copied
    // there under the name that "LogoAni" resolves to. A local Files over temporary roots leaves
    // the shared instance alone.
    std::filesystem::copy_file(PF_LOGO_MODULE, app / "assets" / "LogoAni.swf");
    pf::io::Files files(pf::io::Roots(app.path(), storage.path()), pf::Runtime::instance());
    std::shared_ptr<pf::classic::LoadedModule> movie;
    Tool_SpriteUtils::getOrgSwfAsMc(files, "LogoAni", "", [&](const auto& m) { movie = m; });
    ASSERT_TRUE(movie);
    {
        // What is made from the module stays inside this block, so the clip is released before
        // unload(). Its code lies in the module, and an object that outlived the mapping would
        // call into memory that is gone.
        const pf::ClassRecord* root = movie->findClass(movie->rootClass());
        ASSERT_TRUE(root && root->constructible());
        auto clip = root->construct().asHost<pf::classic::MovieClip>();
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->totalFrames(), 60);
        // Ten advances more than the 60 frames: the clip has to stop and hold its last frame,
        // where a looping one would have gone round to an early frame.
        for (int i = 0; i < 70; ++i) clip->advanceTimeline();
        EXPECT_EQ(clip->currentFrame(), 60);
        EXPECT_FALSE(clip->isPlaying());
        // Found by its index, so this depends on the order in which the movie adds its children.
        // The pointer belongs to the clip and ends with it.
        auto* title = dynamic_cast<pf::classic::TextField*>(clip->getChildAt(3));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), "Ziver拼音");
        EXPECT_EQ(title->alpha(), 1);
    }
    movie->unload();
    // Checked after unload(): no class may stay registered from a module that is no longer mapped,
    // since its record would point at code that is gone.
    EXPECT_EQ(movie->liveRegistrations(), 0u);
    EXPECT_TRUE(movie->isUnmapped());
}

TEST_F(ContentPackTest, brokenInputAndAMissingVoiceProgramAreClearErrors) {
    pf::test::TempDir dir;
    struct Case {
        const char* bundleJson;
        const char* soundsJson;
        // A std::string and not a pointer like its neighbours, because one case builds its path at
        // run time from `dir`, and a pointer into that temporary would dangle.
        std::string espeak;
        // Just a telling part of the message, so the wording around it can change.
        const char* error;
        const char* svg = nullptr;      // svg/x.svg of the source, when set
        const char* lessons = nullptr;  // lessons.json of the source, when set
    };
    // A valid bundle for the cases whose fault is in lessons.json, so that nothing else in their
    // input can be the reason the build stops.
    const char* const picture = R"({"name":"SWF_A","pictures":{"img_a":{"size":[8,8]}}})";
    // Each row breaks one thing and names the message it must give. In the last one two cues share
    // picture i but are read "yi1 fu5" and "yi1"; a picture has one voice, so the second reading
    // is refused. The row before it shows that a syllable without a tone number, "ayi", is quoted
    // back.
    const Case cases[] = {
        {R"({"name":"SWF_A","pictures":{"img_a":{"size":[8,8],"draw":[{"rect":[0,0,8,8],"fill":"red"}]}}})", "[]",
         "espeak-ng", "needs a fill colour"},
        {R"({"name":"SWF_A","pictures":{"img_a":{"size":[9000,8]}}})", "[]", "espeak-ng", "1 to 4096 pixels"},
        {R"({"name":"SWF_A","pictures":{"img_a":{"size":[8,8],"draw":[{"line":[[0,0],[4]],"color":"#FF000000"}]}}})",
         "[]", "espeak-ng", "a line point needs [x, y]"},
        {R"({"name":"../A","pictures":{}})", "[]", "espeak-ng", "plain \"name\""},
        {R"({"name":"SWF_A","pictures":{"img_a":{"size":[8,8]}}})", R"([{"name":"v","say":"你好","pinyin":"ni3 hao3"}])",
         (dir / "no-such-espeak").string(), "espeak-ng is missing"},
        {R"({"name":"SWF_A","pictures":{"img_a":{"size":[8,8]}}})", R"([{"name":"v","say":"你好"}])", "espeak-ng",
         "v: a voice needs its \"pinyin\""},
        {R"({"name":"SWF_A","pictures":{"img_a":{"size":[8,8]}}})", R"([{"name":"v","say":"你好","pinyin":"ni3 hao"}])",
         "espeak-ng", "\"hao\" is not a syllable with its tone number"},
        {R"({"name":"SWF_A","pictures":{"img_a":{"size":[8,8]}}})", R"([{"name":"t","tones":[[-5,10]]}])",
         "espeak-ng", "out of range"},
        {R"({"name":"SWF_A","pictures":{"img_a":{"size":[8,8]}}})", R"([{"name":"t","tones":[[440,10]],"wave":"harp"}])",
         "espeak-ng", "\"wave\" is"},
        {R"({"name":"SWF_A","pictures":{"img_a":{"size":[8,8],"draw":[{"svg":"nothing"}]}}})", "[]", "espeak-ng",
         "the svg \"nothing\" is missing"},
        {R"({"name":"SWF_A","pictures":{"img_a":{"size":[8,8],"draw":[{"svg":"../x"}]}}})", "[]", "espeak-ng",
         "needs a name like"},
        {R"({"name":"SWF_A","pictures":{"img_a":{"size":[8,8],"draw":[{"svg":"x"}]}}})", "[]", "espeak-ng",
         "x.svg is not a valid SVG", "<svg xmlns='http://www.w3.org/2000/svg'><circle r='3'"},
        // A picture cue's word is said from its reading, so one without it,
        // or with one not syllables with tones, is refused before a voice is made.
        {picture, "[]", "espeak-ng", "the cue \"a\" (阿姨) has no \"say\"", nullptr,
         R"({"cues":{"a":{"word":"阿姨","picture":"a"}}})"},
        {picture, "[]", "espeak-ng", "the cue \"e\" (白鹅): its \"say\" \"bai2 e\" is not syllables with tone numbers",
         nullptr, R"({"cues":{"a":{"word":"阿姨","say":"a1 yi2","picture":"a"},"e":{"word":"白鹅","say":"bai2 e"}}})"},
        {picture, "[]", "espeak-ng", "at \"ayi\"", nullptr, R"({"cues":{"a":{"word":"阿姨","say":"ayi"}}})"},
        {picture, "[]", "espeak-ng", "the cue \"yi\" (衣): its picture i is said \"yi1 fu5\" by another cue", nullptr,
         R"({"cues":{"i":{"word":"衣服","say":"yi1 fu5","picture":"i"},"yi":{"word":"衣","say":"yi1","picture":"i"}}})"},
    };
    for (const Case& c : cases) {
        // New folders for each case, so no file from an earlier one, such as svg/x.svg or
        // lessons.json, can hide or cause an error in the next.
        const pf::test::TempDir source, target;
        source.write("bundles/a.json", c.bundleJson);
        source.write("sounds.json", c.soundsJson);
        // The course and player files are minimal but present in every case, so their absence
        // cannot be the error that is reported.
        source.write("course.json", R"({"class":{},"mission":{}})");
        source.write("player.json", "{}");
        if (c.svg) source.write("svg/x.svg", c.svg);
        if (c.lessons) source.write("lessons.json", c.lessons);
        content::ContentPack::Options o{source.path(), target / "app", target / "server", c.espeak};
        const auto error = content::ContentPack::build(o);
        // build() returns its error, and an empty result means success, so this line demands that
        // the build fail. The test stops here otherwise, as the next check reads the message.
        ASSERT_TRUE(error) << c.bundleJson;
        EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    }
}

}  // namespace
