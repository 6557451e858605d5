// The demo's classic panel: vector drawing, HTML text and a timeline.
#include "ClassicPanel.h"

#include <cstdio>

#include "platform/classic/DropShadowFilter.h"
#include "platform/classic/GlowFilter.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Shape.h"
#include "platform/classic/TextEvent.h"
#include "platform/classic/TextField.h"
#include "platform/dyn/Fn.h"

namespace {

// Frames of one turn of the spinner: a second at 30 frames per second.
constexpr int kSpinnerFrames = 30;

}  // namespace

// Children are drawn in the order they are added: the text lies over the panel's own graphics, and
// the spinner over the text.
ClassicPanel::ClassicPanel(double width, double height) {
    using namespace pf::classic;
    Graphics& g = graphics();
    // The third value is a quarter turn in radians, so the colours run down the panel instead of
    // across it.
    GradientBox box{width, height, 1.5707963, 0, 0};
    g.beginGradientFill(Graphics::GradientType::Linear, {0xFFFFFF, 0xDDE8F5}, {0.95, 0.95}, {0, 255}, box);
    g.lineStyle(3, 0x3A6EA5);
    g.drawRoundRect(0, 0, width, height, 28);
    g.endFill();
    g.lineStyle(-1);
    setFilters({std::make_shared<DropShadowFilter>(6, 45, 0x000000, 0.4)});

    text_ = std::make_shared<TextField>();
    text_->setX(20);
    text_->setY(16);
    // Leaves margins of 20 at the sides and 16 above and below: a 560 by 220 panel gets a 520 by
    // 188 text box.
    text_->setBoxSize(width - 40, height - 32);
    text_->setWordWrap(true);
    text_->setSelectable(false);
    text_->setHtmlText(
        "<p align=\"center\"><font size=\"30\" color=\"#3A6EA5\"><b>用户协议与隐私政策</b></font></p>"
        "<font size=\"20\" color=\"#333333\">欢迎使用！请阅读</font>"
        "<font size=\"20\" color=\"#E0522B\"><u><a href=\"event:agreement\">《用户协议》</a></u></font>"
        "<font size=\"20\" color=\"#333333\">后点击同意。</font><br>"
        "<font size=\"16\" color=\"#666666\"><i>Classic list over the GPU layer.</i></font>");
    // A link with an "event:" address arrives here as a TextEvent carrying what follows the colon,
    // here "agreement". The cast relies on kLink events being TextEvents.
    text_->addEventListener(TextEvent::kLink, [](pf::gpu::Event& e) {
        std::printf("classic link: %s\n", static_cast<TextEvent&>(e).text.c_str());
    });
    addChild(text_);

    // A timeline spinner: each frame's script turns the arm one step.
    auto spinner = std::make_shared<MovieClip>(kSpinnerFrames);
    auto arm = std::make_shared<Shape>();
    arm->graphics().beginFill(0xE0522B);
    // The arm ends at the origin, so rotation swings it around the hub drawn there.
    arm->graphics().drawRoundRect(-4, -22, 8, 22, 8);
    arm->graphics().endFill();
    arm->graphics().beginFill(0x3A6EA5);
    arm->graphics().drawCircle(0, 0, 7);
    spinner->addChild(arm);
    // A raw pointer, because the clip owns its scripts: a shared_ptr captured in them would keep
    // the clip alive for ever.
    MovieClip* clip = spinner.get();
    for (int i = 0; i < kSpinnerFrames; ++i)
        spinner->addFrameScript(i, pf::Fn::make([clip, i] {
            // Sets an absolute angle, so skipped frames add no error. Steps are 12 degrees: frame
            // 15 gives 180, frame 29 gives 348, and frame 0 closes the circle.
            if (clip->numChildren() > 0) clip->getChildAt(0)->setRotation(360.0 * i / kSpinnerFrames);
        }));
    spinner->setFilters({std::make_shared<GlowFilter>(0xFFD54A, 0.8, 8, 8)});
    spinner->setX(width - 44);
    spinner->setY(height - 40);
    addChild(spinner);
}
