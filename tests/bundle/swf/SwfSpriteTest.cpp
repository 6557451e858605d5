// Bundle sprites: child-list changes without display events, tints, the
// wave filter metadata, and the nine-slice sprite.
#include <gtest/gtest.h>

#include "SwfFixture.h"
#include "bundle/swf/SwfImage.h"
#include "bundle/swf/SwfMovieClip.h"
#include "bundle/swf/SwfScale9Image.h"
#include "bundle/swf/SwfSprite.h"
#include "platform/gpu/WaveFilter.h"
#include "platform/dyn/Json.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/Sprite.h"
#include "platform/gpu/Texture.h"

namespace bundle_test {
namespace {

using pf::test::BundleBuilder;

// Exercises a bundle-built sprite tree from four sides. Children move between parents while a
// counter listens for display events, tints and wave metadata are applied to objects created from
// a small in-memory bundle, and a nine-part image is resized and measured. The bundle tests first
// describe pictures and layouts as JSON, load them, and then create the sprites by name. The wave
// test also drives the shared juggler and renders a frame, so it depends on the fixture's gpu and
// stage.
class SwfSpriteTest : public SwfFixture {};

// The listeners capture the address of this struct, so it must outlive the events it counts and
// must not be moved. Assigning a fresh value to it resets the counts while the listeners stay
// attached.
struct EventCount {
    int added = 0, removed = 0;
    void watch(pf::gpu::DisplayObject& o) {
        o.addEventListener("added", [this](pf::gpu::Event&) { ++added; });
        o.addEventListener("removed", [this](pf::gpu::Event&) { ++removed; });
    }
};

TEST_F(SwfSpriteTest, quickChildChangesSendNoDisplayEvents) {
    auto from = std::make_shared<SwfSprite>();
    auto to = std::make_shared<SwfSprite>();
    auto child = std::make_shared<pf::gpu::Quad>(4, 4);
    from->addChild(child);
    EventCount events;
    // Watching starts after the first addChild, so that call's own event is not in the counts.
    events.watch(*child);
    to->addQuickChild(child);
    EXPECT_EQ(child->parent(), to.get());
    EXPECT_EQ(from->numChildren(), 0);
    EXPECT_EQ(events.added + events.removed, 0);

    auto plain = std::make_shared<pf::gpu::Sprite>();
    plain->addChild(child);
    // Moving the child to the plain sprite may have raised events, so the counts restart here and
    // the next checks see only the quick move back.
    events = {};
    to->addQuickChild(child);
    EXPECT_EQ(events.removed, 1) << "leaving an ordinary sprite is an ordinary removal";
    EXPECT_EQ(events.added, 0);
    EXPECT_FALSE(child->isDisposed());

    auto stranger = std::make_shared<pf::gpu::Quad>(4, 4);
    // A quad that was never added must leave the list alone, so the one real child remains.
    to->removeQuickChild(stranger.get());
    EXPECT_EQ(to->numChildren(), 1);

    for (int i = 0; i < 3; ++i) to->addChild(std::make_shared<pf::gpu::Quad>(2, 2));
    // The shared pointers copied here keep all four children (the moved one and three new quads)
    // alive after clearChild, so their disposed state can still be read.
    std::vector<std::shared_ptr<pf::gpu::DisplayObject>> four(to->children().begin(), to->children().end());
    to->clearChild(true);
    EXPECT_EQ(to->numChildren(), 0);
    for (const auto& o : four) EXPECT_TRUE(o->isDisposed());
}

TEST_F(SwfSpriteTest, tintReachesImagesAtAnyDepthAndEveryCachedClipObject) {
    BundleBuilder b("tint");
    b.picture("img_a", 4, 4, 0xFFFFFFFF).sectionJson("img", "img_a", "[0, 0]");
    // Each frame uses its own index of the same picture, so the clip caches two images but shows
    // one at a time. The tint must reach the hidden one too, or the colour would jump when the
    // frame changes.
    b.sectionJson("mc", "mc_two", R"({"frames": [[{"type": "img", "url": "img_a", "index": 0, "x": 0, "y": 0, "sx": 1,
        "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1}], [{"type": "img", "url": "img_a", "index": 1, "x": 0, "y": 0,
        "sx": 1, "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1}]], "labels": [], "objCount": {"img_a": ["img", 2]}})");
    auto swf = load(b);
    auto outer = std::make_shared<SwfSprite>();
    auto inner = std::make_shared<pf::gpu::Sprite>();
    auto deep = swf->createImage("img_a");
    inner->addChild(deep);
    outer->addChild(inner);
    outer->setColor(0x336699);
    EXPECT_EQ(deep->color(), 0x336699u);

    auto clip = swf->createMovieClip("mc_two");
    clip->setColor(0xFF0000);
    ASSERT_EQ(clip->_displayObjects["img_a"].size(), 2u);
    for (const auto& o : clip->_displayObjects["img_a"])
        EXPECT_EQ(std::dynamic_pointer_cast<SwfImage>(o)->color(), 0xFF0000u) << "shown or not";
}

TEST_F(SwfSpriteTest, waveMetadataPutsAMovingWaveOnTheNamedChild) {
    BundleBuilder b("wave");
    b.picture("img_a", 8, 8, 0xFFFFFFFF).sectionJson("img", "img_a", "[0, 0]");
    // The second filter entry names a child that does not exist, and the sprite must still be
    // created.
    b.sectionJson("spr", "spr_w", R"([{"滤镜": [{"tar": "water", "filter": "wave", "长度": 0.05, "频率": 2},
        {"tar": "nobody", "filter": "wave"}]},
        {"type": "img", "url": "img_a", "name": "water", "x": 0, "y": 0, "sx": 1, "sy": 1, "skewx": 0, "skewy": 0, "alpha": 1}])");
    auto swf = load(b);
    auto sprite = swf->createSprite("spr_w");
    ASSERT_TRUE(sprite);
    auto wave = std::dynamic_pointer_cast<pf::gpu::WaveFilter>(sprite->getImage("water")->filter());
    ASSERT_TRUE(wave);
    EXPECT_DOUBLE_EQ(wave->sources()[0].length, 0.05);
    EXPECT_DOUBLE_EQ(wave->sources()[0].frequency, 2);
    EXPECT_DOUBLE_EQ(wave->sources()[1].length, 0.02);
    // The sprite joins the stage only afterwards, so the wave's clock must already run from the
    // juggler.
    gpu().juggler().advanceTime(0.5);
    EXPECT_DOUBLE_EQ(wave->time(), 0.5);
    stage().addChild(sprite);
    auto f = frame();
    EXPECT_TRUE(pf::gpu::test::pixelNear(*f, 4, 4, 0xFFFFFF, 40));
}

TEST_F(SwfSpriteTest, nineSliceSpriteStretchesOnlyItsCentre) {
    auto texture = pf::gpu::Texture::fromColor(30, 20);
    // The centre rectangle cuts the 30 × 20 texture into columns of 10, 10, 10 and rows of 5, 10,
    // 5.
    SwfScale9Image s9(texture, {10, 5, 10, 10});
    EXPECT_DOUBLE_EQ(s9.scale9Width(), 30);
    EXPECT_EQ(s9.numChildren(), 9);
    // The borders keep their size and the centre takes the rest: 100 - 20 = 80 wide and 50 - 10 =
    // 40 high.
    s9.setWidth(100);
    s9.setHeight(50);
    EXPECT_DOUBLE_EQ(s9.scale9Width(), 100);
    // Right column moved to 10 + 80, bottom row to 5 + 40.
    auto bottomRight = s9.getChildAt(8);
    EXPECT_DOUBLE_EQ(bottomRight->x(), 90);
    EXPECT_DOUBLE_EQ(bottomRight->y(), 45);
    EXPECT_DOUBLE_EQ(s9.getChildAt(4)->width(), 80);
    EXPECT_DOUBLE_EQ(s9.getChildAt(0)->width(), 10);
    EXPECT_DOUBLE_EQ(s9.getBounds(&s9).width, 100);
    EXPECT_DOUBLE_EQ(s9.getBounds(&s9).height, 50);
}

}  // namespace
}  // namespace bundle_test
