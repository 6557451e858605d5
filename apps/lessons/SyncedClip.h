#pragma once
// SyncedClip: a nested clip of a lesson animation's figure that follows the
// published frame instead of running on by its own playhead. It stands for
// the figure's frames S to S + L - 1 (S its first frame, L its frames): on
// every one of its frames it reads the published frame v on the movie's
// root and goes to its own frame v - S + 1, playing on. So it advances while
// the published frame rises, stands while it holds (each tick it moves on
// one frame and that frame's script sends it back) and jumps with it.
//
// The clip only reads: it writes nothing outside itself. Off a movie's
// display tree, or without a parent, its scripts do nothing. A published
// frame that is absent, null or not a number counts as missing and gives
// frame 1; a target outside its frames is held to its first or last frame.
#include <string>

#include "platform/classic/MovieClip.h"

namespace lessons {

class SyncedClip : public pf::classic::MovieClip {
public:
    // `key`: the property the movie's root keeps the published frame under.
    SyncedClip(std::string key, int firstFrame, int frames);

    // Goes to the frame that matches the published frame, and plays on.
    void frameSync();

    int firstFrame() const { return firstFrame_; }
    std::string_view className() const override { return "SyncedClip"; }

private:
    bool guard() const;

    std::string key_;
    int firstFrame_;
};

}  // namespace lessons
