// Shared helpers of the engine clips.
#include "engine/movie/MovieHelpers.h"

#include "engine/movie/KMovieClip.h"
#include "platform/gpu/Juggler.h"
#include "platform/gpu/Tween.h"

namespace movie {

// Splits field texts and fades displays out on the clips' shared animation clock before disposing
// them. The splitter adds whatever follows the last separator, even when nothing does, so "a|"
// gives "a" and an empty field.
std::vector<std::string> splitFields(std::string_view text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(sep, start);
        out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return out;
}

void fadeOutAndDispose(const std::shared_ptr<pf::gpu::DisplayObject>& d, std::shared_ptr<pf::gpu::Tween>& running,
                       double seconds) {
    pf::gpu::Juggler* clock = KMovieClip::animationClock();
    // The earlier tween leaves the clock first, so its completion cannot dispose the display in
    // the middle of the new fade.
    if (running && clock) clock->remove(running.get());
    running.reset();
    if (!d) return;
    if (!clock) {
        d->dispose();
        return;
    }
    running = std::make_shared<pf::gpu::Tween>(d, seconds);
    running->fadeTo(0);
    // The callback adds no owner of its own; if the display is already gone when the fade ends, it
    // does nothing.
    std::weak_ptr<pf::gpu::DisplayObject> weak = d;
    running->setOnComplete([weak] {
        if (auto alive = weak.lock()) alive->dispose();
    });
    clock->add(running);
}

}  // namespace movie
