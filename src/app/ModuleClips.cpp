// The module's classic clips, drawn in code.
#include "app/ModuleClips.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>

#include "app/Main.h"
#include "core/Config.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/ClassRegistry.h"
#include "platform/dyn/Fn.h"

namespace {

constexpr std::uint32_t kPanel = 0xFFF6E0;
constexpr std::uint32_t kEdge = 0xE0A030;
constexpr std::uint32_t kInk = 0x553311;
constexpr std::uint32_t kButton = 0xF5A623;

std::shared_ptr<pf::classic::TextField> text(const std::string& name, double x, double y, double w, double h,
                                             double size, std::uint32_t color, const char* align = "center") {
    auto tf = std::make_shared<pf::classic::TextField>();
    tf->setName(name);
    pf::classic::TextFormat format;
    format.font = Main::myFont;
    format.size = size;
    format.color = color;
    format.align = align;
    tf->setDefaultTextFormat(format);
    tf->setBoxSize(w, h);
    tf->setWordWrap(true);
    tf->setMultiline(true);
    tf->setSelectable(false);
    tf->setX(x);
    tf->setY(y);
    return tf;
}

std::shared_ptr<pf::classic::Sprite> panel(double w, double h, std::uint32_t fill, double alpha = 1) {
    auto s = std::make_shared<pf::classic::Sprite>();
    s->graphics().lineStyle(3, kEdge);
    s->graphics().beginFill(fill, alpha);
    s->graphics().drawRoundRect(0, 0, w, h, 24, 24);
    s->graphics().endFill();
    return s;
}

// A box of an overlay (alert, toast, busy box) stands in the middle of the
// stage, where the bundle's own windows and toasts are drawn. The classic
// layers are fitted whole and centred on the device, so that is the middle
// of the screen on every device.
std::shared_ptr<pf::classic::Sprite> centred(double w, double h, std::uint32_t fill, double alpha = 1) {
    auto box = panel(w, h, fill, alpha);
    box->setX((static_cast<double>(Config::stageW) - w) / 2);
    box->setY((static_cast<double>(Config::stageH) - h) / 2);
    return box;
}

std::shared_ptr<pf::classic::Sprite> button(const std::string& name, double x, double y) {
    auto b = std::make_shared<pf::classic::Sprite>();
    b->setName(name);
    b->graphics().beginFill(kButton);
    b->graphics().drawRoundRect(0, 0, 160, 56, 28, 28);
    b->graphics().endFill();
    b->addChild(text("tx_name", 0, 12, 160, 36, 24, 0xFFFFFF));
    b->setX(x);
    b->setY(y);
    return b;
}

// Frames over which an announcement slides down into place; it then holds
// on its last frame until the player service takes it away. It comes to
// rest in the band below the screens' top row (the map's buttons, the
// lesson player's title, the home screen's avatar) and above the home
// screen's carousel, so a line of text covers no card and a tap meant for
// a button is never taken by the announcement.
constexpr int kAnnouncementFrames = 12;
constexpr double kAnnouncementWidth = 720;
constexpr double kAnnouncementStart = -120;
constexpr double kAnnouncementTop = 114;

std::shared_ptr<pf::classic::MovieClip> announcement() {
    auto movie = std::make_shared<pf::classic::MovieClip>(kAnnouncementFrames);
    auto inner = std::make_shared<pf::classic::Sprite>();
    inner->setName("mc");
    auto back = panel(kAnnouncementWidth, 60, kPanel, 0.96);
    back->setName("_back");
    inner->addChild(back);
    inner->addChild(text("tx", 20, 10, kAnnouncementWidth - 40, 40, 22, kInk, "left"));
    inner->setX((Config::stageW - kAnnouncementWidth) / 2);
    movie->addChild(inner);
    // The slide is kept by plain pointer: the child lives as long as the movie.
    pf::classic::Sprite* slide = inner.get();
    for (int i = 0; i + 1 < kAnnouncementFrames; ++i) {
        const double t = static_cast<double>(i) / (kAnnouncementFrames - 1);
        movie->addFrameScript(i, pf::Fn::make([slide, t] {
            slide->setY(kAnnouncementStart + (kAnnouncementTop - kAnnouncementStart) * t * (2 - t));
        }));
    }
    inner->setY(kAnnouncementStart);
    return movie;
}

// The loading page: a meadow under the sky, the main figure's face smiling
// from the grass, and a bar that fills with the progress. The page is a
// clip of one frame per percent (the loading view shows the frame of its
// progress); each frame's script draws the bar's fill to that length and
// moves the star riding its end.
constexpr int kLoadingFrames = 101;
constexpr double kBarX = 290, kBarY = 520, kBarW = 700, kBarH = 40;

void drawMeadow(pf::classic::Graphics& g, double w, double h) {
    using pf::classic::Graphics;
    g.beginGradientFill(Graphics::GradientType::Linear, {0x6CC3F0, 0xCFEFFF}, {1, 1}, {0, 255},
                        {w, h, 1.5707963267948966, 0, 0});
    g.drawRect(0, 0, w, h);
    g.endFill();
    g.beginFill(0xFFFFFF, 0.35);
    g.drawCircle(1120, 120, 84);
    g.endFill();
    g.lineStyle(5, 0xF2A900);
    g.beginFill(0xFFD23F);
    g.drawCircle(1120, 120, 62);
    g.endFill();
    g.lineStyle(-1);
    g.beginFill(0xFFFFFF);
    for (auto [x, y, r] : {std::tuple{150.0, 150.0, 34.0}, {196.0, 130.0, 44.0}, {246.0, 150.0, 32.0},
                           {620.0, 96.0, 26.0}, {656.0, 82.0, 34.0}, {694.0, 98.0, 24.0}})
        g.drawCircle(x, y, r);
    g.drawRoundRect(116, 148, 164, 36, 36);
    g.drawRoundRect(596, 96, 120, 26, 26);
    g.endFill();
    g.beginFill(0xA8E08A);
    g.moveTo(0, 470);
    g.curveTo(240, 300, 520, 430);
    g.curveTo(760, 300, 1040, 392);
    g.curveTo(1200, 352, w, 400);
    g.lineTo(w, h);
    g.lineTo(0, h);
    g.endFill();
    g.beginFill(0x8ED16F);
    g.moveTo(0, 540);
    g.curveTo(320, 420, 680, 524);
    g.curveTo(1000, 444, w, 512);
    g.lineTo(w, h);
    g.lineTo(0, h);
    g.endFill();
}

// The main figure's face, round with dark outlines, eyes with a highlight.
void drawFace(pf::classic::Graphics& g, double cx, double cy, double r) {
    g.lineStyle(r * 0.06, 0xD9A070);
    g.beginFill(0xFFDDB8);
    g.drawCircle(cx - r * 0.98, cy + r * 0.08, r * 0.2);
    g.drawCircle(cx + r * 0.98, cy + r * 0.08, r * 0.2);
    g.drawCircle(cx, cy, r);
    g.endFill();
    g.lineStyle(r * 0.06, 0x4F2E17);
    g.beginFill(0x7A4A2A);
    g.moveTo(cx - r * 0.99, cy + r * 0.05);
    g.curveTo(cx - r * 1.05, cy - r * 1.25, cx, cy - r * 1.02);
    g.curveTo(cx + r * 1.05, cy - r * 1.25, cx + r * 0.99, cy + r * 0.05);
    g.curveTo(cx + r * 0.7, cy - r * 0.5, cx + r * 0.3, cy - r * 0.36);
    g.curveTo(cx, cy - r * 0.62, cx - r * 0.3, cy - r * 0.36);
    g.curveTo(cx - r * 0.7, cy - r * 0.5, cx - r * 0.99, cy + r * 0.05);
    g.endFill();
    g.lineStyle(r * 0.045, 0x4A3728);
    for (double side : {-1.0, 1.0}) {
        g.beginFill(0xFFFFFF);
        g.drawEllipse(cx + side * r * 0.38 - r * 0.2, cy - r * 0.22, r * 0.4, r * 0.48);
        g.endFill();
    }
    g.lineStyle(-1);
    for (double side : {-1.0, 1.0}) {
        g.beginFill(0x4A3728);
        g.drawCircle(cx + side * r * 0.38 + r * 0.03, cy + r * 0.06, r * 0.12);
        g.endFill();
        g.beginFill(0xFFFFFF);
        g.drawCircle(cx + side * r * 0.38 + r * 0.07, cy + r * 0.0, r * 0.045);
        g.endFill();
        g.beginFill(0xFF8FA3, 0.55);
        g.drawEllipse(cx + side * r * 0.62 - r * 0.17, cy + r * 0.38, r * 0.34, r * 0.2);
        g.endFill();
    }
    g.lineStyle(r * 0.045, 0x7A1E34);
    g.beginFill(0xB83250);
    g.moveTo(cx - r * 0.3, cy + r * 0.42);
    g.curveTo(cx, cy + r * 0.5, cx + r * 0.3, cy + r * 0.42);
    g.curveTo(cx + r * 0.26, cy + r * 0.8, cx, cy + r * 0.8);
    g.curveTo(cx - r * 0.26, cy + r * 0.8, cx - r * 0.3, cy + r * 0.42);
    g.endFill();
}

void drawStar(pf::classic::Graphics& g, double cx, double cy, double r) {
    g.lineStyle(r * 0.14, 0xE0A800);
    g.beginFill(0xFFD23F);
    for (int i = 0; i <= 10; ++i) {
        const double a = -1.5707963267948966 + i * 0.6283185307179586;
        const double d = i % 2 ? r * 0.45 : r;
        if (i == 0) g.moveTo(cx + d * std::cos(a), cy + d * std::sin(a));
        else g.lineTo(cx + d * std::cos(a), cy + d * std::sin(a));
    }
    g.endFill();
}

std::shared_ptr<pf::classic::DisplayObject> loadingPage() {
    const double w = static_cast<double>(Config::stageW), h = static_cast<double>(Config::stageH);
    auto page = std::make_shared<pf::classic::MovieClip>(kLoadingFrames);
    page->setName(std::string(ModuleClips::kLoadingBack));
    auto scene = std::make_shared<pf::classic::Sprite>();
    drawMeadow(scene->graphics(), w, h);
    drawFace(scene->graphics(), w / 2, 300, 120);
    // The bar's track: a soft shadow, then the rounded groove.
    scene->graphics().beginFill(0x000000, 0.15);
    scene->graphics().drawRoundRect(kBarX - 8, kBarY - 4, kBarW + 16, kBarH + 16, kBarH + 16);
    scene->graphics().endFill();
    scene->graphics().lineStyle(6, 0x2A5DB0);
    scene->graphics().beginFill(0xFFFFFF);
    scene->graphics().drawRoundRect(kBarX - 8, kBarY - 8, kBarW + 16, kBarH + 16, kBarH + 16);
    scene->graphics().endFill();
    page->addChild(scene);
    auto fill = std::make_shared<pf::classic::Sprite>();
    page->addChild(fill);
    auto star = std::make_shared<pf::classic::Sprite>();
    drawStar(star->graphics(), 0, 0, 30);
    star->setY(kBarY + kBarH / 2);
    page->addChild(star);
    page->addChild(text("tx_进度", 0, kBarY + kBarH + 14, w, 40, 28, 0xFFFFFF));
    page->addChild(text("tx_tips", 0, 440, w, 40, 24, kInk));
    // The children live as long as the page: the scripts keep plain pointers.
    pf::classic::Sprite* bar = fill.get();
    pf::classic::Sprite* rider = star.get();
    for (int i = 0; i < kLoadingFrames; ++i) {
        const double length = std::max(kBarH, kBarW * i / (kLoadingFrames - 1));
        page->addFrameScript(i, pf::Fn::make([bar, rider, length] {
            auto& g = bar->graphics();
            g.clear();
            g.lineStyle(4, 0xC86F00);
            g.beginGradientFill(pf::classic::Graphics::GradientType::Linear, {0xFFD23F, 0xFF9F1C}, {1, 1}, {0, 255},
                                {length, kBarH, 1.5707963267948966, kBarX, kBarY});
            g.drawRoundRect(kBarX, kBarY, length, kBarH, kBarH);
            g.endFill();
            g.lineStyle(-1);
            g.beginFill(0xFFFFFF, 0.45);
            g.drawRoundRect(kBarX + 12, kBarY + 7, std::max(0.0, length - 24), 9, 9);
            g.endFill();
            rider->setX(kBarX + length - kBarH / 2);
        }));
    }
    page->gotoAndStop(1);
    return page;
}

std::shared_ptr<pf::classic::DisplayObject> makeClip(std::string_view name) {
    if (name == ModuleClips::kAnnouncement) {
        auto movie = announcement();
        movie->setName(std::string(name));
        return movie;
    }
    if (name == ModuleClips::kAlert) {
        auto clip = centred(560, 320, kPanel);
        clip->setName(std::string(name));
        // The title on an orange ribbon over the panel's top edge ("提示"
        // unless the alert names one).
        auto ribbon = std::make_shared<pf::classic::Sprite>();
        ribbon->graphics().lineStyle(4, 0xC86F00);
        ribbon->graphics().beginFill(0xFF9F1C);
        ribbon->graphics().drawRoundRect(180, -22, 200, 48, 48);
        ribbon->graphics().endFill();
        clip->addChild(ribbon);
        auto title = text("tx_title", 180, -16, 200, 40, 24, 0xFFFFFF);
        title->setText("提示");
        clip->addChild(title);
        clip->addChild(text("t1", 30, 40, 500, 180, 22, kInk));
        clip->addChild(button("b1", 80, 236));
        clip->addChild(button("b2", 320, 236));
        return clip;
    }
    if (name == ModuleClips::kAlertForGet) {
        auto clip = centred(480, 80, kPanel, 0.95);
        clip->addChild(text("t1", 20, 22, 440, 40, 22, kInk));
        return clip;
    }
    if (name == ModuleClips::kLoadingSmall) {
        auto clip = centred(120, 120, 0x000000, 0.5);
        clip->addChild(text("tx_name_对齐中", 0, 44, 120, 32, 18, 0xFFFFFF));
        return clip;
    }
    if (name == ModuleClips::kLoadingBack) return loadingPage();
    if (name == ModuleClips::kTextureRecover) {
        auto clip = panel(static_cast<double>(Config::stageW), static_cast<double>(Config::stageH), 0x000000, 0.6);
        clip->addChild(text("tx", 0, 300, Config::stageW, 40, 24, 0xFFFFFF));
        return clip;
    }
    return nullptr;
}

}  // namespace

pf::Value ModuleClips::classValue(std::string_view name) {
    const std::string key(name);
    return pf::Value(pf::Fn::make([key] { return pf::Value(makeClip(key)); }));
}

void ModuleClips::registerClasses(pf::ModuleClasses& module) {
    for (std::string_view name : {kAlert, kAlertForGet, kLoadingSmall, kLoadingBack, kTextureRecover, kAnnouncement}) {
        const std::string key(name);
        module.add(key).factory([key](std::span<const pf::Value>) { return pf::Value(makeClip(key)); });
    }
}
