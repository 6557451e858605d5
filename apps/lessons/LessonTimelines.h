#pragma once
// LessonTimelines: the timeline data of the lesson animations whose figure
// follows the lesson player. In each, the main timeline shows the figure
// (symbol 40) on one range of main frames and, on every frame of that range,
// publishes on the movie's root which frame of the figure it shows, counted
// from 0. The figure's four part symbols (41 to 44) hold synced clips, each
// standing for one span of the figure's frames; a synced clip reads the
// published frame on every one of its own frames and goes to its matching
// frame, so it stands, runs and jumps with the main timeline.
//
// The published frames are held as runs of main frames: a rising run
// publishes one more on each frame, a holding run the same value on all of
// its frames. The runs follow each other without a gap.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lessons {

struct FrameRun {
    int firstFrame;  // main frames, from 1
    int lastFrame;
    int firstValue;  // published on firstFrame
    bool rises;
};

struct SyncedClipRow {
    int partSymbol;  // 41 to 44
    int firstFrame;  // the figure's frame (from 0) on which the clip shows its frame 1
    int frames;      // the clip's own frames: it stands for firstFrame .. firstFrame + frames - 1
};

struct LessonTimeline {
    std::string_view animation;  // the movie's name, as the course names it
    std::string_view title;
    std::string_view syllable;  // the syllable the figure says on the scripted range
    std::string_view key;  // the published frame's property on the movie's root
    std::span<const FrameRun> runs;
    std::span<const SyncedClipRow> clips;
    int totalFrames;

    int firstScriptedFrame() const { return runs.front().firstFrame; }
    int lastScriptedFrame() const { return runs.back().lastFrame; }
    // What main frame f publishes; none outside the scripted range.
    std::optional<int> valueAt(int mainFrame) const;
    // The figure's frames: one more than the highest published frame.
    int figureFrames() const;
};

// The symbols of the figure.
inline constexpr int kFigureSymbol = 40;
inline constexpr int kFirstPartSymbol = 41;
inline constexpr int kLastPartSymbol = 44;
// The name of the pose symbol inside a synced clip, which shows its part's pose.
inline constexpr const char* kPoseName = "pose";
// The published frame a synced clip keeps its first frame under, on itself.
inline constexpr const char* kSymbolFirstFrame = "symbolFirstFrame";

// Instance names in the movie: "symbol40", "symbol41" .. "symbol44", and a
// synced clip by its first frame, "sync26".
std::string symbolName(int symbol);
std::string syncedClipName(int firstFrame);

std::span<const LessonTimeline> lessonTimelines();
// Null for an animation without a timeline of its own.
const LessonTimeline* findLessonTimeline(std::string_view animation);

}  // namespace lessons
