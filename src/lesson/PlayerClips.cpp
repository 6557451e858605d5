// The lesson player's bar symbols, drawn in code.
#include "lesson/PlayerClips.h"

#include <string>

#include "platform/classic/MovieClip.h"
#include "platform/classic/Sprite.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/ClassRegistry.h"

namespace {

// Colours are plain RGB with no alpha byte; opacity is given on its own in each beginFill, such as
// 0.45 for the bar.
constexpr std::uint32_t kBarFill = 0x000000;
constexpr std::uint32_t kTrack = 0x6A6A6A;
constexpr std::uint32_t kFilled = 0xFFB62E;
constexpr std::uint32_t kButton = 0xFFFFFF;
constexpr std::uint32_t kPressed = 0xFFD98A;
constexpr double kBarWidth = 1280;
constexpr double kBarHeight = 90;
// The track's top left, measured from the bar's bottom centre. It runs from x -420 to 380 and y
// -52 to -38, so its middle is y -45, half of kBarHeight, where the buttons also stand.
constexpr double kTrackX = -420;
constexpr double kTrackY = -52;
constexpr double kTrackHeight = 14;

using Draw = void (*)(pf::classic::Sprite&, std::uint32_t);

// A two-frame button clip: frame 1 up, frame 2 pressed.
std::shared_ptr<pf::classic::MovieClip> button(const std::string& name, Draw draw) {
    auto clip = std::make_shared<pf::classic::MovieClip>(2);
    clip->setName(name);
    // Holds the clip on its up face; moving to frame 2 is left to whoever handles the press.
    clip->stop();
    for (int frame = 1; frame <= 2; ++frame) {
        auto face = std::make_shared<pf::classic::Sprite>();
        draw(*face, frame == 1 ? kButton : kPressed);
        // Each face lives on one frame only, so the up and pressed drawings never lie over each
        // other.
        clip->placeOnFrames(face, frame, frame);
    }
    return clip;
}

// The shared backing of the play and pause faces, centred on the origin. The ring of radius 28, 3
// thick, reaches 29.5 and so stays on the dark disc of 30. The line style is not reset here, so
// the symbol drawn next starts with it still set.
void disc(pf::classic::Sprite& s, std::uint32_t colour) {
    s.graphics().beginFill(0x000000, 0.35);
    s.graphics().drawCircle(0, 0, 30);
    s.graphics().endFill();
    s.graphics().lineStyle(3, colour);
    s.graphics().drawCircle(0, 0, 28);
}

void playFace(pf::classic::Sprite& s, std::uint32_t colour) {
    disc(s, colour);
    s.graphics().beginFill(colour);
    // The triangle looks shifted to the right, but its centroid is at x (-9 - 9 + 15) / 3 = -1,
    // which puts its weight close to the disc's centre.
    s.graphics().moveTo(-9, -14);
    s.graphics().lineTo(15, 0);
    s.graphics().lineTo(-9, 14);
    s.graphics().lineTo(-9, -14);
    s.graphics().endFill();
}

void pauseFace(pf::classic::Sprite& s, std::uint32_t colour) {
    disc(s, colour);
    s.graphics().beginFill(colour);
    s.graphics().drawRect(-11, -13, 8, 26);
    s.graphics().drawRect(3, -13, 8, 26);
    s.graphics().endFill();
}

// Buttons standing at the stage's corner: registered at their top left.
void backFace(pf::classic::Sprite& s, std::uint32_t colour) {
    s.graphics().beginFill(0x000000, 0.35);
    s.graphics().drawRoundRect(0, 0, 80, 80, 24, 24);
    s.graphics().endFill();
    s.graphics().beginFill(colour);
    s.graphics().moveTo(52, 18);
    s.graphics().lineTo(24, 40);
    s.graphics().lineTo(52, 62);
    s.graphics().lineTo(52, 18);
    s.graphics().endFill();
}

void skipFace(pf::classic::Sprite& s, std::uint32_t colour) {
    s.graphics().beginFill(0x000000, 0.35);
    s.graphics().drawRoundRect(0, 0, 80, 80, 24, 24);
    s.graphics().endFill();
    s.graphics().beginFill(colour);
    s.graphics().moveTo(18, 20);
    s.graphics().lineTo(42, 40);
    s.graphics().lineTo(18, 60);
    s.graphics().lineTo(18, 20);
    // The second arrow starts at x 40, just before the first one's tip at 42, so the two read as
    // one symbol.
    s.graphics().moveTo(40, 20);
    s.graphics().lineTo(64, 40);
    s.graphics().lineTo(40, 60);
    s.graphics().lineTo(40, 20);
    s.graphics().endFill();
}

std::shared_ptr<pf::classic::MovieClip> progress() {
    auto clip = std::make_shared<pf::classic::MovieClip>(PlayerClips::kProgressFrames);
    clip->setName("_进度条");
    clip->setX(kTrackX);
    clip->setY(kTrackY);
    auto track = std::make_shared<pf::classic::Sprite>();
    track->graphics().beginFill(kTrack);
    track->graphics().drawRoundRect(0, 0, PlayerClips::kTrackWidth, kTrackHeight, kTrackHeight, kTrackHeight);
    track->graphics().endFill();
    // The track must be added before the filled parts: it has to be the clip's first child, and it
    // has to lie under them. Added without a frame range, it belongs to no single frame.
    clip->addChild(track);
    for (int frame = 1; frame <= PlayerClips::kProgressFrames; ++frame) {
        auto filled = std::make_shared<pf::classic::Sprite>();
        // The width is a double, so nothing is lost in the division. Frame 25 gives 800 * 25 / 100
        // = 200, with the knob centred at (200, 7). Frame 1 already shows 8, so no frame is quite
        // empty.
        const double w = PlayerClips::kTrackWidth * frame / PlayerClips::kProgressFrames;
        filled->graphics().beginFill(kFilled);
        filled->graphics().drawRoundRect(0, 0, w, kTrackHeight, kTrackHeight, kTrackHeight);
        filled->graphics().endFill();
        filled->graphics().beginFill(kButton);
        filled->graphics().drawCircle(w, kTrackHeight / 2, kTrackHeight);
        filled->graphics().endFill();
        clip->placeOnFrames(filled, frame, frame);
    }
    return clip;
}

std::shared_ptr<pf::classic::Sprite> bar() {
    auto s = std::make_shared<pf::classic::Sprite>();
    s->setName(std::string(PlayerClips::kBar));
    s->graphics().beginFill(kBarFill, 0.45);
    // Puts the origin at the bottom centre: x runs from -640 to 640 and y from -90 to 0. Every
    // child position below counts from there.
    s->graphics().drawRect(-kBarWidth / 2, -kBarHeight, kBarWidth, kBarHeight);
    s->graphics().endFill();
    s->addChild(progress());
    auto play = button("btn_play", playFace);
    auto pause = button("btn_暂停", pauseFace);
    // Both buttons get the same place, since they take turns there; which one shows is not decided
    // here.
    for (const auto& b : {play, pause}) {
        b->setX(-540);
        b->setY(-kBarHeight / 2);
        s->addChild(b);
    }
    auto time = std::make_shared<pf::classic::TextField>();
    time->setName("tx_time");
    pf::classic::TextFormat format;
    format.size = 24;
    format.color = kButton;
    format.align = "left";
    time->setDefaultTextFormat(format);
    time->setBoxSize(180, 36);
    time->setSelectable(false);
    // Starts 30 past the track's end: -420 + 800 + 30 = 410. The box of 180 then ends at 590,
    // inside the bar's edge at 640.
    time->setX(kTrackX + PlayerClips::kTrackWidth + 30);
    time->setY(kTrackY - 12);
    s->addChild(time);
    return s;
}

}  // namespace

std::shared_ptr<pf::classic::DisplayObject> PlayerClips::make(std::string_view name) {
    if (name == kBar) return bar();
    if (name == kBack) return button(std::string(kBack), backFace);
    if (name == kSkip) return button(std::string(kSkip), skipFace);
    return nullptr;
}

void PlayerClips::registerClasses(pf::ModuleClasses& module) {
    for (std::string_view name : {kBar, kBack, kSkip}) {
        // The factory keeps its own copy of the name, as it runs long after this loop. The names
        // come from the constants that make() compares with, so it finds a clip for each, and each
        // construction draws a new one.
        const std::string key(name);
        module.add(key).factory([key](std::span<const pf::Value>) { return pf::Value(make(key)); });
    }
}
