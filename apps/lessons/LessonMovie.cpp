// LessonMovie: the lesson movie of a lesson without a timeline of its own,
// made from the description of what its lesson teaches (content/lessons.json,
// built into the movies; LessonMovieName.h names the movie and its lesson,
// which each module defines). Its root class, named after the animation, is
// a timeline on the 1280 × 640 design stage that teaches each
// syllable (LessonScenes) and speaks it (VoiceTrack). It plays from frame 1
// and calls nothing outside itself; its player stops it at the end.
#include <memory>
#include <string>

#include "lessons/LessonMovieName.h"
#include "lessons/LessonScenes.h"
#include "lessons/VoiceTrack.h"
#include "platform/classic/ModuleEntry.h"
#include "platform/classic/MovieClip.h"

namespace {

using lessons::kLessonMovieClass;
using lessons::kLessonMovieTitle;

class LessonMovie final : public pf::classic::MovieClip {
public:
    LessonMovie() {
        auto voices = std::make_shared<lessons::VoiceTrack>(*this);
        addChild(voices);
        lessons::LessonPlan d = lessons::lessonPlan(kLessonMovieClass, kLessonMovieTitle);
        // The length first: the scenes are laid out over it.
        {
            lessons::LessonScenes measure(*this, *voices, d);
            setTotalFrames(measure.lessonFrames());
        }
        lessons::LessonScenes scenes(*this, *voices, std::move(d));
        scenes.teach(1, totalFrames());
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
