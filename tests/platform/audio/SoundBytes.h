#pragma once
// Sound files made in the test: a WAV of a sine tone, and an MP3 of silent
// MPEG-1 Layer III frames (each frame of all-zero side information and main
// data decodes to 1152 samples of silence), so both decoders are exercised
// without any encoder.
#include <cstdint>
#include <vector>

namespace pf::test {

class SoundBytes {
public:
    // 16-bit mono PCM at `sampleRate`, `durationMs` long, of a 440 Hz sine.
    static std::vector<std::uint8_t> wav(int durationMs, int sampleRate = 44100);
    // `frames` frames at 128 kbit/s, 44.1 kHz, stereo: frames * 1152 / 44100 seconds.
    static std::vector<std::uint8_t> silentMp3(int frames);
    static double mp3LengthMs(int frames) { return frames * 1152.0 * 1000.0 / 44100.0; }
};

}  // namespace pf::test
