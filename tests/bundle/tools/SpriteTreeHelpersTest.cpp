// Sprite helpers on real bundle objects and a headless GPU: replacing a frame
// clip's cached children, recolouring, named children by kind, positions in
// another sprite, depth sorting, masks and drawing into a bitmap.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../swf/SwfFixture.h"
#include "bundle/layers/BundleDisplayHooks.h"
#include "bundle/layers/LayerGpuManager.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/SwfSprite.h"
#include "bundle/tools/Tool_SpriteUtils.h"
#include "core/tools/Tool_ObjUtils.h"
#include "platform/dyn/Object.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/Event.h"
#include "platform/gpu/Mesh.h"
#include "platform/gpu/MeshStyle.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/TextField.h"

namespace bundle_test {
namespace {

using pf::test::BundleBuilder;
using pf::gpu::DisplayObject;
using pf::gpu::Mesh;
using pf::gpu::MeshStyle;
using pf::gpu::Quad;
using pf::gpu::Sprite;

// Builds one small bundle in memory and runs the sprite helpers on the clips and sprites made from
// it, while the geometry, sorting and drawing tests put plain quads together by hand. The
// fixture's bundle() writes the JSON records, with rec() supplying the common ones, and the tests
// then rely on the names, positions and frame layout set there. Expected numbers follow from those
// inputs. Tests that change static state, such as the layer manager instance or the display hooks,
// set it back before they end.
constexpr const char* kBase = R"("sx": 1, "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1)";

// The strings go into the JSON unescaped, so they must hold no quotes or backslashes.
// std::to_string writes x with six decimals, for example 5.000000, which is still a valid JSON
// number.
std::string rec(const std::string& type, const std::string& url, const std::string& name, double x) {
    return "{\"type\": \"" + type + "\", \"url\": \"" + url + "\", \"name\": \"" + name + "\", \"x\": " +
           std::to_string(x) + ", \"y\": 0, " + kBase + "}";
}

class SpriteTreeHelpersTest : public SwfFixture {
protected:
    // img_a and img_b; mc_two shows "a" (img_a) at x = frame on frames 0..2
    // and "b" (img_b) on frame 1; spr_box holds metadata, a named image, a
    // text, a nested sprite and an unnamed image.
    std::shared_ptr<Swf> bundle() {
        BundleBuilder b("helpers");
        b.picture("img_a", 4, 4, 0xFFFFFFFF).sectionJson("img", "img_a", "[0, 0]");
        b.picture("img_b", 4, 4, 0xFFFFFFFF).sectionJson("img", "img_b", "[0, 0]");
        b.sectionJson("text", "tx_sym", "true");
        std::string frames = "[";
        // The loop yields three frame arrays: [a at 0], [a at 1, b at 9], [a at 2]. Because x
        // equals the frame number, a test can tell from the position of "a" which frame was placed
        // last.
        for (int f = 0; f < 3; ++f) {
            frames += (f ? ", [" : "[") + rec("img", "img_a", "a", f);
            if (f == 1) frames += ", " + rec("img", "img_b", "b", 9);
            frames += "]";
        }
        frames += "]";
        // The count of 1 for each link gives the clip one cached object per link, reused on all
        // frames. The tests build on this when they expect one factory call per replacement and
        // read entry 0 of the cache.
        b.sectionJson("mc", "mc_two",
                      R"({"frames": )" + frames +
                          R"(, "labels": [], "objCount": {"img_a": ["img", 1], "img_b": ["img", 1]}, "loop": true})");
        b.sectionJson("spr", "spr_inner", "[" + rec("img", "img_b", "", 0) + "]");
        const std::string title =
            R"({"type": "text", "url": "tx_sym", "name": "tx_title", "x": 0, "y": 0, "w": 40, "h": 20, "text": "hi", )" +
            std::string(kBase) + "}";
        b.sectionJson("spr", "spr_box",
                      R"([{"k": 1}, )" + rec("img", "img_a", "icon", 0) + ", " + rec("img", "img_a", "", 5) + ", " +
                          rec("spr", "spr_inner", "inner", 0) + ", " + title + "]");
        return load(b);
    }
};

TEST_F(SpriteTreeHelpersTest, replacedCacheEntriesShowInEveryFrameAndKeepPlayState) {
    auto swf = bundle();
    ASSERT_TRUE(swf);
    auto clip = swf->createMovieClip("mc_two");
    ASSERT_TRUE(clip && clip->isPlay());
    enterFrame();
    ASSERT_EQ(clip->currentFrame(), 1);
    auto old = clip->getChildByName("a");
    ASSERT_TRUE(old);
    std::vector<std::shared_ptr<Quad>> made;
    // Keeping each product in made counts the factory calls and gives the tests the exact object
    // to compare with the child shown.
    auto factory = [&made]() -> std::shared_ptr<DisplayObject> {
        made.push_back(std::make_shared<Quad>(4, 4));
        return made.back();
    };

    Tool_SpriteUtils::onReplaceChild(clip.get(), "img_a", factory);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(old->parent(), nullptr);
    EXPECT_TRUE(old->isDisposed());
    // The current frame is placed again with the new object, still playing.
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_TRUE(clip->isPlay());
    EXPECT_EQ(clip->getChildByName("a"), made[0]);
    // Frame 1 places "a" at x = 1. A new quad starts at 0, so this value shows that the frame
    // record was applied to the replacement.
    EXPECT_DOUBLE_EQ(made[0]->x(), 1);
    enterFrame();
    EXPECT_EQ(clip->getChildByName("a"), made[0]);
    EXPECT_DOUBLE_EQ(made[0]->x(), 2);

    // A stopped clip stays stopped; unknown links and no clip change nothing.
    clip->stop();
    Tool_SpriteUtils::onReplaceChild(clip.get(), "img_a", factory);
    EXPECT_FALSE(clip->isPlay());
    EXPECT_EQ(clip->getChildByName("a"), made[1]);
    Tool_SpriteUtils::onReplaceChild(clip.get(), "img_missing", factory);
    Tool_SpriteUtils::onReplaceChild(nullptr, "img_a", factory);
    EXPECT_EQ(made.size(), 2u);
}

TEST_F(SpriteTreeHelpersTest, recolouringReachesEveryFrameOfAClipAndLeavesTextsOfSprites) {
    auto swf = bundle();
    ASSERT_TRUE(swf);
    auto clip = swf->createMovieClip("mc_two");
    ASSERT_TRUE(clip);
    // The clip is stopped on frame 0, where img_b is not shown. Finding img_b coloured in the
    // cache below therefore proves that the change is not limited to the visible children.
    clip->stop();
    Tool_SpriteUtils::changeColor(clip.get(), 0x00FF00);
    EXPECT_EQ(clip->currentFrame(), 0);
    EXPECT_FALSE(clip->isPlay());
    for (const char* link : {"img_a", "img_b"}) {
        auto image = std::dynamic_pointer_cast<SwfImage>(clip->_displayObjects[link].at(0));
        ASSERT_TRUE(image) << link;
        EXPECT_EQ(image->color(), 0x00FF00u) << link;
    }

    auto box = swf->createSprite("spr_box");
    ASSERT_TRUE(box);
    auto title = box->getTextField("tx_title");
    ASSERT_TRUE(title);
    const auto textColour = title->format().color;
    Tool_SpriteUtils::changeColor(box.get(), 0xFF0000);
    EXPECT_EQ(box->getImage("icon")->color(), 0xFF0000u);
    auto inner = box->getSprite("inner");
    ASSERT_TRUE(inner);
    EXPECT_EQ(std::dynamic_pointer_cast<SwfImage>(inner->getChildAt(0))->color(), 0xFF0000u);
    EXPECT_EQ(title->format().color, textColour);
    // A text field itself takes the colour.
    Tool_SpriteUtils::changeColor(title.get(), 0x0000FF);
    EXPECT_EQ(title->format().color, 0x0000FFu);
}

TEST_F(SpriteTreeHelpersTest, namedChildrenAreFiledByKindAndTheTreePrintsAsText) {
    auto swf = bundle();
    ASSERT_TRUE(swf);
    auto box = swf->createSprite("spr_box");
    ASSERT_TRUE(box);
    EXPECT_EQ(Tool_SpriteUtils::getMetaData_FromSPR(box.get()).get("k").toInt32(), 1);
    // A sprite whose first entry is a placement record has no metadata.
    EXPECT_TRUE(Tool_SpriteUtils::getMetaData_FromSPR(box->getSprite("inner").get()).isUndefined());

    auto all = pf::Value::object();
    Tool_SpriteUtils::onCreatAllChild(box.get(), all);
    // Images and sprites are filed under their kind and name, so "icon" becomes img_icon and
    // "inner" becomes spr_inner. The text's name already starts with tx_ and is used as it is.
    EXPECT_TRUE(all.get("img_icon").asHost<SwfImage>());
    EXPECT_TRUE(all.get("spr_inner").asHost<SwfSprite>());
    EXPECT_TRUE(all.get("tx_title").asHost<pf::gpu::TextField>());
    EXPECT_EQ(all.asObject()->size(), 3u) << "the unnamed image is skipped";
    auto some = pf::Value::object();
    // The optional array limits the result to the kinds it lists, here sprites alone.
    Tool_SpriteUtils::onCreatAllChild(box.get(), some, pf::Value::array({pf::Value("spr")}));
    EXPECT_EQ(some.asObject()->size(), 1u);
    EXPECT_TRUE(some.has("spr_inner"));

    const auto list = Tool_SpriteUtils::getChildrenList(box.get());
    ASSERT_TRUE(list);
    // Children print in child order. A named image or text prints its name, an unnamed image its
    // link, and a sprite its type with its children in braces, even when it has a name, as "inner"
    // does.
    EXPECT_EQ(*list, "SwfSprite{icon,img_a,SwfSprite{img_b},tx_title}");
    EXPECT_FALSE(Tool_SpriteUtils::getChildrenList(nullptr));
}

TEST_F(SpriteTreeHelpersTest, positionInAnotherSpriteLooksTheSameThereUpToTheLayers) {
    auto root = std::make_shared<Sprite>();
    auto layers = LayerGpuManager::create();
    root->addChild(layers);
    layers->setScale(3);  // above the layers: both sides share it
    layers->LayerView->setX(10);
    layers->LayerView->setScale(2);
    auto outer = std::make_shared<Sprite>();
    outer->setX(100);
    outer->setY(50);
    outer->setScale(0.5);
    auto spr = std::make_shared<Quad>(10, 10);
    spr->setX(20);
    spr->setY(40);
    spr->setScale(2);
    layers->LayerView->addChild(outer);
    outer->addChild(spr);
    auto tar = std::make_shared<Sprite>();
    tar->setX(30);
    tar->setY(10);
    tar->setScale(4);
    layers->LayerTop->addChild(tar);

    // The origin of spr lies at 100 + 0.5 × 20 = 110 and 50 + 0.5 × 40 = 70 in LayerView, hence at
    // 10 + 2 × 110 = 230 and 2 × 70 = 140 in the layers. Inside tar that is (230 - 30) / 4 = 50
    // and (140 - 10) / 4 = 32.5. The scale is 2 × 0.5 × 2 / 4 = 0.5.
    const auto p = Tool_SpriteUtils::getNewPosition_inOtherSpr(*spr, *tar);
    EXPECT_DOUBLE_EQ(p.x, 50);
    EXPECT_DOUBLE_EQ(p.y, 32.5);
    EXPECT_DOUBLE_EQ(p.sx, 0.5);
    EXPECT_DOUBLE_EQ(p.sy, 0.5);
    auto copy = std::make_shared<Quad>(10, 10);
    copy->setX(p.x);
    copy->setY(p.y);
    copy->setScaleX(p.sx);
    copy->setScaleY(p.sy);
    tar->addChild(copy);
    const auto a = spr->getBounds(root.get()), b = copy->getBounds(root.get());
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.width, b.width, 1e-9);
    // The instance is static and would otherwise stay set for the tests that run after this one.
    LayerGpuManager::instance = nullptr;
}

TEST_F(SpriteTreeHelpersTest, depthSortPutsLowerThenIndexedThenLeftChildrenInFront) {
    // NaN stands for a child without an index, so that any real number, including 0, remains
    // usable as one.
    const double none = std::numeric_limits<double>::quiet_NaN();
    struct Child {
        const char* name;
        double x, y, index;
    };
    struct Case {
        std::vector<Child> children;
        std::vector<std::string> bottomToTop;
    };
    // The rows test one rule each. A larger y is nearer the front; at equal y the smaller x wins;
    // an indexed child beats a plain one even from further right; and between two indexes the
    // larger wins, so "five" at x = 50 covers "two" at x = 10.
    const Case cases[] = {
        {{{"a", 0, 300, none}, {"b", 0, 100, none}, {"c", 0, 200, none}}, {"b", "c", "a"}},
        {{{"left", 10, 100, none}, {"right", 50, 100, none}}, {"right", "left"}},
        {{{"indexed", 50, 100, 1}, {"plain", 10, 100, none}}, {"plain", "indexed"}},
        {{{"five", 50, 100, 5}, {"two", 10, 100, 2}}, {"two", "five"}},
    };
    for (const auto& c : cases) {
        auto box = std::make_shared<Sprite>();
        stage().addChild(box);
        std::map<const DisplayObject*, double> indexes;
        int leftStage = 0;
        for (const auto& ch : c.children) {
            auto q = std::make_shared<Quad>(4, 4);
            q->setName(ch.name);
            q->setX(ch.x);
            q->setY(ch.y);
            // The box is already on the stage, so taking a child out and adding it again during
            // the sort would raise this event and be counted.
            q->addEventListener("removedFromStage", [&leftStage](pf::gpu::Event&) { ++leftStage; });
            indexes[q.get()] = ch.index;
            box->addChild(q);
        }
        Tool_SpriteUtils::sortChildren_byY(*box, [&indexes](const DisplayObject& d) { return indexes.at(&d); });
        std::vector<std::string> order;
        for (const auto& child : box->children()) order.push_back(child->name());
        EXPECT_EQ(order, c.bottomToTop) << c.children.front().name;
        EXPECT_EQ(leftStage, 0) << "sorting moves children without taking them off the stage";
        // This comes after the count was checked, because leaving the stage raises the event for
        // the children too. It must also happen inside the loop body, while leftStage, which the
        // listeners hold by reference, still exists.
        box->removeFromParent();
    }
}

TEST_F(SpriteTreeHelpersTest, sortingSurvivesAnInconsistentOrder) {
    Sprite box;
    for (int i = 0; i < 40; ++i) box.addChild(std::make_shared<Quad>(1, 1));
    int calls = 0;
    // The answer depends on the call count and not on the children, so it can contradict itself.
    // Passing such a comparison to std::sort is undefined behaviour. No order is correct here, so
    // only the number of children is checked.
    Tool_SpriteUtils::sortChildren(box, [&calls](const DisplayObject&, const DisplayObject&) {
        return (++calls % 3) == 0 ? 1.0 : -1.0;
    });
    EXPECT_EQ(box.numChildren(), 40);
}

TEST_F(SpriteTreeHelpersTest, drawnBitmapHasTheOwnBoundsSizeAndStraightAlpha) {
    auto spr = std::make_shared<Sprite>();
    auto red = std::make_shared<Quad>(20, 20, 0xFF0000);
    red->setX(-5);
    red->setY(-5);
    auto blue = std::make_shared<Quad>(10, 10, 0x0000FF);
    blue->setX(15);
    blue->setY(5);
    blue->setAlpha(0.5);
    spr->addChild(red);
    spr->addChild(blue);
    // Where the sprite stands does not matter: it is drawn in its own space.
    spr->setX(100);
    spr->setScale(3);
    stage().addChild(spr);

    // Red covers -5 to 15 both ways and blue covers 15 to 25 by 5 to 15, which gives a union of 30
    // × 20 starting at (-5, -5). A bitmap pixel is thus the sprite's point plus 5: pixel (25, 15)
    // is point (20, 10), inside blue.
    auto bitmap = Tool_SpriteUtils::onDrawToBitmapData(*spr);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 30);
    EXPECT_EQ(bitmap->height(), 20);
    // Each of the four channels may differ by up to 3, which leaves room for rounding in blending
    // and in the return to straight alpha.
    auto near = [](std::uint32_t argb, std::uint32_t want) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>((argb >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
            if (std::abs(a - b) > 3) return false;
        }
        return true;
    };
    EXPECT_TRUE(near(bitmap->getPixel32(2, 2), 0xFFFF0000)) << std::hex << bitmap->getPixel32(2, 2);
    // With straight alpha the half transparent blue keeps its full FF and only the alpha byte
    // drops to 80. A premultiplied result would have about 80 in both.
    EXPECT_TRUE(near(bitmap->getPixel32(25, 15), 0x800000FF)) << std::hex << bitmap->getPixel32(25, 15);
    EXPECT_EQ(bitmap->getPixel32(27, 2) >> 24, 0u) << "nothing drawn there";

    // A rectangle mask cuts the drawing; a new mask replaces the old one.
    Tool_SpriteUtils::addRecMask(*spr, pf::gpu::Rectangle{-5, -5, 10, 20});
    auto first = spr->mask();
    // Both masks start at the top left corner of the drawing, so pixels still map as above. Pixel
    // (2, 12) is point (-3, 7), inside the first mask but below the second, so finding it empty
    // shows that the new mask is in force.
    Tool_SpriteUtils::addRecMask(*spr, pf::gpu::Rectangle{-5, -5, 10, 10});
    EXPECT_TRUE(first->isDisposed());
    auto masked = Tool_SpriteUtils::onDrawToBitmapData(*spr);
    ASSERT_TRUE(masked);
    EXPECT_TRUE(near(masked->getPixel32(2, 2), 0xFFFF0000));
    EXPECT_EQ(masked->getPixel32(12, 2) >> 24, 0u);
    EXPECT_EQ(masked->getPixel32(2, 12) >> 24, 0u);
    Tool_SpriteUtils::addRecMask(*spr, std::nullopt);
    EXPECT_EQ(spr->mask(), nullptr);

    // A sprite without children has no area to draw, and the result is null instead of an empty
    // bitmap.
    EXPECT_EQ(Tool_SpriteUtils::onDrawToBitmapData(*std::make_shared<Sprite>()), nullptr);
}

TEST_F(SpriteTreeHelpersTest, fitByPointsAndTopPlaceTheOwnBounds) {
    struct Case {
        const char* what;
        double scale;
        double x, y, finalScale;
    };
    // A 40 × 20 quad whose own bounds start at (-10, -4) inside its sprite.
    auto make = [] {
        auto spr = std::make_shared<Sprite>();
        auto q = std::make_shared<Quad>(40, 20);
        q->setX(-10);
        q->setY(-4);
        spr->addChild(q);
        return spr;
    };
    // The own bounds run from (-10, -4) to (30, 16), so their middle is (10, 6). Fitting by the
    // middle subtracts that point times the scale, 20 and 12 at scale 2, while the bottom fit
    // subtracts the lower edge, 16. The top fit cuts the rectangle's corner from (3.7, 7.2) to (3,
    // 7), and its scaled form takes 30 / 40 = 15 / 20 = 0.75.
    const Case cases[] = {
        {"middle", 1, 100 - 10, 50 - 6, 1},     {"middle", 2, 100 - 20, 50 - 12, 2},
        {"bottom", 1, 100 - 10, 50 - 16, 1},    {"top", 1, 3 + (100 - 40) / 2.0 + 10, 7 + 4, 1},
        {"topScaled", 1, 3 + (30 - 40) / 2.0 + 10, 7 + 4, 0.75},
    };
    for (const auto& c : cases) {
        auto spr = make();
        spr->setScale(c.scale);
        const std::string what = c.what;
        const auto point = pf::Value::array({pf::Value(100), pf::Value(50)});
        if (what == "middle") Tool_SpriteUtils::onFitByMiddlePoint(*spr, point);
        else if (what == "bottom") Tool_SpriteUtils::onFitByBottom(*spr, point);
        else if (what == "top") Tool_SpriteUtils::onFitByTop(*spr, {3.7, 7.2, 100, 100});
        else Tool_SpriteUtils::onFitByTop(*spr, {3.7, 7.2, 30, 15}, true);
        EXPECT_DOUBLE_EQ(spr->x(), c.x) << c.what << " " << c.scale;
        EXPECT_DOUBLE_EQ(spr->y(), c.y) << c.what << " " << c.scale;
        EXPECT_DOUBLE_EQ(spr->scaleX(), c.finalScale) << c.what;
    }
}

}  // namespace
TEST_F(SpriteTreeHelpersTest, meshStyleReachesEveryCachedFrameObjectAndSpriteChild) {
    auto swf = bundle();
    ASSERT_TRUE(swf);
    auto clip = swf->createMovieClip("mc_two");
    auto box = swf->createSprite("spr_box");
    ASSERT_TRUE(clip && box);
    auto holder = std::make_shared<Sprite>();
    holder->addChild(clip);
    holder->addChild(box);
    const std::shared_ptr<pf::gpu::MeshStyle> before = MeshStyle::standard();
    // Hooks are installed for the whole program. The previous ones are kept and put back at the
    // end, and the ASSERTs that could leave the test early stand before this line.
    std::shared_ptr<GpuDisplayHooks> saved = GpuDisplayHooks::install(std::make_shared<BundleDisplayHooks>());
    int made = 0;
    Tool_ObjUtils::changeMeshStyle(pf::Value(std::static_pointer_cast<pf::Host>(holder)), [&made] {
        ++made;
        return std::make_shared<MeshStyle>();
    });
    // The clip's cache holds "a" and "b" (shown on frame 1 only); the box has
    // two images at the top and one in the nested sprite.
    EXPECT_EQ(made, 5);
    auto styleOf = [](const std::shared_ptr<DisplayObject>& o) { return std::dynamic_pointer_cast<Mesh>(o)->style(); };
    EXPECT_NE(styleOf(clip->getChildByName("a")), before);
    EXPECT_NE(styleOf(box->getChildByName("icon")), before);
    // Without a target the factory must not run, so the count stays at 5.
    Tool_ObjUtils::changeMeshStyle(pf::Value::null(), [&made] {
        ++made;
        return std::make_shared<MeshStyle>();
    });
    EXPECT_EQ(made, 5);
    GpuDisplayHooks::install(saved);
}

TEST_F(SpriteTreeHelpersTest, colourHelperTakesTheFilterKindsAndRgbMultipliers) {
    auto target = std::make_shared<Quad>(4, 4);
    const pf::Value t(std::static_pointer_cast<pf::Host>(target));
    const Tool_ObjUtils& tools = *Tool_ObjUtils::getInstance();
    auto tinted = tools.add颜色滤镜(t, tools.Color滤镜Type_颜色,
                                    pf::Value::object({{"r", pf::Value(0.5)}, {"g", pf::Value(1)}, {"b", pf::Value(0.25)}}));
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(target->filter(), tinted);
    // The matrix has four rows of five numbers. The multipliers for red, green and blue sit on the
    // diagonal at entries 0, 6 and 12, and alpha at entry 18 stays 1.
    const pf::gpu::ColorMatrixFilter::Matrix20 diagonal{0.5, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.25, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(tinted->matrix(), diagonal);
    // The other kinds build what the filter helper builds.
    for (const char* kind : {"灰度", "亮度", "反色", "颜色"}) {
        auto mine = tools.add颜色滤镜(t, kind, pf::Value(0x336699));
        ASSERT_NE(mine, nullptr) << kind;
        EXPECT_EQ(mine->matrix(), *Tool_ObjUtils::colorMatrix(kind, pf::Value(0x336699))) << kind;
    }
    // An unknown kind and a target that is no display object both give null.
    EXPECT_EQ(tools.add颜色滤镜(t, "模糊", pf::Value(1)), nullptr);
    EXPECT_EQ(tools.add颜色滤镜(pf::Value("no object"), "反色"), nullptr);
}

}  // namespace bundle_test
