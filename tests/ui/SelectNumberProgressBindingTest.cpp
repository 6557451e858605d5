// The select, number and progress binders over a screen's "SBtn_", "num_"
// and "pb_" children: metadata of groups, forwarding of changes, progress
// written as fractions, counts and percentages with their readouts, and the
// choice of bar kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfSprite.h"
#include "core/tools/Tool_Function.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/TextField.h"
#include "platform/gpu/Texture.h"
#include "ui/ImageNum.h"
#include "ui/MySelectSingleBTN.h"
#include "ui/MyViewNumsController.h"
#include "ui/MyViewPBController.h"
#include "ui/MyViewSelectBtnController.h"
#include "ui/ProgressBar.h"

namespace {

using pf::Value;

// Sets up a fresh "bind" bundle and an empty screen sprite before each test. The tests put named
// children on the screen first and only then create a controller, which gets the screen when it is
// made and picks out the children by name prefix. Changes that a controller forwards land in log
// as "name:value", so one comparison covers their order, number and content.
class SelectNumberProgressBindingTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        pf::test::BundleBuilder b("bind");
        b.picture("img_a", 40, 20, 0xFF00FF00).sectionJson("img", "img_a", "[0, 0]");
        b.sectionJson("mc", "mc_btn", UiFixture::imageClip(4));
        // These characters are the only ones with a picture in the bundle. The number images below
        // carry the classLink "img_A_swfbind", and the pictures are named "img_ANum_" plus the
        // character, so a test that shows another digit should add it here.
        for (std::string key : {"0", "1", "3", "4", "5", "/", "%"}) {
            const std::string link = "img_ANum_" + key;
            b.picture(link, 8, 8, 0xFFFFFFFF).sectionJson("img", link, "[0, 0]");
        }
        // The bundle has to be loaded before group() runs, because that fetches "mc_btn" from it
        // by name.
        loadBundle(b);
        screen = std::make_shared<SwfSprite>();
        view().addChild(screen);
    }
    std::shared_ptr<SwfSprite> group(const std::string& name, int buttons, const Value& meta) {
        auto spr = std::make_shared<SwfSprite>();
        spr->setName(name);
        for (int i = 0; i < buttons; ++i) {
            auto mc = sm().getMcFromSwf("bind", "mc_btn");
            mc->setName("btn_" + std::to_string(i));
            // The button picture is 40 px wide, so a step of 60 leaves a 20 px gap and no two
            // buttons overlap.
            mc->setX(i * 60);
            spr->addChild(mc);
        }
        spr->metaData = meta;
        screen->addChild(spr);
        return spr;
    }
    Value logger() {
        // The callback captures the fixture and turns both arguments into text, so an index and a
        // button name can be told apart in log, as in "multi:2" and "both:btn_0".
        return Value(pf::Fn::make([this](const Value& g, const Value& v) { log.push_back(g.toString() + ":" + v.toString()); }));
    }
    std::shared_ptr<SwfSprite> screen;
    std::vector<std::string> log;
};

TEST_F(SelectNumberProgressBindingTest, groupsFollowTheirMetadata) {
    group("SBtn_multi", 3, Value::object({{"多选", Value(true)}, {"参数", Value(0)}}));
    group("SBtn_both", 3, Value::object({{"初始", Value(1)}, {"初始且事件", Value(2)}}));
    group("SBtn_event", 3, Value::object({{"初始且事件", Value("btn_2")}}));
    group("SBtn_one", 1, Value::null());
    group("SBtn_", 2, Value::null());
    auto plain = std::make_shared<pf::gpu::Sprite>();
    plain->setName("SBtn_plain");
    screen->addChild(plain);
    auto c = MyViewSelectBtnController::create(screen, logger());
    // Six children carry the prefix, but only four are bound. "SBtn_" has nothing after the
    // prefix, and "SBtn_plain" is a plain Sprite and not a SwfSprite.
    EXPECT_EQ(c->DicMc.size(), 4u);
    EXPECT_FALSE(c->getSBtn("plain"));
    // "初始且事件" selects with its change event; "初始" beside it wins, silently.
    EXPECT_EQ(log, std::vector<std::string>{"event:btn_2"});
    EXPECT_EQ(c->getSBtn("SBtn_event")->Now, 2);
    EXPECT_EQ(c->getSBtn("both")->Now, 1);
    auto multi = c->getSBtn("multi");
    EXPECT_TRUE(multi->canSelectMuti);
    // Groups answer to their name with or without the prefix, and a button can be given by index
    // or by name. "multi", the one group with "参数" set, reports the index 2, while the others
    // report names. "one" reports btn_0 even for index 3, and "missing" adds nothing to log.
    c->clickF("multi", Value(2));
    c->clickF("SBtn_both", Value("btn_0"));
    c->clickF("one", Value(3));
    c->clickF("missing", Value(0));
    EXPECT_EQ(log, (std::vector<std::string>{"event:btn_2", "multi:2", "both:btn_0", "one:btn_0"}));
    // A cleared selection (-1) and null values are not forwarded.
    Tool_Function::onRunFunction(multi->FunChange, Value("multi"), Value(-1));
    Tool_Function::onRunFunction(multi->FunChange, Value("multi"), Value::null());
    EXPECT_EQ(log.size(), 4u);
    // A null name addresses all groups at once: "event" goes from 2 to 0. The multi-select group
    // is left out of the check.
    c->setNow(Value::null(), Value(0));
    for (const auto& [name, g] : c->DicMc) {
        if (!g->canSelectMuti) {
            EXPECT_EQ(g->Now, 0) << name;
        }
    }
    // Null again means every group. While paused, the click on button 2 leaves "both" at 0.
    c->onPauseF(Value::null(), true);
    c->clickF("both", Value(2));
    EXPECT_EQ(c->getSBtn("both")->Now, 0);
    c->destroyF();
    EXPECT_EQ(screen->numChildren(), 2);  // the bare "SBtn_" sprite and the plain one stay
}

TEST_F(SelectNumberProgressBindingTest, progressTextsGiveRatioAndReadout) {
    struct Case {
        Value v;
        double ratio;
        const char* readout;
    };
    // A fraction is divided, so "50%/200%" gives 0.25. A zero divisor with something above it
    // counts as full ("5/0" gives 1), and parts that are not numbers give 0. Text with a slash or
    // percent sign is its own readout, while a bare number becomes a whole percentage, cut and not
    // rounded: 0.456 reads "45%". The ratio is not limited here, so 1.5 stays 1.5.
    const Case cases[] = {
        {Value("3/10"), 0.3, "3/10"},   {Value("0/10"), 0, "0/10"},   {Value("5/0"), 1, "5/0"},
        {Value("45%"), 0.45, "45%"},    {Value(0.456), 0.456, "45%"}, {Value(1.5), 1.5, "150%"},
        {Value("0.25"), 0.25, "25%"},   {Value("abc"), 0, "0%"},      {Value("x/y"), 0, "x/y"},
        {Value("50%/200%"), 0.25, "50%/200%"},
    };
    for (const Case& c : cases) {
        const auto [ratio, text] = MyViewPBController::readProgress(c.v);
        EXPECT_NEAR(ratio, c.ratio, 1e-12) << c.v.toString();
        EXPECT_EQ(text, c.readout) << c.v.toString();
    }
}

TEST_F(SelectNumberProgressBindingTest, barsByKindWithTextAndDigitReadouts) {
    // A wide bar with both readouts.
    auto wide = std::make_shared<SwfSprite>();
    wide->setName("pb_wide");
    auto bar = std::make_shared<pf::gpu::Quad>(200, 20);
    bar->setName("进度条");
    auto text = std::make_shared<pf::gpu::TextField>(100, 20, "");
    text->setName("tx_num");
    auto digits = std::make_shared<SwfImage>(std::shared_ptr<pf::gpu::Texture>(pf::gpu::Texture::fromColor(4, 4)));
    digits->setName("num_num");
    digits->classLink = "img_A_swfbind";
    wide->addChild(bar);
    wide->addChild(text);
    wide->addChild(digits);
    screen->addChild(wide);
    // A ring whose bar is nearly square, and a plain image.
    auto ring = std::make_shared<SwfSprite>();
    ring->setName("pb_ring");
    auto ringBar = std::make_shared<pf::gpu::Image>(pf::gpu::Texture::fromColor(100, 100));
    ringBar->setName("进度条");
    // At 100 × 100.5 the bar is not exactly square but must still become a ring, so the choice of
    // kind needs some tolerance. The 200 × 20 and 80 × 10 bars become wide ones.
    ringBar->setHeight(100.5);
    ring->addChild(ringBar);
    screen->addChild(ring);
    auto img = std::make_shared<pf::gpu::Image>(pf::gpu::Texture::fromColor(80, 10));
    img->setName("pb_img");
    screen->addChild(img);

    MyViewPBController c(screen);
    ASSERT_EQ(c.DicBP.size(), 3u);
    EXPECT_EQ(c.getBar("wide")->type(), ProgressBar::kScaleWide);
    EXPECT_EQ(c.getBar("pb_ring")->type(), ProgressBar::kRadial);
    EXPECT_EQ(c.getBar("img")->type(), ProgressBar::kScaleWide);
    // An unknown name gives -1, which keeps it apart from a bar that is merely empty at 0.
    EXPECT_EQ(c.getRatio("missing"), -1);
    EXPECT_EQ(c.getRatio("wide"), 0);

    c.setRatio("pb_wide", Value("3/10"));
    EXPECT_DOUBLE_EQ(c.getRatio("wide"), 0.3);
    // The full width is 200, and 0.3 of it is 60.
    EXPECT_DOUBLE_EQ(bar->width(), 60);
    EXPECT_EQ(text->text(), "3/10");
    auto* number = c.DicBP.at("wide").nums->getNum("num_num").get();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->NowStr, "3/10");
    // The stored ratio stops at 1, but the readout keeps the value as given, "150%".
    c.setRatio("wide", Value(1.5));
    EXPECT_EQ(c.getRatio("wide"), 1);
    EXPECT_EQ(text->text(), "150%");
    c.setRatio("wide", Value::null());
    EXPECT_EQ(c.getRatio("wide"), 0);
    c.setRatio("img", Value(0.5));
    EXPECT_DOUBLE_EQ(img->width(), 40);
    c.setRatio("nothing", Value(0.5));
    c.destroyF();
    EXPECT_TRUE(c.DicBP.empty());
}

TEST_F(SelectNumberProgressBindingTest, numbersAreKeyedByTheirFirstTwoNameParts) {
    for (const char* name : {"num_score_颜色ff0000", "num_score_对齐右", "num_stars"}) {
        auto image = std::make_shared<SwfImage>(std::shared_ptr<pf::gpu::Texture>(pf::gpu::Texture::fromColor(4, 4)));
        image->setName(name);
        image->classLink = "img_A_swfbind";
        screen->addChild(image);
    }
    MyViewNumsController c(screen);
    ASSERT_EQ(c.Nums.size(), 2u);
    // Two images share the key "num_score", so three images make two entries, and the later image,
    // the one with "对齐右", holds the key.
    EXPECT_EQ(c.getNum("num_score")->alignment(), "右");
    c.onShowF("num_stars", Value(15));
    EXPECT_EQ(c.getNum("num_stars")->cells().size(), 2u);
    // Appending adds a cell to the two of "15", but NowStr holds only the last value, "3".
    c.onAppendShowF("num_stars", Value(3));
    EXPECT_EQ(c.getNum("num_stars")->NowStr, "3");
    EXPECT_EQ(c.getNum("num_stars")->cells().size(), 3u);
    // With a minimum of four digits, the single digit 5 fills four cells.
    c.setValueToNum("num_stars", "最少位数", Value(4));
    c.onShowF("num_stars", Value(5));
    EXPECT_EQ(c.getNum("num_stars")->cells().size(), 4u);
    c.onShowF("num_missing", Value(1));
    EXPECT_FALSE(c.getNum("num_missing"));
    int numbers = 0;
    for (const auto& child : screen->children()) numbers += dynamic_cast<ImageNum*>(child.get()) ? 1 : 0;
    // All three images were turned into numbers on the screen, including the one whose key was
    // taken over.
    EXPECT_EQ(numbers, 3);
    c.destroyF();
}

}  // namespace
