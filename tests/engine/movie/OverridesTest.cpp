// Appearance overrides of one clip: which colour and blend mode an image
// shows when several overrides meet, link colour rules, hidden images,
// relinks, link visibility and scale, group filters, labels and merges.
#include <gtest/gtest.h>

#include "MovieClipFixture.h"
#include "engine/movie/LayerElements.h"
#include "engine/movie/MovieTextures.h"
#include "platform/gpu/TextureValue.h"
#include "platform/dyn/Array.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/ConcreteTexture.h"

namespace {

using pf::test::KmcBuilder;

class OverridesTest : public MovieClipFixture {
protected:
    void stopAt(KMovieClip& clip, int frame) {
        runtime.advance(1);
        clip.gotoAndStop(frame);
    }
    // img_a and img_b are cut from one atlas of the texture group "武器".
    void weaponGroup(const pf::Value& lib) {
        pf::Value atlas = TextureValue::wrap(std::make_shared<pf::gpu::ConcreteTexture>(16, 16));
        for (const char* name : {"img_a", "img_b"}) lib.get("ts").get(name).set("src_t", atlas);
        lib.set("imgArr", pf::Value::array({pf::Value::object({{"t", atlas}, {"groupName", "武器"}})}));
    }
    static std::uint32_t colorOf(const KMovieClip& clip, int layer) { return clip.layerObj()[layer].img->color(); }
    static std::string blendOf(const KMovieClip& clip, int layer) { return clip.layerObj()[layer].img->blendMode(); }
};

TEST_F(OverridesTest, colourAndBlendPrecedenceOnAComposedImage) {
    struct Row {
        const char* what;
        bool tint, rule, group, element;
        std::uint32_t color;
        std::string blend;
    };
    for (const Row& r : {
             Row{"nothing", false, false, false, false, 0xFFFFFF, "auto"},
             Row{"tint", true, false, false, false, 0x112233, "auto"},
             Row{"a link colour rule over the tint", true, true, false, false, 0x00FF00, "add"},
             Row{"a group property over the rule", true, true, true, false, 0x0000FF, "multiply"},
             Row{"the frame element's colour over all", true, true, true, true, 0xABCDEF, "screen"},
         }) {
        KmcBuilder b("lib");
        KmcBuilder::Key second = KmcBuilder::key("img_a");
        if (r.element) second.set("color", 0xABCDEF).set("blendMode", "screen");
        b.symbol("root").frames(2).layer({KmcBuilder::key("img_a"), second});
        pf::Value lib = load(b);
        weaponGroup(lib);
        auto clip = KMovieClip::create(lib);
        if (r.tint) clip->color(0x112233);
        if (r.rule) clip->setImageColor("img", 0x00FF00, std::string("add"));
        if (r.group) clip->setImgGroupProperty("武器", 0x0000FF, 0.5, std::string("multiply"));
        // The next frame composes the layer again with every override.
        stopAt(*clip, 1);
        EXPECT_EQ(colorOf(*clip, 0), r.color) << r.what;
        EXPECT_EQ(blendOf(*clip, 0), r.blend) << r.what;
        // The frame alpha replaces a group alpha.
        EXPECT_EQ(clip->layerObj()[0].img->alpha(), 1) << r.what;
        clip->dispose();
    }
}

TEST_F(OverridesTest, linkColourRulesContainMatchLastAppendedWinsAndRestore) {
    KmcBuilder b("lib");
    b.symbol("inner").frames(1).layer({KmcBuilder::key("img_c")});
    b.symbol("root").frames(2).layer({KmcBuilder::key("img_a").span(1)}).layer({KmcBuilder::key("inner").span(1)});
    auto clip = KMovieClip::create(load(b));
    auto inner = clip->layerObj()[1].mc;
    ASSERT_TRUE(inner);
    // An empty name is contained in every link name, child clips included.
    pf::Value before = clip->setImageColorByStr("|FF0000");
    EXPECT_EQ(before.get("col").toNumber(), 0xFFFFFF);
    EXPECT_EQ(colorOf(*clip, 0), 0xFF0000u);
    EXPECT_EQ(colorOf(*inner, 0), 0xFF0000u);
    // Two rules that both match: the later appended wins, and setting the
    // earlier again does not move it ahead.
    clip->setImageColor("img_", 0x00FF00);
    EXPECT_EQ(colorOf(*clip, 0), 0x00FF00u);
    clip->setImageColorByStr("|0000FF");
    EXPECT_EQ(colorOf(*clip, 0), 0x00FF00u);
    // A single field or a colour that is not hexadecimal sets white.
    clip->setImageColorByStr("img_");
    EXPECT_EQ(clip->getImgLinkColor("img_"), 0xFFFFFF);
    clip->setImageColorByStr("img_|zz|add");
    EXPECT_EQ(colorOf(*clip, 0), 0xFFFFFFu);
    // The returned record restores the earlier colour.
    pf::Value held = clip->setImageColor("img_a", 0x123456);
    EXPECT_EQ(colorOf(*clip, 0), 0x123456u);
    clip->setImageColor("img_a", held.get("col").toNumber());
    EXPECT_EQ(colorOf(*clip, 0), 0xFFFFFFu);
    EXPECT_EQ(blendOf(*clip, 0), "auto");
    // Same colour with another blend leaves the blend mode as it was.
    clip->setImageColor("img_a", 0xFFFFFF, std::string("add"));
    EXPECT_EQ(blendOf(*clip, 0), "auto");
    EXPECT_EQ(clip->getImageColor("img_a").get("bm").toString(), "add");
}

TEST_F(OverridesTest, hiddenImagesRelinksVisibilityAndScaleByLinkReachLaterFrames) {
    KmcBuilder b("lib");
    b.symbol("root").frames(3).layer(
        {KmcBuilder::key("img_a"), KmcBuilder::key("img_a").at(1, 0), KmcBuilder::key("img_a").at(2, 0)});
    pf::Value lib = load(b);
    auto clip = KMovieClip::create(lib);
    auto img = clip->layerObj()[0].img;
    clip->hiddenImg("");
    EXPECT_FALSE(img->visible());
    stopAt(*clip, 1);
    EXPECT_FALSE(img->visible());
    clip->removeHiddenImg("");
    EXPECT_TRUE(img->visible());

    auto textureB = MovieTextures::get(lib, "img_b");
    clip->replaceLinkDisplay("img_a", "img_b");
    EXPECT_EQ(img->texture(), textureB);
    stopAt(*clip, 2);
    EXPECT_EQ(img->texture(), textureB);
    EXPECT_EQ(img->displaySrcLibName(), "img_a");
    clip->replaceLinkDisplay("img_a", "img_a");
    EXPECT_NE(img->texture(), textureB);

    clip->visibleLinkDisplay("img_a", false);
    EXPECT_FALSE(img->visible());
    clip->visibleLinkDisplay("img_a", true);
    EXPECT_TRUE(img->visible());
    stopAt(*clip, 0);
    EXPECT_TRUE(img->visible());

    clip->scaleLinkDisplay("img_a", 2, 0);
    clip->scaleLinkDisplay("img_a", 2, 0);
    EXPECT_EQ(img->scaleX(), 4);
    clip->scaleLinkDisplay("img_a", 1, 0);
    EXPECT_EQ(img->scaleX(), 4);
    stopAt(*clip, 1);
    EXPECT_EQ(img->scaleX(), 1);

    clip->allVisible(false);
    EXPECT_FALSE(clip->visible());
    EXPECT_FALSE(img->visible());
    clip->allVisible(true);
    EXPECT_TRUE(img->visible());
}

// A clip with no image override places the images of changed layers
// without looking at its override tables; an override set on the parent,
// before or after a nested clip exists, still reaches the images the nested
// clip makes on its later frames.
TEST_F(OverridesTest, overridesHandedToANestedClipReachImagesOfItsLaterFrames) {
    struct Row {
        const char* what;
        bool colour;      // a link colour rule, else a hidden link
        bool beforeMade;  // set before the nested clip is made
    };
    for (const Row& r : {
             Row{"colour rule set before the nested clip is made", true, true},
             Row{"colour rule set while it is shown", true, false},
             Row{"hidden link set before the nested clip is made", false, true},
             Row{"hidden link set while it is shown", false, false},
         }) {
        KmcBuilder b("lib");
        // The nested clip's second frame shows an image in a layer that
        // was empty on its first frame.
        b.symbol("inner").frames(2).layer({KmcBuilder::key("img_a").span(1)}).layer(
            {KmcBuilder::empty(), KmcBuilder::key("img_c")});
        b.symbol("root").frames(4).layer({KmcBuilder::empty(), KmcBuilder::key("inner").span(2)});
        auto clip = KMovieClip::create(load(b));
        auto set = [&] {
            if (r.colour) clip->setImageColor("img_c", 0x00FF00, std::string("add"));
            else clip->hiddenImg("img_c");
        };
        if (r.beforeMade) set();
        stopAt(*clip, 1);
        auto inner = clip->layerObj()[0].mc;
        ASSERT_TRUE(inner) << r.what;
        EXPECT_FALSE(inner->layerObj().size() > 1 && inner->layerObj()[1].img) << r.what;
        if (!r.beforeMade) set();
        // A nested clip made by a parent's frame shows its frame 0 again on
        // the parent's next frame and moves on one frame later.
        stopAt(*clip, 2);
        stopAt(*clip, 3);
        ASSERT_EQ(inner->currentFrame(), 1) << r.what;
        ASSERT_GT(inner->layerObj().size(), 1u) << r.what;
        auto img = inner->layerObj()[1].img;
        ASSERT_TRUE(img) << r.what;
        if (r.colour) {
            EXPECT_EQ(img->color(), 0x00FF00u) << r.what;
            EXPECT_EQ(img->blendMode(), "add") << r.what;
        } else {
            EXPECT_FALSE(img->visible()) << r.what;
        }
        // The image that matches no rule keeps the plain look.
        auto other = inner->layerObj()[0].img;
        ASSERT_TRUE(other) << r.what;
        EXPECT_EQ(other->color(), 0xFFFFFFu) << r.what;
        EXPECT_TRUE(other->visible()) << r.what;
        clip->dispose();
    }
}

TEST_F(OverridesTest, aGroupFilterSitsOnOneImageAndChildClipsHoldTheirOwnCopy) {
    KmcBuilder b("lib");
    b.symbol("inner").frames(1).layer({KmcBuilder::key("img_b")});
    b.symbol("root").frames(2).layer({KmcBuilder::key("img_a").span(1)}).layer({KmcBuilder::key("img_b").span(1)})
        .layer({KmcBuilder::empty(), KmcBuilder::key("inner")});
    pf::Value lib = load(b);
    weaponGroup(lib);
    auto clip = KMovieClip::create(lib);
    clip->setImgGroupFilter("武器", nullptr);  // nothing set yet: nothing happens
    auto ff = std::make_shared<pf::gpu::ColorMatrixFilter>();
    ff->adjustBrightness(0.3);
    clip->setImgGroupFilter("武器", ff);
    auto a = clip->layerObj()[0].img;
    auto second = clip->layerObj()[1].img;
    const int carriers = (a->filter() == ff) + (second->filter() == ff);
    EXPECT_EQ(carriers, 1);
    // A child clip made afterwards shows its own copy on its weapon image.
    stopAt(*clip, 1);
    auto inner = clip->layerObj()[2].mc;
    ASSERT_TRUE(inner);
    auto copied = inner->layerObj()[0].img->filter();
    ASSERT_TRUE(copied);
    EXPECT_NE(copied, ff);
    auto* cm = dynamic_cast<pf::gpu::ColorMatrixFilter*>(copied.get());
    ASSERT_TRUE(cm);
    EXPECT_EQ(cm->matrix(), ff->matrix());
    clip->setImgGroupFilter("武器", nullptr);
    EXPECT_FALSE(a->filter() == ff || second->filter() == ff);
    EXPECT_FALSE(inner->layerObj()[0].img->filter());
}

TEST_F(OverridesTest, labelEditsAndTheirRecovery) {
    KmcBuilder b("lib");
    b.symbol("root").frames(6).label("待机", 0, 2).label("走", 2, 4).layer({KmcBuilder::key("img_a").span(5)});
    auto clip = KMovieClip::create(load(b));
    clip->recoverLabel(std::string("走"));  // before any edit: nothing
    EXPECT_TRUE(clip->srcLabelObj().isNull());
    clip->removeLabel("无");
    EXPECT_TRUE(clip->srcLabelObj().isObject());
    clip->replaceLabel("待机", "走");
    runtime.advance(1);
    clip->gotoAndPlayLabel("走");
    EXPECT_EQ(clip->currentFrame(), 0);
    clip->recoverLabel(std::string("走"));
    runtime.advance(1);
    clip->gotoAndPlayLabel("走");
    EXPECT_EQ(clip->currentFrame(), 2);
    clip->removeLabel("待机");
    EXPECT_FALSE(clip->getIsExistLabel("待机"));
    clip->recoverLabel();
    EXPECT_TRUE(clip->getIsExistLabel("待机"));
    EXPECT_TRUE(clip->srcLabelObj().isNull());
}

TEST_F(OverridesTest, mergedTexturesAndSkinsRedrawAndChildClipsSearchThemToo) {
    KmcBuilder b("lib");
    b.symbol("inner").frames(1).layer({KmcBuilder::key("img_b")});
    b.symbol("root").frames(2).layer({KmcBuilder::key("img_a").span(1)}).layer({KmcBuilder::key("inner").span(1)});
    pf::Value lib = load(b);
    KmcBuilder s("skin");
    s.symbol("root").frames(2).layer({KmcBuilder::key("img_c").span(1)});
    pf::Value skin = load(s);
    auto texA = std::make_shared<pf::gpu::ConcreteTexture>(4, 4);
    auto texB = std::make_shared<pf::gpu::ConcreteTexture>(4, 4);
    skin.get("ts").set("img_a", pf::Value::object({{"t", TextureValue::wrap(texA)}}));
    skin.get("ts").set("img_b", pf::Value::object({{"t", TextureValue::wrap(texB)}}));
    auto clip = KMovieClip::create(lib);
    auto inner = clip->layerObj()[1].mc;
    clip->addMergeTextureLib(skin);
    EXPECT_EQ(clip->layerObj()[0].img->texture(), texA);
    EXPECT_EQ(inner->mergeLibV().size(), 1u);
    stopAt(*inner, 0);
    clip->removeMergeTextureLib(skin);
    EXPECT_TRUE(clip->mergeLibV().empty());
    EXPECT_TRUE(inner->mergeLibV().empty());
    // A merged skin replaces the layer's element by its own at that index.
    clip->addMerge(skin);
    EXPECT_EQ(clip->layerObj()[0].img->libName, "img_c");
    clip->removeMerge(pf::Value("never merged"));
    clip->removeMerge(skin);
    EXPECT_TRUE(clip->mergeV().empty());
    EXPECT_EQ(clip->layerObj()[0].img->libName, "img_c");  // until composed again
    stopAt(*clip, 1);
    EXPECT_EQ(clip->layerObj()[0].img->libName, "img_a");
}

}  // namespace
