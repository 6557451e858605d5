// LogoAni: the logo movie that plays while the app preloads, packaged as
// "assets/LogoAni.swf". Its root class "LogoAni" makes a two-second timeline
// (60 frames at 30 a second) on the 1280 × 640 design stage: a sky
// gradient, two bubbles rising, and the product name and a line below it
// fading and growing in. It stops on its last frame; its holder ends it.
//
// The frame scripts capture only plain pointers to the clip's own children,
// so the clip owns everything and nothing of the module outlives it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "platform/classic/GradientBox.h"
#include "platform/classic/Graphics.h"
#include "movies/MovieLabel.h"
#include "platform/classic/ModuleEntry.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Sprite.h"
#include "platform/dyn/Fn.h"

namespace {

constexpr const char* kClassName = "LogoAni";
constexpr int kFrames = 60;
constexpr double kWidth = 1280;
constexpr double kHeight = 640;
// Frames over which the title comes in.
constexpr double kFadeFrames = 24;

std::shared_ptr<pf::classic::Sprite> bubble(double radius, std::uint32_t colour) {
    auto s = std::make_shared<pf::classic::Sprite>();
    s->graphics().beginFill(colour, 0.45);
    s->graphics().drawCircle(0, 0, radius);
    s->graphics().endFill();
    return s;
}

class LogoMovie final : public pf::classic::MovieClip {
public:
    LogoMovie() : MovieClip(kFrames) {
        auto sky = std::make_shared<pf::classic::Sprite>();
        pf::classic::GradientBox box{kWidth, kHeight, std::numbers::pi / 2, 0, 0};
        sky->graphics().beginGradientFill(pf::classic::Graphics::GradientType::Linear, {0x4FA8FF, 0xBFE6FF}, {1, 1}, {0, 255}, box);
        sky->graphics().drawRect(0, 0, kWidth, kHeight);
        sky->graphics().endFill();
        addChild(sky);

        auto left = bubble(70, 0xFFFFFF);
        auto right = bubble(46, 0xFFE27A);
        addChild(left);
        addChild(right);
        auto title = movies::label("Ziver拼音", 110, 190, kWidth);
        auto line = movies::label("快乐学拼音", 44, 370, kWidth);
        addChild(title);
        addChild(line);

        for (int i = 0; i < kFrames; ++i) {
            auto* t = title.get();
            auto* l = line.get();
            auto* a = left.get();
            auto* b = right.get();
            addFrameScript(i, pf::Fn::make([this, t, l, a, b, i] {
                const double in = std::min(1.0, i / kFadeFrames);
                t->setAlpha(in);
                l->setAlpha(std::clamp((i - kFadeFrames / 2) / kFadeFrames, 0.0, 1.0));
                const double grow = 0.8 + 0.2 * std::sin(in * std::numbers::pi / 2);
                t->setScaleX(grow);
                t->setScaleY(grow);
                t->setX(kWidth * (1 - grow) / 2);
                a->setX(220);
                a->setY(kHeight + 80 - i * 9.0);
                b->setX(1060);
                b->setY(kHeight + 40 - i * 7.0);
                if (i == kFrames - 1) stop();
            }));
        }
    }

    std::string_view className() const override { return kClassName; }
};

int openModule(pf::classic::ModuleContext& ctx) {
    ctx.addClass(kClassName).factory([](std::span<const pf::Value>) { return pf::Value(std::make_shared<LogoMovie>()); });
    ctx.setRootClass(kClassName);
    return 0;
}

void closeModule(pf::classic::ModuleContext&) {}

}  // namespace

PF_DEFINE_MODULE(openModule, closeModule)
