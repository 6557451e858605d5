#pragma once
// LessonMainTimeline: the main timeline of a lesson animation whose figure
// follows the lesson player. On each main frame of the scripted range its
// frame script publishes, on the movie's root, which frame of the figure that
// main frame shows; the script runs each time the timeline arrives at its
// frame, by playing on or by a go-to. Frames outside the range carry no
// script, so the last value written stands (nothing clears it), and the key
// is absent until a scripted frame has run. Off any movie's display tree
// the scripts write nothing. The timeline never stops, starts or moves
// itself: the lesson player alone drives it.
#include "lessons/LessonTimelines.h"
#include "platform/classic/MovieClip.h"

namespace pf::classic {
class DisplayObject;
}

namespace lessons {

class LessonMainTimeline : public pf::classic::MovieClip {
public:
    explicit LessonMainTimeline(const LessonTimeline& timeline);

    std::string_view className() const override { return animation_; }

private:
    std::string_view animation_;
};

// The movie's root as `object` reaches it, when that root is a timeline:
// null off any movie's display tree.
pf::classic::MovieClip* movieRootClip(const pf::classic::DisplayObject& object);

}  // namespace lessons
