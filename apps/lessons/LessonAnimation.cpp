// LessonAnimation: a lesson animation whose figure follows the lesson player
// (LessonTimelines.h), with placeholder art on its timelines. Its root class,
// named after the animation, is the lesson main timeline on the 1280 × 640
// design stage: a sky with the lesson's title and a row of dots, one more
// every ten seconds, over the whole movie; on the scripted range the figure
// (symbol 40), a graphic symbol whose frame the main frame fixes. The
// figure holds the four part symbols 41 to 44 side by side, graphic symbols
// that show the figure's frame; each part symbol places its synced clips on
// their spans, and a synced clip shows its first frame, and a bar that fills
// over its own frames.
//
// The art is placed on frames, not drawn by scripts: the frame scripts are
// the main timeline's publishing and the synced clips' syncing alone.
#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "LessonAnimationInfo.h"
#include "lessons/LessonMainTimeline.h"
#include "lessons/LessonTimelines.h"
#include "lessons/SyncedClip.h"
#include "movies/MovieLabel.h"
#include "platform/classic/Graphics.h"
#include "platform/classic/ModuleEntry.h"
#include "platform/classic/Shape.h"
#include "platform/classic/Sprite.h"

namespace {

using lessons::LessonTimeline;

constexpr double kWidth = 1280;
constexpr double kHeight = 640;
constexpr int kFramesPerDot = 300;
constexpr double kPartWidth = 260;
constexpr double kPartHeight = 250;
constexpr double kPartGap = 30;
constexpr double kPartTop = 300;
constexpr int kBarSegments = 8;
constexpr std::uint32_t kPartColours[] = {0xF28B82, 0xFBBC04, 0x81C995, 0x8AB4F8};

std::shared_ptr<pf::classic::Shape> box(double x, double y, double w, double h, std::uint32_t colour) {
    auto s = std::make_shared<pf::classic::Shape>();
    s->graphics().beginFill(colour);
    s->graphics().drawRect(x, y, w, h);
    s->graphics().endFill();
    return s;
}

std::vector<int> oneByOne(int frames) {
    std::vector<int> v(static_cast<std::size_t>(frames));
    std::iota(v.begin(), v.end(), 1);
    return v;
}

// One synced clip: its first frame and a bar of segments, each placed from
// the frame it fills on.
std::shared_ptr<lessons::SyncedClip> syncedClip(const LessonTimeline& t, const lessons::SyncedClipRow& row) {
    auto clip = std::make_shared<lessons::SyncedClip>(std::string(t.key), row.firstFrame, row.frames);
    clip->setName(lessons::syncedClipName(row.firstFrame));
    clip->addChild(box(20, 150, kPartWidth - 40, 40, 0xFFFFFF));
    clip->addChild(movies::label(std::to_string(row.firstFrame) + "–" + std::to_string(row.firstFrame + row.frames - 1),
                                 28, 90, kPartWidth));
    const double segment = (kPartWidth - 48) / kBarSegments;
    for (int k = 0; k < kBarSegments; ++k) {
        const int from = 1 + k * row.frames / kBarSegments;
        clip->placeOnFrames(box(24 + k * segment, 154, segment - 2, 32, 0x3C4043), from, row.frames);
    }
    return clip;
}

std::shared_ptr<pf::classic::MovieClip> partSymbol(const LessonTimeline& t, int symbol, int frames) {
    const int index = symbol - lessons::kFirstPartSymbol;
    auto part = std::make_shared<pf::classic::MovieClip>(frames);
    part->setName(lessons::symbolName(symbol));
    part->setX(kPartGap + index * (kPartWidth + kPartGap) + (kWidth - 4 * kPartWidth - 5 * kPartGap) / 2);
    part->setY(kPartTop);
    part->addChild(box(0, 0, kPartWidth, kPartHeight, kPartColours[index]));
    part->addChild(movies::label(std::to_string(symbol), 36, 20, kPartWidth));
    for (const lessons::SyncedClipRow& row : t.clips)
        if (row.partSymbol == symbol)
            part->placeOnFrames(syncedClip(t, row), row.firstFrame + 1, row.firstFrame + row.frames);
    return part;
}

std::shared_ptr<pf::classic::MovieClip> figure(const LessonTimeline& t) {
    const int frames = t.figureFrames();
    auto fig = std::make_shared<pf::classic::MovieClip>(frames);
    fig->setName(lessons::symbolName(lessons::kFigureSymbol));
    for (int symbol = lessons::kFirstPartSymbol; symbol <= lessons::kLastPartSymbol; ++symbol)
        fig->placeGraphic(partSymbol(t, symbol, frames), 1, oneByOne(frames));
    return fig;
}

class LessonAnimation final : public lessons::LessonMainTimeline {
public:
    explicit LessonAnimation(const LessonTimeline& t) : LessonMainTimeline(t) {
        addChild(box(0, 0, kWidth, kHeight, 0x6BC5F0));
        addChild(box(0, kHeight - 80, kWidth, 80, 0x8ED36B));
        addChild(movies::label(std::string(t.title), 72, 60, kWidth));
        for (int frame = 1, dot = 0; frame <= t.totalFrames; frame += kFramesPerDot, ++dot) {
            auto d = std::make_shared<pf::classic::Shape>();
            d->graphics().beginFill(0xFFFFFF);
            d->graphics().drawCircle(60 + dot * 28, 220, 9);
            d->graphics().endFill();
            placeOnFrames(d, frame, t.totalFrames);
        }
        // The figure's frame on each main frame of the scripted range.
        std::vector<int> shown;
        for (int frame = t.firstScriptedFrame(); frame <= t.lastScriptedFrame(); ++frame)
            shown.push_back(t.valueAt(frame).value_or(0) + 1);
        placeGraphic(figure(t), t.firstScriptedFrame(), std::move(shown));
    }
};

int openModule(pf::classic::ModuleContext& ctx) {
    const LessonTimeline* timeline = lessons::findLessonTimeline(kLessonAnimation);
    if (timeline == nullptr) return 1;
    ctx.addClass(kLessonAnimation).factory([timeline](std::span<const pf::Value>) {
        return pf::Value(std::make_shared<LessonAnimation>(*timeline));
    });
    ctx.setRootClass(kLessonAnimation);
    return 0;
}

void closeModule(pf::classic::ModuleContext&) {}

}  // namespace

PF_DEFINE_MODULE(openModule, closeModule)
