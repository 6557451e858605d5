// The synced nested clip.
#include "lessons/SyncedClip.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "lessons/LessonMainTimeline.h"
#include "platform/dyn/Fn.h"
#include "platform/dyn/Value.h"

namespace lessons {

namespace {

// Infinities and NaN count as no number here, so they never reach the clamp and the integer cast
// in frameSync().
std::optional<double> numberOf(const pf::Value& v) {
    if (!v.isNumber() || !std::isfinite(v.toNumber())) return std::nullopt;
    return v.toNumber();
}

}  // namespace

SyncedClip::SyncedClip(std::string key, int firstFrame, int frames)
    : MovieClip(frames), key_(std::move(key)), firstFrame_(firstFrame) {
    // Script indices count from 0, so this is frame 1. The property is set before frameSync(),
    // which reads it back.
    addFrameScript(0, pf::Fn::make([this] {
        if (!guard()) return;
        setProperty(kSymbolFirstFrame, pf::Value(firstFrame_));
        frameSync();
    }));
    for (int i = 1; i < frames; ++i)
        addFrameScript(i, pf::Fn::make([this] {
            if (guard()) frameSync();
        }));
}

// Checked on every frame, since the clip can be taken off the tree while its scripts remain.
bool SyncedClip::guard() const { return parent() != nullptr && movieRootClip(*this) != nullptr; }

void SyncedClip::frameSync() {
    // The first frame is this clip's own constant; the property only records it.
    const double first = numberOf(getProperty(kSymbolFirstFrame)).value_or(firstFrame_);
    double published = first;
    if (pf::classic::MovieClip* root = movieRootClip(*this))
        if (root->hasProperty(key_)) published = numberOf(root->getProperty(key_)).value_or(first);
    // The clip's frames count from 1, hence the + 1. With first frame 42 and 192 frames, published
    // 100 gives frame 59, and published 300 gives 259, held to 192.
    const double target = std::clamp(published - first + 1, 1.0, static_cast<double>(totalFrames()));
    gotoAndPlay(static_cast<int>(target));
}

}  // namespace lessons
