// A game sprite taking a new model (its clip properties read again), the
// glow at its feet, and the mask of a "遮罩" box that a label change drops.
#include <gtest/gtest.h>

#include <cmath>

#include "SpriteFixture.h"
#include "engine/foundation/Util.h"
#include "engine/movie/LayerElements.h"
#include "fight/scene/FloorSprite.h"
#include "platform/gpu/Quad.h"

namespace {

using pf::Value;

// Stands a sprite in the scene, changes one thing about it through its members and checks the
// public state that follows, running a frame by hand where an effect has to last or shows only
// then. Some members are called by name through callMethod, as scripts do, and some directly, so
// both routes are exercised. The fixture's sprite() and stand() use whatever spriteLib and scene
// hold when they are called. A test that swaps or edits either one therefore does so before making
// the sprite that depends on it.
class SpriteModelTest : public SpriteFixture {
protected:
    std::string playing(const KGameSprite& s) { return s.getCurrLabel().value_or(""); }
};

TEST_F(SpriteModelTest, aNewModelIsLoadedAndItsPropertiesAreReadAgain) {
    auto s = stand(sprite("hero"), 500);
    const double ps = Util::powerScale;
    EXPECT_DOUBLE_EQ(s->icoX, 0);
    EXPECT_DOUBLE_EQ(s->d_gravity, 2);
    // Same symbol and picture as the first model with only the properties changed, so new numbers
    // on the sprite can come only from reading them again.
    auto b = spriteBuilder(Value::object({{"icox", 7}, {"gravity", 5}}));
    const Value other = loadLibrary(b, {{"img_body", {80, 160}}});
    // Through the members, as a frame script asks for it.
    const Value args[] = {other, Value("root")};
    s->callMethod("setMovieObject", args);
    EXPECT_TRUE(s->libObj().get("fileName").toString() == other.get("fileName").toString());
    // icox is scaled by Util::powerScale while gravity is taken as written: 7 becomes 7 * ps, 5
    // stays 5.
    EXPECT_DOUBLE_EQ(s->icoX, 7 * ps) << "the new model's properties";
    EXPECT_DOUBLE_EQ(s->d_gravity, 5);
    EXPECT_EQ(s->parentFrame, -1) << "the next frame is handled in full";
    frame(70);
    EXPECT_FALSE(s->isDisposed());

    // Without a library, or with one that is not loaded, nothing changes.
    s->icoX = 1;
    // icoX now holds a marker of 1, which another reading of the current model's properties would
    // overwrite with 7 * ps.
    s->setMovieObject(Value::null(), "root");
    s->setMovieObject(Value("没有的库"), "root");
    EXPECT_DOUBLE_EQ(s->icoX, 1) << "the clip properties are not read again";
    EXPECT_TRUE(s->mcObj().isObject());
}

TEST_F(SpriteModelTest, theGlowIsMadeOnceFromTheScenesLibraryAndPutAtTheFeetOnEveryCall) {
    auto s = stand(sprite("hero"), 500);
    s->light();
    EXPECT_FALSE(s->topLight) << "no library has the glow";
    s->dispose();

    // A scene whose library draws the glow.
    const std::map<std::string, std::pair<int, int>> pictures = {{"img_ground", {2560, 640}}, {"img_glow", {40, 20}}};
    auto b = sceneLibrary(Value::object({{"screenH", 640},
                                         {"screenW", 2560},
                                         {"floor", 400},
                                         {"floorHeight", 200},
                                         {"floorWidth", 2560}}),
                          {{"地面", "img_ground"}}, pictures);
    // At (-20, -10) the 40 by 20 picture is centred on the symbol's origin, so the glow's x and y
    // give its middle.
    b.symbol("光").frames(4).layer({pf::test::KmcBuilder::key("img_glow").at(-20, -10).span(3)});
    scene->removeFromParent();
    scene = sceneOf(loadLibrary(b, pictures));
    stage->addChild(scene);
    s = stand(sprite("hero"), 500);
    s->jumpY(-30);
    s->callMethod("light", std::span<const Value>{});
    auto glow = s->topLight;
    ASSERT_TRUE(glow);
    // The glow hangs in the scene's floor layer and not in the sprite, so moving the sprite does
    // not carry it along as a child.
    EXPECT_EQ(glow->parent(), static_cast<pf::gpu::DisplayObjectContainer*>(scene->floorSp.get()));
    EXPECT_DOUBLE_EQ(glow->x(), s->x());
    // Half a height above superY, rounded down: a superY of 600 and a height of 160 would give
    // 520.
    EXPECT_DOUBLE_EQ(glow->y(), std::floor(s->superY() - s->height() / 2));
    EXPECT_EQ(glow->blendMode(), Util::getBlendMode("oneMinusSourceColor_one"));
    EXPECT_TRUE(glow->isPlay());
    frame();
    EXPECT_NEAR(glow->height(), s->height() * 5, 0.01) << "five times the sprite's height";

    // The move comes before light(), because that call is what places the glow again.
    s->setX(900);
    s->light();
    EXPECT_EQ(s->topLight, glow) << "made once";
    EXPECT_DOUBLE_EQ(glow->x(), 900);
}

TEST_F(SpriteModelTest, aLabelChangeDropsTheMaskOfABoxAndTheSameLabelKeepsIt) {
    auto s = stand(sprite("hero"), 500);
    auto quad = std::make_shared<pf::gpu::Quad>(1, 1, 0xFF0000);
    scene->mosterSp->addChild(quad);
    // The mask is held in two places, maskQuad and the display object's own mask, and both must be
    // set here and cleared together later.
    s->maskQuad = quad;
    s->setMask(quad);
    // Reading the label from the sprite makes this a repeat of whatever is playing.
    s->gotoAndPlayLabel(playing(*s));
    EXPECT_EQ(s->maskQuad, quad) << "the label playing again keeps the mask";
    EXPECT_EQ(s->mask(), quad);

    s->gotoAndPlayLabel("攻击");
    EXPECT_FALSE(s->maskQuad);
    EXPECT_FALSE(s->mask());
    EXPECT_FALSE(quad->parent()) << "the quad leaves the scene";

    // Disposal removes a mask still set.
    auto again = std::make_shared<pf::gpu::Quad>(1, 1, 0xFF0000);
    // This quad was never added to the scene, so disposal also has to cope with a mask that has no
    // parent.
    s->maskQuad = again;
    s->setMask(again);
    s->dispose();
    EXPECT_FALSE(s->maskQuad);
}

TEST_F(SpriteModelTest, imagesOfAHiddenTextureGroupStayHiddenOnEveryFrame) {
    // Maps a picture to its group, so hiding "身" hides the image drawn from "img_body".
    spriteLib.set("otherGroup", Value::object({{"img_body", "身"}}));
    auto s = stand(sprite("hero"), 500);
    // Searches the children anew on each call, so no check relies on an image pointer outliving a
    // frame; null means no image, hence the assertions before each use.
    auto body = [&]() -> KImage* {
        for (int i = 0; i < s->numChildren(); ++i)
            if (auto* img = dynamic_cast<KImage*>(s->getChildAt(i).get())) return img;
        return nullptr;
    };
    ASSERT_TRUE(body());
    EXPECT_TRUE(body()->visible());
    const Value name[] = {Value("身")};
    s->callMethod("addHiddenDisplay", name);
    s->addHiddenDisplay("身");
    EXPECT_EQ(s->hiddenDisplays().size(), 1u) << "listed once";
    // Several frames are run because an image shown again by a later frame would slip past a
    // single check.
    for (int i = 0; i < 4; ++i) {
        frame();
        ASSERT_TRUE(body());
        EXPECT_FALSE(body()->visible()) << "frame " << i;
    }
    s->removeHiddenDisplay("身");
    EXPECT_TRUE(s->hiddenDisplays().empty());
    frame();
    EXPECT_FALSE(body()->visible()) << "removing the name shows nothing by itself";
}

}  // namespace
