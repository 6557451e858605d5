// The main timeline's frame publishing.
#include "lessons/LessonMainTimeline.h"

#include <string>

#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

namespace lessons {

// The stage test lets through a root that is not a movie root itself but is on a stage. The cast
// then gives null for a root that is no MovieClip.
pf::classic::MovieClip* movieRootClip(const pf::classic::DisplayObject& object) {
    pf::classic::DisplayObject* root = object.root();
    if (!root->isMovieRoot() && root->stage() == nullptr) return nullptr;
    return dynamic_cast<pf::classic::MovieClip*>(root);
}

LessonMainTimeline::LessonMainTimeline(const LessonTimeline& timeline)
    : MovieClip(timeline.totalFrames), animation_(timeline.animation) {
    const std::string key(timeline.key);
    for (const FrameRun& run : timeline.runs)
        for (int frame = run.firstFrame; frame <= run.lastFrame; ++frame) {
            // In a rising run with firstFrame 10 and firstValue 3, frame 12 publishes 5; otherwise
            // each frame publishes 3.
            const int value = run.firstValue + (run.rises ? frame - run.firstFrame : 0);
            // Script indices start at 0, run frames at 1.
            addFrameScript(frame - 1, pf::Fn::make([this, key, value] {
                if (pf::classic::MovieClip* root = movieRootClip(*this)) root->setProperty(key, pf::Value(value));
            }));
        }
}

}  // namespace lessons
