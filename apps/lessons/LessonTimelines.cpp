// The timeline data of the lesson animations 01单韵母a and 02单韵母o.
#include "lessons/LessonTimelines.h"

#include <algorithm>
#include <array>

namespace lessons {

namespace {

// 01单韵母a: the figure's frames 0 to 668, each published at least once.
constexpr std::array<FrameRun, 10> kRunsA{{
    {3851, 4069, 0, true},
    {4070, 4142, 218, false},
    {4143, 4266, 219, true},
    {4267, 4340, 342, false},
    {4341, 4480, 343, true},
    {4481, 4555, 482, false},
    {4556, 4679, 483, true},
    {4680, 4752, 606, false},
    {4753, 4814, 607, true},
    {4815, 4893, 668, false},
}};

// 02单韵母o: the figure jumps from 337 to 341 and from 487 to 497.
constexpr std::array<FrameRun, 9> kRunsO{{
    {3950, 4171, 0, true},
    {4172, 4245, 221, false},
    {4246, 4361, 222, true},
    {4362, 4436, 337, false},
    {4437, 4583, 341, true},
    {4584, 4659, 487, false},
    {4660, 4771, 497, true},
    {4772, 4845, 608, false},
    {4846, 4979, 609, true},
}};

// In each part symbol the clips tile one unbroken range of the figure's frames.
constexpr std::array<SyncedClipRow, 20> kClipsA{{
    {41, 27, 8},   {41, 35, 7},   {41, 42, 8},  {41, 50, 52},   {41, 102, 7},
    {42, 19, 8},   {42, 27, 7},   {42, 34, 8},  {42, 42, 192},  {42, 234, 7},
    {43, 11, 8},   {43, 19, 7},   {43, 26, 8},  {43, 34, 320},  {43, 354, 6},
    {44, 3, 8},    {44, 11, 7},   {44, 18, 8},  {44, 26, 479},  {44, 505, 6},
}};

// As in 01单韵母a but for the figure's frames 34 to 41 of part symbol 42,
// which are two clips here.
constexpr std::array<SyncedClipRow, 21> kClipsO{{
    {41, 27, 8},   {41, 35, 7},   {41, 42, 8},  {41, 50, 52},   {41, 102, 7},
    {42, 19, 8},   {42, 27, 7},   {42, 34, 3},  {42, 37, 5},    {42, 42, 192}, {42, 234, 7},
    {43, 11, 8},   {43, 19, 7},   {43, 26, 8},  {43, 34, 320},  {43, 354, 6},
    {44, 3, 8},    {44, 11, 7},   {44, 18, 8},  {44, 26, 479},  {44, 505, 6},
}};

// Five seconds of closing frames follow the last scripted frame.
constexpr int kClosingFrames = 150;

const std::array<LessonTimeline, 2> kTimelines{{
    {"01单韵母a", "单韵母 a", "a", "__symbol_1__currentFrame", kRunsA, kClipsA, 4893 + kClosingFrames},
    {"02单韵母o", "单韵母 o", "o", "__symbol_0__currentFrame", kRunsO, kClipsO, 4979 + kClosingFrames},
}};

}  // namespace

std::optional<int> LessonTimeline::valueAt(int mainFrame) const {
    for (const FrameRun& run : runs)
        if (mainFrame >= run.firstFrame && mainFrame <= run.lastFrame)
            return run.firstValue + (run.rises ? mainFrame - run.firstFrame : 0);
    return std::nullopt;
}

int LessonTimeline::figureFrames() const {
    int highest = 0;
    for (const FrameRun& run : runs)
        highest = std::max(highest, run.firstValue + (run.rises ? run.lastFrame - run.firstFrame : 0));
    return highest + 1;
}

std::string symbolName(int symbol) { return "symbol" + std::to_string(symbol); }
std::string syncedClipName(int firstFrame) { return "sync" + std::to_string(firstFrame); }

std::span<const LessonTimeline> lessonTimelines() { return kTimelines; }

const LessonTimeline* findLessonTimeline(std::string_view animation) {
    for (const LessonTimeline& t : kTimelines)
        if (t.animation == animation) return &t;
    return nullptr;
}

}  // namespace lessons
