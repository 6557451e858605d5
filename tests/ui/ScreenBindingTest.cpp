// A screen bundle made by the bundle builder, bound by name prefix on the
// real headless GPU layer: every prefix kind becomes its control and answers
// real touches, nested groups report to the outer click callback, the busy
// switch silences the user but not the numbers, teardown leaves the sprite;
// the list binding's layout read from the samples; custom windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/swf/SwfSprite.h"
#include "platform/dyn/Array.h"
#include "platform/dyn/Fn.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/TextField.h"
#include "ui/BTN_Gpu.h"
#include "ui/ImageNum.h"
#include "ui/LoadingSmall.h"
#include "ui/MyCustomWindow.h"
#include "ui/MySelectSingleBTN.h"
#include "ui/MySlideMC.h"
#include "ui/MySlideMC_defaultOne.h"
#include "ui/MyTextInput.h"
#include "ui/MyViewAllCompsController.h"
#include "ui/MyViewBtnController.h"
#include "ui/MyViewNumsController.h"
#include "ui/MyViewPBController.h"
#include "ui/MyViewSelectBtnController.h"
#include "ui/MyViewSlideMCs.h"
#include "ui/MyViewTXController.h"

namespace {

using pf::Value;

// Builds one child record for a sprite section. `more` is spliced in before the closing brace, so
// it must begin with a comma. The strings go in unescaped, so a name with a quote or backslash
// would break the JSON.
std::string at(const std::string& type, const std::string& url, const std::string& name, int x, int y,
               const std::string& more = "") {
    return R"({"type": ")" + type + R"(", "url": ")" + url + R"(", "name": ")" + name + R"(", "x": )" +
           std::to_string(x) + R"(, "y": )" + std::to_string(y) +
           R"(, "sx": 1, "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1)" + more + "}";
}
// Every text field shares the link "tx_sym" and differs only in name and place. The size travels
// in the record itself, through the `more` part of at().
std::string text(const std::string& name, int x, int y) {
    return at("text", "tx_sym", name, x, y, R"(, "w": 200, "h": 30, "text": "")");
}

// Holds the bundle "scr", its main sprite on the view and a log that callbacks write to.
// GoogleTest makes a new fixture object for each test, so `log` starts empty and the bundle is
// built afresh every time.
class ScreenBindingTest : public UiFixture {
protected:
    // The base SetUp has to run first, and loadBundle must come before getSprFromSwf, which looks
    // the sprite up by bundle name. A failed ASSERT here keeps the test body from running, so
    // tests may use `screen` unchecked.
    void SetUp() override {
        UiFixture::SetUp();
        pf::test::BundleBuilder b("scr");
        b.picture("img_a", 40, 20, 0xFF0000FF).sectionJson("img", "img_a", "[0, 0]");
        b.picture("img_layer", 10, 10, 0x20FFFFFF).sectionJson("img", "img_layer", "[0, 0]");
        b.picture("img_item", 100, 80, 0xFF808080).sectionJson("img", "img_item", "[0, 0]");
        b.picture("img_bar", 200, 20, 0xFF00FF00).sectionJson("img", "img_bar", "[0, 0]");
        b.picture("img_A_swfscr", 8, 8, 0xFFFFFFFF).sectionJson("img", "img_A_swfscr", "[0, 0]");
        // One picture per digit, img_ANum_0 to img_ANum_9, so the numbers written later (42 and 7)
        // have a picture for each of their digits.
        for (int d = 0; d < 10; ++d) {
            const std::string link = "img_ANum_" + std::to_string(d);
            b.picture(link, 8, 8, 0xFFFFFFFF).sectionJson("img", link, "[0, 0]");
        }
        b.sectionJson("text", "tx_sym", "true");
        b.sectionJson("mc", "mc_btn", UiFixture::imageClip(4));
        // The template for list items: a 100 × 80 background with a button at (50, 50). A tap near
        // the item's top left corner misses the button and counts for the item; one just past (50,
        // 50) hits the button.
        b.sectionJson("spr", "spr_item",
                      "[" + at("img", "img_item", "back", 0, 0) + ", " + at("mc", "mc_btn", "btn_go", 50, 50) + "]");
        // Two buttons 60 px apart. The screen puts this group at (300, 100), so btn_1 starts at
        // (360, 100).
        b.sectionJson("spr", "spr_pick",
                      "[" + at("mc", "mc_btn", "btn_0", 0, 0) + ", " + at("mc", "mc_btn", "btn_1", 60, 0) + "]");
        // A vertical list in a 400 × 300 view: "one2" under "one" gives the row pitch.
        b.sectionJson("spr", "spr_list",
                      "[" + at("img", "img_layer", "_layer", 0, 0, R"(, "sx": 40, "sy": 30)") + ", " +
                          at("spr", "spr_item", "one", 0, 0) + ", " + at("spr", "spr_item", "one2", 0, 100) + "]");
        // Becomes the nested group "combo_box". It has a button and a text of its own, to show
        // which calls on the outer controller reach inside.
        b.sectionJson("spr", "spr_box",
                      "[" + at("mc", "mc_btn", "btn_inner", 0, 0) + ", " + text("tx_inner", 0, 40) + "]");
        // The name prefix of each child decides which control it becomes. "_bg" has none of the
        // bound prefixes and must stay reachable as a plain child. The children lie far enough
        // apart for each tap in the tests to hit one control only.
        b.sectionJson("spr", "spr_screen",
                      "[" + text("tx_title", 0, 0) + ", " + at("mc", "mc_btn", "btn_ok", 300, 20) + ", " +
                          at("spr", "spr_pick", "SBtn_pick", 300, 100) + ", " +
                          at("spr", "spr_list", "slide_list", 700, 0) + ", " +
                          at("img", "img_A_swfscr", "num_score", 0, 300) + ", " +
                          at("img", "img_bar", "pb_load", 0, 400) + ", " +
                          at("spr", "spr_box", "combo_box", 300, 400) + ", " + text("txi_name", 0, 500) + ", " +
                          at("img", "img_item", "_bg", 1100, 500) + "]");
        b.sectionJson("spr", "spr_win", "[" + at("img", "img_item", "back", 0, 0) + ", " + text("tx_info", 0, 0) +
                                            ", " + at("mc", "mc_btn", "btn_exit", 10, 50) + "]");
        // Its only child has no bound prefix, so neither a button nor any other control comes out
        // of it.
        b.sectionJson("spr", "spr_plain", "[" + at("img", "img_item", "back", 0, 0) + "]");
        loadBundle(b);
        screen = std::dynamic_pointer_cast<SwfSprite>(sm().getSprFromSwf("scr", "spr_screen"));
        ASSERT_TRUE(screen);
        view().addChild(screen);
    }
    // FunInit, the loading counter and the text inputs are static state that would leak into the
    // next test. FunInit matters most: one test stores a lambda there that refers to a local
    // variable. All are cleared before the base class takes the environment down.
    void TearDown() override {
        MyCustomWindow::FunInit = Value::null();
        LoadingSmall::removeF();
        MyTextInput::DestroyALL();
        UiFixture::TearDown();
    }
    // Serves callbacks of one or two arguments: an undefined second argument is left out, giving
    // "click:btn_ok" but "select:pick,btn_1". An undefined first argument is still written, as
    // "win:undefined". The lambda holds `this`, so it must not be called after the fixture is
    // gone.
    Value logger(const std::string& what) {
        return Value(pf::Fn::make([this, what](const Value& a, const Value& b) {
            std::string entry = what + ":" + a.toString();
            if (!b.isUndefined()) entry += "," + b.toString();
            log.push_back(entry);
        }));
    }
    // Items from the list's template, each bound and reporting its button by index.
    Value listItems(MyViewAllCompsController& ac, int n) {
        // A missing template is reported with EXPECT and skipped, since ASSERT cannot be used in a
        // function that returns a value. The array is then shorter than `n`.
        std::vector<Value> items;
        for (int i = 0; i < n; ++i) {
            auto one = ac.getSlideDefaultOne(std::nullopt, "list");
            EXPECT_TRUE(one);
            if (!one) continue;
            one->initAC();
            one->setValue("i", Value(i));
            // The callback is handed the item itself and reads "i" back from it at click time, so
            // the index need not be captured from the loop.
            one->Fun_mbcClick = Value(pf::Fn::make([this](const Value& item, const Value& button) {
                auto wrapped = item.asHost<MySlideMC_defaultOne>();
                log.push_back("item" + wrapped->getValue("i").toString() + ":" + button.toString());
            }));
            items.push_back(Value(std::static_pointer_cast<pf::Host>(one)));
        }
        return Value::array(std::move(items));
    }

    std::shared_ptr<SwfSprite> screen;
    std::vector<std::string> log;
};

// Walks one controller through its whole life: binding, callbacks, list, values, busy and
// teardown. The steps build on each other: btn_1 chosen early is still expected under busy, and
// `clicks` is never cleared.
TEST_F(ScreenBindingTest, everyPrefixKindIsBoundAndAnswersRealTouches) {
    auto ac = MyViewAllCompsController::create(screen, false, "scr");
    ASSERT_TRUE(ac->MT && ac->MBC && ac->MSB && ac->MS && ac->MNum && ac->MPB);
    // The one entry is the nested "combo_box". Its btn_inner belongs to that inner controller,
    // which is why the outer Dic_Btn counts btn_ok alone.
    ASSERT_EQ(ac->DicAC.size(), 1u);
    EXPECT_EQ(ac->MBC->Dic_Btn.size(), 1u);
    EXPECT_TRUE(ac->MT->getInput("txi_name"));
    EXPECT_TRUE(ac->getChildByName("_bg"));
    EXPECT_FALSE(ac->getChildByName("nothing"));
    // Callbacks set after construction take effect at once.
    ac->setFun_mbc_click(logger("click"));
    ac->Fun_mbc_down = logger("down");
    ac->setFun_msb_click(logger("select"));
    // Ten px inside btn_ok, which sits at (300, 20). The press is logged before the click.
    tap(310, 30);
    EXPECT_EQ(log, (std::vector<std::string>{"down:btn_ok", "click:btn_ok"}));
    log.clear();
    // The nested group's button reaches the outer click, not the outer press.
    tap(310, 410);
    EXPECT_EQ(log, std::vector<std::string>{"click:btn_inner"});
    log.clear();
    // Group at (300, 100) plus btn_1 at (60, 0) gives (360, 100), so this lands ten px inside
    // btn_1. The callback names the group without its "SBtn_" prefix.
    tap(370, 110);
    EXPECT_EQ(log, std::vector<std::string>{"select:pick,btn_1"});
    EXPECT_EQ(ac->getSBtnNowOn("pick"), Value("btn_1"));
    log.clear();

    // The list: laid out from its samples, items clickable by index and by their own buttons.
    auto list = ac->getSlideOne("slide_list");
    ASSERT_TRUE(list);
    // A bound list stays hidden until addSlideMc has given it items.
    EXPECT_FALSE(list->visible());
    std::vector<int> clicks;
    const Value items = listItems(*ac, 3);
    // The argument array holds the items first and then the callback for item clicks, which gets
    // the index. The list is named here without its prefix, while getSlideOne above was given the
    // full name.
    ASSERT_TRUE(ac->addSlideMc("list", Value::array({items, Value(pf::Fn::make([&clicks](int i) { clicks.push_back(i); }))})));
    EXPECT_FALSE(ac->addSlideMc("missing", Value::array({items})));
    EXPECT_TRUE(list->visible());
    // "one2" lies 100 px under "one" in the samples, so the items land at 0, 100 and 200.
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(items.at(i).asHost<pf::gpu::DisplayObject>()->y(), 100 * i);
    // The list starts at x 700, so this is (10, 110) inside it: item 1, ten px down its background
    // and clear of btn_go.
    tap(710, 110);
    EXPECT_EQ(clicks, std::vector<int>{1});
    // Inside the list this is (60, 260): item 2 at its own (60, 60), which is on btn_go. The
    // button's callback answers in place of the item click, so `clicks` keeps its single entry, as
    // the size check under busy confirms.
    tap(760, 260);
    EXPECT_EQ(log, std::vector<std::string>{"item2:btn_go"});
    log.clear();

    // Numbers, bars and texts by name; "tx_" alone writes every text field, nested too.
    ac->setNum("num_score", Value(42));
    EXPECT_EQ(ac->MNum->getNum("num_score")->NowStr, "42");
    // Accepts a fraction as text: "1/4" reads back as 0.25. The bar answers to "load" as well as
    // to "pb_load". An unknown name reads as -1, which no real ratio can be mistaken for.
    ac->setPBRatio("load", Value("1/4"));
    EXPECT_DOUBLE_EQ(ac->getRatio("pb_load"), 0.25);
    EXPECT_EQ(ac->getRatio("nothing"), -1);
    ac->setText("tx_", Value("hi"));
    EXPECT_EQ(ac->getText("tx_title"), "hi");
    EXPECT_EQ(ac->getText("tx_inner"), "hi");
    ac->setText("tx_title", Value(""));
    EXPECT_EQ(ac->getText("tx_title"), std::nullopt);
    // "_bg" is an image and not a bound clip, so the frame jump reports false.
    EXPECT_FALSE(ac->onGotoAndStopMc("_bg", Value(1)));

    // Busy: no button, select or list answers; numbers still do.
    ac->setBusy(true);
    tap(310, 30);
    tap(310, 410);
    // Aims at btn_0 while btn_1 is selected, so a tap that got through would show both in the log
    // and in the selection checked below.
    tap(310, 110);
    // Aims at item 0; if it got through, `clicks` would grow to two entries. The same tap after
    // the release adds the 0 in {1, 0}.
    tap(710, 10);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(ac->getSBtnNowOn("pick"), Value("btn_1"));
    ac->setNum("num_score", Value(7));
    EXPECT_EQ(ac->MNum->getNum("num_score")->NowStr, "7");
    ac->setBusy(false);
    tap(310, 30);
    tap(710, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"down:btn_ok", "click:btn_ok"}));
    EXPECT_EQ(clicks, (std::vector<int>{1, 0}));

    // Drops every controller but leaves the object usable: later queries give the same answers as
    // for unknown names. The screen sprite is not owned by the binding and stays on the view.
    ac->destroyF();
    EXPECT_FALSE(ac->MBC || ac->MT || ac->MS || ac->MSB || ac->MNum || ac->MPB);
    EXPECT_TRUE(ac->DicAC.empty());
    EXPECT_EQ(ac->getRatio("load"), -1);
    EXPECT_EQ(screen->parent(), &view());
}

// Without controls the controller members stay null, so each call by name has to cope with that:
// reads give nullopt, actions give false, and setText and setBusy simply return. getChildByName
// still works, as "back" is a real child.
TEST_F(ScreenBindingTest, spriteWithoutNamedChildrenBindsNothing) {
    auto plain = std::dynamic_pointer_cast<SwfSprite>(sm().getSprFromSwf("scr", "spr_plain"));
    auto ac = MyViewAllCompsController::create(plain);
    EXPECT_FALSE(ac->MBC || ac->MT || ac->MS || ac->MSB || ac->MNum || ac->MPB);
    EXPECT_EQ(ac->getText("x"), std::nullopt);
    EXPECT_FALSE(ac->addSlideMc("x", Value::array({Value::array({})})));
    EXPECT_FALSE(ac->onGotoAndStopMc("x", Value(1)));
    ac->setText("tx_", Value("a"));
    ac->setBusy(true);
    EXPECT_TRUE(ac->getChildByName("back"));
}

// The list binding's layout read from hand-placed samples.
class ListLayoutTest : public UiFixture {
protected:
    // A sample's name and its position inside the list sprite; bindList gives every sample the
    // same 100 × 80 size.
    struct Sample {
        const char* name;
        double x, y;
    };
    // Builds by hand what a bundle would deliver: a "slide_l" sprite with a "_layer" quad as its
    // view area and the samples as siblings. Children, names and metadata must all be in place
    // before create, which reads the layout from them.
    std::shared_ptr<MyViewSlideMCs> bindList(double lw, double lh, const std::vector<Sample>& samples,
                                             const Value& meta = Value::null()) {
        auto screen = std::make_shared<SwfSprite>();
        auto s = std::make_shared<SwfSprite>();
        s->setName("slide_l");
        s->metaData = meta;
        auto layer = std::make_shared<pf::gpu::Quad>(lw, lh);
        layer->setName("_layer");
        s->addChild(layer);
        for (const Sample& sample : samples) {
            auto one = std::make_shared<SwfSprite>();
            // This is the link that getOneClass_ByName is expected to return for the list.
            one->classLink = "spr_item";
            one->setName(sample.name);
            one->addChild(std::make_shared<pf::gpu::Quad>(100, 80));
            one->setX(sample.x);
            one->setY(sample.y);
            s->addChild(one);
        }
        screen->addChild(s);
        view().addChild(screen);
        return MyViewSlideMCs::create(screen);
    }
    // Item positions after placing `n` items of 100 × 80.
    static std::vector<std::pair<double, double>> place(MyViewSlideMCs& b, int n) {
        // `items` and the list's array refer to the same quads, so the positions set by addSlideMc
        // can be read back through `items` afterwards.
        std::vector<Value> items;
        for (int i = 0; i < n; ++i) items.push_back(Value(std::make_shared<pf::gpu::Quad>(100, 80)));
        const Value list = Value::array(items);
        EXPECT_TRUE(b.addSlideMc("slide_l", Value::array({list})));
        std::vector<std::pair<double, double>> out;
        for (const Value& v : items) out.emplace_back(v.asHost<pf::gpu::DisplayObject>()->x(), v.asHost<pf::gpu::DisplayObject>()->y());
        return out;
    }
};

TEST_F(ListLayoutTest, samplesGiveDirectionPitchesAndItemsPerRow) {
    using P = std::vector<std::pair<double, double>>;
    struct Case {
        double lw, lh;
        std::vector<Sample> samples;
        bool horizontal;
        P placed;
    };
    // In the first case the pitches are 140 - 20 = 120 across and 120 - 20 = 100 down, starting at
    // (20, 20). Columns fall at 20, 140 and 260; a fourth item would span 380 to 480, past the 400
    // px view, so it goes to (20, 120).
    const Case cases[] = {
        // Side by side first, then "one3" off their row and column: vertical rows of 3.
        {400, 600, {{"one", 20, 20}, {"one2", 140, 20}, {"one3", 20, 120}}, false,
         P{{20, 20}, {140, 20}, {260, 20}, {20, 120}}},
        // Side by side in a wide view: one item per column, row pitch 80 plus a tenth.
        {800, 200, {{"one", 0, 0}, {"one2", 120, 0}}, true, P{{0, 0}, {120, 0}, {240, 0}}},
        // One under the other: one item per row.
        {300, 600, {{"one", 0, 0}, {"one2", 0, 100}}, false, P{{0, 0}, {0, 100}, {0, 200}}},
    };
    for (const Case& c : cases) {
        auto b = bindList(c.lw, c.lh, c.samples);
        auto list = b->getSlide("l");
        ASSERT_TRUE(list);
        // The view widths 400, 800 and 300 differ, so printing the width tells which case failed.
        EXPECT_EQ(list->canX, c.horizontal) << c.lw;
        EXPECT_EQ(place(*b, static_cast<int>(c.placed.size())), c.placed) << c.lw;
        EXPECT_EQ(b->getOneClass_ByName("l"), "spr_item");
        b->destroyF();
    }
}

TEST_F(ListLayoutTest, metadataRowsAndVariableHeightItems) {
    // Metadata wins over the samples. Four items per row are placed although the fourth ends at
    // 430 in a 400 px view, and the fifth drops by "h", 90 px, not by the 88 px a tenth over the
    // item height would give. The pitch of 110 across still comes from the samples.
    auto fixed = bindList(400, 600, {{"one", 0, 0}, {"one2", 110, 0}},
                          Value::object({{"每排数量", Value(4)}, {"方向", Value("y")}, {"h", Value(90)}}));
    EXPECT_EQ(place(*fixed, 5), (std::vector<std::pair<double, double>>{{0, 0}, {110, 0}, {220, 0}, {330, 0}, {0, 90}}));
    fixed->destroyF();

    auto tall = bindList(300, 600, {{"one", 0, 0}, {"one2", 0, 100}});
    std::vector<Value> items;
    for (int h : {120, 300, 90}) {
        auto one = MySlideMC_defaultOne::create();
        one->initF(std::make_shared<pf::gpu::Quad>(100, 80));
        // Stands in for the quad's own height of 80. With heights 120, 300 and 90 the rows follow
        // a running sum and not the sample pitch of 100: 0, then 120, then 120 + 300 = 420.
        one->realH = h;
        items.push_back(Value(std::static_pointer_cast<pf::Host>(one)));
    }
    ASSERT_TRUE(tall->addSlideMc("l", Value::array({Value::array(items)})));
    EXPECT_TRUE(tall->getSlide("l")->isDefaultOne);
    EXPECT_EQ(items[1].asHost<pf::gpu::DisplayObject>()->y(), 120);
    EXPECT_EQ(items[2].asHost<pf::gpu::DisplayObject>()->y(), 420);
    // Not an item array: logged, the list still shows.
    EXPECT_TRUE(tall->addSlideMc("l", Value::array({Value(3)})));
    tall->destroyF();
}

// While the window pops in it is busy and drops clicks. Only after that does its button report to
// the callback and close it.
TEST_F(ScreenBindingTest, customWindowClosesOnItsButtonAfterThePopIn) {
    int inits = 0;
    // Static hook shared by all windows; it must have run exactly once by the end of the pop-in.
    // It holds a reference to the local `inits`, so TearDown has to clear it.
    MyCustomWindow::FunInit = Value(pf::Fn::make([&inits](const Value&) { ++inits; }));
    auto window = MyCustomWindow::create("scr", Value("spr_win"), logger("win"), std::string("info"));
    ASSERT_EQ(window->parent(), LayerGpuManager::instance->LayerTop.get());
    ASSERT_TRUE(window->ac && window->ac->MBC);
    EXPECT_EQ(window->ac->getText("tx_info"), "info");
    EXPECT_TRUE(window->busy);
    window->clickF("btn_exit");
    EXPECT_TRUE(log.empty());
    step(10);
    EXPECT_FALSE(window->busy);
    EXPECT_EQ(inits, 1);
    // A raw pointer is enough because the window's controller owns the button, but it must not be
    // used after the tap, which closes the window.
    auto* button = window->ac->MBC->getBtnByName("btn_exit").get();
    // The window's place and scale on screen are its own affair, so the tap point is converted
    // from the button's coordinates instead of being written as fixed numbers.
    const auto where = button->localToGlobal({5, 5});
    tap(where.x, where.y);
    EXPECT_EQ(log, std::vector<std::string>{"win:btn_exit"});
    EXPECT_TRUE(window->isClosed());
    EXPECT_EQ(window->parent(), nullptr);
}

// With no button bound there is no name to report, so the callback gets undefined as its first
// argument, and a tap on the picture itself closes the window.
TEST_F(ScreenBindingTest, customWindowWithoutButtonsClosesOnAnyTap) {
    auto window = MyCustomWindow::create("scr", Value("spr_plain"), logger("win"));
    ASSERT_TRUE(window->ac);
    EXPECT_FALSE(window->ac->MBC);
    step(10);
    // The middle of the 100 × 80 background.
    const auto where = window->sprView->localToGlobal({50, 40});
    tap(where.x, where.y);
    EXPECT_EQ(log, std::vector<std::string>{"win:undefined"});
    EXPECT_TRUE(window->isClosed());
}

TEST_F(ScreenBindingTest, customWindowWhoseBundleArrivesAfterItLeftShowsNothing) {
    LoadingSmall::showF();  // another caller's request
    auto window = MyCustomWindow::create("not_loaded", Value("spr_win"), logger("win"));
    // One request from the call above and one from the window, which is still waiting for its
    // bundle.
    EXPECT_EQ(LoadingSmall::countNum, 2);
    window->removeFromParent();
    // Gives the pending load time to come back to a window that is no longer on stage. It must
    // then neither build its sprite nor call the callback.
    step(30);
    EXPECT_FALSE(window->sprView);
    EXPECT_TRUE(log.empty());
    // Only its own request was taken back.
    EXPECT_EQ(LoadingSmall::countNum, 1);
}

}  // namespace
