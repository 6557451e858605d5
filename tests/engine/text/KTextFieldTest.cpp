// The engine text element: sizes, counting, modes, pages and the redraw
// after a lost GPU context.
#include "../foundation/EngineGpuFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/text/DisplayLoading.h"
#include "engine/text/HtmlPageView.h"
#include "engine/text/ImgTextField.h"
#include "engine/text/KTextField.h"
#include "platform/dyn/NumberConversion.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"

namespace {

class TextElement : public EngineGpuFixture {
protected:
    void SetUp() override {
        EngineGpuFixture::SetUp();
        // The timer object sits behind a static accessor and would outlive a test, so each test
        // starts by dropping it; otherwise callbacks left by an earlier test could fire here.
        KSetTimeout::dispose();
    }
    void TearDown() override {
        DisplayLoading::libObjCatch.clear();
        EngineGpuFixture::TearDown();
    }
    // One frame of engine time.
    void tick() {
        step();
        // KSetTimeout is advanced by hand with the same frame interval, from milliseconds to
        // seconds, so that delayed calls and counting keep pace with the frames.
        KSetTimeout::getInstance().advanceTime(pf::Runtime::kFrameIntervalMs / 1000);
    }
    // Logs each event together with the number shown when it fires, for example "num 10", so order
    // and value are checked at once.
    void record(KTextField& t) {
        for (auto type : {KTextField::EVENT_UPDATE_NUM, KTextField::EVENT_UPDATE_SIZE})
            t.addEventListener(type, [this, &t, type](pf::gpu::Event&) {
                events.push_back(std::string(type == KTextField::EVENT_UPDATE_NUM ? "num " : "size ") +
                                 std::to_string(t.animationNum()));
            });
    }
    // The numbers shown at each change event while counting.
    std::vector<int> countTo(KTextField& t, const std::string& target) {
        std::vector<int> shown;
        t.addEventListener(KTextField::EVENT_UPDATE_NUM, [&](pf::gpu::Event&) { shown.push_back(t.animationNum()); });
        t.text(target);
        // The limit of 200 frames keeps a count that never ends from hanging the test.
        for (int i = 0; i < 200 && t.isCounting(); ++i) tick();
        // The listener refers to the local vector, so it has to go before this returns; other
        // listeners of the same type go with it.
        t.removeEventListeners(KTextField::EVENT_UPDATE_NUM);
        return shown;
    }
    std::vector<std::string> events;
};

TEST_F(TextElement, fontSizesAreEvenWholeNumbers) {
    // An odd size moves to an even one: 25 is stored as 26, while 8.33 loses its fraction and
    // becomes 8.
    for (auto [given, stored] : {std::pair{25.0, 26}, {8.33, 8}, {20.0, 20}})
        EXPECT_EQ(KTextField::create("a", given)->fontSize(), stored) << given;
}

TEST_F(TextElement, aNumberCountsTowardsItsTargetInTenSteps) {
    auto t = KTextField::create("0", 20);
    ASSERT_NE(t->image(), nullptr);
    record(*t);
    t->text("100");
    EXPECT_EQ(t->text(), "100");
    EXPECT_TRUE(events.empty());
    for (int i = 0; i < 200 && t->isCounting(); ++i) tick();
    EXPECT_EQ(t->textRaw(), "100");
    // Going from 0 to 100 takes ten steps of 10, and each step sends a size event and then a
    // number event, which makes 20. Both already carry the new number.
    ASSERT_EQ(events.size(), 20u);
    EXPECT_EQ(events[0], "size 10");
    EXPECT_EQ(events[1], "num 10");
    EXPECT_EQ(events[19], "num 100");
    // The step is a tenth of the whole distance, cut to a whole number but at least 1. From 0 to
    // 25 that is 2, so 24 is followed by a shorter last step to 25; from 100 to 95 it is 1
    // downwards. Empty text counts from 0, and a target of 7.5 shows whole numbers up to 7.
    struct Case {
        const char* from;
        const char* to;
        std::vector<int> shown;
    } cases[] = {
        {"0", "25", {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 25}},
        {"100", "95", {99, 98, 97, 96, 95}},
        {"", "30", {3, 6, 9, 12, 15, 18, 21, 24, 27, 30}},
        {"0", "7.5", {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        auto e = KTextField::create(c.from, 20);
        EXPECT_EQ(countTo(*e, c.to), c.shown) << c.from << " -> " << c.to;
    }
}

TEST_F(TextElement, changesThatDoNotCount) {
    auto t = KTextField::create("1.2", 20);
    record(*t);
    // 1.2 and 1.7 have the same whole part, so there is no distance to count. The change is sent
    // at once with the number at 0, and here the number event comes before the size event, the
    // reverse of a counting step.
    t->text("1.7");
    EXPECT_FALSE(t->isCounting());
    EXPECT_EQ(events, (std::vector<std::string>{"num 0", "size 0"}));
    events.clear();
    t->text("abc");
    t->text("xyz");
    EXPECT_EQ(events.size(), 4u);
    events.clear();
    // A colour change redraws and notifies as a change from 0.
    t->color(0x00FF00);
    EXPECT_EQ(t->color(), 0x00FF00u);
    EXPECT_EQ(events.size(), 2u);
    events.clear();
    t->isAnimationNum = false;
    t->text("5");
    t->text("50");
    EXPECT_FALSE(t->isCounting());
    EXPECT_TRUE(events.empty());
}

TEST_F(TextElement, setTextAndColourStopARunningCount) {
    auto t = KTextField::create("0", 20);
    t->text("100");
    tick();
    tick();
    ASSERT_TRUE(t->isCounting());
    // setText() has to cancel the count, not just replace the text: a step still pending would
    // write a number over "hello" during the next 20 frames.
    t->setText("hello", 20);
    EXPECT_FALSE(t->isCounting());
    for (int i = 0; i < 20; ++i) tick();
    EXPECT_EQ(t->textRaw(), "hello");

    auto c = KTextField::create("0", 20);
    c->text("100");
    tick();
    // A colour change in mid-count ends it at the target: after one step towards 100 the text is
    // 100, not the number reached so far.
    c->color(0xFF0000);
    EXPECT_FALSE(c->isCounting());
    EXPECT_EQ(c->textRaw(), "100");
    // After dispose a count takes no step.
    auto d = KTextField::create("0", 20);
    d->text("100");
    d->dispose();
    for (int i = 0; i < 20; ++i) tick();
    EXPECT_EQ(d->animationNum(), 0);
    // A disposed element also ignores new text, so the raw text stays at the one it was created
    // with.
    d->text("5");
    EXPECT_EQ(d->textRaw(), "0");
}

TEST_F(TextElement, pixelSizeIsTheInkHeightOfTheReferenceGlyphs) {
    for (int size : {20, 40}) {
        auto t = KTextField::create("观亮", size);
        ASSERT_NE(t->image(), nullptr);
        EXPECT_NEAR(t->image()->height(), size, 1) << size;
        auto n = KTextField::create("0", size);
        EXPECT_NEAR(n->image()->height(), size, 1) << size;
    }
}

TEST_F(TextElement, theLoadingAnimationIsHalfTheBoxAndCentred) {
    auto anim = pf::test::KmcBuilder("maskloading");
    anim.symbol("root").layer({pf::test::KmcBuilder::key("img_a")});
    anim.picture("atlas0", "img_a", 50, 50, 0xFFFFFFFF);
    anim.write(dir / "app/res/ui");
    auto d = DisplayLoading::create();
    d->setWidth(200);
    d->setHeight(100);
    for (int i = 0; i < 30; ++i) tick();
    ASSERT_EQ(d->numChildren(), 1);
    auto clip = d->getChildAt(0);
    // The shorter side is 100 in both boxes, so the clip measures 50: (200 - 50) / 2 = 75 and (100
    // - 50) / 2 = 25. After the second size it is at 25 and (300 - 50) / 2 = 125, and it moves
    // there without another frame.
    EXPECT_EQ(clip->x(), 75);
    EXPECT_EQ(clip->y(), 25);
    d->setWidth(100);
    d->setHeight(300);
    EXPECT_EQ(clip->x(), 25);
    EXPECT_EQ(clip->y(), 125);
    d->dispose();
}

TEST_F(TextElement, anUnknownKeyInAMovieTextRecordIsIgnored) {
    pf::Value tf = pf::Value::object();
    tf.set("size", pf::Value(20));
    tf.set("color", pf::Value(0xFF0000));
    tf.set("glitter", pf::Value("much"));
    pf::Value rec = pf::Value::object();
    rec.set("val", pf::Value("movie text"));
    rec.set("w", pf::Value(200));
    rec.set("h", pf::Value(40));
    rec.set("tf", tf);
    auto t = KTextField::fromMovieRecord(rec);
    ASSERT_NE(t->image(), nullptr);
    EXPECT_EQ(t->color(), 0xFF0000u);
    EXPECT_EQ(t->size(), 20);
    // The whole box shows in box mode.
    EXPECT_EQ(t->image()->width(), 200);
    // A record without a format still draws.
    pf::Value bare = pf::Value::object();
    bare.set("val", pf::Value("x"));
    EXPECT_NO_THROW(KTextField::fromMovieRecord(bare));
}

TEST_F(TextElement, modesByTextAndHeight) {
    // A bold tag stays a plain drawing; a div goes to rich mode.
    auto plain = KTextField::create("<b>x</b>", 20);
    // imgTextField() is null outside rich mode, so the checks here tell the modes apart by it.
    EXPECT_EQ(plain->imgTextField(), nullptr);
    KTextField::Settings wide;
    wide._w = 300;
    auto rich = KTextField::create("<div align=\"center\">mid</div>", 20, wide);
    ASSERT_NE(rich->imgTextField(), nullptr);
    EXPECT_EQ(rich->width(), 300);
    // Rich images are the element's children, found by name.
    library("maskloading").write(dir / "app/res/ui");
    // The library has to be on disk before the element is created: src is looked up below
    // res_path, so pic.kmc is found in app/res/lib.
    library("pic").write(dir / "app/res/lib");
    KTextField::Settings images = wide;
    images.res_path = "lib";
    auto withImage = KTextField::create("a<img src=\"pic.kmc\" name=\"p\"/>", 20, images);
    auto p = withImage->getChildByName("p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->parent(), withImage.get());
    // Box mode never goes rich.
    KTextField::Settings box = wide;
    box.isPixelSize = false;
    EXPECT_EQ(KTextField::create("<div>d</div>", 20, box)->imgTextField(), nullptr);
}

TEST_F(TextElement, pagedModeTurnsToAPageByItsText) {
    KTextField::Settings s;
    s._w = 60;
    s._h = 40;
    auto t = KTextField::create("one<next/>two<next/>three<next/>four", 14, s);
    ASSERT_TRUE(t->paperArr());
    ASSERT_EQ(t->paperArr()->size(), 4u);
    ASSERT_NE(t->pageView(), nullptr);
    EXPECT_EQ(t->pageView()->parent(), t.get());
    EXPECT_EQ(t->pageView()->currPage, 0);
    // The text equals the fourth page, so the element turns to index 3 and keeps its list instead
    // of replacing the content.
    t->text("four");
    EXPECT_EQ(t->pageView()->currPage, 3);
    EXPECT_EQ(t->paperArr()->size(), 4u);
    // A page shown within 100 ms of a new list stays.
    t->paperArr({"a", "b", "c"});
    t->showPage(2);
    for (int i = 0; i < 20; ++i) tick();
    EXPECT_EQ(t->pageView()->currPage, 2);
    // Without a showPage() call the delayed turn goes ahead: page 2 does not exist in a list of
    // two, and the view ends on page 0.
    t->paperArr({"a", "b"});
    for (int i = 0; i < 20; ++i) tick();
    EXPECT_EQ(t->pageView()->currPage, 0);
}

TEST_F(TextElement, pageItemsStandOnTheirLines) {
    auto view = std::make_shared<HtmlPageView>();
    gpu().stage().addChild(view);
    view->paperArr({"<p align='center'>ab</p>", "<br/>x", "<p align='right'>r</p>"});
    view->showPage(0);
    ASSERT_EQ(view->numChildren(), 0);  // no settings shown yet: nothing to measure
    view->show("x", 400, 300, 20, false, "", 0, 5, 0, nullptr, nullptr);
    view->paperArr({"<p align='center'>ab</p>", "<br/>x", "<p align='right'>r</p>"});
    view->showPage(0);
    ASSERT_EQ(view->numChildren(), 1);
    auto c = view->getChildAt(0);
    // Centring uses whole pixels: the free width is cut to an integer before it is halved, so text
    // 21 wide starts at 379 >> 1 = 189.
    EXPECT_EQ(c->x(), double(pf::toInt32(400 - c->width()) >> 1));
    view->showPage(1);
    ASSERT_EQ(view->numChildren(), 1);
    // An empty line takes the font size, the leading and 5 pixels.
    EXPECT_EQ(view->getChildAt(0)->y(), 20 + 5 + 5);
    view->showPage(2);
    EXPECT_EQ(view->getChildAt(0)->x(), double(pf::toInt32(400 - view->getChildAt(0)->width())));
    // An image box takes its room at once, before its library arrives.
    library("pic").write(dir / "app/res/lib");
    view->paperArr({"<img src=\"lib/pic.kmc\" width=\"30\" height=\"20\"/>x"});
    view->showPage(0);
    ASSERT_EQ(view->numChildren(), 2);
    auto img = std::dynamic_pointer_cast<HtmlImg>(view->getChildAt(0));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->x(), 0);
    EXPECT_EQ(view->getChildAt(1)->x(), 30);
    EXPECT_EQ(img->clip(), nullptr);
    for (int i = 0; i < 30; ++i) tick();
    EXPECT_NE(img->clip(), nullptr);
    view->paperArr({"<p align='center'>ab</p>", "<br/>x", "<p align='right'>r</p>"});
    view->showPage(2);
    // Out-of-range and current pages change nothing.
    for (int p : {-1, 3, 2}) view->showPage(p);
    EXPECT_EQ(view->currPage, 2);
    view->dispose();
}

TEST_F(TextElement, aLostContextRedrawsTheTextAndThePage) {
    KTextField::Settings white;
    // White, because the search at the end counts a pixel as ink when its colour without alpha is
    // not 0.
    white.color = 0xFFFFFF;
    auto t = KTextField::create("hello", 20, white);
    gpu().stage().addChild(t);
    ASSERT_NE(t->image(), nullptr);
    const auto before = t->image()->texture();
    const double w = t->image()->width();
    KTextField::Settings s;
    s._w = 100;
    s._h = 60;
    auto paged = KTextField::create("page text", 20, s);
    gpu().stage().addChild(paged);
    ASSERT_EQ(paged->pageView()->numChildren(), 1);
    // Holding the old child keeps its address in use, so a different pointer after the redraw
    // proves a new object.
    const auto pageImage = paged->pageView()->getChildAt(0);
    gpu().simulateContextLoss();
    step();
    step();
    ASSERT_NE(t->image(), nullptr);
    EXPECT_NE(t->image()->texture(), before);
    EXPECT_EQ(t->image()->width(), w);
    EXPECT_FALSE(t->image()->texture()->root()->isDisposed());
    ASSERT_EQ(paged->pageView()->numChildren(), 1);
    EXPECT_NE(paged->pageView()->getChildAt(0), pageImage);
    // The redrawn text shows.
    auto bmp = frame();
    bool ink = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) ink = ink || (bmp->getPixel32(x, y) & 0xFFFFFF) != 0;
    EXPECT_TRUE(ink);
}

}  // namespace
