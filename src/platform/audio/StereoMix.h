#pragma once
// StereoMix: the four gains of a channel's stereo transform, how much of
// each input side goes to each speaker (left to left, left to right, right
// to left, right to right). Beside the channel's volume and pan; the default
// passes both sides straight through. The fight scene's ambient sounds
// carry both sides to the speaker on the sound's side.
#include <cstdint>
#include <span>

namespace pf::audio {

struct StereoMix {
    double leftToLeft = 1;
    double leftToRight = 0;
    double rightToLeft = 0;
    double rightToRight = 1;

    bool isStraight() const { return leftToLeft == 1 && leftToRight == 0 && rightToLeft == 0 && rightToRight == 1; }
    friend bool operator==(const StereoMix&, const StereoMix&) = default;
};

// Mixes interleaved 16-bit stereo frames in place (each output clipped to
// the sample range).
void applyStereoMix(std::span<std::int16_t> samples, const StereoMix& mix);

}  // namespace pf::audio
