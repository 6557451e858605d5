#pragma once
// VoiceTrack: the voices of a lesson movie, each starting on a main frame of
// its timeline, as a sound placed on the timeline plays. It is a small clip
// that runs on by its own playhead, so it looks at the timeline on every
// tick of the stage: a voice starts when the playing timeline arrives at its
// frame (or lands inside it by a seek, or plays on again there after a
// pause), and stops when the timeline stops or jumps. It writes nothing on
// the timeline and runs no code of the timeline's.
//
// The voices are the pack's sounds, "Sound/<name>.mp3" of the application
// directory; a voice that is missing (or no sound device) stays silent.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/classic/MovieClip.h"

namespace pf::audio {
class Sound;
class SoundChannel;
}  // namespace pf::audio

namespace lessons {

class VoiceTrack : public pf::classic::MovieClip {
public:
    // A voice is taken to last this many frames when a seek lands inside it.
    static constexpr int kVoiceFrames = 36;

    explicit VoiceTrack(const pf::classic::MovieClip& timeline);
    ~VoiceTrack() override;

    // The voice `name` from main frame `frame` on.
    void add(int frame, std::string name);
    struct Cue {
        int frame;
        std::string name;
    };
    const std::vector<Cue>& cues() const { return cues_; }
    // The voice playing now ("" for none).
    const std::string& speaking() const { return speaking_; }

    std::string_view className() const override { return "VoiceTrack"; }

private:
    void watch();
    void start(const Cue& cue, int intoFrames);
    void silence();

    const pf::classic::MovieClip& timeline_;
    std::vector<Cue> cues_;
    std::map<std::string, std::shared_ptr<pf::audio::Sound>> sounds_;
    std::shared_ptr<pf::audio::SoundChannel> channel_;
    std::string speaking_;
    int lastFrame_ = 0;
    bool wasPlaying_ = false;
};

}  // namespace lessons
