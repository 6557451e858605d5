// The voices of a lesson movie.
#include "lessons/VoiceTrack.h"

#include <algorithm>

#include "platform/audio/Sound.h"
#include "platform/audio/SoundChannel.h"
#include "platform/dyn/Fn.h"
#include "platform/io/Files.h"

namespace lessons {

namespace {

constexpr double kMsPerFrame = 1000.0 / 30;

}  // namespace

VoiceTrack::VoiceTrack(const pf::classic::MovieClip& timeline) : MovieClip(2), timeline_(timeline) {
    setName("voices");
    // Both frames carry the script, so watch() runs whichever of the two the playhead enters.
    for (int i = 0; i < 2; ++i)
        addFrameScript(i, pf::Fn::make([this] { watch(); }));
}

VoiceTrack::~VoiceTrack() { silence(); }

void VoiceTrack::add(int frame, std::string name) {
    cues_.push_back({frame, std::move(name)});
    // The scan in watch() keeps the last cue not after the frame, which is the latest only in
    // sorted order. Of two cues on one frame, just one sounds.
    std::sort(cues_.begin(), cues_.end(), [](const Cue& a, const Cue& b) { return a.frame < b.frame; });
}

void VoiceTrack::watch() {
    const int frame = timeline_.currentFrame();
    const bool playing = timeline_.isPlaying();
    // After a pause wasPlaying_ is false, so the next frame counts as a landing and the voice can
    // resume partway.
    const bool steppedOn = frame == lastFrame_ + 1 && wasPlaying_;
    if (channel_ && (!playing || (frame != lastFrame_ && !steppedOn))) silence();
    if (playing && frame != lastFrame_) {
        // The voice whose frames hold this one, the latest that began by now.
        const Cue* cue = nullptr;
        for (const Cue& c : cues_)
            if (c.frame <= frame) cue = &c;
        if (cue) {
            const int into = frame - cue->frame;
            // A voice already running is not restarted by plain steps. With a cue on frame 90, a
            // jump to 100 starts it 10 frames in, about 333 ms, while a jump to 126 gives 36 and
            // stays silent.
            if (into == 0 || (!steppedOn && into < kVoiceFrames)) start(*cue, into);
        }
    }
    // Kept up to date while stopped too, so the next tick compares with the frame last seen.
    lastFrame_ = frame;
    wasPlaying_ = playing;
}

void VoiceTrack::start(const Cue& cue, int intoFrames) {
    silence();
    auto it = sounds_.find(cue.name);
    // A failed load is stored as well, so a missing file is looked up once per name.
    if (it == sounds_.end())
        it = sounds_.emplace(cue.name, pf::audio::Sound::load(pf::io::Files::instance(), pf::io::Root::Application,
                                                              "Sound/" + cue.name + ".mp3"))
                 .first;
    if (!it->second) return;
    const double at = intoFrames * kMsPerFrame;
    if (at >= it->second->lengthMs()) return;
    channel_ = it->second->play(at);
    if (channel_) speaking_ = cue.name;
}

void VoiceTrack::silence() {
    if (channel_) channel_->stop();
    channel_.reset();
    speaking_.clear();
}

}  // namespace lessons
