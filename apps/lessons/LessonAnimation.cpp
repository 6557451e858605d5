// LessonAnimation: a lesson movie whose figure follows the lesson player
// (LessonTimelines.h). Its root class, named after the animation, is the
// lesson main timeline on the 1280 × 640 design stage. Before the scripted
// range it teaches the lesson's syllables as every lesson movie does
// (LessonScenes), again and again, with a small figure beside the cards; on
// the scripted range the figure (symbol 40) stands large beside its
// syllable and says its four tones, each card appearing as it speaks; after
// it the close with stars.
//
// The figure is a graphic symbol whose frame the main frame fixes. Its body
// stands on every frame; its four part symbols 41 to 44 (the head's hair
// and ears, the mouth, the arms, the eyes) are graphic symbols that show the
// figure's frame. Each part symbol places its synced clips on their spans,
// and a synced clip shows the part in the pose of each of its frames, so the
// part moves with the published frame: it talks, waves, blinks and sways
// while the frame advances, stands while it holds and jumps with a seek.
// Outside its clips' range a part shows its resting pose.
//
// The art is placed on frames, not drawn by scripts: the frame scripts are
// the main timeline's publishing and the synced clips' syncing alone.
#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "LessonAnimationInfo.h"
#include "Pinyin.h"
#include "lessons/LessonArt.h"
#include "lessons/LessonMainTimeline.h"
#include "lessons/LessonScenes.h"
#include "lessons/LessonTimelines.h"
#include "lessons/SyncedClip.h"
#include "lessons/VoiceTrack.h"
#include "platform/classic/ModuleEntry.h"
#include "platform/classic/Sprite.h"

namespace {

using lessons::LessonTimeline;
using lessons::art::Part;

// Where the figure stands on the scripted range, and how large.
constexpr double kFigureX = 110, kFigureY = 160, kFigureScale = 1.12;
// The published frames on which it says the four tones, and shows the picture.
constexpr int kToneValues[] = {46, 86, 126, 166};
constexpr int kCueValue = 206;

std::vector<int> oneByOne(int frames) {
    std::vector<int> v(static_cast<std::size_t>(frames));
    std::iota(v.begin(), v.end(), 1);
    return v;
}

// The pose symbol of a part, showing `poses` on its frames from 1.
std::shared_ptr<pf::classic::MovieClip> posed(Part part, std::vector<int> poses, pf::classic::MovieClip& on) {
    auto symbol = lessons::art::poseSymbol(part);
    symbol->setName(lessons::kPoseName);
    on.placeGraphic(symbol, 1, std::move(poses));
    return symbol;
}

// One synced clip: the part in the pose of each published frame of its span.
std::shared_ptr<lessons::SyncedClip> syncedClip(const LessonTimeline& t, const lessons::SyncedClipRow& row) {
    auto clip = std::make_shared<lessons::SyncedClip>(std::string(t.key), row.firstFrame, row.frames);
    clip->setName(lessons::syncedClipName(row.firstFrame));
    const Part part = lessons::art::partOfSymbol(row.partSymbol);
    std::vector<int> poses;
    for (int n = 1; n <= row.frames; ++n) poses.push_back(lessons::art::poseAt(part, row.firstFrame + n - 1, true));
    posed(part, std::move(poses), *clip);
    return clip;
}

std::shared_ptr<pf::classic::MovieClip> partSymbol(const LessonTimeline& t, int symbol, int frames) {
    auto part = std::make_shared<pf::classic::MovieClip>(frames);
    part->setName(lessons::symbolName(symbol));
    int first = frames, last = 0;  // the part's frames that its clips cover
    for (const lessons::SyncedClipRow& row : t.clips)
        if (row.partSymbol == symbol) {
            part->placeOnFrames(syncedClip(t, row), row.firstFrame + 1, row.firstFrame + row.frames);
            first = std::min(first, row.firstFrame + 1);
            last = std::max(last, row.firstFrame + row.frames);
        }
    // The resting pose before and after them.
    const Part p = lessons::art::partOfSymbol(symbol);
    for (auto [from, to] : {std::pair{1, first - 1}, std::pair{last + 1, frames}}) {
        if (to < from) continue;
        auto rest = lessons::art::poseSymbol(p);
        part->placeGraphic(rest, from, std::vector<int>(static_cast<std::size_t>(to - from + 1), 1));
    }
    return part;
}

std::shared_ptr<pf::classic::MovieClip> figure(const LessonTimeline& t) {
    const int frames = t.figureFrames();
    auto fig = std::make_shared<pf::classic::MovieClip>(frames);
    fig->setName(lessons::symbolName(lessons::kFigureSymbol));
    // The arms behind the body, the face's parts over the head.
    for (int symbol : {43, 41, 44, 42}) {
        if (symbol == 41) fig->placeOnFrames(lessons::art::figureBody(), 1, frames);
        fig->placeGraphic(partSymbol(t, symbol, frames), 1, oneByOne(frames));
    }
    fig->setX(kFigureX);
    fig->setY(kFigureY);
    fig->setScaleX(kFigureScale);
    fig->setScaleY(kFigureScale);
    return fig;
}

lessons::LessonPlan description(const LessonTimeline& t) {
    lessons::LessonPlan d = lessons::lessonPlan(kLessonAnimation, kLessonTitle[0] ? kLessonTitle : std::string(t.title));
    if (d.syllables.empty()) d.syllables.push_back({std::string(t.syllable), "", "", ""});
    return d;
}

// The first main frame of the scripted range that publishes `value` or more.
int frameOf(const LessonTimeline& t, int value) {
    for (int f = t.firstScriptedFrame(); f <= t.lastScriptedFrame(); ++f)
        if (t.valueAt(f).value_or(0) >= value) return f;
    return t.lastScriptedFrame();
}

class LessonAnimation final : public lessons::LessonMainTimeline {
public:
    explicit LessonAnimation(const LessonTimeline& t) : LessonMainTimeline(t) {
        auto voices = std::make_shared<lessons::VoiceTrack>(*this);
        addChild(voices);
        lessons::LessonPlan d = description(t);
        // The movie's own syllable leads on its scripted range.
        lessons::SyllableCue own{std::string(t.syllable), "", "", ""};
        for (const lessons::SyllableCue& c : d.syllables)
            if (c.syllable == t.syllable) own = c;
        lessons::LessonScenes scenes(*this, *voices, std::move(d));
        const int first = t.firstScriptedFrame(), last = t.lastScriptedFrame();
        scenes.teach(1, first - 1);

        scenes.scenery(first, last);
        std::vector<int> shown;
        for (int frame = first; frame <= last; ++frame) shown.push_back(t.valueAt(frame).value_or(0) + 1);
        placeGraphic(figure(t), first, std::move(shown));
        std::vector<int> tones;
        for (int v : kToneValues) tones.push_back(frameOf(t, v));
        scenes.toneCards(own, tones, frameOf(t, kCueValue), last);

        if (last < t.totalFrames) scenes.closing(last + 1, t.totalFrames);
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
