// The demo's test scene.
#include "DemoScene.h"

#include <cmath>
#include <numbers>

#include "platform/gpu/AlphaThresholdStyle.h"
#include "platform/gpu/BitmapData.h"
#include "platform/gpu/BlurFilter.h"
#include "platform/gpu/ColorMatrixFilter.h"
#include "platform/gpu/ConcreteTexture.h"
#include "platform/gpu/GlowFilter.h"
#include "platform/gpu/Image.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Quad.h"
#include "platform/gpu/RenderTexture.h"
#include "platform/gpu/TextField.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureAtlas.h"
#include "platform/gpu/Tween.h"

using namespace pf::gpu;

namespace {

// A white disc with a soft rim, on a transparent square.
std::shared_ptr<BitmapData> disc(int size) {
    auto b = std::make_shared<BitmapData>(size, size);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance is measured from the pixel's centre, and alpha falls from 1 to 0 over the
            // last pixel of the radius. For size 64, pixel (0, 32) lies about 31.5 from the
            // centre, so its alpha is about 0.5, stored as 126. The colour stays white even where
            // transparent, which lets setColor() tint the disc freely.
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r);
            const double a = std::clamp(r - d, 0.0, 1.0);
            b->setPixel32(x, y, (static_cast<std::uint32_t>(a * 255) << 24) | 0xFFFFFF);
        }
    return b;
}

// An atlas picture of two cells: a disc and a square with a frame.
std::shared_ptr<BitmapData> atlasPicture() {
    auto b = std::make_shared<BitmapData>(128, 64);
    auto d = disc(64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) b->setPixel32(x, y, d->getPixel32(x, y));
    b->fillRect(Rectangle{64, 0, 64, 64}, 0xFFFFFFFF);
    // Inset by 8 on each side, which leaves a white frame 8 wide. The nine-slice grid of the panel
    // below depends on that width.
    b->fillRect(Rectangle{72, 8, 48, 48}, 0xFF909090);
    return b;
}

// The regions must match the cells drawn in atlasPicture(), and the names are those passed to
// getTexture().
constexpr const char* kAtlasXml = R"(<TextureAtlas imagePath="demo.png">
  <SubTexture name="disc" x="0" y="0" width="64" height="64"/>
  <SubTexture name="panel" x="64" y="0" width="64" height="64"/>
</TextureAtlas>)";

}  // namespace

// Children are added from back to front. Only the background follows the given size; everything
// else has fixed places meant for a stage of 1280 by 640. The endless tweens go to the juggler,
// which has to be advanced for anything to move.
DemoScene::DemoScene(double width, double height, Juggler& juggler) {
    auto background = std::make_shared<Quad>(width, height);
    // Vertices 0 and 1 share a colour, so the edge between them is even and the blend runs from
    // there to the other two.
    background->setVertexColor(0, 0x1A2A6C);
    background->setVertexColor(1, 0x1A2A6C);
    background->setVertexColor(2, 0xB21F1F);
    background->setVertexColor(3, 0xFDBB2D);
    addChild(background);

    auto atlas = std::make_shared<TextureAtlas>(Texture::fromBitmapData(atlasPicture()), kAtlasXml);

    // A row of tinted discs from the atlas, one draw call.
    const std::uint32_t tints[] = {0xFF5555, 0xFFAA00, 0xFFFF55, 0x55FF55, 0x55FFFF, 0x5555FF, 0xFF55FF};
    for (int i = 0; i < 7; ++i) {
        auto img = std::make_shared<Image>(atlas->getTexture("disc"));
        img->setColor(tints[i]);
        // Discs are 64 wide and 80 apart, which leaves gaps of 16; the last one starts at 540.
        img->setX(60 + i * 80);
        img->setY(40);
        addChild(img);
    }

    // A nine-slice panel with text on it.
    auto panel = std::make_shared<Image>(atlas->getTexture("panel"));
    // The grid is the 48 by 48 inside of the 64 by 64 cell, so the frame keeps its width of 8
    // while the middle stretches to 504 by 104.
    panel->setScale9Grid(Rectangle{8, 8, 48, 48});
    panel->setX(60);
    panel->setY(160);
    panel->setWidth(520);
    panel->setHeight(120);
    panel->setAlpha(0.85);
    addChild(panel);
    TextFormat fmt;
    fmt.size = 44;
    fmt.color = 0x203060;
    fmt.bold = true;
    // Has the same box as the panel, and is added after it to lie on top. Auto scale shrinks the
    // text if size 44 does not fit.
    auto title = std::make_shared<TextField>(520, 120, "Ziver拼音 · GPU 演示", fmt);
    title->setX(60);
    title->setY(160);
    title->setAutoScale(true);
    addChild(title);

    // A rotated, scaled sprite of quads that keeps turning.
    auto spinner = std::make_shared<Sprite>();
    for (int i = 0; i < 4; ++i) {
        auto q = std::make_shared<Quad>(60, 20, i % 2 ? 0xFFFFFF : 0x30D0A0);
        // The pivot is the middle of the short left edge, so the four bars turn around a common
        // point and form a cross.
        q->setPivotX(0);
        q->setPivotY(10);
        q->setRotation(i * std::numbers::pi / 2);
        spinner->addChild(q);
    }
    spinner->setX(760);
    spinner->setY(220);
    spinner->setScale(1.5);
    spinner->setRotation(0.3);
    addChild(spinner);
    auto spin = std::make_shared<Tween>(spinner, 4.0);
    // Half a turn is enough for an endless spin: opposite bars have the same colour, so the cross
    // looks the same after it and the jump back to 0.3 at each repeat is not seen.
    spin->animate("rotation#rad", 0.3 + std::numbers::pi);
    spin->setRepeatCount(0);
    juggler.add(spin);

    // A glowing disc and a blurred square.
    auto glowing = std::make_shared<Image>(atlas->getTexture("disc"));
    glowing->setColor(0xFFFFFF);
    glowing->setX(900);
    glowing->setY(180);
    glowing->setFilter(std::make_shared<GlowFilter>(0xFFEE00, 1.5, 1.0, 0.5));
    addChild(glowing);
    auto blurred = std::make_shared<Quad>(80, 80, 0x2040FF);
    blurred->setX(1060);
    blurred->setY(170);
    blurred->setFilter(std::make_shared<BlurFilter>(1.5, 1.5));
    addChild(blurred);

    // A picture masked by a disc (alpha threshold), and its grey copy.
    auto stripes = std::make_shared<BitmapData>(120, 120, 0xFFFFFFFF);
    // Bands 10 high start at 0, 20 and so on up to 100, with white of the same height between
    // them.
    for (int y = 0; y < 120; y += 20) stripes->fillRect(Rectangle{0, double(y), 120, 10}, 0xFFE03070);
    auto picture = std::make_shared<Image>(Texture::fromBitmapData(stripes));
    auto mask = std::make_shared<Image>(Texture::fromBitmapData(disc(120)));
    // Without this style the mask would count as its whole square, transparent corners included.
    // The threshold keeps only pixels whose alpha reaches 0.5.
    mask->setStyle(std::make_shared<AlphaThresholdStyle>(0.5));
    // The mask gets no position of its own, since it lies in the picture's coordinates and moves
    // with it.
    picture->setMask(mask);
    picture->setX(80);
    picture->setY(340);
    addChild(picture);
    // Shares the texture but neither the mask nor the filter, so it shows the full square.
    auto grey = std::make_shared<Image>(picture->texture());
    grey->setX(240);
    grey->setY(340);
    auto greyFilter = std::make_shared<ColorMatrixFilter>();
    greyFilter->adjustSaturation(-1);
    grey->setFilter(greyFilter);
    addChild(grey);

    // A render texture holding a few discs, shown twice.
    auto rt = std::make_shared<RenderTexture>(200, 120);
    // One image serves for all five stamps, because draw() puts it into the texture before the
    // next round changes it. The last starts at 136 and ends at 200, exactly the texture's width.
    Image stamp(atlas->getTexture("disc"));
    for (int i = 0; i < 5; ++i) {
        stamp.setColor(tints[i]);
        stamp.setX(i * 34);
        stamp.setY(i % 2 ? 50 : 6);
        rt->draw(stamp);
    }
    for (int i = 0; i < 2; ++i) {
        auto copy = std::make_shared<Image>(rt);
        copy->setX(440 + i * 240);
        copy->setY(360 + i * 40);
        copy->setAlpha(i ? 0.6 : 1.0);
        addChild(copy);
    }

    // A disc that travels along the bottom, easing out and back.
    auto traveller = std::make_shared<Image>(atlas->getTexture("disc"));
    traveller->setColor(0xFFFFFF);
    traveller->setX(940);
    traveller->setY(520);
    addChild(traveller);
    auto travel = std::make_shared<Tween>(traveller, 2.0, "easeOutBack");
    // Swings between 940 and 1180. The easing overshoots by about a tenth of the way, 24 here, so
    // the disc's right edge reaches about 1268 and stays on a stage 1280 wide.
    travel->animate("x", 1180);
    travel->setReverse(true);
    travel->setRepeatCount(0);
    juggler.add(travel);

    auto caption = std::make_shared<TextField>(400, 40, "触摸 · 混合 · 滤镜 · 遮罩", TextFormat{});
    TextFormat cf;
    cf.size = 24;
    cf.color = 0xFFFFFF;
    cf.horizontalAlign = "left";
    // Replaces the default format given to the constructor.
    caption->setFormat(cf);
    caption->setX(860);
    // The caption begins at 560 while the travelling disc reaches down to 584, so it is added last
    // to stay readable over the disc.
    caption->setY(600 - 40);
    addChild(caption);
}
