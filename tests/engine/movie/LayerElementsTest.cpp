// The engine sprite's clip mask and flatten, and the layer elements.
#include "MovieClipFixture.h"
#include "engine/movie/LayerElements.h"
#include "engine/movie/MovieTextures.h"
#include "platform/gpu/ConcreteTexture.h"

namespace {

using pf::test::KmcBuilder;

// The mask quad is made by the first clipRect and reused by later ones, so moving the clip area
// neither allocates nor changes the mask object. An empty optional removes the mask and disposes
// the quad.
TEST_F(MovieClipFixture, clipRectMakesOneQuadMovesItAndFreesIt) {
    auto sprite = std::make_shared<KSprite>();
    sprite->clipRect(pf::gpu::Rectangle{1, 2, 30, 40});
    std::shared_ptr<pf::gpu::Quad> quad = sprite->maskQuad();
    ASSERT_TRUE(quad);
    EXPECT_EQ(sprite->mask(), quad);
    sprite->clipRect(pf::gpu::Rectangle{5, 6, 7, 8});
    EXPECT_EQ(sprite->maskQuad(), quad);
    EXPECT_EQ(quad->x(), 5);
    EXPECT_EQ(quad->localWidth(), 7);
    sprite->clipRect(std::nullopt);
    EXPECT_FALSE(sprite->maskQuad());
    EXPECT_FALSE(sprite->mask());
    // The local shared pointer keeps the quad alive after the sprite has let go of it, so its
    // disposed state can still be read.
    EXPECT_TRUE(quad->isDisposed());
    sprite->flatten();  // a plain sprite has nothing to stop
}

TEST_F(MovieClipFixture, flattenStopsAPlayingClipAndItsNestedClips) {
    KmcBuilder b("lib");
    b.symbol("root").frames(4).frameTime(20).layer({KmcBuilder::key("inner").span(3)});
    b.symbol("inner").frames(4).frameTime(50).layer({KmcBuilder::key("img_a").span(3)});
    auto clip = KMovieClip::create(load(b));
    clip->play();
    // A raw pointer into the child list, valid as long as the parent keeps the nested clip.
    auto* inner = dynamic_cast<KMovieClip*>(clip->getChildAt(0).get());
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->isPlay());
    // Only the outer clip is told to flatten; the call has to pass down so that the inner clip
    // does not go on playing inside a picture that stands still.
    clip->flatten();
    EXPECT_FALSE(clip->isPlay());
    EXPECT_FALSE(inner->isPlay());
}

TEST_F(MovieClipFixture, anImageKeepsItsTintCacheAndItsFirstLinkName) {
    auto img = std::make_shared<KImage>(std::make_shared<pf::gpu::ConcreteTexture>(4, 4));
    img->libName = "img_a";
    img->setColor(0x00FF00);
    // Goes past KImage to the base class, so the vertices turn blue while KImage's cached tint
    // stays green. The next setColor with green matches the cache and returns early, which the
    // unchanged blue vertex proves.
    img->pf::gpu::Image::setColor(0x0000FF);
    img->setColor(0x00FF00);  // equal to the cache: nothing
    EXPECT_EQ(img->color(), 0x00FF00u);
    EXPECT_EQ(img->vertexColor(0), 0x0000FFu);
    KmcBuilder b("lib");
    pf::Value lib = load(b);
    // The first link stores the name the image had, img_a, as its source. Neither the later change
    // of libName nor the second link replaces it.
    img->setDisplayLinkName("img_b", lib);
    img->libName = "img_b";
    img->setDisplayLinkName("img_c", lib);
    EXPECT_EQ(img->displaySrcLibName(), "img_a");
    EXPECT_EQ(img->displayLibName(), "img_b");
    EXPECT_EQ(img->width(), 8);  // the new texture's size
}

TEST_F(MovieClipFixture, anImageAppliesAnEqualMatrixOnce) {
    auto img = std::make_shared<KImage>(std::make_shared<pf::gpu::ConcreteTexture>(4, 4));
    img->transformationMatrix(pf::gpu::Matrix{2, 0, 0, 2, 5, 5});
    // Moves the image away from the matrix's offset of 5. If the equal matrix were applied again,
    // x would jump back to 5; staying at 0 shows that it is compared with the last one given and
    // skipped.
    img->setX(0);
    img->transformationMatrix(pf::gpu::Matrix{2, 0, 0, 2, 5, 5});
    EXPECT_EQ(img->x(), 0);
}

TEST_F(MovieClipFixture, aLargeImageIsCutFromTheClippingListByTheLibraryScale) {
    KmcBuilder b("lib");
    // Positions in the clipping list are divided by this scale: the third piece at 40, 10 ends up
    // at 20, 5.
    b.set("scale", 2);
    b.set("clipping", pf::Value::object({{"big", pf::Value::array({
                                                     pf::Value::object({{"name", "img_1"}, {"x", 0}, {"y", 0}}),
                                                     pf::Value::object({{"name", "img_2"}, {"x", 20}, {"y", 0}}),
                                                     pf::Value::object({{"name", "img_3"}, {"x", 40}, {"y", 10}}),
                                                 })}}));
    pf::Value lib = load(b);
    auto large = std::make_shared<LargeImage>(lib, "big");
    ASSERT_EQ(large->numChildren(), 3);
    EXPECT_EQ(large->getChildAt(2)->x(), 20);
    EXPECT_EQ(large->getChildAt(2)->y(), 5);
    EXPECT_FALSE(large->displaySrcLibName());
    // A name without an entry in the clipping list gives one single image.
    auto single = std::make_shared<LargeImage>(lib, "img_9");
    EXPECT_EQ(single->numChildren(), 1);
}

TEST_F(MovieClipFixture, aShapeDrawsItsStoredListAndTakesNoLinkOverrides) {
    auto shape = std::make_shared<KShap>();
    // Each command uses one x, y pair of the data: five commands, ten numbers. Both outlines end
    // on their starting point.
    pf::Value square = pf::Value::object({{"commands", pf::Value::array({1, 2, 2, 2, 2})},
                                          {"data", pf::Value::array({0, 0, 10, 0, 10, 10, 0, 10, 0, 0})}});
    pf::Value notch = pf::Value::object({{"commands", pf::Value::array({1, 2, 2, 2, 2, 2})},
                                         {"data", pf::Value::array({20, 0, 30, 0, 30, 10, 25, 5, 20, 10, 20, 0})}});
    shape->draw(pf::Value::array({pf::Value::object({{"color", 0xFF0000}, {"alpha", 0.5}}), square, "ef",
                                  pf::Value::object({{"color", 0x00FF00}}), notch}));
    EXPECT_EQ(shape->numFilledContours(), 2);
    // The repeated end point is not counted as a corner. The square has 4 corners and 2 triangles,
    // so 6 indices; the notch has 5 corners and 3 triangles, so 9.
    EXPECT_EQ(shape->indices().size(), 6u + 9u);
    // The two outlines together reach from x 0 to x 30.
    EXPECT_EQ(shape->width(), 30);
    EXPECT_FALSE(shape->displaySrcLibName());
    // A shape ignores the link: no name is stored, and the null library does no harm.
    shape->setDisplayLinkName("x", pf::Value::null());
    EXPECT_FALSE(shape->displayLibName());
}

}  // namespace
