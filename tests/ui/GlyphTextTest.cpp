// The glyph-cache text field on the headless GPU layer: glyphs shared
// between fields, layout (wrapping, cutting, alignment), the atlases'
// packing and sizes, the restore after a lost context with pixels read
// back, and a glyph too large for any atlas.
#include "UiFixture.h"
#include "core/GpuRuntimeLayer.h"
#include "core/MySceneManager.h"
#include "platform/dyn/TextEncoding.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/GpuRuntime.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "ui/MyRenderTexture.h"
#include "ui/MyTextfield.h"

namespace {

// White text matters to the pixel checks: brightIn looks at the green channel, so a colour with
// little green would count as nothing drawn.
pf::gpu::TextFormat format(double size, std::string align = "left") {
    pf::gpu::TextFormat f;
    f.size = size;
    f.color = 0xFFFFFF;
    f.horizontalAlign = std::move(align);
    return f;
}

// Fixture for text fields whose glyph cache, atlases and settings are static and so shared by all
// fields. TearDown puts them back before the base fixture goes, or one test's glyphs and atlas
// size would leak into the next.
class GlyphTextTest : public UiFixture {
protected:
    void TearDown() override {
        MyTextfield::destroyAll();
        MyTextfield::isBitmapFont = nullptr;
        MyTextfield::atlasSize = MyTextfield::kAtlasSize;
        UiFixture::TearDown();
    }
    std::shared_ptr<MyTextfield> field(const std::string& text, double size = 30, int w = 400, int h = 100,
                                       std::string align = "left") {
        auto f = MyTextfield::create(w, h, text, format(size, std::move(align)));
        view().addChild(f);
        return f;
    }
    // Valid only while Config::NowGpu holds a GpuRuntimeLayer, since the result of the cast is
    // used directly.
    pf::gpu::GpuRuntime& gpu() { return dynamic_cast<GpuRuntimeLayer*>(Config::NowGpu.get())->gpu(); }
    // Bright pixels within a stage rectangle.
    int brightIn(int x0, int y0, int x1, int y1) {
        // Draws the stage to a bitmap and counts pixels whose green value is above 160, which
        // leaves out the faint edges of smoothed glyphs. The right and bottom limits are
        // exclusive.
        auto bmp = gpu().drawToBitmap();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (((bmp->getPixel32(x, y) >> 8) & 0xFF) > 160) ++n;
        return n;
    }
};

TEST_F(GlyphTextTest, fieldsShareGlyphsAndAnUnchangedTextCostsNothing) {
    auto a = field("123");
    auto b = field("123");
    // The two fields show six glyphs between them, but the cache holds one entry each for 1, 2 and
    // 3.
    EXPECT_EQ(MyTextfield::glyphCount(), 3u);
    EXPECT_EQ(MyTextfield::atlases().size(), 1u);
    EXPECT_EQ(a->glyphImages.size(), 3u);
    const auto layouts = MyTextfield::layoutCount();
    a->setText("123");
    EXPECT_EQ(MyTextfield::layoutCount(), layouts);
    a->setText("321");
    // A changed text costs one layout, yet "321" uses the same three characters, so the glyph
    // count stays at 3.
    EXPECT_EQ(MyTextfield::layoutCount(), layouts + 1);
    EXPECT_EQ(MyTextfield::glyphCount(), 3u);
    EXPECT_GT(brightIn(0, 0, 200, 60), 30);
}

TEST_F(GlyphTextTest, layoutWrapsCutsAndAlignsByTheLastLine) {
    // Eight letters of size 30 are far wider than the 60 pixel box. With auto-scale left on they
    // stay on one line, and their common y serves below as the height of a first line.
    auto wide = field("WWWWWWWW", 30, 60, 200);
    const double y0 = wide->glyphImages[0]->y();
    for (auto& g : wide->glyphImages) EXPECT_DOUBLE_EQ(g->y(), y0);  // auto-scale: one line

    auto wrapped = MyTextfield::create(60, 200, "", format(30, "center"));
    view().addChild(wrapped);
    // Auto-scale is turned off while the field is still empty, so that the text set next is
    // wrapped and not kept on one line.
    wrapped->setAutoScale(false);
    wrapped->setText("WWWWWWWW");
    ASSERT_GE(wrapped->glyphImages.size(), 3u);
    // Becomes the index of the first glyph below the first line, which is also the number of
    // glyphs that the first line holds. The cutting check at the end relies on that count.
    std::size_t second = 0;
    while (second < wrapped->glyphImages.size() && wrapped->glyphImages[second]->y() == y0) ++second;
    ASSERT_LT(second, wrapped->glyphImages.size());
    EXPECT_DOUBLE_EQ(wrapped->glyphImages[second]->x(), 0);
    // The line advance is the font size plus 2, so here the second line stands 32 pixels below the
    // first.
    EXPECT_DOUBLE_EQ(wrapped->glyphImages[second]->y(), y0 + 30 + 2);
    // Centring moves the whole glyph layer and not the single glyphs, which is why the second line
    // still starts at x 0 within it. With a nowWidth of 40 the layer would stand at (60 - 40) / 2
    // = 10.
    EXPECT_DOUBLE_EQ(wrapped->glyphLayer->x(), (60 - wrapped->nowWidth) / 2);

    wrapped->setWordWrap(false);
    // Nine letters instead of eight: setting an unchanged text does no layout, so the new wrap
    // setting would not show. Without wrapping, the text is cut to what one line holds.
    wrapped->setText("WWWWWWWWW");
    EXPECT_EQ(wrapped->glyphImages.size(), second);
}

TEST_F(GlyphTextTest, atlasSizesAndNamesAndAFullPackerOpensTheNextAtlas) {
    struct Case {
        int w, h, aw, ah;
    };
    // Sides go up to the next power of two, 2049 to 4096 and 10 to 16, with a ceiling of 4096 for
    // 5000 and a floor of 2 for a side of 1.
    for (const Case c : {Case{2049, 10, 4096, 16}, Case{5000, 5000, 4096, 4096}, Case{1, 3, 2, 4}}) {
        MyRenderTexture atlas(c.w, c.h);
        EXPECT_EQ(atlas.atlasWidth(), c.aw);
        EXPECT_EQ(atlas.atlasHeight(), c.ah);
        atlas.destroyF();
    }
    // An 8 pixel side has room for two 3 pixel quads, so four fill the atlas. The fifth is refused
    // with false and its name is not kept.
    auto small = std::make_shared<MyRenderTexture>(8, 8);
    pf::gpu::Quad q(3, 3);
    EXPECT_TRUE(small->addTextureFromDisplayobject("b", q));
    EXPECT_TRUE(small->addTextureFromDisplayobject("C", q));
    EXPECT_TRUE(small->addTextureFromDisplayobject("a", q));
    EXPECT_TRUE(small->addTextureFromDisplayobject("a2", q));
    EXPECT_FALSE(small->addTextureFromDisplayobject("full", q));
    // The order ignores case: plain byte order would put "C" before "a".
    EXPECT_EQ(small->getNames(""), (std::vector<std::string>{"a", "a2", "b", "C"}));
    EXPECT_EQ(small->getTexture("b")->width(), 3);
    EXPECT_EQ(small->getTexture("none"), nullptr);
    small->destroyF();

    // Glyphs fill one atlas; the next new glyph opens a second, and later
    // ones go on filling the second.
    MyTextfield::atlasSize = 256;
    std::string many;
    // Consecutive code points give 24 different characters, so none of them can share a glyph. At
    // about 60 pixels a side, a 256 pixel atlas takes roughly 4 x 4 = 16 of them.
    for (char32_t c = U'一'; c < U'一' + 24; ++c) pf::TextEncoding::appendUtf8(many, c);
    auto f = field(many, 60, 4000, 4000);
    ASSERT_GE(MyTextfield::atlases().size(), 2u);
    EXPECT_GT(MyTextfield::atlases()[1]->getNames().size(), 1u);
    std::size_t stored = 0;
    for (const auto& atlas : MyTextfield::atlases()) stored += atlas->getNames().size();
    // The names in the atlases add up to exactly 24, so no glyph was stored twice when the second
    // atlas opened.
    EXPECT_EQ(stored, 24u);
}

TEST_F(GlyphTextTest, lostContextRebuildsTheAtlasesAndEveryFieldShowsItsTextAgain) {
    auto f = field("88", 40);
    ASSERT_GT(brightIn(0, 0, 100, 60), 30);
    // Kept from before the loss to show that the atlas is a new object, not the old one filled
    // again.
    const auto before = MyTextfield::atlases().front();
    gpu().simulateContextLoss();
    // The rebuild happens on the frame loop, so the atlases and pixels are checked only after
    // these frames have run.
    step(2);
    ASSERT_EQ(MyTextfield::atlases().size(), 1u);
    EXPECT_NE(MyTextfield::atlases().front(), before);
    EXPECT_EQ(f->glyphImages.size(), 2u);
    EXPECT_GT(brightIn(0, 0, 100, 60), 30);
    EXPECT_EQ(MySceneManager::getControllMess().find(MyTextfield::kRestoreNote), std::string::npos);
}

TEST_F(GlyphTextTest, glyphTooLargeForAnyAtlasIsDrawnAloneWithoutNewAtlases) {
    MyTextfield::atlasSize = 128;
    auto f = field("a", 200, 3000, 3000);
    EXPECT_EQ(MyTextfield::atlases().size(), 1u);
    EXPECT_EQ(f->glyphImages.size(), 1u);
    // Changing the text there and back lays the large glyph out again each time, which would show
    // an atlas being opened or a glyph being cached on each attempt.
    f->setText("aa");
    f->setText("a");
    EXPECT_EQ(f->glyphImages.size(), 1u);
    EXPECT_EQ(MyTextfield::atlases().size(), 1u);
    EXPECT_EQ(MyTextfield::glyphCount(), 0u);
    EXPECT_TRUE(MyTextfield::atlases().front()->isEmpty());
    // The glyph is in no atlas and not in the cache, so only the drawn pixels show that the field
    // still displays it.
    EXPECT_GT(brightIn(0, 0, 300, 300), 100);
}

TEST_F(GlyphTextTest, bitmapFontLiftsLettersAndNarrowsTheirAdvance) {
    MyTextfield::isBitmapFont = [](const std::string&) { return true; };
    auto plain = field("ag%");
    const auto& images = plain->glyphImages;
    ASSERT_EQ(images.size(), 3u);
    const double aHeight = images[0]->height();
    // Letters stand on a line at the font size, 30, and "a" is lifted 5 more: an image 20 high
    // would sit at y 5. The "g" below gets no lift and would sit at 10.
    EXPECT_DOUBLE_EQ(images[0]->y(), 30 - (aHeight + 5));
    EXPECT_DOUBLE_EQ(images[1]->y(), 30 - images[1]->height());
    // The advance is nine tenths of the glyph's width, so after a glyph 20 wide the next one
    // starts at 18.
    EXPECT_NEAR(images[1]->x(), images[0]->width() * 0.9, 1e-9);
    EXPECT_NEAR(images[2]->x() - images[1]->x(), images[1]->width() * 0.9, 1e-9);
}

}  // namespace
