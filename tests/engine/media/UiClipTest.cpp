// Resizable UI clips: stage fit, stretch, anchors, centring and followers
// as tables of layout numbers; families; the nine-slice cut and bars.
#include <cmath>

#include <gtest/gtest.h>

#include "../movie/MovieClipFixture.h"
#include "engine/foundation/KSetTimeout.h"
#include "engine/foundation/Util.h"
#include "engine/media/KUI.h"
#include "engine/movie/LayerElements.h"
#include "platform/gpu/TextureValue.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Stage.h"

namespace {

using pf::test::KmcBuilder;

// An 8 × 8 picture drawn at w × h.
KmcBuilder::Key box(const std::string& name, double x, double y, double w, double h,
                    const std::string& picture = "img_a") {
    // The size is stored as a scale of the 8-pixel picture: a width of 200 gives a = 25, a height
    // of 100 gives d = 12.5. The position goes in unscaled.
    return KmcBuilder::key(picture)
        .name(name)
        .set("matrix", pf::Value::object({{"a", w / 8}, {"d", h / 8}, {"tx", x}, {"ty", y}}));
}

// Builds one layout record out of text fields. Records with numeric fields, such as uiType below,
// are written out as objects instead.
pf::Value entry(std::initializer_list<std::pair<const char*, const char*>> fields) {
    pf::Value e = pf::Value::object();
    for (const auto& [k, v] : fields) e.set(k, pf::Value(v));
    return e;
}

class UiClipTest : public MovieClipFixture {
protected:
    void SetUp() override {
        MovieClipFixture::SetUp();
        // The stage values are static and shared by the whole test program, so they are kept
        // before a test replaces them through useStage.
        saved = {Util::stage, Util::stageW, Util::stageH};
        KSetTimeout::getInstance();
    }
    // Util::stage is put back while the test's own stage still exists, so the static pointer is
    // not left on a freed object once the fixture goes.
    void TearDown() override {
        Util::stage = saved.stage;
        Util::stageW = saved.w;
        Util::stageH = saved.h;
        KSetTimeout::dispose();
        MovieClipFixture::TearDown();
    }
    // Util::stage is a raw pointer; the stage member owns the object until the next call or the
    // end of the fixture. Width and height are set apart from the stage and must agree with it.
    void useStage(double w, double h) {
        stage = std::make_shared<pf::gpu::Stage>(w, h);
        Util::stage = stage.get();
        Util::stageW = w;
        Util::stageH = h;
    }
    // The qualified call picks the clip base's lookup whatever KUI declares under that name. The
    // result is dereferenced at once, so the name must be one of the symbol's elements.
    pf::gpu::DisplayObject& child(KUI& ui, const std::string& name) { return *ui.KMovieClip::getChildByName(name); }

    struct {
        pf::gpu::Stage* stage;
        double w, h;
    } saved{};
    std::shared_ptr<pf::gpu::Stage> stage;
};

// The smaller of the two stage ratios wins. For 2200 × 1000 they are 1.71875 and 1.5625, so the
// stage is 2200 / 1.5625 = 1408 units wide and 128 are spare along x. The R anchor takes them
// whole, 1000 + 128 = 1128, and the centred element of width 8 goes to (1408 - 8) / 2 = 700.
TEST_F(UiClipTest, aStageFitSymbolFitsTheStageAndAnchorsTakeTheSpare) {
    KmcBuilder b("ui");
    b.symbol("hud")
        .set("screenW", 1280)
        .set("screenH", 640)
        .set("uiObj", pf::Value::object({{"0", pf::Value::object({{"r", entry({{"p", "R"}})},
                                                                  {"b", entry({{"p", "B"}})},
                                                                  {"c", entry({{"p", "HC"}})}})}}))
        .layer({box("bg", 0, 0, 1280, 640)})
        .layer({box("r", 1000, 10, 8, 8)})
        .layer({box("b", 10, 500, 8, 8)})
        .layer({box("c", 300, 300, 8, 8)});
    pf::Value lib = load(b);
    struct Row {
        double stageW, stageH;
        double scale;
        char axis;
        double spare, rX, bY, cX;
    };
    // The library scale is the stage height over the design height (1.5625
    // here); the fit makes up the rest of the total scale.
    const Row rows[] = {
        {2200, 1000, 1.5625, 'x', 128, 1128, 500, 700},
        {1800, 1000, 1.40625, 'y', 1000 / 1.40625 - 640, 1000, 500 + (1000 / 1.40625 - 640), 636},
        {2000, 1000, 1.5625, 'y', 0, 1000, 500, 636},
    };
    for (const Row& row : rows) {
        // The stage is set before the clip is made, because the fit is checked straight after
        // create, with no resize in between. Hence also a new clip for each row.
        useStage(row.stageW, row.stageH);
        auto ui = KUI::create(lib, "hud", false);
        EXPECT_DOUBLE_EQ(ui->getLibScale(), 1000.0 / 640);
        // The design width at library scale, 1280 × 1.5625 = 2000, whatever the stage width of the
        // row.
        EXPECT_EQ(ui->getScreenW(), 2000);
        // The clip's own scale holds just the remainder: 1 in the first row, 0.9 in the second,
        // where 1.5625 × 0.9 = 1.40625.
        EXPECT_DOUBLE_EQ(ui->getLibScale() * ui->scale(), row.scale) << row.stageW;
        // At 2000 × 1000 both ratios are equal; the tie is reported as axis y with a spare of 0.
        EXPECT_EQ(ui->spareAxis, row.axis) << row.stageW;
        EXPECT_NEAR(ui->spare, row.spare, 1e-9) << row.stageW;
        EXPECT_NEAR(child(*ui, "r").x(), row.rX, 1e-9) << row.stageW;
        EXPECT_NEAR(child(*ui, "b").y(), row.bY, 1e-9) << row.stageW;
        EXPECT_EQ(child(*ui, "c").x(), row.cX) << row.stageW;
        EXPECT_EQ(ui->width(), row.stageW);
        ui->dispose();
    }
}

// Here R and B multiply the position by the growth ratio instead of adding the spare: at width 300
// close goes from 180 to 270, not to 280. HC centres by the element's width, (300 - 40) / 2 = 130.
// The entry keyed "2" reaches the element byIndex by its layer number, counted from 0. The codes
// "CH" and "stretchw" match nothing, so noCentre and lower stay as they are.
TEST_F(UiClipTest, stretchAnchorsCentresAndFollowersAtANewSize) {
    KmcBuilder b("ui");
    pf::Value layout = pf::Value::object({
        {"bg", entry({{"type", "stretchWH"}})},
        {"close", entry({{"p", "R"}})},
        {"foot", entry({{"p", "B"}})},
        {"mid", entry({{"p", "HC"}})},
        {"noCentre", entry({{"p", "CH"}})},
        {"lower", entry({{"type", "stretchw"}})},
        {"label", entry({{"p", "R"}, {"uitype", "stretchW"}, {"follow", "bg"}})},
        {"2", entry({{"p", "RB"}})},
    });
    b.symbol("panel")
        .set("uiObj", pf::Value::object({{"0", layout}}))
        .layer({box("bg", 0, 0, 200, 100)})
        .layer({box("close", 180, 0, 16, 16)})
        .layer({box("byIndex", 100, 60, 8, 8)})
        .layer({box("foot", 0, 90, 40, 8)})
        .layer({box("mid", 0, 40, 40, 8)})
        .layer({box("noCentre", 5, 5, 40, 8)})
        .layer({box("lower", 5, 20, 40, 8)})
        .layer({box("label", 10, 30, 50, 10)});
    auto ui = KUI::create(load(b), "panel");
    // The ratios fw and fh are taken against this source size, so it must stay 200 × 100 through
    // all later resizing.
    EXPECT_EQ(ui->srcW, 200);
    EXPECT_EQ(ui->srcH, 100);
    struct Row {
        double w, h;
        double bgW, bgH, closeX, footY, midX, indexX, indexY, labelX, labelW;
    };
    const Row rows[] = {
        // fw = fh = 1.5; the follower moves and grows by bg's growth.
        {300, 150, 300, 150, 270, 135, 130, 150, 90, 110, 150},
        {170, 80, 170, 80, 153, 72, 65, 85, 48, -20, 20},
        {200, 100, 200, 100, 180, 90, 80, 100, 60, 10, 50},
    };
    // The second round starts from the sizes the first one left behind. Equal results show that
    // the layout is worked out from the source values and does not add up over resizes.
    for (int twice = 0; twice < 2; ++twice) {
        for (const Row& r : rows) {
            ui->setWidth(r.w);
            ui->setHeight(r.h);
            EXPECT_EQ(ui->width(), r.w);
            EXPECT_EQ(child(*ui, "bg").width(), r.bgW) << r.w;
            EXPECT_EQ(child(*ui, "bg").height(), r.bgH) << r.w;
            EXPECT_EQ(child(*ui, "close").x(), r.closeX) << r.w;
            EXPECT_EQ(child(*ui, "foot").y(), r.footY) << r.w;
            EXPECT_EQ(child(*ui, "mid").x(), r.midX) << r.w;
            EXPECT_EQ(child(*ui, "byIndex").x(), r.indexX) << r.w;
            EXPECT_EQ(child(*ui, "byIndex").y(), r.indexY) << r.w;
            // A follower ignores the ratio: bg grows by 300 - 200 = 100, so label moves from 10 to
            // 110 and widens from 50 to 150. At 170 bg shrinks by 30, which takes label to -20 and
            // 20.
            EXPECT_EQ(child(*ui, "label").x(), r.labelX) << r.w;
            EXPECT_EQ(child(*ui, "label").width(), r.labelW) << r.w;
            EXPECT_EQ(child(*ui, "noCentre").x(), 5);
            EXPECT_EQ(child(*ui, "lower").width(), 40);
        }
    }
    // A matrix of scale 2 × 1 makes it twice as wide, laid out at that size.
    ui->transformationMatrix(pf::gpu::Matrix{2, 0, 0, 1, 7, 9});
    EXPECT_EQ(ui->width(), 400);
    EXPECT_EQ(ui->height(), 100);
    EXPECT_EQ(ui->x(), 7);
    // The matrix's scale went into the width, so it must not remain as scaleX too, or the children
    // would be widened twice.
    EXPECT_EQ(ui->scaleX(), 1);
    EXPECT_EQ(child(*ui, "bg").width(), 400);
}

// The resize writes into the area records of the library, which outlive the clip. At 400 × 300 the
// hit area goes to 150 × 2 = 300 and 80 × 3 = 240; a second clip starting from the written 300
// would arrive at 600, so the loaded value is kept in srcX.
TEST_F(UiClipTest, areaRecordsTakeTheLayoutAndEveryNewUiStartsFromTheLoadedValues) {
    KmcBuilder b("ui");
    b.symbol("win").layer({box("bg", 0, 0, 200, 100)}).area(0, "hit", 150, 80, 40, 20).area(0, "plain", 1, 2, 3, 4);
    pf::Value lib = load(b);
    pf::Value hit = lib["mcObjs"]["win"]["areaObject"]["0"].asArray()->get(0);
    // The value shares its object with the library, so the anchor set here is what create finds in
    // the area list.
    hit.set("p", pf::Value("RB"));
    for (int i = 0; i < 2; ++i) {
        auto ui = KUI::create(lib, "win");
        ui->setWidth(400);
        ui->setHeight(300);
        EXPECT_EQ(hit["x"].toNumber(), 300);
        EXPECT_EQ(hit["y"].toNumber(), 240);
        EXPECT_EQ(hit["srcX"].toNumber(), 150);
        EXPECT_EQ(hit["name"].toString(), "hit");
        // The second record has no anchor and keeps its loaded x.
        EXPECT_EQ(lib["mcObjs"]["win"]["areaObject"]["0"].asArray()->get(1)["x"].toNumber(), 1);
        ui->dispose();
    }
}

TEST_F(UiClipTest, followChainsOfAnyLengthStopAtACycle) {
    KmcBuilder b("ui");
    pf::Value layout = pf::Value::object({
        {"bg", entry({{"type", "stretchW"}})},
        {"a", entry({{"p", "R"}, {"follow", "bg"}})},
        {"b", entry({{"p", "R"}, {"follow", "a"}})},
        // c and d follow each other.
        {"c", entry({{"p", "R"}, {"follow", "d"}})},
        {"d", entry({{"p", "R"}, {"follow", "c"}})},
    });
    b.symbol("chain")
        .set("uiObj", pf::Value::object({{"0", layout}}))
        .layer({box("bg", 0, 0, 100, 50)})
        .layer({box("a", 60, 0, 8, 8)})
        .layer({box("b", 70, 0, 8, 8)})
        .layer({box("c", 10, 10, 8, 8)})
        .layer({box("d", 20, 10, 8, 8)});
    auto ui = KUI::create(load(b), "chain");
    ui->setWidth(140);
    EXPECT_EQ(child(*ui, "a").x(), 100);
    EXPECT_EQ(child(*ui, "b").x(), 110);
    EXPECT_TRUE(std::isfinite(child(*ui, "c").x()));
    EXPECT_TRUE(std::isfinite(child(*ui, "d").x()));
}

// The top and bottom parts are 4 high each and fill the source height of 8, so the middle has no
// share of its own to scale from.
TEST_F(UiClipTest, aBarWhoseFixedPartsFillItStretchesItsMiddleToZero) {
    KmcBuilder b("ui");
    pf::Value layout = pf::Value::object({
        {"uiType", pf::Value::object({{"type", 3}, {"pType", 1}})},
        {"1", entry({{"type", "stretchH"}})},
        {"2", entry({{"p", "B"}})},
    });
    b.symbol("bar")
        .set("uiObj", pf::Value::object({{"0", layout}}))
        .layer({box("top", 0, 0, 8, 4)})
        .layer({box("middle", 8, 0, 8, 8)})
        .layer({box("bottom", 16, 4, 8, 4)});
    auto ui = KUI::create(load(b), "bar");
    // The record's type 3 with pType 1 ends up as u_type 2 on the clip.
    EXPECT_EQ(ui->u_type, 2);
    EXPECT_EQ(ui->cutH, ui->srcH);
    // (h - cutH) / 0 is infinite or NaN; its integer cut is 0.
    for (double h : {8.0, 20.0}) {
        ui->setHeight(h);
        EXPECT_EQ(child(*ui, "middle").height(), 0) << h;
        EXPECT_EQ(child(*ui, "bottom").y(), 0) << h;
    }
}

// Builds a symbol of one picture with cut lines and a texture of a chosen size, and reaches the
// resulting pieces through yxArr, whose first index is the column and second the row.
class NineSliceTest : public UiClipTest {
protected:
    std::shared_ptr<KUI> make(const pf::Value& cutX, const pf::Value& cutY, double w = 100, double h = 60) {
        KmcBuilder b("ui");
        b.symbol("frame")
            .set("uiObj9", pf::Value::object({{"cutX", cutX}, {"cutY", cutY}}))
            .layer({KmcBuilder::key("img_big").name("pic").set("matrix", pf::Value::object({{"tx", 5}, {"ty", 5}}))});
        pf::Value lib = load(b);
        // The texture entry is put in after loading and before create, so that the pieces are cut
        // from a picture of exactly w × h.
        lib["ts"].set("img_big", pf::Value::object({{"t", TextureValue::wrap(std::make_shared<pf::gpu::ConcreteTexture>(
                                                               static_cast<int>(w), static_cast<int>(h)))}}));
        return KUI::create(lib, "frame");
    }
    static pf::Value list(std::initializer_list<double> v) {
        pf::Value a = pf::Value::array();
        for (double x : v) a.asArray()->push(x);
        return a;
    }
};

// The cuts are given out of order, 70 before 30, and still yield columns of 30, 40 and 30 from a
// width of 100. The picture lies at (5, 5), yet the pieces start at 0.
TEST_F(NineSliceTest, theCutMakesNinePiecesFromTheOriginAndKeepsTheSourceForTheClipBase) {
    auto ui = make(list({70, 30}), list({20, 40}));
    ASSERT_EQ(ui->ro9Type, 1);
    ASSERT_EQ(ui->yxArr.size(), 3u);
    const double widths[] = {30, 40, 30};
    const double xs[] = {0, 30, 70};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(ui->yxArr[c][r]->width(), widths[c]);
            EXPECT_EQ(ui->yxArr[c][r]->height(), 20);
            EXPECT_EQ(ui->yxArr[c][r]->x(), xs[c]);
            EXPECT_EQ(ui->yxArr[c][r]->y(), 20 * r);
        }
    }
    // Nine children and no tenth: the picture the pieces were cut from is not among them.
    EXPECT_EQ(ui->numChildren(), 9);
    // The picture cut from stays the clip base's element: hidden, not freed.
    const auto& source = ui->layerObj().at(0).img;
    ASSERT_TRUE(source);
    EXPECT_FALSE(source->isDisposed());
    EXPECT_FALSE(source->visible());
    EXPECT_EQ(source->parent(), nullptr);
}

// The outer columns keep their 30 each. At 160 the centre gets 160 - 60 = 100. At 60 nothing is
// left for it: it stays drawn at 20, half of the 40 cut for it, behind a mask 3 wide. At 80 the
// rest is exactly 20, and no mask is needed.
TEST_F(NineSliceTest, theMiddleStretchesAndBelowItsShareIsClipped) {
    auto ui = make(list({30, 70}), list({20, 40}));
    struct Row {
        double w;
        double rightX, centreW;
        bool masked;
        double maskW;
    };
    // The narrow row stands before the last one, so the mask it sets must also be taken off again.
    for (const Row& r : {Row{160, 130, 100, false, 0}, Row{60, 30, 20, true, 3}, Row{80, 50, 20, false, 0}}) {
        ui->setWidth(r.w);
        EXPECT_EQ(ui->yxArr[2][0]->x(), r.rightX) << r.w;
        EXPECT_EQ(ui->yxArr[1][1]->width(), r.centreW) << r.w;
        EXPECT_EQ(ui->yxArr[0][1]->height(), 20) << r.w;
        EXPECT_EQ(ui->yxArr[1][1]->mask() != nullptr, r.masked) << r.w;
        if (r.masked) {
            EXPECT_EQ(ui->yxArr[1][1]->mask()->width(), r.maskW);
        }
    }
    EXPECT_EQ(ui->srcWNum, 20);
    // Disposing has to empty the store of masks as well, not just drop the pieces.
    ui->dispose();
    EXPECT_TRUE(ui->maskCatch().empty());
}

// No cuts in x and two in y make a bar with parts 10, 40 and 10 high. At 45 the middle has 45 - 20
// = 25 to show and is drawn at its full 40 under a clip; at 80 it stretches to 60; at 20 nothing
// is left and it is hidden.
TEST_F(NineSliceTest, barsStretchOrClipTheirMiddleAndOddCutsNeverResize) {
    auto bar = make(pf::Value::array(), list({10, 50}));
    ASSERT_EQ(bar->ro9Type, 2);
    struct Row {
        double h;
        bool shown;
        double shows, drawn;
    };
    for (const Row& r : {Row{45, true, 25, 40}, Row{80, true, 60, 60}, Row{20, false, 0, 0}}) {
        bar->setHeight(r.h);
        auto wrapper = std::dynamic_pointer_cast<ResizeUISprite>(bar->yxArr[0][1]);
        ASSERT_TRUE(wrapper);
        EXPECT_EQ(wrapper->visible(), r.shown) << r.h;
        // The sizes of a hidden middle are not laid down, so they go unchecked.
        if (!r.shown) continue;
        EXPECT_EQ(wrapper->height(), r.shows);
        EXPECT_EQ(wrapper->d->height(), r.drawn);
        // A clip rectangle is expected just where less is shown than drawn, so growing from 45 to
        // 80 must remove it.
        EXPECT_EQ(wrapper->clipRect().has_value(), r.shows < r.drawn);
    }
    // One cut per axis gives four pieces and type 0, which has no middle to stretch: at width 300
    // the right column stays at its cut, 50.
    auto four = make(list({50}), list({30}));
    EXPECT_EQ(four->ro9Type, 0);
    EXPECT_EQ(four->numChildren(), 4);
    four->setWidth(300);
    EXPECT_EQ(four->yxArr[1][0]->x(), 50);
}

}  // namespace
