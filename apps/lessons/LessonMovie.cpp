// LessonMovie: the placeholder lesson animation. Its root class (named after
// the animation) is a timeline of kLessonMovieFrames frames on the
// 1280 × 640 design stage: a coloured sky, the lesson's name, a ball that
// crosses the stage once over the whole movie and a row of dots that counts
// the seconds, so a seek or a pause shows on screen. It plays from frame 1
// and calls nothing outside itself; its player stops it at the end.
//
// The frame scripts capture only plain pointers to the clip's own children,
// so the clip owns everything and nothing of the module outlives it.
#include <algorithm>
#include <memory>
#include <string>

#include "LessonMovieInfo.h"
#include "platform/classic/Graphics.h"
#include "movies/MovieLabel.h"
#include "platform/classic/ModuleEntry.h"
#include "platform/classic/MovieClip.h"
#include "platform/classic/Sprite.h"
#include "platform/dyn/Fn.h"

namespace {

constexpr double kWidth = 1280;
constexpr double kHeight = 640;
constexpr int kFramesPerSecond = 30;

class LessonMovie final : public pf::classic::MovieClip {
public:
    LessonMovie() : MovieClip(kLessonMovieFrames) {
        auto sky = std::make_shared<pf::classic::Sprite>();
        sky->graphics().beginFill(0x6BC5F0);
        sky->graphics().drawRect(0, 0, kWidth, kHeight);
        sky->graphics().endFill();
        sky->graphics().beginFill(0x8ED36B);
        sky->graphics().drawRect(0, kHeight - 140, kWidth, 140);
        sky->graphics().endFill();
        addChild(sky);
        addChild(movies::label(kLessonMovieTitle, 72, 150, kWidth));
        auto time = movies::label("", 40, 290, kWidth);
        addChild(time);
        auto ball = std::make_shared<pf::classic::Sprite>();
        ball->graphics().beginFill(0xFFD23F);
        ball->graphics().drawCircle(0, 0, 40);
        ball->graphics().endFill();
        ball->setY(kHeight - 180);
        addChild(ball);

        auto* t = time.get();
        auto* b = ball.get();
        for (int i = 0; i < kLessonMovieFrames; ++i) {
            addFrameScript(i, pf::Fn::make([t, b, i] {
                b->setX(60 + (kWidth - 120) * i / std::max(1, kLessonMovieFrames - 1));
                t->setText(std::string(static_cast<std::size_t>(i / kFramesPerSecond) + 1, '.'));
            }));
        }
    }

    std::string_view className() const override { return kLessonMovieClass; }
};

int openModule(pf::classic::ModuleContext& ctx) {
    ctx.addClass(kLessonMovieClass).factory([](std::span<const pf::Value>) {
        return pf::Value(std::make_shared<LessonMovie>());
    });
    ctx.setRootClass(kLessonMovieClass);
    return 0;
}

void closeModule(pf::classic::ModuleContext&) {}

}  // namespace

PF_DEFINE_MODULE(openModule, closeModule)
