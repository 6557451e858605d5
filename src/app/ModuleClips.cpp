// The module's classic clips, drawn in code.
#include "app/ModuleClips.h"

#include <memory>
#include <string>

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
// rest below the screens' top row (the map's buttons, the lesson player's
// title), so a tap meant for them is never taken by the announcement.
constexpr int kAnnouncementFrames = 12;
constexpr double kAnnouncementWidth = 720;
constexpr double kAnnouncementStart = -120;
constexpr double kAnnouncementTop = 170;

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

std::shared_ptr<pf::classic::DisplayObject> makeClip(std::string_view name) {
    if (name == ModuleClips::kAnnouncement) {
        auto movie = announcement();
        movie->setName(std::string(name));
        return movie;
    }
    if (name == ModuleClips::kAlert) {
        auto clip = panel(560, 320, kPanel);
        clip->setName(std::string(name));
        clip->addChild(text("t1", 30, 30, 500, 190, 22, kInk));
        clip->addChild(button("b1", 80, 236));
        clip->addChild(button("b2", 320, 236));
        return clip;
    }
    if (name == ModuleClips::kAlertForGet) {
        auto clip = panel(480, 80, kPanel, 0.95);
        clip->addChild(text("t1", 20, 22, 440, 40, 22, kInk));
        return clip;
    }
    if (name == ModuleClips::kLoadingSmall) {
        auto clip = panel(120, 120, 0x000000, 0.5);
        clip->addChild(text("tx_name_对齐中", 0, 44, 120, 32, 18, 0xFFFFFF));
        return clip;
    }
    if (name == ModuleClips::kLoadingBack) {
        auto clip = panel(static_cast<double>(Config::stageW), static_cast<double>(Config::stageH), 0xFFE9B8);
        clip->addChild(text("tx_进度", 0, 300, Config::stageW, 40, 28, kInk));
        clip->addChild(text("tx_tips", 0, 360, Config::stageW, 40, 20, kInk));
        auto runner = std::make_shared<pf::classic::Sprite>();
        runner->setName("_mc");
        runner->graphics().beginFill(kButton);
        runner->graphics().drawCircle(0, 0, 18);
        runner->graphics().endFill();
        runner->setX(100);
        runner->setY(440);
        clip->addChild(runner);
        return clip;
    }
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
